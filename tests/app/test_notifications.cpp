// The tray notifications on a real database: which counts a role gets, the balloon
// texts and their order in time, the period items, the employee the server is asked
// about, a failing count, the skipped tick, the stop on close and where a click leads.
#include "core/data_module.h"
#include "core/query.h"
#include "fb/fb_statement.h"
#include "list_window.h"
#include "main_window.h"
#include "notifications.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

using Count = DocumentNotifications::Count;
using kv::platform::IniFile;
using kv::platform::ScriptedMessages;

namespace {
// Records the balloons with the time they came, counted from the recorder's creation.
class BalloonRecorder final : public BalloonSink {
public:
    // One balloon as received; atMs is milliseconds since the recorder's clock started, which lets
    // tests check the gap between balloons.
    struct Balloon {
        QString title, text;
        qint64 atMs;
    };
    // Kept in arrival order, so an index is the balloon's place in the chain.
    QList<Balloon> balloons;
    QElapsedTimer clock;
    BalloonRecorder() { clock.start(); }
    // The display-time argument is ignored; only the title, the text and the arrival time are
    // kept.
    void showBalloon(const QString &title, const QString &text, int) override
    {
        balloons.append({title, text, clock.elapsed()});
    }
    // Lists only the titles, in order, so a test can compare the whole sequence of a chain at
    // once.
    QStringList titles() const
    {
        QStringList t;
        for (const Balloon &b : balloons)
            t << b.title;
        return t;
    }
};

// The three balloon titles, in chain order; the click test expects the same strings as journal
// names in the window list.
const QString kNew = QStringLiteral("Журнал входящих документов");
const QString kDeadlines = QStringLiteral("Контроль исполнения документов");
const QString kApproval = QStringLiteral("Журнал исходящих документов");
// A short display time keeps each chain quick, and timing checks allow 5 ms of slack under it.
constexpr int kDisplayMs = 120;
} // namespace

class TestNotifications : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // One data module is shared by every test: initTestCase creates it and cleanupTestCase resets
    // it, so a test that changes a query or user must restore or reset it.
    std::unique_ptr<kv::data::DataModule> m_dm;

    // init erases sections of this file so a period chosen in one test does not carry into the
    // next MainWindow.
    QString ini() const { return m_env.localData() + "/setup.ini"; }
    // Each statement runs in its own unit of work and is committed at once, so the counting
    // queries see the rows.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Both text arguments must be empty or start with a comma; incoming(9001, 77, ", DAT_ISPOLN",
    // ", CURRENT_DATE - 1") gives INSERT INTO VXOD (ID, ID_REG, DAT_ISPOLN) VALUES (9001, 9001,
    // CURRENT_DATE - 1).
    void incoming(int id, int employee, const QString &vxodColumns, const QString &vxodValues)
    {
        exec(QString("INSERT INTO REGISTR (ID, HARDOC, ISPOLN) VALUES (%1, 0, %2)").arg(id).arg(employee));
        exec(QString("INSERT INTO VXOD (ID, ID_REG%1) VALUES (%2, %2%3)").arg(vxodColumns).arg(id).arg(vxodValues));
    }
    // Runs one tick for the role and waits for its chain to end.
    static void runChain(DocumentNotifications &n)
    {
        // The spy is attached before tick because a chain can finish inside tick; waiting only
        // when nothing was caught avoids a 5 s timeout on an already finished chain.
        QSignalSpy finished(&n, &DocumentNotifications::chainFinished);
        n.tick();
        if (finished.isEmpty())
            QVERIFY(finished.wait(5000));
        QVERIFY(!n.chainRunning());
    }

private slots:
    void initTestCase()
    {
        // A fresh database per run, so the counts asserted below come only from the rows inserted
        // here.
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
        // The employees are matched to logins through USER_NAME; the ids 77 to 79 are the ones the
        // tests set as userEmployeeId.
        exec("INSERT INTO SP_ISPOLN (ID, FAM, USER_NAME) VALUES (77, 'Линкова', 'LINKOVA')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, USER_NAME) VALUES (78, 'Сроков', 'SROKOV')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, USER_NAME) VALUES (79, 'Новиков', 'NOVIKOV')");
        // 77: two new incoming documents, one of them past its control date; three
        // outgoing documents awaiting his approval.
        incoming(9001, 77, ", DAT_ISPOLN", ", CURRENT_DATE - 1");
        incoming(9002, 77, "", "");
        // HARDOC 1 with PR_UTVERGDEN 0 makes these three rows the approval count for employee 77.
        for (int id : {9003, 9004, 9005}) {
            exec(QString("INSERT INTO REGISTR (ID, HARDOC, ISPOLN) VALUES (%1, 1, 77)").arg(id));
            exec(QString("INSERT INTO ISXOD (ID, ID_REG, PR_UTVERGDEN) VALUES (%1, %1, 0)").arg(id));
        }
        // 78: only a document past its control date (it has its resolution, so it is not new).
        incoming(9011, 78, ", RESOLUCY, DAT_ISPOLN", ", 'Исполнить', CURRENT_DATE - 2");
        // 79: only a new document.
        incoming(9021, 79, "", "");
    }
    void init()
    {
        // Defaults for every test: employee 77 in role Resol, the one user for whom all three
        // counts are non-zero.
        m_dm->userName = "LINKOVA";
        m_dm->userEmployeeId = 77;
        m_dm->roleName = "Resol";
        IniFile(ini()).eraseSection("Main_Form");
        IniFile(ini()).eraseSection("MainMenu");
    }

    // Role names are matched in any case; only the Resol role also gets the approval count, and
    // SYSDBA and NONE get no balloons at all.
    void countsByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("Secretar") << "Secretar" << QStringList{kNew, kDeadlines};
        QTest::newRow("User") << "User" << QStringList{kNew, kDeadlines};
        QTest::newRow("Admin") << "Admin" << QStringList{kNew, kDeadlines};
        QTest::newRow("Resol") << "Resol" << QStringList{kNew, kDeadlines, kApproval};
        QTest::newRow("RESOL") << "RESOL" << QStringList{kNew, kDeadlines, kApproval};
        QTest::newRow("resol") << "resol" << QStringList{kNew, kDeadlines, kApproval};
        QTest::newRow("SYSDBA") << "SYSDBA" << QStringList{};
        QTest::newRow("NONE") << "NONE" << QStringList{};
    }
    void countsByRole()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, titles);
        m_dm->roleName = role;
        ScriptedMessages messages;
        BalloonRecorder sink;
        DocumentNotifications n(&sink);
        n.setDisplayTime(kDisplayMs);
        // A non-zero period is needed, or tick does nothing.
        n.setPeriod(300000);
        runChain(n);
        QCOMPARE(sink.titles(), titles);
        // One after another: each no earlier than one display time after the one before.
        for (int i = 1; i < sink.balloons.size(); ++i)
            QVERIFY(sink.balloons[i].atMs - sink.balloons[i - 1].atMs >= kDisplayMs - 5);
        // No message box may appear while counting.
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    void balloonTexts()
    {
        BalloonRecorder sink;
        DocumentNotifications n(&sink);
        n.setDisplayTime(10);
        n.setPeriod(300000);
        runChain(n);
        QCOMPARE(sink.balloons.size(), 3);
        // The counts follow from the rows: two new documents (9001, 9002), one past its control
        // date (9001), three for approval.
        QCOMPARE(sink.balloons[0].text, QString("Внимание! \r\n2 новых документов."));
        QCOMPARE(sink.balloons[1].text, QString("Внимание! \r\n1 документов с наступившими сроками исполнения."));
        QCOMPARE(sink.balloons[2].text, QString("Внимание! \r\n3 исходящих документов для утверждения."));
    }

    // SROKOV's new-document count is zero, so no balloon is shown for it, yet its slot still takes
    // a display time before the deadline balloon.
    void zeroCountShowsNothingButTheNextWaits()
    {
        m_dm->userName = "SROKOV";
        m_dm->userEmployeeId = 78;
        BalloonRecorder sink;
        DocumentNotifications n(&sink);
        n.setDisplayTime(kDisplayMs);
        n.setPeriod(300000);
        const qint64 start = sink.clock.elapsed();
        runChain(n);
        QCOMPARE(sink.titles(), QStringList{kDeadlines});
        QVERIFY(sink.balloons[0].atMs - start >= kDisplayMs - 5);
    }

    void theServerIsAskedAboutTheEmployee_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("sent");
        QTest::newRow("linked") << "LINKOVA" << "77";
        QTest::newRow("no employee") << "NOBODY" << "0";
        QTest::newRow("start-up login") << "SYSDBA" << "0";
    }
    // MainWindow looks up the employee from the login; a login without an employee sends 0 and
    // gets no balloons.
    void theServerIsAskedAboutTheEmployee()
    {
        QFETCH(QString, user);
        QFETCH(QString, sent);
        m_dm->userName = user;
        MainWindow f; // takes the employee of the login
        BalloonRecorder sink;
        f.m_notifications->setSink(&sink);
        f.m_notifications->setDisplayTime(10);
        runChain(*f.m_notifications);
        // All three queries must carry the employee id as text in P_USER_NAME, not the login name.
        for (kv::data::Query *q : {m_dm->qGet_Info_New_Doc.get(), m_dm->qGet_Info_Doc_Kontrol.get(),
                                   m_dm->qGET_DOC_FOR_UTVERGDEN_RESOL.get()})
            QCOMPARE(q->param("P_USER_NAME").toString(), sent);
        QCOMPARE(sink.balloons.isEmpty(), sent == "0");
    }

    void periodItems()
    {
        MainWindow f;
        DocumentNotifications *n = f.m_notifications;
        // "5 мин." is ticked by default.
        QVERIFY(n->periodTimer()->isActive());
        QCOMPARE(n->periodTimer()->interval(), 300000);
        // The order makes each trigger change the period, ending with 0, which must stop the
        // timer.
        const QList<QPair<QAction *, int>> items = {{f.m_check15Minutes, 900000}, {f.m_check30Minutes, 1800000},
                                                    {f.m_checkHourly, 3600000}, {f.m_check5Minutes, 300000},
                                                    {f.m_checkOff, 0}};
        for (const auto &[item, ms] : items) {
            item->trigger();
            QVERIFY(item->isChecked());
            QCOMPARE(n->period(), ms);
            QCOMPARE(n->periodTimer()->isActive(), ms > 0);
            if (ms > 0) {
                QCOMPARE(n->periodTimer()->interval(), ms);
                // A remaining time close to the full interval shows the timer was restarted, not
                // just re-timed.
                QVERIFY(n->periodTimer()->remainingTime() > ms - 1000); // restarted
            }
        }
        // Closing stores the ticked item, so the next window starts with the timer off.
        f.close();
        // The tick is kept and sets the period at the next start.
        MainWindow g;
        QVERIFY(g.m_checkOff->isChecked());
        QVERIFY(!g.m_notifications->periodTimer()->isActive());
        // With these two keys set, the next window must start with an interval of 1800000 ms.
        IniFile(ini()).writeBool("Main_Form", "N5_4.Checked", true);
        IniFile(ini()).writeBool("Main_Form", "N5_1.Checked", false);
        MainWindow h;
        QCOMPARE(h.m_notifications->periodTimer()->interval(), 1800000);
        QVERIFY(h.m_notifications->periodTimer()->isActive());
    }

    void offNeverCounts()
    {
        // A marker value: if it survives, no count query was run.
        m_dm->qGet_Info_New_Doc->setParam("P_USER_NAME", "untouched");
        BalloonRecorder sink;
        DocumentNotifications n(&sink);
        n.setDisplayTime(10);
        n.setPeriod(0);
        n.tick();
        QTest::qWait(50);
        QVERIFY(!n.chainRunning());
        QVERIFY(!n.periodTimer()->isActive());
        QVERIFY(sink.balloons.isEmpty());
        QCOMPARE(m_dm->qGet_Info_New_Doc->param("P_USER_NAME").toString(), QString("untouched"));

        // Switched off while a chain runs: the rest of it is not counted.
        n.setDisplayTime(kDisplayMs);
        n.setPeriod(300000);
        // The first balloon is shown inside tick; the rest wait for their display times.
        n.tick();
        QCOMPARE(sink.titles(), QStringList{kNew});
        // Turning the period off mid-chain must end the chain at once, and the wait below proves
        // no later balloon arrives.
        n.setPeriod(0);
        QVERIFY(!n.chainRunning());
        QTest::qWait(kDisplayMs * 3);
        QCOMPARE(sink.titles(), QStringList{kNew});
    }

    void aTickDuringAChainIsSkipped()
    {
        BalloonRecorder sink;
        DocumentNotifications n(&sink);
        n.setDisplayTime(kDisplayMs);
        n.setPeriod(300000);
        QSignalSpy finished(&n, &DocumentNotifications::chainFinished);
        // The immediate second tick and the one halfway through the first display time are both
        // ignored, so exactly one chain finishes with the usual three balloons.
        n.tick();
        QVERIFY(n.chainRunning());
        n.tick();
        QTest::qWait(kDisplayMs / 2);
        n.tick();
        QVERIFY(finished.wait(5000));
        QTest::qWait(kDisplayMs * 3);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(sink.titles(), (QStringList{kNew, kDeadlines, kApproval}));
    }

    void aFailingCountIsLoggedAndSkipped()
    {
        ScriptedMessages messages;
        const QString sql = m_dm->qGet_Info_New_Doc->sql();
        // A query that fails on the server; the chain must log a warning naming the journal, drop
        // that balloon and go on with the others.
        m_dm->qGet_Info_New_Doc->setSql("SELECT P_COUNT_NEW_DOC FROM NO_SUCH_PROCEDURE(:P_USER_NAME)");
        BalloonRecorder sink;
        DocumentNotifications n(&sink);
        n.setDisplayTime(10);
        n.setPeriod(300000);
        // Two periods prove a failure does not stop later ticks.
        for (int period = 0; period < 2; ++period) {
            // Expected once per chain, as each run logs the failure once.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Журнал входящих документов"));
            runChain(n);
        }
        // Restored because the data module is shared with later tests.
        m_dm->qGet_Info_New_Doc->setSql(sql);
        QCOMPARE(sink.titles(), (QStringList{kDeadlines, kApproval, kDeadlines, kApproval}));
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    void closingStopsTheChain()
    {
        BalloonRecorder sink;
        // Made on the heap so it can be deleted after close, proving no pending step touches the
        // sink afterwards.
        auto *f = new MainWindow;
        f->show();
        f->m_notifications->setSink(&sink);
        f->m_notifications->setDisplayTime(kDisplayMs);
        f->m_notifications->tick();
        // Only the first balloon has arrived when tick returns.
        QCOMPARE(sink.balloons.size(), 1);
        f->close();
        QVERIFY(!f->m_notifications->chainRunning());
        QVERIFY(!f->m_notifications->periodTimer()->isActive());
        delete f;
        QTest::qWait(kDisplayMs * 3);
        QCOMPARE(sink.balloons.size(), 1);
    }

    // Each user's last balloon picks the journal: NOVIKOV has only new documents, SROKOV only a
    // past deadline, LINKOVA ends with approval.
    void aClickOpensTheJournal_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("employee");
        QTest::addColumn<QString>("lastTitle");
        QTest::addColumn<QString>("journal");
        QTest::newRow("new documents") << "NOVIKOV" << 79 << kNew << "Журнал входящих документов";
        QTest::newRow("deadlines") << "SROKOV" << 78 << kDeadlines << "Журнал входящих документов";
        QTest::newRow("approval") << "LINKOVA" << 77 << kApproval << "Журнал исходящих документов";
    }
    void aClickOpensTheJournal()
    {
        QFETCH(QString, user);
        QFETCH(int, employee);
        QFETCH(QString, lastTitle);
        QFETCH(QString, journal);
        m_dm->userName = user;
        ScriptedMessages messages;
        BalloonRecorder sink;
        MainWindow f;
        QCOMPARE(m_dm->userEmployeeId, employee);
        f.show();
        // Minimized first so the test can see the click restore the window.
        f.showMinimized();
        f.m_notifications->setSink(&sink);
        f.m_notifications->setDisplayTime(10);
        runChain(*f.m_notifications);
        QCOMPARE(sink.balloons.last().title, lastTitle);
        // Simulates a click on the last balloon shown.
        emit f.m_trayIcon->messageClicked();
        QVERIFY(!f.isMinimized());
        QCOMPARE(f.m_windowList->currentText(), journal);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        f.close();
    }

    // The data module is destroyed here, before the application objects are torn down.
    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestNotifications)
#include "test_notifications.moc"
