#include "correspondence_kind_editor.h"

TfAdd_Vid_Post::TfAdd_Vid_Post(QWidget *owner)
    : TNameEditor(owner, QStringLiteral("Ввод нового вида  корреспонденции"), QStringLiteral("edVid_Post"))
{
}
