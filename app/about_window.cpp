#include "about_window.h"

#include "core/data_module.h"
#include "core/query.h"
#include "dataset/dataset.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The employee linked to the login: full name and, when known, the department.
QString linkedEmployee(kv::data::DataModule &dm)
{
    try {
        dm.spGET_USER_ISPOLN->setParam(QStringLiteral("P_USER_NAME"), dm.userName);
        dm.spGET_USER_ISPOLN->exec();
    } catch (const std::exception &) {
        return {};
    }
    const QVariant id = dm.spGET_USER_ISPOLN->value(QStringLiteral("P_ID"));
    if (id.isNull() || id.toInt() <= 0)
        return {};
    QString text = dm.spGET_USER_ISPOLN->value(QStringLiteral("P_FAM")).toString();
    kv::data::Dataset *emp = dm.dsSp_Ispoln;
    if (emp && emp->isActive()) {
        const int idField = emp->fieldIndex(QStringLiteral("ID"));
        const int depField = emp->fieldIndex(QStringLiteral("NAIM_PODRAZDELEN"));
        for (int row = 0; idField >= 0 && depField >= 0 && row < emp->recordCount(); ++row)
            if (emp->value(row, idField).toInt() == id.toInt()) {
                const QString dep = emp->value(row, depField).toString();
                if (!dep.isEmpty())
                    text += QStringLiteral(" (") + dep + u')';
                break;
            }
    }
    return text;
}

} // namespace

AboutWindow::AboutWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("О программе"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("<b style='font-size:18pt'>Корвест</b> (Lite version)"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Регистрация и контроль исполнения входящей и исходящей корреспонденции")));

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
        m_userEmployee->setText(linkedEmployee(*dm));
    }
}
