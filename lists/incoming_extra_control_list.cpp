#include "incoming_extra_control_list.h"

#include "dataset/dataset.h"
#include "document_commands.h"
#include "embedded_detail.h"
#include "list_setup.h"
#include "outgoing_journal.h"

#include <QMenu>
#include <QToolButton>

IncomingExtraControlList::IncomingExtraControlList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    build();
}

IncomingExtraControlList::IncomingExtraControlList(QWidget *owner, QWidget *parentPanel)
    : ListWindow(owner, parentPanel)
{
    build();
}

void IncomingExtraControlList::build()
{
    initListWindow(this, QStringLiteral("Spisok_Vxod_Dop_Kontrol"), QStringLiteral("Картотека документов - входящие (с дополнительным контролем)"),
                   isEmbedded() ? QString() : QStringLiteral("Spisok_Vxod_Dop_Kontrol"),
                   &kv::data::DataCatalogue::dSpisok_Vxod_Post3);
    m_choose->setVisible(false);
    m_functionsButton->setEnabled(true);
    m_electronicCopy = addDocumentCommand(this, DocumentWindow::ElectronicCopies);
    for (QMenu *menu : {m_functionsMenu, m_gridMenu})
        menu->addSeparator();
    m_executors = addDocumentCommand(this, DocumentWindow::Executors);
    m_movement = addDocumentCommand(this, DocumentWindow::Movement);
    for (QMenu *menu : {m_functionsMenu, m_gridMenu})
        menu->addSeparator();
    m_intermediateControl = addDocumentCommand(this, DocumentWindow::IntermediateControl);
}

void IncomingExtraControlList::showLinkedOutgoing()
{
    if (m_detail)
        return;
    DetailListSpec spec;
    spec.setNavId = 15;
    spec.key = QStringLiteral("1015\\");
    spec.submenu = QStringLiteral("NavSubmenuItem_Jurnal_ISXOD");
    spec.dataSource = QStringLiteral("dsJurnal_Isxod");
    spec.parameters = ParameterSet::WithEmployee;
    spec.restoreDefault = true;
    m_detail = new EmbeddedDetail(
        this, embeddedOutgoingJournalSlot, [this](QWidget *panel) { return new OutgoingJournal(this, panel); }, spec,
        [](kv::data::Dataset &host) -> DetailConditions {
            const QVariant linked = host.fieldValue(QStringLiteral("SVAZ_DOC"));
            return QList<QPair<QString, QString>>{
                {QStringLiteral("ID"), linked.isNull() ? QStringLiteral("0") : QString::number(linked.toLongLong())}};
        });
}
