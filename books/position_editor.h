#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of a position's name.
class TfAdd_Sp_Dolgnost : public TNameEditor {
    Q_OBJECT
public:
    explicit TfAdd_Sp_Dolgnost(QWidget *owner = nullptr);
    QPlainTextEdit *edNaimDolgnost = nameField();
};

// The editor of the running command, empty between commands.
inline kv::app::Slot<TfAdd_Sp_Dolgnost> fAdd_Sp_Dolgnost;
