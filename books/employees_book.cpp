#include "employees_book.h"

#include "list_setup.h"

TForm6::TForm6(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Form6"), QStringLiteral("Справочник сотрудников "), QStringLiteral("Sp_Ispoln"),
                   &kv::data::TDMCatalogue::dsSp_Ispoln);
}
