#include "deadlines_list.h"

#include "list_setup.h"

TfSpisok_Kontrol_All::TfSpisok_Kontrol_All(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSpisok_Kontrol_All"), QStringLiteral("Сведения о сроках исполнения входящих документов"), QStringLiteral("Spisok_Kontrol_All"),
                   &kv::data::TDMCatalogue::dSpisok_Kontrol_All);
}
