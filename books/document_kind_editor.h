#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of a document kind's name.
class DocumentKindEditor : public NameEditor {
    Q_OBJECT
public:
    explicit DocumentKindEditor(QWidget *owner = nullptr);
    QPlainTextEdit *m_name = nameField();
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<DocumentKindEditor> documentKindEditorSlot;
