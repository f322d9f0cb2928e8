#include "position_editor.h"

TfAdd_Sp_Dolgnost::TfAdd_Sp_Dolgnost(QWidget *owner)
    : TNameEditor(owner, QStringLiteral("Ввод/редактирование должности"), QStringLiteral("edNaimDolgnost"))
{
}
