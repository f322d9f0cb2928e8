#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of a position's name.
class PositionEditor : public NameEditor {
    Q_OBJECT
public:
    explicit PositionEditor(QWidget *owner = nullptr);
    QPlainTextEdit *m_name = nameField();
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<PositionEditor> positionEditorSlot;
