#include "position_editor.h"

PositionEditor::PositionEditor(QWidget *owner)
    : NameEditor(owner, QStringLiteral("Ввод/редактирование должности"), QStringLiteral("edNaimDolgnost"))
{
}
