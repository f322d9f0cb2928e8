#include "movement_log.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "book_combo.h"
#include "fb/fb_statement.h"
#include "list_window.h"
#include "movement_entry_editor.h"
#include "movement_writer.h"
#include "name_keys.h"
#include "platform/messages.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

const QString MovementLog::kStatusLine = QStringLiteral(" Ins - Добавить; Del - Удалить запись");

namespace {

const QString kEntries = QStringLiteral(
    "SELECT m.ID, m.ID_VXOD, m.ID_ST_DOC, m.DAT_PER, m.ID_SP_ISPOLN, i.FIO AS FAM, s.NAIM FROM MOVE_VXOD m "
    "LEFT JOIN SP_ST_DOC s ON s.ID = m.ID_ST_DOC LEFT JOIN SP_ISPOLN i ON i.ID = m.ID_SP_ISPOLN "
    "WHERE m.ID_VXOD = :ID ORDER BY m.ID");
const QString kDeleteEntry = QStringLiteral("EXECUTE PROCEDURE DELETE_MOVE_VXOD(:ID)");
const QString kNumber = QStringLiteral("SELECT NDOC FROM REGISTR WHERE ID = :ID");

const QString kStateNotFound = QStringLiteral("Внимание! Выбранное состояние документа не найдено!");
const QString kEmployeeNotFound = QStringLiteral("Внимание! Выбранный исполнитель не найден!");
const QString kDeleteQuestion = QStringLiteral("Удалить текущее состояние документа (ID=");
const QString kDeleteFailed =
    QStringLiteral("Ошибка выполнения процедуры удаления состояния документа! Обратитесь к администратору!!!");
const QString kPrintHeading = QStringLiteral("Сведения о движении входящего документа №");

} // namespace

MovementLog::MovementLog(QWidget *owner) : WindowBase(owner)
{
    build();
    finishCreation();
}

MovementLog::MovementLog(QWidget *owner, QWidget *panel) : WindowBase(owner, panel)
{
    build();
    m_refresh->setVisible(false);
    // Embedded in the card there is nothing to close: the card's own close does it.
    m_close->setVisible(false);
    finishCreation();
}

void MovementLog::build()
{
    setObjectName(QStringLiteral("Move_Vxod"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_insert = m_toolBar->addAction(QStringLiteral("Добавить"));
    m_insert->setToolTip(QStringLiteral("Добавить сведение"));
    m_edit = m_toolBar->addAction(QStringLiteral("Редактировать"));
    m_edit->setToolTip(QStringLiteral("Редактировать"));
    m_delete = m_toolBar->addAction(QStringLiteral("Удалить"));
    m_delete->setToolTip(QStringLiteral("Удалить сведение"));
    m_print = m_toolBar->addAction(QStringLiteral("Печать"));
    m_refresh = m_toolBar->addAction(QStringLiteral("обновить"));
    m_close = m_toolBar->addAction(QStringLiteral("Закрыть"));
    layout->addWidget(m_toolBar);

    m_entries = nullptr;
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    m_statusBar = new QLabel(kStatusLine, this);
    layout->addWidget(m_statusBar);

    // Keys of the grid: Insert adds, F8 (and Del) deletes, Enter and F4 do nothing.
    m_insert->setShortcut(QKeySequence(Qt::Key_Insert));
    m_delete->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_Delete)});
    for (QAction *a : {m_insert, m_delete}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_grid->addAction(a);
    }
    connect(m_insert, &QAction::triggered, this, &MovementLog::insertEntry);
    connect(m_edit, &QAction::triggered, this, &MovementLog::editEntry);
    connect(m_delete, &QAction::triggered, this, &MovementLog::deleteEntry);
    connect(m_print, &QAction::triggered, this, &MovementLog::printLog);
    connect(m_refresh, &QAction::triggered, this, &MovementLog::reread);
    connect(m_close, &QAction::triggered, this, &QWidget::close);

    if (DataModule *dm = DataModule::instance()) {
        m_entries = new Dataset(*dm, QStringLiteral("dMove_Vxod"), this);
        m_entries->setSelectSql(kEntries);
        m_entries->setParam(QStringLiteral("ID"), QVariant());
        const QList<QPair<QString, QString>> shown{{QStringLiteral("DAT_PER"), QStringLiteral("Дата")},
                                                   {QStringLiteral("FAM"), QStringLiteral("ФИО")},
                                                   {QStringLiteral("NAIM"), QStringLiteral("Состояние документа")}};
        for (const auto &[field, title] : shown)
            m_entries->fieldDef(field).displayLabel = title;
        m_entries->fieldDef(QStringLiteral("DAT_PER")).displayFormat = QStringLiteral("dd.mm.yyyy");
        m_entries->open();
        m_grid->setDataset(m_entries);
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            const int fi = m_grid->fieldOfColumn(col);
            const QString name = fi >= 0 ? m_entries->field(fi).name : QString();
            bool visible = false;
            for (const auto &s : shown)
                visible = visible || name.compare(s.first, Qt::CaseInsensitive) == 0;
            m_grid->setColumnVisible(col, visible);
        }
    }
    resize(640, 360);
}

void MovementLog::reject()
{
    if (!isEmbedded())
        WindowBase::reject();
}

void MovementLog::showDocument(int registrationKey)
{
    m_documentKey = registrationKey;
    m_incomingRow = QVariant();
    m_number.clear();
    try {
        if (registrationKey > 0) {
            m_incomingRow = registration::incomingRowOf(registrationKey);
            DataModule &dm = *DataModule::instance();
            m_number = dm.guarded([&] {
                kv::fb::Statement st(dm.db, kNumber);
                st.setParam(QStringLiteral("ID"), registrationKey);
                st.execute(dm.readTr());
                const QString n = st.fetch() ? st.value(0).toString() : QString();
                st.close();
                return n;
            });
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

void MovementLog::reread()
{
    if (!m_entries)
        return;
    try {
        m_entries->setParam(QStringLiteral("ID"), m_incomingRow);
        m_entries->reopen();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

bool MovementLog::addEntry(const QDate &date, const QString &employee, const QString &state)
{
    if (m_incomingRow.isNull())
        return false;
    QVariant stateKey, employeeKey = 0;
    try {
        if (!state.trimmed().isEmpty()) {
            stateKey = books::keyByName(QStringLiteral("SP_ST_DOC"), QStringLiteral("NAIM"), state);
            if (stateKey.isNull())
                Messages::warning(kStateNotFound);
        }
        if (!employee.trimmed().isEmpty()) {
            const QVariant key = books::keyByName(QStringLiteral("SP_ISPOLN"), QStringLiteral("FAM"), employee);
            if (key.isNull())
                Messages::warning(kEmployeeNotFound);
            else
                employeeKey = key;
        }
        registration::writeMovementOfIncoming(m_incomingRow, stateKey, employeeKey, date);
    } catch (const std::exception &e) {
        DataModule::showError(e);
        reread();
        return false;
    }
    reread();
    return true;
}

void MovementLog::insertEntry()
{
    if (m_incomingRow.isNull())
        return;
    MovementEntryEditor editor(this);
    editor.refillEmployees();
    editor.refillStates();
    if (editor.exec() != QDialog::Accepted)
        return;
    addEntry(editor.m_date->value(), editor.m_employee->text(), editor.m_state->currentText());
}

void MovementLog::deleteEntry()
{
    if (!m_entries || !m_entries->isActive() || m_entries->isEmpty() || m_entries->currentRow() < 0)
        return;
    const QVariant id = m_entries->fieldValue(QStringLiteral("ID"));
    if (Messages::question(kDeleteQuestion + id.toString() + QStringLiteral(")")) != Messages::Answer::Yes)
        return;
    DataModule &dm = *DataModule::instance();
    try {
        kv::data::UnitOfWork uow(dm);
        kv::fb::Statement st(dm.db, kDeleteEntry);
        st.setParam(QStringLiteral("ID"), id);
        uow.exec(st);
        try {
            uow.commit();
        } catch (const kv::fb::Error &e) {
            if (e.connectionLost())
                throw;
            throw kv::fb::Error::client(kDeleteFailed);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

QString MovementLog::printHeading() const { return QStringLiteral("\n\n") + kPrintHeading + m_number; }

void MovementLog::printLog()
{
    if (!m_entries)
        return;
    try {
        ListWindow::printGrid(m_grid, printHeading(), this);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

namespace registration {

void showMovementLog(QWidget *owner, int registrationKey)
{
    if (incomingRowOf(registrationKey).isNull())
        return;
    if (!movementLogSlot)
        movementLogSlot = new MovementLog(owner);
    MovementLog *log = movementLogSlot.data();
    log->showDocument(registrationKey);
    log->exec();
    delete log;
}

} // namespace registration
