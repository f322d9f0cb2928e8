#include "resolution_history.h"

#include "book_combo.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "movement_writer.h"
#include "name_keys.h"
#include "platform/messages.h"
#include "resolution_store.h"
#include "standard_resolutions_book.h"
#include "text_limit.h"
#include "wait_cursor.h"

#include <QAction>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {

// The history as the view shows it, with the author's full name for the card.
const QString kEntries = QStringLiteral(
    "SELECT FIRST (:Cnt_Grid) h.ID, h.ID_VXOD, h.DAT_RESOLUCY, h.FAM, h.NAIM, i.FIO "
    "FROM SPISOK_RESOLUCY_HISTORY h LEFT JOIN RESOLUCY_HISTORY r ON r.ID = h.ID "
    "LEFT JOIN SP_ISPOLN i ON i.ID = r.ID_ISPOLN WHERE h.ID_VXOD = :ID ORDER BY h.ID");
const QString kDeleteQuestion = QStringLiteral("Удалить резолюцию?");

} // namespace

ResolutionHistory::ResolutionHistory(QWidget *owner) : WindowBase(owner)
{
    build();
    finishCreation();
}

void ResolutionHistory::build()
{
    setObjectName(QStringLiteral("fResol_History"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    auto add = [this](const QString &text, const QString &name, const QString &hint) {
        QAction *a = m_toolBar->addAction(text);
        a->setObjectName(name);
        a->setToolTip(hint);
        return a;
    };
    m_choose = add(QStringLiteral("Выбрать"), QStringLiteral("TBXIVibor"), QStringLiteral("Выбрать (Ctrl + <-)"));
    m_insert = add(QStringLiteral("Новый"), QStringLiteral("tbiInsert"), QStringLiteral("Новая резолюция (Ins)"));
    m_edit = add(QStringLiteral("Редактировать"), QStringLiteral("tbiEdit"), QStringLiteral("Редактировать (Enter)"));
    m_delete = add(QStringLiteral("Удалить"), QStringLiteral("tbiDelete"), QStringLiteral("Удалить (Del)"));
    m_save = add(QStringLiteral("Сохранить"), QStringLiteral("tbiSave"), QStringLiteral("Сохранить (F2)"));
    m_cancel = add(QStringLiteral("Отмена"), QStringLiteral("tbiCancel"), QStringLiteral("Отмена (Esc)"));
    m_refresh = add(QStringLiteral("обновить"), QStringLiteral("TBXIRefresh"), QStringLiteral("обновить"));
    for (QAction *a : {m_choose, m_save, m_cancel})
        a->setEnabled(false);
    layout->addWidget(m_toolBar);

    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);

    m_entryPanel = new QWidget(this);
    auto *form = new QFormLayout(m_entryPanel);
    m_date = new kv::widgets::DateEdit(m_entryPanel);
    m_date->setObjectName(QStringLiteral("edDat_Resol"));
    m_author = new kv::widgets::BookCombo(m_entryPanel);
    m_author->setObjectName(QStringLiteral("cbAutor"));
    m_author->button()->setVisible(false);
    m_text = new QLineEdit(m_entryPanel);
    m_text->setObjectName(QStringLiteral("edResol"));
    kv::widgets::limitText(m_text, QStringLiteral("RESOLUCY_HISTORY"), QStringLiteral("NAIM"),
                           QStringLiteral("Текст резолюции"));
    m_chooseText = new QToolButton(m_entryPanel);
    m_chooseText->setText(QStringLiteral("..."));
    m_chooseText->setToolTip(QStringLiteral("Выбор резолюции из справочника (Ctrl + Вниз)"));
    auto *textRow = new QWidget(m_entryPanel);
    auto *tl = new QHBoxLayout(textRow);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(m_text, 1);
    tl->addWidget(m_chooseText);
    form->addRow(QStringLiteral("Дата ввода:"), m_date);
    form->addRow(QStringLiteral("Автор резолюции:"), m_author);
    form->addRow(QStringLiteral("Резолюция:"), textRow);
    m_entryPanel->setVisible(false);
    layout->addWidget(m_entryPanel);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_count = new QLabel(m_statusBar);
    m_rowStatus = new QLabel(QStringLiteral("Статус записи:"), m_statusBar);
    m_dataState = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_count, 1);
    m_statusBar->addWidget(m_rowStatus, 1);
    m_statusBar->addWidget(m_dataState, 1);
    layout->addWidget(m_statusBar);
    m_state.setStatusBar(m_statusBar);
    m_state.setPanelIndex(2);
    m_state.setInserted(false);
    m_state.setEdited(false);

    connect(m_choose, &QAction::triggered, this, &ResolutionHistory::chooseEntry);
    connect(m_insert, &QAction::triggered, this, &ResolutionHistory::insertEntry);
    connect(m_edit, &QAction::triggered, this, &ResolutionHistory::editEntry);
    connect(m_delete, &QAction::triggered, this, &ResolutionHistory::deleteEntry);
    connect(m_save, &QAction::triggered, this, &ResolutionHistory::saveEntry);
    connect(m_cancel, &QAction::triggered, this, &ResolutionHistory::cancelEntry);
    connect(m_refresh, &QAction::triggered, this, &ResolutionHistory::reread);
    connect(m_chooseText, &QToolButton::clicked, this, &ResolutionHistory::chooseStandardText);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] {
        if (m_save->isEnabled())
            saveEntry();
    });
    auto *pickText = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), m_text, nullptr, nullptr, Qt::WidgetShortcut);
    connect(pickText, &QShortcut::activated, this, &ResolutionHistory::chooseStandardText);
    // Text without a date gets today; no text, no date.
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            m_date->clearValue();
        else if (m_date->isEmpty())
            m_date->setValue(QDate::currentDate());
    });
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        switch (e->key()) {
        case Qt::Key_Insert:
            e->accept();
            insertEntry();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            e->accept();
            editEntry();
            break;
        case Qt::Key_Delete:
            e->accept();
            deleteEntry();
            break;
        case Qt::Key_Left:
            if ((e->modifiers() & Qt::ControlModifier) && m_choose->isEnabled()) {
                e->accept();
                chooseEntry();
            }
            break;
        default:
            break;
        }
    });
    // "Выбрать" and "обновить" are for the grid while it has the focus.
    m_grid->view()->installEventFilter(this);

    if (DataModule *dm = DataModule::instance()) {
        m_author->setItems(dm->guarded([&] { return books::columnValues(dm->dsSp_Ispoln, QStringLiteral("FAM")); }));
        m_author->setText(QString());
        m_entries = new Dataset(*dm, QStringLiteral("dResolucy_History"), this);
        m_entries->setSelectSql(kEntries);
        m_entries->setParam(QStringLiteral("ID"), QVariant());
        m_entries->setParam(QStringLiteral("Cnt_Grid"), dm->RecordLimit);
        const QList<QPair<QString, QString>> shown{{QStringLiteral("DAT_RESOLUCY"), QStringLiteral("Дата ввода")},
                                                   {QStringLiteral("FAM"), QStringLiteral("Автор резолюции")},
                                                   {QStringLiteral("NAIM"), QStringLiteral("Резолюция")}};
        for (const auto &[field, title] : shown)
            m_entries->fieldDef(field).displayLabel = title;
        m_entries->fieldDef(QStringLiteral("DAT_RESOLUCY")).displayFormat = QStringLiteral("dd.mm.yyyy");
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
        connect(m_entries, &Dataset::reset, this, &ResolutionHistory::updateCount);
    }
    updateCount();
    setFixedSize(720, 480);
}

bool ResolutionHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A box or a menu over the window takes the focus for a while only.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const bool in = event->type() == QEvent::FocusIn;
            m_choose->setEnabled(in);
            m_refresh->setEnabled(in);
        }
    }
    return WindowBase::eventFilter(watched, event);
}

void ResolutionHistory::showDocument(int registrationKey, const QString &cardAuthor)
{
    m_documentKey = registrationKey;
    m_cardAuthor = cardAuthor;
    m_incomingRow = QVariant();
    try {
        if (registrationKey > 0)
            m_incomingRow = registration::incomingRowOf(registrationKey);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    m_insert->setEnabled(!m_incomingRow.isNull());
    reread();
}

void ResolutionHistory::reread()
{
    if (!m_entries)
        return;
    WaitCursor wait;
    m_grid->setUpdatesEnabled(false);
    try {
        m_entries->setParam(QStringLiteral("Cnt_Grid"), DataModule::instance()->RecordLimit);
        m_entries->setParam(QStringLiteral("ID"), m_incomingRow);
        m_entries->reopen();
    } catch (const std::exception &e) {
        m_grid->setUpdatesEnabled(true);
        DataModule::showError(e);
        return;
    }
    m_grid->setUpdatesEnabled(true);
}

void ResolutionHistory::updateCount()
{
    const int rows = m_entries && m_entries->isActive() ? m_entries->recordCount() : 0;
    m_count->setText(QStringLiteral("Количество записей-") + QString::number(rows));
}

void ResolutionHistory::insertEntry()
{
    if (m_incomingRow.isNull() || m_entryPanel->isVisible())
        return;
    m_state.setInserted(true);
    m_grid->setEnabled(false);
    for (QAction *a : {m_insert, m_edit, m_delete})
        a->setEnabled(false);
    for (QAction *a : {m_save, m_cancel})
        a->setEnabled(true);
    m_text->clear();
    m_date->clearValue();
    m_author->setText(QString());
    m_entryPanel->setVisible(true);
    m_author->setText(m_cardAuthor);
    m_text->setFocus();
}

void ResolutionHistory::editEntry()
{
    if (!m_entries || !m_entries->isActive() || m_entries->isEmpty() || m_entries->currentRow() < 0 ||
        m_entryPanel->isVisible())
        return;
    m_state.setEdited(true);
    m_grid->setEnabled(false);
    for (QAction *a : {m_insert, m_delete})
        a->setEnabled(false);
    for (QAction *a : {m_save, m_cancel})
        a->setEnabled(true);
    m_entryPanel->setVisible(true);
    m_author->setText(m_entries->fieldValue(QStringLiteral("FAM")).toString());
    m_date->setValue(currentDate());
    m_text->setText(currentText());
    m_text->setFocus();
}

void ResolutionHistory::saveEntry()
{
    if (!m_state.inserted() && !m_state.edited())
        return;
    const bool editing = !m_state.inserted();
    const QVariant entry = editing && m_entries ? m_entries->fieldValue(QStringLiteral("ID")) : QVariant();
    try {
        const QString name = m_author->text();
        const QVariant author = registration::resolutionAuthorKey(name);
        if (author.isNull() && !name.trimmed().isEmpty())
            Messages::warning(registration::kAuthorNotFound);
        registration::storeResolutionEntry(m_incomingRow, entry, author, m_text->text(), m_date->value());
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    endEntry();
    reread();
    if (editing && m_entries)
        m_entries->locate(QStringLiteral("ID"), entry);
    m_grid->setFocus();
}

void ResolutionHistory::cancelEntry()
{
    endEntry();
    m_grid->setFocus();
}

void ResolutionHistory::endEntry()
{
    m_state.setInserted(false);
    m_state.setEdited(false);
    for (QAction *a : {m_edit, m_delete})
        a->setEnabled(true);
    m_insert->setEnabled(!m_incomingRow.isNull());
    for (QAction *a : {m_save, m_cancel})
        a->setEnabled(false);
    m_entryPanel->setVisible(false);
    m_grid->setEnabled(true);
}

void ResolutionHistory::deleteEntry()
{
    if (!m_entries || !m_entries->isActive() || m_entries->isEmpty() || m_entries->currentRow() < 0 ||
        m_entryPanel->isVisible())
        return;
    if (Messages::question(kDeleteQuestion) != Messages::Answer::Yes)
        return;
    try {
        registration::deleteResolutionEntry(m_entries->fieldValue(QStringLiteral("ID")));
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

void ResolutionHistory::chooseEntry()
{
    if (m_entryPanel->isVisible())
        return;
    accept();
}

void ResolutionHistory::chooseStandardText()
{
    try {
        if (const std::optional<QString> text = books::chooseStandardResolution(this))
            m_text->setText(*text);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void ResolutionHistory::reject()
{
    if (m_cancel->isEnabled()) {
        cancelEntry();
        return;
    }
    WindowBase::reject();
}

QString ResolutionHistory::currentAuthor() const
{
    if (!m_entries || !m_entries->isActive() || m_entries->isEmpty())
        return {};
    const QString full = m_entries->fieldValue(QStringLiteral("FIO")).toString();
    return full.isEmpty() ? m_entries->fieldValue(QStringLiteral("FAM")).toString() : full;
}

QString ResolutionHistory::currentText() const
{
    if (!m_entries || !m_entries->isActive() || m_entries->isEmpty())
        return {};
    return m_entries->fieldValue(QStringLiteral("NAIM")).toString();
}

QDate ResolutionHistory::currentDate() const
{
    if (!m_entries || !m_entries->isActive() || m_entries->isEmpty())
        return {};
    return m_entries->fieldValue(QStringLiteral("DAT_RESOLUCY")).toDate();
}
