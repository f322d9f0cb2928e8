#include "params_window.h"

#include "core/data_module.h"
#include "core/stored_text.h"
#include "dataset/dataset.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using kv::data::DataModule;
using kv::data::Dataset;
using kv::platform::Messages;

namespace kv::admin {

const QString kParamsCaption = QStringLiteral("Параметры программы");
const QString kParamsAlreadyOpenText = QStringLiteral("Справочник параметров программы уже открыт!");
const QString kEditableStatus = QStringLiteral("редактируемый");
const QString kFixedStatus = QStringLiteral("не изменяемый");

namespace {
QPointer<ParamsWindow> g_openWindow;
const char *kFields[ParamsModel::ColumnCount] = {"Status_Edit", "DESCRIPTION", "VALUE_PARAM"};
} // namespace

bool mayAdminister(const QString &roleName)
{
    return DataModule::isAdministratorRole(roleName);
}

ParamsModel::ParamsModel(Dataset *params, bool mayEdit, QObject *parent)
    : QAbstractTableModel(parent), m_ds(params), m_mayEdit(mayEdit)
{
    if (m_ds)
        connect(m_ds, &Dataset::reset, this, [this] {
            beginResetModel();
            endResetModel();
        });
}

void ParamsModel::reload()
{
    beginResetModel();
    if (m_ds) {
        if (m_ds->isActive())
            m_ds->reopen();
        else
            m_ds->open();
        m_ds->fetchRest();
    }
    endResetModel();
}

bool ParamsModel::rowEditable(int row) const
{
    if (!m_ds || row < 0 || row >= m_ds->recordCount())
        return false;
    const QVariant e = m_ds->value(row, QStringLiteral("EDITED"));
    return e.isValid() && !e.isNull() && e.toInt() == 1;
}

int ParamsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int ParamsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ParamsModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= m_ds->recordCount())
        return {};
    const int row = index.row();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant v = m_ds->value(row, QString::fromLatin1(kFields[index.column()]));
        return v.isNull() ? QVariant(QString()) : v;
    }
    if (index.column() == StatusColumn) {
        const bool editable = rowEditable(row);
        if (role == Qt::BackgroundRole)
            return QBrush(editable ? QColor(Qt::darkCyan) : QColor(0xE3, 0xE3, 0xE3));
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::black);
    }
    return {};
}

QVariant ParamsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
    case StatusColumn:
        return QStringLiteral("Статус параметра");
    case DescriptionColumn:
        return QStringLiteral("Наименование параметра");
    case ValueColumn:
        return QStringLiteral("Значение");
    }
    return {};
}

Qt::ItemFlags ParamsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ValueColumn && m_mayEdit && rowEditable(index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ParamsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ValueColumn || !m_mayEdit ||
        !rowEditable(index.row()))
        return false;
    const QString text = value.toString();
    if (m_ds->value(index.row(), QStringLiteral("VALUE_PARAM")).toString() == text)
        return true;
    try {
        // A value the column cannot hold is refused whole, with the reason.
        kv::data::checkStoredText(QStringLiteral("Значение"), text,
                                  kv::data::textColumnLength(QStringLiteral("PARAMS"), QStringLiteral("VALUE_PARAM")));
        m_ds->setCurrentRow(index.row());
        m_ds->edit();
        m_ds->setFieldValue(QStringLiteral("VALUE_PARAM"), text);
        m_ds->post();
    } catch (const std::exception &e) {
        if (m_ds->state() != Dataset::State::Browse)
            m_ds->cancel();
        DataModule::showError(e);
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

ParamsWindow::ParamsWindow(QWidget *owner, bool mdiChild, std::function<void()> rowLimit)
    : WindowBase(owner, mdiChild), m_rowLimit(std::move(rowLimit))
{
    setWindowTitle(kParamsCaption);
    setObjectName(QStringLiteral("fParams"));
    setStorageSection(QStringLiteral("fParams"));
    DataModule *dm = DataModule::instance();
    const bool mayEdit = dm && mayAdminister(dm->roleName);
    m_model = new ParamsModel(dm ? dm->dParams : nullptr, mayEdit, this);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setWordWrap(true);
    m_grid->verticalHeader()->setDefaultSectionSize(2 * fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(ParamsModel::StatusColumn, 130);
    m_grid->setColumnWidth(ParamsModel::DescriptionColumn, 320);
    m_grid->installEventFilter(this);
    // The description cannot be edited: the focus moves on to the value.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.column() != ParamsModel::ValueColumn)
                    m_grid->setCurrentIndex(m_model->index(current.row(), ParamsModel::ValueColumn));
            });

    auto *buttons = new QHBoxLayout;
    auto addButton = [&](const QString &text, const QString &name, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    addButton(QStringLiteral("Первая"), QStringLiteral("navFirst"), [this] { m_grid->setCurrentIndex(m_model->index(0, ParamsModel::ValueColumn)); });
    addButton(QStringLiteral("Предыдущая"), QStringLiteral("navPrior"), [this] {
        m_grid->setCurrentIndex(m_model->index(qMax(0, m_grid->currentIndex().row() - 1), ParamsModel::ValueColumn));
    });
    addButton(QStringLiteral("Следующая"), QStringLiteral("navNext"), [this] {
        m_grid->setCurrentIndex(
            m_model->index(qMin(m_model->rowCount() - 1, m_grid->currentIndex().row() + 1), ParamsModel::ValueColumn));
    });
    addButton(QStringLiteral("Последняя"), QStringLiteral("navLast"), [this] {
        m_grid->setCurrentIndex(m_model->index(m_model->rowCount() - 1, ParamsModel::ValueColumn));
    });
    addButton(QStringLiteral("Обновить"), QStringLiteral("navRefresh"), [this] { refresh(); });
    buttons->addStretch();
    if (m_rowLimit)
        addButton(QStringLiteral("Число отображаемых записей"), QStringLiteral("btnRowLimit"), [this] { m_rowLimit(); });

    auto *layout = new QVBoxLayout(this);
    if (!mayEdit) {
        auto *note = new QLabel(QStringLiteral("Изменять параметры программы может только администратор."), this);
        note->setObjectName(QStringLiteral("readOnlyNote"));
        layout->addWidget(note);
    }
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(760, 420);
    refresh();
    g_openWindow = this;
    finishCreation();
}

ParamsWindow *ParamsWindow::openWindow() { return g_openWindow.data(); }

void ParamsWindow::refresh()
{
    WaitCursor wait;
    m_model->reload();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, ParamsModel::ValueColumn));
}

bool ParamsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the grid moves to the next parameter (an open editor takes its own Enter,
    // which writes the value through the model).
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int row = m_grid->currentIndex().row();
            if (row + 1 < m_model->rowCount())
                m_grid->setCurrentIndex(m_model->index(row + 1, ParamsModel::ValueColumn));
            return true;
        }
    }
    return WindowBase::eventFilter(watched, event);
}

} // namespace kv::admin
