#include "book_pickers.h"

#include "addressees_book.h"
#include "book_chooser.h"
#include "correspondence_kinds_book.h"
#include "departments_book.h"
#include "document_kinds_book.h"
#include "document_states_chooser.h"
#include "employees_book.h"
#include "marks_book.h"
#include "nomenclature_tree.h"
#include "value_pickers.h"
#include "positions_book.h"

namespace books {

namespace {
// A book's picker: the keys chosen (chosenKeys).
template <class Book>
ValuePickers::Picker keysPicker(kv::windows::Slot<Book> &slot)
{
    return [&slot](QWidget *parent) { return chooseKeys(slot, parent); };
}
} // namespace

void installBookPickers(ValuePickers &list, const QueryParameters *paramQuery)
{
    setChooseContext(&list, paramQuery);
    list.set(0, keysPicker(employeesBookSlot));
    list.set(1, keysPicker(correspondenceKindsBookSlot));
    list.set(2, keysPicker(documentKindsBookSlot));
    // Addressees are written by name.
    list.set(3, [](QWidget *parent) {
        std::optional<QString> chosen;
        chooseFromBook<AddresseesBook>(addresseesBookSlot, parent, [&chosen](AddresseesBook &b) { chosen = b.chosenAddressees; });
        return chosen;
    });
    list.set(4, keysPicker(marksBookSlot));
    list.set(5, [](QWidget *parent) { return chooseDocumentStates(parent); });
    list.set(6, keysPicker(positionsBookSlot));
    list.set(7, keysPicker(departmentsBookSlot));
    // The nomenclature gives the name of the chosen node.
    list.set(8, [](QWidget *parent) { return chooseNomenclatureName(parent); });
}

} // namespace books
