#include "outgoing_journal.h"

#include "list_setup.h"

OutgoingJournal::OutgoingJournal(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fJurnal_Isxod"), QStringLiteral("Журнал исходящих документов"), QStringLiteral("Jurnal_Isxod"),
                   &kv::data::DataCatalogue::dJurnal_Isxod);
}
