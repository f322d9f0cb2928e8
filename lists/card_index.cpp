#include "card_index.h"

#include "list_setup.h"

TSpisok::TSpisok(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok"), QStringLiteral("Картотека документов"), QStringLiteral("Spisok"),
                   &kv::data::TDMCatalogue::dsSpisok_all_post);
}
