#include "incoming_list.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "document_commands.h"
#include "embedded_detail.h"
#include "incoming_extra_control_list.h"
#include "list_setup.h"

#include <QToolButton>

using kv::data::Dataset;
using kv::data::DataModule;

namespace {

// The control the current row of the list (or of its intermediate dates, where the
// choice is made) stands for; nothing without a main control date or when the grid of
// the choice shows the control removed.
std::optional<IncomingControlChoice> controlOfCurrentRow(IncomingList *list)
{
    Dataset *rows = list->dataset();
    if (!rows || !rows->isActive() || rows->isEmpty())
        return std::nullopt;
    if (rows->fieldValue(QStringLiteral("DAT_ISPOLN")).isNull())
        return std::nullopt;
    IncomingControlChoice c;
    c.incomingKey = rows->fieldValue(QStringLiteral("ID")).toInt();
    c.number = rows->fieldValue(QStringLiteral("NDOC")).toString();
    ListWindow *dates = list->m_detail ? list->m_detail->window() : nullptr;
    QWidget *focus = list->focusWidget();
    if (dates && dates->isVisible() && focus && dates->m_grid->isAncestorOf(focus)) {
        Dataset *dateRows = dates->dataset();
        if (!dateRows || !dateRows->isActive() || dateRows->isEmpty())
            return std::nullopt;
        c.kind = 1;
        c.due = dateRows->fieldValue(QStringLiteral("DAT_ISPOLN"));
        c.removed = dateRows->fieldValue(QStringLiteral("DAT_SN_KONTR"));
        if (c.due.isNull() || !c.removed.isNull())
            return std::nullopt;
        DataModule *dm = DataModule::instance();
        kv::data::Query *q = dm->qGet_Id_Kontrol.get();
        q->setParam(QStringLiteral("P_ID"), c.incomingKey);
        q->setParam(QStringLiteral("P_DAT_KONTROL"), c.due);
        q->exec();
        const int key = q->isEmpty() ? 0 : q->value(QStringLiteral("ID")).toInt();
        if (key == 0)
            return std::nullopt;
        c.controlKey = key;
    } else {
        c.kind = 0;
        c.controlKey = c.incomingKey;
        c.due = rows->fieldValue(QStringLiteral("DAT_ISPOLN"));
        c.removed = rows->fieldValue(QStringLiteral("DAT_SN_KONTR"));
        if (!c.removed.isNull())
            return std::nullopt;
    }
    return c;
}

} // namespace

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

void IncomingList::chooseAnsweredControl()
{
    m_controlChoice.reset();
    try {
        m_controlChoice = controlOfCurrentRow(this);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    setResult(QDialog::Accepted);
    accept();
}
