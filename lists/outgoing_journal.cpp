#include "outgoing_journal.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "deadlines_list.h"
#include "document_requests.h"
#include "embedded_detail.h"
#include "journal_states.h"
#include "list_setup.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using kv::data::Dataset;
using kv::data::DataModule;

namespace {

DetailListSpec answeredControlSpec()
{
    DetailListSpec s;
    s.setNavId = 19;
    s.key = QStringLiteral("1019\\");
    s.submenu = QStringLiteral("NavSubmenuItem_Spisok_Kontrol_All");
    s.dataSource = QStringLiteral("dsSpisok_Kontrol_All");
    s.parameters = ParameterSet::RowLimit;
    return s;
}

// The control an outgoing document removes: its kind and key; none when it answers none.
DetailConditions answeredControl(Dataset &host)
{
    DataModule *dm = DataModule::instance();
    kv::data::Query *q = dm->qGet_Id_Sn_Kontrol_Vid_Kontrol.get();
    q->setParam(QStringLiteral("P_ID"), host.fieldValue(QStringLiteral("ID")));
    q->exec();
    if (q->isEmpty())
        return std::nullopt;
    const QVariant kind = q->value(QStringLiteral("VID_KONTROL_VXOD"));
    const QVariant key = q->value(QStringLiteral("ID_SN_KONTROL"));
    if (kind.isNull() && key.isNull())
        return std::nullopt;
    auto text = [](const QVariant &v) { return v.isNull() ? QStringLiteral("0") : QString::number(v.toLongLong()); };
    return QList<QPair<QString, QString>>{{QStringLiteral("VID_KONTROL"), text(kind)},
                                         {QStringLiteral("ID_SN_KONTR"), text(key)}};
}

} // namespace

OutgoingJournal::OutgoingJournal(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    build();
    m_detail = new EmbeddedDetail(
        this, embeddedDeadlinesListSlot, [this](QWidget *panel) { return new DeadlinesList(this, panel); },
        answeredControlSpec(), answeredControl);
}

OutgoingJournal::OutgoingJournal(QWidget *owner, QWidget *parentPanel) : ListWindow(owner, parentPanel)
{
    build();
}

void OutgoingJournal::build()
{
    initListWindow(this, QStringLiteral("fJurnal_Isxod"), QStringLiteral("Журнал исходящих документов"),
                   isEmbedded() ? QString() : QStringLiteral("Jurnal_Isxod"), &kv::data::DataCatalogue::dJurnal_Isxod);
    if (auto *label = m_statusBar->findChild<QLabel *>())
        label->setText(QStringLiteral("Enter - открыть для просмотра, F7 - поиск по полю"));
    m_choose->setVisible(false);
    m_functionsButton->setEnabled(true);
    m_openDocument = new QAction(QStringLiteral("Открыть документ"), this);
    showKey(m_openDocument, QKeySequence(Qt::Key_Enter));
    m_newDocument = new QAction(QStringLiteral("Новый документ"), this);
    for (QMenu *menu : {m_functionsMenu, m_gridMenu}) {
        menu->addAction(m_openDocument);
        menu->addSeparator();
        menu->addAction(m_newDocument);
    }
    connect(m_openDocument, &QAction::triggered, this, &OutgoingJournal::openDocument);
    connect(m_newDocument, &QAction::triggered, this, [] { emit DocumentRequests::instance().newOutgoing(); });
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            openDocument();
        }
    });
    drawJournalStates(m_grid, kOutgoingStateColumns);
}

int OutgoingJournal::currentDocumentKey() const
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldValue(QStringLiteral("ID")).toInt();
}

void OutgoingJournal::gridDoubleClicked() { openDocument(); }

void OutgoingJournal::openDocument()
{
    if (const int id = currentDocumentKey(); id > 0)
        emit DocumentRequests::instance().openDocument(id, 1);
}
