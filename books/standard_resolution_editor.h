#pragma once
#include "name_editor.h"

#include "main_frame.h"

// The editor of one standard resolution's text (a new one or a changed one).
class StandardResolutionEditor : public NameEditor {
    Q_OBJECT
public:
    explicit StandardResolutionEditor(QWidget *owner = nullptr);
    static constexpr const char *kCaption = "Добавить резолюцию в справочник";
    QPlainTextEdit *m_text = nameField();
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<StandardResolutionEditor> standardResolutionEditorSlot;
