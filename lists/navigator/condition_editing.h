#pragma once
// The rules by which the user edits the navigator's condition grid: right-click marks, the
// function and condition menus, the type swap of aggregates, duplicated and formula rows.
// They work on the grid and the field settings only, so every rule runs without windows.
// Rows are 0-based here; the row the user sees numbered k is row k - 1, and "{k}" in a
// title refers to it.
#include "navigator/condition_grid.h"
#include "navigator/field_settings.h"

#include <QString>
#include <QStringList>

namespace kv::nav {

inline const QString kNoCondition = QStringLiteral("без условий");

// Condition words offered for a field type, in menu order; empty when none are offered.
QStringList conditionWords(StoredFieldType type);
// Aggregate functions offered for a field type, in menu order; empty when none are offered.
QStringList functionWords(StoredFieldType type);
// The hint of a column of the title row.
QString columnHint(int column);

// Right button on a data row's column 3, 4 or 5 (other columns are left alone).
void markCell(ConditionGrid &grid, int row, int column);
// Right button on the title row's column 3, 4 or 5: the same marks on every data row.
void markTitle(ConditionGrid &grid, int column);

// Moves a row with its field record, then renumbers column 0.
void moveGridRow(ConditionGrid &grid, NavFieldSettings &prop, int from, int to);

// The user's edits of one navigator's grid and field settings. A formula whose expression
// would call GEN_ID or NEXT VALUE FOR is refused with NavError(kSequenceRefusal), and the grid
// and the settings stay as they were.
class ConditionEditor {
public:
    ConditionEditor(ConditionGrid &grid, NavFieldSettings &prop) : m_grid(grid), m_prop(prop) {}

    // The words of the menu a right click on a data row's cell opens: functions on column 1,
    // conditions on column 6, by the row record's type; empty elsewhere.
    QStringList menuWords(int row, int column) const;
    // A menu item: writes the word into the cell, then runs the editing rules.
    void chooseWord(int row, int column, const QString &word);
    // Remembers a title cell's text when the user starts editing it.
    void beginTitleEdit(int row);
    // The user typed text into a cell: stores it, then runs the editing rules.
    void editCell(int row, int column, const QString &text);
    // The editing rules, run after the user changed the cell (row, column).
    void applyRules(int row, int column);

    // "Дублировать строку": a copy of the row at the end, titled "{k}".
    void duplicateRow(int row);
    // "Новая стока (формула)": a formula row titled "{title}" computing expression.
    void addFormulaRow(const QString &title, const QString &expression);
    // "Изменить": the row's title becomes text and its expression text with every "{k}"
    // replaced by the expression of row k.
    void changeTitle(int row, const QString &text);
    // Every "{k}" (k = 1 … number of records) replaced by record k's expression.
    QString expandReferences(const QString &text) const;
    // The piece of a formula the formula dialog adds for the field title at that position
    // of its field list (records in order): an aggregate, a guarded number, a date as it
    // is; empty for a field that cannot take part.
    QString formulaPart(int position) const;

private:
    void appendRecord(const NavField &rec);
    void appendRow(const QString &title);

    ConditionGrid &m_grid;
    NavFieldSettings &m_prop;
    QString m_oldVn; // Old_Vn
};

} // namespace kv::nav
