#include "positions_book.h"

#include "position_editor.h"

TfSp_Dolgnost::TfSp_Dolgnost(QWidget *owner, bool mdiChild)
    : TfParent_Sp(owner, mdiChild, books::Dolgnost, QStringLiteral("fSp_Dolgnost"))
{
}

void TfSp_Dolgnost::TBXIInsertClick() { runNameEditor(fAdd_Sp_Dolgnost, false, false); }

void TfSp_Dolgnost::TBXIEditClick() { runNameEditor(fAdd_Sp_Dolgnost, true, false); }

// One question, one deletion: selected rows go through the dataset, the current row
// through the delete procedure.
void TfSp_Dolgnost::TBXIDeleteClick() { TfParent_Sp::TBXIDeleteClick(); }

void TfSp_Dolgnost::deleteCurrent() { deleteCurrentByStatement(); }
