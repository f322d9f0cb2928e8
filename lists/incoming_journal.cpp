#include "incoming_journal.h"

#include "list_setup.h"

TfJurnal_Vxod::TfJurnal_Vxod(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fJurnal_Vxod"), QStringLiteral("Журнал входящих документов"), QStringLiteral("Jurnal_Vxod"),
                   &kv::data::TDMCatalogue::dJurnal_Vxod);
}
