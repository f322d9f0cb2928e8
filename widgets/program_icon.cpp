#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace kv::widgets {

QImage programIconImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // The tile.
    const QRectF tile(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QLinearGradient bg(tile.topLeft(), tile.bottomLeft());
    bg.setColorAt(0, QColor(0x2f, 0x6f, 0xb5));
    bg.setColorAt(1, QColor(0x1c, 0x4a, 0x80));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(tile, s * 0.16, s * 0.16);

    // The envelope.
    const QRectF env(s * 0.16, s * 0.28, s * 0.68, s * 0.46);
    p.setBrush(QColor(0xfa, 0xfa, 0xf5));
    p.setPen(QPen(QColor(0xd0, 0xd4, 0xdc), qMax(1.0, s / 64)));
    p.drawRect(env);
    QPainterPath flap;
    flap.moveTo(env.topLeft());
    flap.lineTo(env.center().x(), env.top() + env.height() * 0.55);
    flap.lineTo(env.topRight());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x9a, 0xa4, 0xb4), qMax(1.0, s / 40)));
    p.drawPath(flap);

    // The registration stamp over the envelope's corner.
    const qreal r = s * 0.17;
    const QPointF c(env.right() - r * 0.45, env.bottom() - r * 0.35);
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), qMax(1.0, s / 48)));
    p.drawEllipse(c, r, r);
    if (size >= 24) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(qMax(6, int(r * 1.1)));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("№"));
    }
    return img;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
    return icon;
}

} // namespace kv::widgets
