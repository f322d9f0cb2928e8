#include "department_editor.h"

TfAdd_Podrazdelen::TfAdd_Podrazdelen(QWidget *owner)
    : TNameEditor(owner, QStringLiteral("Ввод нового подразделения или службы"), QStringLiteral("edPodrazdelen"))
{
}
