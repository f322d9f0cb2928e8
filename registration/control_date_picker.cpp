#include "control_date_picker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QVBoxLayout>

ControlDatePicker::ControlDatePicker(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fAdd_Dop_Kontrol"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setGridVisible(true);
    layout->addWidget(m_calendar);
    // activated: a double click or Enter on a day.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &day) {
        hide();
        emit dayChosen(day);
    });
}

void ControlDatePicker::popUp(const QPoint &pos)
{
    m_calendar->setSelectedDate(QDate::currentDate());
    adjustSize();
    move(pos);
    show();
    m_calendar->setFocus();
}

void ControlDatePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
