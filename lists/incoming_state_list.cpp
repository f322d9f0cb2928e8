#include "incoming_state_list.h"

#include "document_commands.h"
#include "list_setup.h"

#include <QToolButton>

IncomingStateList::IncomingStateList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild) { build(); }

IncomingStateList::IncomingStateList(QWidget *owner, QWidget *parentPanel) : ListWindow(owner, parentPanel) { build(); }

void IncomingStateList::build()
{
    initListWindow(this, QStringLiteral("Spisok_Vxod_Move"), QStringLiteral("Картотека документов - входящие (состояние документов)"),
                   isEmbedded() ? QString() : QStringLiteral("Spisok_Vxod_Move"), &kv::data::DataCatalogue::dSpisok_Vxod_Post2);
    m_choose->setVisible(true);
    m_functionsButton->setEnabled(true);
    m_electronicCopy = addDocumentCommand(this, DocumentWindow::ElectronicCopies);
    m_movement = addDocumentCommand(this, DocumentWindow::Movement);
    m_intermediateControl = addDocumentCommand(this, DocumentWindow::IntermediateControl);
}
