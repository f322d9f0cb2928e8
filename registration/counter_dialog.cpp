#include "counter_dialog.h"

#include "core/data_module.h"
#include "platform/messages.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

using kv::data::DataModule;

RegistrationCounterDialog::RegistrationCounterDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RegistrationCounterDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Текущий рег. номер"), this));
    m_number = new QSpinBox(this);
    m_number->setRange(0, INT_MAX);
    row->addWidget(m_number, 1);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

namespace registration {

bool maySetCounters()
{
    const DataModule *dm = DataModule::instance();
    return dm && (DataModule::isAdministratorRole(dm->roleName) ||
                  dm->userName.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0);
}

void editRegistrationCounter(int kind, QWidget *owner)
{
    DataModule *dm = DataModule::instance();
    if (!dm || (kind != 0 && kind != 1))
        return;
    if (!maySetCounters()) {
        kv::platform::Messages::warning(QStringLiteral("Счетчик регистрационных номеров может изменять только администратор."));
        return;
    }
    RegistrationCounterDialog dialog(owner);
    dialog.setWindowTitle(kind == 0 ? QStringLiteral("Входящие документы") : QStringLiteral("Исходящие документы"));
    dialog.m_number->setValue(dm->Curent_Ndoc(kind));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        kv::data::Query &sp = kind == 0 ? *dm->spEDIT_CURENT_NDOC_VXOD : *dm->spEDIT_CURENT_NDOC_ISXOD;
        sp.setParam(QStringLiteral("P_CUR_REG_NOM"), dialog.m_number->value());
        sp.exec();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

} // namespace registration
