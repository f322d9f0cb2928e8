#include "electronic_copies_list.h"

#include "list_setup.h"

TfSpisok_Korresp_File::TfSpisok_Korresp_File(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSpisok_Korresp_File"), QStringLiteral("Электронные копии документов"), QStringLiteral("Spisok_Korresp_File"),
                   &kv::data::TDMCatalogue::dSpisok_Korresp_File);
}
