#include "correspondence_kinds_book.h"

#include "correspondence_kind_editor.h"

TForm4::TForm4(QWidget *owner, bool mdiChild) : TfParent_Sp(owner, mdiChild, books::VidPost, QStringLiteral("Form4")) {}

void TForm4::TBXIInsertClick() { runNameEditor(fAdd_Vid_Post, false, false); }

void TForm4::TBXIEditClick() { runNameEditor(fAdd_Vid_Post, true, true); }
