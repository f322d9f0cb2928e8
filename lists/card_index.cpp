#include "card_index.h"

#include "list_setup.h"

CardIndex::CardIndex(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok"), QStringLiteral("Картотека документов"), QStringLiteral("Spisok"),
                   &kv::data::DataCatalogue::dsSpisok_all_post);
}
