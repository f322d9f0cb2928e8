#include "document_kinds_book.h"

#include "list_setup.h"

TForm5::TForm5(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Form5"), QStringLiteral("Справочник видов документов"), QStringLiteral("Sp_Vid_Doc"),
                   &kv::data::TDMCatalogue::dsVid_Doc);
}
