#include "nomenclature_numbers_book.h"

#include "list_setup.h"

TfSp_Nomenklature::TfSp_Nomenklature(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSp_Nomenklature"), QStringLiteral("Справочник номеров отделов по номенклатуре"), QStringLiteral("Sp_Nomenklature"),
                   &kv::data::TDMCatalogue::dSp_Nomenklature);
}
