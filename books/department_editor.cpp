#include "department_editor.h"

DepartmentEditor::DepartmentEditor(QWidget *owner)
    : NameEditor(owner, QStringLiteral("Ввод нового подразделения или службы"), QStringLiteral("edPodrazdelen"))
{
}
