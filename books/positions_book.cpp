#include "positions_book.h"

#include "list_setup.h"

TfSp_Dolgnost::TfSp_Dolgnost(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSp_Dolgnost"), QStringLiteral("Справочник должностей"), QStringLiteral("Sp_Dolgnost"),
                   &kv::data::TDMCatalogue::dSp_Dolgnost);
}
