#include "document_kind_editor.h"

DocumentKindEditor::DocumentKindEditor(QWidget *owner)
    : NameEditor(owner, QStringLiteral("Ввод нового вида документа"), QStringLiteral("edVid_Doc"))
{
}
