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
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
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

QString parameterValueProblem(const QString &name, const QString &value)
{
    const QString v = value.trimmed();
    const auto wholeNumber = [&v](int digits, int most) {
        static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
        return v.size() <= digits && digitsOnly.match(v).hasMatch() && v.toInt() <= most;
    };
    if (name == QLatin1String("oznakom_time"))
        return wholeNumber(3, 365) ? QString()
                                   : QStringLiteral("Срок ознакомления с документом - целое число дней от 0 до 365.");
    if (name == QLatin1String("Export_proc"))
        return v == QLatin1String("0") || v == QLatin1String("1")
                   ? QString()
                   : QStringLiteral("Экспорт списков: 1 - в OO Calc, 0 - в EXCEL; другие значения недопустимы.");
    if (name == QLatin1String("Kontrol_Work_Days"))
        return v == QLatin1String("0") || v == QLatin1String("1")
                   ? QString()
                   : QStringLiteral("Сроки контроля по рабочим дням: 1 - да, 0 - нет; другие значения недопустимы.");
    if (name == QLatin1String("Max_Size_File_Doc"))
        return v.isEmpty() || wholeNumber(4, 1024)
                   ? QString()
                   : QStringLiteral("Наибольший размер электронной копии - целое число мегабайт от 0 до 1024 "
                                    "(пусто или 0 - без ограничения).");
    if (name == QLatin1String("INN")) {
        static const QRegularExpression inn(QStringLiteral("^([0-9]{10}|[0-9]{12})$"));
        return v.isEmpty() || inn.match(v).hasMatch() ? QString() : QStringLiteral("ИНН организации - 10 или 12 цифр.");
    }
    if (name == QLatin1String("Mail_Port"))
        return v.isEmpty() || (wholeNumber(5, 65535) && v.toInt() >= 1)
                   ? QString()
                   : QStringLiteral("Порт почтового сервера - целое число от 1 до 65535 (пусто - 993 для SSL/TLS, "
                                    "иначе 143).");
    if (name == QLatin1String("Mail_TLS"))
        return v == QLatin1String("0") || v == QLatin1String("1") || v == QLatin1String("2")
                   ? QString()
                   : QStringLiteral("Защита почтового соединения: 1 - SSL/TLS, 2 - STARTTLS, 0 - нет; другие значения "
                                    "недопустимы.");
    static const QStringList templates{QStringLiteral("Print_Reg_Card"), QStringLiteral("Print_Resolucy"),
                                       QStringLiteral("Print_Move"),     QStringLiteral("Print_Kontrol"),
                                       QStringLiteral("Print_Vxod"),     QStringLiteral("Print_Isxod")};
    if (templates.contains(name)) {
        const bool fits = !v.isEmpty() && (v.startsWith(u'/') || v.startsWith(u'\\')) && !v.contains(QLatin1String(".."));
        return fits ? QString()
                    : QStringLiteral("Шаблон печатной формы - путь к файлу в папке данных пользователя, начинающийся "
                                     "с \"/\" (например /reports/reg_card.html), без \"..\".");
    }
    return {};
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
    // The reason is shown once the editor has given its value up: a box opened while the
    // view commits its editor would run under the editor being torn down.
    const QString problem = parameterValueProblem(m_ds->value(index.row(), QStringLiteral("NAME")).toString().trimmed(), text);
    if (!problem.isEmpty()) {
        QTimer::singleShot(0, this, [problem] { Messages::warning(problem); });
        return false;
    }
    try {
        // A value the column cannot hold is refused whole, with the reason.
        kv::data::checkStoredText(QStringLiteral("Значение"), text,
                                  kv::data::textColumnLength(QStringLiteral("PARAMS"), QStringLiteral("VALUE_PARAM")));
        m_ds->setCurrentRow(index.row());
        m_ds->edit();
        m_ds->setFieldValue(QStringLiteral("VALUE_PARAM"), text);
        m_ds->post();
    } catch (const kv::fb::Error &e) {
        if (m_ds->state() != Dataset::State::Browse)
            m_ds->cancel();
        const kv::fb::Error refused = e;
        QTimer::singleShot(0, this, [refused] { DataModule::showError(refused); });
        return false;
    } catch (const std::exception &e) {
        if (m_ds->state() != Dataset::State::Browse)
            m_ds->cancel();
        const QString text = QString::fromUtf8(e.what());
        QTimer::singleShot(0, this, [text] { Messages::error(text); });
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
