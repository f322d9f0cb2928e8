#include "incoming_extra_control_list.h"

#include "list_setup.h"

IncomingExtraControlList::IncomingExtraControlList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Vxod_Dop_Kontrol"), QStringLiteral("Картотека документов - входящие (с дополнительным контролем)"), QStringLiteral("Spisok_Vxod_Dop_Kontrol"),
                   &kv::data::DataCatalogue::dSpisok_Vxod_Post3);
}
