#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kv::app {

namespace {
// A dark blue card with a gold letter, drawn at the size asked so that it stays sharp.
QPixmap drawIcon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size / 16.0;
    QPainterPath card;
    card.addRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), 3 * m, 3 * m);
    p.fillPath(card, QColor(0x1F, 0x3A, 0x68));
    p.setPen(QPen(QColor(0xE8, 0xC5, 0x47), m));
    p.drawPath(card);
    QFont f;
    f.setBold(true);
    f.setPixelSize(qRound(size * 0.62));
    p.setFont(f);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("К"));
    return pm;
}
} // namespace

QIcon programIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (int size : {16, 24, 32, 48, 64})
            i.addPixmap(drawIcon(size));
        return i;
    }();
    return icon;
}

} // namespace kv::app
