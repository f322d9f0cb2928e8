#include "incoming_extra_control_list.h"

#include "list_setup.h"

TSpisok_Vxod_Dop_Kontrol::TSpisok_Vxod_Dop_Kontrol(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Vxod_Dop_Kontrol"), QStringLiteral("Картотека документов - входящие (с дополнительным контролем)"), QStringLiteral("Spisok_Vxod_Dop_Kontrol"),
                   &kv::data::TDMCatalogue::dSpisok_Vxod_Post3);
}
