#include "acquaintance_journal.h"

#include "list_setup.h"

TFJurnal_Aqcuaint::TFJurnal_Aqcuaint(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("FJurnal_Aqcuaint"), QStringLiteral("Контроль за ознакомлением с документами"), QStringLiteral("Jurnal_Aqcuaint"),
                   &kv::data::TDMCatalogue::dJurnal_Aqcuaint);
}
