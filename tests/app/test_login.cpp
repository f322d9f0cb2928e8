// The login of a user under his own name and role against a private server: the
// dialog and its settings, the role the server really gave, what each role may do,
// and the start of a workstation that has no start-up credentials.
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "login_dialog.h"
#include "menu_commands.h"
#include "params_window.h"
#include "counter_dialog.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "startup.h"
#include "test_support.h"
#include "users_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include "core/workstation.h"
#include <QCheckBox>
#include <QtTest>

using kv::data::DataModule;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {
// The login dialog answered as a user would: the fields filled, then OK.
struct Answer {
    QString user, password, role; // role: the key, empty for none
    bool accept = true;
};
void answerLogin(const Answer &a)
{
    LoginDialog::setExecHook([a](LoginDialog &d) {
        if (!a.accept)
            return int(QDialog::Rejected);
        d.m_login->setText(a.user);
        d.m_password->setText(a.password);
        d.m_role->setCurrentIndex(a.role.isEmpty() ? -1 : d.m_role->findData(a.role));
        d.accept();
        return d.result();
    });
}
struct NoServerLogin final : kv::data::ServiceLoginProvider {
    bool ask(kv::data::ServerLogin &) override { return false; }
};
} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    kvtest::PrivateServer m_server;
    QString m_db, m_serverName;

    void exec(kv::fb::Attachment &att, const QString &sql)
    {
        kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
        kv::fb::Statement s(att, sql, kv::fb::Statement::Params::Raw);
        s.execute(tr);
        tr.commit();
    }
    QString iniValue(const QString &section, const QString &key)
    {
        return kv::platform::IniFile(m_env.localData() + "/setup.ini").readString(section, key);
    }
    // Runs one statement on the data module's connection; the server's refusal as text.
    static QString tryStatement(DataModule &dm, const QString &sql)
    {
        try {
            kv::data::UnitOfWork uow(dm);
            kv::fb::Statement s(dm.db, sql, kv::fb::Statement::Params::Raw);
            uow.exec(s);
            uow.commit();
            return {};
        } catch (const kv::fb::Error &e) {
            return e.message().isEmpty() ? QStringLiteral("refused") : e.message();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        m_db = kvtest::freshDatabase(m_env.root());
        m_serverName = "127.0.0.1/" + QString::number(m_server.port());
        kv::fb::Attachment att;
        att.attach(m_server.params(m_db));
        for (const char *u : {"ADM", "RES", "SEC", "USR", "NOROLE"})
            exec(att, QString("CREATE USER %1 PASSWORD 'pw%1'").arg(u));
        exec(att, "GRANT \"ADMIN\" TO ADM");
        exec(att, "GRANT \"RESOL\" TO RES");
        exec(att, "GRANT \"SECRETAR\" TO SEC");
        exec(att, "GRANT \"USER\" TO USR");
    }
    void cleanup() { LoginDialog::setExecHook({}); }

    // The dialog reads setup.ini, and OK writes it back (never the password).
    void dialogSettings()
    {
        m_env.writeSetup(m_serverName, m_db, "[user]\nLogin=SEC\nRule=Nobody\n");
        DataModule dm;
        {
            LoginDialog d(dm);
            QCOMPARE(d.windowTitle(), QString("Установка соединения с БД"));
            QCOMPARE(d.m_server->text(), m_serverName);
            QCOMPARE(d.m_database->text(), m_db);
            QCOMPARE(dm.DataBasePath, m_db);
            QCOMPARE(d.m_login->text(), QString("SEC"));
            QCOMPARE(d.m_role->currentIndex(), -1); // Rule names none of the four roles
            QCOMPARE(d.m_password->echoMode(), QLineEdit::Password);
            QCOMPARE(d.m_version->text(), QString("Версия 3.4.5"));
            QStringList shown;
            for (int i = 0; i < d.m_role->count(); ++i)
                shown << d.m_role->itemText(i);
            QCOMPARE(shown, QStringList({"Администратор", "Автор резолюции", "Секретарь", "Пользователь"}));

            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QVERIFY(d.m_header->isVisible());
            QVERIFY(!d.m_server->isVisible());
            QCOMPARE(QApplication::focusWidget(), d.m_password); // server, database and user are filled
            d.m_connectionSettings->click();
            QVERIFY(!d.m_header->isVisible());
            QVERIFY(d.m_server->isVisible());

            // No role: OK is refused with a warning and nothing is written.
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Warning, "роль");
            d.m_password->setText("secret-pw");
            d.m_ok->click();
            QVERIFY(d.isVisible());
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(iniValue("user", "Rule"), QString("Nobody"));

            d.m_role->setCurrentIndex(d.m_role->findData("Secretar"));
            d.m_ok->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(iniValue("user", "Rule"), QString("Secretar"));
        QCOMPARE(iniValue("user", "Login"), QString("SEC"));
        QCOMPARE(iniValue("BaseSetting", "Server"), m_serverName);
        QCOMPARE(iniValue("BaseSetting", "DataBasePath"), m_db);
        QFile ini(m_env.localData() + "/setup.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("secret-pw"));

        // The database's "..." takes a chosen file; the server's offers the servers used
        // before and an empty field when cancelled.
        LoginDialog d(dm);
        ScriptedMessages files;
        files.expectPath(Messages::Kind::OpenFile, "/srv/other.fdb");
        d.browseDatabase();
        QCOMPARE(d.m_database->text(), QString("/srv/other.fdb"));
        QStringList offered;
        d.m_chooseComputer = [&](const QStringList &hosts) {
            offered = hosts;
            return std::optional<QString>("db-host");
        };
        d.browseServer();
        QCOMPARE(d.m_server->text(), QString("db-host"));
        QCOMPARE(offered.value(0), m_serverName);
        d.m_chooseComputer = [](const QStringList &) { return std::optional<QString>(); };
        d.browseServer();
        QCOMPARE(d.m_server->text(), QString());
    }

    // The server and database given on the command line are what the dialog shows; they
    // go into setup.ini only when the user ticks "Запомнить сервер и базу данных".
    void commandLineConnection()
    {
        m_env.writeSetup("localhost", "\\.", "[user]\nLogin=SEC\nRule=Secretar\n");
        kv::data::WorkstationSettings::overrideConnection(m_serverName, m_db);
        auto restore = qScopeGuard([] { kv::data::WorkstationSettings::overrideConnection(QString(), QString()); });
        DataModule dm;
        for (bool remember : {false, true}) {
            LoginDialog d(dm);
            QCOMPARE(d.m_server->text(), m_serverName);
            QCOMPARE(d.m_database->text(), m_db);
            QCOMPARE(dm.DataBasePath, m_db);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            d.m_connectionSettings->click();
            QVERIFY(d.m_rememberConnection->isVisible());
            QVERIFY(!d.m_rememberConnection->isChecked());
            d.m_rememberConnection->setChecked(remember);
            d.m_password->setText("pwSEC");
            d.m_ok->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(iniValue("BaseSetting", "Server"), remember ? m_serverName : QString("localhost"));
            QCOMPARE(iniValue("BaseSetting", "DataBasePath"), remember ? m_db : QString("\\."));
            QCOMPARE(iniValue("user", "Login"), QString("SEC"));
        }
        // Without a command line the box is not offered.
        kv::data::WorkstationSettings::overrideConnection(QString(), QString());
        LoginDialog plain(dm);
        plain.show();
        plain.m_connectionSettings->click();
        QVERIFY(!plain.m_rememberConnection->isVisible());
    }

    // Each role logs in through the login, and gets what the role may do and no more;
    // a role the server did not grant is refused.
    void roleCases_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("programRole"); // empty: the login is refused
        QTest::newRow("administrator") << "ADM" << "Admin" << "Admin";
        QTest::newRow("resolution author") << "RES" << "Resol" << "Resol";
        QTest::newRow("secretary") << "SEC" << "Secretar" << "Secretar";
        QTest::newRow("user") << "USR" << "User" << "User";
        QTest::newRow("no role granted") << "NOROLE" << "User" << "";
        QTest::newRow("role not granted") << "USR" << "Admin" << "";
        QTest::newRow("sysdba in any case") << "sysdba" << "User" << "SYSDBA";
    }
    void roleCases()
    {
        QFETCH(QString, user);
        QFETCH(QString, role);
        QFETCH(QString, programRole);
        m_env.writeSetup(m_serverName, m_db);
        const QString password = user == "sysdba" ? m_server.password() : "pw" + user;
        answerLogin({user, password, role});
        DataModule dm;
        dm.setBeforeConnect(kv::app::loginBeforeConnect());
        if (programRole.isEmpty()) {
            try {
                dm.connectDb();
                QFAIL("a role the server did not grant must be refused");
            } catch (const kv::data::DbError &e) {
                QCOMPARE(e.message(), DataModule::roleRefusedText(user, role));
            }
            QVERIFY(!dm.connected());
            return;
        }
        dm.connectDb();
        QCOMPARE(dm.roleName, programRole);
        QCOMPARE(dm.userName, user);
        // The server still receives the chosen role (SYSDBA is not a member of it).
        QCOMPARE(dm.connectParams().role, role);
        if (programRole != "SYSDBA")
            QCOMPARE(dm.db.currentRole(), role.toUpper());

        const bool admin = programRole == "Admin" || programRole == "SYSDBA";
        // What the program offers.
        QCOMPARE(registration::maySetCounters(), admin);
        QCOMPARE(kv::admin::mayAdminister(dm.roleName), admin);
        QCOMPARE(kv::app::mayRun(kv::app::CommandAccess::Administrators, dm.roleName), admin);
        if (!admin) {
            ScriptedMessages msgs;
            NoServerLogin none;
            QVERIFY_THROWS_EXCEPTION(kv::fb::Error, UsersWindow(dm, none, {}));
        }
        // What the server allows.
        QCOMPARE(tryStatement(dm, "EXECUTE PROCEDURE EDIT_CURENT_NDOC_VXOD(100)").isEmpty(), admin);
        QCOMPARE(tryStatement(dm, "UPDATE PARAMS SET VALUE_PARAM = VALUE_PARAM WHERE NAME = 'Ver_DB'").isEmpty(), admin);
        QCOMPARE(tryStatement(dm, "UPDATE REGISTR SET NDOC = NDOC WHERE ID = -1").isEmpty(), admin);
        // Numbering is the secretary's and the administrator's; approving the addressed
        // manager's: a plain user does neither.
        if (programRole == "User") {
            QVERIFY(tryStatement(dm, "EXECUTE PROCEDURE REG_ISXOD_DOC(-1, 1)").contains("секретарь"));
            QVERIFY(tryStatement(dm, "EXECUTE PROCEDURE SET_UTVERGDEN_ISXOD(-1, 1)").contains("Утвердить"));
        }
    }

    // Cancelling the login of a reconnect keeps the previous user; cancelling the first
    // login connects nothing.
    void cancelKeepsThePreviousUser()
    {
        m_env.writeSetup(m_serverName, m_db);
        DataModule dm;
        dm.setBeforeConnect(kv::app::loginBeforeConnect());
        answerLogin({"", "", "", false});
        QVERIFY_THROWS_EXCEPTION(kv::data::LoginCancelled, dm.connectDb());
        QVERIFY(!dm.connected());

        answerLogin({"SEC", "pwSEC", "Secretar"});
        dm.connectDb();
        dm.disconnectDb();
        answerLogin({"", "", "", false});
        dm.connectDb();
        QCOMPARE(dm.db.currentRole(), QString("SECRETAR"));
        QCOMPARE(dm.userName, QString("SEC"));
        QCOMPARE(dm.roleName, QString("Secretar"));
    }

    // A workstation on a server without start-up credentials starts with the login;
    // cancelling it ends the start quietly.
    void startWithoutCredentials()
    {
        m_env.writeSetup(m_serverName, m_db);
        {
            DataModule dm;
            QVERIFY(kv::app::startsWithLogin(dm));
        }
        int asked = 0;
        LoginDialog::setExecHook([&](LoginDialog &) {
            ++asked;
            return int(QDialog::Rejected);
        });
        ScriptedMessages msgs;
        QCOMPARE(kv::app::runStartup(), 0);
        QCOMPARE(asked, 1);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));

        // Logged in: the program starts as that user.
        answerLogin({"USR", "pwUSR", "User"});
        kv::app::StartupHooks hooks;
        hooks.runLoop = false;
        QString role;
        hooks.mainWindowShown = [&](QMainWindow *) { role = DataModule::instance()->roleName; };
        kv::app::StartupTrace trace;
        QCOMPARE(kv::app::runStartup(hooks, &trace), 0);
        QVERIFY(trace.mainWindowCreated);
        QCOMPARE(role, QString("User"));

        // With the embedded engine nothing is asked.
        m_env.writeSetup("", m_db);
        DataModule embedded;
        QVERIFY(!kv::app::startsWithLogin(embedded));
    }

    // A workstation that stores the administrator's password still starts each clerk
    // under his own login and role: the session the server sees is his, not SYSDBA's,
    // and the server's checks hold for him.
    void storedAdministratorPasswordIsNotTheSession()
    {
        m_env.writeSetup(m_serverName, m_db);
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        const auto forget = qScopeGuard([] { qunsetenv("ISC_PASSWORD"); });
        {
            DataModule dm;
            QVERIFY(kv::app::startsWithLogin(dm));
        }
        int asked = 0;
        LoginDialog::setExecHook([&](LoginDialog &d) {
            ++asked;
            d.m_login->setText("USR");
            d.m_password->setText("pwUSR");
            d.m_role->setCurrentIndex(3);
            d.accept();
            return d.result();
        });
        kv::app::StartupHooks hooks;
        hooks.runLoop = false;
        QString user, role, refusal;
        hooks.mainWindowShown = [&](QMainWindow *) {
            DataModule &dm = *DataModule::instance();
            kv::data::UnitOfWork uow(dm);
            kv::fb::Statement s(dm.db, "SELECT CURRENT_USER, CURRENT_ROLE FROM RDB$DATABASE");
            uow.exec(s);
            if (s.fetch()) {
                user = s.value(0).toString().trimmed();
                role = s.value(1).toString().trimmed();
            }
            s.close();
            uow.commit();
            refusal = tryStatement(dm, "UPDATE PARAMS SET VALUE_PARAM = VALUE_PARAM WHERE NAME = 'Ver_DB'");
        };
        ScriptedMessages msgs;
        QCOMPARE(kv::app::runStartup(hooks), 0);
        QCOMPARE(asked, 1);
        QCOMPARE(user, QString("USR"));
        QCOMPARE(role, QString("USER"));
        QVERIFY2(refusal.contains("no permission", Qt::CaseInsensitive), qPrintable(refusal));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
