#include "grid_view.h"

#include "grid_fields.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace kv::widgets {

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return dataset() && !dataset()->filtered() && DatasetModel::canFetchMore(parent);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && dataset() && index.isValid()) {
        const int fi = fieldOfColumn(index.column());
        if (fi >= 0 && isByteSizeField(dataset()->field(fi))) {
            const QVariant v = dataset()->value(index.row(), fi);
            return v.isNull() ? QVariant(QString()) : QVariant(formatByteSize(v.toLongLong()));
        }
    }
    return DatasetModel::data(index, role);
}

GridView::GridView(QWidget *parent) : QTableView(parent) {}

void GridView::setFooter(QWidget *footer, int height)
{
    m_footer = footer;
    m_footerHeight = height;
    if (m_footer)
        m_footer->setVisible(height > 0);
    updateGeometries();
}

void GridView::alignColumns()
{
    // Scrolled to the end, the table would show the last column at the right edge and the
    // first one cut at the left, as if under the row numbers: a whole column starts there.
    if (horizontalScrollMode() != ScrollPerItem || !model())
        return;
    QHeaderView *h = horizontalHeader();
    const int before = h->offset();
    h->setOffsetToSectionPosition(horizontalScrollBar()->value());
    if (h->offset() != before)
        viewport()->update();
}

void GridView::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    const int keep = bar->value();
    QTableView::updateGeometries();
    alignColumns();
    if (m_footer && m_footerHeight > 0) {
        const QRect vg = viewport()->geometry();
        const int left = verticalHeader()->isHidden() ? vg.left() : verticalHeader()->geometry().left();
        m_footer->setGeometry(left, vg.bottom() + 1 - m_footerHeight, vg.right() + 1 - left, m_footerHeight);
        m_footer->raise();
        // The last rows scroll up out from under the footer.
        const int range = qMax(0, verticalHeader()->length() + m_footerHeight - vg.height());
        bar->setRange(0, range);
        bar->setValue(qMin(keep, range));
    }
    emit contentsMoved();
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        alignColumns();
    emit contentsMoved();
}

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    const int footer = footerHeight();
    if (!index.isValid() || footer == 0)
        return;
    const QRect r = visualRect(index);
    const int limit = viewport()->height() - footer;
    if (r.bottom() >= limit && r.top() > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + qMin(r.bottom() + 1 - limit, r.top()));
}

void GridView::keyPressEvent(QKeyEvent *e)
{
    if (m_keyHook && m_keyHook(e))
        return;
    QTableView::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

GridDelegate::GridDelegate(RowTest ticked, RowTest carriesPanel, QObject *parent)
    : QStyledItemDelegate(parent), m_ticked(std::move(ticked)), m_carriesPanel(std::move(carriesPanel))
{
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_ticked(index.row())) {
        QColor tint = option->palette.color(QPalette::Highlight);
        tint.setAlpha(60);
        option->backgroundBrush = tint;
    }
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem first = option;
    if (m_carriesPanel(index.row()))
        if (const auto *view = qobject_cast<const QTableView *>(option.widget))
            first.rect.setHeight(qMin(option.rect.height(), view->verticalHeader()->defaultSectionSize()));
    if (m_cellPainter && m_cellPainter(painter, first, index))
        return;
    QStyledItemDelegate::paint(painter, first, index);
}

} // namespace kv::widgets
