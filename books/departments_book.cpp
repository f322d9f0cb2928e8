#include "departments_book.h"

#include "department_editor.h"
#include "dataset/dataset.h"

#include <QLabel>

DepartmentsBook::DepartmentsBook(QWidget *owner, bool mdiChild)
    : ReferenceBook(owner, mdiChild, books::departments, QStringLiteral("fSp_Podrazdelen"))
{
}

void DepartmentsBook::insertRow() { runNameEditor(departmentEditorSlot, false, false); }

void DepartmentsBook::editRow() { runNameEditor(departmentEditorSlot, true, true); }

// One question, one deletion; afterwards the status line shows the number of rows.
void DepartmentsBook::deleteRows()
{
    ReferenceBook::deleteRows();
    if (auto *label = m_statusBar->findChild<QLabel *>()) {
        kv::data::Dataset *ds = dataset();
        if (ds && ds->isActive())
            ds->fetchRest();
        label->setText(QStringLiteral("Количество записей-") + QString::number(ds ? ds->recordCount() : 0));
    }
}

void DepartmentsBook::deleteCurrent() { deleteCurrentByStatement(); }
