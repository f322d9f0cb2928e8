#include "document_stamps_window.h"

#include "book_chooser.h"
#include "core/data_module.h"
#include "core/money.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "dataset/dataset_model.h"
#include "marks_book.h"
#include "platform/messages.h"
#include "price_input.h"
#include "stamp_store.h"
#include "wait_cursor.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {

const QString kRowsSql = QStringLiteral(
    "SELECT m.ID, m.ID_REG, m.ID_MARK, s.NAIM AS NAIM_MARK, m.SUMM, m.KOL FROM MARK m "
    "LEFT JOIN SP_MARK s ON s.ID = m.ID_MARK WHERE m.ID_REG = :ID ORDER BY m.ID");
const QString kQuantity = QStringLiteral("KOL");

} // namespace

DocumentStampsWindow::DocumentStampsWindow(QWidget *owner, int registrationKey)
    : WindowBase(owner), m_documentKey(registrationKey)
{
    build();
    setStorageSection(QStringLiteral("Form28"));
    finishCreation();
    reread();
}

void DocumentStampsWindow::build()
{
    setObjectName(QStringLiteral("Form28"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    auto add = [this](const QString &text, const QString &hint) {
        QAction *a = m_toolBar->addAction(text);
        a->setToolTip(hint);
        return a;
    };
    m_choose = add(QStringLiteral("Выбрать"), QStringLiteral("Выбрать (Ctrl+←)"));
    m_insert = add(QStringLiteral("Добавить"), QStringLiteral("Добавить запись (Ins)"));
    m_delete = add(QStringLiteral("Удалить"), QStringLiteral("Удалить запись (Del)"));
    m_save = add(QStringLiteral("Сохранить"), QStringLiteral("Сохранить"));
    m_cancelEdit = add(QStringLiteral("Отмена"), QStringLiteral("Отмена действий"));
    m_refresh = add(QStringLiteral("обновить"), QStringLiteral("обновить"));
    m_close = add(QStringLiteral("Закрыть"), QStringLiteral("Закрыть"));
    layout->addWidget(m_toolBar);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    setEditing(false);

    connect(m_choose, &QAction::triggered, this, &DocumentStampsWindow::choose);
    connect(m_insert, &QAction::triggered, this, &DocumentStampsWindow::insertStamps);
    connect(m_delete, &QAction::triggered, this, &DocumentStampsWindow::deleteStamps);
    connect(m_save, &QAction::triggered, this, &DocumentStampsWindow::saveQuantity);
    connect(m_cancelEdit, &QAction::triggered, this, &DocumentStampsWindow::cancelQuantity);
    connect(m_refresh, &QAction::triggered, this, &DocumentStampsWindow::reread);
    connect(m_close, &QAction::triggered, this, &QDialog::reject);
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this] { editQuantity(); });
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        const bool plain = e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier;
        if (e->key() == Qt::Key_Left && e->modifiers() == Qt::ControlModifier) {
            e->accept();
            choose();
        } else if (plain && e->key() == Qt::Key_Insert) {
            e->accept();
            insertStamps();
        } else if (plain && e->key() == Qt::Key_Delete) {
            e->accept();
            deleteStamps();
        } else if (plain && (e->key() == Qt::Key_F2 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            e->accept();
            editQuantity();
        } else if (plain && e->text().size() == 1 && e->text().at(0).isDigit() &&
                   m_grid->currentColumn() == m_grid->columnOfField(kQuantity)) {
            // Typing a number into the quantity column starts editing it.
            e->accept();
            editQuantity(e->text());
        }
    });

    if (DataModule *dm = DataModule::instance()) {
        m_stamps = new Dataset(*dm, QStringLiteral("dsMark"), this);
        m_stamps->setSelectSql(kRowsSql);
        m_stamps->setParam(QStringLiteral("ID"), QVariant());
        const QList<QPair<QString, QString>> shown{{QStringLiteral("NAIM_MARK"), QStringLiteral("Наименование марки")},
                                                   {QStringLiteral("SUMM"), QStringLiteral("Цена за 1шт.")},
                                                   {kQuantity, QStringLiteral("Количество шт.")}};
        for (const auto &[field, title] : shown)
            m_stamps->fieldDef(field).displayLabel = title;
        m_stamps->fieldDef(QStringLiteral("SUMM")).displayFormat = QStringLiteral("#,##0.00");
        m_stamps->open();
        m_grid->setDataset(m_stamps);
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            const int fi = m_grid->fieldOfColumn(col);
            const QString name = fi >= 0 ? m_stamps->field(fi).name : QString();
            bool visible = false;
            for (const auto &s : shown)
                visible = visible || name.compare(s.first, Qt::CaseInsensitive) == 0;
            m_grid->setColumnVisible(col, visible);
        }
    }
    resize(560, 360);
}

void DocumentStampsWindow::showEvent(QShowEvent *event)
{
    WindowBase::showEvent(event);
    m_grid->view()->setFocus();
}

void DocumentStampsWindow::setEditing(bool on)
{
    m_save->setEnabled(on);
    m_cancelEdit->setEnabled(on);
}

void DocumentStampsWindow::reread()
{
    if (!m_stamps)
        return;
    closeEditor();
    try {
        m_stamps->setParam(QStringLiteral("ID"), m_documentKey > 0 ? QVariant(m_documentKey) : QVariant());
        m_stamps->reopen();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void DocumentStampsWindow::choose()
{
    // What the grid shows is what the card is given: a pending quantity is written first.
    if (m_quantityEditor && !saveQuantity())
        return;
    accept();
}

void DocumentStampsWindow::insertStamps()
{
    if (m_documentKey <= 0 || (m_quantityEditor && !saveQuantity()))
        return;
    try {
        const std::optional<QString> chosen = books::chooseKeys(marksBookSlot, this);
        if (!chosen)
            return;
        QList<int> kinds;
        for (const QString &key : chosen->split(u'/', Qt::SkipEmptyParts))
            if (bool ok = false; key.toInt(&ok) > 0 && ok)
                kinds << key.toInt();
        addKinds(kinds);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void DocumentStampsWindow::addKinds(const QList<int> &kinds)
{
    if (kinds.isEmpty())
        return;
    try {
        // The cursor is back before an error is shown.
        WaitCursor wait;
        registration::addStamps(m_documentKey, kinds);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

void DocumentStampsWindow::deleteStamps()
{
    // Deleting drops a quantity being edited, as a re-read does.
    cancelQuantity();
    if (!m_stamps || !m_stamps->isActive() || m_stamps->isEmpty() || m_stamps->currentRow() < 0)
        return;
    QList<int> keys;
    const int selected = m_grid->selectedCount();
    if (selected > 0) {
        if (Messages::question(QStringLiteral("Удалить ") + QString::number(selected) + QStringLiteral(" записей?")) !=
            Messages::Answer::Yes)
            return;
        for (const Dataset::Bookmark b : m_grid->selectedRows())
            if (const int row = m_stamps->rowOf(b); row >= 0)
                keys << m_stamps->value(row, QStringLiteral("ID")).toInt();
    } else {
        if (Messages::question(QStringLiteral("Удалить запись?")) != Messages::Answer::Yes)
            return;
        keys << m_stamps->fieldValue(QStringLiteral("ID")).toInt();
    }
    try {
        // The cursor is back before an error is shown.
        WaitCursor wait;
        registration::deleteStamps(keys);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    reread();
}

void DocumentStampsWindow::editQuantity(const QString &initial)
{
    if (!m_stamps || !m_stamps->isActive() || m_stamps->isEmpty() || m_stamps->currentRow() < 0)
        return;
    const int key = m_stamps->fieldValue(QStringLiteral("ID")).toInt();
    if (m_quantityEditor && m_editedRow == key) {
        m_quantityEditor->setFocus();
        return;
    }
    // One row at a time: the quantity of another row is written before this one opens.
    if (m_quantityEditor && !saveQuantity())
        return;
    if (!m_stamps->locate(QStringLiteral("ID"), key))
        return;
    const int column = m_grid->columnOfField(kQuantity);
    if (column < 0)
        return;
    auto *editor = new QSpinBox;
    editor->setObjectName(QStringLiteral("quantityEditor"));
    editor->setRange(1, registration::kMaxStampQuantity);
    editor->setFrame(false);
    editor->setValue(m_stamps->fieldValue(kQuantity).toInt());
    m_grid->view()->setIndexWidget(m_grid->model()->index(m_stamps->currentRow(), column), editor);
    m_quantityEditor = editor;
    m_editedRow = key;
    editor->installEventFilter(this);
    if (QLineEdit *line = editor->findChild<QLineEdit *>()) {
        line->installEventFilter(this);
        // The row is being edited from the first change on.
        connect(line, &QLineEdit::textEdited, this, [this] { setEditing(true); });
    }
    connect(editor, &QSpinBox::valueChanged, this, [this] { setEditing(true); });
    editor->setFocus();
    if (!initial.isEmpty()) {
        if (QLineEdit *line = editor->findChild<QLineEdit *>()) {
            line->setText(initial);
            setEditing(true);
        }
    } else {
        editor->selectAll();
    }
}

bool DocumentStampsWindow::saveQuantity()
{
    if (!m_quantityEditor)
        return true;
    const int key = m_editedRow;
    try {
        // The typed text is checked before anything starts.
        const int quantity = registration::stampQuantity(m_quantityEditor->cleanText());
        WaitCursor wait;
        registration::setStampQuantity(key, quantity);
    } catch (const std::exception &e) {
        DataModule::showError(e);
        if (m_quantityEditor)
            m_quantityEditor->setFocus();
        return false;
    }
    reread();
    if (m_stamps)
        m_stamps->locate(QStringLiteral("ID"), key);
    return true;
}

void DocumentStampsWindow::cancelQuantity()
{
    closeEditor();
}

void DocumentStampsWindow::closeEditor()
{
    if (m_quantityEditor) {
        QSpinBox *editor = m_quantityEditor;
        m_quantityEditor = nullptr;
        editor->removeEventFilter(this);
        editor->hide();
        editor->deleteLater();
        m_grid->view()->setFocus();
    }
    m_editedRow = 0;
    setEditing(false);
}

bool DocumentStampsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_quantityEditor && event->type() == QEvent::KeyPress &&
        (watched == m_quantityEditor || watched->parent() == m_quantityEditor)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            saveQuantity();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancelQuantity();
            return true;
        }
    }
    return WindowBase::eventFilter(watched, event);
}

namespace registration {

void chooseStampPrice(QWidget *owner, int registrationKey, QLineEdit *priceField)
{
    if (documentStampsWindowSlot || registrationKey <= 0)
        return;
    const auto focus = qScopeGuard([field = QPointer<QLineEdit>(priceField)] {
        if (field)
            field->setFocus();
    });
    try {
        documentStampsWindowSlot = new DocumentStampsWindow(owner, registrationKey);
        const std::unique_ptr<DocumentStampsWindow> window(documentStampsWindowSlot.data());
        if (window->exec() != QDialog::Accepted)
            return;
        const qint64 total = stampsTotal(registrationKey);
        if (priceField)
            priceField->setText(kv::data::moneyText(total, kv::widgets::decimalSeparator()));
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

} // namespace registration
