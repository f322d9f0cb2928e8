#include "electronic_copies_list.h"

#include "list_setup.h"

ElectronicCopiesList::ElectronicCopiesList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSpisok_Korresp_File"), QStringLiteral("Электронные копии документов"), QStringLiteral("Spisok_Korresp_File"),
                   &kv::data::DataCatalogue::dSpisok_Korresp_File);
}
