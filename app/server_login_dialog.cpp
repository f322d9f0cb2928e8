/*
 * Dialog that collects a database server login, plus the provider that shows it when a service
 * asks. The fields start from the workstation's server, TCP and sysdba. setLogin overrides them
 * from a given login, and login() reads them back with server and user trimmed.
 * DialogServiceLogin::ask centres the dialog over a main window and writes the result back only on
 * OK.
 */
#include "server_login_dialog.h"

#include "core/workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

using kv::data::ServerLogin;

ServerLoginDialog::ServerLoginDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Server login information"));

    m_server = new QLineEdit(kv::data::WorkstationSettings::load().server);
    m_server->setObjectName(QStringLiteral("edtServer"));
    m_protocol = new QComboBox;
    m_protocol->setObjectName(QStringLiteral("cbxProtocol"));
    m_protocol->addItems(ServerLogin::protocols());
    // setCurrentText selects TCP only if protocols() lists it; otherwise the first entry stays
    // selected.
    m_protocol->setCurrentText(QStringLiteral("TCP"));
    m_user = new QLineEdit(QStringLiteral("sysdba"));
    m_user->setObjectName(QStringLiteral("edtUserName"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Сервер БД:"), m_server);
    form->addRow(QStringLiteral("Протокол:"), m_protocol);
    form->addRow(QStringLiteral("Имя пользователя сервера БД"), m_user);
    form->addRow(QStringLiteral("Пароль:"), m_password);

    m_ok = new QPushButton(QStringLiteral("&Ok"));
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

void ServerLoginDialog::setLogin(const ServerLogin &login)
{
    // Empty fields of the login keep the defaults, and a protocol not in the list is ignored.
    if (!login.server.isEmpty())
        m_server->setText(login.server);
    if (!login.userName.isEmpty())
        m_user->setText(login.userName);
    if (m_protocol->findText(login.protocol) >= 0)
        m_protocol->setCurrentText(login.protocol);
}

ServerLogin ServerLoginDialog::login() const
{
    ServerLogin l;
    // Server and user are trimmed; the password is taken exactly as typed.
    l.server = m_server->text().trimmed();
    l.protocol = m_protocol->currentText();
    l.userName = m_user->text().trimmed();
    l.password = m_password->text();
    return l;
}

void ServerLoginDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
    m_password->setFocus();
}

bool DialogServiceLogin::ask(ServerLogin &login)
{
    // Without a parent, the first visible QMainWindow among the top-level widgets is used; if
    // there is none, the dialog has no parent.
    QWidget *parent = m_parent ? m_parent->window() : nullptr;
    if (!parent) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                parent = w;
                break;
            }
    }
    ServerLoginDialog dialog(parent);
    dialog.setLogin(login);
    // Cancel leaves login untouched and returns false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    login = dialog.login();
    return true;
}
