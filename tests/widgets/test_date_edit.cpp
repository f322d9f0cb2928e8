// The shared date editor driven as a clerk drives it: keys one by one, into an empty or a
// filled field, with the caret in any section; what is typed is the date it holds, an
// impossible date is refused with a message, and its calendar opens where work is.
#include "platform/messages.h"
#include "platform/scripted_messages.h"
#include "widgets/date_edit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;
using kv::widgets::DateEdit;

namespace {

// A window with the editor and a plain field after it, so that Tab leaves the editor.
struct Form {
    // The window owns both widgets through parenting, so they are deleted with the Form; date and
    // next are non-owning pointers into it.
    QWidget window;
    DateEdit *date;
    QLineEdit *next;
    // next is created after date, so Qt's default tab chain runs from the editor to it, and each
    // test row gets a fresh editor.
    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        date = new DateEdit(&window);
        next = new QLineEdit(&window);
        layout->addWidget(date);
        layout->addWidget(next);
        window.resize(300, 100);
    }
};

// The line edit that shows the editor's text.
QLineEdit *textOf(QWidget *editor)
{
    // Works whether the editor is itself a line edit or wraps one as a child; findChild returns
    // the first QLineEdit found, or null if there is none.
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        return edit;
    return editor->findChild<QLineEdit *>();
}

// Clicks so that the caret lands after the character at index: inside a section.
void clickAfter(QWidget *editor, int index)
{
    QLineEdit *edit = textOf(editor);
    // Scans the vertical middle of the field pixel by pixel from the left for the first x whose
    // caret position is index + 1, then clicks one pixel further right so the click stays in that
    // position's zone; on 17.02.2026, index 3 puts the caret at 4, between the 0 and the 2 of the
    // month.
    const int y = edit->height() / 2;
    for (int x = 0; x < edit->width(); ++x)
        if (edit->cursorPositionAt(QPoint(x, y)) == index + 1) {
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x + 1, y));
            return;
        }
    // QFAIL ends the current test when no point gives that position, instead of typing with the
    // caret somewhere else.
    QFAIL("no point of the text puts the caret there");
}

// Keys one by one; \b Backspace, \x7f Delete, \t Tab (leaves the field), \r Return.
void type(QWidget *editor, const QString &keys)
{
    for (const QChar c : keys) {
        // Keys go to whatever has focus now, since a Tab moves focus to the next field and the
        // editor may pass focus to its inner line edit; the editor itself is used only when
        // nothing has focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : editor;
        switch (c.unicode()) {
        case '\b': QTest::keyClick(target, Qt::Key_Backspace); break;
        case 0x7f: QTest::keyClick(target, Qt::Key_Delete); break;
        case '\t': QTest::keyClick(target, Qt::Key_Tab); break;
        case '\r': QTest::keyClick(target, Qt::Key_Return); break;
        // Any other character is sent as its Latin-1 key, which covers the digits and dots the
        // rows use.
        default: QTest::keyClick(target, c.toLatin1()); break;
        }
    }
}

QString monthButtonText(QCalendarWidget *calendar)
{
    // Finds the calendar's month tool button by its internal Qt object name; an empty string when
    // it is not found makes the later comparison fail instead of crashing.
    auto *b = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    return b ? b->text() : QString();
}

} // namespace

class TestDateEdit : public QObject {
    Q_OBJECT

private slots:
    void typedDateIsStored_data()
    {
        // Each row gives the starting value, where the caret goes, the keys, the date expected
        // afterwards and whether a warning is expected.
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("caret"); // -1: focus only; else the character the click lands after
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("stored"); // null: empty
        QTest::addColumn<bool>("refused");

        const QDate filled(2026, 2, 17);
        // Rows that type no year expect the current one, and "1\t" expects the current month too,
        // so those expectations are computed at run time.
        const int year = QDate::currentDate().year();
        // Empty field.
        QTest::newRow("empty, digits") << QDate() << -1 << "17122026" << QDate(2026, 12, 17) << false;
        QTest::newRow("empty, dots") << QDate() << -1 << "17.12.2026" << QDate(2026, 12, 17) << false;
        QTest::newRow("empty, digits, Tab") << QDate() << -1 << "17122026\t" << QDate(2026, 12, 17) << false;
        QTest::newRow("empty, day and month, Tab") << QDate() << -1 << "16.12\t" << QDate(year, 12, 16) << false;
        QTest::newRow("empty, short parts") << QDate() << -1 << "1.2.2026\t" << QDate(2026, 2, 1) << false;
        // The two-digit year 26 is expected to mean 2026.
        QTest::newRow("empty, two-digit year") << QDate() << -1 << "05.03.26\t" << QDate(2026, 3, 5) << false;
        QTest::newRow("empty, leap day") << QDate() << -1 << "29022028" << QDate(2028, 2, 29) << false;
        QTest::newRow("empty, one digit, Tab") << QDate() << -1 << "1\t" << QDate(year, QDate::currentDate().month(), 1)
                                               << false;
        // Typing 18, then Backspace, then 7 must leave 17 as the day, not 187 or 18.
        QTest::newRow("empty, typo mended") << QDate() << -1 << "18\b7122026" << QDate(2026, 12, 17) << false;
        // Filled field, caret in each section.
        QTest::newRow("filled, caret in day") << filled << 0 << "10122026" << QDate(2026, 12, 10) << false;
        // With a filled field, a full date typed with the caret in any section is expected to
        // replace the whole date, not only the section under the caret.
        QTest::newRow("filled, caret in month") << filled << 3 << "10122026" << QDate(2026, 12, 10) << false;
        QTest::newRow("filled, caret in year") << filled << 7 << "10.12.2026" << QDate(2026, 12, 10) << false;
        QTest::newRow("filled, focus only") << filled << -1 << "10122026" << QDate(2026, 12, 10) << false;
        QTest::newRow("filled, day and month") << filled << 0 << "1012\t" << QDate(2026, 12, 10) << false;
        // Return is expected to commit the way Tab does; caret 4 puts the caret at the end of the
        // month.
        QTest::newRow("filled, Return") << filled << 4 << "01.03.2027\r" << QDate(2027, 3, 1) << false;
        // Emptying.
        QTest::newRow("filled, Delete") << filled << -1 << "\x7f" << QDate() << false;
        // Delete with focus only and Backspace at the end of the month are both expected to empty
        // the field, leaving a null QDate.
        QTest::newRow("filled, Backspace") << filled << 4 << "\b" << QDate() << false;
        QTest::newRow("filled, Backspace, Tab") << filled << 4 << "\b\t" << QDate() << false;
        // Impossible dates: refused, nothing changes.
        QTest::newRow("empty, 31.02") << QDate() << -1 << "31022026" << QDate() << true;
        QTest::newRow("empty, 29.02 of a common year") << QDate() << -1 << "29.02.2026" << QDate() << true;
        // Refused rows expect the value to stay as it started, null for an empty field and the
        // filled date otherwise, with exactly one warning.
        QTest::newRow("filled, 31.02") << filled << 0 << "31022026" << filled << true;
        QTest::newRow("filled, month 13") << filled << 0 << "01132026" << filled << true;
        // Day 32 is expected to be refused even when no year has been typed.
        QTest::newRow("filled, day 32, Tab") << filled << -1 << "32.01\t" << filled << true;
        QTest::newRow("empty, 31.04, Tab") << QDate() << -1 << "31.04\t" << QDate() << true;
    }

    void typedDateIsStored()
    {
        QFETCH(QDate, start);
        QFETCH(int, caret);
        QFETCH(QString, keys);
        QFETCH(QDate, stored);
        QFETCH(bool, refused);

        // The expectation is registered before the form exists, so a warning raised at any point
        // of the row is matched against it; rows that are not refused expect none.
        ScriptedMessages messages;
        if (refused)
            messages.expect(Messages::Kind::Warning, QStringLiteral("Неверная дата"));
        Form f;
        f.date->setValue(start);
        f.window.show();
        f.window.activateWindow();
        // Key clicks reach their target only once the window is active, so the row waits for that
        // before focusing.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // Focus arrives with the Tab reason, as when a clerk tabs in; rows with caret -1 start
        // typing straight after this.
        f.date->setFocus(Qt::TabFocusReason);
        // Either the editor or its inner line edit may end up holding focus.
        QTRY_VERIFY(f.date->hasFocus() || textOf(f.date)->hasFocus());
        if (caret >= 0)
            clickAfter(f.date, caret);
        type(f.date, keys);
        // Lets events posted by the last key run before the value is read.
        QCoreApplication::processEvents();

        QCOMPARE(f.date->value(), stored);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        // What the field shows is what it holds.
        f.next->setFocus();
        QTRY_VERIFY(f.next->hasFocus());
        // Leaving the field must not change the value, and the text then shown must be the stored
        // date as dd.MM.yyyy, or empty for a null date; trimmed() ignores surrounding spaces.
        QCOMPARE(f.date->value(), stored);
        QCOMPARE(textOf(f.date)->text().trimmed(), stored.isValid() ? stored.toString("dd.MM.yyyy") : QString());
    }

    // A typed date is one change for whoever listens, not one per key.
    void typedDateIsOneChange()
    {
        ScriptedMessages messages;
        Form f;
        // The spy counts every dateChanged emitted from here on, including any emitted while the
        // keys are typed.
        QSignalSpy changes(f.date, SIGNAL(dateChanged(QDate)));
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.date->setFocus(Qt::TabFocusReason);
        type(f.date, "17122026\t");
        QCOMPARE(f.date->value(), QDate(2026, 12, 17));
        // Eight digits and a Tab must give exactly one emission; a signal per key would give a
        // higher count.
        QCOMPARE(changes.count(), 1);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    void calendarOpensWhereWorkIs_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("shown");
        // An empty field is expected to open the calendar on the current month, a filled one on
        // its own date's month.
        QTest::newRow("empty: this month") << QDate() << QDate::currentDate();
        QTest::newRow("filled: its month") << QDate(2025, 7, 9) << QDate(2025, 7, 9);
    }

    void calendarOpensWhereWorkIs()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, shown);
        ScriptedMessages messages;
        Form f;
        f.date->setValue(start);
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.date->setFocus(Qt::TabFocusReason);
        // F4 opens the popup; the calendar is then looked up among the editor's descendants.
        QTest::keyClick(f.date, Qt::Key_F4);
        auto *calendar = f.date->findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->yearShown(), shown.year());
        QCOMPARE(calendar->monthShown(), shown.month());
        QCOMPARE(calendar->locale().language(), QLocale::Russian);
        // The month button is expected to show the standalone month name; both sides are
        // lowercased so capitalisation does not matter.
        QCOMPARE(monthButtonText(calendar).toLower(),
                 QLocale(QLocale::Russian).standaloneMonthName(shown.month()).toLower());
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        // Choosing a day in it stores that day.
        const QDate day(shown.year(), shown.month(), 12);
        // Day 12 exists in every month, so this works for whatever month is shown; emitting
        // activated chooses the day without finding its cell on screen.
        calendar->setSelectedDate(day);
        emit calendar->activated(day);
        QCoreApplication::processEvents();
        QCOMPARE(f.date->value(), day);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order; the .moc include
// supplies the meta-object for this Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestDateEdit)
#include "test_date_edit.moc"
