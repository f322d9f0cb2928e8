#include "nomenclature_numbers_book.h"

#include "list_setup.h"

NomenclatureNumbersBook::NomenclatureNumbersBook(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSp_Nomenklature"), QStringLiteral("Справочник номеров отделов по номенклатуре"), QStringLiteral("Sp_Nomenklature"),
                   &kv::data::DataCatalogue::dSp_Nomenklature);
}
