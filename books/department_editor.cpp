#include "department_editor.h"

#include "text_limit.h"

DepartmentEditor::DepartmentEditor(QWidget *owner)
    : NameEditor(owner, QStringLiteral("Ввод нового подразделения или службы"), QStringLiteral("edPodrazdelen"))
{
    kv::widgets::limitText(nameField(), QStringLiteral("SP_PODRAZDELEN"), QStringLiteral("NAIM"), QStringLiteral("Наименование"));
}
