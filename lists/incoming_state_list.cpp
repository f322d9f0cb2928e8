#include "incoming_state_list.h"

#include "list_setup.h"

TSpisok_Vxod_Move::TSpisok_Vxod_Move(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Vxod_Move"), QStringLiteral("Картотека документов - входящие (состояние документов)"), QStringLiteral("Spisok_Vxod_Move"),
                   &kv::data::TDMCatalogue::dSpisok_Vxod_Post2);
}
