// Against a private Firebird server on loopback: authentication, roles as the
// server grants them, several connections, and a connection that is lost.
#include "core/dm.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kv::fb;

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
        m_db = m_env.path("server.fdb");
        Attachment att;
        att.create(m_server.params(m_db));
        exec(att, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(30))");
        exec(att, "CREATE ROLE \"ADMIN\"");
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
        kv::data::TDM dm;
        dm.connectDb();
        qunsetenv("ISC_PASSWORD");
        QVERIFY(dm.connected());
        QVERIFY(dm.dbDolmar.ping());
        QSignalSpy lost(&dm, &kv::data::TDM::connectionLost);
        m_server.stop();
        bool thrown = false;
        try {
            kv::fb::Statement s(dm.dbDolmar, "SELECT COUNT(*) FROM T");
            dm.guarded([&] { s.execute(dm.readTr()); });
        } catch (const kv::data::DbError &e) {
            thrown = true;
            QVERIFY2(e.connectionLost(), qPrintable(e.message()));
            QVERIFY(!e.message().startsWith("SQL код ошибки"));
        }
        QVERIFY(thrown);
        QCOMPARE(lost.count(), 1);
        QVERIFY(!dm.dbDolmar.ping());
        dm.dbDolmar.abandon();
    }
};

QTEST_GUILESS_MAIN(TestServer)
#include "test_server.moc"
