#include "document_kind_editor.h"

#include "text_limit.h"

DocumentKindEditor::DocumentKindEditor(QWidget *owner)
    : NameEditor(owner, QStringLiteral("Ввод нового вида документа"), QStringLiteral("edVid_Doc"))
{
    kv::widgets::limitText(nameField(), QStringLiteral("VID_DOC"), QStringLiteral("NAIM"), QStringLiteral("Наименование"));
}
