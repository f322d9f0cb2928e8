#include "acquaintance_window.h"

#include "acquaintance_store.h"
#include "book_combo.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "executor_dialog.h"
#include "executor_store.h"
#include "platform/messages.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {

const QString kRowsSql = QStringLiteral(
    "SELECT a.ID, a.ID_REG, a.ISPOLN, a.ID_PODRAZDELEN, a.DAT_POLUCH, a.DAT_ACQUAINT, i.FIO AS FAM, "
    "p.NAIM AS PODRAZDELEN FROM ACQUAINT_DOC a LEFT JOIN SP_ISPOLN i ON i.ID = a.ISPOLN "
    "LEFT JOIN SP_PODRAZDELEN p ON p.ID = a.ID_PODRAZDELEN WHERE a.ID_REG = :ID ORDER BY a.ID");
const QString kDeleteQuestion = QStringLiteral("Удалить запись?");

} // namespace

AcquaintanceWindow::AcquaintanceWindow(QWidget *owner) : WindowBase(owner)
{
    build();
    finishCreation();
}

AcquaintanceWindow::AcquaintanceWindow(QWidget *owner, QWidget *panel) : WindowBase(owner, panel)
{
    build();
    m_close->setVisible(false);
    finishCreation();
}

void AcquaintanceWindow::build()
{
    setObjectName(QStringLiteral("Reg_Acquaint_Doc"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    auto add = [this](const QString &text, const QString &hint) {
        QAction *a = m_toolBar->addAction(text);
        a->setToolTip(hint);
        return a;
    };
    m_insert = add(QStringLiteral("Добавить"), QStringLiteral("Добавить запись"));
    m_delete = add(QStringLiteral("Удалить"), QStringLiteral("Удалить запись"));
    m_up = add(QStringLiteral("Вверх"), QStringLiteral("Переместить запись вверх"));
    m_down = add(QStringLiteral("Вниз"), QStringLiteral("Переместить запись вниз"));
    m_refresh = add(QStringLiteral("обновить"), QStringLiteral("обновить"));
    m_close = add(QStringLiteral("Закрыть"), QStringLiteral("Закрыть"));
    layout->addWidget(m_toolBar);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    m_statusBar = new QLabel(QStringLiteral(" Ins - Добавить; Del - Удалить запись"), this);
    layout->addWidget(m_statusBar);

    // The grid's context menu: the same commands (there is nothing to edit in a row).
    m_gridMenu = new QMenu(this);
    connect(m_gridMenu->addAction(QStringLiteral("Новый")), &QAction::triggered, this,
            &AcquaintanceWindow::insertEmployee);
    m_gridMenu->addAction(QStringLiteral("Редактировать"))->setEnabled(false);
    connect(m_gridMenu->addAction(QStringLiteral("Удалить")), &QAction::triggered, this,
            &AcquaintanceWindow::deleteEmployee);
    connect(m_grid, &DataGrid::cellRightClicked, this,
            [this](int, int, const QPoint &at) { m_gridMenu->popup(at); });
    // Insert and Delete work in the grid itself.
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->modifiers() != Qt::NoModifier)
            return;
        if (e->key() == Qt::Key_Insert) {
            e->accept();
            insertEmployee();
        } else if (e->key() == Qt::Key_Delete) {
            e->accept();
            deleteEmployee();
        }
    });
    connect(m_insert, &QAction::triggered, this, &AcquaintanceWindow::insertEmployee);
    connect(m_delete, &QAction::triggered, this, &AcquaintanceWindow::deleteEmployee);
    connect(m_up, &QAction::triggered, this, &AcquaintanceWindow::moveUp);
    connect(m_down, &QAction::triggered, this, &AcquaintanceWindow::moveDown);
    connect(m_refresh, &QAction::triggered, this, &AcquaintanceWindow::reread);
    connect(m_close, &QAction::triggered, this, &QWidget::close);

    if (DataModule *dm = DataModule::instance()) {
        m_rows = new Dataset(*dm, QStringLiteral("dAcquaint_Doc"), this);
        m_rows->setSelectSql(kRowsSql);
        m_rows->setParam(QStringLiteral("ID"), QVariant());
        const QList<QPair<QString, QString>> shown{{QStringLiteral("FAM"), QStringLiteral("Фамилия, Имя, Отчество")},
                                                   {QStringLiteral("DAT_POLUCH"), QStringLiteral("Дата резолюции ")},
                                                   {QStringLiteral("DAT_ACQUAINT"), QStringLiteral("Дата ознакомления")},
                                                   {QStringLiteral("PODRAZDELEN"), QStringLiteral("Подразделение")}};
        for (const auto &[field, title] : shown)
            m_rows->fieldDef(field).displayLabel = title;
        for (const char *f : {"DAT_POLUCH", "DAT_ACQUAINT"})
            m_rows->fieldDef(QLatin1String(f)).displayFormat = QStringLiteral("dd.mm.yyyy");
        m_rows->open();
        m_grid->setDataset(m_rows);
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            const int fi = m_grid->fieldOfColumn(col);
            const QString name = fi >= 0 ? m_rows->field(fi).name : QString();
            bool visible = false;
            for (const auto &s : shown)
                visible = visible || name.compare(s.first, Qt::CaseInsensitive) == 0;
            m_grid->setColumnVisible(col, visible);
        }
    }
    resize(640, 360);
}

void AcquaintanceWindow::showDocument(int registrationKey)
{
    m_documentKey = registrationKey;
    reread();
}

void AcquaintanceWindow::reread()
{
    if (!m_rows)
        return;
    try {
        m_rows->setParam(QStringLiteral("ID"), m_documentKey > 0 ? QVariant(m_documentKey) : QVariant());
        m_rows->reopen();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

bool AcquaintanceWindow::hasCurrentRow() const
{
    return m_rows && m_rows->isActive() && !m_rows->isEmpty() && m_rows->currentRow() >= 0;
}

bool AcquaintanceWindow::addEmployee(const QString &name, const QDate &date)
{
    if (m_documentKey <= 0)
        return false;
    registration::AcquaintanceAdded result = registration::AcquaintanceAdded::NoEmployee;
    try {
        result = registration::addAcquaintance(m_documentKey, name, date,
                                               [](const QString &text) { Messages::warning(text); });
        if (result == registration::AcquaintanceAdded::EmptyDate)
            Messages::error(registration::kEmptyResolutionDate, QStringLiteral("Ошибка!"));
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
    return result == registration::AcquaintanceAdded::Added;
}

void AcquaintanceWindow::insertEmployee()
{
    if (m_documentKey <= 0)
        return;
    ExecutorDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    addEmployee(dialog.m_executor->text(), dialog.m_date->value());
}

void AcquaintanceWindow::deleteEmployee()
{
    // An empty list has nothing to ask about.
    if (!hasCurrentRow() || Messages::question(kDeleteQuestion) != Messages::Answer::Yes)
        return;
    try {
        registration::deleteAcquaintance(m_rows->fieldValue(QStringLiteral("ID")).toInt());
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

void AcquaintanceWindow::moveCurrent(bool up)
{
    if (!hasCurrentRow())
        return;
    int target = 0;
    try {
        target = registration::moveAcquaintance(m_documentKey, m_rows->fieldValue(QStringLiteral("ID")).toInt(), up);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    if (target == 0)
        return;
    reread();
    m_rows->locate(QStringLiteral("ID"), target);
}
