#pragma once
// The grid's footer row: a count or a sum under each column, by the field's type.
#include "dataset/field.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QHeaderView;

namespace kv::data {
class DatasetModel;
}

namespace kv::widgets {

// The footer line under the rows: a count or a sum per column.
class GridFooter : public QWidget {
    Q_OBJECT
    // Sums for amounts (money as "#,##0.00", fractions, 64-bit totals), counts (sheets,
    // copies) and byte sizes (in КБ/МБ); for every other column the count of its values
    // (text, dates, numbers such as registration numbers, which add up to nothing); over
    // the rows the dataset shows now. Values are computed when first asked for after a
    // change, so a hidden footer costs nothing.
public:
    enum class Kind { None, Count, Sum };
    static Kind kindOf(data::FieldType type);
    static Kind kindOf(const data::Field &field);

    GridFooter(QHeaderView *titles, QHeaderView *indicator, QWidget *parent);

    void setModel(data::DatasetModel *model);
    // Inactive: every column shows nothing.
    void setActive(bool on);
    bool isActive() const { return m_active; }
    // The rows changed: values are recomputed when next needed.
    void invalidate();
    // The footer text of a model column; "" for none.
    QString text(int column) const;
    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void compute() const;
    QString columnValue(int column) const;

    QHeaderView *m_titles;
    QHeaderView *m_indicator;
    QPointer<data::DatasetModel> m_model;
    bool m_active = true;
    mutable bool m_dirty = true;
    mutable QStringList m_texts;
};

} // namespace kv::widgets
