#pragma once
// The grid's filter row: one line editor per column, kept under the column titles.
#include <QWidget>
#include <vector>

class QHeaderView;
class QLineEdit;

namespace kv::widgets {

// The strip of filter editors inside the title header, one under each column.
class GridFilterRow : public QWidget {
    Q_OBJECT
    // Each editor follows its column's resizes, moves, hiding and the horizontal scroll.
public:
    // Lives on the header's viewport, `top` pixels below the header's top edge.
    GridFilterRow(QHeaderView *header, int top);

    // One editor per logical column; existing texts are dropped.
    void setColumnCount(int n);
    int columnCount() const { return static_cast<int>(m_editors.size()); }
    QLineEdit *editor(int column) const;
    QString value(int column) const;
    // Sets a value as if typed (valuesChanged follows).
    void setValue(int column, const QString &text);
    // Empties every editor without reporting a change.
    void clear();
    bool hasValues() const;
    // Height of one editor line.
    int rowHeight() const;
    void setTop(int top) { m_top = top; }

    // Places the strip and the editors where the header's sections are now.
    void relayout();

signals:
    void valuesChanged();

private:
    QHeaderView *m_header;
    int m_top;
    std::vector<QLineEdit *> m_editors;
};

} // namespace kv::widgets
