/*
 * Turns the condition grid and the field records into the navigator's SELECT text, with one
 * builder per clause. Each builder walks the grid rows in order and takes row r's record from the
 * settings at the same index. Each runs inside guarded, so any exception becomes a StatementError
 * carrying that part's message; buildStatement runs all five builders, then catches again and
 * reports one general message instead. Condition words become SQL through whereClause, and
 * keyClause may rewrite a condition into a key list found through the caller's lookup.
 * movesSequences tokenizes SQL text to find generator calls, and resultColumns repeats
 * FieldFromSelect's row choices so that result columns can be mapped back to records.
 */
#include "navigator/statement_builder.h"

#include "platform/codepage.h"

namespace kv::nav {

namespace {

// Each builder's StatementError carries one of these messages; guarded puts it in place of
// whatever the failing step threw.
const QString kFieldsError =
    QStringLiteral("Ошибка формирования списка полей (Fields) запроса!!! Обратитесь к администратору!!!");
const QString kGroupError =
    QStringLiteral("Ошибка формирования группировок (Group) запроса!!! Обратитесь к администратору!!!");
const QString kOrderError = QStringLiteral("Ошибка формирования сортировки запроса!!! Обратитесь к администратору!!!");
const QString kWhereError = QStringLiteral("Ошибка формирования условия запроса!!! Обратитесь к администратору!!!");
const QString kHavingError = QStringLiteral("Ошибка формирования группировок запроса!!! Обратитесь к администратору!!!");
const QString kStatementError = QStringLiteral("Ошибка формирования запроса к данным!");

// The record of a row; a row without one cannot be turned into SQL.
const NavField &record(const NavFieldSettings &prop, int row)
{
    // A missing or null record throws std::out_of_range. Inside a builder, guarded turns it into
    // that builder's StatementError.
    const NavField *r = prop.rec(row);
    if (!r)
        throw std::out_of_range("no field record for the row");
    return *r;
}

// Fields whose "пусто"/"не пусто" can only mean null: numbers, dates and times.
bool testsNullOnly(StoredFieldType t)
{
    // For these types the "пусто" tests check only for null. For other types they also test
    // equality with the empty literal.
    switch (t) {
    case StoredFieldType::ftSmallint:
    case StoredFieldType::ftInteger:
    case StoredFieldType::ftWord:
    case StoredFieldType::ftFloat:
    case StoredFieldType::ftCurrency:
    case StoredFieldType::ftBCD:
    case StoredFieldType::ftAutoInc:
    case StoredFieldType::ftLargeInt:
    case StoredFieldType::ftDate:
    case StoredFieldType::ftTime:
    case StoredFieldType::ftDateTime:
        return true;
    default:
        return false;
    }
}

// The select-list expression of a shown row: F, sum(F) or count(F); empty for another
// text in the function column.
QString shownExpression(const ConditionGrid &grid, int row, const QString &f)
{
    // An empty result means an unknown function text. FieldFromSelect and resultColumns read that
    // as leaving the row out of the select list.
    const QString func = grid.cell(row, colFunc);
    if (func == kFuncSum)
        return QStringLiteral("sum(") + f + u')';
    if (func == kFuncCount)
        return QStringLiteral("count(") + f + u')';
    if (func.isEmpty())
        return f;
    return {};
}

// For ORDER BY and HAVING, an unknown function falls back to the bare field instead of dropping
// the row.
QString aggregateOrField(const ConditionGrid &grid, int row, const QString &f)
{
    const QString e = shownExpression(grid, row, f);
    return e.isEmpty() ? f : e;
}

template <typename Part>
QString guarded(const QString &message, Part part)
{
    // Any std::exception from the part, including a StatementError thrown by sqlLiteral, is
    // rethrown as a StatementError carrying message. The caller therefore learns which part failed
    // rather than the inner text.
    try {
        return part();
    } catch (const std::exception &) {
        throw StatementError(message);
    }
}

QString upper(const QString &v)
{
    return v.toUpper();
}

QString whereClause(const QString &word, const NavField &rec, const QString &v)
{
    // Maps one condition word to a clause on the record's expression. An unknown word gives an
    // empty string, which WhereFromSelect drops.
    const QString &f = rec.expression;
    const QString uf = QStringLiteral("upper(") + f + u')';
    const bool blob = rec.type == StoredFieldType::ftBlob;
    if (word == u"пусто") {
        if (testsNullOnly(rec.type))
            return u'(' + uf + QStringLiteral(" is null)");
        return u'(' + uf + QStringLiteral(" is null or (") + f + u'=' + sqlLiteral({}) + QStringLiteral("))");
    }
    if (word == u"не пусто") {
        if (testsNullOnly(rec.type))
            return u'(' + uf + QStringLiteral(" is not null)");
        return u'(' + uf + QStringLiteral(" is not null and not (") + f + u'=' + sqlLiteral({}) + QStringLiteral("))");
    }
    if (word == u"совпадает")
        return uf + u'=' + sqlLiteral(upper(v));
    if (word == u"содержит") {
        // Blob fields are searched with posall over the byte pattern from blobPattern instead of
        // with LIKE.
        if (blob)
            return QStringLiteral("posall(") + f + u',' + sqlLiteral(blobPattern(v)) + QStringLiteral(",0)>-1");
        // Worked example: "содержит" with the value ab on F gives upper(F)like'%AB%'. Because both
        // sides are upper-cased, the match ignores letter case.
        return uf + QStringLiteral("like") + sqlLiteral(u'%' + upper(v) + u'%');
    }
    if (word == u"не содержит")
        return QStringLiteral("not ") + uf + QStringLiteral("like") + sqlLiteral(u'%' + upper(v) + u'%');
    if (word == u"начинается")
        return uf + QStringLiteral("like") + sqlLiteral(upper(v) + u'%');
    if (word == u"заканчивается")
        return uf + QStringLiteral("like") + sqlLiteral(u'%' + upper(v));
    if (word == u"равно")
        return f + u'=' + sqlLiteral(upper(v));
    if (word == u"не равно")
        return QStringLiteral(" not ") + f + u'=' + sqlLiteral(upper(v));
    if (word == u"больше")
        return f + u'>' + sqlLiteral(upper(v));
    if (word == u"меньше")
        return f + u'<' + sqlLiteral(upper(v));
    if (word == u"не меньше")
        return f + QStringLiteral(">=") + sqlLiteral(upper(v));
    if (word == u"не больше")
        return f + QStringLiteral("<=") + sqlLiteral(upper(v));
    if (word == u"из перечня") {
        // An empty list gives no clause, so the row adds no restriction. For a blob field, each
        // item becomes its own posall test, and the tests are joined by or.
        if (v.isEmpty())
            return {};
        if (blob) {
            QStringList parts;
            for (const QString &item : listItems(v))
                parts << QStringLiteral("posall(") + f + u',' + sqlLiteral(blobPattern(item)) + QStringLiteral(",0)>-1");
            return u'(' + parts.join(QStringLiteral(" or ")) + u')';
        }
        // For example, the value a/b gives F in ('a','b').
        return f + QStringLiteral(" in (") + WhereInFromSelect(v) + u')';
    }
    if (word == u"вне перечня")
        return f + QStringLiteral(" not in (") + WhereInFromSelect(v) + u')';
    if (word == u"в диапазоне")
        return WhereBetweenFromSelect(f, v, false);
    if (word == u"вне диапазона")
        return WhereBetweenFromSelect(f, v, true);
    return {};
}

// Employees' names in the lists of documents: REGISTR.ISPOLN and ISXOD.ID_ISPOLN are indexed.
constexpr LookedUpName kLookedUpNames[] = {
    {"SPISOK_ALL_POST", "ISPOLN", "ID_ISPOLN", "SP_ISPOLN", "FIO"},
    {"SPISOK_VXOD_POST", "ISPOLN", "ID_ISPOLN", "SP_ISPOLN", "FIO"},
    {"SPISOK_ISXOD_POST", "ISPOLN1", "ID_ISPOLN1", "SP_ISPOLN", "FIO"},
    {"SPISOK_ISXOD_POST", "ISPOLN2", "ID_ISPOLN2", "SP_ISPOLN", "FIO"},
};

// The condition on a looked-up name as one on its key, or nothing to keep it as it is.
std::optional<QString> keyClause(const QString &word, const NavField &rec, const QString &value,
                                 const QString &fromQuery, const KeyLookup &lookup)
{
    // Only the four positive words are rewritten; all other words stay on the name column.
    if (!lookup || !(word == u"совпадает" || word == u"начинается" || word == u"содержит" || word == u"равно"))
        return std::nullopt;
    const LookedUpName *l = lookedUpName(fromQuery, rec.expression);
    if (!l)
        return std::nullopt;
    // The condition is first built on a copy of the record whose expression is the book's name
    // column. It is then sent as SELECT ID FROM book WHERE … through the caller's lookup.
    NavField inBook = rec;
    inBook.expression = QString::fromLatin1(l->name);
    const QString nameClause = whereClause(word, inBook, value);
    if (nameClause.isEmpty())
        return std::nullopt;
    const std::optional<QList<qint64>> keys = lookup(QStringLiteral("SELECT ID FROM %1 WHERE %2")
                                                         .arg(QString::fromLatin1(l->book), nameClause));
    // A nullopt from the lookup keeps the condition on the name.
    if (!keys)
        return std::nullopt;
    // When no book row matches, (1=0) matches nothing while keeping the statement valid, rather
    // than producing an empty "in ()".
    if (keys->isEmpty())
        return QStringLiteral("(1=0)");
    QStringList list;
    for (const qint64 k : *keys)
        list << QString::number(k);
    // For example, keys 3 and 7 for ISPOLN in SPISOK_ALL_POST give ID_ISPOLN in (3,7).
    return QString::fromLatin1(l->key) + QStringLiteral(" in (") + list.join(u',') + u')';
}

} // namespace

const LookedUpName *lookedUpName(const QString &fromQuery, const QString &column)
{
    // Both names are trimmed and compared ignoring case. SPISOK_ISXOD_POST has two entries, and
    // the column tells them apart.
    const QString from = fromQuery.trimmed();
    const QString col = column.trimmed();
    for (const LookedUpName &l : kLookedUpNames)
        if (from.compare(QLatin1String(l.list), Qt::CaseInsensitive) == 0
            && col.compare(QLatin1String(l.column), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

// The QString is kept beside the std::string passed to runtime_error, so message() returns the
// original text without converting back.
StatementError::StatementError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString sqlLiteral(const QString &text)
{
    // A NUL character is refused with a StatementError. Inside a builder, guarded replaces this
    // text with the part's message.
    if (text.contains(QChar(u'\0')))
        throw StatementError(QStringLiteral("Значение с символом NUL не может войти в запрос"));
    QString out = text;
    // For example, O'Neil becomes 'O''Neil'.
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

QString blobPattern(const QString &text)
{
    // The round trip through WIN1251 leaves only text that survives that code page, so the pattern
    // is built from the converted characters.
    const QString ansi = kv::platform::fromWin1251(kv::platform::toWin1251(text));
    QString out;
    // Each character yields two \xNN groups of four characters each, hence the reserve of eight
    // per character.
    out.reserve(ansi.size() * 8);
    for (const QChar c : ansi) {
        const ushort u = c.unicode();
        // The low byte comes first: A (0x41) gives \x41\x00.
        for (const int byte : {u & 0xFF, u >> 8})
            out += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

QStringList listItems(const QString &value)
{
    // Empty items are kept. a//b gives a, an empty item and b, and an empty value gives a single
    // empty item.
    return value.trimmed().split(u'/');
}

QString WhereInFromSelect(const QString &value)
{
    QStringList literals;
    for (const QString &item : listItems(value))
        literals << sqlLiteral(item);
    return literals.join(u',');
}

QString WhereBetweenFromSelect(const QString &field, const QString &value, bool negated)
{
    const QString op = negated ? QStringLiteral(" not between ") : QStringLiteral(" between ");
    const qsizetype slash = value.indexOf(u'/');
    if (slash < 0)
        return field + op + sqlLiteral(value); // no high part: the server refuses it
    // Everything after the first slash is the high part, and any further slashes become And inside
    // that one literal: 1/5/9 gives F between '1' And '5 And 9'.
    QString high = value.mid(slash + 1);
    high.replace(u'/', QStringLiteral(" And "));
    return field + op + sqlLiteral(value.left(slash)) + QStringLiteral(" And ") + sqlLiteral(high);
}

QString FieldFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop)
{
    return guarded(kFieldsError, [&] {
        // Grouping limits the select list to shown rows, so hidden fields are fetched only when no
        // row is grouped.
        const bool grouped = grid.anyGrouped();
        QStringList items;
        for (int r = 0; r < grid.rows(); ++r) {
            const NavField &rec = record(prop, r);
            // A shown row with an unknown function text adds nothing. A hidden row is still
            // fetched unless it is an added row or grouping is on. resultColumns repeats these
            // choices to map result columns back to rows.
            if (grid.isShown(r)) {
                const QString e = shownExpression(grid, r, rec.expression);
                if (!e.isEmpty())
                    items << e;
            } else if (!rec.added && !grouped) {
                items << rec.expression;
            }
        }
        return items.join(QStringLiteral(", "));
    });
}

QString GroupFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop)
{
    return guarded(kGroupError, [&] {
        QStringList items;
        for (int r = 0; r < grid.rows(); ++r) {
            if (grid.isGrouped(r))
                items << record(prop, r).expression;
        }
        return items.join(u',');
    });
}

QString OrderFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop)
{
    return guarded(kOrderError, [&] {
        QStringList items;
        for (int r = 0; r < grid.rows(); ++r) {
            const auto s = grid.sort(r);
            // Only shown rows are sorted. ASC or DESC follows the aggregate, or the bare field
            // when the function is unknown.
            if (!grid.isShown(r) || s == ConditionGrid::Sort::None)
                continue;
            items << aggregateOrField(grid, r, record(prop, r).expression)
                         + (s == ConditionGrid::Sort::Asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        }
        return items.join(u',');
    });
}

QString WhereFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop, const QString &fromQuery,
                        const KeyLookup &lookup)
{
    return guarded(kWhereError, [&] {
        QStringList clauses;
        for (int r = 0; r < grid.rows(); ++r) {
            const QString word = grid.cell(r, colWhere);
            if (word.isEmpty())
                continue;
            const NavField &rec = record(prop, r);
            const QString value = grid.cell(r, colValues);
            // value_or builds the plain clause in every case, but that clause is used only when
            // keyClause gives nothing.
            const QString clause = keyClause(word, rec, value, fromQuery, lookup).value_or(whereClause(word, rec, value));
            if (!clause.isEmpty())
                clauses << clause;
        }
        return clauses.join(QStringLiteral(" and "));
    });
}

QString HavingFromSelect(const ConditionGrid &grid, const NavFieldSettings &prop)
{
    return guarded(kHavingError, [&] {
        // Without grouping there is no HAVING. With grouping, only shown rows whose word is one of
        // the four comparisons give a clause, and it compares the row's aggregate.
        if (!grid.anyGrouped())
            return QString();
        QStringList clauses;
        for (int r = 0; r < grid.rows(); ++r) {
            if (!grid.isShown(r))
                continue;
            const QString word = grid.cell(r, colWhere);
            QString op;
            if (word == u"меньше")
                op = QStringLiteral("<");
            else if (word == u"больше")
                op = QStringLiteral(">");
            else if (word == u"не меньше")
                op = QStringLiteral(">=");
            else if (word == u"не больше")
                op = QStringLiteral("<=");
            else
                continue;
            clauses << aggregateOrField(grid, r, record(prop, r).expression) + op
                           + sqlLiteral(upper(grid.cell(r, colValues)));
        }
        return clauses.join(QStringLiteral(" and "));
    });
}

QString buildStatement(const ConditionGrid &grid, const NavFieldSettings &prop, const QString &fromQuery,
                       const KeyLookup &lookup)
{
    try {
        // All parts are built before any text is assembled, so any failure throws before output is
        // produced. The catch below replaces each part's own message with kStatementError.
        const QString fields = FieldFromSelect(grid, prop);
        const QString group = GroupFromSelect(grid, prop);
        const QString where = WhereFromSelect(grid, prop, fromQuery, lookup);
        const QString order = OrderFromSelect(grid, prop);
        const QString having = HavingFromSelect(grid, prop);
        // :cnt_grid is a named parameter left for the caller to bind. The clauses follow in SQL
        // order: where, group by, having, order by.
        QStringList lines{QStringLiteral("Select first :cnt_grid ") + fields + QStringLiteral(" from ") + fromQuery};
        if (!where.isEmpty())
            lines << QStringLiteral("where ") + where;
        if (!group.isEmpty())
            lines << QStringLiteral("Group by ") + group;
        if (!having.isEmpty())
            lines << QStringLiteral("having ") + having;
        if (!order.isEmpty())
            lines << QStringLiteral("order by ") + order;
        return lines.join(u'\n');
    } catch (const std::exception &) {
        throw StatementError(kStatementError);
    }
}

const QString kSequenceRefusal =
    QStringLiteral("Запрос навигатора не может обращаться к генераторам базы данных: GEN_ID и NEXT VALUE FOR "
                   "недопустимы в формулах и настройках навигатора.");

namespace {

bool isWordChar(QChar c)
{
    // _ and $ belong to words, so MY_GEN_ID is a single word and does not count as GEN_ID.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The closing delimiter of a q'…' literal.
QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
    }
}

// The words of SQL text outside literals and comments, upper-cased, in order; any other
// token (a literal, punctuation) stands as an empty word, so that only words following
// each other with nothing but blanks and comments between them are neighbours.
QStringList sqlWords(const QString &sql)
{
    QStringList words;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && next == u'-') {
            // A line comment runs to the end of the line and yields no token, so the words on
            // either side stay neighbours.
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else if (c == u'/' && next == u'*') {
            // A block comment that is never closed swallows the rest of the text.
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            // A string literal: doubled quotes inside it are skipped as part of it, an unclosed
            // one runs to the end, and the whole literal leaves one empty word.
            for (++i; i < n; ++i) {
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
            words << QString();
        } else if (c == u'"') {
            // A quoted name counts as the word it spells.
            QString word;
            // For example, "gen_id" in double quotes gives GEN_ID, and a doubled quote inside the
            // name becomes one quote character.
            for (++i; i < n; ++i) {
                if (sql[i] == u'"') {
                    if (i + 1 < n && sql[i + 1] == u'"') {
                        word += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += sql[i];
            }
            words << word.toUpper();
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            const QString word = sql.mid(start, i - start).toUpper();
            // A lone Q directly followed by a quote opens a q'…' literal. For example, q'[x]' ends
            // at ] followed by a quote, and an unclosed one runs to the end of the text.
            if (word == QLatin1String("Q") && i + 1 < n && sql[i] == u'\'') {
                // q'<delimiter>…<closing delimiter>'
                const QChar close = closingOf(sql[i + 1]);
                qsizetype j = i + 2;
                while (j < n && !(sql[j] == close && j + 1 < n && sql[j + 1] == u'\''))
                    ++j;
                i = j < n ? j + 2 : n;
                words << QString();
            } else {
                words << word;
            }
        } else {
            // Any other character is one empty token, so NEXT(VALUE) FOR does not match.
            words << QString();
            ++i;
        }
    }
    return words;
}

} // namespace

bool movesSequences(const QString &sql)
{
    const QStringList words = sqlWords(sql);
    for (qsizetype k = 0; k < words.size(); ++k) {
        if (words[k] == QLatin1String("GEN_ID"))
            return true;
        if (words[k] == QLatin1String("NEXT") && k + 2 < words.size() && words[k + 1] == QLatin1String("VALUE") &&
            words[k + 2] == QLatin1String("FOR"))
            return true;
    }
    return false;
}

bool movesSequences(const NavFieldSettings &prop)
{
    // Null slots are skipped.
    for (int i = 0; i < prop.count(); ++i)
        if (const NavField *rec = prop.rec(i); rec && movesSequences(rec->expression))
            return true;
    return false;
}

QList<ResultColumn> resultColumns(const ConditionGrid &grid, const NavFieldSettings &prop)
{
    QList<ResultColumn> out;
    const bool grouped = grid.anyGrouped();
    for (int r = 0; r < grid.rows(); ++r) {
        const NavField *rec = prop.rec(r);
        // A null record is skipped here, whereas FieldFromSelect throws for it.
        if (!rec)
            continue;
        // These are the same choices FieldFromSelect makes. Shown rows with a known function
        // become visible columns, and hidden non-added rows without grouping are fetched but
        // hidden.
        if (grid.isShown(r)) {
            if (!shownExpression(grid, r, rec->expression).isEmpty())
                out.append({r, true});
        } else if (!rec->added && !grouped) {
            out.append({r, false});
        }
    }
    return out;
}

} // namespace kv::nav
