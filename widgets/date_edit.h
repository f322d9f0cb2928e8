#pragma once
// The one date field of the program: typed as a clerk types, never clamped or defaulted.
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

class QCalendarWidget;

namespace kv::widgets {

class CalendarPopup;

// A date field that may be left empty (value() is then a null date).
//
// Typing: the first digit or separator starts a new date, whatever the field held and
// wherever the caret stood; the date is typed as dd.mm.yyyy with or without the dots
// ("17122026", "17.12.2026", "1.2.2026"). The date is taken when its year is complete,
// or when the field is left or Enter is pressed: a day alone takes the month and year
// the field held (or this month), a day and month take its year, two year digits mean
// the nearest century. A date the calendar does not have (31.02) is refused with a
// message and the field keeps what it held. Escape drops what is being typed.
// Delete, or Backspace outside typing, empties a field that may be empty. F4 or
// Alt+Down opens a calendar at the field's date, or at this month.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
    ~DateEdit() override;

    // The message of a refused date; %1 is what was typed.
    static const QString kWrongDate;

    // The date held; while a date is being typed, the date it makes so far, if any.
    QDate value() const;
    // Sets the date (a null or invalid one empties the field); not a change by the user.
    void setValue(const QDate &date);
    bool isEmpty() const { return !value().isValid(); }
    // The value for a statement parameter: the date, or a null date value.
    QVariant paramValue() const;

    // Whether Delete and Backspace may empty the field (the default).
    void setEmptyAllowed(bool allowed) { m_emptyAllowed = allowed; }
    bool emptyAllowed() const { return m_emptyAllowed; }
    // Whether the user changed the date since it was last set.
    bool isEdited() const { return m_edited; }

    // Takes what is being typed as the date; false (after the message) when it is no date.
    bool commitTyping();
    bool isTyping() const { return m_typing; }

    // The calendar of the popup, once it has been opened.
    QCalendarWidget *calendar() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void clearValue() { setValue({}); }
    void openCalendar();

signals:
    // The date held changed, by the user or by setValue (a null date: emptied).
    void dateChanged(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // What is being typed: day, month and year digits, and the part the next digit goes to.
    struct Typing {
        QString parts[3];
        int part = 0;
        QString text() const;
        bool complete() const { return part == 2 && parts[2].size() == 4; }
    };

    void startTyping();
    void typeDigit(QChar digit);
    void typeSeparator();
    void typeBackspace();
    void cancelTyping();
    // The date a typing makes; false when it is none. An empty typing makes a null date.
    bool dateOf(const Typing &t, QDate *date) const;
    // Sets the held date as a user change (emits when it differs).
    void choose(const QDate &date);
    void store(const QDate &date, bool byUser);
    void showValue();
    void showTyping();
    // Pasted or dropped text: a whole date, or refused.
    void takeText(const QString &text);
    void refuse(const QString &typed);

    QDate m_value;
    Typing m_entry;
    bool m_typing = false;
    bool m_emptyAllowed = true;
    bool m_edited = false;
    bool m_refusing = false;
    QPointer<CalendarPopup> m_popup;
};

} // namespace kv::widgets
