/*
 * Draws the main window's command pictures with QPainter at run time and bundles them into QIcons.
 * commandIcon asks pictureImage for one square image per listed size. pictureImage clears a
 * transparent image, turns on antialiasing and passes the painter to the draw function that
 * matches the enum value. Each draw function measures everything as a fraction of the side s, so
 * one description serves every size.
 */
#include "command_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kv::widgets {

namespace {

const QColor kInk(0x33, 0x3d, 0x4d);
const QColor kPaper(0xfa, 0xfa, 0xf5);
const QColor kBlue(0x2f, 0x6f, 0xb5);

void drawCardIndex(QPainter &p, qreal s)
{
    // The pen width grows with the side but never drops below one pixel. At 16 px, s/24 is about
    // 0.67, so 1.0 is used; at 48 px it is 2.
    const qreal line = qMax(1.0, s / 24);
    // Three cards standing one behind another, then the box's front.
    for (int i = 0; i < 3; ++i) {
        // Each later card sits 0.06 s further right and 0.08 s lower and is painted over the
        // earlier ones. The third card (i = 2) spans x 0.34 s to 0.9 s, which ends level with the
        // box's right edge.
        const QRectF card(s * (0.22 + 0.06 * i), s * (0.12 + 0.08 * i), s * 0.56, s * 0.5);
        p.setPen(QPen(kInk, line));
        p.setBrush(kPaper);
        p.drawRect(card);
        p.setPen(QPen(QColor(0x9a, 0xa4, 0xb4), line));
        for (int l = 1; l <= 2; ++l)
            p.drawLine(QPointF(card.left() + s * 0.06, card.top() + s * 0.1 * l),
                       QPointF(card.right() - s * 0.06, card.top() + s * 0.1 * l));
    }
    // The box is drawn after the cards, so it covers their lower parts. The card bottoms lie at
    // 0.62 s to 0.78 s, and the box runs from 0.5 s to 0.88 s.
    const QRectF box(s * 0.1, s * 0.5, s * 0.8, s * 0.38);
    p.setPen(QPen(kInk, line));
    p.setBrush(QColor(0xc8, 0x8a, 0x3c));
    p.drawRoundedRect(box, s * 0.05, s * 0.05);
    p.setBrush(kPaper);
    // A small paper rectangle, centred on the box front and 0.1 s below its top.
    p.drawRect(QRectF(box.center().x() - s * 0.1, box.top() + s * 0.1, s * 0.2, s * 0.1));
}

void drawClock(QPainter &p, qreal s)
{
    // The clock uses a heavier stroke (s/16) than the other pictures.
    const qreal line = qMax(1.0, s / 16);
    const QPointF c(s / 2, s / 2);
    p.setPen(QPen(kInk, line));
    p.setBrush(kPaper);
    p.drawEllipse(c, s * 0.4, s * 0.4);
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), line, Qt::SolidLine, Qt::RoundCap));
    // The long hand points straight up from the centre. The short hand below points right and
    // slightly down.
    p.drawLine(c, QPointF(c.x(), c.y() - s * 0.28));
    p.setPen(QPen(kInk, line, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x() + s * 0.2, c.y() + s * 0.08));
}

void drawPrinter(QPainter &p, qreal s)
{
    const qreal line = qMax(1.0, s / 24);
    p.setPen(QPen(kInk, line));
    // The sheet going in, the body, the sheet coming out.
    p.setBrush(kPaper);
    // The incoming sheet is drawn first. The body, drawn next, hides the sheet's part below 0.34
    // s.
    p.drawRect(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.3));
    p.setBrush(QColor(0x8a, 0x94, 0xa4));
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.34, s * 0.84, s * 0.36), s * 0.06, s * 0.06);
    p.setBrush(kPaper);
    // The outgoing sheet is drawn after the body, so it overlaps the body's lower edge (0.58 s to
    // 0.7 s).
    const QRectF out(s * 0.24, s * 0.58, s * 0.52, s * 0.34);
    p.drawRect(out);
    p.setPen(QPen(QColor(0x9a, 0xa4, 0xb4), line));
    for (int l = 1; l <= 2; ++l)
        p.drawLine(QPointF(out.left() + s * 0.06, out.top() + s * 0.1 * l),
                   QPointF(out.right() - s * 0.06, out.top() + s * 0.1 * l));
    // With no pen, the small dot on the body at x 0.8 s is filled only, with no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xb0, 0x4c));
    p.drawEllipse(QPointF(s * 0.8, s * 0.45), s * 0.04, s * 0.04);
}

void drawAbout(QPainter &p, qreal s)
{
    // There are no outlines here. The dot and the rounded bar, painted over the disc, form the
    // letter.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(s / 2, s / 2), s * 0.42, s * 0.42);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s / 2, s * 0.28), s * 0.07, s * 0.07);
    p.drawRoundedRect(QRectF(s * 0.43, s * 0.4, s * 0.14, s * 0.36), s * 0.04, s * 0.04);
}

QImage pictureImage(CommandPicture picture, int size)
{
    // Premultiplied ARGB is filled transparent, so everything outside the drawn shapes stays
    // see-through in the icon.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // An enum value without a case here leaves the image blank.
    switch (picture) {
    case CommandPicture::CardIndex: drawCardIndex(p, size); break;
    case CommandPicture::Control: drawClock(p, size); break;
    case CommandPicture::PrintRegisters: drawPrinter(p, size); break;
    case CommandPicture::About: drawAbout(p, size); break;
    }
    return img;
}

} // namespace

QIcon commandIcon(CommandPicture picture)
{
    QIcon icon;
    // One pixmap is made for each size. When QIcon is asked for a size, it picks the nearest one,
    // so small icons keep strokes drawn at their own scale.
    for (int size : {16, 22, 24, 32, 48})
        icon.addPixmap(QPixmap::fromImage(pictureImage(picture, size)));
    return icon;
}

} // namespace kv::widgets
