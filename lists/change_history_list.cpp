#include "change_history_list.h"

#include "list_setup.h"
#include "navigator/condition_grid.h"
#include "navigator/query_navigator.h"

#include <QLabel>
#include <QStatusBar>

namespace {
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

bool ChangeHistoryList::showDocument(int documentKey)
{
    QueryNavigator *nav = m_navigator;
    if (!nav)
        return false;
    kv::nav::ConditionGrid *grid = nav->conditionGrid();
    const int row = nav->propQuery().indexOfExpression(kDocumentKeyField);
    if (row < 0 || row >= grid->rows())
        return false;
    grid->setCell(row, kv::nav::colWhere, kEquals);
    grid->setCell(row, kv::nav::colValues, QString::number(documentKey));
    nav->runQuery();
    return true;
}
