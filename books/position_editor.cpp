#include "position_editor.h"

#include "text_limit.h"

PositionEditor::PositionEditor(QWidget *owner)
    : NameEditor(owner, QStringLiteral("Ввод/редактирование должности"), QStringLiteral("edNaimDolgnost"))
{
    kv::widgets::limitText(nameField(), QStringLiteral("SP_DOLGNOST"), QStringLiteral("NAIM"), QStringLiteral("Наименование"));
}
