#include "executors_window.h"

#include "book_combo.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "executor_dialog.h"
#include "executor_store.h"
#include "fb/fb_statement.h"
#include "grid_export.h"
#include "list_window.h"
#include "name_keys.h"
#include "platform/messages.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {

const QString kRows = QStringLiteral(
    "SELECT d.ID, d.ID_REG, d.ISPOLN, i.FIO AS FAM, d.DAT_POLUCH, d.DAT_ACQUAINT, d.ID_PODRAZDELEN, "
    "p.NAIM AS PODRAZDELEN FROM ISPOLN_DOC d LEFT JOIN SP_ISPOLN i ON i.ID = d.ISPOLN "
    "LEFT JOIN SP_PODRAZDELEN p ON p.ID = d.ID_PODRAZDELEN WHERE d.ID_REG = :ID ORDER BY d.ID");
const QString kDeleteQuestion = QStringLiteral("Удалить исполнителя документа?");

} // namespace

ExecutorsWindow::ExecutorsWindow(QWidget *owner) : WindowBase(owner)
{
    build();
    finishCreation();
}

ExecutorsWindow::ExecutorsWindow(QWidget *owner, QWidget *panel) : WindowBase(owner, panel)
{
    build();
    m_close->setVisible(false);
    finishCreation();
}

void ExecutorsWindow::build()
{
    setObjectName(QStringLiteral("Ispoln_Doc"));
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
    m_edit = add(QStringLiteral("Редактировать"), QStringLiteral("Редактировать запись"));
    m_delete = add(QStringLiteral("Удалить"), QStringLiteral("Удалить запись"));
    m_up = add(QStringLiteral("Вверх"), QStringLiteral("Переместить запись вверх"));
    m_down = add(QStringLiteral("Вниз"), QStringLiteral("Переместить запись вниз"));
    m_export = add(QStringLiteral("Экспорт в EXCEL"), QStringLiteral("Экспорт в EXCEL"));
    m_print = add(QStringLiteral("Печать"), QStringLiteral("Печать"));
    m_refresh = add(QStringLiteral("обновить"), QStringLiteral("обновить"));
    m_close = add(QStringLiteral("Закрыть"), QStringLiteral("Закрыть"));
    layout->addWidget(m_toolBar);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    m_statusBar = new QLabel(QStringLiteral(" Ins - Добавить; Del - Удалить запись"), this);
    m_responsible = new QLabel(this);
    layout->addWidget(m_statusBar);
    layout->addWidget(m_responsible);

    m_insert->setShortcut(QKeySequence(Qt::Key_Insert));
    m_delete->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction *a : {m_insert, m_delete}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_grid->addAction(a);
    }
    m_gridMenu = new QMenu(this);
    connect(m_gridMenu->addAction(QStringLiteral("Новый")), &QAction::triggered, this, &ExecutorsWindow::insertExecutor);
    connect(m_gridMenu->addAction(QStringLiteral("Редактировать")), &QAction::triggered, this,
            &ExecutorsWindow::editExecutor);
    connect(m_gridMenu->addAction(QStringLiteral("Удалить")), &QAction::triggered, this,
            &ExecutorsWindow::deleteExecutor);
    connect(m_grid, &DataGrid::cellRightClicked, this, [this](int, int, const QPoint &pos) { m_gridMenu->popup(pos); });
    connect(m_insert, &QAction::triggered, this, &ExecutorsWindow::insertExecutor);
    connect(m_edit, &QAction::triggered, this, &ExecutorsWindow::editExecutor);
    connect(m_export, &QAction::triggered, this, &ExecutorsWindow::exportList);
    connect(m_print, &QAction::triggered, this, &ExecutorsWindow::printList);
    connect(m_delete, &QAction::triggered, this, &ExecutorsWindow::deleteExecutor);
    connect(m_up, &QAction::triggered, this, &ExecutorsWindow::moveUp);
    connect(m_down, &QAction::triggered, this, &ExecutorsWindow::moveDown);
    connect(m_refresh, &QAction::triggered, this, &ExecutorsWindow::reread);
    connect(m_close, &QAction::triggered, this, &QWidget::close);

    if (DataModule *dm = DataModule::instance()) {
        m_executors = new Dataset(*dm, QStringLiteral("dsIspoln_Doc"), this);
        m_executors->setSelectSql(kRows);
        m_executors->setParam(QStringLiteral("ID"), QVariant());
        const QList<QPair<QString, QString>> shown{
            {QStringLiteral("FAM"), QStringLiteral("Фамилия, Имя, Отчество")},
            {QStringLiteral("DAT_POLUCH"), QStringLiteral("Дата резолюции ")},
            {QStringLiteral("DAT_ACQUAINT"), QStringLiteral("Дата ознакомления")},
            {QStringLiteral("PODRAZDELEN"), QStringLiteral("Подразделение на момент вручения док-та")}};
        for (const auto &[field, title] : shown)
            m_executors->fieldDef(field).displayLabel = title;
        for (const char *f : {"DAT_POLUCH", "DAT_ACQUAINT"})
            m_executors->fieldDef(QLatin1String(f)).displayFormat = QStringLiteral("dd.mm.yyyy");
        m_executors->open();
        m_grid->setDataset(m_executors);
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            const int fi = m_grid->fieldOfColumn(col);
            const QString name = fi >= 0 ? m_executors->field(fi).name : QString();
            bool visible = false;
            for (const auto &s : shown)
                visible = visible || name.compare(s.first, Qt::CaseInsensitive) == 0;
            m_grid->setColumnVisible(col, visible);
        }
    }
    resize(640, 360);
}

void ExecutorsWindow::reject()
{
    if (!isEmbedded())
        done(QDialog::Accepted);
}

void ExecutorsWindow::showDocument(int registrationKey)
{
    m_documentKey = registrationKey;
    reread();
}

void ExecutorsWindow::reread()
{
    if (!m_executors)
        return;
    try {
        m_executors->setParam(QStringLiteral("ID"), m_documentKey > 0 ? QVariant(m_documentKey) : QVariant());
        m_executors->reopen();
        m_responsible->setText(m_documentKey > 0 ? registration::responsibleExecutor(m_documentKey) : QString());
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

bool ExecutorsWindow::addExecutor(const QString &name, const QDate &date)
{
    if (m_documentKey <= 0)
        return false;
    registration::ExecutorAdded result = registration::ExecutorAdded::NoEmployee;
    try {
        result = registration::addExecutor(m_documentKey, name, date,
                                           [](const QString &text) { Messages::warning(text); });
        if (result == registration::ExecutorAdded::EmptyDate)
            Messages::error(registration::kEmptyResolutionDate, QStringLiteral("Ошибка!"));
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
    return result == registration::ExecutorAdded::Added;
}

void ExecutorsWindow::insertExecutor()
{
    if (m_documentKey <= 0)
        return;
    ExecutorDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    addExecutor(dialog.m_executor->text(), dialog.m_date->value());
}

bool ExecutorsWindow::changeExecutor(const QString &name, const QDate &date)
{
    if (!m_executors || !m_executors->isActive() || m_executors->isEmpty() || m_executors->currentRow() < 0)
        return false;
    const QVariant row = m_executors->fieldValue(QStringLiteral("ID"));
    bool changed = false;
    try {
        changed = registration::changeExecutor(row.toInt(), name, date);
        if (!changed && !name.trimmed().isEmpty())
            Messages::warning(QStringLiteral("Внимание! Выбранный исполнитель не найден!"));
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
    m_executors->locate(QStringLiteral("ID"), row);
    return changed;
}

void ExecutorsWindow::editExecutor()
{
    if (!m_executors || !m_executors->isActive() || m_executors->isEmpty() || m_executors->currentRow() < 0)
        return;
    ExecutorDialog dialog(this);
    // The dialog starts from the executor being changed.
    dialog.m_executor->setText(m_executors->fieldValue(QStringLiteral("FAM")).toString());
    dialog.m_date->setValue(m_executors->fieldValue(QStringLiteral("DAT_POLUCH")).toDate());
    if (dialog.exec() != QDialog::Accepted)
        return;
    changeExecutor(dialog.m_executor->text(), dialog.m_date->value());
}

QString ExecutorsWindow::printHeading() const
{
    QString number;
    if (m_documentKey > 0)
        number = books::nameByKey(QStringLiteral("REGISTR"), QStringLiteral("NDOC"), m_documentKey);
    return QStringLiteral("\n\nИсполнители документа №") + number;
}

void ExecutorsWindow::exportList()
{
    if (!m_executors)
        return;
    DataModule *dm = DataModule::instance();
    kv::widgets::GridExport::ExcelTexts texts;
    texts.settingName = QStringLiteral("Исполнители документа");
    texts.outDocTitle = dm->programParameter(QStringLiteral("Out_Doc_Title"));
    texts.version = dm->programParameter(QStringLiteral("Ver_Prog"));
    QList<int> columns;
    for (int col = 0; col < m_grid->columnCount(); ++col)
        if (m_grid->isColumnVisible(col))
            columns << m_grid->fieldOfColumn(col);
    kv::widgets::GridExport::exportToExcel(*m_executors, texts, columns);
}

void ExecutorsWindow::printList()
{
    if (!m_executors)
        return;
    try {
        ListWindow::printGrid(m_grid, printHeading(), this);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

namespace registration {

void showExecutors(QWidget *owner, int registrationKey)
{
    if (registrationKey <= 0)
        return;
    if (!executorsWindowSlot)
        executorsWindowSlot = new ExecutorsWindow(owner);
    ExecutorsWindow *w = executorsWindowSlot.data();
    const auto release = qScopeGuard([w] {
        delete w;
        executorsWindowSlot.clear();
    });
    w->showDocument(registrationKey);
    w->exec();
}

} // namespace registration

void ExecutorsWindow::deleteExecutor()
{
    if (!m_executors || !m_executors->isActive() || m_executors->isEmpty() || m_executors->currentRow() < 0)
        return;
    if (Messages::question(kDeleteQuestion) != Messages::Answer::Yes)
        return;
    DataModule &dm = *DataModule::instance();
    try {
        kv::data::UnitOfWork uow(dm);
        kv::fb::Statement st(dm.db, QStringLiteral("EXECUTE PROCEDURE DELETE_ISPOLN_DOC(:ID)"));
        st.setParam(QStringLiteral("ID"), m_executors->fieldValue(QStringLiteral("ID")));
        uow.exec(st);
        try {
            uow.commit();
        } catch (const kv::fb::Error &e) {
            if (e.connectionLost())
                throw;
            throw kv::fb::Error::client(registration::kExecutorAddFailed);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

void ExecutorsWindow::moveCurrent(bool up)
{
    if (!m_executors || !m_executors->isActive() || m_executors->isEmpty() || m_executors->currentRow() < 0)
        return;
    int target = 0;
    try {
        target = registration::moveExecutor(m_documentKey, m_executors->fieldValue(QStringLiteral("ID")).toInt(), up);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    if (target == 0)
        return;
    reread();
    m_executors->locate(QStringLiteral("ID"), target);
}
