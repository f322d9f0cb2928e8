#pragma once
// The login of a user under his own name and role: the dialog and the before-connect
// handling of the data module that shows it.
#include "core/data_module.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    // Reads setup.ini of the data module's local data folder; the database path also
    // goes into the data module's DataBasePath.
    explicit LoginDialog(kv::data::DataModule &dm, QWidget *parent = nullptr);

    // The roles offered: what is shown and the key the connection and setup.ini take.
    struct Role {
        const char *display;
        const char *key;
    };
    static const std::vector<Role> &roles();

    QLineEdit *m_server;
    QToolButton *m_browseServer;
    QLineEdit *m_database;
    QToolButton *m_browseDatabase;
    QLineEdit *m_login;
    QLineEdit *m_password;
    QComboBox *m_role;
    // Shown when this run's command line named the server or the database: only when it
    // is ticked do they go into setup.ini.
    QCheckBox *m_rememberConnection;
    QPushButton *m_ok, *m_cancel, *m_connectionSettings;
    QWidget *m_header;
    QLabel *m_version;

    // The selected role's key; empty when none is selected.
    QString roleKey() const;
    // "..." of the server: the computer chosen, or an empty field when the choice is cancelled.
    void browseServer();
    // "..." of the database: a chosen file replaces the path.
    void browseDatabase();
    // "Параметры соединения": the header gives way to the server and database fields.
    void showConnectionSettings();

    // The servers this workstation has logged in to, the latest first (setup.ini).
    static QStringList serverHistory(const QString &iniPath);
    // Asks for a computer among hosts; nothing when cancelled. The default shows
    // ComputerBrowser; a test may put its own answer here.
    std::function<std::optional<QString>(const QStringList &hosts)> m_chooseComputer;

    // How the login handling runs the dialog; a test fills the fields and answers here.
    using ExecHook = std::function<int(LoginDialog &)>;
    static void setExecHook(ExecHook hook);

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    kv::data::DataModule &m_dm;
    QWidget *m_fields;
    bool m_connectionOverridden = false;
    QString iniPath() const;
    void writeSettings();
};

namespace kv::app {

// The before-connect handling with the login dialog. OK: the connection takes the
// dialog's server, database, user, password and role; the login values follow (the
// user name "SYSDBA" in any case is the program's "SYSDBA"). Cancel: the previous
// connection's parameters stand, or, when there were none, LoginCancelled.
kv::data::DataModule::BeforeConnect loginBeforeConnect(QWidget *parent = nullptr);

// Whether the program starts with the login: on a server always, whatever
// administrator password the workstation stores (SYSDBA is for user management,
// backup, restore and the update runner, never a clerk's session); with the embedded
// engine never.
bool startsWithLogin(const kv::data::DataModule &dm);

} // namespace kv::app
