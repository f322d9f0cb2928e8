#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of a department's name.
class DepartmentEditor : public NameEditor {
    Q_OBJECT
public:
    explicit DepartmentEditor(QWidget *owner = nullptr);
    QPlainTextEdit *m_name = nameField();
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<DepartmentEditor> departmentEditorSlot;
