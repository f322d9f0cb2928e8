#pragma once
// The grid's filter row: one line editor per column, kept under the column titles. Each
// editor takes typed text, and its drop-down button (or Alt+Down) lists the distinct values
// the column shows in the rows the grid holds; choosing one puts it into the editor.
#include <QStringList>
#include <QWidget>
#include <vector>

class QAction;
class QCompleter;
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
    // The drop-down button of a column's editor.
    QAction *valuesButton(int column) const;
    // The distinct texts the column shows in the rows of the header's model (the grid's
    // data source), empty texts left out, sorted; at most MaxListedValues.
    static constexpr int MaxListedValues = 5000;
    QStringList columnValues(int column) const;
    // Opens the drop-down of a column's values under its editor.
    void showValues(int column);
    // The list the drop-downs open (one for the row, filled for the column asked).
    QCompleter *valueList() const { return m_values; }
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHeaderView *m_header;
    int m_top;
    std::vector<QLineEdit *> m_editors;
    std::vector<QAction *> m_buttons;
    QCompleter *m_values;
    int m_listedColumn = -1;
};

} // namespace kv::widgets
