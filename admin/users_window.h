#pragma once
// The users of the database server, their program roles and linked employees, managed
// on a server administrator's connection that the whole program then runs on.
#include "core/backup.h"
#include "core/data_module.h"
#include "fb/fb_services.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QListWidget;
class QMenu;
class QTreeWidget;
class UserDialog;

namespace kv::admin {
// The refusal of the window and its commands to anyone but an administrator.
extern const QString kUsersAdministratorsOnlyText;
}

class UsersWindow : public QDialog {
    Q_OBJECT
public:
    // login asks for the administrator's server account; ordinaryLogin is the
    // before-connect handling the program returns to when the window disconnects.
    // Refused (fb::Error) unless the program's login is an administrator's.
    UsersWindow(kv::data::DataModule &dm, kv::data::ServiceLoginProvider &login,
                kv::data::DataModule::BeforeConnect ordinaryLogin, QWidget *parent = nullptr);
    ~UsersWindow() override;

    enum Column { LoginColumn, NameColumn, RolesColumn, EmployeeColumn };

    QTreeWidget *m_users;
    QMenu *m_serverMenu, *m_functionsMenu, *m_employeeMenu;
    QAction *m_connect, *m_disconnect, *m_addUser, *m_editUser, *m_deleteUser, *m_setRoles, *m_linkEmployee,
        *m_unlinkEmployee;
    // The roles dialog: one check box for each role of the database, kept while the
    // window lives.
    QDialog *m_rolesDialog;
    QListWidget *m_roles;

    bool isConnected() const { return m_connected; }
    QString selectedLogin() const;
    // The row of a login; -1 when there is none.
    int rowOf(const QString &login) const;
    void selectLogin(const QString &login);

    // "Подключиться": the program's connection moves to the administrator's account. A
    // failure puts the previous connection back before the error is shown.
    void connectAsAdministrator();
    // "Отключиться": back to the login of every user; the window closes.
    void disconnectAdministrator();
    void refreshUsers();
    void addUser();
    void editUser();
    void deleteUser();
    // Grants the ticked roles and revokes the others, each on its own.
    void setUserRoles();
    void linkEmployee();
    void unlinkEmployee();

    // How the window runs its dialogs and the employees book; tests answer here.
    std::function<int(UserDialog &)> m_execUserDialog;
    std::function<int(QDialog &)> m_execRolesDialog;
    // The chosen employee's key, nothing when the choice is cancelled.
    std::function<std::optional<qint64>()> m_chooseEmployee;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    kv::data::DataModule &m_dm;
    kv::data::ServiceLoginProvider &m_login;
    kv::data::DataModule::BeforeConnect m_ordinaryLogin;
    bool m_connected = false;
    kv::data::ServerLogin m_serviceLogin;

    // Refuses when not connected as administrator, or when the login is SYSDBA's own
    // and needRow says the command is for another user's row.
    bool mayRun(bool needRow) const;
    void updateActions();
    // Lists the roles the database defines in the roles dialog.
    void fillRoles();
    void showRolesOf(const QString &login);
    template <class F>
    auto withService(F &&f);
};
