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
using kv::data::TDM;

TForm6::TForm6(QWidget *owner, bool mdiChild) : TfParent_Sp(owner, mdiChild, books::Ispoln, QStringLiteral("Form6"))
{
    addItem(nullptr);
    TBXSubmenuI_UsersBD = new QAction(QStringLiteral("Пользователь SQL-сервера "), this);
    TBXSubmenuI_UsersBD->setObjectName(QStringLiteral("TBXSubmenuI_UsersBD"));
    TBXSubmenuI_UsersBD->setToolTip(QStringLiteral("Для входа в программу"));
    auto *users = new QMenu(this);
    TBXItem1 = users->addAction(QStringLiteral("Сопоставить"));
    TBXItem2 = users->addAction(QStringLiteral("Удалить"));
    TBXSubmenuI_UsersBD->setMenu(users);
    addItem(TBXSubmenuI_UsersBD);
    addItem(nullptr);
    TBXIHistory = new QAction(QStringLiteral("История"), this);
    TBXIHistory->setObjectName(QStringLiteral("TBXIHistory"));
    addItem(TBXIHistory);
    connect(TBXItem1, &QAction::triggered, this, &TForm6::TBXItem1Click);
    connect(TBXItem2, &QAction::triggered, this, &TForm6::TBXItem1Click);
    connect(TBXIHistory, &QAction::triggered, this, &TForm6::TBXIHistoryClick);
}

void TForm6::TBXItem1Click()
{
    TDM::showError(kv::fb::Error::client(QStringLiteral(
        "Сопоставление/удаление пользователя Sql-сервера доступно только в режиме Настройки программы -> "
        "Администрирование -> Пользователи и пароли")));
}

void TForm6::TBXIInsertClick() { runEditor(false); }

void TForm6::TBXIEditClick() { runEditor(true); }

void TForm6::runEditor(bool editing)
{
    Dataset *ds = dataset();
    if (!ds || (editing && (!ds->isActive() || ds->isEmpty())))
        return;
    if (!fAdd_Ispoln)
        fAdd_Ispoln = new TfAdd_Ispoln(this);
    const auto release = qScopeGuard([] { delete fAdd_Ispoln.data(); });
    TfAdd_Ispoln &ed = *fAdd_Ispoln;
    const QVariant id = editing ? ds->fieldValue(QStringLiteral("ID")) : QVariant();
    if (editing) {
        ed.showRow(*ds);
        // Removal from a position needs a department to be removed from.
        ed.edD_Snat->setEnabled(!ds->fieldValue(QStringLiteral("NAIM_PODRAZDELEN")).toString().isEmpty());
        ed.edD_Uvolnen->setEnabled(true);
    } else {
        ed.clearFields();
        ed.edD_Uvolnen->setEnabled(false);
        ed.edD_Snat->setEnabled(false);
    }
    if (ed.exec() != QDialog::Accepted)
        return;
    try {
        // A new employee is never given a dismissal or removal date.
        QVariantMap params = ed.statementParams(editing);
        if (editing)
            params.insert(QStringLiteral("ID"), id);
        runWrite(editing ? ds->updateSql() : ds->insertSql(), params);
        DBGridEh1->setUpdatesEnabled(false);
        const auto paint = qScopeGuard([this] { DBGridEh1->setUpdatesEnabled(true); });
        reopenAtFirst();
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TForm6::TBXIHistoryClick()
{
    if (fIspoln_podr_History)
        return;
    fIspoln_podr_History = new TfIspoln_podr_History(this);
    const auto release = qScopeGuard([] { delete fIspoln_podr_History.data(); });
    fIspoln_podr_History->exec();
}
