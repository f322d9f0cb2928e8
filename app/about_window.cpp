#include "about_window.h"

#include "core/data_module.h"
#include "linked_employee.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "program_icon.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString AboutWindow::kSiteLink = QStringLiteral("https://www.vestrel.example/korvest");
const QString AboutWindow::kMailLink = QStringLiteral("mailto:support@vestrel.example");

namespace {
QLabel *linkLine(const QString &caption, const QString &link, const QString &shown)
{
    auto *label = new QLabel(caption + QStringLiteral(" <a href=\"") + link.toHtmlEscaped() + QStringLiteral("\">") +
                             shown.toHtmlEscaped() + QStringLiteral("</a>"));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, &AboutWindow::openLink);
    return label;
}
} // namespace

AboutWindow::AboutWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowIcon(kv::widgets::programIcon());
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("Image1"));
    m_icon->setPixmap(kv::widgets::programIcon().pixmap(48, 48));
    m_icon->setAlignment(Qt::AlignTop);
    head->addWidget(m_icon);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("<b style='font-size:18pt'>Корвест</b> (Lite version)"));
    titles->addWidget(title);
    titles->addWidget(new QLabel(QStringLiteral("Регистрация и контроль исполнения входящей и исходящей корреспонденции")));
    head->addLayout(titles, 1);
    layout->addLayout(head);

    m_maker = new QLabel(QStringLiteral("Разработчик: группа разработки «Вестрел»"));
    m_site = linkLine(QStringLiteral("Сайт:"), kSiteLink, QStringLiteral("www.vestrel.example"));
    m_mail = linkLine(QStringLiteral("Почта поддержки:"), kMailLink, QStringLiteral("support@vestrel.example"));
    layout->addWidget(m_maker);
    layout->addWidget(m_site);
    layout->addWidget(m_mail);

    auto *form = new QFormLayout;
    m_clientVersion = new QLabel(QStringLiteral("3.4.5"));
    m_databaseVersion = new QLabel;
    m_userName = new QLabel;
    m_userEmployee = new QLabel;
    m_role = new QLabel;
    m_userEmployee->setObjectName(QStringLiteral("lUserIspoln"));
    auto *userRow = new QHBoxLayout;
    userRow->addWidget(m_userName);
    userRow->addWidget(m_userEmployee, 1);
    form->addRow(QStringLiteral("Версия клиента:"), m_clientVersion);
    form->addRow(QStringLiteral("Версия БД:"), m_databaseVersion);
    form->addRow(QStringLiteral("Пользователь БД:"), userRow);
    form->addRow(QStringLiteral("Роль в БД:"), m_role);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    if (auto *dm = kv::data::DataModule::instance(); dm && dm->connected()) {
        m_databaseVersion->setText(dm->programParameter(QStringLiteral("Ver_DB")));
        m_userName->setText(dm->userName);
        m_role->setText(dm->roleName);
        const kv::app::LinkedEmployee employee = kv::app::linkedEmployee(*dm);
        QString text = employee.name;
        if (employee.id > 0 && !employee.department.isEmpty())
            text += QStringLiteral(" (") + employee.department + u')';
        m_userEmployee->setText(text);
    }
}

void AboutWindow::openLink(const QString &link)
{
    if (!kv::platform::openWithDesktop(link))
        kv::platform::Messages::warning(QStringLiteral("Не удалось открыть ") + link);
}
