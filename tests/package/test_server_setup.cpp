// The server set-up script and the scheduled backup, run against a private Firebird
// server rather than the system service: the first administrator connects with his
// role, the database has the schema of a freshly created one, a second run changes
// nothing, and a scheduled backup restores row for row.
#include "core/data_module.h"
#include "core/schema.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace kv::fb;

namespace {

const QString kSysdbaPassword = QStringLiteral("Kv-Setup-Sysdba-1");
const QString kAdminPassword = QStringLiteral("Kv-Setup-Admin-1");

struct Run {
    int code = -1;
    QString out;
};

Run runScript(const QString &script, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{script} + args);
    p.waitForFinished(180000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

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
    const QStringList tables = column(att, QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    for (const QString &t : tables) {
        Transaction tr(att, Transaction::Kind::Read);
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

const QString kObjects = QStringLiteral(
    "SELECT 'T ' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
    "UNION ALL SELECT 'P ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "UNION ALL SELECT 'R ' || TRIM(RDB$ROLE_NAME) FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "UNION ALL SELECT 'G ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY 1");

} // namespace

class TestServerSetup : public QObject {
    Q_OBJECT
    kvtest::TestEnv env;
    kvtest::PrivateServer server;
    QString script(const QString &name) const { return QStringLiteral(KV_SOURCE_ROOT "/scripts/") + name; }

private slots:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.lastError())); }

    void setUpTwiceThenBackUpAndRestore()
    {
        QTemporaryDir data;
        const QString host = QStringLiteral("127.0.0.1/%1").arg(server.port());
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("ISC_PASSWORD"));
        e.insert(QStringLiteral("KV_SYSDBA_CURRENT_PASSWORD"), server.password());
        e.insert(QStringLiteral("KV_SYSDBA_PASSWORD"), kSysdbaPassword);
        e.insert(QStringLiteral("KV_ADMIN_PASSWORD"), kAdminPassword);
        const QStringList args{QStringLiteral("--no-install"), QStringLiteral("--host"), host,
                               QStringLiteral("--data-dir"), data.path(), QStringLiteral("--schema"),
                               QStringLiteral(KV_SOURCE_ROOT "/data/schema")};

        const Run first = runScript(script(QStringLiteral("server-setup.sh")), args, e);
        QVERIFY2(first.code == 0, qPrintable(first.out));
        QVERIFY2(first.out.contains(QStringLiteral("Создан пользователь KVADMIN")), qPrintable(first.out));
        QVERIFY2(first.out.contains(QStringLiteral("Server=") + host), qPrintable(first.out));
        QVERIFY2(first.out.contains(QStringLiteral("DataBasePath=") + data.filePath(QStringLiteral("korvest.fdb"))),
                 qPrintable(first.out));

        // SYSDBA now has the administrator's password; the old one is refused.
        const QString path = data.filePath(QStringLiteral("korvest.fdb"));
        QVERIFY_THROWS_EXCEPTION(Error, { Attachment a; a.attach(server.params(path, "SYSDBA", server.password())); });

        // The first administrator works under the role ADMIN.
        {
            Attachment admin;
            admin.attach(server.params(path, QStringLiteral("KVADMIN"), kAdminPassword, QStringLiteral("Admin")));
            QCOMPARE(column(admin, QStringLiteral("SELECT CURRENT_ROLE FROM RDB$DATABASE")),
                     QStringList{QStringLiteral("ADMIN")});
            QCOMPARE(column(admin, QStringLiteral("SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'Ver_DB'")),
                     QStringList{QString::fromLatin1(kv::data::DataModule::RequiredVersion)});
        }
        // The schema is that of a database the program creates itself.
        {
            Attachment made, reference;
            made.attach(server.params(path, "SYSDBA", kSysdbaPassword));
            reference.attach(kvtest::embedded(kvtest::freshDatabase(env.root())));
            QCOMPARE(column(made, kObjects), column(reference, kObjects));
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
            kv::data::fillDemoData(att, 40);
        }
        QTemporaryDir backups;
        QProcessEnvironment b = QProcessEnvironment::systemEnvironment();
        b.insert(QStringLiteral("KV_BACKUP_DATABASE"), path);
        b.insert(QStringLiteral("KV_BACKUP_DIR"), backups.path());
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
        const QStringList kept = QDir(backups.path()).entryList({QStringLiteral("korvest-*.fbk")}, QDir::Files, QDir::Time);
        QCOMPARE(kept.size(), 2);
        // Each copy holds every document: readable by its owner alone.
        for (const QString &name : kept)
            QCOMPARE(QFile::permissions(QDir(backups.path()).filePath(name)) & 0x7777,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

        // The newest copy restores row for row.
        const QString restored = data.filePath(QStringLiteral("restored.fdb"));
        QProcess gbak;
        QProcessEnvironment g = b;
        gbak.setProcessEnvironment(g);
        gbak.setProcessChannelMode(QProcess::MergedChannels);
        gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-se"), host + QStringLiteral(":service_mgr"),
                                            QDir(backups.path()).filePath(kept.first()), restored});
        QVERIFY(gbak.waitForFinished(120000));
        QVERIFY2(gbak.exitCode() == 0, gbak.readAll().constData());
        Attachment original, copy;
        original.attach(server.params(path, "SYSDBA", kSysdbaPassword));
        copy.attach(server.params(restored, "SYSDBA", kSysdbaPassword));
        const QStringList rows = allRows(original);
        QVERIFY(rows.size() > 100);
        QCOMPARE(allRows(copy), rows);
    }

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
        const Run r = runScript(script(QStringLiteral("server-setup.sh")), QStringList{QStringLiteral("--no-install")} + args, e);
        QVERIFY(r.code != 0);
        QVERIFY2(r.out.contains(message), qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(TestServerSetup)
#include "test_server_setup.moc"
