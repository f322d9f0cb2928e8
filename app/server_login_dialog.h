#pragma once
#include "core/backup.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The server login dialog of the backup, restore and user services: server, protocol, user, password.
class ServerLoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerLoginDialog(QWidget *parent = nullptr);

    QLineEdit *m_server;
    QComboBox *m_protocol;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;

    // Presets from a login: its non-empty server and user name, and its protocol.
    void setLogin(const kv::data::ServerLogin &login);
    // What the fields hold now.
    kv::data::ServerLogin login() const;

protected:
    void showEvent(QShowEvent *event) override;
};

// Asks for a server login with ServerLoginDialog, centred on the main window.
class DialogServiceLogin final : public kv::data::ServiceLoginProvider {
public:
    // parent: a widget of the main window; none: the application's main window.
    explicit DialogServiceLogin(QWidget *parent = nullptr) : m_parent(parent) {}
    bool ask(kv::data::ServerLogin &login) override;

private:
    QWidget *m_parent;
};
