#include "incoming_state_list.h"

#include "list_setup.h"

IncomingStateList::IncomingStateList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Vxod_Move"), QStringLiteral("Картотека документов - входящие (состояние документов)"), QStringLiteral("Spisok_Vxod_Move"),
                   &kv::data::DataCatalogue::dSpisok_Vxod_Post2);
}
