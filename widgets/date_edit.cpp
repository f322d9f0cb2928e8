/*
 * A line edit whose text the user never edits directly: digits and separators go into a Typing
 * entry (day, month, year parts) that is shown as it grows. dateOf turns an entry into a date, and
 * store sets m_value, rewrites the text and emits dateChanged. Pasted text is parsed whole by
 * takeText. A CalendarPopup, made on the first openCalendar, sends its date back through choose. A
 * date that cannot be taken goes to refuse, which shows a message and then returns focus to the
 * field; m_refusing keeps focusOutEvent from committing while that message is up.
 */
#include "date_edit.h"

#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::widgets {

const QString DateEdit::kWrongDate =
    QStringLiteral("Неверная дата: %1. Такой даты нет в календаре; значение поля не изменено.");

namespace {

const QString kFormat = QStringLiteral("dd.MM.yyyy");
// Any of these ends a part, both in typing and in pasted text; Typing::text shows each one as a
// dot.
const QString kSeparators = QStringLiteral(".,/-");

// Only ASCII 0-9 count, so toInt in dateOf never sees another script's digits.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A small sheet of a wall calendar, drawn in the palette's colours.
QIcon calendarIcon(const QPalette &palette)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.color(QPalette::Text), 2));
    p.setBrush(palette.color(QPalette::Base));
    p.drawRoundedRect(QRectF(3, 5, 26, 24), 3, 3);
    // The sheet's top band; its colour is fixed and does not follow the palette.
    p.fillRect(QRectF(4, 6, 24, 6), QColor(0xc0, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    p.setBrush(palette.color(QPalette::Text));
    // Three rows of four squares stand for the days; the last column ends at 7 + 3 * 5.5 + 3 =
    // 26.5, inside the sheet's 29.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(7 + col * 5.5, 15 + row * 4.5, 3, 3));
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------------------
// the calendar that drops down from the field

class CalendarPopup : public QFrame {
    Q_OBJECT
public:
    // A Qt::Popup window closes by itself when the user clicks outside it.
    explicit CalendarPopup(QWidget *owner) : QFrame(owner, Qt::Popup)
    {
        setFrameShape(QFrame::Box);
        // The popup is a top-level window, so it takes the owner's font and palette only through
        // this attribute.
        setAttribute(Qt::WA_WindowPropagation);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(this);
        // The program speaks Russian whatever the system's language is.
        m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(m_calendar);
        // A mouse click and activation (Enter, double click) both choose; store emits only when
        // the date differs.
        connect(m_calendar, &QCalendarWidget::clicked, this, &CalendarPopup::choose);
        connect(m_calendar, &QCalendarWidget::activated, this, &CalendarPopup::choose);
    }

    QCalendarWidget *calendar() const { return m_calendar; }

    // Shows the month of date, or this month, under the owner's field.
    void popUp(const QDate &date, const QRect &under)
    {
        const QDate shown = date.isValid() ? date : QDate::currentDate();
        m_calendar->setSelectedDate(shown);
        m_calendar->setCurrentPage(shown.year(), shown.month());
        adjustSize();
        QPoint pos = under.bottomLeft();
        // Below the field, unless that runs off the screen: a field spanning y 1000-1020 with a
        // 200-high popup and room to 1079 puts the popup at y 800. The x is clamped so the right
        // edge stays on screen, and qMax keeps the bounds ordered when the popup is wider than the
        // screen.
        if (const QScreen *screen = QGuiApplication::screenAt(under.center())) {
            const QRect room = screen->availableGeometry();
            if (pos.y() + height() > room.bottom())
                pos.setY(under.top() - height());
            pos.setX(qBound(room.left(), pos.x(), qMax(room.left(), room.right() - width())));
        }
        move(pos);
        show();
        // Focus goes to the calendar so the arrow keys move between days at once.
        m_calendar->setFocus(Qt::PopupFocusReason);
    }

signals:
    void chosen(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape closes the popup without a date; the field keeps its own.
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    void choose(const QDate &date)
    {
        // Hidden before the signal, so the receiver's setFocus on the field is not undone by the
        // closing popup.
        hide();
        emit chosen(date);
    }

    QCalendarWidget *m_calendar;
};

// ---------------------------------------------------------------------------
// what is being typed

QString DateEdit::Typing::text() const
{
    // Only the parts up to the current one are joined: "17" and "" with part 1 show "17.", which
    // shows the separator was typed.
    QString t = parts[0];
    for (int i = 1; i <= part; ++i)
        t += u'.' + parts[i];
    return t;
}

// ---------------------------------------------------------------------------

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    setAcceptDrops(false);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    QAction *drop = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Календарь (F4)"));
    connect(drop, &QAction::triggered, this, &DateEdit::openCalendar);
}

DateEdit::~DateEdit() = default;

QDate DateEdit::value() const
{
    // While typing, the partial date if it makes one: with 05.03.2024 held, "17" gives 17.03.2024.
    // An entry that makes no date (31.02), or that is empty in a field that may not be empty,
    // falls back to the held value.
    if (m_typing) {
        QDate typed;
        if (dateOf(m_entry, &typed) && (typed.isValid() || m_emptyAllowed))
            return typed;
    }
    return m_value;
}

void DateEdit::setValue(const QDate &date)
{
    // Any typing is dropped and the edited mark is cleared. byUser false leaves it cleared, though
    // dateChanged still fires on a change.
    m_typing = false;
    m_edited = false;
    store(date.isValid() ? date : QDate(), false);
}

QVariant DateEdit::paramValue() const
{
    const QDate d = value();
    // A null variant that still has the date type.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// Null before the first openCalendar.
QCalendarWidget *DateEdit::calendar() const { return m_popup ? m_popup->calendar() : nullptr; }

QSize DateEdit::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    const QFontMetrics fm(font());
    // The date, the calendar button (a square as high as the text) and the frame.
    const int width = fm.horizontalAdvance(QStringLiteral("00.00.00000")) + fm.height() + 24;
    return {width, base.height()};
}

// The field never shrinks below a whole date.
QSize DateEdit::minimumSizeHint() const { return sizeHint(); }

// ---------------------------------------------------------------------------
// typing

void DateEdit::startTyping()
{
    // Only a new entry is reset, so the first digit starts afresh whatever text was shown.
    if (m_typing)
        return;
    m_entry = Typing{};
    m_typing = true;
}

void DateEdit::typeDigit(QChar digit)
{
    startTyping();
    // Day and month take two digits and the year four. A full day or month moves on by itself
    // ("1712" gives "17" and "12"); a fifth year digit is dropped.
    const int capacity = m_entry.part == 2 ? 4 : 2;
    if (m_entry.parts[m_entry.part].size() >= capacity) {
        if (m_entry.part == 2)
            return;
        ++m_entry.part;
    }
    m_entry.parts[m_entry.part] += digit;
    showTyping();
    // A four-digit year ends the date at once: "17122026" commits on its last digit.
    if (m_entry.complete())
        commitTyping();
}

void DateEdit::typeSeparator()
{
    // A separator ends a part; one right after another (or after a full part that moved on
    // by itself) changes nothing.
    if (!m_typing || m_entry.parts[m_entry.part].isEmpty() || m_entry.part == 2)
        return;
    ++m_entry.part;
    showTyping();
}

void DateEdit::typeBackspace()
{
    // On an empty part Backspace steps back to the previous part without deleting a digit ("17."
    // becomes "17").
    if (m_entry.part > 0 && m_entry.parts[m_entry.part].isEmpty())
        --m_entry.part;
    else
        m_entry.parts[m_entry.part].chop(1);
    showTyping();
}

void DateEdit::cancelTyping()
{
    if (!m_typing)
        return;
    m_typing = false;
    showValue();
}

bool DateEdit::dateOf(const Typing &t, QDate *date) const
{
    // An empty entry makes the null date; the caller decides whether empty is allowed.
    if (t.parts[0].isEmpty() && t.parts[1].isEmpty() && t.parts[2].isEmpty()) {
        *date = QDate();
        return true;
    }
    // A month or year without a day makes no date.
    if (t.parts[0].isEmpty())
        return false;
    // The month and year a shorter entry takes: the held date's, or today's when the field is
    // empty.
    const QDate base = m_value.isValid() ? m_value : QDate::currentDate();
    const int day = t.parts[0].toInt();
    const int month = t.parts[1].isEmpty() ? base.month() : t.parts[1].toInt();
    int year = 0;
    switch (t.parts[2].size()) {
    case 0: year = base.year(); break;
    case 1:
    case 2:
        // Two digits: the year of this century, or of the last one when that is far ahead.
        year = 2000 + t.parts[2].toInt();
        if (year > QDate::currentDate().year() + 20)
            year -= 100;
        break;
    case 4: year = t.parts[2].toInt(); break;
    default: return false;
    }
    *date = QDate(year, month, day);
    // QDate rejects 31.02 or month 13 as invalid; year >= 1 also refuses "0000".
    return year >= 1 && date->isValid();
}

bool DateEdit::commitTyping()
{
    if (!m_typing)
        return true;
    // Typing ends before showValue and refuse, so the held date replaces the typed text and the
    // message's focus change finds nothing to commit.
    const Typing typed = m_entry;
    m_typing = false;
    QDate date;
    if (!dateOf(typed, &date)) {
        showValue();
        refuse(typed.text());
        return false;
    }
    // An empty entry in a field that may not be empty is not refused; the old date simply stays.
    if (!date.isValid() && !m_emptyAllowed) {
        showValue();
        return true;
    }
    choose(date);
    return true;
}

void DateEdit::takeText(const QString &text)
{
    const QString s = text.trimmed();
    // Blank text changes nothing, and any typing goes on.
    if (s.isEmpty())
        return;
    m_typing = false;
    // An ISO date ("2026-12-17") is taken first; otherwise the text is walked as if typed.
    if (const QDate iso = QDate::fromString(s, Qt::ISODate); iso.isValid()) {
        choose(iso);
        return;
    }
    Typing t;
    bool wellFormed = true;
    for (const QChar c : s) {
        if (isDigit(c)) {
            const int capacity = t.part == 2 ? 4 : 2;
            if (t.parts[t.part].size() >= capacity) {
                if (t.part == 2) {
                    wellFormed = false;
                    break;
                }
                ++t.part;
            }
            t.parts[t.part] += c;
        } else if (kSeparators.contains(c) && !t.parts[t.part].isEmpty() && t.part < 2) {
            ++t.part;
        } else {
            wellFormed = false;
            break;
        }
    }
    QDate date;
    // Unlike typing, pasted text must make a real date; it never empties the field.
    if (!wellFormed || !dateOf(t, &date) || !date.isValid()) {
        showValue();
        refuse(s);
        return;
    }
    choose(date);
}

void DateEdit::refuse(const QString &typed)
{
    m_refusing = true;
    platform::Messages::warning(kWrongDate.arg(typed));
    m_refusing = false;
    // Back to the field, so that the date can be typed again where it was refused.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && isEnabled() && !isReadOnly()) {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        }
    });
}

void DateEdit::choose(const QDate &date) { store(date, true); }

void DateEdit::store(const QDate &date, bool byUser)
{
    // The edited mark is set only by a user change that differs, and only setValue clears it.
    if (byUser && date != m_value)
        m_edited = true;
    const bool changed = date != m_value;
    m_value = date;
    // The text is rewritten before the signal, so receivers see the new date shown.
    showValue();
    if (changed)
        emit dateChanged(m_value);
}

void DateEdit::showValue() { setText(m_value.isValid() ? m_value.toString(kFormat) : QString()); }

void DateEdit::showTyping() { setText(m_entry.text()); }

// ---------------------------------------------------------------------------
// keys, focus, menu, calendar

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    if (key == Qt::Key_F4 || (alt && (key == Qt::Key_Down || key == Qt::Key_Up))) {
        openCalendar();
        event->accept();
        return;
    }
    // Read-only: the line edit keeps caret movement and copying, and its read-only state keeps the
    // text unchanged.
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The clipboard is taken as a whole date, not inserted at the caret.
    if (event->matches(QKeySequence::Paste)) {
        takeText(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    // Cut copies the selected text, then empties the field only when it may be empty.
    if (event->matches(QKeySequence::Cut)) {
        copy();
        cancelTyping();
        if (m_emptyAllowed)
            choose({});
        event->accept();
        return;
    }
    // Shift is allowed, so only Ctrl, Alt or Meta make a key not plain.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = event->text();
    if (plain && text.size() == 1 && isDigit(text[0])) {
        typeDigit(text[0]);
        event->accept();
        return;
    }
    if (plain && text.size() == 1 && kSeparators.contains(text[0])) {
        typeSeparator();
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Backspace:
        if (m_typing)
            typeBackspace();
        else if (m_emptyAllowed)
            choose({});
        event->accept();
        return;
    case Qt::Key_Delete:
        cancelTyping();
        if (m_emptyAllowed)
            choose({});
        event->accept();
        return;
    // Without typing, Escape is ignored so it goes on to the parent widget.
    case Qt::Key_Escape:
        if (m_typing) {
            cancelTyping();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused entry stops here; otherwise the line edit handles Enter after the commit.
        if (!commitTyping()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // 28.02.2024 with Up gives 29.02.2024. A refused entry takes no step.
        if (plain) {
            // A day later or earlier; an empty field starts at today.
            if (commitTyping())
                choose(m_value.isValid() ? m_value.addDays(key == Qt::Key_Up ? 1 : -1) : QDate::currentDate());
            event->accept();
            return;
        }
        break;
    default: break;
    }
    // Moving the caret, selecting and copying are the line edit's; nothing else edits.
    static const QKeySequence::StandardKey passed[] = {
        QKeySequence::MoveToNextChar,        QKeySequence::MoveToPreviousChar, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,    QKeySequence::MoveToStartOfLine,  QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument, QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,    QKeySequence::SelectNextWord,     QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,     QKeySequence::SelectEndOfLine,    QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,   QKeySequence::SelectAll,          QKeySequence::Copy};
    for (const QKeySequence::StandardKey k : passed)
        if (event->matches(k)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
    // Printable keys are swallowed; others (Tab, function keys) are ignored and go on to the
    // parent.
    if (!text.isEmpty() && text[0].isPrint()) {
        event->accept(); // a letter is no part of a date
        return;
    }
    event->ignore();
}

void DateEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only digits and separators of the committed string are typed; a read-only field drops them
    // all.
    if (!isReadOnly())
        for (const QChar c : event->commitString()) {
            if (isDigit(c))
                typeDigit(c);
            else if (kSeparators.contains(c))
                typeSeparator();
        }
    event->accept();
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The whole date is marked, as the next digit typed replaces it; after a click too.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus() && !m_typing)
            selectAll();
    });
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    // A menu or the calendar opening over the field leaves the typing as it is.
    if (m_typing && !m_refusing && event->reason() != Qt::PopupFocusReason)
        commitTyping();
    QLineEdit::focusOutEvent(event);
}

void DateEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyDate = menu.addAction(QStringLiteral("Копировать"), this, [this] {
        // The value, including a partial typed date, is copied in kFormat rather than the selected
        // text.
        QGuiApplication::clipboard()->setText(value().isValid() ? value().toString(kFormat) : QString());
    });
    copyDate->setEnabled(value().isValid());
    QAction *paste = menu.addAction(QStringLiteral("Вставить"), this,
                                    [this] { takeText(QGuiApplication::clipboard()->text()); });
    paste->setEnabled(!isReadOnly() && !QGuiApplication::clipboard()->text().trimmed().isEmpty());
    QAction *clear = menu.addAction(QStringLiteral("Очистить"), this, [this] {
        cancelTyping();
        choose({});
    });
    clear->setEnabled(!isReadOnly() && m_emptyAllowed && value().isValid());
    menu.addSeparator();
    QAction *open = menu.addAction(QStringLiteral("Календарь"), this, &DateEdit::openCalendar);
    open->setShortcut(QKeySequence(Qt::Key_F4));
    open->setEnabled(!isReadOnly());
    menu.exec(event->globalPos());
}

void DateEdit::openCalendar()
{
    // Typing is committed first; a refused entry keeps the calendar closed.
    if (isReadOnly() || !isEnabled() || !commitTyping())
        return;
    // Made once as the field's child; the QPointer becomes null if it is destroyed.
    if (!m_popup) {
        m_popup = new CalendarPopup(this);
        connect(m_popup, &CalendarPopup::chosen, this, [this](const QDate &date) {
            choose(date);
            // Focus comes back with PopupFocusReason, and focusInEvent marks the new date.
            setFocus(Qt::PopupFocusReason);
        });
    }
    // The field's own rectangle in global coordinates, for placing the popup under it.
    m_popup->popUp(m_value, QRect(mapToGlobal(QPoint(0, 0)), size()));
}

} // namespace kv::widgets

#include "date_edit.moc"
