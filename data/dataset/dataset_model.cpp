/*
 * Presents a Dataset to Qt views as a flat table. The constructor relays the dataset's reset,
 * fetch, insert, remove and change signals as model notifications. refreshColumns maps model
 * columns to the indexes of visible fields. Cells are read through the dataset's visible-row
 * values, so filtering and sorting done in the dataset show up in the view as they are.
 */
#include "dataset_model.h"

namespace kv::data {

DatasetModel::DatasetModel(Dataset *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds)
{
    // Builds the column map before any view asks for it; every later dataset reset rebuilds it
    // together with a full model reset.
    refreshColumns();
    connect(ds, &Dataset::reset, this, &DatasetModel::refreshColumns);
    connect(ds, &Dataset::rowsFetched, this, [this](int first, int last) {
        beginInsertRows({}, first, last);
        endInsertRows();
    });
    connect(ds, &Dataset::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(ds, &Dataset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
    connect(ds, &Dataset::rowChanged, this, [this](int row) {
        // With no visible columns, columnCount() - 1 is -1 and there is no range to report, so
        // nothing is emitted.
        if (row >= 0 && !m_columns.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::refreshColumns()
{
    beginResetModel();
    m_columns.clear();
    // Example: fields 0 and 2 visible and field 1 hidden give m_columns {0, 2}, so model column 1
    // shows field 2. A null dataset pointer leaves no columns.
    for (int i = 0; m_ds && i < m_ds->fieldCount(); ++i)
        if (m_ds->field(i).visible)
            m_columns.push_back(i);
    endResetModel();
}

int DatasetModel::fieldOfColumn(int column) const
{
    // Out-of-range columns give -1, which data() and headerData() answer with an empty value.
    return column >= 0 && column < columnCount() ? m_columns[static_cast<size_t>(column)] : -1;
}

int DatasetModel::columnOfField(int field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == field)
            return static_cast<int>(i);
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid())
        return {};
    const int fi = fieldOfColumn(index.column());
    if (fi < 0)
        return {};
    const Field &f = m_ds->field(fi);
    switch (role) {
    case Qt::DisplayRole:
        return f.displayText(m_ds->value(index.row(), fi));
    case Qt::EditRole:
    case RawRole:
        // The edit and raw roles bypass displayText, so editors and callers get the stored value
        // rather than the formatted text.
        return m_ds->value(index.row(), fi);
    case Qt::TextAlignmentRole:
        return isNumericType(f.type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || !m_ds)
        return {};
    // Row headers are 1-based numbers of the visible rows.
    if (o == Qt::Vertical)
        return section + 1;
    const int fi = fieldOfColumn(section);
    return fi < 0 ? QVariant() : QVariant(m_ds->field(fi).label());
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && m_ds)
        m_ds->fetchMore();
}

} // namespace kv::data
