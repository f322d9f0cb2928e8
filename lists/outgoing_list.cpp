#include "outgoing_list.h"

#include "list_setup.h"

OutgoingList::OutgoingList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Isxod"), QStringLiteral("Картотека документов - исходящие"), QStringLiteral("Spisok_Isxod"),
                   &kv::data::DataCatalogue::dsSpisok_Isxod_Post);
}
