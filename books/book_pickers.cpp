#include "book_pickers.h"

#include "addressees_book.h"
#include "book_chooser.h"
#include "correspondence_kinds_book.h"
#include "departments_book.h"
#include "document_kinds_book.h"
#include "employees_book.h"
#include "nav_list.h"
#include "positions_book.h"

namespace books {

namespace {
// A book's picker: the keys chosen (vID).
template <class Book>
TNav_List::Picker keysPicker(kv::app::Slot<Book> &slot)
{
    return [&slot](QWidget *parent) { return chooseKeys(slot, parent); };
}
} // namespace

void installBookPickers(TNav_List &list, const TParamQueryList *paramQuery)
{
    setChooseContext(&list, paramQuery);
    list.set(0, keysPicker(Form6));
    list.set(1, keysPicker(Form4));
    list.set(2, keysPicker(Form5));
    // Addressees are written by name.
    list.set(3, [](QWidget *parent) {
        std::optional<QString> chosen;
        chooseFromBook<TForm7>(Form7, parent, [&chosen](TForm7 &b) { chosen = b.vAdr; });
        return chosen;
    });
    list.set(6, keysPicker(fSp_Dolgnost));
    list.set(7, keysPicker(fSp_Podrazdelen));
}

} // namespace books
