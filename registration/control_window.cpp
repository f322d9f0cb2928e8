#include "control_window.h"

#include "control_details.h"

#include "control_links.h"
#include "control_store.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "platform/messages.h"
#include "removal_window.h"
#include "report_window.h"
#include "wait_cursor.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::data::DeadlineState;
using kv::platform::Messages;

namespace {

const QString kSelect = QStringLiteral(
    "SELECT A.ID,A.NDOC,A.DAT_DOC,A.SODERG,A.ADRESAT,A.PRIM, A.ID_VXOD, A.N_ISX,A.DAT_ISX,A.ID_ISPOLN,A.FAM,A.DAT_POL,"
    "A.DAT_ISPOLN,A.PRIZN_ISP,A.VID_KONTROL FROM SPISOK_KONTR_ISPOLN A");
const QString kMainControl = QStringLiteral(
    "(not(A.Dat_ispoln IS NULL) and ((A.prizn_isp IS NULL) or (not A.prizn_isp=1)) and A.Vid_Kontrol=0)");
const QString kCurrentIntermediate = QStringLiteral(
    "((A.dat_Ispoln<current_date) or (A.dat_Ispoln=(select min(kontrol.dat_kontrol) from kontrol where "
    "(kontrol.id_reg=A.id) and (kontrol.dat_sn_kontrol is null) and (kontrol.dat_kontrol>=current_date)))"
    "and (A.Vid_Kontrol=1))");
const QString kPreliminaryIntermediate = QStringLiteral(
    "((A.dat_Ispoln<=:CurrDateKontr) or (A.dat_Ispoln=(select min(kontrol.dat_kontrol) from kontrol where "
    "(kontrol.id_reg=A.id) and (kontrol.dat_sn_kontrol is null) and (kontrol.dat_kontrol>=:CurrDateKontr)))"
    "and (A.Vid_Kontrol=1))");

QString dateText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The deadline columns drawn in their colours, the text in the cell's top-left corner.
class DeadlineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        QColor back, fore;
        if (!ControlWindow::cellColours(text, back, fore)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        p->save();
        p->fillRect(option.rect, back);
        p->setPen(fore);
        p->drawText(option.rect.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop, text);
        p->restore();
    }
};

} // namespace

bool ControlWindow::cellColours(const QString &text, QColor &back, QColor &fore)
{
    if (text == QStringLiteral("О") || text == QStringLiteral("С")) {
        back = Qt::yellow;
        fore = Qt::black;
    } else if (text == QStringLiteral("Д")) {
        back = QColor(0x00, 0xFF, 0x00); // lime
        fore = Qt::white;
    } else if (text == QStringLiteral("П")) {
        back = Qt::red;
        fore = Qt::white;
    } else if (text == QStringLiteral("Н")) {
        back = QColor(0x00, 0x80, 0x00); // green
        fore = Qt::white;
    } else {
        return false;
    }
    return true;
}

ControlWindow::Statement ControlWindow::buildStatement(const Selection &s)
{
    Statement out;
    QStringList conditions;
    if (s.kind == Current || s.kind == Preliminary) {
        const QString alternative = s.kind == Current ? kCurrentIntermediate : kPreliminaryIntermediate;
        if (s.intermediate == FirstComing) {
            conditions << kMainControl + QStringLiteral(" or ") + alternative;
            if (s.kind == Preliminary)
                out.params.insert(QStringLiteral("CurrDateKontr"), s.reference);
        } else if (s.intermediate == MainOnly) {
            conditions << kMainControl;
        }
    }
    if (s.kind == Preliminary || s.kind == Final) {
        if (s.from.isValid() && !s.to.isValid()) {
            conditions << QStringLiteral("(A.dat_ispoln<=:CCCC) ");
            out.params.insert(QStringLiteral("CCCC"), s.from);
        } else if (s.from.isValid() && s.to.isValid()) {
            conditions << QStringLiteral("(A.dat_ispoln between :CCCC and :DDDD) ");
            out.params.insert(QStringLiteral("CCCC"), s.from);
            out.params.insert(QStringLiteral("DDDD"), s.to);
        }
    }
    if (!s.executorId.isNull()) {
        conditions << (s.responsibleOnly
                           ? QStringLiteral("(A.Fam=:BBBB or (SELECT FIRST 1 d.Ispoln FROM Ispoln_Doc d WHERE "
                                            "d.ID_REG=A.ID ORDER BY d.ID, d.ID_REG)=:AAAA)")
                           : QStringLiteral("(A.Fam=:BBBB or (EXISTS (SELECT d.Ispoln FROM Ispoln_Doc d WHERE "
                                            "d.ID_REG=A.ID and d.Ispoln=:AAAA)))"));
        out.params.insert(QStringLiteral("AAAA"), s.executorId);
        out.params.insert(QStringLiteral("BBBB"), s.executorName);
    }
    out.sql = kSelect;
    // Each condition joins the whole of what precedes it.
    QString where;
    for (const QString &c : conditions)
        where = where.isEmpty() ? QStringLiteral("(") + c + QStringLiteral(")")
                                : QStringLiteral("(") + where + QStringLiteral(") and (") + c + QStringLiteral(")");
    if (!where.isEmpty())
        out.sql += QStringLiteral(" WHERE ") + where;
    out.sql += QStringLiteral(" ORDER BY A.DAT_ISPOLN, A.ID");
    return out;
}

ControlWindow::ControlWindow(QWidget *owner, bool mdiChild) : WindowBase(owner, mdiChild)
{
    build();
    setStorageSection(kSection);
    finishCreation();
}

ControlWindow::~ControlWindow() = default;

void ControlWindow::build()
{
    setObjectName(QStringLiteral("Kontrol"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    layout->addWidget(m_toolBar);

    auto *selectionButton = new QToolButton(m_toolBar);
    selectionButton->setText(QStringLiteral("Выделение"));
    selectionButton->setToolTip(QStringLiteral("Выделение записей"));
    selectionButton->setPopupMode(QToolButton::InstantPopup);
    auto *selectionMenu = new QMenu(selectionButton);
    m_selectAll = selectionMenu->addAction(QStringLiteral("Выделить все"));
    m_clearSelection = selectionMenu->addAction(QStringLiteral("Отменить выделение"));
    m_invertSelection = selectionMenu->addAction(QStringLiteral("Инвертировать"));
    selectionButton->setMenu(selectionMenu);
    m_toolBar->addWidget(selectionButton);

    m_remove = new QAction(QStringLiteral("Снять с контроля"), this);
    m_open = new QAction(QStringLiteral("Открыть документ"), this);
    m_remove->setEnabled(false);
    auto *functionsButton = new QToolButton(m_toolBar);
    functionsButton->setText(QStringLiteral("Функции"));
    functionsButton->setPopupMode(QToolButton::InstantPopup);
    m_functionsMenu = new QMenu(functionsButton);
    m_functionsMenu->addActions({m_remove, m_open});
    functionsButton->setMenu(m_functionsMenu);
    m_toolBar->addWidget(functionsButton);
    m_gridMenu = new QMenu(this);
    m_gridMenu->addActions({m_remove, m_open});

    m_settings = m_toolBar->addAction(QStringLiteral("Настройка параметров для отбора"));
    m_refresh = m_toolBar->addAction(QStringLiteral("Обновить"));
    m_refresh->setEnabled(false);
    m_sums = m_toolBar->addAction(QStringLiteral("Суммирование"));
    m_sums->setCheckable(true);
    m_print = m_toolBar->addAction(QStringLiteral("Печать"));
    m_print->setEnabled(false);

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    m_settingsPanel = new QGroupBox(QStringLiteral("Настройка параметров для отбора"), this);
    auto *form = new QFormLayout(m_settingsPanel);
    m_kind = new QComboBox(m_settingsPanel);
    m_kind->addItems({QStringLiteral("Текущий"), QStringLiteral("Предварительный"), QStringLiteral("Итоговый")});
    m_kind->setCurrentIndex(-1);
    m_executor = new QComboBox(m_settingsPanel);
    m_executor->setEditable(true);
    auto *clearExecutor = new QToolButton(m_settingsPanel);
    clearExecutor->setText(QStringLiteral("×"));
    auto *executorRow = new QWidget(m_settingsPanel);
    auto *el = new QHBoxLayout(executorRow);
    el->setContentsMargins(0, 0, 0, 0);
    el->addWidget(m_executor, 1);
    el->addWidget(clearExecutor);
    m_responsible = new QCheckBox(QStringLiteral("Ответственный исполнитель"), m_settingsPanel);
    m_responsible->setChecked(true);
    m_from = new kv::widgets::DateEdit(m_settingsPanel);
    m_to = new kv::widgets::DateEdit(m_settingsPanel);
    auto *period = new QWidget(m_settingsPanel);
    auto *pl = new QHBoxLayout(period);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(m_from);
    pl->addWidget(m_to);
    m_reference_ = new kv::widgets::DateEdit(m_settingsPanel);
    auto *intermediateBox = new QGroupBox(QStringLiteral("Неисполн. дополнит. сроки"), m_settingsPanel);
    auto *il = new QVBoxLayout(intermediateBox);
    m_intermediate = new QButtonGroup(this);
    const QStringList choices{QStringLiteral("первый не наступивший"), QStringLiteral("все сроки"),
                              QStringLiteral("только основной контроль")};
    for (int i = 0; i < choices.size(); ++i) {
        auto *b = new QRadioButton(choices[i], intermediateBox);
        m_intermediate->addButton(b, i);
        il->addWidget(b);
    }
    m_intermediate->button(AllDates)->setChecked(true);
    m_apply = new QPushButton(QStringLiteral("Применить"), m_settingsPanel);
    form->addRow(QStringLiteral("Вид контроля"), m_kind);
    form->addRow(QStringLiteral("Контроль по исполнителю"), executorRow);
    form->addRow(QString(), m_responsible);
    form->addRow(QStringLiteral("Период контроля"), period);
    form->addRow(QStringLiteral("Текущая дата контроля"), m_reference_);
    form->addRow(intermediateBox);
    form->addRow(m_apply);
    m_settingsPanel->setVisible(false);
    body->addWidget(m_settingsPanel);

    m_grid = new DataGrid(this);
    body->addWidget(m_grid, 1);
    // "Дополнительные сведения о документе, находящемся на контроле" under the current row.
    m_grid->setDetailPanelEnabled(true);
    connect(m_grid, &DataGrid::detailPanelShown, this, [this](int) { showDetails(); });
    auto *status = new QHBoxLayout;
    m_status0 = new QLabel(QStringLiteral("Текущая системная дата - ") + dateText(QDate::currentDate()), this);
    m_status1 = new QLabel(this);
    status->addWidget(m_status0);
    status->addWidget(m_status1, 1);
    layout->addLayout(status);

    if (DataModule *dm = DataModule::instance()) {
        try {
            if (dm->dsSp_Ispoln && !dm->dsSp_Ispoln->isActive())
                dm->dsSp_Ispoln->open();
            if (dm->dsSp_Ispoln) {
                dm->dsSp_Ispoln->fetchRest();
                for (int r = 0; r < dm->dsSp_Ispoln->recordCount(); ++r)
                    m_executor->addItem(dm->dsSp_Ispoln->value(r, QStringLiteral("FIO")).toString(),
                                        dm->dsSp_Ispoln->value(r, QStringLiteral("ID")));
            }
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
        m_controls = new Dataset(*dm, QStringLiteral("dsSPISOK_KONTR_ISPOLN_Kontrol"), this);
        m_controls->setSelectSql(kSelect);
        m_controls->setFetchAll(false);
        m_controls->setCaseInsensitiveFilters(true);
        auto state = [this](const Dataset &ds, int row) {
            return m_calendar.deadlineState(ds.storedValue(row, ds.fieldIndex(QStringLiteral("DAT_ISPOLN"))).toDate(),
                                            m_reference);
        };
        m_controls->addCalcField(QStringLiteral("naim_kontrol"), kv::data::FieldType::ftString, 2,
                                 [](const Dataset &ds, int row) -> QVariant {
                                     const QVariant v = ds.storedValue(row, ds.fieldIndex(QStringLiteral("VID_KONTROL")));
                                     if (v.isNull() || !v.isValid())
                                         return QString();
                                     return v.toInt() == 0 ? QStringLiteral("О")
                                                           : v.toInt() == 1 ? QStringLiteral("Д") : QString();
                                 });
        m_controls->addCalcField(QStringLiteral("Srok"), kv::data::FieldType::ftString, 12,
                                 [state](const Dataset &ds, int row) -> QVariant {
                                     switch (state(ds, row)) {
                                     case DeadlineState::Overdue: return QStringLiteral("Просрочен");
                                     case DeadlineState::Today: return QStringLiteral("Сегодня");
                                     case DeadlineState::Upcoming: return QStringLiteral("Не наступил");
                                     default: return QString();
                                     }
                                 });
        m_controls->addCalcField(QStringLiteral("srok_sokr"), kv::data::FieldType::ftString, 2,
                                 [state](const Dataset &ds, int row) -> QVariant {
                                     switch (state(ds, row)) {
                                     case DeadlineState::Overdue: return QStringLiteral("П");
                                     case DeadlineState::Today: return QStringLiteral("С");
                                     case DeadlineState::Upcoming: return QStringLiteral("Н");
                                     default: return QString();
                                     }
                                 });
        const QList<QPair<QString, QString>> titles{
            {QStringLiteral("naim_kontrol"), QStringLiteral("К")}, {QStringLiteral("srok_sokr"), QStringLiteral("С")},
            {QStringLiteral("ID"), QStringLiteral("ID док-та")}, {QStringLiteral("NDOC"), QStringLiteral("Рег.номер")},
            {QStringLiteral("DAT_DOC"), QStringLiteral("Дата регис-ции")},
            {QStringLiteral("FAM"), QStringLiteral("Автор резолюции")},
            {QStringLiteral("DAT_ISPOLN"), QStringLiteral("Срок исполнения")},
            {QStringLiteral("ADRESAT"), QStringLiteral("Адресат")}};
        for (const auto &[field, title] : titles)
            m_controls->fieldDef(field).displayLabel = title;
        for (const char *f : {"DAT_DOC", "DAT_ISPOLN", "DAT_ISX", "DAT_POL"})
            m_controls->fieldDef(QLatin1String(f)).displayFormat = QStringLiteral("dd.mm.yyyy");
        // The grid shows eight columns; the others stay in the rows for the detail and the
        // register.
        for (const char *f : {"SODERG", "PRIM", "ID_VXOD", "N_ISX", "DAT_ISX", "ID_ISPOLN", "DAT_POL", "PRIZN_ISP",
                              "VID_KONTROL", "Srok"})
            m_controls->fieldDef(QLatin1String(f)).visible = false;
    }
    auto *delegate = new DeadlineDelegate(this);
    m_grid->setProperty("kvDeadlineDelegate", QVariant::fromValue<QObject *>(delegate));

    connect(m_selectAll, &QAction::triggered, this, [this] { m_grid->selectAll(); });
    connect(m_clearSelection, &QAction::triggered, this, [this] { m_grid->clearSelection(); });
    connect(m_invertSelection, &QAction::triggered, this, [this] { m_grid->invertSelection(); });
    connect(m_remove, &QAction::triggered, this, &ControlWindow::removeCurrent);
    connect(m_open, &QAction::triggered, this, &ControlWindow::openCurrent);
    connect(m_settings, &QAction::triggered, this, &ControlWindow::showSettings);
    connect(m_refresh, &QAction::triggered, this, &ControlWindow::runSelection);
    connect(m_apply, &QPushButton::clicked, this, &ControlWindow::runSelection);
    connect(m_print, &QAction::triggered, this, &ControlWindow::printRegister);
    connect(m_sums, &QAction::toggled, this, [this](bool on) {
        WaitCursor wait;
        m_grid->setSumListActive(on);
        m_grid->setFooterVisible(on);
    });
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ControlWindow::kindChanged);
    connect(clearExecutor, &QToolButton::clicked, this, [this] {
        m_executor->setCurrentIndex(-1);
        m_executor->setEditText(QString());
        m_responsible->setChecked(true);
    });
    connect(m_grid, &DataGrid::selectionChanged, this, [this] {
        m_status1->setText(QStringLiteral("Выделено ") + QString::number(m_grid->selectedCount()) +
                           QStringLiteral(" записей"));
    });
    connect(m_grid, &DataGrid::cellRightClicked, this,
            [this](int, int, const QPoint &pos) { m_gridMenu->popup(pos); });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this] { openCurrent(); });
    resize(900, 520);
}

void ControlWindow::showSettings()
{
    m_settingsPanel->setVisible(true);
    m_kind->setCurrentIndex(-1);
    m_from->clearValue();
    m_to->clearValue();
    m_from->setEnabled(true);
    m_to->setEnabled(true);
    m_kind->setEnabled(true);
    m_kind->setFocus();
    m_refresh->setEnabled(true);
}

void ControlWindow::kindChanged()
{
    const QDate today = QDate::currentDate();
    switch (m_kind->currentIndex()) {
    case Current:
        m_from->setEnabled(false);
        m_to->setEnabled(false);
        m_reference_->setValue(today);
        m_reference_->setEnabled(false);
        break;
    case Preliminary:
        m_from->setEnabled(true);
        m_to->setEnabled(true);
        m_reference_->setEnabled(true);
        m_reference_->setValue(today);
        m_from->setValue(today);
        break;
    case Final:
        m_from->setEnabled(true);
        m_to->setEnabled(true);
        m_from->setValue(QDate(today.year(), 1, 1));
        m_to->setValue(today);
        break;
    default:
        break;
    }
}

void ControlWindow::openWithKind(int kind)
{
    showSettings();
    m_kind->setCurrentIndex(kind);
    runSelection();
}

ControlWindow::Selection ControlWindow::selection() const
{
    Selection s;
    s.kind = m_kind->currentIndex() < 0 ? Current : m_kind->currentIndex();
    s.intermediate = m_intermediate->checkedId();
    s.from = m_from->isEnabled() ? m_from->value() : QDate();
    s.to = m_to->isEnabled() ? m_to->value() : QDate();
    s.reference = s.kind == Current ? QDate::currentDate() : m_reference_->value();
    if (!s.reference.isValid())
        s.reference = QDate::currentDate();
    const QString name = m_executor->currentText().trimmed();
    if (!name.isEmpty()) {
        const int i = m_executor->findText(name);
        if (i >= 0) {
            s.executorId = m_executor->itemData(i);
            s.executorName = name;
        }
    }
    s.responsibleOnly = m_responsible->isChecked();
    return s;
}

bool ControlWindow::runSelection()
{
    if (!m_controls)
        return false;
    const Selection s = selection();
    DataModule *dm = DataModule::instance();
    try {
        WaitCursor wait;
        m_calendar = kv::data::WorkCalendar::read(*dm);
        m_reference = s.reference;
        dm->CurrDateKontr = s.reference;
        if (s.kind != Final || !m_controls->isActive()) {
            const Statement st = buildStatement(s);
            if (m_controls->isActive())
                m_controls->close();
            m_controls->setSelectSql(st.sql);
            for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
                m_controls->setParam(it.key(), it.value());
            m_controls->open();
        }
    } catch (const std::exception &e) {
        if (s.kind == Current) {
            Messages::error(QStringLiteral("Ошибка открытия базы!"));
            return false;
        }
        DataModule::showError(e);
        return false;
    }
    m_remove->setEnabled(true);
    showColumns();
    m_kind->setEnabled(false);
    m_print->setEnabled(true);
    m_settingsPanel->setVisible(false);
    m_refresh->setEnabled(false);
    return true;
}

void ControlWindow::showColumns()
{
    if (m_grid->dataset() != m_controls) {
        m_grid->setDataset(m_controls);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(m_grid->property("kvDeadlineDelegate").value<QObject *>());
        // The kind and the deadline state first, the addressee last.
        int to = 0;
        for (const char *name : {"naim_kontrol", "srok_sokr", "ID", "NDOC", "DAT_DOC", "FAM", "DAT_ISPOLN", "ADRESAT"}) {
            const int col = m_grid->columnOfField(QLatin1String(name));
            if (col < 0)
                continue;
            if (delegate && to < 2)
                m_grid->view()->setItemDelegateForColumn(col, delegate);
            QHeaderView *header = m_grid->view()->horizontalHeader();
            header->moveSection(header->visualIndex(col), to++);
        }
    }
    m_grid->view()->resizeColumnsToContents();
}

void ControlWindow::showDetails()
{
    if (!m_controls || !m_controls->isActive() || m_controls->isEmpty() || m_controls->currentRow() < 0)
        return;
    QWidget *panel = m_grid->panel1();
    if (!m_details) {
        m_details = new ControlDetails(panel);
        QLayout *layout = panel->layout();
        if (!layout) {
            layout = new QVBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(m_details);
    }
    auto v = [this](const char *f) { return m_controls->fieldValue(QLatin1String(f)); };
    ControlDetails::Values values;
    values.document = v("ID").toInt();
    values.senderNumber = v("N_ISX").toString();
    values.senderDate = v("DAT_ISX").toDate();
    values.summary = v("SODERG").toString();
    values.sender = v("ADRESAT").toString();
    values.note = v("PRIM").toString();
    m_details->showDocument(values);
    m_details->show();
}

bool ControlWindow::currentControlRow(registration::ControlRow &row) const
{
    if (!m_controls || !m_controls->isActive() || m_controls->isEmpty() || m_controls->currentRow() < 0)
        return false;
    auto v = [this](const char *f) { return m_controls->fieldValue(QLatin1String(f)); };
    row.document = v("ID").toInt();
    row.incomingRow = v("ID_VXOD");
    row.kind = v("VID_KONTROL").toInt();
    row.deadline = v("DAT_ISPOLN").toDate();
    row.number = v("NDOC");
    row.documentDate = v("DAT_DOC").toDate();
    row.responsible = v("ID_ISPOLN");
    row.responsibleName = v("FAM").toString();
    return row.document > 0;
}

void ControlWindow::removeCurrent()
{
    registration::ControlRow row;
    if (!currentControlRow(row))
        return;
    // The row after the removed one is where the work goes on: known before the removal
    // (which may refresh the list) by its document, kind of control and date.
    auto identity = [this](int r) {
        if (r < 0 || r >= m_controls->recordCount())
            return QString();
        return QStringList{m_controls->value(r, QStringLiteral("ID")).toString(),
                           m_controls->value(r, QStringLiteral("VID_KONTROL")).toString(),
                           m_controls->value(r, QStringLiteral("DAT_ISPOLN")).toString()}
            .join(u'|');
    };
    const int current = m_controls->currentRow();
    const QString removedRow = identity(current);
    const QString nextRow = identity(current + 1);
    RemovalWindow w(row, this);
    const bool removed = w.exec() == QDialog::Accepted && w.removed();
    if (!removed)
        return;
    try {
        m_controls->reopen();
        m_controls->fetchRest();
        int target = -1, removedAt = -1;
        for (int r = 0; r < m_controls->recordCount() && target < 0; ++r) {
            const QString id = identity(r);
            if (!nextRow.isEmpty() && id == nextRow)
                target = r;
            else if (id == removedRow)
                removedAt = r;
        }
        // The removed row may stay (a list of every date): the one after it, then.
        if (target < 0 && removedAt >= 0)
            target = std::min(removedAt + 1, m_controls->recordCount() - 1);
        if (target < 0)
            target = std::min(current, m_controls->recordCount() - 1);
        if (target >= 0)
            m_controls->setCurrentRow(target);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    m_grid->setFocus();
}

void ControlWindow::openCurrent()
{
    registration::ControlRow row;
    if (!currentControlRow(row)) {
        Messages::error(QStringLiteral("Внимание!!! ошибка нахождения записи из БД Registr"));
        return;
    }
    if (registration::controlLinks.openDocument)
        registration::controlLinks.openDocument(row.document);
}

void ControlWindow::printRegister()
{
    DataModule *dm = DataModule::instance();
    if (!dm || !m_controls || !m_controls->isActive() || m_controls->isEmpty()) {
        Messages::warning(QStringLiteral("Пустой!!!"));
        return;
    }
    // The register reads this window's rows under its data-source key; the data module's
    // resolver is given back on every path.
    const auto previous = dm->report.sourceResolver();
    const auto restore = qScopeGuard([dm, previous] { dm->report.setSourceResolver(previous); });
    try {
        WaitCursor wait;
        if (!dm->loadReport(QStringLiteral("Print_Kontrol")))
            return;
        dm->report.memos.insert(QStringLiteral("Memo14"), QStringLiteral("на ") + dateText(m_reference));
        const Selection s = selection();
        QString executor;
        if (!s.executorId.isNull()) {
            QString department;
            if (dm->dsSp_Ispoln && dm->dsSp_Ispoln->isActive()) {
                for (int r = 0; r < dm->dsSp_Ispoln->recordCount(); ++r)
                    if (dm->dsSp_Ispoln->value(r, QStringLiteral("ID")) == s.executorId)
                        department = dm->dsSp_Ispoln->value(r, QStringLiteral("NAIM_PODRAZDELEN")).toString();
            }
            executor = QStringLiteral("(Выборочный на исполнителя: ") + s.executorName + QStringLiteral(", ") +
                       department + QStringLiteral(")");
        }
        dm->report.memos.insert(QStringLiteral("Memo13"), executor);
        Dataset *rows = m_controls;
        dm->report.setSourceResolver([rows, previous](const QString &name) -> Dataset * {
            if (name == QLatin1String("frxDBDataset6"))
                return rows;
            return previous ? previous(name) : nullptr;
        });
        ReportWindow::showReport(dm->report, this);
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            return;
        Messages::error(QStringLiteral(
            "Ошибка печати реестра контроля входящей корреспонденции! Обратитесь к администратору!!!"));
    } catch (const std::exception &) {
        Messages::error(QStringLiteral(
            "Ошибка печати реестра контроля входящей корреспонденции! Обратитесь к администратору!!!"));
    }
}
