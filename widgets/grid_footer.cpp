/*
 * Paints a footer strip under the grid, aligned with the column sections, with one total per
 * column. Each total is a count of non-null values or a sum, chosen per field by kindOf. The texts
 * are computed lazily: setModel, setActive and invalidate mark them dirty and schedule a repaint.
 * The next text() call, made while painting, recomputes every column at once into mutable members.
 * Cells follow the titles header, shifted right by the indicator header's width when it is shown.
 */
#include "grid_footer.h"

#include "dataset/dataset.h"
#include "dataset/dataset_model.h"
#include "grid_fields.h"

#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionHeader>

using kv::data::FieldType;

namespace kv::widgets {

GridFooter::Kind GridFooter::kindOf(FieldType type)
{
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftDate:
    case FieldType::ftDateTime:
        return Kind::Count;
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftLargeint:
    case FieldType::ftFloat:
    case FieldType::ftBCD:
        return Kind::Sum;
    default:
        return Kind::None;
    }
}

GridFooter::Kind GridFooter::kindOf(const data::Field &f)
{
    const Kind byType = kindOf(f.type);
    // Only Sum types are refined; Count and None stand as the type gives them.
    if (byType != Kind::Sum)
        return byType;
    // Whole numbers that are not amounts (registration numbers, keys, years) are counted.
    const bool whole = f.type == FieldType::ftSmallint || f.type == FieldType::ftInteger;
    // An Integer REG_NUM without the money format is counted, while an Integer KOL_LIST or
    // FILE_SIZE is summed; Largeint, Float and BCD always sum.
    if (whole && !isCountField(f) && !isByteSizeField(f) && f.displayFormat != QLatin1String("#,##0.00"))
        return Kind::Count;
    return Kind::Sum;
}

GridFooter::GridFooter(QHeaderView *titles, QHeaderView *indicator, QWidget *parent)
    : QWidget(parent), m_titles(titles), m_indicator(indicator)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void GridFooter::setModel(data::DatasetModel *model)
{
    m_model = model;
    invalidate();
}

void GridFooter::setActive(bool on)
{
    m_active = on;
    invalidate();
}

void GridFooter::invalidate()
{
    m_dirty = true;
    update();
}

int GridFooter::rowHeight() const
{
    return fontMetrics().height() + 8;
}

QString GridFooter::text(int column) const
{
    if (m_dirty)
        compute();
    // Out-of-range columns give empty text.
    return column >= 0 && column < m_texts.size() ? m_texts[column] : QString();
}

void GridFooter::compute() const
{
    m_texts.clear();
    const int n = m_model ? m_model->columnCount() : 0;
    // Hidden columns and an inactive footer get empty texts without reading the data.
    for (int c = 0; c < n; ++c)
        m_texts << (m_active && !m_titles->isSectionHidden(c) ? columnValue(c) : QString());
    m_dirty = false;
}

QString GridFooter::columnValue(int column) const
{
    const data::Dataset *ds = m_model->dataset();
    // Grid columns map to dataset fields through the model; a negative field gives no total.
    const int fi = m_model->fieldOfColumn(column);
    if (!ds || fi < 0)
        return {};
    const data::Field &f = ds->field(fi);
    const int rows = ds->recordCount();
    switch (kindOf(f)) {
    case Kind::None:
        return {};
    case Kind::Count: {
        int count = 0;
        for (int r = 0; r < rows; ++r)
            if (!ds->value(r, fi).isNull())
                ++count;
        return QString::number(count);
    }
    case Kind::Sum:
        break;
    }
    // Money sums print with two decimals in Russian form, e.g. 1234.5 becomes "1 234,50".
    const bool money = f.type == FieldType::ftBCD || f.displayFormat == QLatin1String("#,##0.00");
    if (f.type == FieldType::ftFloat || money) {
        double sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += ds->value(r, fi).toDouble();
        if (money)
            return QLocale(QLocale::Russian, QLocale::Russia).toString(sum, 'f', 2);
        // Other floats format their total with the field's own display text.
        return f.displayText(sum);
    }
    qint64 sum = 0;
    for (int r = 0; r < rows; ++r)
        sum += ds->value(r, fi).toLongLong();
    // Integer sums accumulate in 64 bits; byte-size totals such as 1536 show as "1,5 КБ".
    return isByteSizeField(f) ? formatByteSize(sum) : QString::number(sum);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The indicator's width, when shown, is the left margin, and that corner gets a blank header
    // section.
    const int left = m_indicator->isHidden() ? 0 : m_indicator->width();
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = QRect(0, 0, left, height());
    style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
    // Clipping keeps sections scrolled partly left from painting over the corner.
    p.setClipRect(left, 0, width() - left, height());
    const int n = m_model ? m_model->columnCount() : 0;
    for (int c = 0; c < n; ++c) {
        if (m_titles->isSectionHidden(c))
            continue;
        // sectionViewportPosition includes the horizontal scroll; cells fully outside the strip
        // are skipped.
        const QRect cell(left + m_titles->sectionViewportPosition(c), 0, m_titles->sectionSize(c), height());
        if (cell.right() < left || cell.left() > width())
            continue;
        opt.rect = cell;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        p.setPen(palette().color(QPalette::ButtonText));
        const QRect room = cell.adjusted(3, 0, -4, 0);
        // Text is right-aligned inside 3 and 4 pixels of padding and elided when too wide; text()
        // here triggers the lazy recompute.
        p.drawText(room, Qt::AlignRight | Qt::AlignVCenter, fontMetrics().elidedText(text(c), Qt::ElideRight, room.width()));
    }
}

} // namespace kv::widgets
