#include "incoming_journal.h"

#include "list_setup.h"

IncomingJournal::IncomingJournal(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fJurnal_Vxod"), QStringLiteral("Журнал входящих документов"), QStringLiteral("Jurnal_Vxod"),
                   &kv::data::DataCatalogue::dJurnal_Vxod);
}
