// The service manager against a private server and the embedded engine: backup and
// restore with verbose output, the users of the security database, and the data
// module's BackupDB/RestoreDB driven through scripted dialogs.
#include "core/backup.h"
#include "core/data_module.h"
#include "fb/fb_services.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

#include <ibase.h>

using namespace kv::fb;
using kv::data::ServerLogin;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// Runs sql with Params::Raw in a transaction of its own and commits it, so each call's change is
// visible to later attachments.
void exec(Attachment &att, const QString &sql)
{
    Transaction tr(att, Transaction::Kind::Update);
    Statement s(att, sql, Statement::Params::Raw);
    s.execute(tr);
    tr.commit();
}

// Returns the first column of the first row, or a null QVariant when the query yields no row; the
// statement is closed before the commit.
QVariant scalar(Attachment &att, const QString &sql)
{
    Transaction tr(att, Transaction::Kind::Read);
    Statement s(att, sql);
    s.execute(tr);
    const QVariant v = s.fetch() ? s.value(0) : QVariant();
    s.close();
    tr.commit();
    return v;
}

// A small database: one table holding the rows given.
void createSmall(const ConnectParams &p, const QStringList &rows)
{
    // create makes a new database file; rows get IDs 1, 2, … in the order given, and each text is
    // pasted into the SQL between single quotes.
    Attachment att;
    att.create(p);
    exec(att, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(30))");
    for (int i = 0; i < rows.size(); ++i)
        exec(att, QString("INSERT INTO T VALUES (%1, '%2')").arg(i + 1).arg(rows[i]));
}

// Ordered by ID, so the list comes back in the order createSmall was given.
QStringList rowsOf(const ConnectParams &p)
{
    Attachment att;
    att.attach(p);
    Transaction tr(att, Transaction::Kind::Read);
    Statement s(att, "SELECT S FROM T ORDER BY ID");
    s.execute(tr);
    QStringList rows;
    while (s.fetch())
        rows << s.value(0).toString();
    s.close();
    tr.commit();
    return rows;
}

// Counts how often a login was asked for; when accept is false it leaves login untouched and
// returns false.
struct ScriptedLogin final : kv::data::ServiceLoginProvider {
    bool accept = true;
    ServerLogin answer;
    int asked = 0;
    bool ask(ServerLogin &login) override
    {
        ++asked;
        if (accept)
            login = answer;
        return accept;
    }
};

struct RecordingProgress final : kv::data::ServiceProgress {
    int begun = 0, ended = 0;
    bool canStop = false;
    QStringList lines;
    // With stopAfter 0 the first call sees lines.size() == 1, and 1 <= 0 is false, so the very
    // first line is answered with false.
    int stopAfter = -1; // answer false to this line (0-based); -1 never
    void begin(bool stoppable) override
    {
        ++begun;
        canStop = stoppable;
    }
    bool line(const QString &text) override
    {
        lines << text;
        return stopAfter < 0 || lines.size() <= stopAfter;
    }
    void end() override { ++ended; }
};

} // namespace

class TestServices : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    kvtest::PrivateServer m_server;
    QString m_runPath;

    // Service manager name on the private server's loopback port, in the host/port:service_mgr
    // form.
    QString serverService() const { return QString("127.0.0.1/%1:service_mgr").arg(m_server.port()); }
    ServerLogin serverLogin(const QString &password = {}) const
    {
        ServerLogin l;
        l.server = QString("127.0.0.1/%1").arg(m_server.port());
        l.protocol = "TCP";
        l.userName = "sysdba";
        // An empty argument means the server's real password; tests pass another to have the login
        // refused.
        l.password = password.isEmpty() ? m_server.password() : password;
        return l;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        m_runPath = m_env.path("run");
        QDir().mkpath(m_runPath);
    }

    void serviceNames_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("service");
        // Local drops the server, an empty server gives the bare service name, and NamedPipe still
        // uses the host: form.
        QTest::newRow("tcp") << "db.local" << "TCP" << "db.local:service_mgr";
        QTest::newRow("tcp with port") << "127.0.0.1/3055" << "TCP" << "127.0.0.1/3055:service_mgr";
        QTest::newRow("local ignores server") << "db.local" << "Local" << "service_mgr";
        QTest::newRow("empty server") << "" << "TCP" << "service_mgr";
        QTest::newRow("named pipe goes over tcp") << "db.local" << "NamedPipe" << "db.local:service_mgr";
    }
    void serviceNames()
    {
        QFETCH(QString, server);
        QFETCH(QString, protocol);
        QFETCH(QString, service);
        ServerLogin l;
        l.server = server;
        l.protocol = protocol;
        QCOMPARE(l.serviceName(), service);
    }

    void backupAndRestore_data()
    {
        QTest::addColumn<bool>("throughServer");
        QTest::newRow("server") << true;
        QTest::newRow("embedded") << false;
    }
    // Runs once through the private server with its password and once on the embedded engine with
    // an empty password.
    void backupAndRestore()
    {
        QFETCH(bool, throughServer);
        const QString tag = throughServer ? "srv" : "emb";
        const QString db = m_env.path(tag + "-src.fdb"), fbk = m_env.path(tag + ".fbk"),
                      copy = m_env.path(tag + "-copy.fdb");
        auto params = [&](const QString &path) {
            return throughServer ? m_server.params(path) : kvtest::embedded(path);
        };
        createSmall(params(db), {"первая", "вторая"});

        ServiceManager svc;
        if (throughServer)
            svc.attach(serverService(), "SYSDBA", m_server.password());
        else
            svc.attach("service_mgr", "SYSDBA", {});
        QStringList lines;
        // The callback answers true each time, so the whole verbose output is read.
        svc.backup(db, fbk, [&](const QString &l) { lines << l; return true; });
        QVERIFY(QFileInfo(fbk).size() > 0);
        // More than three gbak: lines shows the output is verbose, and some line mentions the
        // table T.
        QVERIFY2(lines.filter("gbak:").size() > 3, qPrintable(lines.join('\n')));
        QVERIFY(!lines.filter("T").isEmpty());

        lines.clear();
        // Page size 4096 and replace false; copy does not exist yet, so the restore is allowed.
        svc.restore(fbk, copy, 4096, false, [&](const QString &l) { lines << l; return true; });
        QVERIFY(!lines.isEmpty());
        QCOMPARE(rowsOf(params(copy)), QStringList({"первая", "вторая"}));
        {
            Attachment att;
            att.attach(params(copy));
            // Reading the page size back confirms the 4096 passed to restore took effect.
            QCOMPARE(scalar(att, "SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 4096);
        }

        // Without replace an existing file is refused; with it, overwritten.
        try {
            // copy now exists from the restore above, so this call must throw.
            svc.restore(fbk, copy, 4096, false);
            QFAIL("restoring over an existing database without replace must fail");
        } catch (const Error &e) {
            QVERIFY(!e.message().isEmpty());
        }
        svc.restore(fbk, copy, 4096, true);
        QCOMPARE(rowsOf(params(copy)).size(), 2);
    }

    void stoppingTheOutputEndsTheRun()
    {
        const QString db = m_env.path("stop.fdb");
        createSmall(m_server.params(db), {"x"});
        ServiceManager svc;
        svc.attach(serverService(), "SYSDBA", m_server.password());
        int seen = 0;
        // First line: seen becomes 1, answer true; second line: seen becomes 2, answer false, so
        // reading stops after two lines.
        svc.backup(db, m_env.path("stop.fbk"), [&](const QString &) { return ++seen < 2; });
        QCOMPARE(seen, 2);
        svc.detach();
        // The server is fine afterwards.
        svc.attach(serverService(), "SYSDBA", m_server.password());
        QVERIFY(!svc.listUsers().isEmpty());
    }

    // An action stopped before its output was read to the end keeps the attachment busy;
    // the next action on the same attachment waits for it (reading off what it still
    // has to say) instead of failing with "Service is currently busy".
    void anActionWaitsForTheOneBeforeIt()
    {
        const QString db = m_env.path("busy.fdb");
        createSmall(m_server.params(db), {"x"});
        ServiceManager svc;
        svc.attach(serverService(), "SYSDBA", m_server.password());
        int seen = 0;
        // Stopped after two lines without detaching, so the following actions share the still busy
        // attachment.
        svc.backup(db, m_env.path("busy.fbk"), [&](const QString &) { return ++seen < 2; });
        QCOMPARE(seen, 2);
        QVERIFY(!svc.listUsers().isEmpty());
        // Fields go name, first, middle, last name, followed by the password.
        svc.addUser({"busy_clerk", {}, {}, {}}, "pw");
        svc.deleteUser("BUSY_CLERK");
    }

    void serviceErrorsAreClear()
    {
        ServiceManager svc;
        try {
            svc.attach(serverService(), "SYSDBA", "wrong-password");
            QFAIL("a wrong password must be refused");
        } catch (const Error &e) {
            // isc_login is the login failure code from ibase.h.
            QCOMPARE(e.serverCode(), long(isc_login));
            QVERIFY2(e.message().contains("password"), qPrintable(e.message()));
            QVERIFY(!e.connectionLost());
        }
        // A refused attach leaves the manager unattached.
        QVERIFY(!svc.isAttached());

        svc.attach(serverService(), "SYSDBA", m_server.password());
        try {
            svc.backup(m_env.path("missing.fdb"), m_env.path("missing.fbk"));
            QFAIL("backing up a missing database must fail");
        } catch (const Error &e) {
            // The error for the missing database names its file.
            QVERIFY2(e.message().contains("missing.fdb"), qPrintable(e.message()));
        }
    }

    void userManagement()
    {
        ServiceManager svc;
        svc.attach(serverService(), "SYSDBA", m_server.password());
        // Returns an empty ServiceUser, with an empty name, when no listed user matches.
        auto find = [&](const QString &name) {
            for (const ServiceUser &u : svc.listUsers())
                if (u.name == name)
                    return u;
            return ServiceUser{};
        };

        svc.addUser({"clerk", "Пётр", "Ильич", "Щукин"}, "pw1");
        ServiceUser u = find("CLERK"); // unquoted names are kept upper-cased
        QCOMPARE(u.name, QString("CLERK"));
        QCOMPARE(u.firstName, QString("Пётр"));
        QCOMPARE(u.middleName, QString("Ильич"));
        QCOMPARE(u.lastName, QString("Щукин"));
        QVERIFY(!find("SYSDBA").name.isEmpty());

        const QString db = m_env.path("users.fdb");
        createSmall(m_server.params(db), {"a"});
        auto loginWorks = [&](const QString &password) {
            Attachment att;
            att.attach(m_server.params(db, "CLERK", password));
            // CURRENT_USER is compared after trimming.
            return scalar(att, "SELECT CURRENT_USER FROM RDB$DATABASE").toString().trimmed() == "CLERK";
        };
        QVERIFY(loginWorks("pw1"));

        // An empty middle name is read back as an empty string.
        svc.modifyUser({"CLERK", "Анна", "", "Ёлкина"}, "pw2");
        ServiceUser one;
        QVERIFY(svc.findUser("CLERK", &one));
        QCOMPARE(one.firstName, QString("Анна"));
        QCOMPARE(one.middleName, QString());
        QCOMPARE(one.lastName, QString("Ёлкина"));
        QVERIFY(loginWorks("pw2"));

        try {
            svc.addUser({"CLERK", {}, {}, {}}, "pw3");
            QFAIL("adding an existing user must fail");
        } catch (const Error &e) {
            QVERIFY(!e.message().isEmpty());
        }

        svc.deleteUser("CLERK");
        QVERIFY(find("CLERK").name.isEmpty());
        // findUser accepts nullptr when only existence matters.
        QVERIFY(!svc.findUser("CLERK", nullptr));
    }

    // ---- the data module's operations ----

    void backupDbThroughDialogs()
    {
        m_env.writeSetup(QString("127.0.0.1/%1").arg(m_server.port()), m_env.path("dm-backup.fdb"));
        createSmall(m_server.params(m_env.path("dm-backup.fdb")), {"строка"});
        kv::data::DataModule dm;
        dm.RunPath = m_runPath;
        // The current directory is moved away so the check at the end shows BackupDB makes RunPath
        // current again.
        QDir::setCurrent(m_env.root());

        ScriptedMessages msgs;
        const QString fbk = m_env.path("dm.fbk");
        // The save dialog is scripted to answer fbk; the text it was shown, checked below, is the
        // proposed name for today.
        msgs.expectPath(Messages::Kind::SaveFile, fbk);
        ScriptedLogin login;
        login.answer = serverLogin();
        RecordingProgress progress;
        QVERIFY(kv::data::BackupDB(dm, {login, progress}));

        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(msgs.shown().first().text, kv::data::proposedBackupName(QDate::currentDate()));
        // One login request, one begin and one end of progress for a single backup.
        QCOMPARE(login.asked, 1);
        QCOMPARE(progress.begun, 1);
        QCOMPARE(progress.ended, 1);
        QVERIFY(!progress.lines.filter("gbak:").isEmpty());
        QVERIFY(QFileInfo(fbk).size() > 0);
        // Every document is in it: the owner's alone.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(fbk).constData(), &st), 0);
        // 0600: read and write for the owner only.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(QDir::currentPath(), m_runPath);
    }

    void proposedName_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        // The day has no leading zero, the month two digits and the year four: 5 March 2024 gives
        // 5, 03, 2024.
        QTest::newRow("single digits") << QDate(2024, 3, 5) << "korvest5032024";
        QTest::newRow("double digits") << QDate(2023, 11, 28) << "korvest28112023";
    }
    void proposedName()
    {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(kv::data::proposedBackupName(day), name);
    }

    void restoreDbReplacesTheConnectedDatabase()
    {
        const QString db = m_env.path("dm-restore.fdb"), fbk = m_env.path("dm-restore.fbk");
        // The backup holds only this row; the row inserted after it must be gone once restored.
        createSmall(m_server.params(db), {"до копии"});
        {
            ServiceManager svc;
            svc.attach(serverService(), "SYSDBA", m_server.password());
            svc.backup(db, fbk);
        }
        m_env.writeSetup(QString("127.0.0.1/%1").arg(m_server.port()), db);
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        kv::data::DataModule dm;
        dm.RunPath = m_runPath;
        dm.connectDb();
        {
            kv::data::UnitOfWork work(dm);
            Statement ins(dm.db, "INSERT INTO T VALUES (2, 'после копии')");
            work.exec(ins);
            work.commit();
        }
        // Starts a read transaction and leaves it running during the restore.
        dm.readTr(); // a running read transaction must not keep the database in use

        ScriptedMessages msgs;
        msgs.expectPath(Messages::Kind::OpenFile, fbk);
        ScriptedLogin login;
        login.answer = serverLogin();
        RecordingProgress progress;
        QVERIFY(kv::data::RestoreDB(dm, {login, progress}));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(progress.ended, 1);
        QVERIFY(!progress.lines.isEmpty());
        // Closed completely: the caller reconnects.
        QVERIFY(!dm.connected());
        QVERIFY(!dm.readTransaction.isActive());
        QVERIFY(!dm.updateTransaction.isActive());
        QCOMPARE(QDir::currentPath(), m_runPath);

        dm.connectDb();
        qunsetenv("ISC_PASSWORD");
        Statement q(dm.db, "SELECT S FROM T ORDER BY ID");
        q.execute(dm.readTr());
        QVERIFY(q.fetch());
        QCOMPARE(q.value(0).toString(), QString("до копии"));
        QVERIFY(!q.fetch());
        q.close();
        // 4096 even though this test never passed a page size; RestoreDB chose it.
        QCOMPARE(scalar(dm.db, "SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 4096);
        dm.disconnectDb();
    }

    // Neither a backup nor a restore is offered a stop: the server would go on with
    // either. Asked to stop at their first line both run to their end; the backup is
    // whole and the restored database is usable at once.
    void backupAndRestoreRunToTheirEnd()
    {
        const QString db = m_env.path("dm-stop.fdb"), fbk = m_env.path("dm-stop.fbk");
        createSmall(m_server.params(db), {"одна", "две"});
        m_env.writeSetup(QString("127.0.0.1/%1").arg(m_server.port()), db);
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        kv::data::DataModule dm;
        dm.RunPath = m_runPath;
        ScriptedLogin login;
        login.answer = serverLogin();

        ScriptedMessages msgs;
        msgs.expectPath(Messages::Kind::SaveFile, fbk).expectPath(Messages::Kind::OpenFile, fbk);
        RecordingProgress backup;
        // Asks to stop at the first line; since the run is not stoppable, more than ten lines
        // still arrive.
        backup.stopAfter = 0;
        QVERIFY(kv::data::BackupDB(dm, {login, backup}));
        QVERIFY(!backup.canStop);
        QVERIFY(backup.lines.size() > 10);

        RecordingProgress restore;
        restore.stopAfter = 0;
        QVERIFY(kv::data::RestoreDB(dm, {login, restore}));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(!restore.canStop);
        QCOMPARE(restore.ended, 1);
        QVERIFY(restore.lines.size() > 10);
        dm.connectDb();
        qunsetenv("ISC_PASSWORD");
        // Both rows came back, so the restore ran to its end.
        QCOMPARE(scalar(dm.db, "SELECT COUNT(*) FROM T").toInt(), 2);
        dm.disconnectDb();
    }

    // Cancelling either dialog, or a refused login, leaves the files and the connection
    // as they were and RunPath current.
    void cancelLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<bool>("acceptLogin");
        QTest::addColumn<bool>("wrongPassword");
        // Columns: restore or backup, whether a file is chosen, whether the login is accepted,
        // whether its password is wrong.
        QTest::newRow("backup: file dialog cancelled") << false << false << true << false;
        QTest::newRow("backup: login cancelled") << false << true << false << false;
        QTest::newRow("backup: wrong password") << false << true << true << true;
        QTest::newRow("restore: file dialog cancelled") << true << false << true << false;
        QTest::newRow("restore: login cancelled") << true << true << false << false;
        QTest::newRow("restore: wrong password") << true << true << true << true;
    }
    void cancelLeavesEverythingAsItWas()
    {
        QFETCH(bool, restore);
        QFETCH(bool, chooseFile);
        QFETCH(bool, acceptLogin);
        QFETCH(bool, wrongPassword);
        const QString db = m_env.path("dm-cancel.fdb"), fbk = m_env.path("dm-cancel.fbk");
        // The database and its backup are made by the first row and reused by the later ones.
        if (!QFile::exists(db)) {
            createSmall(m_server.params(db), {"одна"});
            ServiceManager svc;
            svc.attach(serverService(), "SYSDBA", m_server.password());
            svc.backup(db, fbk);
        }
        // Kept so the check below shows the backup file was not rewritten.
        const QDateTime fbkTime = QFileInfo(fbk).lastModified();
        m_env.writeSetup(QString("127.0.0.1/%1").arg(m_server.port()), db);
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        kv::data::DataModule dm;
        dm.RunPath = m_runPath;
        dm.connectDb();
        qunsetenv("ISC_PASSWORD");
        // Moves away from RunPath so the last check shows it is made current again.
        QDir::setCurrent(m_env.root());

        ScriptedMessages msgs;
        // An empty path stands for a cancelled dialog.
        msgs.expectPath(restore ? Messages::Kind::OpenFile : Messages::Kind::SaveFile, chooseFile ? fbk : QString());
        ScriptedLogin login;
        login.accept = acceptLogin;
        login.answer = serverLogin(wrongPassword ? "wrong-password" : QString());
        RecordingProgress progress;
        bool done = true, thrown = false;
        try {
            // When the call throws, done keeps its initial true, which the check below allows.
            done = restore ? kv::data::RestoreDB(dm, {login, progress}) : kv::data::BackupDB(dm, {login, progress});
        } catch (const Error &e) {
            thrown = true;
            QCOMPARE(e.serverCode(), long(isc_login));
        }
        QCOMPARE(thrown, wrongPassword);
        QVERIFY(!done || thrown);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // The login is asked for only after a file was chosen.
        QCOMPARE(login.asked, chooseFile ? 1 : 0);
        // No run ever began: cancelling or a refused login comes before any service output.
        QCOMPARE(progress.begun, 0);
        QCOMPARE(QFileInfo(fbk).lastModified(), fbkTime);
        QVERIFY(dm.connected());
        // The data module's own connection still works and the database still holds its single
        // row.
        QCOMPARE(scalar(dm.db, "SELECT COUNT(*) FROM T").toInt(), 1);
        QCOMPARE(QDir::currentPath(), m_runPath);
        dm.disconnectDb();
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"
