#include "embedded_detail.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "list_setup.h"
#include "navigator/query_navigator.h"
#include "wait_cursor.h"

#include <QApplication>
#include <QLayout>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;

namespace {

const QString kNavError = QStringLiteral("Ошибка создания объекта (Навигатор)! Повторите действие.");
const QString kEquals = QStringLiteral("равно");

void placeInto(QWidget *w, QWidget *panel)
{
    if (w->parentWidget() == panel)
        return;
    w->setParent(panel);
    QLayout *layout = panel->layout();
    if (!layout) {
        layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(w);
}

// The embedded list reads into a dataset of its own, so that filtering it to one row
// leaves the list of the same kind in the main window as it is.
void giveOwnDataset(ListWindow *w)
{
    Dataset *shared = w->dataset();
    if (!shared)
        return;
    auto *own = new Dataset(shared->dm(), shared->objectName(), w);
    own->setSelectSql(shared->selectSql());
    // Dates and sums look as in every other list.
    QObject::connect(own, &Dataset::afterOpen, own, [own] {
        for (int i = 0; i < own->fieldCount(); ++i) {
            kv::data::Field &f = own->field(i);
            if (!f.displayFormat.isEmpty())
                continue;
            if (f.type == kv::data::FieldType::ftDate)
                f.displayFormat = QStringLiteral("dd.mm.yyyy");
            else if (f.type == kv::data::FieldType::ftBCD)
                f.displayFormat = QStringLiteral("#,##0.00");
        }
    });
    w->setDataset(own);
}

} // namespace

DetailListSpec extraControlDetailSpec()
{
    DetailListSpec s;
    s.setNavId = 4;
    s.key = QStringLiteral("1004\\");
    s.submenu = QStringLiteral("NavSubmenuItem_SPISOK_VXOD3");
    s.dataSource = QStringLiteral("dsSpisok_Vxod_Post3");
    s.parameters = ParameterSet::RowLimit;
    s.restoreDefault = true;
    s.titles = {{QStringLiteral("DAT_ISPOLN"), QStringLiteral("Дополнительный контроль|Дата контроля документа")},
                {QStringLiteral("DAT_SN_KONTR"), QStringLiteral("Дополнительный контроль|Дата снятия с контроля")}};
    s.shown = {QStringLiteral("DAT_ISPOLN"), QStringLiteral("DAT_SN_KONTR")};
    return s;
}

EmbeddedDetail::EmbeddedDetail(ListWindow *host, QPointer<ListWindow> &slot, Factory create, DetailListSpec spec,
                               Conditions conditions)
    : QObject(host), m_host(host), m_slot(slot), m_create(std::move(create)), m_spec(std::move(spec)),
      m_conditions(std::move(conditions))
{
    host->m_grid->setDetailPanelEnabled(true);
    connect(host->m_grid, &DataGrid::detailPanelShown, this, [this](int) {
        try {
            showForCurrentRow();
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    });
}

void EmbeddedDetail::showForCurrentRow()
{
    DataModule *dm = DataModule::instance();
    Dataset *hostRows = m_host ? m_host->dataset() : nullptr;
    if (!dm || !hostRows || !hostRows->isActive() || hostRows->isEmpty())
        return;
    WaitCursor wait;
    QWidget *panel = m_host->m_grid->panel1();
    // 1. The window, once; a window shown in another host moves here.
    ListWindow *w = m_slot;
    if (!w) {
        w = m_create(panel);
        m_slot = w;
        giveOwnDataset(w);
        if (m_onCreated)
            m_onCreated(w);
    }
    placeInto(w, panel);
    // 2. Its navigator, once.
    const ListContext &context = listContext();
    if (!w->m_navigator) {
        try {
            w->createNavigator(qApp, w, w->dataset(), dm->dSet_nav, locateSetNav(m_spec.setNavId), w->m_grid,
                               m_spec.submenu, dm->dataSource(m_spec.dataSource), context.parameters(m_spec.parameters),
                               m_spec.key, context.valuePickers);
        } catch (const std::exception &) {
            m_slot.clear();
            w->deleteLater();
            throw kv::fb::Error::client(kNavError);
        }
        w->fillSavedSettings();
    }
    QueryNavigator *nav = w->m_navigator;
    nav->setParamQuery(context.parameters(m_spec.parameters));
    const DetailConditions conditions = m_conditions(*hostRows);
    if (!conditions) {
        w->hide();
        return;
    }
    // 3. The default with the host's titles and columns.
    kv::nav::ConditionGrid *grid = nav->conditionGrid();
    NavFieldSettings &prop = nav->propQuery();
    if (m_spec.restoreDefault) {
        nav->restoreDefault();
        for (const auto &[field, title] : m_spec.titles)
            if (NavField *rec = prop.rec(prop.indexOfExpression(field)))
                rec->title = title;
        if (!m_spec.shown.isEmpty()) {
            grid->clearColumns1To7();
            for (const QString &field : m_spec.shown)
                if (const int row = prop.indexOfExpression(field); row >= 0)
                    grid->setShown(row, true);
        }
    }
    // 4. The host row's conditions.
    for (const auto &[field, value] : *conditions)
        if (const int row = prop.indexOfExpression(field); row >= 0)
            grid->setCondition(row, kEquals, value);
    // 5.
    nav->runQuery();
    w->m_toolBar->hide();
    w->show();
}
