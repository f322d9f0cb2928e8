#include "marks_book.h"

#include "list_setup.h"

MarksBook::MarksBook(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Form29"), QStringLiteral("Справочник марок"), QStringLiteral("Sp_Mark"),
                   &kv::data::DataCatalogue::dsSp_Mark);
}
