#include "document_kinds_book.h"

#include "document_kind_editor.h"

DocumentKindsBook::DocumentKindsBook(QWidget *owner, bool mdiChild) : ReferenceBook(owner, mdiChild, books::documentKinds, QStringLiteral("Form5")) {}

void DocumentKindsBook::insertRow() { runNameEditor(documentKindEditorSlot, false, false); }

void DocumentKindsBook::editRow() { runNameEditor(documentKindEditorSlot, true, true); }
