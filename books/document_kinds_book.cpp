#include "document_kinds_book.h"

#include "document_kind_editor.h"

TForm5::TForm5(QWidget *owner, bool mdiChild) : TfParent_Sp(owner, mdiChild, books::VidDoc, QStringLiteral("Form5")) {}

void TForm5::TBXIInsertClick() { runNameEditor(fAdd_Vid_Doc, false, false); }

void TForm5::TBXIEditClick() { runNameEditor(fAdd_Vid_Doc, true, true); }
