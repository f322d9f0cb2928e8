#include "login_dialog.h"

#include "computer_browser.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "program_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::DataModule;
using kv::platform::IniFile;
using kv::platform::Messages;

namespace {
// setup.ini names the login dialog reads and writes.
const QString kBaseSetting = QStringLiteral("BaseSetting");
const QString kServer = QStringLiteral("Server");
const QString kDataBasePath = QStringLiteral("DataBasePath");
const QString kUserSection = QStringLiteral("user");
const QString kLogin = QStringLiteral("Login");
const QString kRule = QStringLiteral("Rule");
// The servers logged in to, latest first: Host1, Host2, ...
const QString kServerHistory = QStringLiteral("ServerHistory");
constexpr int kServerHistorySize = 10;

const QString kDatabaseFilter = QStringLiteral("(*.fdb) FireBird Database|*.fdb|(*.*) All Files|*.*");

LoginDialog::ExecHook g_execHook;
} // namespace

const std::vector<LoginDialog::Role> &LoginDialog::roles()
{
    static const std::vector<Role> r = {
        {"Администратор", "Admin"},
        {"Автор резолюции", "Resol"},
        {"Секретарь", "Secretar"},
        {"Пользователь", "User"},
    };
    return r;
}

void LoginDialog::setExecHook(ExecHook hook) { g_execHook = std::move(hook); }

LoginDialog::LoginDialog(DataModule &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Установка соединения с БД"));
    setWindowIcon(kv::widgets::programIcon());

    // The header panel stands where the server and database fields are until
    // "Параметры соединения" is pressed.
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("Panel1"));
    m_header->setAutoFillBackground(true);
    QPalette white = m_header->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    m_header->setPalette(white);
    auto *emblem = new QLabel;
    emblem->setPixmap(kv::widgets::programIcon().pixmap(48, 48));
    auto *product = new QLabel(QStringLiteral("<b>Корвест (Lite version)</b>"));
    product->setTextFormat(Qt::RichText);
    auto *maker = new QLabel(QStringLiteral("Система регистрации входящей и исходящей корреспонденции"));
    m_version = new QLabel(QStringLiteral("Версия 3.4.5"));
    m_version->setObjectName(QStringLiteral("stP_Version"));
    auto *headerLayout = new QGridLayout(m_header);
    headerLayout->addWidget(emblem, 0, 0, 3, 1, Qt::AlignTop);
    headerLayout->addWidget(product, 0, 1);
    headerLayout->addWidget(maker, 1, 1, 1, 2);
    headerLayout->addWidget(m_version, 2, 1, 1, 2);
    headerLayout->setColumnStretch(1, 1);

    auto withButton = [](QLineEdit *edit, QToolButton *&button, const char *name) {
        auto *row = new QWidget;
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        button = new QToolButton;
        button->setText(QStringLiteral("..."));
        button->setObjectName(QLatin1String(name));
        l->addWidget(edit);
        l->addWidget(button);
        return row;
    };
    m_server = new QLineEdit;
    m_server->setObjectName(QStringLiteral("edServer"));
    m_database = new QLineEdit;
    m_database->setObjectName(QStringLiteral("DbName"));
    m_fields = new QWidget;
    m_fields->setObjectName(QStringLiteral("ConnectionFields"));
    auto *fieldsForm = new QFormLayout(m_fields);
    fieldsForm->setContentsMargins(0, 0, 0, 0);
    fieldsForm->addRow(QStringLiteral("Сервер"), withButton(m_server, m_browseServer, "edServerButton"));
    fieldsForm->addRow(QStringLiteral("База данных"), withButton(m_database, m_browseDatabase, "DbNameButton"));
    m_rememberConnection = new QCheckBox(QStringLiteral("Запомнить сервер и базу данных"));
    m_rememberConnection->setObjectName(QStringLiteral("RememberConnection"));
    m_rememberConnection->setToolTip(
        QStringLiteral("Сервер и база данных заданы при запуске программы; отметьте, чтобы использовать их и в "
                       "следующий раз"));
    fieldsForm->addRow(QString(), m_rememberConnection);
    m_fields->hide();

    m_login = new QLineEdit;
    m_login->setObjectName(QStringLiteral("Login"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    m_role = new QComboBox;
    m_role->setObjectName(QStringLiteral("cbRule"));
    for (const Role &r : roles())
        m_role->addItem(QString::fromUtf8(r.display), QString::fromLatin1(r.key));
    auto *loginForm = new QFormLayout;
    loginForm->addRow(QStringLiteral("Имя пользователя"), m_login);
    loginForm->addRow(QStringLiteral("Пароль "), m_password);
    loginForm->addRow(QStringLiteral("Роль пользователя"), m_role);

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"));
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_connectionSettings = new QPushButton(QStringLiteral("Параметры соединения"));
    m_connectionSettings->setObjectName(QStringLiteral("Button1"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_connectionSettings);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_fields);
    layout->addLayout(loginForm);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_connectionSettings, &QPushButton::clicked, this, &LoginDialog::showConnectionSettings);
    connect(m_browseServer, &QToolButton::clicked, this, &LoginDialog::browseServer);
    connect(m_browseDatabase, &QToolButton::clicked, this, &LoginDialog::browseDatabase);

    m_chooseComputer = [this](const QStringList &hosts) -> std::optional<QString> {
        ComputerBrowser browser(hosts, this);
        if (browser.exec() != QDialog::Accepted || browser.chosenHost().isEmpty())
            return std::nullopt;
        return browser.chosenHost();
    };

    // The settings, with the data module's defaults for the connection; a server or
    // database named on the command line stands for this run instead of setup.ini's.
    const IniFile ini(iniPath());
    const kv::data::WorkstationSettings defaults;
    const kv::data::WorkstationSettings current = kv::data::WorkstationSettings::load();
    const QString storedServer = ini.readString(kBaseSetting, kServer, defaults.server);
    const QString storedPath = ini.readString(kBaseSetting, kDataBasePath, defaults.dataBasePath);
    m_connectionOverridden = current.server != storedServer || current.dataBasePath != storedPath;
    m_dm.DataBasePath = m_connectionOverridden ? current.dataBasePath : storedPath;
    m_database->setText(m_dm.DataBasePath);
    m_server->setText(m_connectionOverridden ? current.server : storedServer);
    m_rememberConnection->setVisible(m_connectionOverridden);
    m_login->setText(ini.readString(kUserSection, kLogin, QStringLiteral("SYSDBA")));
    m_role->setCurrentIndex(m_role->findData(ini.readString(kUserSection, kRule, QStringLiteral("User"))));
}

QString LoginDialog::iniPath() const { return kv::data::WorkstationSettings::setupIniPath(m_dm.LocalDataPath); }

QString LoginDialog::roleKey() const { return m_role->currentIndex() < 0 ? QString() : m_role->currentData().toString(); }

void LoginDialog::showConnectionSettings()
{
    m_header->hide();
    m_fields->show();
}

QStringList LoginDialog::serverHistory(const QString &iniPath)
{
    const IniFile ini(iniPath);
    QStringList hosts;
    for (int i = 1; i <= kServerHistorySize; ++i) {
        const QString h = ini.readString(kServerHistory, QStringLiteral("Host%1").arg(i));
        if (!h.isEmpty() && !hosts.contains(h, Qt::CaseInsensitive))
            hosts << h;
    }
    return hosts;
}

void LoginDialog::browseServer()
{
    QStringList hosts = serverHistory(iniPath());
    for (const QString &h : {QStringLiteral("localhost"), QSysInfo::machineHostName()})
        if (!h.isEmpty() && !hosts.contains(h, Qt::CaseInsensitive))
            hosts << h;
    const std::optional<QString> chosen = m_chooseComputer ? m_chooseComputer(hosts) : std::nullopt;
    m_server->setText(chosen.value_or(QString()));
}

void LoginDialog::browseDatabase()
{
    const QString path =
        Messages::openFileName(QStringLiteral("База данных"), m_database->text(), kDatabaseFilter, QStringLiteral("*.fdb"));
    if (!path.isEmpty())
        m_database->setText(path);
}

void LoginDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QRect screen = (parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen())->availableGeometry();
    move(screen.center() - rect().center());
    QLineEdit *target = m_password;
    for (QLineEdit *e : {m_server, m_database, m_login})
        if (e->text().trimmed().isEmpty()) {
            target = e;
            break;
        }
    if (target == m_server || target == m_database)
        showConnectionSettings();
    target->setFocus();
}

void LoginDialog::writeSettings()
{
    const QString server = m_server->text().trimmed();
    const QString database = m_database->text().trimmed();
    const QString login = m_login->text().trimmed();
    if (server.isEmpty() && database.isEmpty() && login.isEmpty())
        return;
    // The password is never written: it lives in the connection only. A connection the
    // command line gave this run is written only when the user asks for it.
    IniFile ini(iniPath());
    const bool connection = !m_connectionOverridden || m_rememberConnection->isChecked();
    if (connection) {
        ini.writeString(kBaseSetting, kServer, server);
        ini.writeString(kBaseSetting, kDataBasePath, database);
    }
    ini.writeString(kUserSection, kLogin, login);
    ini.writeString(kUserSection, kRule, roleKey());
    if (connection && !server.isEmpty()) {
        QStringList hosts = serverHistory(iniPath());
        hosts.removeIf([&](const QString &h) { return h.compare(server, Qt::CaseInsensitive) == 0; });
        hosts.prepend(server);
        for (int i = 1; i <= kServerHistorySize; ++i)
            ini.writeString(kServerHistory, QStringLiteral("Host%1").arg(i), hosts.value(i - 1));
    }
}

void LoginDialog::accept()
{
    // Without a role the server would connect the user with none: asked for here.
    if (roleKey().isEmpty()) {
        Messages::warning(QStringLiteral("Выберите роль пользователя!"));
        m_role->setFocus();
        return;
    }
    writeSettings();
    if (!QCoreApplication::applicationDirPath().isEmpty())
        QDir::setCurrent(QCoreApplication::applicationDirPath());
    QDialog::accept();
}

namespace kv::app {

DataModule::BeforeConnect loginBeforeConnect(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](DataModule &dm) {
        QWidget *p = owner.data();
        if (!p) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                    p = w;
                    break;
                }
        }
        LoginDialog dialog(dm, p);
        const int result = g_execHook ? g_execHook(dialog) : dialog.exec();
        kv::fb::ConnectParams &params = dm.connectParams();
        if (result != QDialog::Accepted) {
            // A reconnect goes on as the previous user; the first connection has none.
            if (params.user.isEmpty())
                throw kv::data::LoginCancelled();
            return;
        }
        const QString user = dialog.m_login->text().trimmed();
        dm.setDatabaseName(
            kv::data::WorkstationSettings::databaseName(dialog.m_server->text().trimmed(), dialog.m_database->text().trimmed()));
        params.user = user;
        params.password = dialog.m_password->text();
        params.role = dialog.roleKey();
        dm.userName = user;
        dm.roleName = user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 ? QStringLiteral("SYSDBA")
                                                                                       : dialog.roleKey();
    };
}

bool startsWithLogin(const DataModule &dm)
{
    // The embedded engine: the file's permissions are the protection, and the program
    // starts as before. On a server every session is the clerk's own login with its
    // role, so that the server's checks hold for him; the administrator's password of
    // the workstation, if any, serves the update runner alone.
    return !dm.settings().server.trimmed().isEmpty();
}

} // namespace kv::app
