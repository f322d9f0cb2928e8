#pragma once
// The navigator's condition grid as data: eight text cells per row, one row per field
// record, the marks held as the literal texts the grid draws as pictures. Also the stored
// form of the grid (saved ".dat" files and the NASTR_GRID column of SET_NAV).
#include "navigator/field_settings.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::nav {

// Columns of the condition grid.
enum GridColumn : int {
    colType = 0, // row number and type text
    colFunc = 1, // "кол-во", "сумма" or empty
    colNazv = 2, // title
    colGroup = 3, // shown mark
    colOrderBy = 4, // sort mark
    colGroupBy = 5, // group mark
    colWhere = 6, // condition word
    colValues = 7, // condition value text
    kGridColumns = 8,
};

// A cell counts as marked only when it holds exactly one of these texts.
inline const QString kMarkShown = QStringLiteral("<IMG src=\"idx:0\">");
inline const QString kMarkAsc = QStringLiteral("<IMG src=\"idx:37\">");
inline const QString kMarkDesc = QStringLiteral("<IMG src=\"idx:38\">");
inline const QString kMarkGrouped = QStringLiteral("<IMG src=\"idx:1\">");
inline const QString kFuncCount = QStringLiteral("кол-во");
inline const QString kFuncSum = QStringLiteral("сумма");

// The text after the row number in column 0, e.g. " (Integer)"; empty for other types.
QString typeText(StoredFieldType type);
// Titles of the title row (empty for the columns that show pictures).
QString columnTitle(int column);

class ConditionGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Sort { None, Asc, Desc };

    explicit ConditionGrid(QObject *parent = nullptr);

    // Data rows, 0-based: the row the window numbers k is row k - 1 here, and belongs to
    // record k - 1 of the field settings.
    int rows() const { return int(m_cells.size()); }
    void clear();
    void setRows(int count);
    QString cell(int row, int column) const; // empty outside the grid
    void setCell(int row, int column, const QString &text);
    QStringList rowCells(int row) const;

    bool isShown(int row) const { return cell(row, colGroup) == kMarkShown; }
    bool isGrouped(int row) const { return cell(row, colGroupBy) == kMarkGrouped; }
    Sort sort(int row) const;
    bool anyGrouped() const;
    void setShown(int row, bool on) { setCell(row, colGroup, on ? kMarkShown : QString()); }
    void setGrouped(int row, bool on) { setCell(row, colGroupBy, on ? kMarkGrouped : QString()); }
    void setSort(int row, Sort s);
    void setCondition(int row, const QString &word, const QString &value);
    // Empties columns 1 to 7 of every row (functions, titles, marks, conditions, values).
    void clearColumns1To7();
    // Moves a row like the window's drag; move the field record with NavFieldSettings::moveRecord.
    void moveRow(int from, int to);
    // Writes "k" + type text into column 0 of every row.
    void renumber(const NavFieldSettings &prop);
    // One row per record: number and type, title, shown mark on every row that is not an
    // added row. The grid a list gets when no stored grid is given.
    void resetFrom(const NavFieldSettings &prop);

    // Stored form: UTF-8 text, a header line "KVNAVGRID 1", a line "rows=N", then one line
    // per row with its eight cells separated by tabs; in a cell a backslash, tab, line feed
    // and carriage return are written \\, \t, \n and \r. Every cell comes back exactly.
    QByteArray toBytes() const;
    // False, grid unchanged, when the bytes are not in that form.
    bool fromBytes(const QByteArray &bytes);
    bool saveToFile(const QString &path) const;
    bool loadFromFile(const QString &path);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<QStringList> m_cells;
};

// Loads a saved setting: the grid from the ".dat" file, then the field settings from the
// ".pqr" file. Both stay unchanged and the message of the failure is returned when either
// file cannot be read or their row and record counts differ.
std::optional<QString> loadSavedSetting(const QString &datPath, const QString &pqrPath, ConditionGrid &grid,
                                        NavFieldSettings &prop);
// Writes a saved setting's two files; false when either cannot be written.
bool saveSetting(const QString &datPath, const QString &pqrPath, const ConditionGrid &grid, const NavFieldSettings &prop);

// Loads a list's stored default from its SET_NAV blobs: GR must give the field settings;
// an empty NASTR_GRID gives the grid resetFrom() builds. Returns the message of a failure.
std::optional<QString> loadStoredDefault(const QByteArray &nastrGrid, const QByteArray &gr, ConditionGrid &grid,
                                         NavFieldSettings &prop);

} // namespace kv::nav
