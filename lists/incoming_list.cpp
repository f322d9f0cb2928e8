#include "incoming_list.h"

#include "list_setup.h"

IncomingList::IncomingList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Vxod"), QStringLiteral("Входящие документы - контроль(Ответственные исполнители)"), QStringLiteral("Spisok_Vxod"),
                   &kv::data::DataCatalogue::dsSpisok_Vxod_Post);
}
