#include "addressees_book.h"

#include "list_setup.h"

TForm7::TForm7(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Form7"), QStringLiteral("Справочник наименований адресатов отправителей и получателей корреспонденции"), QStringLiteral("Sp_Adresat"),
                   &kv::data::TDMCatalogue::dsSp_Adresat);
}
