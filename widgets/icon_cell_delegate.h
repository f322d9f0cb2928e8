#pragma once
// A grid column holding an icon stored as image bytes in a blob (a copy's file-type icon):
// the icon is drawn centred at the top of the cell on white; a cell without one is drawn
// as usual. Icons are read once per row key.
#include <QCache>
#include <QImage>
#include <QPointer>
#include <QStyledItemDelegate>

namespace kv::data {
class Dataset;
}

namespace kv::widgets {

class IconCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // iconField: the blob with the icon; keyField: what tells rows apart (the row's key).
    IconCellDelegate(kv::data::Dataset *dataset, const QString &iconField, const QString &keyField,
                     QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The icon of a row (null when none or unreadable).
    QImage iconOf(int row) const;

private:
    QPointer<kv::data::Dataset> m_dataset;
    QString m_iconField, m_keyField;
    mutable QCache<QString, QImage> m_decoded;
};

} // namespace kv::widgets
