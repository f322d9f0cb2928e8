#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of a document kind's name.
class TfAdd_Vid_Doc : public TNameEditor {
    Q_OBJECT
public:
    explicit TfAdd_Vid_Doc(QWidget *owner = nullptr);
    QPlainTextEdit *edVid_Doc = nameField();
};

// The editor of the running command, empty between commands.
inline kv::app::Slot<TfAdd_Vid_Doc> fAdd_Vid_Doc;
