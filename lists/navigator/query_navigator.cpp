/*
 * Implements the navigator laid over a list window: it edits a condition grid with its field
 * settings, builds a SELECT from them and runs it in the list's dataset. The engine's work runs on
 * a worker thread that the user can stop. Construction builds the form and loads the stored
 * default, which fixes m_hasDefault; the two name lists change together, and the menus are rebuilt
 * from them, so a menu index is a list index. m_loaded names the files of the setting loaded last
 * for export, and m_ownWidths decides whether stored column widths are applied. A failed or
 * stopped run takes the list grid off the dataset until the next run puts it back. A statement or
 * loaded setting for which movesSequences is true is refused.
 */
#include "navigator/query_navigator.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "dataset/dataset_model.h"
#include "fb/fb_statement.h"
#include "help_window.h"
#include "navigator/condition_grid_view.h"
#include "navigator/statement_builder.h"
#include "value_pickers.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStringDecoder>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using kv::data::Dataset;
using kv::nav::NavError;
using kv::platform::Messages;

namespace {

const QString kDefaultName = QStringLiteral("по умолчанию");
const QString kRunError = QStringLiteral("Ошибка выполнения запроса!!! Обратитесь к администратору!!!");
const QString kDefaultPropsError =
    QStringLiteral("Ошибка загрузки свойств запроса по умолчанию! Перезапустите программу!!!");
const QString kDefaultGridError = QStringLiteral("Ошибка загрузки настройки навигатора! Перезапустите программу!!!");
const QString kNavFilter = QStringLiteral("(*.nav)|*.nav");
constexpr unsigned kStmtSelect = 1; // isc_info_sql_stmt_select

// Statement text kept as bytes: UTF-8 when it is valid UTF-8, otherwise WIN1251.
QString decodeText(const QByteArray &bytes)
{
    // Stateless, so bytes cut off at the end count as an error at once; on any error the whole
    // blob is read as WIN1251 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? kv::platform::fromWin1251(bytes) : text;
}

// The progress box of loading and saving a setting: shown at 0 and closed at 100.
class ProgressBox {
public:
    // Shown at once at value 0, and hidden by auto-close when done() sets the maximum; if the work
    // throws, the destructor closes it.
    ProgressBox(QWidget *owner, const QString &caption) : m_box(QStringLiteral("прогресс:"), QString(), 0, 100, owner)
    {
        m_box.setWindowTitle(caption);
        m_box.setWindowFlag(Qt::WindowStaysOnTopHint);
        m_box.setMinimumDuration(0);
        m_box.setAutoClose(true);
        m_box.setValue(0);
    }
    void done() { m_box.setValue(100); }

private:
    QProgressDialog m_box;
};

// Runs the engine's part of a query on a worker thread while this thread keeps painting.
// A query that takes longer than a moment shows "Выполнение запроса..." with "Отмена",
// which stops the statement on the server; the work then throws an error whose
// cancelled() is true; the dialog takes the place of waitMessage, if any. What the
// work throws is thrown here.
void runStoppable(kv::data::DataModule &dm, QWidget *owner, QWidget *waitMessage, const std::function<void()> &work)
{
    // A query that ends within 400 ms never shows the dialog.
    constexpr int kQuietMs = 400;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    // Counts work in flight on the data module; the guard lowers the count on every exit, a
    // rethrow included.
    ++dm.backgroundWork;
    const auto quiet = qScopeGuard([&dm] { --dm.backgroundWork; });
    // The worker captures everything by reference, which holds because the join below runs before
    // any of it leaves scope. failure is written by the worker and read only after the join.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // done is set after failure is stored, so the poll never sees the work as finished before
        // its exception is kept.
        done = true;
    });
    bool stopAsked = false;
    {
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QProgressDialog> progress;
        bool arrow = false;
        // Every 15 ms the poll quits the loop once the work is done; otherwise, after the quiet
        // period, it creates the dialog once.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done) {
                loop.quit();
                return;
            }
            if (progress || clock.elapsed() < kQuietMs)
                return;
            // A range of 0..0 gives a busy indicator, and with auto reset and close off the dialog
            // stays until it is destroyed at the end of this block.
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Выполнение запроса..."),
                                                         QStringLiteral("Отмена"), 0, 0, owner);
            progress->setObjectName(QStringLiteral("QueryProgress"));
            progress->setWindowTitle(QStringLiteral("Запрос"));
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setAutoReset(false);
            progress->setAutoClose(false);
            progress->setMinimumDuration(0);
            // The first Cancel asks the server to stop; later presses, or a press after the work
            // ended, do nothing. The work is still awaited, and it ends with an error whose
            // cancelled() is true.
            QObject::connect(progress.get(), &QProgressDialog::canceled, &loop, [&] {
                if (stopAsked || done)
                    return;
                stopAsked = true;
                progress->setLabelText(QStringLiteral("Остановка запроса..."));
                dm.db.cancelOperation();
            });
            // The caller's wait message would sit under the dialog, so it is hidden.
            if (waitMessage)
                waitMessage->hide();
            progress->show();
            // An arrow over the cursor already set, so the Cancel button can be aimed; it is
            // undone once, after the loop.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            arrow = true;
            // From here on the dialog takes the user's input; the windows under it do not.
            loop.exit(1);
        });
        // The first exec excludes user input; once the dialog is up, exit code 1 starts a second
        // exec that accepts input until done.
        poll.start(15);
        // Until the dialog shows, the user's input waits; painting and timers go on.
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) == 1)
            loop.exec();
        // The dialog and its connections are destroyed with this block, before the join.
        poll.stop();
        if (arrow)
            QApplication::restoreOverrideCursor();
    }
    // The loop ends only once done is true, so this join does not wait long.
    worker.join();
    // The worker's exception is rethrown on this thread with its own type.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

// m_store takes an empty data path when ds is null; the check below then throws before any widget
// exists.
QueryNavigator::QueryNavigator(QObject *, QWidget *parent, Dataset *ds, Dataset *setNav, const QString &fromQuery,
                       DataGrid *grid, const QString &section, Dataset *dataSource, const QueryParameters &m_queryParams,
                       const QString &qbeItem, QObject *valuePickers)
    : kv::windows::ChildWindow(parent, parent), m_ds(ds), m_dSetNav(setNav), m_dsource(dataSource), m_listGrid(grid),
      m_navList(valuePickers), m_from(fromQuery), m_section(section), m_qbe(qbeItem), m_params(m_queryParams),
      m_store(ds ? ds->dm().LocalDataPath : QString(), qbeItem, section)
{
    setObjectName(QStringLiteral("Navigator"));
    setWindowTitle(QStringLiteral("Система поиска и отбора документов"));
    if (!ds)
        throw NavError(QStringLiteral("Нет набора данных списка"));
    // Created before buildForm, which gives it to the condition view.
    m_grid = new kv::nav::ConditionGrid(this);
    buildForm();
    // Embedded in the parent, not a window of its own; the parent's event filter lets it follow
    // the parent's size.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true); // covers the list window, status bar included
    if (parent) {
        setParent(parent);
        parent->installEventFilter(this);
    }
    hide();
    // Last, because it fills the menus and the name label that buildForm made.
    loadStoredDefault(true);
}

QueryNavigator::~QueryNavigator() = default;

// ---------------------------------------------------------------------------
// the form

void QueryNavigator::buildForm()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bars = new QHBoxLayout;
    layout->addLayout(bars);

    m_mainBar = new QToolBar(this);
    m_mainBar->setObjectName(QStringLiteral("TBXToolbar1"));
    m_defaultButton = new QToolButton(m_mainBar);
    m_defaultButton->setObjectName(QStringLiteral("TBXSubmenuItem2"));
    m_defaultButton->setText(QStringLiteral("По умолчанию"));
    m_defaultButton->setToolTip(QStringLiteral("Настройка запроса по умолчанию"));
    // A click restores the default; the arrow opens the list of saved settings to delete.
    m_defaultButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_deleteMenu = new QMenu(m_defaultButton);
    m_defaultButton->setMenu(m_deleteMenu);
    m_mainBar->addWidget(m_defaultButton);

    m_saveButton = new QToolButton(m_mainBar);
    m_saveButton->setObjectName(QStringLiteral("TBXSubmenuItem1"));
    m_saveButton->setText(QStringLiteral("Сохранить"));
    m_saveButton->setToolTip(QStringLiteral("Сохранение настройки запроса"));
    m_saveButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_saveMenu = new QMenu(m_saveButton);
    // Owned by the form, so clearing m_saveMenu keeps them and fillMenus can add them back.
    m_exportSettings = new QAction(QStringLiteral("Экспорт настроек в файл"), this);
    m_importSettings = new QAction(QStringLiteral("Импорт настроек из файла"), this);
    m_saveButton->setMenu(m_saveMenu);
    m_mainBar->addWidget(m_saveButton);
    m_mainBar->addSeparator();
    m_runQuery = m_mainBar->addAction(QStringLiteral("Выполнить запрос"));
    m_runQuery->setToolTip(QStringLiteral("Выполнить запрос"));
    m_runQuery->setShortcut(QKeySequence(Qt::Key_F9));
    m_runQuery->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the form as well, so F9 works with the focus anywhere inside the navigator.
    addAction(m_runQuery);
    bars->addWidget(m_mainBar, 1);

    m_hideBar = new QToolBar(this);
    m_hideBar->setObjectName(QStringLiteral("TBXToolbar2"));
    m_hide = m_hideBar->addAction(QStringLiteral("Скрыть"));
    m_hide->setToolTip(QStringLiteral("Скрыть систему поиска и отбора  (без выполнения запроса)"));
    m_help = m_hideBar->addAction(QStringLiteral("Подсказка"));
    m_help->setToolTip(QStringLiteral("Подсказка"));
    bars->addWidget(m_hideBar);

    m_conditionView = new kv::nav::ConditionGridView(this);
    m_conditionView->setGrid(m_grid, &m_prop);
    // pickValue answers whether a picker took the row.
    m_conditionView->setPicker([this](int row) { return pickValue(row); });
    layout->addWidget(m_conditionView, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_settingCaption = new QLabel(QStringLiteral("Настройка навигатора:"), m_statusBar);
    m_settingCaption->setFixedWidth(130);
    m_settingName = new QLabel(kDefaultName, m_statusBar);
    m_settingName->setMinimumWidth(50);
    m_statusBar->addWidget(m_settingCaption);
    m_statusBar->addWidget(m_settingName, 1);
    layout->addWidget(m_statusBar);

    // Restore, save, export, import and run go through guardedCommand, so their errors are shown
    // at the slot.
    connect(m_defaultButton, &QToolButton::clicked, this, [this] { guardedCommand(&QueryNavigator::restoreDefault); });
    connect(m_saveButton, &QToolButton::clicked, this, [this] { guardedCommand(&QueryNavigator::saveSettingAs); });
    connect(m_exportSettings, &QAction::triggered, this, [this] { guardedCommand(&QueryNavigator::exportSettings); });
    connect(m_importSettings, &QAction::triggered, this, [this] { guardedCommand(&QueryNavigator::importSettings); });
    connect(m_runQuery, &QAction::triggered, this, [this] { guardedCommand(&QueryNavigator::runQuery); });
    connect(m_hide, &QAction::triggered, this, &QueryNavigator::hideNavigator);
    connect(m_help, &QAction::triggered, this, [this] { kv::windows::showHelp(2, this); });
    fillMenus();
}

// Both drop-downs follow the name lists.
void QueryNavigator::fillMenus()
{
    // Clearing deletes the name actions the menu owns, with their connections. The captured
    // indices stay valid because the menus are rebuilt after every change to the lists.
    m_deleteMenu->clear();
    for (int i = 0; i < m_saved2.size(); ++i)
        connect(m_deleteMenu->addAction(m_saved2[i]), &QAction::triggered, this, [this, i] {
            try {
                deleteSavedSetting(i);
            } catch (const std::exception &e) {
                kv::data::DataModule::showError(e);
            }
        });
    m_saveMenu->clear();
    m_saveMenu->addAction(m_exportSettings);
    m_saveMenu->addAction(m_importSettings);
    m_saveMenu->addSeparator();
    for (int i = 0; i < m_saved1.size(); ++i)
        connect(m_saveMenu->addAction(m_saved1[i]), &QAction::triggered, this, [this, i] {
            try {
                loadSavedSetting(i);
            } catch (const std::exception &e) {
                kv::data::DataModule::showError(e);
            }
        });
}

// Catches at the slot so no exception reaches Qt's signal delivery.
void QueryNavigator::guardedCommand(void (QueryNavigator::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception &e) {
        kv::data::DataModule::showError(e);
    }
}

QString QueryNavigator::statusText(int panel) const
{
    // Any panel number other than 0 reads the setting's name.
    return panel == 0 ? m_settingCaption->text() : m_settingName->text();
}

void QueryNavigator::setSettingName(const QString &name)
{
    m_settingName->setText(name);
}

void QueryNavigator::showNavigator()
{
    if (QWidget *p = parentWidget())
        setGeometry(p->rect());
    show();
    raise();
    m_conditionView->setFocus();
    emit navigatorShown(true);
}

void QueryNavigator::hideNavigator()
{
    hide();
    emit navigatorShown(false);
}

void QueryNavigator::writeSelectedCell(const QString &text)
{
    const QModelIndex index = m_conditionView->currentIndex();
    if (!index.isValid())
        return;
    // One repaint after the cell has changed; without a selected cell nothing is written.
    m_conditionView->setUpdatesEnabled(false);
    m_grid->setCell(index.row(), index.column(), text);
    m_conditionView->setUpdatesEnabled(true);
}

// The value picker the row's record names, when the program provides it.
bool QueryNavigator::pickValue(int row)
{
    // False when the row has no record, its picker index is negative, or no ValuePickers object
    // has that picker. True once the picker was offered, whatever the user chose.
    const NavField *rec = m_prop.rec(row);
    const auto *pickers = dynamic_cast<const ValuePickers *>(m_navList.data());
    if (!rec || rec->picker < 0 || !pickers || !pickers->has(rec->picker))
        return false;
    try {
        if (const auto text = pickers->pick(rec->picker, parentWidget() ? parentWidget() : this))
            writeSelectedCell(*text);
    } catch (const std::exception &e) {
        kv::data::DataModule::showError(e);
    }
    return true;
}

// Closing only hides the navigator; the conditions stay for the next show.
void QueryNavigator::reject()
{
    hideNavigator();
}

bool QueryNavigator::eventFilter(QObject *watched, QEvent *event)
{
    // Only visible navigators follow the parent's size; showNavigator takes it again on each show.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return kv::windows::ChildWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// the stored default

QByteArray QueryNavigator::storedBlob(const QString &field) const
{
    // Reads from SET_NAV's current row, which the callers place on this list's row.
    return m_dSetNav->blob(m_dSetNav->currentRow(), m_dSetNav->fieldIndex(field));
}

void QueryNavigator::loadStoredDefault(bool fromCreation)
{
    // At creation: names come from the ini, and the default exists when the row's NAME equals the
    // list's query name, both trimmed; an empty m_from never matches.
    if (fromCreation) {
        m_saved1 = m_store.loadNames();
        m_saved2 = m_saved1;
        fillMenus();
        m_hasDefault = m_dSetNav && m_dSetNav->isActive() && m_dSetNav->currentRow() >= 0 && !m_from.isEmpty() &&
                       m_dSetNav->fieldValue(QStringLiteral("NAME")).toString().trimmed() == m_from.trimmed();
        if (m_hasDefault)
            m_id = m_dSetNav->fieldValue(QStringLiteral("ID")).toInt();
    }
    // A restored default carries no files, so export writes nothing until a saved setting is
    // loaded.
    m_loaded.clear();
    if (!m_hasDefault) {
        setSettingName(kDefaultName);
        return;
    }
    WaitCursor wait;
    m_grid->clear();
    m_ds->close();
    // QUERY and NASTR_GRID are read only at creation; later restores reuse these copies.
    if (fromCreation) {
        m_sqlQuery = decodeText(storedBlob(QStringLiteral("QUERY")));
        m_nastrGrid = storedBlob(QStringLiteral("NASTR_GRID"));
    }
    try {
        // Parameters follow the text; a name the statement lacks is skipped.
        m_ds->setSelectSql(m_sqlQuery);
        for (const QueryParameter &p : m_params)
            if (m_ds->hasParam(p.name))
                m_ds->setParam(p.name, p.value);
    } catch (const std::exception &) {
        throw NavError(QStringLiteral("Ошибка загрузки запроса по умолчанию! Повторите действие."));
    }
    // The field settings are read again from the row each time; the working copy is a file.
    QByteArray gr;
    try {
        // On a restore SET_NAV is reopened if needed and put back on the remembered ID before GR
        // is read.
        if (!fromCreation) {
            if (!m_dSetNav->isActive())
                m_dSetNav->open();
            if (!m_dSetNav->locate(QStringLiteral("ID"), m_id))
                throw NavError(kDefaultPropsError);
        }
        gr = storedBlob(QStringLiteral("GR"));
        // Replaced only on commit; a failed write leaves any earlier copy and raises nothing.
        QSaveFile tmp(QDir(m_ds->dm().LocalDataPath).filePath(QStringLiteral("tmpGr_Nastr.ini")));
        if (tmp.open(QIODevice::WriteOnly) && tmp.write(gr) == gr.size())
            tmp.commit();
    } catch (const std::exception &) {
        throw NavError(kDefaultPropsError);
    }
    if (const auto failure = kv::nav::loadStoredDefault(m_nastrGrid, gr, *m_grid, m_prop))
        throw NavError(*failure);
    // A default applies no stored widths; the list grid fits its columns instead.
    m_ownWidths = false;
    setSettingName(kDefaultName);
}

void QueryNavigator::restoreDefault()
{
    loadStoredDefault(false);
}

// ---------------------------------------------------------------------------
// saved settings

void QueryNavigator::saveSettingAs()
{
    const QString shown = statusText(1);
    bool ok = false;
    // Prefilled with the shown name, empty while the default is shown; Cancel leaves everything
    // unchanged.
    const QString name = Messages::inputText(QStringLiteral("Сохранение новой настройки"), QStringLiteral("Имя"),
                                             shown == kDefaultName ? QString() : shown, &ok);
    if (!ok)
        return;
    // Trimmed first, so blanks at either end never reach the name check.
    saveSetting(name.trimmed());
}

void QueryNavigator::saveSetting(const QString &name)
{
    if (!kv::nav::isSafeSettingName(name))
        throw NavError(QStringLiteral("Недопустимое имя настройки \"%1\"! Имя не может быть пустым, быть \".\" или "
                                      "\"..\", содержать знаки / и \\ или управляющие символы.")
                           .arg(name));
    // The list's folder is made before its files are written.
    if (!m_store.ensureFolder())
        throw NavError(QStringLiteral("Ошибка создания папки ") + QDir::toNativeSeparators(m_store.folder()));
    {
        ProgressBox progress(this, QStringLiteral("Сохранение текущей настройки навигатора"));
        if (!kv::nav::saveSetting(m_store.datPath(name), m_store.pqrPath(name), *m_grid, m_prop))
            throw NavError(QStringLiteral("Ошибка записи настройки навигатора ") +
                           QDir::toNativeSeparators(m_store.datPath(name)));
        progress.done();
    }
    // The name already shown is overwritten in place; any other name is appended to both lists and
    // stored.
    if (name != statusText(1)) {
        m_saved1 << name;
        m_saved2 << name;
        m_store.storeNames(m_saved1);
        fillMenus();
    }
}

void QueryNavigator::loadSavedSetting(int index)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= m_saved1.size())
        return;
    const QString name = m_saved1[index];
    // Emptied first, so a failed load leaves no stale files for export.
    m_loaded.clear();
    m_grid->clear();
    const QString dat = m_store.datPath(name), pqr = m_store.pqrPath(name);
    {
        ProgressBox progress(this, QStringLiteral("Загрузка выбранной настройки навигатора"));
        // An empty path or an unreadable .dat also clears the field settings.
        if (dat.isEmpty() || !m_grid->loadFromFile(dat)) {
            m_prop.clear();
            throw NavError(QStringLiteral("Ошибка загрузки настройки навигатора!(") + dat +
                           QStringLiteral(") Перезапустите программу!!!"));
        }
        m_loaded << dat;
        progress.done();
    }
    NavFieldSettings prop;
    // Read into a local, so m_prop keeps nothing half-read.
    const bool read = prop.loadFromFile(pqr);
    // The movesSequences check comes first and also clears m_loaded, so nothing of a refused
    // setting can be run or exported.
    if (read && kv::nav::movesSequences(prop)) {
        m_grid->clear();
        m_prop.clear();
        m_loaded.clear();
        throw NavError(kv::nav::kSequenceRefusal);
    }
    // The record count must equal the grid's rows: 12 rows with 11 records is refused.
    if (!read || prop.count() != m_grid->rows()) {
        // The grid without its field settings cannot build a statement.
        m_grid->clear();
        m_prop.clear();
        throw NavError(QStringLiteral("Ошибка загрузки системных свойств навигатора!(") + pqr +
                       QStringLiteral(")  Перезапустите программу!!!"));
    }
    m_prop = std::move(prop);
    m_loaded << pqr;
    // The setting's stored widths apply on the next run.
    m_ownWidths = true;
    setSettingName(name);
}

void QueryNavigator::deleteSavedSetting(int index)
{
    if (index < 0 || index >= m_saved2.size())
        return;
    // Only an explicit Yes deletes; No is preselected.
    if (Messages::question(QStringLiteral("Удалить выбранную настройку навигатора?"), Messages::Answer::No) ==
        Messages::Answer::Yes) {
        // If a file cannot be removed, the method throws before the lists change.
        if (!m_store.removeFiles(m_saved2[index]))
            throw NavError(QStringLiteral("Ошибка удаления файла настройки навигатора!!!"));
        m_saved1.removeAt(index);
        m_saved2.removeAt(index);
        fillMenus();
    }
    // The names are written back whatever the answer was.
    m_store.storeNames(m_saved1);
}

void QueryNavigator::exportSettings()
{
    const QString path = Messages::saveFileName(QStringLiteral("Ввод имени файла"), m_ds->dm().LocalDataPath, kNavFilter,
                                                QStringLiteral("nav"));
    if (!path.isEmpty())
        exportTo(path);
}

void QueryNavigator::exportTo(const QString &navPath)
{
    // With nothing loaded, no file is written.
    if (m_loaded.isEmpty())
        return;
    m_store.exportFiles(navPath, m_loaded);
}

void QueryNavigator::importSettings()
{
    const QString path =
        Messages::openFileName(QStringLiteral("Выберите файл"), m_ds->dm().LocalDataPath, kNavFilter);
    if (!path.isEmpty())
        importFrom(path);
}

void QueryNavigator::importFrom(const QString &navPath)
{
    // Throws before writing anything when the file does not hold one whole setting; the name it
    // returns is appended to both lists and the ini.
    const QString name = m_store.importFile(navPath);
    m_saved1 << name;
    m_saved2 << name;
    m_store.storeNames(m_saved1);
    fillMenus();
}

// ---------------------------------------------------------------------------
// the runner

void QueryNavigator::runQuery()
{
    // A value still in the cell editor belongs to the conditions (F9 or the button do not
    // take the focus from the editor).
    m_conditionView->commitOpenEditor();
    // Without a stored default the dataset's current text is run again with fresh parameters.
    if (!m_hasDefault) {
        // A list without a stored default runs its own statement.
        runStatement(m_ds->selectSql());
        return;
    }
    // Closed and hidden before the build, so a build error leaves the list closed with its grid
    // hidden.
    m_ds->close();
    if (m_listGrid)
        m_listGrid->hide();
    QString sql;
    try {
        kv::data::DataModule &dm = m_ds->dm();
        // A name looked up in a book is searched in the book, and the list by its keys.
        const kv::nav::KeyLookup lookup = [&dm](const QString &bookSql) -> std::optional<QList<qint64>> {
            // At most 1000 keys: a 1001st row closes the statement and returns nullopt, which
            // leaves the condition on the name. Null keys are skipped, so an empty list is
            // possible.
            constexpr int kMostKeys = 1000;
            // A book the lookup cannot read leaves the condition on the name.
            try {
                kv::fb::Statement st(dm.db, bookSql);
                st.execute(dm.readTr());
                QList<qint64> keys;
                while (st.fetch()) {
                    if (keys.size() == kMostKeys) {
                        st.close();
                        return std::nullopt;
                    }
                    if (!st.value(0).isNull())
                        keys << st.value(0).toLongLong();
                }
                st.close();
                return keys;
            } catch (const kv::fb::Error &) {
                return std::nullopt;
            }
        };
        sql = kv::nav::buildStatement(*m_grid, m_prop, m_from, lookup);
    } catch (const kv::nav::StatementError &e) {
        // Rethrown as a NavError, so its message reaches the user like the navigator's other
        // errors.
        throw NavError(e.message());
    }
    runStatement(sql);
}

void QueryNavigator::refuseUnlessSelect(const QString &sql) const
{
    kv::data::DataModule &dm = m_ds->dm();
    // The statement is only prepared, never executed, so the server reports its type without
    // running it.
    const unsigned type = dm.guarded([&] {
        kv::fb::Statement st(dm.db, sql);
        st.prepare(dm.readTr());
        return st.type();
    });
    // Any other type, such as an UPDATE, is refused before the dataset receives the text.
    if (type != kStmtSelect)
        throw NavError(QStringLiteral("Запрос не является выборкой (SELECT)"));
}

void QueryNavigator::runStatement(const QString &sql)
{
    // Checked before anything is closed or hidden, so a refused statement leaves the list as it
    // was.
    if (kv::nav::movesSequences(sql))
        throw NavError(kv::nav::kSequenceRefusal);
    m_ds->close();
    if (m_listGrid)
        m_listGrid->hide();
    hideNavigator();
    std::unique_ptr<QWidget> wait(showWaitMessage(QStringLiteral("выполнение запроса..."), QColor(0, 0, 128),
                                              QApplication::palette().color(QPalette::Button), Qt::black));
    std::exception_ptr lost;
    bool failed = false, stopped = false;
    {
        WaitCursor cursor;
        // About 26 ms of repainting without user input, before the open takes over.
        for (int i = 0; i < 26; ++i) {
            QThread::msleep(1);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        try {
            refuseUnlessSelect(sql);
            // A grid taken off the dataset by an earlier failure or stop gets the dataset back
            // before the open.
            if (m_listGrid && m_gridDetached && !m_listGrid->dataset())
                m_listGrid->setDataset(m_ds);
            m_gridDetached = false;
            m_ds->setSelectSql(sql);
            for (const QueryParameter &p : m_params)
                if (m_ds->hasParam(p.name))
                    m_ds->setParam(p.name, p.value);
            kv::data::DataModule &dm = m_ds->dm();
            QWidget *message = wait.get();
            // The dataset's open hands its engine work to runStoppable, with this navigator owning
            // the dialog and the wait message hidden when the dialog shows.
            m_ds->setWorkRunner([&dm, this, message](const std::function<void()> &work) {
                runStoppable(dm, this, message, work);
            });
            // Clears the runner on every exit, including an exception from open, so later opens of
            // the dataset do not use it.
            const auto plainOpen = qScopeGuard([this] { m_ds->setWorkRunner({}); });
            m_ds->open();
            // Inside the try, so a column mismatch counts as a failed run.
            rebuildColumns();
        } catch (const std::exception &e) {
            failed = true;
            // A lost connection is kept and rethrown with its own type after the cleanup.
            if (const auto *db = dynamic_cast<const kv::fb::Error *>(&e); db && db->connectionLost())
                lost = std::current_exception();
            // A stop by the user also arrives as an error; it is marked so that it is not
            // reported.
            if (const auto *db = dynamic_cast<const kv::fb::Error *>(&e); db && db->cancelled())
                stopped = true;
        }
        // A stop writes no error files and raises nothing; the grid comes off the dataset as after
        // a failure.
        if (stopped) {
            // Stopped by the user: no error, the conditions come back to be changed.
            m_ds->close();
            if (m_listGrid && m_listGrid->dataset() == m_ds) {
                m_listGrid->setDataset(nullptr);
                m_gridDetached = true;
            }
        } else if (failed) {
            m_ds->close();
            // The grid is left without columns until a query succeeds.
            if (m_listGrid && m_listGrid->dataset() == m_ds) {
                m_listGrid->setDataset(nullptr);
                m_gridDetached = true;
            }
            // Only a real failure saves the statement and the field settings.
            writeErrorFiles(sql);
        }
    }
    // The wait message goes before the navigator returns or any exception leaves.
    wait.reset();
    // Checked before the lost connection, so a stop brings the navigator back with its conditions
    // to be changed.
    if (stopped) {
        showNavigator();
        return;
    }
    if (lost)
        std::rethrow_exception(lost);
    if (failed)
        throw NavError(kRunError);
    // Shown again, and the signal sent, only after a successful open.
    if (m_listGrid)
        m_listGrid->show();
    emit queryExecuted();
}

void QueryNavigator::rebuildColumns()
{
    // Nothing is rebuilt without a stored default or a list grid.
    if (!m_hasDefault || !m_listGrid)
        return;
    const QList<kv::nav::ResultColumn> columns = kv::nav::resultColumns(*m_grid, m_prop);
    if (!m_listGrid->model() || m_listGrid->dataset() != m_ds)
        return;
    // Result column n is dataset field n. A missing record, or fewer fields than columns, throws
    // kRunError, which the caller treats as a failed run.
    for (int n = 0; n < columns.size(); ++n) {
        const NavField *rec = m_prop.rec(columns[n].record);
        if (!rec || n >= m_ds->fieldCount())
            throw NavError(kRunError);
        m_ds->field(n).displayLabel = rec->title;
        const int col = m_listGrid->model()->columnOfField(n);
        if (col < 0)
            continue;
        // Shown first, so a column hidden by the previous run comes back, then hidden again if
        // this setting hides it.
        m_listGrid->setColumnVisible(col, true);
        // Stored widths apply only while the settings own them, that is after a saved setting was
        // loaded or a width was given in the grid.
        if (rec->width > 0 && m_ownWidths)
            m_listGrid->setColumnWidth(col, rec->width);
        if (!columns[n].visible)
            m_listGrid->setColumnVisible(col, false);
    }
    // One signal for the whole header, so the new labels are read; std::max keeps the range valid
    // when there are no columns.
    emit m_listGrid->model()->headerDataChanged(Qt::Horizontal, 0, std::max(0, m_listGrid->columnCount() - 1));
    // The titles are the settings' now: the columns nobody sized fit them and the rows.
    m_listGrid->fitColumns();
}

void QueryNavigator::writeErrorFiles(const QString &sql) const
{
    // The QBE folder is made here, so the error files can be written before any setting was saved.
    QDir().mkpath(m_store.qbeFolder());
    QSaveFile query(m_store.errorQueryPath());
    // The statement is written in WIN1251.
    const QByteArray text = kv::platform::toWin1251(sql);
    if (query.open(QIODevice::WriteOnly) && query.write(text) == text.size())
        query.commit();
    // A fresh file: the settings written into an old one would keep its extra keys.
    QFile::remove(m_store.errorPropQueryPath());
    m_prop.saveToFile(m_store.errorPropQueryPath());
}

void QueryNavigator::storeColumnWidths()
{
    // Runs only while the default's result is open in the list grid.
    if (!m_hasDefault || !m_ds || !m_ds->isActive() || !m_listGrid || !m_listGrid->model())
        return;
    try {
        // Each result column's current width is copied into its record; only the in-memory m_prop
        // changes.
        const QList<kv::nav::ResultColumn> columns = kv::nav::resultColumns(*m_grid, m_prop);
        for (int n = 0; n < columns.size(); ++n) {
            NavField *rec = m_prop.rec(columns[n].record);
            const int col = m_listGrid->model()->columnOfField(n);
            // The empty message is replaced by the catch below.
            if (!rec || col < 0)
                throw NavError(QString());
            const int width = m_listGrid->columnWidth(col);
            if (width != rec->width)
                rec->width = width;
            // When the grid reports the column's width as given, the settings start to own their
            // widths, so the next rebuild applies them.
            if (m_listGrid->isColumnWidthGiven(col))
                m_ownWidths = true;
        }
    } catch (const std::exception &) {
        throw NavError(QStringLiteral("Ошибка изменения ширины столбцов таблицы данных! Перезапустите программу!!!"));
    }
}
