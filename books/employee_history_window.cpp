#include "employee_history_window.h"

#include "core/dm.h"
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
using kv::data::TDM;
using kv::platform::Messages;

namespace {
Dataset *history() { return TDM::instance() ? TDM::instance()->dIspoln_Podr_History : nullptr; }
} // namespace

TfIspoln_podr_History::TfIspoln_podr_History(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fIspoln_podr_History"));
    setWindowTitle(QStringLiteral("История перемещения сотрудника по подразделениям"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TBXToolbar1 = new QToolBar(this);
    TBXIEdit = TBXToolbar1->addAction(QString());
    tbiDelete_move_Vxod = TBXToolbar1->addAction(QStringLiteral("Удалить"));
    tbiDelete_move_Vxod->setToolTip(QStringLiteral("Удалить сведение"));
    tbiSave_move_Vxod = TBXToolbar1->addAction(QStringLiteral("Сохранить"));
    tbiSave_move_Vxod->setToolTip(QStringLiteral("Сохранить"));
    tbiSave_move_Vxod->setEnabled(false);
    tbiCancel_move_Vxod = TBXToolbar1->addAction(QStringLiteral("Отмена"));
    tbiCancel_move_Vxod->setToolTip(QStringLiteral("Отмена"));
    tbiCancel_move_Vxod->setEnabled(false);
    TBXItem3 = TBXToolbar1->addAction(QStringLiteral("Печать"));
    TBXItem2 = TBXToolbar1->addAction(QStringLiteral("обновить"));
    TBXItem1 = TBXToolbar1->addAction(QStringLiteral("Закрыть"));
    layout->addWidget(TBXToolbar1);
    connect(tbiDelete_move_Vxod, &QAction::triggered, this, &TfIspoln_podr_History::tbiDelete_move_VxodClick);
    connect(TBXItem3, &QAction::triggered, this, &TfIspoln_podr_History::TBXItem3Click);
    connect(TBXItem2, &QAction::triggered, this, &TfIspoln_podr_History::TBXItem2Click);
    connect(TBXItem1, &QAction::triggered, this, &TfIspoln_podr_History::TBXItem1Click);

    DBGridEh1 = new TDBGridEh(this);
    layout->addWidget(DBGridEh1, 1);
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
        DBGridEh1->setDataset(ds);
        for (int col = 0; col < DBGridEh1->columnCount(); ++col) {
            const int fi = DBGridEh1->fieldOfColumn(col);
            const QString name = fi >= 0 ? ds->field(fi).name : QString();
            bool visible = false;
            for (const auto &s : shown)
                visible = visible || name.compare(s.first, Qt::CaseInsensitive) == 0;
            DBGridEh1->setColumnVisible(col, visible);
        }
    }
    StatusBar1 = new QLabel(QStringLiteral(" Ins - Добавить; Del - Удалить запись"), this);
    layout->addWidget(StatusBar1);
    resize(640, 360);
}

void TfIspoln_podr_History::tbiDelete_move_VxodClick()
{
    Dataset *ds = history();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    const QVariant id = ds->fieldValue(QStringLiteral("ID"));
    if (Messages::question(QStringLiteral("Удалить запись(ID=") + id.toString() + QStringLiteral(")")) !=
        Messages::Answer::Yes)
        return;
    try {
        TfParent_Sp::runWrite(ds->deleteSql(), {{QStringLiteral("ID"), id}});
    } catch (const std::exception &e) {
        Messages::error(QStringLiteral("Ошибка удаления записи из истории перемещения сотрудника!\n") +
                        QString::fromUtf8(e.what()));
        return;
    }
    TBXItem2Click();
}

void TfIspoln_podr_History::TBXItem3Click()
{
    if (!history())
        return;
    try {
        TfParent_Spisok::PrintGrid(DBGridEh1, QStringLiteral("\n\nСведения о перемещениях работника по подразделениям"),
                                   this);
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TfIspoln_podr_History::TBXItem2Click()
{
    try {
        if (Dataset *ds = history())
            ds->reopen();
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TfIspoln_podr_History::TBXItem1Click() { close(); }
