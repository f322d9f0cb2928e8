#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of a department's name.
class TfAdd_Podrazdelen : public TNameEditor {
    Q_OBJECT
public:
    explicit TfAdd_Podrazdelen(QWidget *owner = nullptr);
    QPlainTextEdit *edPodrazdelen = nameField();
};

// The editor of the running command, empty between commands.
inline kv::app::Slot<TfAdd_Podrazdelen> fAdd_Podrazdelen;
