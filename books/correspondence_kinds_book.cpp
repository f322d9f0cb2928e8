#include "correspondence_kinds_book.h"

#include "correspondence_kind_editor.h"

CorrespondenceKindsBook::CorrespondenceKindsBook(QWidget *owner, bool mdiChild) : ReferenceBook(owner, mdiChild, books::correspondenceKinds, QStringLiteral("Form4")) {}

void CorrespondenceKindsBook::insertRow() { runNameEditor(correspondenceKindEditorSlot, false, false); }

void CorrespondenceKindsBook::editRow() { runNameEditor(correspondenceKindEditorSlot, true, true); }
