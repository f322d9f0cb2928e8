#include "journal_commands.h"

#include "main_window.h"

#include "core/data_module.h"
#include "document_commands.h"
#include "document_requests.h"
#include "control_dates_window.h"
#include "copies_window.h"
#include "executors_window.h"
#include "list_window.h"
#include "movement_log.h"
#include "platform/messages.h"
#include "registration_card.h"
#include "wait_cursor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>

using kv::data::DataModule;
using kv::platform::Messages;

namespace {

const QString kNotFound = QStringLiteral("Внимание!!! ошибка нахождения записи из БД Registr");
const QString kCardOpen = QStringLiteral("Окно регистрации нового документа уже открыто!");

// A card already open may hold unsaved work: it is shown and left as it is.
RegistrationCard *freshCard(MainWindow &frame)
{
    if (registrationCardSlot) {
        Messages::warning(kCardOpen);
        registrationCardSlot->show();
        return nullptr;
    }
    return registration::openCard(&frame);
}

void guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

} // namespace

void openJournalDocument(MainWindow &frame, int id, int kind)
{
    frame.setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([&frame] { frame.setUpdatesEnabled(true); });
    ListWindow *index = frame.prepareList(MainWindow::List::CardIndex);
    bool found = false;
    {
        WaitCursor wait;
        if (kv::data::Dataset *ds = index->dataset(); ds && ds->isActive() && ds->filtered())
            index->m_filter->setChecked(true);
        found = findInCardIndex(index, id, kind);
    }
    if (!found) {
        Messages::error(kNotFound);
        return;
    }
    RegistrationCard *card = freshCard(frame);
    if (!card)
        return;
    // Viewing: the card's own rules add acquaintance, resolution and approval commands
    // when it loads the document.
    card->m_save->setVisible(false);
    card->m_cancel->setVisible(true);
    card->m_registerOutgoing->setVisible(false);
    if (kind == 0)
        card->m_printForms->setVisible(true);
    frame.closeChildWindow(index);
    WaitCursor wait;
    if (card->loadDocument(id))
        card->switchPage(2);
}

void newOutgoingForApproval(MainWindow &frame, const OutgoingAnswer *answer)
{
    RegistrationCard *card = freshCard(frame);
    if (!card)
        return;
    card->m_forApproval = true;
    if (answer) {
        card->m_controlKind = answer->controlKind;
        card->m_controlKey = answer->controlKey;
        card->m_linkedIncoming = answer->incomingKey;
    }
    card->prepareNew();
    card->m_sendForApproval->setVisible(true);
    card->m_documentClass->setEnabled(false);
    if (answer) {
        card->m_linkedIncomingNumber->setText(answer->incomingNumber);
        card->m_linkedIncomingNumber->setEnabled(false);
    }
    card->m_documentClass->setCurrentIndex(1);
    card->show();
}

void connectJournalRequests(MainWindow &frame)
{
    DocumentRequests &requests = DocumentRequests::instance();
    QObject::connect(&requests, &DocumentRequests::openDocument, &frame,
                     [&frame](int id, int kind) { guarded([&] { openJournalDocument(frame, id, kind); }); });
    QObject::connect(&requests, &DocumentRequests::newOutgoing, &frame,
                     [&frame] { guarded([&] { newOutgoingForApproval(frame, nullptr); }); });
    QObject::connect(&requests, &DocumentRequests::answerIncoming, &frame,
                     [&frame](const OutgoingAnswer &answer) { guarded([&] { newOutgoingForApproval(frame, &answer); }); });
    // The document windows of the registration feature the lists open for their current row.
    setDocumentWindowOpener(DocumentWindow::Executors, registration::showExecutors);
    setDocumentWindowOpener(DocumentWindow::Movement, registration::showMovementLog);
    setDocumentWindowOpener(DocumentWindow::ElectronicCopies, registration::showCopies);
    setDocumentWindowOpener(DocumentWindow::IntermediateControl, registration::showControlDates);
}
