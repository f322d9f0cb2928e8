#include "addressee_picker.h"

#include "core/data_module.h"
#include "name_keys.h"
#include "registration_card.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using kv::data::DataModule;

AddresseePicker::AddresseePicker(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AddresseePicker"));
    setWindowTitle(QStringLiteral("Выбор Адресата из справочника"));
    auto *layout = new QVBoxLayout(this);
    if (DataModule *dm = DataModule::instance())
        m_names = dm->guarded([&] { return books::columnValues(dm->dsSp_Adresat, QStringLiteral("ADR")); });
    m_grid = new QTableWidget(int(m_names.size()), 1, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Наименование адреса получателя/ отправителя")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < m_names.size(); ++r)
        m_grid->setItem(r, 0, new QTableWidgetItem(m_names[r]));
    if (!m_names.isEmpty())
        m_grid->setCurrentCell(0, 0);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    setFixedSize(520, 420);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_grid->setFocus();
}

QString AddresseePicker::currentAddressee() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_names.size() ? m_names[row] : QString();
}

namespace registration {

void putAddressee(RegistrationCard *card, const QString &addressee)
{
    if (addressee.isEmpty())
        return;
    const int page = card->m_pages->currentIndex();
    if (page == 1)
        card->m_addressee->setText(addressee);
    else if (page == 2)
        card->m_recipient->setText(addressee);
}

void pickAddressee(RegistrationCard *card, QWidget *editor)
{
    try {
        AddresseePicker picker(card);
        if (picker.exec() == QDialog::Accepted)
            putAddressee(card, picker.currentAddressee());
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    if (editor)
        editor->setFocus();
}

void installAddresseePicker(RegistrationCard *card)
{
    for (QLineEdit *editor : {card->m_addressee, card->m_recipient}) {
        auto *f4 = new QShortcut(QKeySequence(Qt::Key_F4), editor, nullptr, nullptr, Qt::WidgetShortcut);
        QObject::connect(f4, &QShortcut::activated, card, [card, editor] { pickAddressee(card, editor); });
    }
}

} // namespace registration
