/*
 * Shows a fixed 352 by 253 frameless splash window holding a picture drawn in code, centred on the
 * primary screen.
 */
#include "splash_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QPixmap splashPicture()
{
    // The text is drawn on a black pixmap the size of the window, so the label fills it exactly.
    QPixmap pm(352, 253);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xE8, 0xC5, 0x47));
    QFont f = p.font();
    f.setPointSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 60, 352, 60), Qt::AlignCenter, QStringLiteral("Корвест"));
    f.setPointSize(12);
    f.setBold(false);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 120, 352, 30), Qt::AlignCenter, QStringLiteral("(Lite version)"));
    p.drawText(QRect(0, 190, 352, 30), Qt::AlignCenter, QStringLiteral("Регистрация корреспонденции"));
    return pm;
}
} // namespace

SplashWindow::SplashWindow(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form21"));
    setFixedSize(352, 253);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setPixmap(splashPicture());
    layout->addWidget(m_picture);
    // Without a primary screen, the window keeps its default position.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}
