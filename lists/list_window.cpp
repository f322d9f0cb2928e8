#include "list_window.h"

#include "core/dm.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "grid_export.h"
#include "grid_printer.h"
#include "help_window.h"
#include "navigator/navigator.h"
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

TfParent_Spisok::TfParent_Spisok(QWidget *owner) : TfFormStyle(owner) { build(); }

TfParent_Spisok::TfParent_Spisok(QWidget *owner, bool mdiChild) : TfFormStyle(owner, mdiChild) { build(); }

TfParent_Spisok::TfParent_Spisok(QWidget *owner, QWidget *parentPanel) : TfFormStyle(owner, parentPanel) { build(); }

TfParent_Spisok::~TfParent_Spisok()
{
    delete Nav;
}

void TfParent_Spisok::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TBXToolbar1 = new QToolBar(this);
    TBXToolbar1->setObjectName(QStringLiteral("TBXToolbar1"));
    TBXToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);

    TBXIVibor = addToolAction(TBXToolbar1, QStringLiteral("Выбрать"), QStringLiteral("TBXIVibor"));
    TBXIVibor->setEnabled(false);

    TBXSubmenuItem1 = new QToolButton(TBXToolbar1);
    TBXSubmenuItem1->setObjectName(QStringLiteral("TBXSubmenuItem1"));
    TBXSubmenuItem1->setText(QStringLiteral("Выделение"));
    TBXSubmenuItem1->setToolTip(QStringLiteral("Выделение записей"));
    TBXSubmenuItem1->setPopupMode(QToolButton::InstantPopup);
    auto *selMenu = new QMenu(TBXSubmenuItem1);
    TBXItem6 = selMenu->addAction(QStringLiteral("Выделить все"));
    TBXItem5 = selMenu->addAction(QStringLiteral("Отменить выделение"));
    TBXItem4 = selMenu->addAction(QStringLiteral("Инвертировать"));
    TBXSubmenuItem1->setMenu(selMenu);
    TBXToolbar1->addWidget(TBXSubmenuItem1);

    TBXSubmenuItem2 = new QToolButton(TBXToolbar1);
    TBXSubmenuItem2->setObjectName(QStringLiteral("TBXSubmenuItem2"));
    TBXSubmenuItem2->setText(QStringLiteral("Функции"));
    TBXSubmenuItem2->setPopupMode(QToolButton::InstantPopup);
    mFunctions = new QMenu(TBXSubmenuItem2);
    TBXSubmenuItem2->setMenu(mFunctions);
    TBXSubmenuItem2->setEnabled(false);
    TBXToolbar1->addWidget(TBXSubmenuItem2);

    TBXINavigator = new QToolButton(TBXToolbar1);
    TBXINavigator->setObjectName(QStringLiteral("TBXINavigator"));
    TBXINavigator->setText(QStringLiteral("Навигатор"));
    TBXINavigator->setToolTip(QStringLiteral("Возврат к системе поиска и отбора"));
    TBXINavigator->setPopupMode(QToolButton::MenuButtonPopup);
    TBXStringList1 = new QMenu(TBXINavigator);
    TBXStringList1->setObjectName(QStringLiteral("TBXStringList1"));
    TBXINavigator->setMenu(TBXStringList1);
    TBXToolbar1->addWidget(TBXINavigator);

    TBXIRefresh = addToolAction(TBXToolbar1, QStringLiteral("Обновить"), QStringLiteral("TBXIRefresh"));
    TBXISumm = addToolAction(TBXToolbar1, QStringLiteral("Суммирование"), QStringLiteral("TBXISumm"));
    TBXISumm->setCheckable(true);
    TBXIExport = addToolAction(TBXToolbar1, QStringLiteral("Экспорт в EXCEL"), QStringLiteral("TBXIExport"));
    TBXIExport_OpenOffice =
        addToolAction(TBXToolbar1, QStringLiteral("Экспорт в OO Calc"), QStringLiteral("TBXIExport_OpenOffice"));
    TBXIPrint = addToolAction(TBXToolbar1, QStringLiteral("Печать"), QStringLiteral("TBXIPrint"));
    TBXToolbar1->addSeparator();
    nbFirst = addToolAction(TBXToolbar1, QStringLiteral("|<"), QStringLiteral("nbFirst"), QStringLiteral("в начало"));
    nbPrior = addToolAction(TBXToolbar1, QStringLiteral("<"), QStringLiteral("nbPrior"), QStringLiteral("предыдущий документ"));
    nbNext = addToolAction(TBXToolbar1, QStringLiteral(">"), QStringLiteral("nbNext"), QStringLiteral("следующий документ"));
    nbLast = addToolAction(TBXToolbar1, QStringLiteral(">|"), QStringLiteral("nbLast"), QStringLiteral("посл. документ"));
    nbRefresh = addToolAction(TBXToolbar1, QStringLiteral("↻"), QStringLiteral("nbRefresh"), QStringLiteral("обновить"));
    TBXToolbar1->addSeparator();
    TBXCheckFilter = new QCheckBox(QStringLiteral("Фильтр"), TBXToolbar1);
    TBXCheckFilter->setObjectName(QStringLiteral("TBXCheckFilter"));
    TBXCheckFilter->setToolTip(QStringLiteral("Применить фильтр"));
    TBXToolbar1->addWidget(TBXCheckFilter);
    TBXIHelp = addToolAction(TBXToolbar1, QStringLiteral("Подсказка"), QStringLiteral("TBXIHelp"));
    layout->addWidget(TBXToolbar1);

    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    layout->addWidget(DBGridEh1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(new QLabel(StatusBar1), 1);
    layout->addWidget(StatusBar1);

    pmSpisok_Title = new QMenu(this);
    pmSpisok_Title->setObjectName(QStringLiteral("pmSpisok_Title"));
    connect(pmSpisok_Title->addAction(QStringLiteral("По возрастанию")), &QAction::triggered, this, &TfParent_Spisok::SortAscClick);
    connect(pmSpisok_Title->addAction(QStringLiteral("По убыванию")), &QAction::triggered, this, &TfParent_Spisok::SortDescClick);
    pmSpisok_Title->addSeparator();
    connect(pmSpisok_Title->addAction(QStringLiteral("Поиск")), &QAction::triggered, this, &TfParent_Spisok::SearchClick);
    connect(pmSpisok_Title->addAction(QStringLiteral("Копировать в буфер...")), &QAction::triggered, this, &TfParent_Spisok::CopyClick);
    pmSpisok = new QMenu(this);
    pmSpisok->setObjectName(QStringLiteral("pmSpisok"));

    connect(TBXIVibor, &QAction::triggered, this, &TfParent_Spisok::TBXIViborClick);
    connect(TBXItem6, &QAction::triggered, this, &TfParent_Spisok::TBXItem6Click);
    connect(TBXItem5, &QAction::triggered, this, &TfParent_Spisok::TBXItem5Click);
    connect(TBXItem4, &QAction::triggered, this, &TfParent_Spisok::TBXItem4Click);
    connect(TBXINavigator, &QToolButton::clicked, this, &TfParent_Spisok::TBXINavigatorClick);
    connect(TBXIRefresh, &QAction::triggered, this, &TfParent_Spisok::TBXIRefreshClick);
    connect(TBXISumm, &QAction::triggered, this, &TfParent_Spisok::TBXISummClick);
    connect(TBXIExport, &QAction::triggered, this, &TfParent_Spisok::TBXIExportClick);
    connect(TBXIExport_OpenOffice, &QAction::triggered, this, &TfParent_Spisok::TBXIExport_OpenOfficeClick);
    connect(TBXIPrint, &QAction::triggered, this, &TfParent_Spisok::TBXIPrintClick);
    connect(TBXCheckFilter, &QCheckBox::toggled, this, &TfParent_Spisok::TBXCheckFilterChange);
    connect(TBXIHelp, &QAction::triggered, this, &TfParent_Spisok::TBXIHelpClick);
    auto guardedStep = [this](auto step) {
        return [this, step] {
            try {
                if (Dataset *ds = dataset(); ds && ds->isActive())
                    step(ds);
            } catch (const std::exception &e) {
                kv::data::TDM::showError(e);
            }
        };
    };
    connect(nbFirst, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->first(); }));
    connect(nbPrior, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->prior(); }));
    connect(nbNext, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->next(); }));
    connect(nbLast, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->last(); }));
    connect(nbRefresh, &QAction::triggered, this, guardedStep([](Dataset *ds) { ds->refresh(); }));

    connect(DBGridEh1, &TDBGridEh::selectionChanged, this, &TfParent_Spisok::updateSelectionStatus);
    connect(DBGridEh1, &TDBGridEh::cellDoubleClicked, this, [this](int, int) { DBGridEh1DblClick(); });
    connect(DBGridEh1, &TDBGridEh::mouseMovedOver, this, [this](int row, int column) {
        r = row;
        c = column + 1;
    });
    connect(DBGridEh1, &TDBGridEh::titleRightClicked, this, [this](int column, const QPoint &pos) {
        c = column + 1;
        const int fi = DBGridEh1->fieldOfColumn(column);
        if (fi < 0 || !dataset())
            return;
        Find_Prop.Field_Copy = dataset()->field(fi).name;
        Find_Prop.Title_Field = DBGridEh1->columnTitle(column);
        pmSpisok_Title->popup(pos);
    });
    connect(DBGridEh1, &TDBGridEh::cellRightClicked, this, [this](int, int, const QPoint &pos) {
        if (!pmSpisok->isEmpty())
            pmSpisok->popup(pos);
    });
    connect(DBGridEh1, &TDBGridEh::keyPressed, this, &TfParent_Spisok::onGridKey);

    // Which spreadsheet export the workstation offers.
    if (kv::data::TDM::instance() && kv::data::TDM::instance()->connected()) {
        const bool office = toBoolean(param(QStringLiteral("Export_proc")));
        TBXIExport_OpenOffice->setVisible(office);
        TBXIExport->setVisible(!office);
    }
}

QString TfParent_Spisok::param(const QString &name) const
{
    auto *dm = kv::data::TDM::instance();
    return dm ? dm->qFind_Params(name) : QString();
}

void TfParent_Spisok::setDataset(Dataset *ds)
{
    DBGridEh1->setDataset(ds);
}

Dataset *TfParent_Spisok::dataset() const
{
    return DBGridEh1->dataset();
}

TNavigator *TfParent_Spisok::Create_Nav(QObject *AOwner, QWidget *AParent, Dataset *ADS, Dataset *AdSet_Nav,
                                        const QString &AFromQuery, TDBGridEh *Agr, const QString &ASection,
                                        Dataset *ADSource, const TParamQueryList &Param_Query, const QString &AQBEItem,
                                        QObject *ANav_List)
{
    if (Nav)
        return Nav;
    try {
        Nav = new TNavigator(AOwner, AParent, ADS, AdSet_Nav, AFromQuery, Agr, ASection, ADSource, Param_Query,
                             AQBEItem, ANav_List);
    } catch (...) {
        throw kv::fb::Error::client(QStringLiteral("Ошибка создания объекта (Навигатор)! Повторите действие."));
    }
    // While the navigator is shown it covers the list and the toolbar is hidden.
    connect(Nav, &TNavigator::navigatorShown, this, [this](bool shown) {
        TBXToolbar1->setVisible(!shown);
        if (!shown)
            DBGridEh1->setFocus();
    });
    return Nav;
}

void TfParent_Spisok::fillSavedSettings()
{
    TBXStringList1->clear();
    if (!Nav)
        return;
    const QStringList names = Nav->savedSettings();
    for (int i = 0; i < names.size(); ++i)
        connect(TBXStringList1->addAction(names[i]), &QAction::triggered, this, [this, i] { TBXStringList1Click(i); });
}

// ---------------------------------------------------------------------------
// selection, choosing, clipboard

int TfParent_Spisok::GridSelectAll(TDBGridEh *grid)
{
    grid->clearSelection();
    return grid->selectAll();
}

int TfParent_Spisok::GridInvertSelect(TDBGridEh *grid)
{
    return grid->invertSelection();
}

void TfParent_Spisok::CopyToClipBoard(TDBGridEh *grid, const TFind_Prop &prop)
{
    Dataset *ds = grid->dataset();
    if (!ds || !ds->isActive() || ds->fieldIndex(prop.Field_Copy) < 0)
        return;
    WaitCursor wait;
    const auto here = ds->bookmark();
    QStringList values;
    if (grid->selectedCount() == 0) {
        values << ds->fieldValue(prop.Field_Copy).toString();
    } else {
        for (const auto b : grid->selectedRows())
            if (ds->gotoBookmark(b))
                values << ds->fieldValue(prop.Field_Copy).toString();
        ds->gotoBookmark(here);
    }
    QGuiApplication::clipboard()->setText(values.join(u'/'));
}

void TfParent_Spisok::TBXIViborClick()
{
    vID.clear();
    Dataset *ds = dataset();
    if (ds && ds->isActive() && ds->fieldIndex(QStringLiteral("ID")) >= 0) {
        if (DBGridEh1->selectedCount() == 0) {
            vID = ds->fieldValue(QStringLiteral("ID")).toString();
        } else {
            const auto here = ds->bookmark();
            QStringList ids;
            for (const auto b : DBGridEh1->selectedRows())
                if (ds->gotoBookmark(b))
                    ids << ds->fieldValue(QStringLiteral("ID")).toString();
            ds->gotoBookmark(here);
            vID = ids.join(u'/');
        }
    }
    setResult(QDialog::Accepted);
    accept();
}

void TfParent_Spisok::TBXItem6Click() { GridSelectAll(DBGridEh1); }
void TfParent_Spisok::TBXItem5Click() { DBGridEh1->clearSelection(); }
void TfParent_Spisok::TBXItem4Click() { GridInvertSelect(DBGridEh1); }
void TfParent_Spisok::CopyClick() { CopyToClipBoard(DBGridEh1, Find_Prop); }

void TfParent_Spisok::updateSelectionStatus()
{
    if (auto *label = StatusBar1->findChild<QLabel *>())
        label->setText(QStringLiteral("Выделено ") + QString::number(DBGridEh1->selectedCount()) +
                       QStringLiteral(" записей"));
}

// ---------------------------------------------------------------------------
// navigator

void TfParent_Spisok::TBXINavigatorClick()
{
    if (!Nav)
        return;
    Nav->showNavigator();
    // The next query keeps the widths the user gave the columns.
    try {
        Nav->storeColumnWidths();
    } catch (const std::exception &e) {
        kv::data::TDM::showError(e);
    }
}

void TfParent_Spisok::TBXStringList1Click(int index)
{
    if (!Nav)
        return;
    try {
        Nav->TBXStringList1Click(index);
        Nav->TBXItem1Click();
    } catch (const std::exception &e) {
        kv::data::TDM::showError(e);
    }
}

void TfParent_Spisok::TBXIRefreshClick()
{
    try {
        if (Nav)
            Nav->TBXItem1Click();
        else if (Dataset *ds = dataset())
            ds->refresh();
    } catch (const std::exception &e) {
        kv::data::TDM::showError(e);
    }
}

// ---------------------------------------------------------------------------
// footers, exports, printing, help

void TfParent_Spisok::SummToColumnDBGrid(TDBGridEh *grid, QAction *toggle)
{
    WaitCursor wait;
    grid->setFooterVisible(true);
    grid->setSumListActive(toggle->isChecked());
}

void TfParent_Spisok::TBXISummClick() { SummToColumnDBGrid(DBGridEh1, TBXISumm); }

void TfParent_Spisok::ExportToExcel(TNavigator *nav)
{
    Dataset *ds = dataset();
    if (!ds)
        return;
    kv::widgets::GridExport::ExcelTexts texts;
    texts.settingName = nav ? nav->statusText(1) : QString();
    texts.outDocTitle = param(QStringLiteral("Out_Doc_Title"));
    texts.version = param(QStringLiteral("Ver_Prog"));
    QList<int> columns;
    for (int col = 0; col < DBGridEh1->columnCount(); ++col)
        if (DBGridEh1->isColumnVisible(col))
            columns << DBGridEh1->fieldOfColumn(col);
    kv::widgets::GridExport::exportToExcel(*ds, texts, columns);
}

void TfParent_Spisok::TBXIExportClick() { ExportToExcel(Nav); }

void TfParent_Spisok::TBXIExport_OpenOfficeClick()
{
    if (Dataset *ds = dataset())
        kv::widgets::GridExport::exportToOfficeSheet(*ds);
}

void TfParent_Spisok::TBXIPrintClick()
{
    const QString s0 = Nav ? Nav->statusText(0) : QStringLiteral("Настройка навигатора:");
    const QString s1 = Nav ? Nav->statusText(1) : QString();
    PrintGrid(DBGridEh1, QStringLiteral("\n\n") + s0 + u' ' + s1, this);
}

void TfParent_Spisok::PrintGrid(TDBGridEh *grid, const QString &textBefore, QWidget *parent)
{
    Dataset *ds = grid->dataset();
    auto *dm = kv::data::TDM::instance();
    if (!ds || !dm)
        return;
    const QString outDoc = dm->qFind_Params(QStringLiteral("Name_Prog_OutDoc"));
    const QString title = dm->qFind_Params(QStringLiteral("Out_Doc_Title"));
    const QString inn = dm->qFind_Params(QStringLiteral("INN"));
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

void TfParent_Spisok::TBXIHelpClick() { kv::app::Show_Help(3, this); }

// ---------------------------------------------------------------------------
// filter, search, sorting

void TfParent_Spisok::setFilterChecked(bool on)
{
    const QSignalBlocker block(TBXCheckFilter);
    TBXCheckFilter->setChecked(on);
    TBXCheckFilter->setToolTip(on ? QStringLiteral("Отменить фильтр") : QStringLiteral("Применить фильтр"));
    DBGridEh1->setFilterRowVisible(on);
}

void TfParent_Spisok::TBXCheckFilterChange()
{
    const bool on = TBXCheckFilter->isChecked();
    setFilterChecked(on);
    if (!on) {
        DBGridEh1->clearFilterValues();
        if (Dataset *ds = dataset())
            ds->clearFilter();
    }
}

void TfParent_Spisok::SearchClick()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive())
        return;
    const int fi = ds->fieldIndex(Find_Prop.Field_Copy);
    if (fi < 0)
        return;
    bool ok = false;
    const QString value =
        Messages::inputText(QStringLiteral("Поиск по "), Find_Prop.Title_Field, Find_Prop.Value, &ok);
    if (!ok)
        return;
    Find_Prop.Value = value;
    if (ds->filtered()) {
        DBGridEh1->clearFilterValues();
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

void TfParent_Spisok::sortByPointerColumn(Qt::SortOrder order)
{
    const int column = c - 1;
    if (column < 0 || column >= DBGridEh1->columnCount())
        return;
    DBGridEh1->setTag(column);
    DBGridEh1->sortFromTitleMenu(column, order);
}

void TfParent_Spisok::SortAscClick() { sortByPointerColumn(Qt::AscendingOrder); }
void TfParent_Spisok::SortDescClick() { sortByPointerColumn(Qt::DescendingOrder); }

void TfParent_Spisok::DBGridEh1DblClick() {}

void TfParent_Spisok::onGridKey(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F7) {
        e->accept();
        const int column = DBGridEh1->currentColumn();
        const int fi = DBGridEh1->fieldOfColumn(column);
        if (fi >= 0 && dataset()) {
            Find_Prop.Field_Copy = dataset()->field(fi).name;
            Find_Prop.Title_Field = DBGridEh1->columnTitle(column);
        }
        SearchClick();
        DBGridEh1->setFocus();
    } else if (e->key() == Qt::Key_Left && (e->modifiers() & Qt::ControlModifier) && TBXIVibor->isEnabled()) {
        e->accept();
        TBXIViborClick();
    }
}

// ---------------------------------------------------------------------------
// window

void TfParent_Spisok::showEvent(QShowEvent *event)
{
    TfFormStyle::showEvent(event);
    if (Dataset *ds = dataset(); ds && ds->filtered())
        setFilterChecked(true);
}

void TfParent_Spisok::releaseNavigator()
{
    if (!Nav)
        return;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete Nav;
    Nav = nullptr;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfParent_Spisok::closeEvent(QCloseEvent *event)
{
    TfFormStyle::closeEvent(event);
    if (event->isAccepted())
        releaseNavigator();
}

// ---------------------------------------------------------------------------

TStatusDS::~TStatusDS()
{
    // The status bar belongs to its window; only the reference goes.
    fSB = nullptr;
}

void TStatusDS::setInserted(bool on)
{
    fInserted = on;
    show();
}

void TStatusDS::setEdited(bool on)
{
    fEdited = on;
    show();
}

QString TStatusDS::text() const
{
    if (fInserted)
        return QStringLiteral("Состояние данных: Вставка");
    if (fEdited)
        return QStringLiteral("Состояние данных: Редактирование");
    return QStringLiteral("Состояние данных: Просмотр");
}

void TStatusDS::show()
{
    if (!fSB)
        return;
    const QList<QLabel *> panels = fSB->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    if (fSBItemIndex >= 0 && fSBItemIndex < panels.size())
        panels[fSBItemIndex]->setText(text());
    else
        fSB->showMessage(text());
}
