// Roles and employee links of database users on a real database: GRANT and REVOKE of
// the four program roles with quoted names, links checked on the server, unlink by key.
#include "core/data_module.h"
#include "fb/fb_error.h"
#include "fb/fb_statement.h"
#include "test_support.h"
#include "user_roles.h"

#include <QtTest>

using namespace kv::admin;

class TestUserRoles : public QObject {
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

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (91, 'Сидоров', 'С.С.')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (92, 'Сидоров', 'С.С.')");
    }

    void grantRevokeGrant()
    {
        setRoleGranted(*m_dm, "CLERK1", "RESOL", true);
        setRoleGranted(*m_dm, "CLERK1", "ADMIN", true);
        setRoleGranted(*m_dm, "CLERK1", "RESOL", false);
        setRoleGranted(*m_dm, "CLERK1", "SECRETAR", true);
        QCOMPARE(grantedRoles(*m_dm, "CLERK1"), QStringList({"ADMIN", "SECRETAR"}));
        QCOMPARE(grantedRoles(*m_dm, "NOBODY"), QStringList());
    }

    void refusesForeignRolesAndKeepsNamesQuoted()
    {
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, setRoleGranted(*m_dm, "CLERK1", "RDB$ADMIN", true));
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, setRoleGranted(*m_dm, "", "USER", true));
        // A name with a quote and a statement in it stays one identifier.
        const QString odd = "X\" TO PUBLIC; --";
        setRoleGranted(*m_dm, odd, "USER", true);
        QCOMPARE(grantedRoles(*m_dm, odd), QStringList({"USER"}));
        QCOMPARE(grantedRoles(*m_dm, "PUBLIC"), QStringList());
        QCOMPARE(quotedIdentifier("a\"b"), QString("\"a\"\"b\""));
    }

    void linksOneEmployeeAndUnlinksByKey()
    {
        linkEmployee(*m_dm, "CLERK1", 92);
        QCOMPARE(linkedEmployee(*m_dm, "CLERK1").toLongLong(), 92);
        // A second employee for the same login is refused by the check on the server.
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, linkEmployee(*m_dm, "CLERK1", 91));
        // Same full name as 92: unlinking touches only the linked one.
        unlinkEmployee(*m_dm, "CLERK1");
        QVERIFY(!linkedEmployee(*m_dm, "CLERK1").isValid());
        linkEmployee(*m_dm, "CLERK1", 91);
        QCOMPARE(linkedEmployee(*m_dm, "CLERK1").toLongLong(), 91);
        unlinkEmployee(*m_dm, "NOBODY");
        QCOMPARE(linkedEmployee(*m_dm, "CLERK1").toLongLong(), 91);
    }
};

QTEST_MAIN(TestUserRoles)
#include "test_user_roles.moc"
