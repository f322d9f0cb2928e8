#include "outgoing_list.h"

#include "list_setup.h"

TSpisok_Isxod::TSpisok_Isxod(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Isxod"), QStringLiteral("Картотека документов - исходящие"), QStringLiteral("Spisok_Isxod"),
                   &kv::data::TDMCatalogue::dsSpisok_Isxod_Post);
}
