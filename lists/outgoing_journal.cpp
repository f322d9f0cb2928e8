#include "outgoing_journal.h"

#include "list_setup.h"

TfJurnal_Isxod::TfJurnal_Isxod(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fJurnal_Isxod"), QStringLiteral("Журнал исходящих документов"), QStringLiteral("Jurnal_Isxod"),
                   &kv::data::TDMCatalogue::dJurnal_Isxod);
}
