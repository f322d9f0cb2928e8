#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of a correspondence kind's name.
class CorrespondenceKindEditor : public NameEditor {
    Q_OBJECT
public:
    explicit CorrespondenceKindEditor(QWidget *owner = nullptr);
    QPlainTextEdit *m_name = nameField();
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<CorrespondenceKindEditor> correspondenceKindEditorSlot;
