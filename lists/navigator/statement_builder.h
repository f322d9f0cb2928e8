#pragma once
// Builds the navigator's SELECT from the condition grid and the field settings. Pure
// functions: no database, no windows. Every value typed into the grid reaches the
// statement only as a quoted literal made by sqlLiteral().
#include "navigator/condition_grid.h"
#include "navigator/field_settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kv::nav {

// A part of the statement could not be built; message() is the text to show.
class StatementError : public std::runtime_error {
public:
    explicit StatementError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The text as an SQL string literal: in single quotes, inner quotes doubled.
// Throws StatementError for text holding a NUL character.
QString sqlLiteral(const QString &text);
// The search pattern of a text in a binary blob: the text through WIN1251 and back, then
// every byte of its UTF-16LE form as \xNN (upper-case hex), for the server's posall().
QString blobPattern(const QString &text);
// Items of a list value: the value trimmed, split at every "/", items kept as typed.
QStringList listItems(const QString &value);

// Statement parts; each throws StatementError with its own message.
QString FieldFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop);
QString GroupFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop);
// Runs "SELECT ID FROM <book> WHERE …" and gives the keys it finds, or nothing when they
// are too many to list; the where of a looked-up name goes through it (see below).
using KeyLookup = std::function<std::optional<QList<qint64>>(const QString &sql)>;
// A list column that shows a name from a book through a key column of the same list
// (the employee's name beside his key). A positive condition on the name ("совпадает",
// "начинается", "содержит", "равно") becomes "key in (…)" over the keys of the book's
// rows that satisfy it: the book is small, and the key has an index where the name has
// none. Without a lookup, or when it gives nothing, the condition stays on the name.
struct LookedUpName {
    const char *list;    // the list's FROM (its SET_NAV name)
    const char *column;  // the name column in that list
    const char *key;     // the key column in that list
    const char *book;    // the book the name comes from
    const char *name;    // the name's column in the book
};
const LookedUpName *lookedUpName(const QString &fromQuery, const QString &column);
QString WhereFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop, const QString &fromQuery = {},
                        const KeyLookup &lookup = {});
QString OrderFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop);
QString HavingFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop);
// F between 'low' And 'high' ("not between" when negated). A value without "/" has no
// high part and gives a statement the server refuses.
QString WhereBetweenFromSelect(const QString &field, const QString &value, bool negated = false);
// The items of a list value as literals joined by ",".
QString WhereInFromSelect(const QString &value);

// The whole statement, one line per non-empty part ("\n" between lines):
//   Select first :cnt_grid <fields> from <fromQuery>
//   where … / Group by … / having … / order by …
// Throws StatementError("Ошибка формирования запроса к данным!") when any part fails.
QString buildStatement(const ConditionGrid &grid, const NavFieldSettings &prop, const QString &fromQuery,
                       const KeyLookup &lookup = {});

// A column of the result in select-list order: which record it shows and whether it is
// visible (a field fetched without being shown is hidden).
struct ResultColumn {
    int record = -1;
    bool visible = true;
};
QList<ResultColumn> resultColumns(const ConditionGrid &grid, const NavFieldSettings &prop);

// The navigator's statements run in a read-only transaction, which does not keep a generator
// from moving: GEN_ID and NEXT VALUE FOR would change the registration counters. No text of
// the navigator (formulas, stored or imported settings, the statement) may call them.
extern const QString kSequenceRefusal;
// Whether SQL text calls GEN_ID or NEXT VALUE FOR: words compared in any letter case,
// outside string literals ('…' and q'…' forms), with blanks and comments between the words.
bool movesSequences(const QString &sql);
// Whether any record's expression does.
bool movesSequences(const NavFieldSettings &prop);

} // namespace kv::nav
