#include "incoming_list.h"

#include "list_setup.h"

TSpisok_Vxod::TSpisok_Vxod(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Vxod"), QStringLiteral("Входящие документы - контроль(Ответственные исполнители)"), QStringLiteral("Spisok_Vxod"),
                   &kv::data::TDMCatalogue::dsSpisok_Vxod_Post);
}
