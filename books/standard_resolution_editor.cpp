#include "standard_resolution_editor.h"

StandardResolutionEditor::StandardResolutionEditor(QWidget *owner)
    : NameEditor(owner, QString::fromUtf8(kCaption), QStringLiteral("edNaim_Sp_Resol"))
{
}
