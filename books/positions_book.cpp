#include "positions_book.h"

#include "position_editor.h"

PositionsBook::PositionsBook(QWidget *owner, bool mdiChild)
    : ReferenceBook(owner, mdiChild, books::positions, QStringLiteral("fSp_Dolgnost"))
{
}

void PositionsBook::insertRow() { runNameEditor(positionEditorSlot, false, false); }

void PositionsBook::editRow() { runNameEditor(positionEditorSlot, true, false); }

// One question, one deletion: selected rows go through the dataset, the current row
// through the delete procedure.
void PositionsBook::deleteRows() { ReferenceBook::deleteRows(); }

void PositionsBook::deleteCurrent() { deleteCurrentByStatement(); }
