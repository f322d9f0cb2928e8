#include "marks_book.h"

#include "list_setup.h"

TForm29::TForm29(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Form29"), QStringLiteral("Справочник марок"), QStringLiteral("Sp_Mark"),
                   &kv::data::TDMCatalogue::dsSp_Mark);
}
