#pragma once
// Opening a reference book to choose from it: the caller's side of the choose mode,
// shared by cards, editors and the navigator's value pickers.
#include "navigator/query_parameters.h"
#include "platform/messages.h"
#include "reference_book.h"

#include <QApplication>
#include <QScopeGuard>

#include <functional>
#include <optional>

class ValuePickers;
class QueryNavigator;

namespace books {

// What a book opened to choose from is given besides its descriptor: the program's
// list of value pickers and the main window's query parameters (m_queryParams).
void setChooseContext(QObject *navList, const QueryParameters *paramQuery);

// Builds the hidden book's navigator, fills its saved settings, enables "Выбрать" and
// runs the navigator's query. Raises "Ошибка создания объекта (Навигатор)! Повторите
// действие." when the navigator cannot be made.
// beforeQuery, when given, sees the navigator before its query runs (to set conditions).
void prepareChooser(ReferenceBook &book, const std::function<void(QueryNavigator &)> &beforeQuery = {});

// Opens the book (class Book, single-instance slot) over owner to choose from it. When
// the slot is taken, warns with the book's already-open text and returns false. On
// "Выбрать" calls onChosen with the book and returns true. The book is always freed
// and the slot cleared, also when an error passes through.
template <class Book>
bool chooseFromBook(kv::windows::Slot<Book> &slot, QWidget *owner, const std::function<void(Book &)> &onChosen,
                    const std::function<void(QueryNavigator &)> &beforeQuery = {})
{
    if (slot) {
        kv::platform::Messages::warning(slot->book().alreadyOpen);
        return false;
    }
    slot = new Book(owner, false);
    Book *w = slot.data();
    const auto release = qScopeGuard([&slot, w] {
        delete w;
        slot.clear();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    prepareChooser(*w, beforeQuery);
    if (w->exec() != QDialog::Accepted)
        return false;
    onChosen(*w);
    return true;
}

// The picker form: the book's chosenKeys on "Выбрать", nothing otherwise.
template <class Book>
std::optional<QString> chooseKeys(kv::windows::Slot<Book> &slot, QWidget *owner)
{
    std::optional<QString> chosen;
    chooseFromBook<Book>(slot, owner, [&chosen](Book &b) { chosen = b.chosenKeys; });
    return chosen;
}

// One entry for a card or an editor: the given column of the current row of the book's
// shared dataset on "Выбрать", nothing otherwise.
template <class Book>
std::optional<QString> chooseName(kv::windows::Slot<Book> &slot, QWidget *owner, const QString &column)
{
    std::optional<QString> chosen;
    chooseFromBook<Book>(slot, owner, [&chosen, &column](Book &b) {
        if (kv::data::Dataset *ds = b.dataset(); ds && ds->isActive() && !ds->isEmpty())
            chosen = ds->fieldValue(column).toString();
    });
    return chosen;
}

} // namespace books
