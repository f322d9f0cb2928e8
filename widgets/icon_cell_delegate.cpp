#include "icon_cell_delegate.h"

#include "dataset/dataset.h"

#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace kv::widgets {

IconCellDelegate::IconCellDelegate(kv::data::Dataset *dataset, const QString &iconField, const QString &keyField,
                                   QObject *parent)
    : QStyledItemDelegate(parent), m_dataset(dataset), m_iconField(iconField), m_keyField(keyField), m_decoded(512)
{
}

QImage IconCellDelegate::iconOf(int row) const
{
    if (!m_dataset || row < 0 || row >= m_dataset->recordCount())
        return {};
    const QString key = m_dataset->value(row, m_keyField).toString();
    if (const QImage *known = m_decoded.object(key))
        return *known;
    QImage image;
    try {
        const QByteArray bytes = m_dataset->blob(row, m_dataset->fieldIndex(m_iconField));
        if (!bytes.isEmpty())
            image = QImage::fromData(bytes);
    } catch (const std::exception &) {
        // An unreadable icon is drawn as none.
    }
    m_decoded.insert(key, new QImage(image));
    return image;
}

void IconCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QImage icon = iconOf(index.row());
    if (icon.isNull()) {
        QStyleOptionViewItem plain(option);
        initStyleOption(&plain, index);
        plain.text.clear(); // the blob's "has a value" flag is not shown
        plain.widget ? plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget)
                     : QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->fillRect(option.rect, Qt::white);
    const QImage shown = icon.height() > option.rect.height()
                             ? icon.scaledToHeight(option.rect.height(), Qt::SmoothTransformation)
                             : icon;
    const int x = option.rect.left() + (option.rect.width() - shown.width()) / 2;
    painter->drawImage(QPoint(x, option.rect.top()), shown);
    painter->restore();
}

QSize IconCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QImage icon = iconOf(index.row());
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    return icon.isNull() ? base : base.expandedTo(icon.size());
}

} // namespace kv::widgets
