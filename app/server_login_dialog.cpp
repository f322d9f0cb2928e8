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

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Server login information"));

    edtServer = new QLineEdit(kv::data::WorkstationSettings::load().server);
    edtServer->setObjectName(QStringLiteral("edtServer"));
    cbxProtocol = new QComboBox;
    cbxProtocol->setObjectName(QStringLiteral("cbxProtocol"));
    cbxProtocol->addItems(ServerLogin::protocols());
    cbxProtocol->setCurrentText(QStringLiteral("TCP"));
    edtUserName = new QLineEdit(QStringLiteral("sysdba"));
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = new QLineEdit;
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Сервер БД:"), edtServer);
    form->addRow(QStringLiteral("Протокол:"), cbxProtocol);
    form->addRow(QStringLiteral("Имя пользователя сервера БД"), edtUserName);
    form->addRow(QStringLiteral("Пароль:"), edtPassword);

    btnOk = new QPushButton(QStringLiteral("&Ok"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtPassword->setFocus();
}

void TfrmLogin::setLogin(const ServerLogin &login)
{
    if (!login.server.isEmpty())
        edtServer->setText(login.server);
    if (!login.userName.isEmpty())
        edtUserName->setText(login.userName);
    if (cbxProtocol->findText(login.protocol) >= 0)
        cbxProtocol->setCurrentText(login.protocol);
}

ServerLogin TfrmLogin::login() const
{
    ServerLogin l;
    l.server = edtServer->text().trimmed();
    l.protocol = cbxProtocol->currentText();
    l.userName = edtUserName->text().trimmed();
    l.password = edtPassword->text();
    return l;
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
    edtPassword->setFocus();
}

bool DialogServiceLogin::ask(ServerLogin &login)
{
    QWidget *parent = m_parent ? m_parent->window() : nullptr;
    if (!parent) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                parent = w;
                break;
            }
    }
    TfrmLogin dialog(parent);
    dialog.setLogin(login);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    login = dialog.login();
    return true;
}
