#include "employee_history_window.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "list_window.h"
#include "platform/messages.h"
#include "reference_book.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {
Dataset *history() { return DataModule::instance() ? DataModule::instance()->dIspoln_Podr_History : nullptr; }
} // namespace

EmployeeHistoryWindow::EmployeeHistoryWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fIspoln_podr_History"));
    setWindowTitle(QStringLiteral("История перемещения сотрудника по подразделениям"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_add = m_toolBar->addAction(QString());
    m_deleteRow = m_toolBar->addAction(QStringLiteral("Удалить"));
    m_deleteRow->setToolTip(QStringLiteral("Удалить сведение"));
    m_saveRow = m_toolBar->addAction(QStringLiteral("Сохранить"));
    m_saveRow->setToolTip(QStringLiteral("Сохранить"));
    m_saveRow->setEnabled(false);
    m_cancelEdit = m_toolBar->addAction(QStringLiteral("Отмена"));
    m_cancelEdit->setToolTip(QStringLiteral("Отмена"));
    m_cancelEdit->setEnabled(false);
    m_print = m_toolBar->addAction(QStringLiteral("Печать"));
    m_reread = m_toolBar->addAction(QStringLiteral("обновить"));
    m_close = m_toolBar->addAction(QStringLiteral("Закрыть"));
    layout->addWidget(m_toolBar);
    connect(m_deleteRow, &QAction::triggered, this, &EmployeeHistoryWindow::deleteHistoryRow);
    connect(m_print, &QAction::triggered, this, &EmployeeHistoryWindow::printHistory);
    connect(m_reread, &QAction::triggered, this, &EmployeeHistoryWindow::reread);
    connect(m_close, &QAction::triggered, this, &EmployeeHistoryWindow::closeWindow);

    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    if (Dataset *ds = history()) {
        const QList<QPair<QString, QString>> shown{
            {QStringLiteral("Podrazdelen"), QStringLiteral("Наименование подразделения")},
            {QStringLiteral("Dolgnost"), QStringLiteral("Должность")},
            {QStringLiteral("D_NACH"), QStringLiteral("Дата начала")},
            {QStringLiteral("D_OKONCH"), QStringLiteral("Дата окончания")}};
        for (const auto &[field, title] : shown) {
            ds->fieldDef(field).displayLabel = title;
            if (field.startsWith(u'D'))
                ds->fieldDef(field).displayFormat = QStringLiteral("dd.mm.yyyy");
        }
        if (!ds->isActive())
            ds->open();
        m_grid->setDataset(ds);
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            const int fi = m_grid->fieldOfColumn(col);
            const QString name = fi >= 0 ? ds->field(fi).name : QString();
            bool visible = false;
            for (const auto &s : shown)
                visible = visible || name.compare(s.first, Qt::CaseInsensitive) == 0;
            m_grid->setColumnVisible(col, visible);
        }
    }
    m_statusBar = new QLabel(QStringLiteral(" Ins - Добавить; Del - Удалить запись"), this);
    layout->addWidget(m_statusBar);
    resize(640, 360);
}

void EmployeeHistoryWindow::deleteHistoryRow()
{
    Dataset *ds = history();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    const QVariant id = ds->fieldValue(QStringLiteral("ID"));
    if (Messages::question(QStringLiteral("Удалить запись(ID=") + id.toString() + QStringLiteral(")")) !=
        Messages::Answer::Yes)
        return;
    try {
        ReferenceBook::runWrite(ds->deleteSql(), {{QStringLiteral("ID"), id}});
    } catch (const std::exception &e) {
        Messages::error(QStringLiteral("Ошибка удаления записи из истории перемещения сотрудника!\n") +
                        QString::fromUtf8(e.what()));
        return;
    }
    reread();
}

void EmployeeHistoryWindow::printHistory()
{
    if (!history())
        return;
    try {
        ListWindow::printGrid(m_grid, QStringLiteral("\n\nСведения о перемещениях работника по подразделениям"),
                                   this);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void EmployeeHistoryWindow::reread()
{
    try {
        if (Dataset *ds = history())
            ds->reopen();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void EmployeeHistoryWindow::closeWindow() { close(); }
