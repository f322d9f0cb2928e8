#include "correspondence_kind_editor.h"

CorrespondenceKindEditor::CorrespondenceKindEditor(QWidget *owner)
    : NameEditor(owner, QStringLiteral("Ввод нового вида  корреспонденции"), QStringLiteral("edVid_Post"))
{
}
