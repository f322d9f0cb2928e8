#include "list_window.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "grid_export.h"
#include "grid_printer.h"
#include "help_window.h"
#include "navigator/query_navigator.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::platform::Messages;

namespace {

// Windows-style Boolean text: "0"/"-1"/"1" or True/False in any case.
bool toBoolean(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw kv::fb::Error::client(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

QAction *addToolAction(QToolBar *bar, const QString &text, const QString &name, const QString &hint = {})
{
    QAction *a = bar->addAction(text);
    a->setObjectName(name);
    a->setToolTip(hint.isEmpty() ? text : hint);
    return a;
}

} // namespace

ListWindow::ListWindow(QWidget *owner) : WindowBase(owner) { build(); }

ListWindow::ListWindow(QWidget *owner, bool mdiChild) : WindowBase(owner, mdiChild) { build(); }

ListWindow::ListWindow(QWidget *owner, QWidget *parentPanel) : WindowBase(owner, parentPanel) { build(); }

ListWindow::~ListWindow()
{
    delete m_navigator;
}

void ListWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("TBXToolbar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_choose = addToolAction(m_toolBar, QStringLiteral("Выбрать"), QStringLiteral("TBXIVibor"));
    m_choose->setEnabled(false);

    m_selectionButton = new QToolButton(m_toolBar);
    m_selectionButton->setObjectName(QStringLiteral("TBXSubmenuItem1"));
    m_selectionButton->setText(QStringLiteral("Выделение"));
    m_selectionButton->setToolTip(QStringLiteral("Выделение записей"));
    m_selectionButton->setPopupMode(QToolButton::InstantPopup);
    auto *selMenu = new QMenu(m_selectionButton);
    m_selectAll = selMenu->addAction(QStringLiteral("Выделить все"));
    m_clearSelection = selMenu->addAction(QStringLiteral("Отменить выделение"));
    m_invertSelection = selMenu->addAction(QStringLiteral("Инвертировать"));
    m_selectionButton->setMenu(selMenu);
    m_toolBar->addWidget(m_selectionButton);

    m_functionsButton = new QToolButton(m_toolBar);
    m_functionsButton->setObjectName(QStringLiteral("TBXSubmenuItem2"));
    m_functionsButton->setText(QStringLiteral("Функции"));
    m_functionsButton->setPopupMode(QToolButton::InstantPopup);
    m_functionsMenu = new QMenu(m_functionsButton);
    m_functionsButton->setMenu(m_functionsMenu);
    m_functionsButton->setEnabled(false);
    m_toolBar->addWidget(m_functionsButton);

    m_navigatorButton = new QToolButton(m_toolBar);
    m_navigatorButton->setObjectName(QStringLiteral("TBXINavigator"));
    m_navigatorButton->setText(QStringLiteral("Навигатор"));
    m_navigatorButton->setToolTip(QStringLiteral("Возврат к системе поиска и отбора"));
    m_navigatorButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_savedSettingsMenu = new QMenu(m_navigatorButton);
    m_savedSettingsMenu->setObjectName(QStringLiteral("TBXStringList1"));
    m_navigatorButton->setMenu(m_savedSettingsMenu);
    m_toolBar->addWidget(m_navigatorButton);

    m_refresh = addToolAction(m_toolBar, QStringLiteral("Обновить"), QStringLiteral("TBXIRefresh"));
    m_sums = addToolAction(m_toolBar, QStringLiteral("Суммирование"), QStringLiteral("TBXISumm"));
    m_sums->setCheckable(true);
    m_exportExcel = addToolAction(m_toolBar, QStringLiteral("Экспорт в EXCEL"), QStringLiteral("TBXIExport"));
    m_exportCalc =
        addToolAction(m_toolBar, QStringLiteral("Экспорт в OO Calc"), QStringLiteral("TBXIExport_OpenOffice"));
    m_print = addToolAction(m_toolBar, QStringLiteral("Печать"), QStringLiteral("TBXIPrint"));
    m_toolBar->addSeparator();
    m_first = addToolAction(m_toolBar, QStringLiteral("|<"), QStringLiteral("nbFirst"), QStringLiteral("в начало"));
    m_prior = addToolAction(m_toolBar, QStringLiteral("<"), QStringLiteral("nbPrior"), QStringLiteral("предыдущий документ"));
    m_next = addToolAction(m_toolBar, QStringLiteral(">"), QStringLiteral("nbNext"), QStringLiteral("следующий документ"));
    m_last = addToolAction(m_toolBar, QStringLiteral(">|"), QStringLiteral("nbLast"), QStringLiteral("посл. документ"));
    m_reread = addToolAction(m_toolBar, QStringLiteral("↻"), QStringLiteral("nbRefresh"), QStringLiteral("обновить"));
    m_toolBar->addSeparator();
    m_filter = new QCheckBox(QStringLiteral("Фильтр"), m_toolBar);
    m_filter->setObjectName(QStringLiteral("TBXCheckFilter"));
    m_filter->setToolTip(QStringLiteral("Применить фильтр"));
    m_toolBar->addWidget(m_filter);
    m_help = addToolAction(m_toolBar, QStringLiteral("Подсказка"), QStringLiteral("TBXIHelp"));
    layout->addWidget(m_toolBar);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    layout->addWidget(m_grid, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->addWidget(new QLabel(m_statusBar), 1);
    layout->addWidget(m_statusBar);

    m_titleMenu = new QMenu(this);
    m_titleMenu->setObjectName(QStringLiteral("pmSpisok_Title"));
    connect(m_titleMenu->addAction(QStringLiteral("По возрастанию")), &QAction::triggered, this, &ListWindow::sortAscending);
    connect(m_titleMenu->addAction(QStringLiteral("По убыванию")), &QAction::triggered, this, &ListWindow::sortDescending);
    m_titleMenu->addSeparator();
    QAction *search = m_titleMenu->addAction(QStringLiteral("Поиск"));
    showKey(search, QKeySequence(Qt::Key_F7));
    connect(search, &QAction::triggered, this, &ListWindow::searchColumn);
    connect(m_titleMenu->addAction(QStringLiteral("Копировать в буфер...")), &QAction::triggered, this, &ListWindow::copyColumn);
    m_titleMenu->addSeparator();
    m_titleMenu->addAction(m_grid->showKeyColumnsAction());
    // Whether the list shows its key columns is kept with the window's layout.
    connect(m_grid->showKeyColumnsAction(), &QAction::triggered, this, [this](bool on) {
        if (!storageSection().isEmpty() && !isEmbedded())
            kv::platform::IniFile(iniPath()).writeBool(storageSection(), QStringLiteral("KeyColumns.Visible"), on);
    });
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("pmSpisok"));

    connect(m_choose, &QAction::triggered, this, &ListWindow::chooseRows);
    connect(m_selectAll, &QAction::triggered, this, &ListWindow::selectAll);
    connect(m_clearSelection, &QAction::triggered, this, &ListWindow::clearSelection);
    connect(m_invertSelection, &QAction::triggered, this, &ListWindow::invertSelection);
    connect(m_navigatorButton, &QToolButton::clicked, this, &ListWindow::showNavigator);
    connect(m_refresh, &QAction::triggered, this, &ListWindow::refresh);
    connect(m_sums, &QAction::triggered, this, &ListWindow::toggleFooterSums);
    connect(m_exportExcel, &QAction::triggered, this, &ListWindow::exportToExcel);
    connect(m_exportCalc, &QAction::triggered, this, &ListWindow::exportToCalc);
    connect(m_print, &QAction::triggered, this, &ListWindow::printList);
    connect(m_filter, &QCheckBox::toggled, this, &ListWindow::filterToggled);
    connect(m_help, &QAction::triggered, this, &ListWindow::showListHelp);
    auto guardedStep = [this](auto step) {
        return [this, step] {
            try {
                if (Dataset *ds = dataset(); ds && ds->isActive())
                    step(ds);
            } catch (const std::exception &e) {
                kv::data::DataModule::showError(e);
            }
        };
    };
    connect(m_first, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->first(); }));
    connect(m_prior, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->prior(); }));
    connect(m_next, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->next(); }));
    connect(m_last, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->last(); }));
    connect(m_reread, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->refresh(); }));

    connect(m_grid, &DataGrid::selectionChanged, this, &ListWindow::updateSelectionStatus);
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this](int, int) { gridDoubleClicked(); });
    connect(m_grid, &DataGrid::mouseMovedOver, this, [this](int row, int column) {
        m_menuRow = row;
        m_menuColumn = column + 1;
    });
    connect(m_grid, &DataGrid::titleRightClicked, this, [this](int column, const QPoint &pos) {
        m_menuColumn = column + 1;
        const int fi = m_grid->fieldOfColumn(column);
        if (fi < 0 || !dataset())
            return;
        m_search.field = dataset()->field(fi).name;
        m_search.title = m_grid->columnTitle(column);
        m_titleMenu->popup(pos);
    });
    connect(m_grid, &DataGrid::cellRightClicked, this, [this](int, int, const QPoint &pos) {
        if (!m_gridMenu->isEmpty())
            m_gridMenu->popup(pos);
    });
    connect(m_grid, &DataGrid::keyPressed, this, &ListWindow::onGridKey);

    // Which spreadsheet export the workstation offers.
    if (kv::data::DataModule::instance() && kv::data::DataModule::instance()->connected()) {
        const bool office = toBoolean(param(QStringLiteral("Export_proc")));
        m_exportCalc->setVisible(office);
        m_exportExcel->setVisible(!office);
    }
}

QString ListWindow::param(const QString &name) const
{
    auto *dm = kv::data::DataModule::instance();
    return dm ? dm->programParameter(name) : QString();
}

void ListWindow::setDataset(Dataset *ds)
{
    m_grid->setDataset(ds);
}

Dataset *ListWindow::dataset() const
{
    return m_grid->dataset();
}

QueryNavigator *ListWindow::createNavigator(QObject *owner, QWidget *parent, Dataset *ds, Dataset *setNav,
                                        const QString &fromQuery, DataGrid *grid, const QString &section,
                                        Dataset *dataSource, const QueryParameters &m_queryParams, const QString &qbeItem,
                                        QObject *valuePickers)
{
    if (m_navigator)
        return m_navigator;
    if (!storageSection().isEmpty())
        m_grid->setKeyColumnsShown(kv::platform::IniFile(iniPath()).readBool(storageSection(),
                                                                             QStringLiteral("KeyColumns.Visible"), false));
    try {
        m_navigator = new QueryNavigator(owner, parent, ds, setNav, fromQuery, grid, section, dataSource, m_queryParams,
                             qbeItem, valuePickers);
    } catch (...) {
        throw kv::fb::Error::client(QStringLiteral("Ошибка создания объекта (Навигатор)! Повторите действие."));
    }
    // While the navigator is shown it covers the list and the toolbar is hidden. A list
    // embedded under another list's row leaves the focus where the user has it: its query
    // runs whenever the host's row changes.
    connect(m_navigator, &QueryNavigator::navigatorShown, this, [this](bool shown) {
        m_toolBar->setVisible(!shown);
        if (!shown && !isEmbedded())
            m_grid->setFocus();
    });
    return m_navigator;
}

void ListWindow::fillSavedSettings()
{
    m_savedSettingsMenu->clear();
    if (!m_navigator)
        return;
    const QStringList names = m_navigator->savedSettings();
    for (int i = 0; i < names.size(); ++i)
        connect(m_savedSettingsMenu->addAction(names[i]), &QAction::triggered, this, [this, i] { loadSavedSetting(i); });
}

// ---------------------------------------------------------------------------
// selection, choosing, clipboard

void ListWindow::showKey(QAction *command, const QKeySequence &key)
{
    command->setShortcut(key);
    command->setShortcutContext(Qt::WidgetShortcut);
    command->setShortcutVisibleInContextMenu(true);
}

int ListWindow::selectAllRows(DataGrid *grid)
{
    grid->clearSelection();
    return grid->selectAll();
}

int ListWindow::invertRowSelection(DataGrid *grid)
{
    return grid->invertSelection();
}

void ListWindow::copyColumnToClipboard(DataGrid *grid, const ColumnSearch &prop)
{
    Dataset *ds = grid->dataset();
    if (!ds || !ds->isActive() || ds->fieldIndex(prop.field) < 0)
        return;
    WaitCursor wait;
    const auto here = ds->bookmark();
    QStringList values;
    if (grid->selectedCount() == 0) {
        values << ds->fieldValue(prop.field).toString();
    } else {
        for (const auto b : grid->selectedRows())
            if (ds->gotoBookmark(b))
                values << ds->fieldValue(prop.field).toString();
        ds->gotoBookmark(here);
    }
    QGuiApplication::clipboard()->setText(values.join(u'/'));
}

void ListWindow::chooseRows()
{
    chosenKeys.clear();
    Dataset *ds = dataset();
    if (ds && ds->isActive() && ds->fieldIndex(QStringLiteral("ID")) >= 0) {
        if (m_grid->selectedCount() == 0) {
            chosenKeys = ds->fieldValue(QStringLiteral("ID")).toString();
        } else {
            const auto here = ds->bookmark();
            QStringList ids;
            for (const auto b : m_grid->selectedRows())
                if (ds->gotoBookmark(b))
                    ids << ds->fieldValue(QStringLiteral("ID")).toString();
            ds->gotoBookmark(here);
            chosenKeys = ids.join(u'/');
        }
    }
    setResult(QDialog::Accepted);
    accept();
}

void ListWindow::selectAll() { selectAllRows(m_grid); }
void ListWindow::clearSelection() { m_grid->clearSelection(); }
void ListWindow::invertSelection() { invertRowSelection(m_grid); }
void ListWindow::copyColumn() { copyColumnToClipboard(m_grid, m_search); }

void ListWindow::updateSelectionStatus()
{
    if (auto *label = m_statusBar->findChild<QLabel *>())
        label->setText(QStringLiteral("Выделено ") + QString::number(m_grid->selectedCount()) +
                       QStringLiteral(" записей"));
}

// ---------------------------------------------------------------------------
// navigator

void ListWindow::showNavigator()
{
    if (!m_navigator)
        return;
    m_navigator->showNavigator();
    // The next query keeps the widths the user gave the columns.
    try {
        m_navigator->storeColumnWidths();
    } catch (const std::exception &e) {
        kv::data::DataModule::showError(e);
    }
}

void ListWindow::loadSavedSetting(int index)
{
    if (!m_navigator)
        return;
    try {
        m_navigator->loadSavedSetting(index);
        m_navigator->runQuery();
    } catch (const std::exception &e) {
        kv::data::DataModule::showError(e);
    }
}

void ListWindow::refresh()
{
    try {
        if (m_navigator)
            m_navigator->runQuery();
        else if (Dataset *ds = dataset())
            ds->refresh();
    } catch (const std::exception &e) {
        kv::data::DataModule::showError(e);
    }
}

// ---------------------------------------------------------------------------
// footers, exports, printing, help

void ListWindow::toggleSums(DataGrid *grid, QAction *toggle)
{
    WaitCursor wait;
    grid->setFooterVisible(true);
    grid->setSumListActive(toggle->isChecked());
}

void ListWindow::toggleFooterSums() { toggleSums(m_grid, m_sums); }

void ListWindow::exportToSpreadsheet(QueryNavigator *nav)
{
    Dataset *ds = dataset();
    if (!ds)
        return;
    kv::widgets::GridExport::ExcelTexts texts;
    texts.settingName = nav ? nav->statusText(1) : QString();
    texts.outDocTitle = param(QStringLiteral("Out_Doc_Title"));
    texts.version = param(QStringLiteral("Ver_Prog"));
    QList<int> columns;
    for (int col = 0; col < m_grid->columnCount(); ++col)
        if (m_grid->isColumnVisible(col))
            columns << m_grid->fieldOfColumn(col);
    kv::widgets::GridExport::exportToExcel(*ds, texts, columns);
}

void ListWindow::exportToExcel() { exportToSpreadsheet(m_navigator); }

void ListWindow::exportToCalc()
{
    if (Dataset *ds = dataset())
        kv::widgets::GridExport::exportToOfficeSheet(*ds);
}

void ListWindow::printList()
{
    const QString s0 = m_navigator ? m_navigator->statusText(0) : QStringLiteral("Настройка навигатора:");
    const QString s1 = m_navigator ? m_navigator->statusText(1) : QString();
    printGrid(m_grid, QStringLiteral("\n\n") + s0 + u' ' + s1, this);
}

void ListWindow::printGrid(DataGrid *grid, const QString &textBefore, QWidget *parent)
{
    Dataset *ds = grid->dataset();
    auto *dm = kv::data::DataModule::instance();
    if (!ds || !dm)
        return;
    const QString outDoc = dm->programParameter(QStringLiteral("Name_Prog_OutDoc"));
    const QString title = dm->programParameter(QStringLiteral("Out_Doc_Title"));
    const QString inn = dm->programParameter(QStringLiteral("INN"));
    kv::widgets::GridPrinter printer(*ds);
    QList<int> columns, widths;
    for (int col = 0; col < grid->columnCount(); ++col)
        if (grid->isColumnVisible(col)) {
            columns << grid->fieldOfColumn(col);
            widths << grid->columnWidth(col);
        }
    printer.setColumns(columns);
    printer.setColumnWidths(widths);
    printer.clearTexts();
    printer.setHeaderRight(title);
    printer.setFooterRight(outDoc + QStringLiteral("/ИНН:") + inn);
    printer.setTextBefore(textBefore);
    printer.preview(parent);
}

void ListWindow::showListHelp() { kv::windows::showHelp(3, this); }

// ---------------------------------------------------------------------------
// filter, search, sorting

void ListWindow::setFilterChecked(bool on)
{
    const QSignalBlocker block(m_filter);
    m_filter->setChecked(on);
    m_filter->setToolTip(on ? QStringLiteral("Отменить фильтр") : QStringLiteral("Применить фильтр"));
    m_grid->setFilterRowVisible(on);
}

void ListWindow::filterToggled()
{
    const bool on = m_filter->isChecked();
    setFilterChecked(on);
    if (!on) {
        m_grid->clearFilterValues();
        if (Dataset *ds = dataset())
            ds->clearFilter();
    }
}

void ListWindow::searchColumn()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive())
        return;
    const int fi = ds->fieldIndex(m_search.field);
    if (fi < 0)
        return;
    bool ok = false;
    const QString value =
        Messages::inputText(QStringLiteral("Поиск по "), m_search.title, m_search.value, &ok);
    if (!ok)
        return;
    m_search.value = value;
    if (ds->filtered()) {
        m_grid->clearFilterValues();
        ds->clearFilter();
        setFilterChecked(false);
    }
    // The typed text is only ever compared with values, never read as an expression.
    if (ds->field(fi).type == kv::data::FieldType::ftString) {
        const QString upper = value.toUpper();
        ds->setFilter([fi, upper](const Dataset &d, int row) {
            return d.textMatches(d.storedValue(row, fi).toString(), upper);
        });
    } else {
        ds->setFilter([fi, value](const Dataset &d, int row) {
            const QVariant v = d.storedValue(row, fi);
            return v.toString() == value || d.field(fi).displayText(v) == value;
        });
    }
    setFilterChecked(true);
}

void ListWindow::sortByPointerColumn(Qt::SortOrder order)
{
    const int column = m_menuColumn - 1;
    if (column < 0 || column >= m_grid->columnCount())
        return;
    m_grid->setTag(column);
    m_grid->sortFromTitleMenu(column, order);
}

void ListWindow::sortAscending() { sortByPointerColumn(Qt::AscendingOrder); }
void ListWindow::sortDescending() { sortByPointerColumn(Qt::DescendingOrder); }

void ListWindow::gridDoubleClicked() {}

void ListWindow::onGridKey(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F7) {
        e->accept();
        const int column = m_grid->currentColumn();
        const int fi = m_grid->fieldOfColumn(column);
        if (fi >= 0 && dataset()) {
            m_search.field = dataset()->field(fi).name;
            m_search.title = m_grid->columnTitle(column);
        }
        searchColumn();
        m_grid->setFocus();
    } else if (e->key() == Qt::Key_Left && (e->modifiers() & Qt::ControlModifier) && m_choose->isEnabled()) {
        e->accept();
        m_choose->trigger(); // whatever "Выбрать" does in this window
    }
}

// ---------------------------------------------------------------------------
// window

void ListWindow::showEvent(QShowEvent *event)
{
    WindowBase::showEvent(event);
    if (Dataset *ds = dataset(); ds && ds->filtered())
        setFilterChecked(true);
}

void ListWindow::releaseNavigator()
{
    if (!m_navigator)
        return;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete m_navigator;
    m_navigator = nullptr;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ListWindow::closeEvent(QCloseEvent *event)
{
    WindowBase::closeEvent(event);
    if (event->isAccepted())
        releaseNavigator();
}

// ---------------------------------------------------------------------------

EditStateIndicator::~EditStateIndicator()
{
    // The status bar belongs to its window; only the reference goes.
    m_statusBar = nullptr;
}

void EditStateIndicator::setInserted(bool on)
{
    m_inserted = on;
    show();
}

void EditStateIndicator::setEdited(bool on)
{
    m_edited = on;
    show();
}

QString EditStateIndicator::text() const
{
    if (m_inserted)
        return QStringLiteral("Состояние данных: Вставка");
    if (m_edited)
        return QStringLiteral("Состояние данных: Редактирование");
    return QStringLiteral("Состояние данных: Просмотр");
}

void EditStateIndicator::show()
{
    if (!m_statusBar)
        return;
    const QList<QLabel *> panels = m_statusBar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    if (m_panelIndex >= 0 && m_panelIndex < panels.size())
        panels[m_panelIndex]->setText(text());
    else
        m_statusBar->showMessage(text());
}
