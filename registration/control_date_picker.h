#pragma once
// The borderless month calendar of the intermediate control dates window: a double click
// or Enter on a day chooses it; Esc or a click elsewhere hides it.
#include <QDate>
#include <QWidget>

class QCalendarWidget;

class ControlDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit ControlDatePicker(QWidget *parent = nullptr);

    static constexpr const char *kCaption = "Дата контроля";

    // Shows the calendar with its top-left corner at pos (global) and focuses it.
    void popUp(const QPoint &pos);

    QCalendarWidget *m_calendar;

signals:
    void dayChosen(const QDate &day);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
