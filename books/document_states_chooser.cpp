#include "document_states_chooser.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;

DocumentStatesChooser::DocumentStatesChooser(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fVibor_St_Doc"));
    setWindowTitle(QStringLiteral("Выбор состояния документа (системный справочник)"));
    setModal(true);
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    m_choose = bar->addAction(QStringLiteral("Выбрать"));
    m_choose->setObjectName(QStringLiteral("TBXIVibor"));
    m_choose->setToolTip(QStringLiteral("Ctrl + <-"));
    layout->addWidget(bar);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid);
    connect(m_choose, &QAction::triggered, this, &DocumentStatesChooser::chooseRows);
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Left && (e->modifiers() & Qt::ControlModifier)) {
            e->accept();
            chooseRows();
        }
    });
    if (DataModule *dm = DataModule::instance()) {
        Dataset *ds = dm->dsSp_St_Doc;
        // The chooser's own titles, given back to the shared dataset when it closes.
        for (const auto &[field, title] : {std::pair{QStringLiteral("ID"), QStringLiteral("ID состояния")},
                                           std::pair{QStringLiteral("NAIM"), QStringLiteral("Наименование состояния")}}) {
            m_titles.append({field, ds->fieldDef(field).displayLabel});
            ds->fieldDef(field).displayLabel = title;
        }
        if (!ds->isActive())
            ds->open();
        ds->fetchRest();
        m_grid->setDataset(ds);
    }
}

DocumentStatesChooser::~DocumentStatesChooser()
{
    if (Dataset *ds = m_grid->dataset())
        for (const auto &[field, title] : m_titles)
            ds->fieldDef(field).displayLabel = title;
}

void DocumentStatesChooser::chooseRows()
{
    chosenKeys.clear();
    Dataset *ds = m_grid->dataset();
    if (ds && ds->isActive() && !ds->isEmpty()) {
        if (m_grid->selectedCount() > 0) {
            // The ticked rows in the order they were ticked; a row the grid no longer
            // shows is left out.
            QStringList keys;
            for (const Dataset::Bookmark b : m_grid->selectedRows())
                if (const int row = ds->rowOf(b); row >= 0)
                    keys << ds->value(row, QStringLiteral("ID")).toString();
            chosenKeys = keys.join(QLatin1Char('/'));
        } else {
            chosenKeys = ds->fieldValue(QStringLiteral("ID")).toString();
        }
    }
    accept();
}

namespace books {

std::optional<QString> chooseDocumentStates(QWidget *owner)
{
    if (documentStatesChooserSlot) {
        kv::platform::Messages::warning(QStringLiteral("Справочник состояния документа уже открыт!"));
        return std::nullopt;
    }
    documentStatesChooserSlot = new DocumentStatesChooser(owner);
    DocumentStatesChooser *w = documentStatesChooserSlot.data();
    const auto release = qScopeGuard([w] {
        delete w;
        documentStatesChooserSlot.clear();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (w->exec() != QDialog::Accepted)
        return std::nullopt;
    return w->chosenKeys;
}

} // namespace books
