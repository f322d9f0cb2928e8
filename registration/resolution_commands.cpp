#include "resolution_commands.h"

#include "book_combo.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "registration_card.h"
#include "resolution_history.h"
#include "resolution_store.h"
#include "standard_resolutions_book.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

using kv::data::DataModule;

namespace registration {

QWidget *resolutionTextRow(RegistrationCard *card)
{
    auto *row = new QWidget(card->m_resolution->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card->m_resolution, 1);
    auto *fromBook = new QToolButton(row);
    fromBook->setObjectName(QStringLiteral("chooseStandardResolution"));
    fromBook->setText(QStringLiteral("..."));
    fromBook->setToolTip(QStringLiteral("Выбор резолюции из справочника"));
    auto *history = new QToolButton(row);
    history->setObjectName(QStringLiteral("resolutionHistory"));
    history->setText(QStringLiteral("История"));
    history->setToolTip(QStringLiteral("История резолюций"));
    layout->addWidget(fromBook);
    layout->addWidget(history);
    QObject::connect(fromBook, &QToolButton::clicked, card, [card] { chooseStandardResolution(*card); });
    QObject::connect(history, &QToolButton::clicked, card, [card] { showResolutionHistory(*card); });
    return row;
}

void chooseStandardResolution(RegistrationCard &card)
{
    try {
        if (const std::optional<QString> text = books::chooseStandardResolution(&card))
            card.m_resolution->setText(*text);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void showResolutionHistory(RegistrationCard &card)
{
    try {
        if (!resolutionHistorySlot)
            resolutionHistorySlot = new ResolutionHistory(&card);
        ResolutionHistory *history = resolutionHistorySlot.data();
        const auto release = qScopeGuard([history] {
            delete history;
            resolutionHistorySlot.clear();
        });
        history->showDocument(card.documentKey(), card.m_resolutionAuthor->text());
        if (history->exec() != QDialog::Accepted || !history->m_entries || history->m_entries->isEmpty())
            return;
        card.m_resolutionAuthor->setText(history->currentAuthor());
        card.m_resolution->setText(history->currentText());
        card.m_resolutionDate->setValue(history->currentDate());
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void layResolution(RegistrationCard &card)
{
    DataModule *dm = DataModule::instance();
    if (!dm || card.documentKey() <= 0)
        return;
    try {
        acknowledgeIfNeeded(card.documentKey(), dm->userEmployeeId);
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    card.m_resolutionDate->setValue(QDate::currentDate());
    card.saveAndClose();
}

} // namespace registration
