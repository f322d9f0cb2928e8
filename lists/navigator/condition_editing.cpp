/*
 * Implements the editing rules for the navigator's condition grid. Free functions supply menu
 * words and hints and apply right-click marks, while ConditionEditor applies typed or chosen cell
 * edits to the ConditionGrid and NavFieldSettings it references. Grid row r and settings record r
 * describe the same field, so every step that adds or moves a row also adds or moves a record and
 * then renumbers column colType. An aggregate swaps a record's type to ftInteger and keeps the old
 * type in savedType until "без условий" restores it. Formula titles containing "{k}" are expanded
 * to record k's expression, and an expression flagged by movesSequences throws
 * NavError(kSequenceRefusal).
 */
#include "navigator/condition_editing.h"

#include "navigator/nav_settings.h"
#include "navigator/statement_builder.h"

namespace kv::nav {

namespace {

using enum StoredFieldType;

// ftBCD counts as an integer here, so it is offered the integer conditions and the sum function.
bool isIntegerType(StoredFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftBCD;
}

// A function cell that applies an aggregate.
bool holdsFunction(const QString &text)
{
    // Any non-empty text other than kNoCondition counts, including text typed into the cell rather
    // than chosen from the menu.
    return !text.isEmpty() && text != kNoCondition;
}

// Shown exactly when the row is grouped or applies a function.
void showGroupedAndAggregated(ConditionGrid &grid)
{
    // Only the grouped flag and a non-empty function cell decide visibility; the row's previous
    // shown state is ignored.
    for (int r = 0; r < grid.rows(); ++r)
        grid.setShown(r, grid.isGrouped(r) || !grid.cell(r, colFunc).isEmpty());
}

QString reference(int row)
{
    // Row 0 gives "{1}", matching the 1-based numbers the user sees in column colType.
    return u'{' + QString::number(row + 1) + u'}';
}

} // namespace

QStringList conditionWords(StoredFieldType type)
{
    if (type == ftString)
        return {kNoCondition, "пусто", "не пусто", "совпадает", "содержит", "не содержит", "начинается",
                "заканчивается", "из перечня", "вне перечня"};
    if (isIntegerType(type) || type == ftDate)
        return {kNoCondition, "пусто", "не пусто", "равно", "не равно", "больше", "меньше", "не больше",
                "не меньше", "из перечня", "вне перечня", "в диапазоне", "вне диапазона"};
    if (type == ftBlob)
        return {kNoCondition, "содержит", "из перечня"};
    // Long text (a copy's recognised text, notes): searched for words in it.
    if (type == ftMemo || type == ftFmtMemo)
        return {kNoCondition, "пусто", "не пусто", "содержит", "не содержит"};
    // Other types, floats and booleans among them, get an empty list, so no condition menu is
    // offered.
    return {};
}

QStringList functionWords(StoredFieldType type)
{
    // Strings and dates can only be counted; integer types may also be summed; any other type gets
    // no function menu.
    if (type == ftString || type == ftDate)
        return {kNoCondition, kFuncCount};
    if (isIntegerType(type))
        return {kNoCondition, kFuncCount, kFuncSum};
    return {};
}

QString columnHint(int column)
{
    switch (column) {
    case colType: return QStringLiteral("Тип данных");
    case colFunc: return QStringLiteral("функции, используемые для группировки значений");
    case colNazv: return QStringLiteral("Наименование поля, включаемого в запрос");
    case colGroup: return QStringLiteral("Признак включения поля в результат запроса");
    case colOrderBy: return QStringLiteral("Признак сортировки по данному полю");
    case colGroupBy: return QStringLiteral("Признак группировки по данному полю");
    case colWhere: return QStringLiteral("варианты условия для поиска для каждого из полей");
    case colValues:
        return QStringLiteral("Введите значения полей, для которых выбраны условия для поиска (для условий поиска "
                              "\"из перечня\", \"в диапазоне\" значения вводятся через символ \"/\")");
    default: return {};
    }
}

void markCell(ConditionGrid &grid, int row, int column)
{
    if (row < 0 || row >= grid.rows())
        return;
    switch (column) {
    case colGroup:
        // While any row is grouped, visibility is left to the grouping rules, so the shown toggle
        // is ignored.
        if (!grid.anyGrouped())
            grid.setShown(row, !grid.isShown(row));
        break;
    case colOrderBy: {
        // The mark cycles: empty becomes ascending, ascending becomes descending, anything else
        // becomes empty, so three clicks bring a cell back to where it started.
        const QString s = grid.cell(row, colOrderBy);
        grid.setSort(row, s.isEmpty() ? ConditionGrid::Sort::Asc
                          : s == kMarkAsc ? ConditionGrid::Sort::Desc
                                          : ConditionGrid::Sort::None);
        break;
    }
    case colGroupBy:
        // Ungrouping also hides the row; the recount below then shows it again only if its
        // function cell is non-empty.
        if (grid.isGrouped(row)) {
            grid.setGrouped(row, false);
            grid.setShown(row, false);
        } else {
            grid.setGrouped(row, true);
        }
        showGroupedAndAggregated(grid);
        break;
    default: break;
    }
}

void markTitle(ConditionGrid &grid, int column)
{
    // Row 0 drives every title mark, so an empty grid has nothing to read.
    if (grid.rows() == 0)
        return;
    switch (column) {
    case colGroup: {
        // The new state is the opposite of row 0's, applied to all rows whatever their own state.
        const bool on = !grid.isShown(0);
        for (int r = 0; r < grid.rows(); ++r)
            grid.setShown(r, on);
        break;
    }
    case colOrderBy: {
        const QString s = grid.cell(0, colOrderBy);
        const auto next = s.isEmpty() ? ConditionGrid::Sort::Asc
                          : s == kMarkAsc ? ConditionGrid::Sort::Desc
                                          : ConditionGrid::Sort::None;
        for (int r = 0; r < grid.rows(); ++r)
            grid.setSort(r, next);
        break;
    }
    case colGroupBy: {
        const bool on = !grid.isGrouped(0);
        for (int r = 0; r < grid.rows(); ++r)
            grid.setGrouped(r, on);
        // Unlike markCell, visibility here follows grouping alone, without looking at function
        // cells.
        for (int r = 0; r < grid.rows(); ++r)
            grid.setShown(r, grid.isGrouped(r));
        break;
    }
    default: break;
    }
}

void moveGridRow(ConditionGrid &grid, NavFieldSettings &prop, int from, int to)
{
    // Invalid or empty moves are dropped before either side changes, so the grid and the settings
    // stay paired.
    if (from < 0 || to < 0 || from >= grid.rows() || to >= grid.rows() || from == to)
        return;
    grid.moveRow(from, to);
    // The record moves the same way as the row, and renumber then rewrites each row's number and
    // type text.
    prop.moveRecord(from, to);
    grid.renumber(prop);
}

QStringList ConditionEditor::menuWords(int row, int column) const
{
    const NavField *rec = m_prop.rec(row);
    // A row without a record gets no menu.
    if (!rec)
        return {};
    if (column == colFunc)
        return functionWords(rec->type);
    if (column == colWhere)
        return conditionWords(rec->type);
    return {};
}

void ConditionEditor::chooseWord(int row, int column, const QString &word)
{
    m_grid.setCell(row, column, word);
    applyRules(row, column);
}

void ConditionEditor::beginTitleEdit(int row)
{
    // Kept so applyRules can put the title back when the typed text turns out to be a reference or
    // a case formula.
    m_oldVn = m_grid.cell(row, colNazv);
}

void ConditionEditor::editCell(int row, int column, const QString &text)
{
    m_grid.setCell(row, column, text);
    applyRules(row, column);
}

void ConditionEditor::applyRules(int row, int column)
{
    NavField *rec = m_prop.rec(row);
    if (!rec)
        return;
    // When the condition cell reads kNoCondition, the cell just edited is emptied; if that cell
    // was colWhere, the condition itself is cleared.
    if (m_grid.cell(row, colWhere) == kNoCondition)
        m_grid.setCell(row, column, QString());

    const QString func = m_grid.cell(row, colFunc);
    // Example: a ftString field given kFuncCount in colFunc has savedType ftUnknown, so it takes
    // this branch; savedType becomes ftString, type becomes ftInteger and column colType shows the
    // integer type text.
    if (holdsFunction(func) && rec->type != rec->savedType) {
        m_grid.setShown(row, true);
        // The original type is kept until "без условий" restores it: a second aggregate
        // on the same row must not take the numeric type for the original.
        if (column == colFunc && rec->savedType == StoredFieldType::ftUnknown) {
            rec->savedType = rec->type;
            rec->type = StoredFieldType::ftInteger;
            m_grid.renumber(m_prop);
        }
        // Once a row aggregates, the result can hold only aggregated or grouped fields, so every
        // other row is hidden.
        for (int r = 0; r < m_grid.rows(); ++r) {
            if (!holdsFunction(m_grid.cell(r, colFunc)) && !m_grid.isGrouped(r))
                m_grid.setShown(r, false);
        }
    }
    // Continuing the example, choosing kNoCondition in colFunc empties that cell, hides the row
    // and restores type ftString with savedType back to ftUnknown.
    if (func == kNoCondition) {
        m_grid.setCell(row, column, QString());
        m_grid.setShown(row, false);
        if (column == colFunc && rec->savedType != StoredFieldType::ftUnknown) {
            rec->type = rec->savedType;
            rec->savedType = StoredFieldType::ftUnknown;
            m_grid.renumber(m_prop);
        }
    }

    const QString title = m_grid.cell(row, colNazv);
    // Typing the row's own reference, e.g. "{3}" on row 2, asks for a duplicate: the old title
    // returns and a copy is appended.
    if (title == reference(row)) {
        m_grid.setCell(row, colNazv, m_oldVn);
        duplicateRow(row);
        return;
    }
    // A title starting with "case" is a new formula: the edited row keeps its old title and a new
    // ftInteger row carries the typed title and the expanded expression; with kMaxRecords already
    // reached nothing is added.
    if (column == colNazv && title.startsWith(QLatin1String("case"))) {
        m_grid.setCell(row, colNazv, m_oldVn);
        const QString expression = expandReferences(title);
        if (movesSequences(expression))
            throw NavError(kSequenceRefusal);
        if (m_prop.count() >= NavFieldSettings::kMaxRecords)
            return;
        appendRow(title);
        NavField formula;
        formula.expression = expression;
        formula.type = StoredFieldType::ftInteger;
        formula.title = title;
        appendRecord(formula);
        m_grid.renumber(m_prop);
        return;
    }
    // For any other edit the record's title follows the title cell, even when the edited column
    // was not colNazv.
    rec->title = title;
}

void ConditionEditor::duplicateRow(int row)
{
    const NavField *rec = m_prop.rec(row);
    // No copy is made once the settings hold kMaxRecords.
    if (!rec || m_prop.count() >= NavFieldSettings::kMaxRecords)
        return;
    // The copy is taken before appendRecord resizes m_prop.
    const NavField copy = *rec;
    // The new row is titled with the source row's reference, so duplicating row 2 adds a row
    // titled "{3}".
    appendRow(reference(row));
    appendRecord(copy);
    m_grid.renumber(m_prop);
}

void ConditionEditor::addFormulaRow(const QString &title, const QString &expression)
{
    // The check runs before any row or record is added. The grid shows the title in braces while
    // the record stores it without them.
    if (movesSequences(expression))
        throw NavError(kSequenceRefusal);
    if (m_prop.count() >= NavFieldSettings::kMaxRecords)
        return;
    appendRow(u'{' + title + u'}');
    NavField formula;
    formula.expression = expression;
    formula.type = StoredFieldType::ftInteger;
    formula.title = title;
    appendRecord(formula);
    m_grid.renumber(m_prop);
}

void ConditionEditor::changeTitle(int row, const QString &text)
{
    NavField *rec = m_prop.rec(row);
    if (!rec)
        return;
    // Stored expanded, so a record's expression holds no "{k}"; grid and record change only after
    // the check passes.
    const QString expression = expandReferences(text);
    if (movesSequences(expression))
        throw NavError(kSequenceRefusal);
    m_grid.setCell(row, colNazv, text);
    rec->title = text;
    rec->expression = expression;
}

QString ConditionEditor::expandReferences(const QString &text) const
{
    QString out = text;
    // The braces keep "{1}" from matching inside "{10}"; with records 1 and 2 holding "a.x" and
    // "a.y", "{1}+{2}" becomes "a.x+a.y".
    for (int i = 0; i < m_prop.count(); ++i) {
        if (const NavField *rec = m_prop.rec(i))
            out.replace(reference(i), rec->expression);
    }
    return out;
}

QString ConditionEditor::formulaPart(int position) const
{
    const NavField *field = m_prop.rec(position);
    // A position with no record contributes nothing.
    if (!field)
        return {};
    // The field is the last record bearing that title.
    for (int i = m_prop.count() - 1; i >= 0; --i) {
        if (m_prop.rec(i) && m_prop.rec(i)->title == field->title) {
            field = m_prop.rec(i);
            break;
        }
    }
    const QString &f = field->expression;
    // Nulls count as zero; for f = "T.N" this gives "case when T.N is null then 0 else T.N end".
    const QString guarded = "case when " + f + " is null then 0 else " + f + " end";
    // The function is read from the grid row at position, even when the title matched a later
    // record.
    const QString func = m_grid.cell(position, colFunc);
    if (func == kFuncSum)
        return " sum(" + guarded + ")";
    if (func == kFuncCount)
        return " count(" + guarded + ")";
    // Without a function, dates go in unchanged and without a leading space, numbers are guarded,
    // and every other type returns empty.
    switch (field->type) {
    case ftDate: return f;
    case ftInteger:
    case ftFloat:
    case ftBCD: return u' ' + guarded;
    default: return {};
    }
}

void ConditionEditor::appendRecord(const NavField &rec)
{
    // Only expression, type, title, width and picker are passed to the new record.
    m_prop.resize(m_prop.count() + 1);
    m_prop.addColumn(rec.expression, rec.type, rec.title, true, rec.width, rec.picker);
}

void ConditionEditor::appendRow(const QString &title)
{
    // The new row's index is the old row count, so it pairs with the record appendRecord adds at
    // the same index; its other cells start empty.
    const int row = m_grid.rows();
    m_grid.setRows(row + 1); // the rows already there keep their cells
    m_grid.setCell(row, colNazv, title);
}

} // namespace kv::nav
