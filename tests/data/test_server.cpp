// Against a private Firebird server on loopback: authentication, roles as the
// server grants them, several connections, and a connection that is lost.
#include "core/data_module.h"
#include "core/workstation.h"
#include "fb/fb_statement.h"
#include "script/script_engine.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace kv::fb;

namespace {
// Hands every box to the scripted backend, and runs an action while the first question
// is on screen.
class OnQuestion final : public kv::platform::MessageBackend {
public:
    OnQuestion(kv::platform::ScriptedMessages &inner, std::function<void()> action)
        : m_inner(inner), m_action(std::move(action)), m_scope(this)
    {
    }
    void message(kv::platform::Messages::Kind kind, const QString &caption, const QString &text) override
    {
        m_inner.message(kind, caption, text);
    }
    kv::platform::Messages::Answer question(kv::platform::Messages::Kind kind, const QString &caption,
                                            const QString &text, kv::platform::Messages::Answer answer) override
    {
        if (auto action = std::exchange(m_action, {}))
            action();
        return m_inner.question(kind, caption, text, answer);
    }
    bool inputText(const QString &caption, const QString &prompt, QString &text) override
    {
        return m_inner.inputText(caption, prompt, text);
    }
    QString path(kv::platform::Messages::Kind kind, const QString &caption, const QString &dir,
                 const QString &filter, const QString &suffix) override
    {
        return m_inner.path(kind, caption, dir, filter, suffix);
    }

private:
    kv::platform::ScriptedMessages &m_inner;
    std::function<void()> m_action;
    kv::platform::ScopedMessageBackend m_scope;
};
} // namespace

class TestServer : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    kvtest::PrivateServer m_server;
    QString m_db;

    static void exec(Attachment &att, const QString &sql)
    {
        Transaction tr(att, Transaction::Kind::Update);
        Statement s(att, sql, Statement::Params::Raw);
        s.execute(tr);
        tr.commit();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        // A database of the program's own schema, opened through the server.
        m_db = kvtest::freshDatabase(m_env.root());
        Attachment att;
        att.attach(m_server.params(m_db));
        exec(att, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(30))");
        exec(att, "CREATE USER CLERK PASSWORD 'clerkpw'");
        exec(att, "GRANT \"ADMIN\" TO CLERK");
        exec(att, "GRANT SELECT ON T TO \"ADMIN\"");
    }

    void authenticationAndRoles()
    {
        Attachment bad;
        try {
            bad.attach(m_server.params(m_db, "CLERK", "wrong"));
            QFAIL("a wrong password must be refused");
        } catch (const Error &e) {
            QVERIFY(!e.connectionLost());
            QVERIFY(e.serverCode() != 0);
        }
        Attachment granted;
        granted.attach(m_server.params(m_db, "CLERK", "clerkpw", "Admin"));
        QCOMPARE(granted.currentRole(), QString("ADMIN"));
        Attachment refused;
        refused.attach(m_server.params(m_db, "CLERK", "clerkpw", "Resol"));
        QCOMPARE(refused.currentRole(), QString("NONE"));
    }

    // The start-up password comes from the installation's credentials file only when
    // the file and its folder are the user's alone; otherwise the user is told why.
    void startupCredentialsFile_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("refusal"); // empty: the password is taken
        QTest::newRow("private file") << "private" << "";
        QTest::newRow("with a user line") << "user line" << "";
        QTest::newRow("readable by others") << "readable" << "доступен не только владельцу";
        QTest::newRow("symbolic link") << "link" << "символическая ссылка";
        QTest::newRow("folder open to others") << "open folder" << "могут писать другие";
    }
    void startupCredentialsFile()
    {
        QFETCH(QString, layout);
        QFETCH(QString, refusal);
        const QString file = kv::data::StartupCredentials::credentialsFilePath();
        const QString folder = QFileInfo(file).path();
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString target = layout == "link" ? m_env.path("elsewhere-credentials") : file;
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(layout == "user line" ? "user=CLERK\n" : "") + "password=" + m_server.password().toUtf8() + "\n");
        f.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          (layout == "readable" ? QFileDevice::ReadOther : QFileDevice::Permissions()));
        if (layout == "link")
            QVERIFY(QFile::link(target, file));
        if (layout == "open folder")
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));

        const kv::data::StartupCredentials c = kv::data::StartupCredentials::load();
        QCOMPARE(c.user, QString("SYSDBA")); // the account is always SYSDBA
        m_env.writeSetup("127.0.0.1/" + QString::number(m_server.port()), m_db);
        kv::data::DataModule dm;
        kv::platform::ScriptedMessages msgs;
        if (refusal.isEmpty()) {
            QCOMPARE(c.password, m_server.password());
            QVERIFY(c.problem.isEmpty());
            dm.connectDb();
            QVERIFY(dm.connected());
        } else {
            QVERIFY(c.password.isEmpty());
            QVERIFY2(c.problem.contains(refusal) && c.problem.contains(file), qPrintable(c.problem));
            // The start-up connection shows why, and the server refuses the login.
            msgs.expect(kv::platform::Messages::Kind::Warning, c.problem);
            QVERIFY_THROWS_EXCEPTION(kv::data::DbError, dm.connectDb());
            QVERIFY(!dm.connected());
        }
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(folder).removeRecursively();
    }

    // The password from ISC_PASSWORD serves this process's connections and leaves the
    // environment, so that programs started from this one do not get it.
    void startupPasswordLeavesTheEnvironment()
    {
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        m_env.writeSetup("127.0.0.1/" + QString::number(m_server.port()), m_db);
        kv::data::DataModule dm;
        dm.connectDb();
        QVERIFY(dm.connected());
        QVERIFY(qgetenv("ISC_PASSWORD").isEmpty());
        dm.disconnectDb();
        dm.connectDb(); // a reconnect still has it
        QVERIFY(dm.connected());
        QCOMPARE(kv::data::StartupCredentials::load().password, m_server.password());
    }

    // The update runner's stored password goes only to the configured database: a script
    // that connects anywhere else gets no password.
    void storedPasswordStaysWithTheConfiguredDatabase()
    {
        const QString configured = m_server.databaseName(m_db);
        QString elsewhere = configured;
        elsewhere.replace("127.0.0.1/", "localhost/");
        QVERIFY(elsewhere != configured);
        for (const QString &target : {configured, elsewhere}) {
            kv::data::ScriptEngine engine;
            engine.setDefaultCredentials("SYSDBA", m_server.password(), configured);
            QStringList errors;
            kv::data::ScriptEngine::Callbacks cb;
            cb.error = [&](const QString &, const QString &error) {
                errors << error;
                return 1;
            };
            engine.setCallbacks(cb);
            engine.run("CONNECT '" + target + "';\nSELECT 1 FROM RDB$DATABASE;\n");
            if (target == configured)
                QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
            else
                QVERIFY2(errors.size() == 1 && errors.first().contains("password", Qt::CaseInsensitive),
                         qPrintable(errors.join('\n')));
        }
    }

    void concurrentWritersConflictAtOnce()
    {
        Attachment a, b;
        a.attach(m_server.params(m_db));
        b.attach(m_server.params(m_db));
        exec(a, "INSERT INTO T VALUES (1, 'x')");
        Transaction ta(a, Transaction::Kind::Update), tb(b, Transaction::Kind::Update);
        Statement ua(a, "UPDATE T SET S = 'a' WHERE ID = 1"), ub(b, "UPDATE T SET S = 'b' WHERE ID = 1");
        ua.execute(ta);
        try {
            ub.execute(tb);
            QFAIL("the second writer must fail at once");
        } catch (const Error &e) {
            QCOMPARE(e.sqlCode(), -913);
        }
        ta.commit();
    }

    void lostConnectionIsToldApart()
    {
        m_env.writeSetup("127.0.0.1/" + QString::number(m_server.port()), m_db);
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        kv::data::DataModule dm;
        dm.connectDb();
        qunsetenv("ISC_PASSWORD");
        QVERIFY(dm.connected());
        QVERIFY(dm.db.ping());
        QSignalSpy lost(&dm, &kv::data::DataModule::connectionLost);
        m_server.stop();
        bool thrown = false;
        try {
            kv::fb::Statement s(dm.db, "SELECT COUNT(*) FROM T");
            dm.guarded([&] { s.execute(dm.readTr()); });
        } catch (const kv::data::DbError &e) {
            thrown = true;
            QVERIFY2(e.connectionLost(), qPrintable(e.message()));
            QVERIFY(!e.message().startsWith("SQL код ошибки"));
        }
        QVERIFY(thrown);
        QCOMPARE(lost.count(), 1);
        QVERIFY(!dm.db.ping());
        dm.db.abandon();
    }

    // One outage: the link breaks under a master's cursor move (its details reopen) and
    // three counts; the flow asks once while the server is still down, two more calls fail
    // on the main thread while it asks and one on another thread, which waits for the
    // outcome. The server comes back, the shared datasets and an open list are reopened
    // (the list on its row), and nothing asks or reconnects again.
    void lostConnectionFlow()
    {
        QVERIFY(m_server.restart());
        {
            Attachment att;
            att.attach(m_server.params(m_db));
            // Outgoing documents (HARDOC 1) show in the card index and the outgoing list.
            for (int id : {101, 102, 103})
                exec(att, QString("INSERT INTO REGISTR (ID, NDOC, HARDOC) VALUES (%1, %1, 1)").arg(id));
        }
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        kv::data::DataModule dm;
        dm.restoreAttempts = 3;
        dm.restoreIntervalMs = 100;
        dm.connectDb();
        dm.openDatasets();
        // A list as its window keeps it open, on its second row.
        kv::data::Dataset *list = dm.dsSpisok_Isxod_Post;
        list->setParam("Cnt_Grid", 100);
        list->open();
        QVERIFY(list->recordCount() >= 3);
        QVERIFY(list->setCurrentRow(1));
        const QVariant listKey = list->fieldValue("ID");
        QVERIFY(dm.dsSpisok_all_post->recordCount() >= 3);
        QVERIFY(dm.dsSpisok_all_post->first());
        QSignalSpy lost(&dm, &kv::data::DataModule::connectionLost);
        QSignalSpy terminate(&dm, &kv::data::DataModule::terminateRequested);

        auto countFails = [&] {
            try {
                dm.Get_Info_New_Doc();
                return false;
            } catch (const kv::data::DbError &e) {
                return e.connectionLost(); // the windows show nothing for it
            }
        };
        auto breakLink = [&] {
            m_server.stop();
            dm.dsSpisok_all_post->next(); // the details of the current document reopen
            QVERIFY(countFails());
            QVERIFY(countFails());
            QVERIFY(countFails());
        };
        {
            kv::platform::ScriptedMessages msgs;
            msgs.expectQuestion(kv::platform::Messages::Answer::Yes, "Отсутствует соединение с БД! Повторить?",
                                kv::platform::Messages::Kind::WarningQuestion)
                .expect(kv::platform::Messages::Kind::Information, "Соединение восстановлено.");
            bool serverDownWhenAsked = false, duringFlowFailedSilently = false;
            bool workerLost = false, workerAfterOutcome = false;
            QSemaphore workerFailed;
            std::unique_ptr<QThread> worker;
            OnQuestion backend(msgs, [&] {
                serverDownWhenAsked = !m_server.running();
                duringFlowFailedSilently = countFails() && countFails();
                worker.reset(QThread::create([&] {
                    Attachment own;
                    try {
                        own.attach(m_server.params(m_db));
                    } catch (const Error &e) {
                        workerFailed.release();
                        workerLost = dm.handleError(e).connectionLost();
                        workerAfterOutcome = !dm.inOutage() && dm.connected();
                    }
                }));
                worker->start();
                QVERIFY(workerFailed.tryAcquire(1, 30000));
                QVERIFY(m_server.restart());
            });
            breakLink();
            QTRY_VERIFY2(msgs.pending() == 0, qPrintable(msgs.report()));
            QVERIFY(worker && worker->wait(30000));
            QVERIFY(!dm.inOutage());
            const auto *restored = dm.db.handle();
            // Nothing else is queued: no second question, the restored link stays.
            QTest::qWait(300);
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(msgs.shown().size(), 2);
            QCOMPARE(lost.count(), 1);
            QVERIFY(serverDownWhenAsked);
            QVERIFY(duringFlowFailedSilently);
            QVERIFY(workerLost);
            QVERIFY(workerAfterOutcome);
            QCOMPARE(dm.db.handle(), restored);
            QVERIFY(dm.db.ping());
            for (kv::data::Dataset *ds : {dm.dParams, dm.dMenu, dm.dsSpisok_all_post, dm.dsSp_Ispoln, dm.dsVid_Doc})
                QVERIFY2(ds->isActive(), qPrintable(ds->objectName()));
            QVERIFY(list->isActive());
            QCOMPARE(list->fieldValue("ID"), listKey);
            QCOMPARE(dm.programParameter("X"), QString());
            QCOMPARE(dm.Get_Info_New_Doc(), 0);
            QCOMPARE(terminate.count(), 0);
        }
        {
            // No: the program is asked to end.
            kv::platform::ScriptedMessages msgs;
            msgs.expectQuestion(kv::platform::Messages::Answer::No, "Отсутствует соединение с БД! Повторить?",
                                kv::platform::Messages::Kind::WarningQuestion);
            breakLink();
            QTRY_COMPARE(terminate.count(), 1);
            QTest::qWait(200);
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QVERIFY(!dm.inOutage());
        }
        qunsetenv("ISC_PASSWORD");
        QVERIFY(m_server.restart());
    }
};

QTEST_GUILESS_MAIN(TestServer)
#include "test_server.moc"
