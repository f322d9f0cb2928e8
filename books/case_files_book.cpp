#include "case_files_book.h"

#include "list_setup.h"

TfSp_Delo::TfSp_Delo(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSp_Delo"), QStringLiteral("Справочник дел подразделений в номенклатуре"), QStringLiteral("Sp_Delo"),
                   &kv::data::TDMCatalogue::dSp_Delo);
}
