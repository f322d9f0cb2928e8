#include "employees_book.h"

#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "employee_editor.h"
#include "employee_history_window.h"
#include "platform/messages.h"

#include <QAction>
#include <QMenu>

using kv::data::Dataset;
using kv::data::DataModule;

EmployeesBook::EmployeesBook(QWidget *owner, bool mdiChild) : ReferenceBook(owner, mdiChild, books::employees, QStringLiteral("Form6"))
{
    addItem(nullptr);
    m_serverUser = new QAction(QStringLiteral("Пользователь SQL-сервера "), this);
    m_serverUser->setObjectName(QStringLiteral("TBXSubmenuI_UsersBD"));
    m_serverUser->setToolTip(QStringLiteral("Для входа в программу"));
    auto *users = new QMenu(this);
    m_linkUser = users->addAction(QStringLiteral("Сопоставить"));
    m_unlinkUser = users->addAction(QStringLiteral("Удалить"));
    m_serverUser->setMenu(users);
    addItem(m_serverUser);
    addItem(nullptr);
    m_history = new QAction(QStringLiteral("История"), this);
    m_history->setObjectName(QStringLiteral("TBXIHistory"));
    addItem(m_history);
    connect(m_linkUser, &QAction::triggered, this, &EmployeesBook::linkServerUser);
    connect(m_unlinkUser, &QAction::triggered, this, &EmployeesBook::linkServerUser);
    connect(m_history, &QAction::triggered, this, &EmployeesBook::showHistory);
}

void EmployeesBook::linkServerUser()
{
    DataModule::showError(kv::fb::Error::client(QStringLiteral(
        "Сопоставление/удаление пользователя Sql-сервера доступно только в режиме Настройки программы -> "
        "Администрирование -> Пользователи и пароли")));
}

void EmployeesBook::insertRow() { runEditor(false); }

void EmployeesBook::editRow() { runEditor(true); }

void EmployeesBook::runEditor(bool editing)
{
    Dataset *ds = dataset();
    if (!ds || (editing && (!ds->isActive() || ds->isEmpty())))
        return;
    if (!employeeEditorSlot)
        employeeEditorSlot = new EmployeeEditor(this);
    const auto release = qScopeGuard([] { delete employeeEditorSlot.data(); });
    EmployeeEditor &ed = *employeeEditorSlot;
    const QVariant id = editing ? ds->fieldValue(QStringLiteral("ID")) : QVariant();
    if (editing) {
        ed.showRow(*ds);
        // Removal from a position needs a department to be removed from.
        ed.m_removedDate->setEnabled(!ds->fieldValue(QStringLiteral("NAIM_PODRAZDELEN")).toString().isEmpty());
        ed.m_dismissedDate->setEnabled(true);
    } else {
        ed.clearFields();
        ed.m_dismissedDate->setEnabled(false);
        ed.m_removedDate->setEnabled(false);
    }
    if (ed.exec() != QDialog::Accepted)
        return;
    try {
        // A new employee is never given a dismissal or removal date.
        QVariantMap params = ed.statementParams(editing);
        if (editing)
            params.insert(QStringLiteral("ID"), id);
        runWrite(editing ? ds->updateSql() : ds->insertSql(), params);
        m_grid->setUpdatesEnabled(false);
        const auto paint = qScopeGuard([this] { m_grid->setUpdatesEnabled(true); });
        reopenAtFirst();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void EmployeesBook::showHistory()
{
    if (employeeHistorySlot)
        return;
    employeeHistorySlot = new EmployeeHistoryWindow(this);
    const auto release = qScopeGuard([] { delete employeeHistorySlot.data(); });
    employeeHistorySlot->exec();
}
