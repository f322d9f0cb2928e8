#include "deadlines_list.h"

#include "list_setup.h"

DeadlinesList::DeadlinesList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSpisok_Kontrol_All"), QStringLiteral("Сведения о сроках исполнения входящих документов"), QStringLiteral("Spisok_Kontrol_All"),
                   &kv::data::DataCatalogue::dSpisok_Kontrol_All);
}
