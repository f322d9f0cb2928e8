// The users window against a private server: the administrator's connection and its
// failure, users added and changed through the user service, roles granted and
// revoked, employees linked, and the log-off into the login of every user.
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "login_dialog.h"
#include "platform/scripted_messages.h"
#include "test_support.h"
#include "user_dialog.h"
#include "user_roles.h"
#include "users_window.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using kv::data::DataModule;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {
struct FixedServerLogin final : kv::data::ServiceLoginProvider {
    QString server, password;
    int asked = 0;
    bool ask(kv::data::ServerLogin &login) override
    {
        ++asked;
        login.server = server;
        login.password = password;
        return true;
    }
};
} // namespace

class TestUsersWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    kvtest::PrivateServer m_server;
    std::unique_ptr<DataModule> m_dm;
    FixedServerLogin m_login;

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    QTreeWidgetItem *row(UsersWindow &w, const QString &login)
    {
        const int r = w.rowOf(login);
        return r < 0 ? nullptr : w.m_users->topLevelItem(r);
    }
    // Ticks exactly the given roles in the roles dialog and confirms it.
    void answerRoles(UsersWindow &w, const QStringList &ticked)
    {
        w.m_execRolesDialog = [&w, ticked](QDialog &) {
            for (int i = 0; i < w.m_roles->count(); ++i)
                w.m_roles->item(i)->setCheckState(ticked.contains(w.m_roles->item(i)->text()) ? Qt::Checked
                                                                                               : Qt::Unchecked);
            return int(QDialog::Accepted);
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        const QString db = kvtest::freshDatabase(m_env.root());
        m_login.server = "127.0.0.1/" + QString::number(m_server.port());
        m_env.writeSetup(m_login.server, db);
        qputenv("ISC_PASSWORD", m_server.password().toUtf8()); // the start-up credentials
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (91, 'Сидоров', 'С.С.')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (92, 'Орлова', 'А.В.')");
    }
    void cleanupTestCase()
    {
        LoginDialog::setExecHook({});
        m_dm.reset();
    }

    // The roles offered are those the database defines, read from it, not a fixed list.
    void rolesAreTheDatabasesOwn()
    {
        exec("CREATE ROLE ARCHIVIST");
        {
            UsersWindow w(*m_dm, m_login, kv::app::loginBeforeConnect());
            QStringList offered;
            for (int i = 0; i < w.m_roles->count(); ++i)
                offered << w.m_roles->item(i)->text();
            QCOMPARE(offered, (QStringList{"ADMIN", "ARCHIVIST", "RESOL", "SECRETAR", "USER"}));
        }
        kv::admin::setRoleGranted(*m_dm, "CLERKX", "ARCHIVIST", true);
        QCOMPARE(kv::admin::grantedRoles(*m_dm, "CLERKX"), QStringList{"ARCHIVIST"});
        exec("DROP ROLE ARCHIVIST");
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, kv::admin::setRoleGranted(*m_dm, "CLERKX", "ARCHIVIST", true));
    }

    // A wrong administrator password leaves the program on its previous connection,
    // with its datasets open, and says so afterwards.
    void wrongAdministratorPassword()
    {
        UsersWindow w(*m_dm, m_login, kv::app::loginBeforeConnect());
        QVERIFY(!w.m_functionsMenu->isEnabled());
        QVERIFY(!w.m_roles->isEnabled());
        m_login.password = "wrong";
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "Ошибка открытия БД!");
        w.connectAsAdministrator();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(!w.isConnected());
        QVERIFY(w.m_connect->isEnabled());
        QVERIFY(m_dm->connected());
        QVERIFY(m_dm->dsSp_Ispoln->isActive());
        QCOMPARE(m_dm->userName, QString("SYSDBA"));
        QCOMPARE(m_dm->programParameter("Ver_DB"), QString("3.4.5"));
        QVERIFY(m_dm->beforeConnect()); // still the start-up credentials
        // Nothing runs without the administrator's connection.
        msgs.expect(Messages::Kind::Warning, "только администратору");
        w.addUser();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    void usersEndToEnd()
    {
        UsersWindow w(*m_dm, m_login, kv::app::loginBeforeConnect());
        m_login.password = m_server.password();
        ScriptedMessages msgs;
        w.connectAsAdministrator();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(w.isConnected());
        QVERIFY(m_dm->dsSp_Ispoln->isActive());
        QVERIFY(row(w, "SYSDBA"));
        // SYSDBA's own row: only "Добавить".
        w.selectLogin("SYSDBA");
        QVERIFY(w.m_addUser->isEnabled());
        for (QAction *a : {w.m_editUser, w.m_deleteUser, w.m_setRoles, w.m_linkEmployee, w.m_unlinkEmployee})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));

        // A new user with a Cyrillic full name, through the user dialog.
        w.m_execUserDialog = [](UserDialog &d) {
            d.m_user->setText("petrov");
            d.m_password->setText("pw-petrov");
            d.m_confirmPassword->setText("pw-petro");
            if (d.m_ok->isEnabled())
                return int(QDialog::Rejected); // OK waits for the confirmation
            d.m_confirmPassword->setText("pw-petrov");
            d.m_firstName->setText("Пётр");
            d.m_middleName->setText("Ильич");
            d.m_lastName->setText("Петров");
            d.m_ok->click();
            return d.result();
        };
        w.addUser();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QTreeWidgetItem *petrov = row(w, "PETROV");
        QVERIFY(petrov);
        QCOMPARE(petrov->text(UsersWindow::NameColumn), QString("Пётр Ильич Петров"));
        QCOMPARE(petrov->text(UsersWindow::RolesColumn), QString());
        QCOMPARE(petrov->text(UsersWindow::EmployeeColumn), QString());

        // Editing shows the login read-only and empty passwords; empty ones are refused.
        w.selectLogin("PETROV");
        msgs.expect(Messages::Kind::Warning, "Пароль не может быть пустым!");
        w.m_execUserDialog = [](UserDialog &d) {
            const bool shown = d.m_user->isReadOnly() && d.m_user->text() == "PETROV" && d.m_password->text().isEmpty() &&
                               d.m_lastName->text() == "Петров";
            d.m_ok->click();
            return shown && d.isVisible() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
        w.editUser();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));

        // Roles: RESOL first; then the first and third ticked: ADMIN granted, RESOL
        // revoked, SECRETAR granted, USER revoked.
        w.selectLogin("PETROV");
        answerRoles(w, {"RESOL"});
        w.setUserRoles();
        QCOMPARE(row(w, "PETROV")->text(UsersWindow::RolesColumn), QString("RESOL"));
        answerRoles(w, {"ADMIN", "SECRETAR"});
        w.setUserRoles();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(row(w, "PETROV")->text(UsersWindow::RolesColumn), QString("ADMIN, SECRETAR"));
        QCOMPARE(kv::admin::grantedRoles(*m_dm, "PETROV"), QStringList({"ADMIN", "SECRETAR"}));
        // Selecting the row ticks his roles.
        w.selectLogin("SYSDBA");
        w.selectLogin("PETROV");
        QCOMPARE(w.m_roles->item(0)->checkState(), Qt::Checked);
        QCOMPARE(w.m_roles->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(w.m_roles->item(2)->checkState(), Qt::Checked);

        // Linking an employee; a second one for the same login is refused.
        w.m_chooseEmployee = [] { return std::optional<qint64>(91); };
        w.linkEmployee();
        const QString fio = kv::admin::linkedEmployeeName(*m_dm, "PETROV");
        QVERIFY(fio.contains("Сидоров"));
        QCOMPARE(row(w, "PETROV")->text(UsersWindow::EmployeeColumn), fio);
        w.m_chooseEmployee = [] { return std::optional<qint64>(92); };
        msgs.expect(Messages::Kind::Warning, "Невозможно сопоставить пользователю БД !PETROV более 1 сотрудника!");
        w.linkEmployee();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(kv::admin::linkedEmployee(*m_dm, "PETROV").toLongLong(), 91);

        // Another user: unlinking without an employee changes nothing; then deleted.
        w.m_execUserDialog = [](UserDialog &d) {
            d.m_user->setText("TEMPUSER");
            d.m_password->setText("x");
            d.m_confirmPassword->setText("x");
            d.m_ok->click();
            return d.result();
        };
        w.addUser();
        QVERIFY(row(w, "TEMPUSER"));
        w.selectLogin("TEMPUSER");
        // Petrov's employee is not linked to a second login either.
        w.m_chooseEmployee = [] { return std::optional<qint64>(91); };
        msgs.expect(Messages::Kind::Warning, "Сотрудник уже связан с пользователем БД PETROV");
        w.linkEmployee();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(!kv::admin::linkedEmployee(*m_dm, "TEMPUSER").isValid());
        w.unlinkEmployee();
        QCOMPARE(kv::admin::linkedEmployee(*m_dm, "PETROV").toLongLong(), 91);
        msgs.expectQuestion(Messages::Answer::Yes, "Вы действительно хотите удалить выбранного пользователя?");
        w.deleteUser();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(!row(w, "TEMPUSER"));

        // Logging off: the program reconnects through the login, here as Petrov the
        // secretary, and stays in that mode.
        LoginDialog::setExecHook([](LoginDialog &d) {
            d.m_login->setText("petrov");
            d.m_password->setText("pw-petrov");
            d.m_role->setCurrentIndex(d.m_role->findData("Secretar"));
            d.accept();
            return d.result();
        });
        w.disconnectAdministrator();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(m_dm->connected());
        QCOMPARE(m_dm->userName, QString("petrov"));
        QCOMPARE(m_dm->roleName, QString("Secretar"));
        QCOMPARE(m_dm->db.currentRole(), QString("SECRETAR"));
        QVERIFY(m_dm->dsSp_Ispoln->isActive());
        // Not an administrator now: the users window is refused.
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, UsersWindow(*m_dm, m_login, {}));
    }
};

QTEST_MAIN(TestUsersWindow)
#include "test_users_window.moc"
