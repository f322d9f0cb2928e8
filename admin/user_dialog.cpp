#include "user_dialog.h"

#include "core/data_module.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kv::platform::Messages;

namespace {
constexpr int kNameLimit = 31;
}

UserDialog::UserDialog(Save save, QWidget *parent) : QDialog(parent), m_save(std::move(save))
{
    setObjectName(QStringLiteral("frmUserInformation"));
    setWindowTitle(QStringLiteral("User Information"));
    auto edit = [](const char *name, bool secret) {
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(kNameLimit);
        if (secret) {
            e->setEchoMode(QLineEdit::Password);
            e->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
            e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        }
        return e;
    };
    m_user = edit("edtUser", false);
    m_password = edit("edtPassword", true);
    m_confirmPassword = edit("edtConfirmPassword", true);
    m_firstName = edit("edtFirstName", false);
    m_middleName = edit("edtMiddleName", false);
    m_lastName = edit("edtLastName", false);

    auto *loginGroup = new QGroupBox(QStringLiteral("Логин и пароль на вход в программу"));
    auto *loginForm = new QFormLayout(loginGroup);
    loginForm->addRow(QStringLiteral("Логин"), m_user);
    loginForm->addRow(QStringLiteral("Пароль"), m_password);
    loginForm->addRow(QStringLiteral("Подтверждение"), m_confirmPassword);
    auto *infoGroup = new QGroupBox(QStringLiteral("Дополнительная информация и пользователе"));
    auto *infoForm = new QFormLayout(infoGroup);
    infoForm->addRow(QStringLiteral("Полное имя"), m_firstName);
    infoForm->addRow(QStringLiteral("Отчество"), m_middleName);
    infoForm->addRow(QStringLiteral("Фамилия "), m_lastName);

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
    layout->addWidget(loginGroup);
    layout->addWidget(infoGroup);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &UserDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit *e : {m_user, m_password, m_confirmPassword})
        connect(e, &QLineEdit::textChanged, this, &UserDialog::updateOk);
    updateOk();
}

void UserDialog::displayUser(const kv::fb::ServiceUser *user)
{
    m_adding = !user;
    for (QLineEdit *e : {m_user, m_password, m_confirmPassword, m_firstName, m_middleName, m_lastName})
        e->clear();
    m_user->setReadOnly(!m_adding);
    if (user) {
        m_user->setText(user->name);
        m_firstName->setText(user->firstName);
        m_middleName->setText(user->middleName);
        m_lastName->setText(user->lastName);
    }
    updateOk();
}

void UserDialog::updateOk()
{
    m_ok->setEnabled(m_password->text() == m_confirmPassword->text() && !m_user->text().trimmed().isEmpty());
}

void UserDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    (m_user->text().isEmpty() ? m_user : m_password)->setFocus();
}

void UserDialog::save()
{
    if (m_password->text() != m_confirmPassword->text()) {
        Messages::warning(QStringLiteral("Пароли не совпадают! Введите одинаковые значения пароля."));
        return;
    }
    if (m_password->text().isEmpty()) {
        Messages::warning(QStringLiteral("Пароль не может быть пустым!"));
        return;
    }
    const kv::fb::ServiceUser user{m_user->text().trimmed(), m_firstName->text().trimmed(),
                                   m_middleName->text().trimmed(), m_lastName->text().trimmed()};
    try {
        WaitCursor wait;
        m_save(user, m_password->text(), m_adding);
    } catch (const std::exception &e) {
        kv::data::DataModule::showError(e);
        return;
    }
    accept();
}
