#include "departments_book.h"

#include "list_setup.h"

TfSp_Podrazdelen::TfSp_Podrazdelen(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSp_Podrazdelen"), QStringLiteral("Справочник подразделений"), QStringLiteral("Sp_Podrazdelen"),
                   &kv::data::TDMCatalogue::dSp_Podrazdelen);
}
