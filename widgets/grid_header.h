#pragma once
// The two headers of the data grid: the titles (up to three lines, sort markers,
// a colour per title, room for the filter row) and the row indicator (record
// number and a selection check box per row).
#include <QColor>
#include <QHeaderView>
#include <functional>

namespace kv::widgets {

// The column titles: three wrapped lines, sort markers, a colour per title.
class GridTitleHeader : public QHeaderView {
    Q_OBJECT
    // Sort markers may sit on several columns; a strip under the titles holds the filter row.
public:
    // A column's sort marker: direction 1 ascending, -1 descending, 0 none; position is
    // the column's place among the sorted columns (from 1), shown when several are sorted.
    struct SortMark {
        int direction = 0;
        int position = 0;
        int count = 0;
    };
    using SortMarkOf = std::function<SortMark(int logical)>;
    using ColorOf = std::function<QColor(int logical)>;

    explicit GridTitleHeader(QWidget *parent = nullptr);

    void setSortMarkOf(SortMarkOf f) { m_sortMarkOf = std::move(f); }
    void setColorOf(ColorOf f) { m_colorOf = std::move(f); }

    // Height of the title part (three lines of text).
    int titleHeight() const { return m_titleHeight; }
    // The least width of a column whose title (a "|" starts a line) is shown whole in at
    // most `lines` lines, with room for a sort marker.
    int titleWidth(const QString &title, int lines) const;
    // Height of the strip under the titles; 0 hides it.
    void setStripHeight(int h);
    int stripHeight() const { return m_stripHeight; }

    // Keyboard modifiers of the last press on a title (Ctrl adds a sort column).
    Qt::KeyboardModifiers pressModifiers() const { return m_pressModifiers; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void measure();

    SortMarkOf m_sortMarkOf;
    ColorOf m_colorOf;
    int m_titleHeight = 0;
    int m_stripHeight = 0;
    Qt::KeyboardModifiers m_pressModifiers;
};

// The row indicator: the record number and a selection check box on every row.
class GridRowIndicator : public QHeaderView {
    Q_OBJECT
    // A click on a row reports it (the grid toggles its selection). Rows keep one height;
    // a taller row (the one carrying the detail panel) shows number and box in its top part.
public:
    using CheckedOf = std::function<bool(int row)>;

    explicit GridRowIndicator(QWidget *parent = nullptr);
    void setCheckedOf(CheckedOf f) { m_checkedOf = std::move(f); }

    QSize sizeHint() const override;

signals:
    void rowClicked(int row);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    int boxSize() const;

    CheckedOf m_checkedOf;
};

} // namespace kv::widgets
