#include "control_dates_window.h"

#include "control_date_check.h"
#include "control_date_picker.h"
#include "control_store.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {
const QString kRows = QStringLiteral("SELECT ID, ID_REG, DAT_KONTROL, DAT_SN_KONTROL, N_NMK, SVAZ_DOC, XOD_ISPOLN "
                                     "FROM KONTROL WHERE ID_REG = :ID ORDER BY ID");
}

ControlDatesWindow::ControlDatesWindow(QWidget *owner) : WindowBase(owner)
{
    build();
    finishCreation();
}

ControlDatesWindow::ControlDatesWindow(QWidget *owner, QWidget *panel) : WindowBase(owner, panel)
{
    build();
    m_close->setVisible(false);
    finishCreation();
}

void ControlDatesWindow::build()
{
    setObjectName(QStringLiteral("fDat_kontrol_doc"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    auto add = [this](const QString &text) {
        QAction *a = m_toolBar->addAction(text);
        a->setToolTip(text);
        return a;
    };
    m_insert = add(QStringLiteral("Добавить запись"));
    m_delete = add(QStringLiteral("Удалить запись"));
    m_cancelRemoval = add(QStringLiteral("Отмена снятия промежуточного контроля"));
    m_export = add(QStringLiteral("Экспорт в EXCEL"));
    m_print = add(QStringLiteral("Печать"));
    m_export->setEnabled(false);
    m_print->setEnabled(false);
    m_refresh = add(QStringLiteral("обновить"));
    m_close = add(QStringLiteral("Закрыть"));
    layout->addWidget(m_toolBar);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    m_statusBar = new QLabel(QStringLiteral(" Ins - Добавить; Del - Удалить запись"), this);
    layout->addWidget(m_statusBar);

    m_insert->setShortcut(QKeySequence(Qt::Key_Insert));
    m_delete->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction *a : {m_insert, m_delete}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_grid->addAction(a);
    }
    connect(m_insert, &QAction::triggered, this, &ControlDatesWindow::insertControl);
    connect(m_delete, &QAction::triggered, this, &ControlDatesWindow::deleteControl);
    connect(m_cancelRemoval, &QAction::triggered, this, &ControlDatesWindow::cancelRemoval);
    connect(m_refresh, &QAction::triggered, this, &ControlDatesWindow::reread);
    connect(m_close, &QAction::triggered, this, &QWidget::close);

    if (DataModule *dm = DataModule::instance()) {
        m_controls = new Dataset(*dm, QStringLiteral("dKontrol_Doc"), this);
        m_controls->setSelectSql(kRows);
        m_controls->setParam(QStringLiteral("ID"), QVariant());
        const QList<QPair<QString, QString>> titles{
            {QStringLiteral("ID_REG"), QStringLiteral("ID документа")},
            {QStringLiteral("DAT_KONTROL"), QStringLiteral("Дата контроля документа")},
            {QStringLiteral("DAT_SN_KONTROL"), QStringLiteral("Дата исполнения доп. контроля")},
            {QStringLiteral("N_NMK"), QStringLiteral("Номер дела в номенклатуре")},
            {QStringLiteral("SVAZ_DOC"), QStringLiteral("ID исходящего номера")},
            {QStringLiteral("XOD_ISPOLN"), QStringLiteral("Ход исполнения")}};
        for (const auto &[field, title] : titles)
            m_controls->fieldDef(field).displayLabel = title;
        m_controls->fieldDef(QStringLiteral("ID")).visible = false;
        for (const char *f : {"DAT_KONTROL", "DAT_SN_KONTROL"})
            m_controls->fieldDef(QLatin1String(f)).displayFormat = QStringLiteral("dd.mm.yyyy");
        m_controls->open();
        m_grid->setDataset(m_controls);
        if (const int c = m_grid->columnOfField(QStringLiteral("ID")); c >= 0)
            m_grid->setColumnVisible(c, false);
    }
    resize(720, 300);
}

void ControlDatesWindow::showDocument(int registrationKey)
{
    m_documentKey = registrationKey;
    reread();
}

void ControlDatesWindow::reread()
{
    if (!m_controls)
        return;
    try {
        m_controls->setParam(QStringLiteral("ID"), m_documentKey > 0 ? QVariant(m_documentKey) : QVariant());
        m_controls->reopen();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void ControlDatesWindow::insertControl()
{
    if (m_documentKey <= 0)
        return;
    if (!m_picker) {
        m_picker = new ControlDatePicker(this);
        connect(m_picker, &ControlDatePicker::dayChosen, this, [this](const QDate &day) { addControl(day); });
    }
    m_picker->popUp(mapToGlobal(QPoint(qRound(width() / 2.0), qRound(height() / 2.0))));
}

bool ControlDatesWindow::addControl(const QDate &day)
{
    if (m_documentKey <= 0 || !day.isValid())
        return false;
    DataModule *dm = DataModule::instance();
    bool added = false;
    try {
        if (!registration::confirmControlDate(day, registration::registrationDate(m_documentKey))) {
            if (m_picker)
                m_picker->hide();
            return false;
        }
        WaitCursor wait;
        registration::addIntermediateControl(m_documentKey, day, dm ? QVariant(dm->userEmployeeId) : QVariant(),
                                             [](const QString &text) { Messages::warning(text); });
        added = true;
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
    if (m_picker)
        m_picker->hide();
    if (added)
        emit controlsChanged();
    return added;
}

void ControlDatesWindow::deleteControl()
{
    if (Messages::question(kDeleteQuestion) != Messages::Answer::Yes)
        return;
    if (!m_controls || !m_controls->isActive() || m_controls->isEmpty() || m_controls->currentRow() < 0)
        return;
    try {
        WaitCursor wait;
        registration::deleteIntermediateControl(m_controls->fieldValue(QStringLiteral("ID")).toInt());
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
    emit controlsChanged();
}

void ControlDatesWindow::cancelRemoval()
{
    if (m_documentKey <= 0 || !m_controls || !m_controls->isActive() || m_controls->isEmpty() ||
        m_controls->currentRow() < 0)
        return;
    if (Messages::question(QStringLiteral("Отменить снятие с контроля выбранный документ (ID=") +
                           QString::number(m_documentKey) + QStringLiteral(")")) != Messages::Answer::Yes)
        return;
    const int row = m_controls->fieldValue(QStringLiteral("ID")).toInt();
    try {
        WaitCursor wait;
        switch (registration::cancelIntermediateRemoval(m_documentKey, row)) {
        case registration::IntermediateCancel::Cancelled:
            Messages::information(QStringLiteral("Ok!"));
            break;
        case registration::IntermediateCancel::NotRemoved:
            Messages::warning(QStringLiteral("Документ не снят с этого промежуточного контроля."));
            break;
        case registration::IntermediateCancel::NoIncomingRow:
            break;
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
    emit controlsChanged();
}

void ControlDatesWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (!isEmbedded())
            accept();
        return;
    }
    WindowBase::keyPressEvent(event);
}

void registration::showControlDates(QWidget *owner, int registrationKey)
{
    if (registrationKey <= 0)
        return;
    ControlDatesWindow w(owner);
    w.showDocument(registrationKey);
    w.exec();
}
