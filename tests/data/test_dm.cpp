// The data module core: settings, credentials, parameters, the error handler and
// the unit of work, on a real database built from the schema scripts.
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "platform/registry.h"
#include "test_support.h"

#include <QFile>
#include <QtTest>

using namespace kv::data;

// Slots run in declaration order against the directories of m_env, and each slot that connects
// writes its own setup.ini first. A slot never depends on the setup the one before it left.
class TestDm : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

private slots:
    void settingsDefaultsAndDatabaseName()
    {
        // Removing setup.ini and pointing the per-user value LocalDataPath at the test's local
        // data directory makes load() fall back on its defaults. The comparisons that follow pin
        // those defaults down.
        QFile::remove(m_env.localData() + "/setup.ini");
        kv::platform::writeUserValue("LocalDataPath", m_env.localData());
        WorkstationSettings s = WorkstationSettings::load();
        QCOMPARE(s.server, QString("localhost"));
        QCOMPARE(s.dataBasePath, QString("\\."));
        QCOMPARE(s.recordLimit, 500);
        QCOMPARE(s.sema, QString("Dolmar"));
        // With the defaults, the database name joins server and path with a colon: "localhost" and
        // "\\." give "localhost:\\.".
        QCOMPARE(s.databaseName(), QString("localhost:\\."));

        // An empty server selects the embedded form. The extra text sets RecordLimit and adds a
        // [Programm] section with Sema, so values from both sections are read.
        m_env.writeSetup("", "/srv/base.fdb", "RecordLimit=70\n[Programm]\nSema=Other\n");
        s = WorkstationSettings::load();
        QCOMPARE(s.databaseName(), QString("/srv/base.fdb")); // embedded: the path alone
        QCOMPARE(s.recordLimit, 70);
        QCOMPARE(s.sema, QString("Other"));
        // The static overload joins any server and path the same way: "db.local" and "/x.fdb" give
        // "db.local:/x.fdb".
        QCOMPARE(WorkstationSettings::databaseName("db.local", "/x.fdb"), QString("db.local:/x.fdb"));
    }

    void startupCredentials()
    {
        const QString file = StartupCredentials::credentialsFilePath();
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("password=s3cret\n");
        f.close();
        // ReadOther makes the file readable by others. load() is expected to refuse such a file,
        // leaving password empty and putting the reason in problem.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        StartupCredentials c = StartupCredentials::load();
        QVERIFY(c.password.isEmpty());
        QVERIFY(!c.problem.isEmpty());
        // Owner-only permissions make the same file acceptable.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(StartupCredentials::load().password, QString("s3cret"));
        // ISC_PASSWORD in the environment wins over the file. It is unset again so it cannot reach
        // a later slot.
        qputenv("ISC_PASSWORD", "fromenv");
        QCOMPARE(StartupCredentials::load().password, QString("fromenv"));
        qunsetenv("ISC_PASSWORD");
        QFile::remove(file);
    }

    // Each row pairs a stored database version with whether an update is needed. The "equal" row
    // shows the program's own version is 3.4.5: versions at or above it need none, while lower
    // ones and an empty string do.
    void versionComparison_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("update");
        QTest::newRow("equal") << "3.4.5" << false;
        QTest::newRow("3.4.6") << "3.4.6" << false;
        QTest::newRow("3.5") << "3.5" << false;
        QTest::newRow("3.4.4") << "3.4.4" << true;
        // A part-by-part numeric comparison would put 3.10 above 3.4.5, but needsUpdate is
        // expected to treat it as lower.
        QTest::newRow("3.10 sorts below") << "3.10" << true;
        QTest::newRow("3") << "3" << true;
        QTest::newRow("empty") << "" << true;
    }
    void versionComparison()
    {
        QFETCH(QString, stored);
        QFETCH(bool, update);
        QCOMPARE(DataModule::needsUpdate(stored), update);
    }

    void parametersAndErrorHandler()
    {
        // A fresh database built from the schema scripts, named in setup.ini with no server so it
        // is opened embedded.
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        DataModule dm;
        dm.connectDb();
        QVERIFY(dm.connected());
        QCOMPARE(dm.userName, QString("SYSDBA"));
        QCOMPARE(dm.roleName, QString("SYSDBA"));
        // An unknown parameter name gives a null string rather than an exception.
        QCOMPARE(dm.programParameter("Ver_DB"), QString("3.4.5"));
        QCOMPARE(dm.programParameter("No_Such_Param"), QString());
        dm.openDatasets();
        QVERIFY(dm.dParams->isActive());

        // A failing statement inside a unit of work: rolled back, three-line text, real codes.
        try {
            // The first statement succeeds and the second fails, so the catch checks that the
            // exception left updateTransaction inactive and that the first update did not survive.
            UnitOfWork uow(dm);
            kv::fb::Statement ok(dm.db, "UPDATE PARAMS SET VALUE_PARAM = 'changed' WHERE NAME = 'INN'");
            uow.exec(ok);
            // Inserting a copy of an existing row is expected to fail on the server, so the error
            // carries the server's own codes rather than client ones.
            kv::fb::Statement bad(dm.db, "INSERT INTO PARAMS (ID, NAME) SELECT FIRST 1 ID, NAME FROM PARAMS");
            uow.exec(bad);
            uow.commit();
            QFAIL("expected an error");
        } catch (const DbError &e) {
            QVERIFY(!dm.updateTransaction.isActive());
            // The message is three lines, each ending in CRLF, so splitting gives four parts with
            // an empty last part.
            const QStringList lines = e.message().split("\r\n");
            QCOMPARE(lines.size(), 4);
            QCOMPARE(lines[0], QString("SQL код ошибки - %1").arg(e.sqlCode()));
            QCOMPARE(lines[1], QString("Server error code - %1").arg(e.serverCode()));
            QVERIFY(lines[2].startsWith("Содержание ошибки - "));
            QVERIFY(e.sqlCode() < 0);
            QVERIFY(e.serverCode() > 335544000L);
            QCOMPARE(lines[3], QString());
        }
        QVERIFY(dm.programParameter("INN") != "changed");

        // Committed work stays.
        {
            // The same path with commit keeps the change. The named parameter :V is bound before
            // exec.
            UnitOfWork uow(dm);
            kv::fb::Statement st(dm.db, "UPDATE PARAMS SET VALUE_PARAM = :V WHERE NAME = 'INN'");
            st.setParam("V", "7700000000");
            uow.exec(st);
            uow.commit();
        }
        QCOMPARE(dm.programParameter("INN"), QString("7700000000"));
    }
};

QTEST_GUILESS_MAIN(TestDm)
#include "test_dm.moc"
