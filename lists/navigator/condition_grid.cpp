/*
 * Holds the navigator's condition grid as a Qt table model: rows of kGridColumns strings, with
 * typed accessors for the sort, group and shown marks. renumber writes each row's 1-based number
 * and field type text into column colType from the matching NavFieldSettings record. The grid
 * serialises to UTF-8 text (a header line, a "rows=" line, then one tab-separated line of escaped
 * cells per row) and reads it back strictly, rejecting malformed input without touching the
 * current cells. The free loaders fill a fresh grid and settings first, check that rows and
 * records match and refuse sequence-moving expressions, and only then copy both into the caller's
 * objects.
 */
#include "navigator/condition_grid.h"

#include "navigator/statement_builder.h"

#include <QFile>
#include <QSaveFile>

#include <array>

namespace kv::nav {

namespace {

// Indexed by the numeric value of StoredFieldType; typeText returns an empty string for any value
// past the end.
constexpr std::array<const char *, 35> kTypeTexts = {
    "",
    " (String)",
    " (16-bit integer field)",
    " (Integer)",
    " (16-bit unsigned integer field)",
    " (Boolean)",
    " (Float)",
    " (Currency)",
    " (Binary-Coded)",
    " (Date field)",
    " (Time field)",
    " (Date and time field)",
    " (Fixed number of bytes)",
    " (Variable number of bytes)",
    " (Auto-incrementing 32-bit integer counter field)",
    " (Binary Large OBject field)",
    " (Text memo field)",
    " (Bitmap field)",
    " (Formatted text memo field)",
    " (Paradox OLE field)",
    " (dBASE OLE field)",
    " (Typed binary field)",
    " (Output cursor from an Oracle stored procedure)",
    " (Fixed character field)",
    " (Wide string field)",
    " (Large integer field)",
    " (Abstract Data Type field)",
    " (Array field)",
    " (REF field)",
    " (DataSet field)",
    " (BLOB fields in Oracle 8 tables)",
    " (CLOB fields in Oracle 8 tables)",
    " (Data of unknown or undetermined type)",
    " (References to interfaces (IUnknown))",
    " (References to interfaces (References to IDispatch interfaces ftGuid))",
};

// Must be the first line of any serialised grid; fromBytes rejects anything else.
const QByteArray kHeader = QByteArrayLiteral("KVNAVGRID 1");

// Escapes the backslash, tab, line feed and carriage return, so a cell cannot break the tab and
// line layout; a cell holding "a", a tab and "b" is written as "a\tb".
QString escapeCell(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// A lone backslash at the end or an unknown escape yields nullopt, which makes the whole load
// fail.
std::optional<QString> unescapeCell(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case '\\': out += u'\\'; break;
        case 't': out += u'\t'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

QStringList emptyRow()
{
    return QStringList(kGridColumns, QString());
}

} // namespace

QString typeText(StoredFieldType type)
{
    const auto code = std::size_t(type);
    return code < kTypeTexts.size() ? QString::fromLatin1(kTypeTexts[code]) : QString();
}

QString columnTitle(int column)
{
    switch (column) {
    case colType: return QStringLiteral("Тип поля");
    case colNazv: return QStringLiteral("Наименование поля");
    case colWhere: return QStringLiteral("условие");
    case colValues: return QStringLiteral("значения полей");
    default: return {};
    }
}

ConditionGrid::ConditionGrid(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ConditionGrid::clear()
{
    setRows(0);
}

void ConditionGrid::setRows(int count)
{
    // Existing rows keep their cells; growing appends empty rows, shrinking drops rows from the
    // end, and a negative count acts as zero.
    beginResetModel();
    m_cells.resize(qMax(0, count), emptyRow());
    endResetModel();
}

QString ConditionGrid::cell(int row, int column) const
{
    // Reads outside the grid give an empty string instead of failing.
    if (row < 0 || row >= rows() || column < 0 || column >= kGridColumns)
        return {};
    return m_cells[row][column];
}

void ConditionGrid::setCell(int row, int column, const QString &text)
{
    // Writes outside the grid are ignored; otherwise dataChanged reports just that cell.
    if (row < 0 || row >= rows() || column < 0 || column >= kGridColumns)
        return;
    m_cells[row][column] = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

QStringList ConditionGrid::rowCells(int row) const
{
    return row >= 0 && row < rows() ? m_cells[row] : QStringList();
}

ConditionGrid::Sort ConditionGrid::sort(int row) const
{
    const QString s = cell(row, colOrderBy);
    // Any text other than the two marks reads as no sort.
    if (s == kMarkAsc)
        return Sort::Asc;
    if (s == kMarkDesc)
        return Sort::Desc;
    return Sort::None;
}

bool ConditionGrid::anyGrouped() const
{
    for (int r = 0; r < rows(); ++r) {
        if (isGrouped(r))
            return true;
    }
    return false;
}

void ConditionGrid::setSort(int row, Sort s)
{
    setCell(row, colOrderBy, s == Sort::Asc ? kMarkAsc : s == Sort::Desc ? kMarkDesc : QString());
}

void ConditionGrid::setCondition(int row, const QString &word, const QString &value)
{
    setCell(row, colWhere, word);
    setCell(row, colValues, value);
}

void ConditionGrid::clearColumns1To7()
{
    for (int r = 0; r < rows(); ++r) {
        // Column colType is left as it is; one dataChanged covers the whole cleared block.
        for (int c = colFunc; c < kGridColumns; ++c)
            m_cells[r][c].clear();
    }
    if (rows())
        emit dataChanged(index(0, colFunc), index(rows() - 1, kGridColumns - 1));
}

void ConditionGrid::moveRow(int from, int to)
{
    if (from < 0 || to < 0 || from >= rows() || to >= rows() || from == to)
        return;
    // Qt expects the destination index as it was before the move, so moving down passes to + 1:
    // moving row 1 to row 3 passes 4.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_cells.move(from, to);
    endMoveRows();
}

void ConditionGrid::renumber(const NavFieldSettings &prop)
{
    for (int r = 0; r < rows(); ++r) {
        const NavField *rec = prop.rec(r);
        // A row without a record gets its number but no type text.
        setCell(r, colType, QString::number(r + 1) + (rec ? typeText(rec->type) : QString()));
    }
}

void ConditionGrid::resetFrom(const NavFieldSettings &prop)
{
    // Going through zero rows first rebuilds every row empty instead of keeping earlier cells.
    setRows(0);
    setRows(prop.count());
    for (int r = 0; r < rows(); ++r) {
        const NavField *rec = prop.rec(r);
        if (!rec)
            continue;
        m_cells[r][colNazv] = rec->title;
        // Records marked added start hidden; all others get the shown mark.
        if (!rec->added)
            m_cells[r][colGroup] = kMarkShown;
    }
    renumber(prop);
}

QByteArray ConditionGrid::toBytes() const
{
    // Two rows give the header line, "rows=2", then two data lines, each ending in a line feed.
    QByteArray out = kHeader + "\nrows=" + QByteArray::number(rows()) + '\n';
    for (const QStringList &row : m_cells) {
        QStringList cells;
        for (const QString &c : row)
            cells << escapeCell(c);
        out += cells.join(u'\t').toUtf8() + '\n';
    }
    return out;
}

bool ConditionGrid::fromBytes(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 does not survive the round trip, so the bytes differ and the load is refused.
    if (text.toUtf8() != bytes)
        return false; // not UTF-8
    QStringList lines = text.split(u'\n');
    // The text must end with a line feed, leaving an empty last piece, and hold at least the
    // header and the count line.
    if (lines.size() < 3 || lines.front() != QLatin1String(kHeader) || !lines.back().isEmpty())
        return false;
    lines.removeLast(); // after the last line feed
    bool ok = false;
    const QString countLine = lines[1];
    const int n = countLine.startsWith(QLatin1String("rows=")) ? countLine.mid(5).toInt(&ok) : 0;
    // The count must match the data lines exactly: "rows=2" needs exactly two.
    if (!ok || n < 0 || n != lines.size() - 2)
        return false;
    QList<QStringList> cells;
    cells.reserve(n);
    for (int r = 0; r < n; ++r) {
        const QStringList parts = lines[r + 2].split(u'\t');
        // Each line must split into exactly kGridColumns cells.
        if (parts.size() != kGridColumns)
            return false;
        QStringList row;
        for (const QString &p : parts) {
            const auto c = unescapeCell(p);
            if (!c)
                return false;
            row << *c;
        }
        cells << row;
    }
    // The cells are replaced only after the whole text has parsed.
    beginResetModel();
    m_cells = std::move(cells);
    endResetModel();
    return true;
}

bool ConditionGrid::saveToFile(const QString &path) const
{
    QSaveFile f(path);
    const QByteArray bytes = toBytes();
    // QSaveFile replaces the target only on commit, so a failed or short write leaves the old file
    // in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

bool ConditionGrid::loadFromFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && fromBytes(f.readAll());
}

int ConditionGrid::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : rows();
}

int ConditionGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kGridColumns;
}

QVariant ConditionGrid::data(const QModelIndex &index, int role) const
{
    // Display and editing show the same text.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.row(), index.column());
}

bool ConditionGrid::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

QVariant ConditionGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers get titles; columns without a title show an empty string.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return columnTitle(section);
}

Qt::ItemFlags ConditionGrid::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

std::optional<QString> loadSavedSetting(const QString &datPath, const QString &pqrPath, ConditionGrid &grid,
                                        NavFieldSettings &prop)
{
    // Both files are read into temporaries; the result is an error text, or nullopt on success.
    ConditionGrid newGrid;
    if (!newGrid.loadFromFile(datPath))
        return QStringLiteral("Ошибка загрузки настройки навигатора!(") + datPath
               + QStringLiteral(") Перезапустите программу!!!");
    NavFieldSettings newProp;
    // A grid whose rows have no records of their own cannot be run: refused like a bad file.
    if (!newProp.loadFromFile(pqrPath) || newProp.count() != newGrid.rows())
        return QStringLiteral("Ошибка загрузки системных свойств навигатора!(") + pqrPath
               + QStringLiteral(")  Перезапустите программу!!!");
    if (movesSequences(newProp))
        return kSequenceRefusal;
    // The caller's grid takes the loaded cells in one model reset, so the same model object keeps
    // serving its views.
    grid.fromBytes(newGrid.toBytes());
    prop = std::move(newProp);
    return std::nullopt;
}

bool saveSetting(const QString &datPath, const QString &pqrPath, const ConditionGrid &grid, const NavFieldSettings &prop)
{
    // The grid file is written first, and the result is false as soon as either save fails.
    QFile::remove(pqrPath); // the files of a name are replaced, not merged
    return grid.saveToFile(datPath) && prop.saveToFile(pqrPath);
}

std::optional<QString> loadStoredDefault(const QByteArray &nastrGrid, const QByteArray &gr, ConditionGrid &grid,
                                         NavFieldSettings &prop)
{
    NavFieldSettings newProp;
    if (!newProp.loadFromIniBytes(gr))
        return QStringLiteral("Ошибка загрузки свойств запроса по умолчанию! Перезапустите программу!!!");
    if (movesSequences(newProp))
        return kSequenceRefusal;
    ConditionGrid newGrid;
    // Without stored grid text, the grid is built from the settings, with one row per record.
    if (nastrGrid.isEmpty())
        newGrid.resetFrom(newProp);
    else if (!newGrid.fromBytes(nastrGrid) || newGrid.rows() != newProp.count())
        return QStringLiteral("Ошибка загрузки настройки навигатора! Перезапустите программу!!!");
    grid.fromBytes(newGrid.toBytes());
    prop = std::move(newProp);
    return std::nullopt;
}

} // namespace kv::nav
