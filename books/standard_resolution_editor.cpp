#include "standard_resolution_editor.h"

#include "text_limit.h"

StandardResolutionEditor::StandardResolutionEditor(QWidget *owner)
    : NameEditor(owner, QString::fromUtf8(kCaption), QStringLiteral("edNaim_Sp_Resol"))
{
    kv::widgets::limitText(nameField(), QStringLiteral("SP_RESOL"), QStringLiteral("NAIM"), QStringLiteral("Наименование"));
}
