#include "departments_book.h"

#include "department_editor.h"
#include "dataset/dataset.h"

#include <QLabel>

TfSp_Podrazdelen::TfSp_Podrazdelen(QWidget *owner, bool mdiChild)
    : TfParent_Sp(owner, mdiChild, books::Podrazdelen, QStringLiteral("fSp_Podrazdelen"))
{
}

void TfSp_Podrazdelen::TBXIInsertClick() { runNameEditor(fAdd_Podrazdelen, false, false); }

void TfSp_Podrazdelen::TBXIEditClick() { runNameEditor(fAdd_Podrazdelen, true, true); }

// One question, one deletion; afterwards the status line shows the number of rows.
void TfSp_Podrazdelen::TBXIDeleteClick()
{
    TfParent_Sp::TBXIDeleteClick();
    if (auto *label = StatusBar1->findChild<QLabel *>()) {
        kv::data::Dataset *ds = dataset();
        if (ds && ds->isActive())
            ds->fetchRest();
        label->setText(QStringLiteral("Количество записей-") + QString::number(ds ? ds->recordCount() : 0));
    }
}

void TfSp_Podrazdelen::deleteCurrent() { deleteCurrentByStatement(); }
