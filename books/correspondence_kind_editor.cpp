#include "correspondence_kind_editor.h"

#include "text_limit.h"

CorrespondenceKindEditor::CorrespondenceKindEditor(QWidget *owner)
    : NameEditor(owner, QStringLiteral("Ввод нового вида  корреспонденции"), QStringLiteral("edVid_Post"))
{
    kv::widgets::limitText(nameField(), QStringLiteral("VID_POST"), QStringLiteral("NAIM"), QStringLiteral("Наименование"));
}
