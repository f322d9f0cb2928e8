// What a clerk types into the card and its dialogs is what is stored, or a message says
// why not: dates typed digit by digit into the card's control and resolution dates and
// the dialogs, a control date earlier than the registration asked about, a summary
// longer than its column refused where it is pasted, text the database cannot hold
// refused with one Russian message.
#include "book_combo.h"
#include "control_date_check.h"
#include "control_dates_window.h"
#include "core/data_module.h"
#include "date_edit.h"
#include "executor_dialog.h"
#include "extra_addressees_window.h"
#include "fb/fb_statement.h"
#include "movement_entry_editor.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"
#include "text_limit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;
using kv::widgets::DateEdit;

namespace {

// Runs fn once on the first visible modal widget of type T, polling every 10 ms. A modal dialog's
// exec blocks the call that opens it, so the callback has to be armed before that call and then
// run from inside the dialog's own event loop. The timer has no parent and is freed only through
// deleteLater. If no such dialog ever appears, it keeps polling.
template <class T>
void whenModal(std::function<void(T &)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        // Ticks that come before the dialog is up, or while it is not yet shown, are skipped, so
        // fn never gets a dialog that is still being built.
        if (!w || !w->isVisible())
            return;
        // The timer is stopped before fn runs, so fn runs only once even if it processes events or
        // opens message boxes of its own.
        timer->stop();
        timer->deleteLater();
        fn(*w);
    });
    timer->start();
}

// Shows the window of a widget and puts the focus into it, as a click would.
bool focusInto(QWidget *w)
{
    // Focus needs an active top-level window, so the window is shown and activated first, and the
    // function gives up if activation never comes. MouseFocusReason makes the field react as it
    // would to a click. The result tells the caller whether focus really landed in w.
    w->window()->show();
    w->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(w->window()))
        return false;
    w->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    return w->hasFocus();
}

// Keys one by one; \t leaves the field.
void type(QWidget *w, const QString &keys)
{
    for (const QChar c : keys) {
        // Each key goes to whichever widget has focus at that moment, not always to w. A Tab moves
        // focus on, and the date control may pass focus to an inner child. w is used only when no
        // widget has focus. toLatin1 limits keys to Latin-1 characters: the callers send digits,
        // dots and Tab.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        if (c == u'\t')
            QTest::keyClick(target, Qt::Key_Tab);
        else
            QTest::keyClick(target, c.toLatin1());
    }
    // Lets handlers of finished editing, such as a date check that shows a warning, run before the
    // caller inspects the field or saves.
    QCoreApplication::processEvents();
}

} // namespace

class TestTypedValues : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    // Runs raw SQL in a unit of work of its own and commits it at once. It is used for seed rows
    // and for direct updates that a test then reads through the card.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Returns the first column of the first row, or an invalid QVariant when there is no row. The
    // read transaction is commit-retained after each query.
    QVariant scalar(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        const QVariant v = s.fetch() ? s.value(0) : QVariant();
        s.close();
        m_dm->readTr().commitRetaining();
        return v;
    }
    // A registered document of the kind, dated registered, with a main control date.
    int registered(int kind, const QDate &registered, const QDate &control = {})
    {
        // Goes through the card as a clerk would: kind, class index, document kind, date and main
        // control date, then m_goOn, which must announce the registration number.
        RegistrationCard *card = registration::newDocument(nullptr);
        card->m_correspondenceKind->setText("Почта");
        card->m_documentClass->setCurrentIndex(kind);
        card->m_documentKind->setText("Письмо");
        card->m_documentDate->setValue(registered);
        card->m_controlDate->setValue(control);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Присвоен регистрационный номер");
        card->m_goOn->click();
        const int id = card->documentKey();
        // The card is deleted here, and 0 is returned when the expected message was not shown
        // exactly, so each caller's QVERIFY(id > 0) catches a failed registration.
        delete card;
        return msgs.clean() ? id : 0;
    }
    QDate stored(const QString &column, int id)
    {
        // The column name is placed straight into the SQL. A NULL column reads as an invalid
        // QDate, which is what rows that expect no stored date compare with.
        return scalar(QString("SELECT %1 FROM VXOD WHERE ID_REG = %2").arg(column).arg(id)).toDate();
    }

private slots:
    void initTestCase()
    {
        // With the Russian locale, dates are day first, so the keys "17122027" are read as
        // 17.12.2027 in the rows below.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        // The seed rows are inserted before openDatasets: the correspondence kind and document
        // kind named "Почта" and "Письмо" that registered() types, and employee 12, who becomes
        // userEmployeeId.
        exec("INSERT INTO VID_POST (ID, NAIM) VALUES (901, 'Почта')");
        exec("INSERT INTO VID_DOC (ID, NAIM) VALUES (901, 'Письмо')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (12, 'Аксёнова', 'Ольга')");
        m_dm->openDatasets();
        m_dm->userEmployeeId = 12;
        m_dm->dsSpisok_all_post->setParam("Cnt_Grid", 500);
        m_dm->dsSpisok_all_post->open();
    }
    void cleanup()
    {
        // The test functions do not delete the cards they open. This deletes the card the slot
        // still points to, so each row starts without a leftover card.
        if (registrationCardSlot)
            delete registrationCardSlot.data();
    }

    // The card's control and resolution dates typed key by key, into an empty or a filled
    // field, then saved: the database holds the typed date, or the old one after a refusal.
    void cardStoresTypedDates_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("refused");
        // In the "filled" rows the field already holds 17.02.2027. Typing "1012" and Tab replaces
        // only the day and month and keeps the year 2027, giving 10.12.2027. "31022027" is refused
        // with "Неверная дата", and the filled date stays stored.
        const QDate filled(2027, 2, 17);
        QTest::newRow("control, empty, digits") << "control" << QDate() << "17122027" << QDate(2027, 12, 17) << false;
        QTest::newRow("control, empty, dots") << "control" << QDate() << "17.12.2027" << QDate(2027, 12, 17) << false;
        QTest::newRow("control, filled") << "control" << filled << "10122027" << QDate(2027, 12, 10) << false;
        QTest::newRow("control, filled, day and month, Tab") << "control" << filled << "1012\t" << QDate(2027, 12, 10)
                                                              << false;
        QTest::newRow("control, 31.02") << "control" << filled << "31022027" << filled << true;
        QTest::newRow("resolution, empty, dots") << "resolution" << QDate() << "16.12.2026" << QDate(2026, 12, 16)
                                                 << false;
        QTest::newRow("resolution, empty, Tab") << "resolution" << QDate() << "16.12\t" << QDate(2026, 12, 16) << false;
        // An impossible 30.02 typed into an empty resolution date is refused and leaves the column
        // NULL.
        QTest::newRow("resolution, 30.02, Tab") << "resolution" << QDate() << "30.02\t" << QDate() << true;
    }
    void cardStoresTypedDates()
    {
        QFETCH(QString, field);
        QFETCH(QDate, start);
        QFETCH(QString, keys);
        QFETCH(QDate, expected);
        QFETCH(bool, refused);
        const bool control = field == "control";
        // Only control rows register with the start date as the main control date. A resolution
        // start date, when valid, is written afterwards by the UPDATE.
        const int id = registered(0, QDate(2026, 12, 1), control ? start : QDate());
        QVERIFY(id > 0);
        if (!control && start.isValid())
            exec(QString("UPDATE VXOD SET DAT_RESOLUCY = '%1' WHERE ID_REG = %2").arg(start.toString(Qt::ISODate)).arg(id));
        RegistrationCard *card = registration::openDocument(nullptr, id);
        QVERIFY(card);
        // The page and section holding the date field are opened before focusing, since focusInto
        // returns false if the field cannot take focus.
        card->m_pages->setCurrentIndex(1);
        card->m_incomingSections->setCurrentRow(control ? 2 : 1);
        DateEdit *date = control ? card->m_controlDate : card->m_resolutionDate;
        QCOMPARE(date->value(), start);
        ScriptedMessages msgs;
        if (refused)
            msgs.expect(Messages::Kind::Warning, "Неверная дата");
        QVERIFY(focusInto(date));
        type(date, keys);
        // Saving succeeds even in refused rows: the refusal only keeps the earlier value. So the
        // stored column, not save(), is what tells the cases apart.
        QVERIFY(card->save());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(stored(control ? "DAT_ISPOLN" : "DAT_RESOLUCY", id), expected);
    }

    // The executor dialog (also the acquaintance one) and the movement entry editor take
    // the date typed into them; Enter in the date field confirms the dialog.
    void dialogsTakeTypedDates()
    {
        ScriptedMessages none;
        {
            ExecutorDialog d;
            QVERIFY(focusInto(d.m_date));
            type(d.m_date, "05032026");
            // Return in the date field accepts the dialog without exec, so result() is Accepted
            // and the typed 05.03.2026 must already be in the value.
            QTest::keyClick(d.m_date, Qt::Key_Return);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.m_date->value(), QDate(2026, 3, 5));
        }
        {
            MovementEntryEditor d;
            QVERIFY(focusInto(d.m_date));
            // Day and month of one digit with dots, ended by Tab, still give 07.01.2026.
            type(d.m_date, "7.1.2026\t");
            QCOMPARE(d.m_date->value(), QDate(2026, 1, 7));
        }
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    // A main or intermediate control date earlier than the registration date is asked about.
    void earlyControlDateIsAsked_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QDate>("control");
        // A "No" row expects the date to be refused. A "Yes" row, or a row with no question,
        // expects it to be kept, as kept at 491 spells out.
        QTest::addColumn<int>("answer"); // -1: no question; 0 No; 1 Yes
        const QDate before(2026, 11, 20), same(2026, 12, 1), after(2026, 12, 25);
        for (const QString where : {"card", "intermediate"}) {
            QTest::newRow(qPrintable(where + ", earlier, Yes")) << where << before << 1;
            QTest::newRow(qPrintable(where + ", earlier, No")) << where << before << 0;
            // A control date on the registration day itself is not earlier, so no question is
            // asked.
            QTest::newRow(qPrintable(where + ", same day")) << where << same << -1;
            QTest::newRow(qPrintable(where + ", later")) << where << after << -1;
        }
    }
    void earlyControlDateIsAsked()
    {
        QFETCH(QString, where);
        QFETCH(QDate, control);
        QFETCH(int, answer);
        const int id = registered(0, QDate(2026, 12, 1));
        QVERIFY(id > 0);
        ScriptedMessages msgs;
        if (answer >= 0)
            msgs.expectQuestion(answer ? Messages::Answer::Yes : Messages::Answer::No,
                                "Срок контроля раньше даты регистрации. Сохранить?");
        const bool kept = answer != 0;
        if (where == "card") {
            RegistrationCard *card = registration::openDocument(nullptr, id);
            QVERIFY(card);
            card->m_pages->setCurrentIndex(1);
            card->m_incomingSections->setCurrentRow(2);
            QVERIFY(focusInto(card->m_controlDate));
            // ddMMyyyy gives digit-only keys, for example 20.11.2026 becomes "20112026", matching
            // what a clerk types.
            type(card->m_controlDate, control.toString("ddMMyyyy"));
            QCOMPARE(card->save(), kept);
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            // After "No" the column stays NULL, while the card's field still shows the typed date.
            QCOMPARE(stored("DAT_ISPOLN", id), kept ? control : QDate());
            if (!kept)
                QCOMPARE(card->m_controlDate->value(), control); // the card keeps what was typed
        } else {
            ControlDatesWindow w;
            w.showDocument(id);
            // addControl reports whether the intermediate date was added. The KONTROL row count
            // then confirms that exactly one row was stored, or none.
            QCOMPARE(w.addControl(control), kept);
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(scalar(QString("SELECT COUNT(*) FROM KONTROL WHERE ID_REG = %1").arg(id)).toInt(), kept ? 1 : 0);
        }
    }

    // The card's text fields hold what their columns take.
    void cardFieldsTakeTheirColumns()
    {
        RegistrationCard *card = registration::newDocument(nullptr);
        // Each limit checked is the length of the field's column.
        QCOMPARE(kv::widgets::textLimit(card->m_summary), 512);
        QCOMPARE(kv::widgets::textLimit(card->m_outgoingSummary), 512);
        QCOMPARE(kv::widgets::textLimit(card->m_addressee), 256);
        QCOMPARE(kv::widgets::textLimit(card->m_senderNumber), 50);
        QCOMPARE(kv::widgets::textLimit(card->m_resolution), 1024);
        QCOMPARE(kv::widgets::textLimit(card->m_incomingNote), 2048);
        QCOMPARE(kv::widgets::textLimit(card->m_blankNumber), 20);
    }

    // A 600-character summary pasted into the card is refused whole with a message, not
    // cut to the column's 512; what fits is stored whole.
    void longSummaryIsRefusedNotCut()
    {
        RegistrationCard *card = registration::newDocument(nullptr);
        card->m_correspondenceKind->setText("Почта");
        card->m_documentClass->setCurrentIndex(0);
        card->m_documentKind->setText("Письмо");
        {
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Information, "Присвоен регистрационный номер");
            card->m_goOn->click();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
        const int id = card->documentKey();
        card->m_pages->setCurrentIndex(1);
        card->m_incomingSections->setCurrentRow(0);
        QVERIFY(focusInto(card->m_summary));
        ScriptedMessages msgs;
        // Only one warning is expected: the 600-character paste draws it, and the 512-character
        // paste that follows must not.
        msgs.expect(Messages::Kind::Warning, "Поле \"Наименование документа\" вмещает не более 512 знаков");
        // The paste is refused whole, not cut to the first 512 characters, so the field stays
        // empty.
        QGuiApplication::clipboard()->setText(QString(600, u'я'));
        QTest::keyClick(card->m_summary, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(card->m_summary->text(), QString());
        // 511 + 1 characters is exactly the column's 512, the longest text that is still taken
        // whole and stored unchanged.
        const QString fits = QString(511, u'ю') + u'ё';
        QGuiApplication::clipboard()->setText(fits);
        QTest::keyClick(card->m_summary, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(card->m_summary->text(), fits);
        QVERIFY(card->save());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(scalar(QString("SELECT SODERG FROM REGISTR WHERE ID = %1").arg(id)).toString(), fits);
    }

    // An emoji in the extra-addressee dialog: refused where it is pasted, and when set
    // otherwise, refused at saving with the card's own Russian message, never engine text.
    void emojiInExtraAddresseeDialog()
    {
        const int id = registered(1, QDate(2026, 12, 1));
        QVERIFY(id > 0);
        RegistrationCard *card = registration::openDocument(nullptr, id);
        QVERIFY(card);
        card->m_pages->setCurrentIndex(2);
        auto *window = card->findChild<ExtraAddresseesWindow *>();
        QVERIFY(window);
        window->reread();
        ScriptedMessages msgs;
        // Two messages are expected in this order: a Warning when the emoji is pasted, and an
        // Error at saving for the same text set with setPlainText, which skips the paste check.
        // Both name the WIN1251 code page and the emoji.
        msgs.expect(Messages::Kind::Warning,
                    "Текст для поля \"Дополнительный адресат\" содержит знаки, которые база данных не может "
                    "сохранить (кодовая страница WIN1251): 😀");
        msgs.expect(Messages::Kind::Error,
                    "Поле \"Дополнительный адресат\" содержит знаки, которые база данных не может сохранить "
                    "(кодовая страница WIN1251): 😀");
        // Starts as "?" so that an empty result can only come from the refused paste.
        QString pasted = "?";
        // Armed before the click, because m_add->click() opens the dialog modally and returns only
        // after the callback accepts it.
        whenModal<ExtraAddresseeDialog>([&pasted](ExtraAddresseeDialog &d) {
            QGuiApplication::clipboard()->setText("ООО Ромашка 😀");
            d.m_text->setFocus();
            QTest::keyClick(d.m_text, Qt::Key_V, Qt::ControlModifier);
            pasted = d.text();
            d.m_text->setPlainText("ООО Ромашка 😀");
            d.accept();
        });
        window->m_add->click();
        QCOMPARE(pasted, QString());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // No shown message may carry database engine text, such as SQL wording or a
        // transliteration error.
        for (const auto &shown : msgs.shown())
            QVERIFY2(!shown.text.contains("SQL") && !shown.text.contains("transliterate"), qPrintable(shown.text));
        // The refused addressee leaves no ISXOD_DOP_ADRESS row for the document.
        QCOMPARE(scalar(QString("SELECT COUNT(*) FROM ISXOD_DOP_ADRESS WHERE ID_REG = %1").arg(id)).toInt(), 0);
    }
};

QTEST_MAIN(TestTypedValues)
#include "test_typed_values.moc"
