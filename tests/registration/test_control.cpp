// Control dates and removal from control on a real database, offscreen: the card's
// execution panel, intermediate controls added from the calendar (one KONTROL row and one
// movement 12) or refused for a document without an incoming row, removals of the main
// and of an intermediate control (their two procedures, their states, the responsible
// executor when none is named, the empty date refused), cancelling both, the control
// window's rows and colours judged by the working-day calendar, the count of control
// dates that have come, and the calendar upgrade run twice.
#include "control_dates_window.h"
#include "control_details.h"
#include "control_store.h"
#include "control_window.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "core/work_calendar.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "document_store.h"
#include "execution_panel.h"
#include "executor_store.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "removal_window.h"
#include "test_support.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using kv::data::DeadlineState;
using kv::data::WorkCalendar;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

// Drives control dates, removals, cancellations, the control window and the working-day calendar
// against a freshly created database, through the card, the windows and the registration
// functions.
class TestControl : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Returns the first column of the first row, or a null QVariant when there is no row.
    // commitRetaining ends the read snapshot, so the next read sees rows committed since.
    QVariant scalar(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        const QVariant v = s.fetch() ? s.value(0) : QVariant();
        s.close();
        m_dm->readTr().commitRetaining();
        return v;
    }
    // A null result, meaning no row, becomes 0 through toInt.
    int count(const QString &sql) { return scalar(sql).toInt(); }
    // Asks the server's LAST_WORKING_DAY procedure for the given day. Returns an invalid QDate if
    // the procedure yields no row.
    QDate lastWorking(const QDate &day)
    {
        kv::fb::Statement s(m_dm->db, "EXECUTE PROCEDURE LAST_WORKING_DAY(:D)");
        s.setParam("D", day);
        s.execute(m_dm->readTr());
        const QDate d = s.fetch() ? s.value(0).toDate() : QDate();
        s.close();
        m_dm->readTr().commitRetaining();
        return d;
    }
    // Registers an incoming document (kind 0) with the given control date and responsible
    // executor, defaulting to 12, and returns its new key. Passing an invalid date gives a
    // document that was never put under control.
    int incoming(const QDate &control, int responsible = 12)
    {
        registration::DocumentValues v;
        v.kind = 0;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Входящий";
        v.controlDate = control;
        v.responsible = responsible;
        return registration::registerDocument(v).id;
    }
    // Registers an outgoing document (kind 1). It has no VXOD row, so movements() always counts 0
    // for it.
    int outgoing()
    {
        registration::DocumentValues v;
        v.kind = 1;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Исходящий";
        return registration::registerDocument(v).id;
    }
    // Counts the document's movements in a given state, reached through its VXOD row.
    int movements(int doc, int state)
    {
        return count(QString("SELECT COUNT(*) FROM MOVE_VXOD m JOIN VXOD v ON v.ID = m.ID_VXOD WHERE v.ID_REG = %1 "
                             "AND m.ID_ST_DOC = %2").arg(doc).arg(state));
    }

private slots:
    void initTestCase()
    {
        // A Russian default locale makes the card and window labels show dates as dd.MM.yyyy,
        // which is the form compared below.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (901, 'Канцелярия')");
        // Executors 12 and 15 both belong to department 901. Executor 12 is the default
        // responsible executor of incoming().
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (12, 'Аксёнова', 'Ольга', 901)");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (15, 'Борисов', 'Иван', 901)");
        m_dm->openDatasets();
    }

    // The card: not executed while under control, executed with the date and the
    // answer's number after the removal; no labels without a control date.
    void executionPanel()
    {
        const int doc = incoming(QDate(2026, 4, 1));
        {
            RegistrationCard card(nullptr, false);
            QVERIFY(card.loadDocument(doc));
            QVERIFY(!card.m_executionPanel->m_notExecuted->isHidden());
            QCOMPARE(card.m_executionPanel->m_notExecuted->text(), QString("Документ не исполнен!"));
            QVERIFY(card.m_executionPanel->m_executed->isHidden());
            // Clearing the control date on the card, without saving, hides both execution labels.
            card.m_controlDate->clearValue();
            QVERIFY(card.m_executionPanel->m_notExecuted->isHidden());
            QVERIFY(card.m_executionPanel->m_executed->isHidden());
        }
        // Level 0 selects the main control row. Level 1 with a date, as used later, selects an
        // intermediate row.
        const auto row = registration::findControlRow(doc, 0);
        QVERIFY(row);
        RemovalWindow removal(*row);
        QCOMPARE(removal.windowTitle(), QString("Снятие документа с контроля (основной контроль)"));
        removal.m_caseNumber->setText("05-12/77");
        removal.m_date->setValue(QDate(2026, 3, 20));
        ScriptedMessages none;
        // No executor is named, and the confirmation must pass without showing any message.
        QVERIFY(removal.confirm());
        QVERIFY2(none.clean(), qPrintable(none.report()));

        RegistrationCard card(nullptr, false);
        QVERIFY(card.loadDocument(doc));
        QVERIFY(!card.m_executionPanel->m_executed->isHidden());
        QCOMPARE(card.m_executionPanel->m_executed->text(), QString("Документ исполнен"));
        QVERIFY(card.m_executionPanel->m_notExecuted->isHidden());
        QCOMPARE(card.m_executionPanel->m_removedOn->text(), QString("20.03.2026"));
        QCOMPARE(card.m_executionPanel->m_answerNumber->text(), QString("05-12/77"));
        // The cancel-removal button appears only once the document has been removed from control.
        QVERIFY(!card.m_cancelRemoval->isHidden());
    }

    // One KONTROL row and one movement 12 dated the chosen day; the embedded window.
    void addIntermediateControl()
    {
        const int doc = incoming(QDate());
        RegistrationCard card(nullptr, false);
        QVERIFY(card.loadDocument(doc));
        // Row 2 of the incoming side list shows the control-dates page. Its window is embedded in
        // the card and bound to the loaded document.
        card.m_incomingSections->setCurrentRow(2);
        auto *w = card.findChild<ControlDatesWindow *>();
        QVERIFY(w);
        QVERIFY(w->isEmbedded());
        QCOMPARE(w->documentKey(), doc);
        ScriptedMessages none;
        // Adding works even though the document itself has no main control date.
        QVERIFY(w->addControl(QDate(2026, 5, 9)));
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QCOMPARE(count(QString("SELECT COUNT(*) FROM KONTROL WHERE ID_REG = %1").arg(doc)), 1);
        QCOMPARE(movements(doc, 12), 1);
        QCOMPARE(scalar(QString("SELECT m.DAT_PER FROM MOVE_VXOD m JOIN VXOD v ON v.ID = m.ID_VXOD WHERE v.ID_REG = %1 "
                                "AND m.ID_ST_DOC = 12").arg(doc)).toDate(),
                 QDate(2026, 5, 9));
        QCOMPARE(w->m_controls->recordCount(), 1);

        // Deleting asks once and removes the row.
        ScriptedMessages ask;
        // The question is answered Yes once. A second question would leave `ask` unclean.
        ask.expectQuestion(Messages::Answer::Yes, "Удалить промежуточный контроль документа?");
        w->deleteControl();
        QVERIFY2(ask.clean(), qPrintable(ask.report()));
        QCOMPARE(count(QString("SELECT COUNT(*) FROM KONTROL WHERE ID_REG = %1").arg(doc)), 0);
    }

    void addToDocumentWithoutIncomingRow()
    {
        // An outgoing document has no VXOD row. addControl warns but still returns true, and
        // writes the KONTROL row.
        const int doc = outgoing();
        ControlDatesWindow w;
        w.showDocument(doc);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, "Внимание! входящий документ не найден!");
        QVERIFY(w.addControl(QDate(2026, 6, 1)));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(count(QString("SELECT COUNT(*) FROM KONTROL WHERE ID_REG = %1").arg(doc)), 1);
        // No movement is written with an empty VXOD reference in place of the missing row.
        QCOMPARE(count("SELECT COUNT(*) FROM MOVE_VXOD WHERE ID_VXOD IS NULL"), 0);
    }

    void emptyRemovalDateRefused()
    {
        const int doc = incoming(QDate(2026, 4, 2));
        RemovalWindow w(*registration::findControlRow(doc, 0));
        // With an empty date, confirm returns false after a warning whose caption is checked
        // below.
        w.m_date->clearValue();
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, "Не заполнено \"Дата снятия с контроля\"");
        QVERIFY(!w.confirm());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(msgs.shown().first().caption, QString("Ошибка снятия с контроля"));
        // Nothing is written: the VXOD removal date stays null and no movement in state 4 appears.
        QVERIFY(scalar(QString("SELECT DAT_SN_KONTR FROM VXOD WHERE ID_REG = %1").arg(doc)).isNull());
        QCOMPARE(movements(doc, 4), 0);
    }

    // Main: SN_KONTROL, state "Исполнен", the responsible executor when none is named.
    // Intermediate: SN_DOP_KONTROL on that date only, state "Исполнен (Промежуточный
    // контроль)", the named executor.
    void mainAndIntermediateRemoval()
    {
        const int doc = incoming(QDate(2026, 4, 10));
        ScriptedMessages none;
        // Two open intermediate controls, both earlier than the main control date.
        registration::addIntermediateControl(doc, QDate(2026, 4, 5), 0, {});
        registration::addIntermediateControl(doc, QDate(2026, 4, 7), 0, {});

        auto intermediate = registration::findControlRow(doc, 1, QDate(2026, 4, 5));
        QVERIFY(intermediate);
        RemovalWindow wi(*intermediate);
        QCOMPARE(wi.windowTitle(), QString("Снятие документа с контроля (промежуточный контроль - 05.04.2026)"));
        // The executor is given as edited combo text. It must resolve to executor 15, as checked
        // through the movement below.
        wi.m_executor->setEditText("Борисов");
        wi.m_date->setValue(QDate(2026, 4, 6));
        QVERIFY(wi.confirm());
        // Only the intermediate row with the chosen control date gets the removal date. The other
        // row stays open and the main VXOD date stays null.
        QCOMPARE(count(QString("SELECT COUNT(*) FROM KONTROL WHERE ID_REG = %1 AND DAT_SN_KONTROL = '2026-04-06' "
                               "AND DAT_KONTROL = '2026-04-05'").arg(doc)),
                 1);
        QCOMPARE(count(QString("SELECT COUNT(*) FROM KONTROL WHERE ID_REG = %1 AND DAT_SN_KONTROL IS NULL").arg(doc)), 1);
        QVERIFY(scalar(QString("SELECT DAT_SN_KONTR FROM VXOD WHERE ID_REG = %1").arg(doc)).isNull());
        QCOMPARE(movements(doc, 5), 1);
        QCOMPARE(scalar(QString("SELECT m.ID_SP_ISPOLN FROM MOVE_VXOD m JOIN VXOD v ON v.ID = m.ID_VXOD "
                                "WHERE v.ID_REG = %1 AND m.ID_ST_DOC = 5").arg(doc)).toInt(),
                 15);

        RemovalWindow wm(*registration::findControlRow(doc, 0));
        // No executor is named, so the movement in state 4 is recorded for the responsible
        // executor, 12.
        wm.m_date->setValue(QDate(2026, 4, 9));
        QVERIFY(wm.confirm());
        QCOMPARE(scalar(QString("SELECT DAT_SN_KONTR FROM VXOD WHERE ID_REG = %1").arg(doc)).toDate(), QDate(2026, 4, 9));
        QCOMPARE(movements(doc, 4), 1);
        QCOMPARE(scalar(QString("SELECT m.ID_SP_ISPOLN FROM MOVE_VXOD m JOIN VXOD v ON v.ID = m.ID_VXOD "
                                "WHERE v.ID_REG = %1 AND m.ID_ST_DOC = 4").arg(doc)).toInt(),
                 12);
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    // The main removal takes the state named exactly "Исполнен" even when a longer name
    // beginning with it comes first; the prefix serves only when no name is exact.
    void removalStateByExactNameFirst()
    {
        // States 4 and 5 swap names. removalState(true) gives the main removal's state, and false
        // gives the intermediate one's.
        exec("UPDATE SP_ST_DOC SET NAIM = 'Исполнен (Промежуточный контроль)' WHERE ID = 4");
        exec("UPDATE SP_ST_DOC SET NAIM = 'Исполнен' WHERE ID = 5");
        QCOMPARE(registration::removalState(true).toInt(), 5);
        QCOMPARE(registration::removalState(false).toInt(), 4);
        // With no name equal to "Исполнен", the main removal falls back to the name that begins
        // with it, here state 4.
        exec("UPDATE SP_ST_DOC SET NAIM = 'Исполнен полностью' WHERE ID = 5");
        QCOMPARE(registration::removalState(true).toInt(), 4);
        // Restores state 4 as the main removal's state and state 5 as the intermediate one's.
        exec("UPDATE SP_ST_DOC SET NAIM = 'Исполнен' WHERE ID = 4");
        exec("UPDATE SP_ST_DOC SET NAIM = 'Исполнен (Промежуточный контроль)' WHERE ID = 5");
        QCOMPARE(registration::removalState(true).toInt(), 4);
        QCOMPARE(registration::removalState(false).toInt(), 5);
    }

    // The card's "Отмена снятия с контроля" asks once, writes one movement 7 and closes
    // the card after saving it.
    void cancelMainRemovalOnTheCard()
    {
        const int doc = incoming(QDate(2026, 4, 12));
        registration::Removal r;
        r.row = *registration::findControlRow(doc, 0);
        r.date = QDate(2026, 4, 12);
        // The removal is written directly, without a window, so the card below finds a removed
        // document.
        registration::removeFromControl(r, {});
        RegistrationCard card(nullptr, false);
        // A document never under control has no "Снял с контроля" line.
        QVERIFY(card.loadDocument(incoming(QDate())));
        card.show();
        QVERIFY(card.m_removedBy->isHidden());
        QVERIFY(card.m_cancelRemoval->isHidden());
        QVERIFY(card.loadDocument(doc));
        QVERIFY(!card.m_cancelRemoval->isHidden());
        // Who removed it, with his department.
        QVERIFY(!card.m_removedBy->isHidden());
        // The line starts with executor 12's surname and ends with the department in parentheses.
        QVERIFY2(card.m_removedBy->text().startsWith("Аксёнова") && card.m_removedBy->text().endsWith(" (Канцелярия)"),
                 qPrintable(card.m_removedBy->text()));
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::Yes, "Отменить снятие с контроля выбранный документ (ID=" +
                                                       QString::number(doc) + ")");
        msgs.expect(Messages::Kind::Information, "Снятие с контроля документа отменено!");
        card.m_cancelRemoval->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(movements(doc, 7), 1);
        QVERIFY(scalar(QString("SELECT DAT_SN_KONTR FROM VXOD WHERE ID_REG = %1").arg(doc)).isNull());
        // After the answer and the notice, the card has saved and hidden itself.
        QVERIFY(!card.isVisible());
    }

    // Movement 13 only for a row that was removed; an open row is left alone.
    void cancelIntermediateRemoval()
    {
        const int doc = incoming(QDate());
        registration::addIntermediateControl(doc, QDate(2026, 4, 20), 0, {});
        registration::addIntermediateControl(doc, QDate(2026, 4, 22), 0, {});
        registration::Removal r;
        r.row = *registration::findControlRow(doc, 1, QDate(2026, 4, 20));
        r.date = QDate(2026, 4, 21);
        registration::removeFromControl(r, {});

        ControlDatesWindow w;
        w.showDocument(doc);
        QCOMPARE(w.m_controls->recordCount(), 2);
        // The still-open row is chosen first. The question is asked, then a warning is shown, and
        // no movement in state 13 is written.
        w.m_controls->locate("DAT_KONTROL", QDate(2026, 4, 22));
        {
            ScriptedMessages msgs;
            msgs.expectQuestion(Messages::Answer::Yes, "Отменить снятие с контроля");
            msgs.expect(Messages::Kind::Warning, "не снят");
            w.cancelRemoval();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(movements(doc, 13), 0);
        }
        w.m_controls->locate("DAT_KONTROL", QDate(2026, 4, 20));
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::Yes, "Отменить снятие с контроля");
        msgs.expect(Messages::Kind::Information, "Ok!");
        w.cancelRemoval();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(movements(doc, 13), 1);
        // After the cancel, both KONTROL rows are open again.
        QCOMPARE(count(QString("SELECT COUNT(*) FROM KONTROL WHERE ID_REG = %1 AND DAT_SN_KONTROL IS NULL").arg(doc)), 2);
    }

    // Deadline states by the calendar: 2026-05-09 is a Saturday and Victory Day, 10 a
    // Sunday, 11 the day moved from the 9th; 2026-05-16 a plain Saturday.
    void deadlineStates_data()
    {
        // rule sets Kontrol_Work_Days; the state is judged on the reference day. The
        // Saturday-holiday rows show a deadline moving to the next working day when the rule is on
        // and staying put when it is off.
        QTest::addColumn<bool>("rule");
        QTest::addColumn<QDate>("deadline");
        QTest::addColumn<QDate>("reference");
        QTest::addColumn<int>("state");
        const QDate sat9(2026, 5, 9), sat16(2026, 5, 16);
        QTest::newRow("holiday due tuesday") << true << sat9 << QDate(2026, 5, 12) << int(DeadlineState::Today);
        QTest::newRow("holiday seen on monday") << true << sat9 << QDate(2026, 5, 11) << int(DeadlineState::Upcoming);
        QTest::newRow("holiday rule off") << false << sat9 << QDate(2026, 5, 12) << int(DeadlineState::Overdue);
        QTest::newRow("holiday rule off same day") << false << sat9 << sat9 << int(DeadlineState::Today);
        QTest::newRow("saturday seen on saturday") << true << sat16 << sat16 << int(DeadlineState::Upcoming);
        QTest::newRow("saturday due monday") << true << sat16 << QDate(2026, 5, 18) << int(DeadlineState::Today);
        QTest::newRow("saturday overdue tuesday") << true << sat16 << QDate(2026, 5, 19) << int(DeadlineState::Overdue);
        QTest::newRow("friday overdue saturday") << true << QDate(2026, 5, 15) << sat16 << int(DeadlineState::Overdue);
        QTest::newRow("working day") << true << QDate(2026, 5, 13) << QDate(2026, 5, 12) << int(DeadlineState::Upcoming);
        QTest::newRow("no deadline") << true << QDate() << sat16 << int(DeadlineState::None);
        // 2027-11-13 is a working Saturday; a year the table does not know has Saturdays off.
        QTest::newRow("working saturday") << true << QDate(2027, 11, 13) << QDate(2027, 11, 13) << int(DeadlineState::Today);
        QTest::newRow("unknown year saturday") << true << QDate(2031, 3, 1) << QDate(2031, 3, 1) << int(DeadlineState::Upcoming);
    }
    void deadlineStates()
    {
        QFETCH(bool, rule);
        QFETCH(QDate, deadline);
        QFETCH(QDate, reference);
        QFETCH(int, state);
        exec(QString("UPDATE PARAMS SET VALUE_PARAM = '%1' WHERE NAME = 'Kontrol_Work_Days'").arg(rule ? 1 : 0));
        // The calendar is read again after each parameter change, so enabled() reflects this row's
        // rule.
        const WorkCalendar calendar = WorkCalendar::read(*m_dm);
        QCOMPARE(calendar.enabled(), rule);
        QCOMPARE(int(calendar.deadlineState(deadline, reference)), state);
        // The server's state of the document (what the journals colour) follows the same
        // rule: 3 once the due day has passed, 2 while it is today or to come.
        if (deadline.isValid()) {
            // A new document whose control date is this row's deadline. The server's
            // GET_PR_KONTROL_AT must agree: Overdue gives 3, Today and Upcoming give 2.
            const int doc = incoming(deadline);
            kv::fb::Statement s(m_dm->db, "EXECUTE PROCEDURE GET_PR_KONTROL_AT(:ID, :D)");
            s.setParam("ID", doc);
            s.setParam("D", reference);
            s.execute(m_dm->readTr());
            const int server = s.fetch() ? s.value(0).toInt() : -1;
            s.close();
            m_dm->readTr().commitRetaining();
            QCOMPARE(server, state == int(DeadlineState::Overdue) ? 3 : 2);
        }
        // Turns the rule back on for the following rows and tests.
        exec("UPDATE PARAMS SET VALUE_PARAM = '1' WHERE NAME = 'Kontrol_Work_Days'");
    }

    void cellColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("fore");
        // One-letter codes per the row names: main, intermediate, today, overdue and upcoming,
        // each with a background and a foreground colour.
        QTest::newRow("main") << "О" << true << QColor(Qt::yellow) << QColor(Qt::black);
        QTest::newRow("intermediate") << "Д" << true << QColor(0, 255, 0) << QColor(Qt::white);
        QTest::newRow("today") << "С" << true << QColor(Qt::yellow) << QColor(Qt::black);
        QTest::newRow("overdue") << "П" << true << QColor(Qt::red) << QColor(Qt::white);
        QTest::newRow("upcoming") << "Н" << true << QColor(0, 128, 0) << QColor(Qt::white);
        QTest::newRow("other") << "X" << false << QColor() << QColor();
    }
    void cellColours()
    {
        QFETCH(QString, text);
        QFETCH(bool, coloured);
        QFETCH(QColor, back);
        QFETCH(QColor, fore);
        QColor b, f;
        // For an unknown code it returns false, and the colours are not compared.
        QCOMPARE(ControlWindow::cellColours(text, b, f), coloured);
        if (coloured) {
            QCOMPARE(b, back);
            QCOMPARE(f, fore);
        }
    }

    // The window's preliminary selection on 2026-05-12: a deadline on the Saturday holiday
    // of 9 May is due today, one on Friday 8 May overdue, one on 13 May upcoming; with the
    // rule off the holiday one is overdue.
    void controlWindowRows()
    {
        const int holiday = incoming(QDate(2026, 5, 9));
        const int friday = incoming(QDate(2026, 5, 8));
        const int coming = incoming(QDate(2026, 5, 13));
        const int other = incoming(QDate(2026, 5, 14), 15);
        ControlWindow w(nullptr, false);
        // Runs the preliminary selection on the reference day, with m_from set to the month end
        // and a filter on executor 12's name. That filter keeps out executor 15's document.
        auto run = [&] {
            w.showSettings();
            w.m_kind->setCurrentIndex(ControlWindow::Preliminary);
            w.m_reference_->setValue(QDate(2026, 5, 12));
            w.m_from->setValue(QDate(2026, 5, 31));
            w.m_executor->setEditText("Аксёнова Ольга");
            QVERIFY(w.runSelection());
        };
        auto state = [&](int doc) {
            // fetchRest loads every row before the scan. "-" marks a document the selection did
            // not return.
            w.m_controls->fetchRest();
            for (int r = 0; r < w.m_controls->recordCount(); ++r)
                if (w.m_controls->value(r, "ID").toInt() == doc)
                    return w.m_controls->value(r, "srok_sokr").toString();
            return QString("-");
        };
        ScriptedMessages none;
        run();
        QCOMPARE(w.referenceDate(), QDate(2026, 5, 12));
        QCOMPARE(state(holiday), QString("С"));
        QCOMPARE(state(friday), QString("П"));
        QCOMPARE(state(coming), QString("Н"));
        QCOMPARE(state(other), QString("-")); // another executor's document
        // With the rule off, the holiday deadline is judged on the date alone and becomes overdue.
        exec("UPDATE PARAMS SET VALUE_PARAM = '0' WHERE NAME = 'Kontrol_Work_Days'");
        run();
        QCOMPARE(state(holiday), QString("П"));
        exec("UPDATE PARAMS SET VALUE_PARAM = '1' WHERE NAME = 'Kontrol_Work_Days'");
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    // After a removal the control window stands on the row that followed the removed one,
    // not on the first row.
    void removalGoesOnToTheNextRow()
    {
        // Three consecutive deadlines. The check at `at + 1` makes sure the third row directly
        // follows the second.
        const int first = incoming(QDate(2026, 7, 6));
        const int second = incoming(QDate(2026, 7, 7));
        const int third = incoming(QDate(2026, 7, 8));
        ControlWindow w(nullptr, false);
        w.showSettings();
        w.m_kind->setCurrentIndex(ControlWindow::Preliminary);
        w.m_reference_->setValue(QDate(2026, 7, 1));
        w.m_from->setValue(QDate(2026, 7, 31));
        w.m_executor->setEditText("Аксёнова Ольга");
        QVERIFY(w.runSelection());
        w.m_controls->fetchRest();
        auto rowOf = [&](int doc) {
            for (int r = 0; r < w.m_controls->recordCount(); ++r)
                if (w.m_controls->value(r, "ID").toInt() == doc)
                    return r;
            return -1;
        };
        QVERIFY(rowOf(first) >= 0);
        const int at = rowOf(second);
        QCOMPARE(rowOf(third), at + 1);
        w.m_controls->setCurrentRow(at);
        // The removal window, once it is up: a date and OK.
        auto *poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll] {
            auto *removal = qobject_cast<RemovalWindow *>(QApplication::activeModalWidget());
            if (!removal || !removal->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            removal->m_date->setValue(QDate(2026, 7, 2));
            removal->m_ok->click();
        });
        poll->start();
        // `msgs` has no expectations. Its report only serves as the failure text if the removed
        // row is still present.
        ScriptedMessages msgs; // whatever the removal says, answered safely
        w.removeCurrent();
        QVERIFY2(rowOf(second) < 0, qPrintable(msgs.report()));
        // The cursor ends on the row that followed the removed one.
        QCOMPARE(w.m_controls->fieldValue("ID").toInt(), third);
    }

    // The row detail panel shows the current row's document: the sender's number and
    // date, summary, sender, note and the executors, and follows the current row.
    void detailsOfTheCurrentRow()
    {
        registration::DocumentValues v;
        v.kind = 0;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "О поставке бумаги";
        v.addressee = "ООО Бумага";
        v.note = "срочно";
        v.senderNumber = "17-к";
        v.senderDate = QDate(2026, 2, 27);
        v.controlDate = QDate(2026, 6, 1);
        v.responsible = 12;
        const int doc = registration::registerDocument(v).id;
        const int plain = incoming(QDate(2026, 6, 2));
        // The executor is added by the FIO text read back from the server. The message callback is
        // given a lambda that does nothing.
        const QString executor = scalar("SELECT FIO FROM SP_ISPOLN WHERE ID = 12").toString();
        QVERIFY(!executor.isEmpty());
        registration::addExecutor(doc, executor, QDate(2026, 3, 2), [](const QString &) {});

        ControlWindow w(nullptr, false);
        ScriptedMessages none;
        w.showSettings();
        w.m_kind->setCurrentIndex(ControlWindow::Preliminary);
        w.m_reference_->setValue(QDate(2026, 5, 30));
        w.m_from->setValue(QDate(2026, 6, 30));
        QVERIFY(w.runSelection());
        w.m_controls->fetchRest();
        QVERIFY(w.m_controls->locate("ID", doc));
        // showDetails fills m_details from the current row. A second call after moving to the
        // plain document shows an empty sender number and no executors.
        w.showDetails();
        QVERIFY(w.m_details);
        QCOMPARE(w.m_details->m_senderNumber->text(), QString("17-к"));
        QCOMPARE(w.m_details->m_senderDate->text(), QString("27.02.2026"));
        QCOMPARE(w.m_details->m_summary->text(), QString("О поставке бумаги"));
        QCOMPARE(w.m_details->m_sender->text(), QString("ООО Бумага"));
        QCOMPARE(w.m_details->m_note->text(), QString("срочно"));
        QCOMPARE(w.m_details->m_executors->count(), 1);
        QCOMPARE(w.m_details->m_executors->item(0)->text(), executor);

        QVERIFY(w.m_controls->locate("ID", plain));
        w.showDetails();
        QCOMPARE(w.m_details->m_senderNumber->text(), QString());
        QCOMPARE(w.m_details->m_executors->count(), 0);
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    // Selections: "только основной контроль" leaves intermediate dates out; a period with
    // both ends keeps the dates between them inclusive.
    void selections()
    {
        const int doc = incoming(QDate(2026, 3, 2), 15);
        // The intermediate control falls a day before the main control date, and the document
        // belongs to executor 15.
        registration::addIntermediateControl(doc, QDate(2026, 3, 1), 0, {});
        // Builds the window's SQL and parameters for a selection and runs it. Only this document's
        // rows are kept, as "VID_KONTROL@date" joined by commas, so row order is checked too.
        auto rows = [&](const ControlWindow::Selection &s) {
            const auto st = ControlWindow::buildStatement(s);
            kv::fb::Statement q(m_dm->db, st.sql);
            for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
                q.setParam(it.key(), it.value());
            q.execute(m_dm->readTr());
            QStringList out;
            while (q.fetch())
                if (q.value("ID").toInt() == doc)
                    out << q.value("VID_KONTROL").toString() + "@" + q.value("DAT_ISPOLN").toDate().toString(Qt::ISODate);
            q.close();
            return out.join(",");
        };
        ControlWindow::Selection s;
        s.kind = ControlWindow::Current;
        s.intermediate = ControlWindow::AllDates;
        QCOMPARE(rows(s), QString("1@2026-03-01,0@2026-03-02"));
        s.intermediate = ControlWindow::MainOnly;
        QCOMPARE(rows(s), QString("0@2026-03-02"));
        s.kind = ControlWindow::Preliminary;
        s.intermediate = ControlWindow::AllDates;
        // With both ends on the intermediate day, only that row is kept.
        s.from = QDate(2026, 3, 1);
        s.to = QDate(2026, 3, 1);
        QCOMPARE(rows(s), QString("1@2026-03-01"));
        // With `to` left empty the period does not restrict, and both rows come back even though
        // `from` is the later day.
        s.to = QDate();
        s.from = QDate(2026, 3, 2);
        QCOMPARE(rows(s), QString("1@2026-03-01,0@2026-03-02"));
        // Filtering on executor 12 drops this document, which belongs to executor 15, and gives an
        // empty string.
        s.executorId = 12;
        s.executorName = "Аксёнова Ольга";
        QCOMPARE(rows(s), QString());
    }

    // The count of control dates that have come skips today when today is a day off,
    // and counts it with the rule off.
    void countOfDatesThatCame()
    {
        // Uses the real current date. Marking today as non-working makes the outcome the same
        // whichever day the test runs.
        const QDate today = QDate::currentDate();
        const int doc = incoming(today, 15);
        Q_UNUSED(doc);
        // Get_Info_Doc_Kontrol counts the documents of the employee in userEmployeeId, so it is
        // set to 15 here and reset to 0 afterwards.
        m_dm->userEmployeeId = 15;
        // Recomputes the expected count: executor 15's documents with an open main or intermediate
        // control dated on or before the given day.
        auto cameBy = [&](const QDate &d) {
            const QString day = d.toString(Qt::ISODate);
            return count(QString("SELECT COUNT(*) FROM REGISTR r WHERE r.ISPOLN = 15 AND (EXISTS (SELECT 1 FROM VXOD v "
                                 "WHERE v.ID_REG = r.ID AND v.DAT_ISPOLN IS NOT NULL AND v.DAT_SN_KONTR IS NULL AND "
                                 "v.DAT_ISPOLN <= '%1') OR EXISTS (SELECT 1 FROM KONTROL k WHERE k.ID_REG = r.ID AND "
                                 "k.DAT_SN_KONTROL IS NULL AND k.DAT_KONTROL <= '%1'))").arg(day));
        };
        exec(QString("UPDATE OR INSERT INTO NON_WORKING_DAYS (DAT, NOTE) VALUES ('%1', 'тест') MATCHING (DAT)")
                 .arg(today.toString(Qt::ISODate)));
        const QDate lastWorking = this->lastWorking(today);
        QVERIFY(lastWorking < today);
        const int onDayOff = m_dm->Get_Info_Doc_Kontrol();
        exec("UPDATE PARAMS SET VALUE_PARAM = '0' WHERE NAME = 'Kontrol_Work_Days'");
        const int ruleOff = m_dm->Get_Info_Doc_Kontrol();
        exec("UPDATE PARAMS SET VALUE_PARAM = '1' WHERE NAME = 'Kontrol_Work_Days'");
        m_dm->userEmployeeId = 0;
        // On a day off, the count stops at the last working day, so the document due today is left
        // out. With the rule off it is counted, which makes the count strictly smaller with the
        // rule on.
        QCOMPARE(onDayOff, cameBy(lastWorking));
        QCOMPARE(ruleOff, cameBy(today));
        QVERIFY(onDayOff < ruleOff);
        exec(QString("DELETE FROM NON_WORKING_DAYS WHERE NOTE = 'тест'"));
    }

    // The last working day on the server: the days of the table and, for a year it does
    // not know, Saturdays and Sundays.
    void lastWorkingDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("last");
        // Each row gives a day and the last working day on or before it. A working day, including
        // a working Saturday, maps to itself.
        QTest::newRow("victory day monday") << QDate(2026, 5, 11) << QDate(2026, 5, 8);
        QTest::newRow("working tuesday") << QDate(2026, 5, 12) << QDate(2026, 5, 12);
        QTest::newRow("new year holidays") << QDate(2026, 1, 10) << QDate(2025, 12, 31);
        QTest::newRow("working saturday") << QDate(2027, 11, 13) << QDate(2027, 11, 13);
        QTest::newRow("unknown year sunday") << QDate(2031, 3, 2) << QDate(2031, 2, 28);
    }
    void lastWorkingDay()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, last);
        QCOMPARE(lastWorking(day), last);
    }

    // The upgrade of a database made before: the journals' control state follows the
    // calendar (a Saturday deadline is due on Monday), and the help contents are there.
    void firstDayUpgradeRunsTwice()
    {
        // A second fresh database, attached directly rather than through the data module.
        const QString path = kvtest::freshDatabase(m_env.root());
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(path));
        // Runs each statement in its own update transaction and commits it, returning the first
        // value of the first row or null.
        auto one = [&](const QString &sql) {
            kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
            tr.start();
            kv::fb::Statement s(att, sql, kv::fb::Statement::Params::Raw);
            s.execute(tr);
            const QVariant v = s.fetch() ? s.value(0) : QVariant();
            s.close();
            tr.commit();
            return v;
        };
        // The state as 3.4.5 had it: by the date alone.
        one("CREATE OR ALTER PROCEDURE GET_PR_KONTROL (P_ID_REG INTEGER) RETURNS (PR_KONTROL SMALLINT) AS "
            "BEGIN PR_KONTROL = 0; END");
        one("DROP PROCEDURE GET_PR_KONTROL_AT");
        one("DELETE FROM \"HELP\" WHERE ID = 5");
        const QString script = QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_first_day.sql");
        // The script is run twice. The second run, on a database already upgraded, must also
        // succeed.
        kv::data::runScriptFile(att, script);
        kv::data::runScriptFile(att, script);
        one("INSERT INTO REGISTR (ID, HARDOC, DAT_DOC) VALUES (900001, 0, '2026-05-01')");
        one("INSERT INTO VXOD (ID, ID_REG, DAT_ISPOLN) VALUES (900001, 900001, '2026-05-16')");
        // The deadline falls on a Saturday. The following Monday still gives 2, and the Tuesday
        // gives 3.
        QCOMPARE(one("EXECUTE PROCEDURE GET_PR_KONTROL_AT(900001, '2026-05-18')").toInt(), 2);
        QCOMPARE(one("EXECUTE PROCEDURE GET_PR_KONTROL_AT(900001, '2026-05-19')").toInt(), 3);
        QCOMPARE(one("SELECT COUNT(*) FROM \"HELP\" WHERE ID = 5").toInt(), 1);
        // The upgrade also grants USER execute rights on the new procedure.
        QCOMPARE(one("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'GET_PR_KONTROL_AT' "
                      "AND RDB$USER = 'USER' AND RDB$PRIVILEGE = 'X'").toInt(),
                 1);
        att.detach();
    }

    // The shipped calendar is in a created database; the upgrade brings the same table,
    // procedures, parameter and menu row, run twice.
    void upgradeRunsTwice()
    {
        // The database made at the start already holds the shipped calendar: 118 non-working days
        // in that year.
        QCOMPARE(count("SELECT COUNT(*) FROM NON_WORKING_DAYS WHERE EXTRACT(YEAR FROM DAT) = 2026"), 118);
        const QString path = kvtest::freshDatabase(m_env.root());
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(path));
        auto one = [&](const QString &sql) {
            kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
            tr.start();
            kv::fb::Statement s(att, sql, kv::fb::Statement::Params::Raw);
            s.execute(tr);
            const QVariant v = s.fetch() ? s.value(0) : QVariant();
            s.close();
            tr.commit();
            return v;
        };
        // The database as 3.4.5 had it: no table, no parameter, no menu row.
        one("DELETE FROM PARAMS WHERE NAME = 'Kontrol_Work_Days'");
        one("DELETE FROM MENU WHERE ID = 90");
        one("CREATE OR ALTER PROCEDURE LAST_WORKING_DAY (P_DATE DATE) RETURNS (P_DAY DATE) AS BEGIN P_DAY = P_DATE; END");
        one("DROP TABLE NON_WORKING_DAYS");
        const QString script = QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_calendar.sql");
        kv::data::runScriptFile(att, script);
        kv::data::runScriptFile(att, script);
        // The first load inserts 234 days and the second inserts none, so reloading adds no
        // duplicates.
        QCOMPARE(kv::data::loadNonWorkingDays(att), 234);
        QCOMPARE(kv::data::loadNonWorkingDays(att), 0);
        QCOMPARE(one("SELECT COUNT(*) FROM PARAMS WHERE NAME = 'Kontrol_Work_Days' AND VALUE_PARAM = '1'").toInt(), 1);
        QCOMPARE(one("SELECT COUNT(*) FROM MENU WHERE NAIM = 'Производственный календарь'").toInt(), 1);
        // Once upgraded, the procedure follows the calendar again.
        QCOMPARE(one("EXECUTE PROCEDURE LAST_WORKING_DAY('2026-05-11')").toDate(), QDate(2026, 5, 8));
        // ADMIN holds delete rights on the restored table.
        QCOMPARE(one("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'NON_WORKING_DAYS' "
                      "AND RDB$USER = 'ADMIN' AND RDB$PRIVILEGE = 'D'").toInt(),
                 1);
        att.detach();
    }
};

QTEST_MAIN(TestControl)
#include "test_control.moc"
