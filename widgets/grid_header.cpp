#include "grid_header.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

namespace kv::widgets {

namespace {
constexpr int kTitleLines = 3;
constexpr int kMarkWidth = 14;
} // namespace

GridTitleHeader::GridTitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setMouseTracking(true);
    setDefaultAlignment(Qt::AlignCenter);
    measure();
}

void GridTitleHeader::measure()
{
    m_titleHeight = kTitleLines * fontMetrics().lineSpacing() + 6;
}

void GridTitleHeader::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        measure();
        updateGeometry();
    }
    QHeaderView::changeEvent(e);
}

void GridTitleHeader::setStripHeight(int h)
{
    if (h == m_stripHeight)
        return;
    m_stripHeight = h;
    updateGeometry();
    viewport()->update();
}

int GridTitleHeader::titleWidth(const QString &title, int lines) const
{
    QString text = title;
    text.replace(u'|', u'\n');
    const QFontMetrics fm = fontMetrics();
    const int room = std::min(lines, kTitleLines) * fm.lineSpacing();
    const int margins = 6 + kMarkWidth;
    auto fits = [&](int width) {
        return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() <= room;
    };
    int longestWord = 0;
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, fm.horizontalAdvance(word));
    int low = std::max(longestWord, 8), high = std::max(low, fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text).width());
    if (!fits(high))
        return high + margins; // more lines than there is room for: as wide as its longest line
    while (low < high) {
        const int mid = (low + high) / 2;
        if (fits(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return high + margins;
}

QSize GridTitleHeader::sizeHint() const
{
    return {length(), m_titleHeight + m_stripHeight};
}

void GridTitleHeader::mousePressEvent(QMouseEvent *e)
{
    m_pressModifiers = e->modifiers();
    QHeaderView::mousePressEvent(e);
}

void GridTitleHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QRect title(rect.left(), rect.top(), rect.width(), m_titleHeight);
    QStyleOptionHeader opt;
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = title;
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    if (m_colorOf) {
        if (const QColor c = m_colorOf(logicalIndex); c.isValid()) {
            opt.palette.setColor(QPalette::Button, c);
            opt.palette.setColor(QPalette::Window, c);
        }
    }
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    const SortMark mark = m_sortMarkOf ? m_sortMarkOf(logicalIndex) : SortMark{};
    const int markRoom = mark.direction ? kMarkWidth : 0;
    // A "|" in a title starts its next line ("Дополнительный контроль|Дата контроля документа").
    QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    text.replace(u'|', u'\n');
    painter->setPen(opt.palette.color(QPalette::ButtonText));
    // A title longer than three lines shows its beginning.
    const QRect textRect = title.adjusted(3, 2, -3 - markRoom, -2);
    const bool fits = painter->fontMetrics().boundingRect(textRect, Qt::TextWordWrap, text).height() <= textRect.height();
    painter->save();
    painter->setClipRect(textRect, Qt::IntersectClip);
    painter->drawText(textRect, Qt::AlignHCenter | (fits ? Qt::AlignVCenter : Qt::AlignTop) | Qt::TextWordWrap, text);
    painter->restore();

    if (mark.direction) {
        QStyleOptionHeader arrow = opt;
        arrow.sortIndicator = mark.direction > 0 ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
        arrow.rect = QRect(title.right() - kMarkWidth, title.top() + title.height() / 2 - 6, kMarkWidth - 2, 8);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
        if (mark.count > 1) {
            QFont small = painter->font();
            if (small.pointSizeF() > 0)
                small.setPointSizeF(small.pointSizeF() * 0.75);
            else
                small.setPixelSize(qMax(6, small.pixelSize() * 3 / 4));
            painter->setFont(small);
            painter->drawText(QRect(title.right() - kMarkWidth, title.top() + title.height() / 2 + 2, kMarkWidth - 2,
                                    title.height() / 2 - 2),
                              Qt::AlignHCenter | Qt::AlignTop, QString::number(mark.position));
        }
    }
    painter->restore();
}

// ---------------------------------------------------------------------------

GridRowIndicator::GridRowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMouseTracking(true);
}

int GridRowIndicator::boxSize() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
}

QSize GridRowIndicator::sizeHint() const
{
    int digits = 2;
    for (int n = count(); n >= 100; n /= 10)
        ++digits;
    const int w = 4 + boxSize() + 6 + fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 6;
    return {w, defaultSectionSize()};
}

void GridRowIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QStyleOptionHeader opt;
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    opt.text.clear();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    // Number and box stay in the first line of a taller row.
    const QRect line(rect.left(), rect.top(), rect.width(), qMin(rect.height(), defaultSectionSize()));
    const int box = boxSize();
    QStyleOptionButton check;
    check.rect = QRect(line.left() + 4, line.top() + (line.height() - box) / 2, box, box);
    check.state = QStyle::State_Enabled |
                  (m_checkedOf && m_checkedOf(logicalIndex) ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, this);
    painter->setPen(opt.palette.color(QPalette::ButtonText));
    painter->drawText(line.adjusted(box + 8, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(logicalIndex + 1));
    painter->restore();
}

void GridRowIndicator::mousePressEvent(QMouseEvent *e)
{
    // No row selection by dragging and no resizing: a click toggles the row's mark.
    if (e->button() == Qt::LeftButton) {
        const int row = logicalIndexAt(e->position().toPoint());
        if (row >= 0)
            emit rowClicked(row);
    }
    e->accept();
}

void GridRowIndicator::mouseReleaseEvent(QMouseEvent *e) { e->accept(); }

void GridRowIndicator::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second click of a double click toggles again, like two single clicks.
    mousePressEvent(e);
}

} // namespace kv::widgets
