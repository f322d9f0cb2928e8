#include "change_history_list.h"

#include "list_setup.h"
#include "navigator/condition_grid.h"
#include "navigator/query_navigator.h"

#include <QLabel>
#include <QStatusBar>

namespace {
const QString kKeyField = QStringLiteral("ID");
const QString kDocumentKeyField = QStringLiteral("ID_REG");
const QString kEquals = QStringLiteral("равно");
} // namespace

ChangeHistoryList::ChangeHistoryList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("fAudit_Log"), QStringLiteral("Журнал изменений"), QStringLiteral("Audit_Log"),
                   &kv::data::DataCatalogue::dAudit_Log);
    if (auto *label = m_statusBar->findChild<QLabel *>())
        label->setText(QStringLiteral("F7 - поиск по полю"));
    m_choose->setVisible(false);
}

bool ChangeHistoryList::documentConditions(kv::nav::ConditionGrid &grid, const NavFieldSettings &prop,
                                           int documentKey)
{
    const int row = prop.indexOfExpression(kDocumentKeyField);
    if (row < 0 || row >= grid.rows())
        return false;
    grid.setCell(row, kv::nav::colWhere, kEquals);
    grid.setCell(row, kv::nav::colValues, QString::number(documentKey));
    // Newest first, as the whole journal, but ordered by the document key too: the
    // server then takes the document's rows by its index (IDX_AUDIT_LOG_ID_REG) and
    // sorts those few, where "ID DESC" alone would walk the whole journal along its
    // descending key index looking for them.
    if (const int key = prop.indexOfExpression(kKeyField); key >= 0 && key < grid.rows()) {
        grid.setShown(key, true);
        grid.setSort(key, kv::nav::ConditionGrid::Sort::Desc);
    }
    grid.setShown(row, true);
    grid.setSort(row, kv::nav::ConditionGrid::Sort::Desc);
    return true;
}

bool ChangeHistoryList::showDocument(int documentKey)
{
    QueryNavigator *nav = m_navigator;
    if (!nav || !documentConditions(*nav->conditionGrid(), nav->propQuery(), documentKey))
        return false;
    nav->runQuery();
    return true;
}
