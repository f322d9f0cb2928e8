#include "document_kind_editor.h"

TfAdd_Vid_Doc::TfAdd_Vid_Doc(QWidget *owner)
    : TNameEditor(owner, QStringLiteral("Ввод нового вида документа"), QStringLiteral("edVid_Doc"))
{
}
