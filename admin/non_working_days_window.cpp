#include "non_working_days_window.h"

#include "core/data_module.h"
#include "core/schema.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "fb/fb_statement.h"
#include "platform/messages.h"
#include "text_limit.h"
#include "wait_cursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace kv::admin {

NonWorkingDaysWindow::NonWorkingDaysWindow(QWidget *owner, bool mdiChild) : WindowBase(owner, mdiChild)
{
    setObjectName(QStringLiteral("Non_Working_Days"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setStorageSection(QStringLiteral("Non_Working_Days"));
    DataModule *dm = DataModule::instance();
    m_mayEdit = dm && DataModule::isAdministratorRole(dm->roleName);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    m_add = bar->addAction(QStringLiteral("Добавить день"));
    m_delete = bar->addAction(QStringLiteral("Удалить день"));
    m_load = bar->addAction(QStringLiteral("Загрузить производственный календарь"));
    m_refresh = bar->addAction(QStringLiteral("обновить"));
    layout->addWidget(bar);
    auto *editors = new QHBoxLayout;
    m_day = new kv::widgets::DateEdit(this);
    m_day->setValue(QDate::currentDate());
    m_note = new QLineEdit(this);
    kv::widgets::limitText(m_note, QStringLiteral("NON_WORKING_DAYS"), QStringLiteral("NOTE"), QStringLiteral("Примечание"));
    editors->addWidget(new QLabel(QStringLiteral("Дата"), this));
    editors->addWidget(m_day);
    editors->addWidget(new QLabel(QStringLiteral("Примечание"), this));
    editors->addWidget(m_note, 1);
    layout->addLayout(editors);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(new QLabel(QStringLiteral("Субботы и воскресенья года, которого нет в списке, - выходные дни. "
                                                "Срок контроля в нерабочий день переносится на следующий рабочий день."),
                                 this));
    for (QAction *a : {m_add, m_delete, m_load})
        a->setEnabled(m_mayEdit);
    m_day->setEnabled(m_mayEdit);
    m_note->setEnabled(m_mayEdit);
    connect(m_add, &QAction::triggered, this, &NonWorkingDaysWindow::addDay);
    connect(m_delete, &QAction::triggered, this, &NonWorkingDaysWindow::deleteDay);
    connect(m_load, &QAction::triggered, this, &NonWorkingDaysWindow::loadShippedCalendar);
    connect(m_refresh, &QAction::triggered, this, &NonWorkingDaysWindow::reread);
    if (dm) {
        m_days = new Dataset(*dm, QStringLiteral("dNon_Working_Days"), this);
        m_days->setSelectSql(QStringLiteral("SELECT DAT, NOTE FROM NON_WORKING_DAYS ORDER BY DAT"));
        m_days->fieldDef(QStringLiteral("DAT")).displayLabel = QStringLiteral("Дата");
        m_days->fieldDef(QStringLiteral("DAT")).displayFormat = QStringLiteral("dd.mm.yyyy");
        m_days->fieldDef(QStringLiteral("NOTE")).displayLabel = QStringLiteral("Примечание");
        try {
            m_days->open();
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
        m_grid->setDataset(m_days);
    }
    resize(560, 520);
    finishCreation();
}

void NonWorkingDaysWindow::reread()
{
    if (!m_days)
        return;
    try {
        m_days->reopen();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

bool NonWorkingDaysWindow::addDay()
{
    DataModule *dm = DataModule::instance();
    if (!m_mayEdit || !dm)
        return false;
    if (m_day->isEmpty()) {
        Messages::warning(QStringLiteral("Не заполнено \"Дата\""));
        return false;
    }
    try {
        kv::data::UnitOfWork uow(*dm);
        kv::fb::Statement st(dm->db, QStringLiteral("UPDATE OR INSERT INTO NON_WORKING_DAYS (DAT, NOTE) VALUES (:DAT, :NOTE) "
                                                    "MATCHING (DAT)"));
        st.setParam(QStringLiteral("DAT"), m_day->value());
        const QString note = m_note->text().trimmed();
        st.setParam(QStringLiteral("NOTE"), note.isEmpty() ? QVariant() : QVariant(note));
        uow.exec(st);
        uow.commit();
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return false;
    }
    reread();
    if (m_days)
        m_days->locate(QStringLiteral("DAT"), m_day->value());
    return true;
}

void NonWorkingDaysWindow::deleteDay()
{
    DataModule *dm = DataModule::instance();
    if (!m_mayEdit || !dm || !m_days || !m_days->isActive() || m_days->isEmpty() || m_days->currentRow() < 0)
        return;
    const QDate day = m_days->fieldValue(QStringLiteral("DAT")).toDate();
    if (Messages::question(QStringLiteral("Удалить нерабочий день ") + day.toString(QStringLiteral("dd.MM.yyyy")) +
                           QStringLiteral("?")) != Messages::Answer::Yes)
        return;
    try {
        kv::data::UnitOfWork uow(*dm);
        kv::fb::Statement st(dm->db, QStringLiteral("DELETE FROM NON_WORKING_DAYS WHERE DAT = :DAT"));
        st.setParam(QStringLiteral("DAT"), day);
        uow.exec(st);
        uow.commit();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

void NonWorkingDaysWindow::loadShippedCalendar()
{
    DataModule *dm = DataModule::instance();
    if (!m_mayEdit || !dm)
        return;
    try {
        WaitCursor wait;
        const int added = dm->guarded([&] { return kv::data::loadNonWorkingDays(dm->db); });
        Messages::information(QStringLiteral("Добавлено нерабочих дней: ") + QString::number(added));
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

} // namespace kv::admin
