#include "date_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kv::widgets {

// The lowest date stands for "empty" and is shown as a blank.
QDate DateEdit::emptyMark() { return QDate(1800, 1, 1); }

DateEdit::DateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(emptyMark());
    setSpecialValueText(QStringLiteral(" "));
    setDate(emptyMark());
}

QDate DateEdit::value() const
{
    const QDate d = date();
    return d == emptyMark() ? QDate() : d;
}

void DateEdit::setValue(const QDate &date)
{
    setDate(date.isValid() && date > emptyMark() ? date : emptyMark());
}

QVariant DateEdit::paramValue() const
{
    const QDate d = value();
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clearValue();
        event->accept();
        return;
    }
    // Typing into an empty field starts from today, so the digits land in a real date.
    if (isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit())
        setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    if (isEmpty())
        lineEdit()->selectAll();
}

} // namespace kv::widgets
