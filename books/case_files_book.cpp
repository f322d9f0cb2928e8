#include "case_files_book.h"

#include "list_setup.h"

CaseFilesBook::CaseFilesBook(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fSp_Delo"), QStringLiteral("Справочник дел подразделений в номенклатуре"), QStringLiteral("Sp_Delo"),
                   &kv::data::DataCatalogue::dSp_Delo);
}
