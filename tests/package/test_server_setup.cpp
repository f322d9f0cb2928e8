// The server set-up script and the scheduled backup, run against a private Firebird
// server rather than the system service: the first administrator connects with his
// role, the database has the schema, the calendar and the starting reference books of
// one the program makes, the workstations are told the machine's name, a second run
// changes nothing, and a scheduled backup restores row for row. Without a server the
// script says so instead of blaming the password.
#include "core/data_module.h"
#include "core/schema.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kv::fb;

namespace {

const QString kSysdbaPassword = QStringLiteral("Kv-Setup-Sysdba-1");
const QString kAdminPassword = QStringLiteral("Kv-Setup-Admin-1");

struct Run {
    int code = -1;
    QString out;
};

// Runs a script under bash with the given environment and waits up to three minutes. Stdout and
// stderr are merged, so checks on the output see error messages too. A crash reports -1 instead of
// an exit code, so a crash never passes as success.
Run runScript(const QString &script, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{script} + args);
    p.waitForFinished(180000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Returns the first column of every row, read in its own read-only transaction. Values are trimmed
// so that blank-padded CHAR values, such as system-table names, compare equal between databases.
QStringList column(Attachment &att, const QString &sql)
{
    Transaction tr(att, Transaction::Kind::Read);
    Statement s(att, sql);
    s.execute(tr);
    QStringList out;
    while (s.fetch())
        out << s.value(0).toString().trimmed();
    s.close();
    tr.commit();
    return out;
}

// Every row of every user table as text, table by table.
QStringList allRows(Attachment &att)
{
    QStringList rows;
    // Only user tables are listed: system relations and views are excluded, because a view's rows
    // come from its tables.
    const QStringList tables = column(att, QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    for (const QString &t : tables) {
        Transaction tr(att, Transaction::Kind::Read);
        // ORDER BY 1 sorts each table by its first column, so two databases holding the same data
        // list their rows in the same order.
        Statement s(att, QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t));
        s.execute(tr);
        while (s.fetch()) {
            QStringList cells;
            for (int i = 0; i < s.columnCount(); ++i)
                cells << (s.column(i).isBlob() ? QStringLiteral("<blob>") : s.value(i).toString());
            rows << t + u'|' + cells.join(u'|');
        }
        s.close();
        tr.commit();
    }
    return rows;
}

// Every user table or view, procedure, role and generator, each tagged with a letter for its kind.
// Only names are compared, not definitions, so two databases match when they hold the same set of
// objects.
const QString kObjects = QStringLiteral(
    "SELECT 'T ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
    "UNION ALL SELECT 'P ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "UNION ALL SELECT 'R ' || TRIM(RDB$ROLE_NAME) FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "UNION ALL SELECT 'G ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY 1");

// The rows a new organisation's database starts with besides the schema's own.
const QStringList kStartingRows = {
    QStringLiteral("SELECT DAT || ' ' || COALESCE(NOTE, '') FROM NON_WORKING_DAYS ORDER BY DAT"),
    QStringLiteral("SELECT ID || ' ' || NAIM FROM VID_DOC ORDER BY ID"),
    QStringLiteral("SELECT ID || ' ' || NAIM FROM VID_POST ORDER BY ID"),
    QStringLiteral("SELECT ID || ' ' || NAIM FROM SP_RESOL ORDER BY ID"),
    QStringLiteral("SELECT ID || ' ' || NAIM FROM SP_DOLGNOST ORDER BY ID"),
    QStringLiteral("SELECT ID || ' ' || NAIM || ' ' || SUMM FROM SP_MARK ORDER BY ID"),
    QStringLiteral("SELECT COUNT(*) FROM SP_ISPOLN"),
    QStringLiteral("SELECT COUNT(*) FROM SP_ADRESAT"),
    QStringLiteral("SELECT COUNT(*) FROM SP_PODRAZDELEN"),
    QStringLiteral("SELECT COUNT(*) FROM REGISTR"),
};
// Each query's rows are followed by a "--" marker, so a row that moves from one query's result
// into the next makes the lists differ.
QStringList startingRows(Attachment &att)
{
    QStringList out;
    for (const QString &sql : kStartingRows)
        out << column(att, sql) << QStringLiteral("--");
    return out;
}

} // namespace

class TestServerSetup : public QObject {
    Q_OBJECT
    kvtest::TestEnv env;
    // Started once for the whole class in initTestCase; every case connects to this server by its
    // port.
    kvtest::PrivateServer server;
    QString script(const QString &name) const { return QStringLiteral(KV_SOURCE_ROOT "/scripts/") + name; }

private slots:
    // Without a running server no case can work, so a start failure stops the run and shows the
    // server's own error.
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.lastError())); }

    void setUpTwiceThenBackUpAndRestore()
    {
        QTemporaryDir data;
        // Firebird's host/port form, aimed at the private server's port rather than the default
        // one.
        const QString host = QStringLiteral("127.0.0.1/%1").arg(server.port());
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // An inherited ISC_PASSWORD must not reach the script, so the only passwords it gets are
        // the ones set below.
        e.remove(QStringLiteral("ISC_PASSWORD"));
        // The server's own password is given as SYSDBA's current one; the script is told to change
        // it to kSysdbaPassword.
        e.insert(QStringLiteral("KV_SYSDBA_CURRENT_PASSWORD"), server.password());
        e.insert(QStringLiteral("KV_SYSDBA_PASSWORD"), kSysdbaPassword);
        e.insert(QStringLiteral("KV_ADMIN_PASSWORD"), kAdminPassword);
        const QStringList args{QStringLiteral("--no-install"), QStringLiteral("--host"), host,
                               QStringLiteral("--data-dir"), data.path(), QStringLiteral("--schema"),
                               QStringLiteral(KV_SOURCE_ROOT "/data/schema")};

        const Run first = runScript(script(QStringLiteral("server-setup.sh")), args, e);
        QVERIFY2(first.code == 0, qPrintable(first.out));
        QVERIFY2(first.out.contains(QStringLiteral("Создан пользователь KVADMIN")), qPrintable(first.out));
        // The workstations are given this machine's name, never the loopback address.
        QVERIFY2(first.out.contains(QStringLiteral("Server=%1/%2\n").arg(QSysInfo::machineHostName()).arg(server.port())),
                 qPrintable(first.out));
        // Checked separately because a loopback line would also fail the positive check above, and
        // this message names the exact fault.
        QVERIFY2(!first.out.contains(QStringLiteral("Server=127.0.0.1")), qPrintable(first.out));
        QVERIFY2(first.out.contains(QStringLiteral("DataBasePath=") + data.filePath(QStringLiteral("korvest.fdb"))),
                 qPrintable(first.out));

        // SYSDBA now has the administrator's password; the old one is refused.
        const QString path = data.filePath(QStringLiteral("korvest.fdb"));
        // The attach must throw, which proves SYSDBA's password really changed.
        QVERIFY_THROWS_EXCEPTION(Error, { Attachment a; a.attach(server.params(path, "SYSDBA", server.password())); });

        // The first administrator works under the role ADMIN.
        {
            Attachment admin;
            // The role is given in mixed case; CURRENT_ROLE reports it as ADMIN, the normal form
            // of an unquoted name.
            admin.attach(server.params(path, QStringLiteral("KVADMIN"), kAdminPassword, QStringLiteral("Admin")));
            QCOMPARE(column(admin, QStringLiteral("SELECT CURRENT_ROLE FROM RDB$DATABASE")),
                     QStringList{QStringLiteral("ADMIN")});
            // The database's recorded version must equal the one the program requires, or the
            // program would refuse to open it.
            QCOMPARE(column(admin, QStringLiteral("SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'Ver_DB'")),
                     QStringList{QString::fromLatin1(kv::data::DataModule::RequiredVersion)});
        }
        // The schema is that of a database the program creates itself.
        {
            Attachment made, reference;
            made.attach(server.params(path, "SYSDBA", kSysdbaPassword));
            // The reference is a database the program makes itself, as an embedded file under the
            // test root.
            reference.attach(kvtest::embedded(kvtest::freshDatabase(env.root())));
            QCOMPARE(column(made, kObjects), column(reference, kObjects));
            // ... with its calendar, and the starting books, which the program's own
            // script gives a database (the demo starts from them too).
            kv::data::runScriptFile(reference, kv::data::startingBooksScript());
            const QStringList rows = startingRows(made);
            QCOMPARE(rows, startingRows(reference));
            // Guards against both lists being equally empty: VID_DOC row 1 must be present.
            QVERIFY(rows.contains(QStringLiteral("1 Письмо")));
        }

        // A second run finds everything as asked.
        e.remove(QStringLiteral("KV_SYSDBA_CURRENT_PASSWORD"));
        const Run second = runScript(script(QStringLiteral("server-setup.sh")), args, e);
        QVERIFY2(second.code == 0, qPrintable(second.out));
        QVERIFY2(second.out.contains(QStringLiteral("Изменений нет")), qPrintable(second.out));

        // Some documents, then the scheduled backup three times keeping two copies.
        {
            Attachment att;
            att.attach(server.params(path, "SYSDBA", kSysdbaPassword));
            // Data is added after set-up so that the backups have documents to carry and the row
            // check below is not trivial.
            kv::data::fillDemoData(att, 40);
        }
        QTemporaryDir backups;
        QProcessEnvironment b = QProcessEnvironment::systemEnvironment();
        b.insert(QStringLiteral("KV_BACKUP_DATABASE"), path);
        b.insert(QStringLiteral("KV_BACKUP_DIR"), backups.path());
        // With three runs and a limit of two, the oldest copy must be removed.
        b.insert(QStringLiteral("KV_BACKUP_KEEP"), QStringLiteral("2"));
        b.insert(QStringLiteral("KV_BACKUP_HOST"), host);
        b.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        b.insert(QStringLiteral("ISC_PASSWORD"), kSysdbaPassword);
        for (int i = 0; i < 3; ++i) {
            if (i)
                QTest::qWait(1100); // the file names carry the second
            const Run r = runScript(script(QStringLiteral("scheduled-backup.sh")), {}, b);
            QVERIFY2(r.code == 0, qPrintable(r.out));
        }
        // QDir::Time sorts newest first, so kept.first() is the latest copy.
        const QStringList kept = QDir(backups.path()).entryList({QStringLiteral("korvest-*.fbk")}, QDir::Files, QDir::Time);
        QCOMPARE(kept.size(), 2);
        // Each copy holds every document: readable by its owner alone.
        for (const QString &name : kept)
            QCOMPARE(QFile::permissions(QDir(backups.path()).filePath(name)) & 0x7777,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

        // The newest copy restores row for row.
        const QString restored = data.filePath(QStringLiteral("restored.fdb"));
        QProcess gbak;
        // gbak inherits ISC_USER and ISC_PASSWORD from the backup environment, so it logs in as
        // SYSDBA.
        QProcessEnvironment g = b;
        gbak.setProcessEnvironment(g);
        gbak.setProcessChannelMode(QProcess::MergedChannels);
        // -c creates a new database from the backup; -se runs the restore through the server's
        // service manager at the same host and port.
        gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-se"), host + QStringLiteral(":service_mgr"),
                                            QDir(backups.path()).filePath(kept.first()), restored});
        QVERIFY(gbak.waitForFinished(120000));
        QVERIFY2(gbak.exitCode() == 0, gbak.readAll().constData());
        Attachment original, copy;
        original.attach(server.params(path, "SYSDBA", kSysdbaPassword));
        copy.attach(server.params(restored, "SYSDBA", kSysdbaPassword));
        const QStringList rows = allRows(original);
        // More than 100 rows ensures the demo data really made it into the comparison.
        QVERIFY(rows.size() > 100);
        QCOMPARE(allRows(copy), rows);
    }

    // --no-books leaves a new database's books empty; --books fills them later, once.
    void booksSkippedThenFilled()
    {
        QTemporaryDir data;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("ISC_PASSWORD"));
        // SYSDBA's password, whether or not an earlier case has set it already.
        e.insert(QStringLiteral("KV_SYSDBA_CURRENT_PASSWORD"), server.password());
        e.insert(QStringLiteral("KV_SYSDBA_PASSWORD"), kSysdbaPassword);
        e.insert(QStringLiteral("KV_ADMIN_PASSWORD"), kAdminPassword);
        const QStringList args{QStringLiteral("--no-install"), QStringLiteral("--host"),
                               QStringLiteral("127.0.0.1/%1").arg(server.port()), QStringLiteral("--data-dir"),
                               data.path(), QStringLiteral("--schema"), QStringLiteral(KV_SOURCE_ROOT "/data/schema")};
        const QString path = data.filePath(QStringLiteral("korvest.fdb"));
        // Counts VID_DOC rows as text, read over a fresh attachment, so each check sees the
        // committed state after a script run.
        auto kinds = [&] {
            Attachment att;
            att.attach(server.params(path, "SYSDBA", kSysdbaPassword));
            return column(att, QStringLiteral("SELECT COUNT(*) FROM VID_DOC")).value(0);
        };

        const Run skipped = runScript(script(QStringLiteral("server-setup.sh")), args + QStringList{QStringLiteral("--no-books")}, e);
        QVERIFY2(skipped.code == 0, qPrintable(skipped.out));
        // The message announcing filled books must be absent when --no-books is given.
        QVERIFY2(!skipped.out.contains(QStringLiteral("Справочники заполнены")), qPrintable(skipped.out));
        QCOMPARE(kinds(), QStringLiteral("0"));

        const Run filled = runScript(script(QStringLiteral("server-setup.sh")), args + QStringList{QStringLiteral("--books")}, e);
        QVERIFY2(filled.code == 0, qPrintable(filled.out));
        QVERIFY2(filled.out.contains(QStringLiteral("Справочники заполнены")), qPrintable(filled.out));
        // --books on an existing database fills the books; the test expects 20 VID_DOC rows.
        QCOMPARE(kinds(), QStringLiteral("20"));

        // A second --books run must report no changes and leave the count at 20, so books are
        // never inserted twice.
        const Run again = runScript(script(QStringLiteral("server-setup.sh")), args + QStringList{QStringLiteral("--books")}, e);
        QVERIFY2(again.code == 0, qPrintable(again.out));
        QVERIFY2(again.out.contains(QStringLiteral("Изменений нет")), qPrintable(again.out));
        QCOMPARE(kinds(), QStringLiteral("20"));
    }

    // No server at the address: said plainly, before any password is tried.
    void noServerIsSaidPlainly()
    {
        // A loopback port that was free a moment ago and has nobody listening.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Binding to port 0 lets the kernel pick a free loopback port. getsockname reads the port
        // back, and closing the socket without listen leaves nothing answering there.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        ::close(fd);
        // The port is in network byte order and is converted before use in the host string.
        const int closed = ntohs(a.sin_port);
        QTemporaryDir data;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // No current SYSDBA password and no schema are given; the script must stop at the
        // connection before it needs either.
        e.insert(QStringLiteral("KV_SYSDBA_PASSWORD"), kSysdbaPassword);
        e.insert(QStringLiteral("KV_ADMIN_PASSWORD"), kAdminPassword);
        const Run r = runScript(script(QStringLiteral("server-setup.sh")),
                                {QStringLiteral("--no-install"), QStringLiteral("--host"),
                                 QStringLiteral("127.0.0.1/%1").arg(closed), QStringLiteral("--data-dir"), data.path()},
                                e);
        QVERIFY(r.code != 0);
        QVERIFY2(r.out.contains(QStringLiteral("не отвечает: он не запущен")), qPrintable(r.out));
        // The output must not mention the password at all, so the user is not sent to check the
        // wrong thing.
        QVERIFY2(!r.out.contains(QStringLiteral("пароль")), qPrintable(r.out));
    }

    // Each row pairs bad arguments with words the refusal must contain. The rows cover a name with
    // a semicolon and a space, a file name that climbs out of the directory with "..", and an
    // unknown option.
    void refusesBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("admin name") << QStringList{QStringLiteral("--admin-user"), QStringLiteral("x; drop")}
                                    << QStringLiteral("имя администратора");
        QTest::newRow("database name") << QStringList{QStringLiteral("--database"), QStringLiteral("../etc/x.fdb")}
                                       << QStringLiteral("имя файла базы данных");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")}
                                        << QStringLiteral("Неизвестный параметр");
    }
    void refusesBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KV_SYSDBA_PASSWORD"), kSysdbaPassword);
        e.insert(QStringLiteral("KV_ADMIN_PASSWORD"), kAdminPassword);
        // --no-install comes first in every case, and the test only needs a non-zero exit and the
        // expected message.
        const Run r = runScript(script(QStringLiteral("server-setup.sh")), QStringList{QStringLiteral("--no-install")} + args, e);
        QVERIFY(r.code != 0);
        QVERIFY2(r.out.contains(message), qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(TestServerSetup)
#include "test_server_setup.moc"
