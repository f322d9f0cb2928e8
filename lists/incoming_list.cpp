#include "incoming_list.h"

#include "dataset/dataset.h"
#include "document_commands.h"
#include "embedded_detail.h"
#include "incoming_extra_control_list.h"
#include "list_setup.h"

#include <QToolButton>

IncomingList::IncomingList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Vxod"), QStringLiteral("Входящие документы - контроль(Ответственные исполнители)"), QStringLiteral("Spisok_Vxod"),
                   &kv::data::DataCatalogue::dsSpisok_Vxod_Post);
    m_functionsButton->setEnabled(true);
    m_electronicCopy = addDocumentCommand(this, DocumentWindow::ElectronicCopies);
    m_executors = addDocumentCommand(this, DocumentWindow::Executors);
    m_movement = addDocumentCommand(this, DocumentWindow::Movement);
    m_intermediateControl = addDocumentCommand(this, DocumentWindow::IntermediateControl);
    m_detail = new EmbeddedDetail(
        this, embeddedExtraControlListSlot,
        [this](QWidget *panel) { return new IncomingExtraControlList(this, panel); }, extraControlDetailSpec(),
        [](kv::data::Dataset &host) -> DetailConditions {
            return QList<QPair<QString, QString>>{{QStringLiteral("ID"), host.fieldValue(QStringLiteral("ID")).toString()}};
        });
    m_detail->m_onCreated = [](ListWindow *w) {
        if (auto *list = qobject_cast<IncomingExtraControlList *>(w))
            list->showLinkedOutgoing();
    };
}
