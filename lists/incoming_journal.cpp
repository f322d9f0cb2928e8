#include "incoming_journal.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "embedded_detail.h"
#include "incoming_extra_control_list.h"
#include "journal_states.h"
#include "list_setup.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using kv::data::Dataset;
using kv::data::DataModule;

IncomingJournal::IncomingJournal(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fJurnal_Vxod"), QStringLiteral("Журнал входящих документов"), QStringLiteral("Jurnal_Vxod"),
                   &kv::data::DataCatalogue::dJurnal_Vxod);
    if (auto *label = m_statusBar->findChild<QLabel *>())
        label->setText(QStringLiteral("Enter - открыть для просмотра, F7 - поиск по полю"));
    m_choose->setVisible(false);
    m_functionsButton->setEnabled(true);
    m_openDocument = new QAction(QStringLiteral("Открыть документ"), this);
    showKey(m_openDocument, QKeySequence(Qt::Key_Enter));
    m_answerOutgoing = new QAction(QStringLiteral("Создать исходящий для снятия с контроля"), this);
    for (QMenu *menu : {m_functionsMenu, m_gridMenu}) {
        menu->addAction(m_openDocument);
        menu->addSeparator();
        menu->addAction(m_answerOutgoing);
    }
    connect(m_openDocument, &QAction::triggered, this, &IncomingJournal::openDocument);
    connect(m_answerOutgoing, &QAction::triggered, this, &IncomingJournal::createOutgoingForRemoval);
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            openDocument();
        }
    });
    drawJournalStates(m_grid, kIncomingStateColumns);

    m_detail = new EmbeddedDetail(
        this, embeddedExtraControlListSlot,
        [this](QWidget *panel) { return new IncomingExtraControlList(this, panel); }, extraControlDetailSpec(),
        [](Dataset &host) -> DetailConditions {
            return QList<QPair<QString, QString>>{{QStringLiteral("ID"), host.fieldValue(QStringLiteral("ID")).toString()}};
        });
    m_detail->m_onCreated = [](ListWindow *w) {
        if (auto *list = qobject_cast<IncomingExtraControlList *>(w))
            list->showLinkedOutgoing();
    };
}

int IncomingJournal::currentDocumentKey() const
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldValue(QStringLiteral("ID")).toInt();
}

void IncomingJournal::gridDoubleClicked() { openDocument(); }

void IncomingJournal::openDocument()
{
    if (const int id = currentDocumentKey(); id > 0)
        emit DocumentRequests::instance().openDocument(id, 0);
}

void IncomingJournal::createOutgoingForRemoval()
{
    Dataset *ds = dataset();
    const int id = currentDocumentKey();
    if (id <= 0 || ds->fieldValue(QStringLiteral("DAT_ISPOLN")).isNull())
        return;
    OutgoingAnswer answer;
    answer.controlKind = 0;
    answer.controlKey = id;
    answer.incomingKey = id;
    answer.incomingNumber = ds->fieldValue(QStringLiteral("NDOC")).toString();
    // The focus on an intermediate control date in the detail list answers that date.
    ListWindow *detail = m_detail->window();
    QWidget *focus = QApplication::focusWidget();
    if (detail && focus && detail->m_grid->isAncestorOf(focus)) {
        answer.controlKind = 1;
        answer.controlKey = QVariant();
        Dataset *dates = detail->dataset();
        DataModule *dm = DataModule::instance();
        if (dm && dates && dates->isActive() && !dates->isEmpty()) {
            try {
                dm->qGet_Id_Kontrol->setParam(QStringLiteral("P_ID"), id);
                dm->qGet_Id_Kontrol->setParam(QStringLiteral("P_DAT_KONTROL"), dates->fieldValue(QStringLiteral("DAT_ISPOLN")));
                dm->qGet_Id_Kontrol->exec();
                if (!dm->qGet_Id_Kontrol->isEmpty())
                    if (const int key = dm->qGet_Id_Kontrol->value(QStringLiteral("ID")).toInt(); key != 0)
                        answer.controlKey = key;
            } catch (const std::exception &e) {
                DataModule::showError(e);
                return;
            }
        }
    }
    emit DocumentRequests::instance().answerIncoming(answer);
}
