#include "correspondence_kinds_book.h"

#include "list_setup.h"

TForm4::TForm4(QWidget *owner, bool mdiChild) : TfParent_Spisok(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Form4"), QStringLiteral("Справочник видов корреспонденции"), QStringLiteral("Sp_Vid_Post"),
                   &kv::data::TDMCatalogue::dsVid_post);
}
