#pragma once
// A table model over a dataset: one column per visible field, rows as the
// dataset shows them (filtered and sorted), fetched on demand.
#include "dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

namespace kv::data {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value of a cell, as opposed to the text shown.
    static constexpr int RawRole = Qt::UserRole + 1;

    explicit DatasetModel(Dataset *ds, QObject *parent = nullptr);
    Dataset *dataset() const { return m_ds; }
    // Field index of a model column, and back (-1 when not shown).
    int fieldOfColumn(int column) const;
    int columnOfField(int field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Call after changing which fields are visible.
    void refreshColumns();

private:
    QPointer<Dataset> m_ds;
    std::vector<int> m_columns;
};

} // namespace kv::data
