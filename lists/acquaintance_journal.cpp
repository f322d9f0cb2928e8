#include "acquaintance_journal.h"

#include "list_setup.h"

AcquaintanceJournal::AcquaintanceJournal(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("FJurnal_Aqcuaint"), QStringLiteral("Контроль за ознакомлением с документами"), QStringLiteral("Jurnal_Aqcuaint"),
                   &kv::data::DataCatalogue::dJurnal_Aqcuaint);
}
