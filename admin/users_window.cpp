#include "users_window.h"

#include "book_chooser.h"
#include "employees_book.h"
#include "platform/messages.h"
#include "user_dialog.h"
#include "user_roles.h"
#include "wait_cursor.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using kv::data::DataModule;
using kv::platform::Messages;

namespace kv::admin {
const QString kUsersAdministratorsOnlyText = QStringLiteral("Эта функция доступна только администратору.");
}

namespace {
const QString kSysdba = QStringLiteral("SYSDBA");
const QString kOpenFailedText = QStringLiteral("Ошибка открытия БД!");

QString errorDetail(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const kv::fb::Error *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

bool isSysdba(const QString &user) { return user.trimmed().compare(kSysdba, Qt::CaseInsensitive) == 0; }
} // namespace

UsersWindow::UsersWindow(DataModule &dm, kv::data::ServiceLoginProvider &login,
                         DataModule::BeforeConnect ordinaryLogin, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_login(login), m_ordinaryLogin(std::move(ordinaryLogin))
{
    if (!DataModule::isAdministratorRole(dm.roleName))
        throw kv::fb::Error::client(kv::admin::kUsersAdministratorsOnlyText);
    setObjectName(QStringLiteral("fAdm_Users"));
    setWindowTitle(QStringLiteral("Пользователи и пароли"));
    resize(760, 420);

    auto *bar = new QMenuBar;
    m_serverMenu = bar->addMenu(QStringLiteral("Связь с сервером"));
    m_connect = m_serverMenu->addAction(QStringLiteral("Подключиться"), this, &UsersWindow::connectAsAdministrator);
    m_connect->setObjectName(QStringLiteral("Login"));
    m_disconnect = m_serverMenu->addAction(QStringLiteral("Отключиться"), this, &UsersWindow::disconnectAdministrator);
    m_disconnect->setObjectName(QStringLiteral("Logout"));
    m_functionsMenu = bar->addMenu(QStringLiteral("Функции"));
    m_addUser = m_functionsMenu->addAction(QStringLiteral("Добавить"), this, &UsersWindow::addUser);
    m_addUser->setObjectName(QStringLiteral("AddUser"));
    m_editUser = m_functionsMenu->addAction(QStringLiteral("Редактировать"), this, &UsersWindow::editUser);
    m_editUser->setObjectName(QStringLiteral("EditUser"));
    m_deleteUser = m_functionsMenu->addAction(QStringLiteral("Удалить"), this, &UsersWindow::deleteUser);
    m_deleteUser->setObjectName(QStringLiteral("DeleteUser"));
    m_setRoles = m_functionsMenu->addAction(QStringLiteral("Роль пользователя в программе"), this,
                                            &UsersWindow::setUserRoles);
    m_setRoles->setObjectName(QStringLiteral("RoleUser"));
    m_employeeMenu = m_functionsMenu->addMenu(QStringLiteral("Связь со справочником сотрудников"));
    m_linkEmployee = m_employeeMenu->addAction(QStringLiteral("Сопоставить"), this, &UsersWindow::linkEmployee);
    m_linkEmployee->setObjectName(QStringLiteral("AddDBUser"));
    m_unlinkEmployee = m_employeeMenu->addAction(QStringLiteral("Удалить"), this, &UsersWindow::unlinkEmployee);
    m_unlinkEmployee->setObjectName(QStringLiteral("DeleteDBUser"));

    m_users = new QTreeWidget;
    m_users->setObjectName(QStringLiteral("lstUsers"));
    m_users->setRootIsDecorated(false);
    m_users->setHeaderLabels({QStringLiteral("Логин"), QStringLiteral("Имя пользователя"),
                              QStringLiteral("Роль в программе"), QStringLiteral("ФИО сотрудника")});
    m_users->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_users->setSelectionMode(QAbstractItemView::SingleSelection);
    m_users->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_users->setSortingEnabled(true);
    m_users->sortByColumn(LoginColumn, Qt::AscendingOrder);
    m_users->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The selection stays visible when the list loses the focus.
    QPalette keep = m_users->palette();
    keep.setColor(QPalette::Inactive, QPalette::Highlight, keep.color(QPalette::Active, QPalette::Highlight));
    keep.setColor(QPalette::Inactive, QPalette::HighlightedText, keep.color(QPalette::Active, QPalette::HighlightedText));
    m_users->setPalette(keep);
    connect(m_users, &QTreeWidget::itemSelectionChanged, this, [this] {
        showRolesOf(selectedLogin());
        updateActions();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(m_users);

    // The roles dialog, filled once.
    m_rolesDialog = new QDialog(this);
    m_rolesDialog->setObjectName(QStringLiteral("fSetRoleUser"));
    m_rolesDialog->setWindowTitle(QStringLiteral("Роли в программе"));
    m_roles = new QListWidget;
    m_roles->setObjectName(QStringLiteral("clbRole"));
    fillRoles();
    auto *roleButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    roleButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(roleButtons, &QDialogButtonBox::accepted, m_rolesDialog, &QDialog::accept);
    connect(roleButtons, &QDialogButtonBox::rejected, m_rolesDialog, &QDialog::reject);
    auto *rolesLayout = new QVBoxLayout(m_rolesDialog);
    rolesLayout->addWidget(m_roles);
    rolesLayout->addWidget(roleButtons);

    m_execUserDialog = [](UserDialog &d) { return d.exec(); };
    m_execRolesDialog = [](QDialog &d) { return d.exec(); };
    m_chooseEmployee = [this]() -> std::optional<qint64> {
        const std::optional<QString> keys = books::chooseKeys<EmployeesBook>(employeesBookSlot, this);
        if (!keys || keys->isEmpty())
            return std::nullopt;
        bool ok = false;
        const qint64 id = keys->section(QLatin1Char('/'), 0, 0).toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    };
    updateActions();
}

UsersWindow::~UsersWindow() = default;

void UsersWindow::fillRoles()
{
    // The roles the database defines, read on the connection the window has.
    QStringList roles;
    try {
        roles = kv::admin::databaseRoles(m_dm);
    } catch (const std::exception &e) {
        qWarning("The roles of the database were not read: %s", e.what());
    }
    m_roles->clear();
    for (const QString &role : roles) {
        auto *item = new QListWidgetItem(role, m_roles);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QString UsersWindow::selectedLogin() const
{
    const QList<QTreeWidgetItem *> rows = m_users->selectedItems();
    return rows.isEmpty() ? QString() : rows.first()->text(LoginColumn);
}

int UsersWindow::rowOf(const QString &login) const
{
    for (int i = 0; i < m_users->topLevelItemCount(); ++i)
        if (m_users->topLevelItem(i)->text(LoginColumn) == login)
            return i;
    return -1;
}

void UsersWindow::selectLogin(const QString &login)
{
    const int row = rowOf(login);
    if (row >= 0)
        m_users->setCurrentItem(m_users->topLevelItem(row));
}

void UsersWindow::updateActions()
{
    const QString login = selectedLogin();
    const bool forRow = m_connected && !login.isEmpty() && login != kSysdba;
    m_connect->setEnabled(!m_connected);
    m_disconnect->setEnabled(m_connected);
    m_functionsMenu->setEnabled(m_connected);
    m_addUser->setEnabled(m_connected);
    for (QAction *a : {m_editUser, m_deleteUser, m_setRoles, m_linkEmployee, m_unlinkEmployee})
        a->setEnabled(forRow);
    m_roles->setEnabled(m_connected);
}

bool UsersWindow::mayRun(bool needRow) const
{
    // Checked here as well as by the menu: a command reaches the server only on an
    // administrator's connection made by this window.
    if (!m_connected || !DataModule::isAdministratorRole(m_dm.roleName)) {
        Messages::warning(kv::admin::kUsersAdministratorsOnlyText);
        return false;
    }
    if (needRow) {
        const QString login = selectedLogin();
        if (login.isEmpty() || login == kSysdba)
            return false;
    }
    return true;
}

template <class F>
auto UsersWindow::withService(F &&f)
{
    kv::fb::ServiceManager service;
    service.attach(m_serviceLogin.serviceName(), m_serviceLogin.userName, m_serviceLogin.password);
    return f(service);
}

void UsersWindow::connectAsAdministrator()
{
    if (m_connected)
        return;
    if (!DataModule::isAdministratorRole(m_dm.roleName)) {
        Messages::warning(kv::admin::kUsersAdministratorsOnlyText);
        return;
    }
    kv::data::ServerLogin login;
    login.server = m_dm.settings().server;
    login.userName = kSysdba;
    if (!m_login.ask(login))
        return;

    WaitCursor wait;
    const kv::fb::ConnectParams previousParams = m_dm.connectParams();
    const DataModule::BeforeConnect previousLogin = m_dm.beforeConnect();
    const QString previousUser = m_dm.userName, previousRole = m_dm.roleName;
    try {
        m_dm.disconnectDb();
        m_dm.setBeforeConnect({});
        kv::fb::ConnectParams &params = m_dm.connectParams();
        const bool sysdba = isSysdba(login.userName);
        params.user = login.userName;
        params.password = login.password;
        params.role = sysdba ? QString() : QStringLiteral("Admin");
        m_dm.userName = login.userName;
        m_dm.roleName = sysdba ? kSysdba : QStringLiteral("Admin");
        m_dm.connectDb();
        m_serviceLogin = login;
        m_connected = true;
        fillRoles();
        refreshUsers();
        m_dm.openDatasets();
    } catch (const std::exception &e) {
        const QString detail = errorDetail(e);
        m_connected = false;
        m_serviceLogin = {};
        m_users->clear();
        // The program goes on as before: the previous connection and its datasets.
        try {
            if (m_dm.connected())
                m_dm.disconnectDb();
            m_dm.connectParams() = previousParams;
            m_dm.userName = previousUser;
            m_dm.roleName = previousRole;
            m_dm.connectDb();
            m_dm.openDatasets();
        } catch (const std::exception &again) {
            Messages::error(kOpenFailedText + QStringLiteral("\r\n") + errorDetail(again));
        }
        m_dm.setBeforeConnect(previousLogin);
        updateActions();
        QApplication::restoreOverrideCursor();
        Messages::error(kOpenFailedText + QStringLiteral("\r\n") + detail);
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return;
    }
    updateActions();
}

void UsersWindow::disconnectAdministrator()
{
    if (!m_connected)
        return;
    m_connected = false;
    m_serviceLogin = {};
    m_users->clear();
    updateActions();
    {
        WaitCursor wait;
        try {
            m_dm.disconnectDb();
        } catch (const std::exception &) {
            m_dm.db.abandon();
        }
        // From now on every connect asks for the login. A failed login is asked again;
        // cancelling it reconnects on the previous account.
        m_dm.setBeforeConnect(m_ordinaryLogin);
        for (;;) {
            const kv::fb::ConnectParams before = m_dm.connectParams();
            try {
                m_dm.connectDb();
                m_dm.openDatasets();
                break;
            } catch (const kv::data::LoginCancelled &) {
                break;
            } catch (const std::exception &e) {
                const kv::fb::ConnectParams &after = m_dm.connectParams();
                const bool unchanged = after.user == before.user && after.password == before.password &&
                                       after.role == before.role && after.database == before.database;
                QApplication::restoreOverrideCursor();
                Messages::error(kOpenFailedText + QStringLiteral("\r\n") + errorDetail(e));
                QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
                if (m_dm.connected() || unchanged)
                    break;
            }
        }
    }
    accept();
}

void UsersWindow::closeEvent(QCloseEvent *event)
{
    if (m_connected)
        disconnectAdministrator();
    QDialog::closeEvent(event);
}

void UsersWindow::refreshUsers()
{
    const QString selected = selectedLogin();
    const QList<kv::fb::ServiceUser> users = withService([](kv::fb::ServiceManager &s) { return s.listUsers(); });
    m_users->setUpdatesEnabled(false);
    m_users->setSortingEnabled(false);
    m_users->clear();
    for (const kv::fb::ServiceUser &u : users) {
        QStringList names;
        for (const QString &part : {u.firstName, u.middleName, u.lastName})
            if (!part.trimmed().isEmpty())
                names << part.trimmed();
        QString employee;
        try {
            employee = kv::admin::linkedEmployeeName(m_dm, u.name);
        } catch (const std::exception &) {
        }
        auto *item = new QTreeWidgetItem(m_users);
        item->setText(LoginColumn, u.name);
        item->setText(NameColumn, names.join(QLatin1Char(' ')));
        item->setText(RolesColumn, kv::admin::grantedRoles(m_dm, u.name).join(QStringLiteral(", ")));
        item->setText(EmployeeColumn, employee);
    }
    m_users->setSortingEnabled(true);
    m_users->sortByColumn(LoginColumn, Qt::AscendingOrder);
    m_users->setUpdatesEnabled(true);
    if (!selected.isEmpty())
        selectLogin(selected);
    updateActions();
}

void UsersWindow::showRolesOf(const QString &login)
{
    QStringList granted;
    if (m_connected && !login.isEmpty()) {
        try {
            granted = kv::admin::grantedRoles(m_dm, login);
        } catch (const std::exception &) {
        }
    }
    for (int i = 0; i < m_roles->count(); ++i) {
        QListWidgetItem *item = m_roles->item(i);
        item->setCheckState(granted.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

void UsersWindow::addUser()
{
    if (!mayRun(false))
        return;
    UserDialog dialog(
        [this](const kv::fb::ServiceUser &user, const QString &password, bool) {
            withService([&](kv::fb::ServiceManager &s) { s.addUser(user, password); });
        },
        this);
    dialog.displayUser(nullptr);
    if (m_execUserDialog(dialog) != QDialog::Accepted)
        return;
    const QString added = dialog.m_user->text().trimmed();
    refreshUsers();
    selectLogin(added.toUpper());
    selectLogin(added);
}

void UsersWindow::editUser()
{
    if (!mayRun(true))
        return;
    const QString login = selectedLogin();
    kv::fb::ServiceUser user;
    const bool found = withService([&](kv::fb::ServiceManager &s) { return s.findUser(login, &user); });
    if (!found)
        user = kv::fb::ServiceUser{login, {}, {}, {}};
    UserDialog dialog(
        [this](const kv::fb::ServiceUser &u, const QString &password, bool) {
            withService([&](kv::fb::ServiceManager &s) { s.modifyUser(u, password); });
        },
        this);
    dialog.displayUser(&user);
    if (m_execUserDialog(dialog) != QDialog::Accepted)
        return;
    refreshUsers();
}

void UsersWindow::deleteUser()
{
    if (!mayRun(true))
        return;
    const QString login = selectedLogin();
    if (Messages::question(QStringLiteral("Вы действительно хотите удалить выбранного пользователя?"),
                           Messages::Answer::No) != Messages::Answer::Yes)
        return;
    {
        WaitCursor wait;
        withService([&](kv::fb::ServiceManager &s) { s.deleteUser(login); });
    }
    refreshUsers();
}

void UsersWindow::setUserRoles()
{
    if (!mayRun(true))
        return;
    const QString login = selectedLogin();
    showRolesOf(login);
    if (m_execRolesDialog(*m_rolesDialog) != QDialog::Accepted || !m_connected || selectedLogin() != login)
        return;
    {
        WaitCursor wait;
        for (int i = 0; i < m_roles->count(); ++i) {
            const QListWidgetItem *item = m_roles->item(i);
            try {
                kv::admin::setRoleGranted(m_dm, login, item->text(), item->checkState() == Qt::Checked);
            } catch (const std::exception &) {
                QApplication::restoreOverrideCursor();
                Messages::error(QStringLiteral("Ошибка изменения роли!"));
                QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            }
        }
    }
    refreshUsers();
}

void UsersWindow::linkEmployee()
{
    if (!mayRun(true))
        return;
    const QString login = selectedLogin();
    const std::optional<qint64> employee = m_chooseEmployee();
    if (!employee)
        return;
    try {
        if (kv::admin::linkedEmployee(m_dm, login).isValid()) {
            Messages::warning(QStringLiteral("Невозможно сопоставить пользователю БД !") + login +
                              QStringLiteral(" более 1 сотрудника!"));
            return;
        }
        kv::admin::linkEmployee(m_dm, login, *employee);
    } catch (const kv::data::DbError &e) {
        DataModule::showError(e);
    } catch (const kv::fb::Error &e) {
        // The employee has another login: the one-to-one rule, said in its own words.
        Messages::warning(e.message());
    }
    refreshUsers();
}

void UsersWindow::unlinkEmployee()
{
    if (!mayRun(true))
        return;
    const int row = rowOf(selectedLogin());
    if (row < 0 || m_users->topLevelItem(row)->text(EmployeeColumn).isEmpty())
        return;
    try {
        kv::admin::unlinkEmployee(m_dm, selectedLogin());
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    refreshUsers();
}
