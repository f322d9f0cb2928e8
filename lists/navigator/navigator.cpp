/*
 * Implements the list window's query navigator: a child form laid over its list that edits a
 * condition grid with its field settings, turns them into a SELECT and runs it in the list's
 * dataset. Construction builds the form, then loads the stored default from the SET_NAV row, which
 * fixes m_hasDefault for the form's life. The name lists m_saved1 and m_saved2 are changed
 * together, and the menus are rebuilt from them after each change, so a menu index is a list
 * index. m_loaded names the two files of the setting loaded last and is what export writes. A
 * failed run takes the list grid off the dataset, and the next run puts it back before opening.
 */
#include "navigator/navigator.h"

#include "core/dm.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "dataset/dataset_model.h"
#include "fb/fb_statement.h"
#include "help_window.h"
#include "navigator/condition_grid_view.h"
#include "navigator/statement_builder.h"
#include "nav_list.h"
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
#include <QStatusBar>
#include <QStringDecoder>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using kv::data::Dataset;
using kv::nav::NavError;
using kv::platform::Messages;

namespace {

// Shown in the name panel while the stored default, or no setting at all, is active; the save
// prompt also compares the shown name with it, to offer an empty field instead.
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
    // Stateless, so a sequence cut off at the end counts as an error at once instead of being held
    // back for more input; hasError then chooses between the UTF-8 text and a WIN1251 reading of
    // the same bytes. Pure ASCII gives the same text either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? kv::platform::fromWin1251(bytes) : text;
}

// The progress box of loading and saving a setting: shown at 0 and closed at 100.
class ProgressBox {
public:
    // With a range of 0..100 and a minimum duration of 0, the box shows as soon as the value is
    // set to 0, and auto-close hides it when done() reaches the maximum. If the work throws, the
    // box is destroyed with this object, so it does not stay on screen.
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

} // namespace

// m_store is built from ADS's local data path before ADS is checked, hence the empty fallback; the
// null check below then throws before any widget is made.
TNavigator::TNavigator(QObject *, QWidget *AParent, Dataset *ADS, Dataset *AdSet_Nav, const QString &AFromQuery,
                       TDBGridEh *Agr, const QString &ASection, Dataset *ADSource, const TParamQueryList &Param_Query,
                       const QString &AQBEItem, QObject *ANav_List)
    : kv::app::TChildForm(AParent, AParent), m_ds(ADS), m_dSetNav(AdSet_Nav), m_dsource(ADSource), m_gr(Agr),
      m_navList(ANav_List), m_from(AFromQuery), m_section(ASection), m_qbe(AQBEItem), m_params(Param_Query),
      m_store(ADS ? ADS->dm().LocalDataPath : QString(), AQBEItem, ASection)
{
    setObjectName(QStringLiteral("Navigator"));
    setWindowTitle(QStringLiteral("Система поиска и отбора документов"));
    if (!ADS)
        throw NavError(QStringLiteral("Нет набора данных списка"));
    // The grid must exist before buildForm, which hands it to the condition view.
    m_grid = new kv::nav::ConditionGrid(this);
    buildForm();
    // Qt::Widget keeps the navigator embedded in its parent instead of making it a window of its
    // own; the event filter on the parent lets it follow the parent's size.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true); // covers the list window, status bar included
    if (AParent) {
        setParent(AParent);
        AParent->installEventFilter(this);
    }
    hide();
    // Runs last because it fills the menus and the name panel built above; a failure here throws
    // out of the constructor.
    loadStoredDefault(true);
}

TNavigator::~TNavigator() = default;

// ---------------------------------------------------------------------------
// the form

void TNavigator::buildForm()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bars = new QHBoxLayout;
    layout->addLayout(bars);

    TBXToolbar1 = new QToolBar(this);
    TBXToolbar1->setObjectName(QStringLiteral("TBXToolbar1"));
    TBXSubmenuItem2 = new QToolButton(TBXToolbar1);
    TBXSubmenuItem2->setObjectName(QStringLiteral("TBXSubmenuItem2"));
    TBXSubmenuItem2->setText(QStringLiteral("По умолчанию"));
    TBXSubmenuItem2->setToolTip(QStringLiteral("Настройка запроса по умолчанию"));
    // A click on the button runs its command, and the arrow opens the menu: here the click
    // restores the default and the menu lists the saved settings to delete.
    TBXSubmenuItem2->setPopupMode(QToolButton::MenuButtonPopup);
    TBXStringList2 = new QMenu(TBXSubmenuItem2);
    TBXSubmenuItem2->setMenu(TBXStringList2);
    TBXToolbar1->addWidget(TBXSubmenuItem2);

    TBXSubmenuItem1 = new QToolButton(TBXToolbar1);
    TBXSubmenuItem1->setObjectName(QStringLiteral("TBXSubmenuItem1"));
    TBXSubmenuItem1->setText(QStringLiteral("Сохранить"));
    TBXSubmenuItem1->setToolTip(QStringLiteral("Сохранение настройки запроса"));
    TBXSubmenuItem1->setPopupMode(QToolButton::MenuButtonPopup);
    TBXSubmenuMenu1 = new QMenu(TBXSubmenuItem1);
    // Owned by the form, not by the menu, so fillMenus can clear the menu and add these two back
    // without losing them.
    TBXItem4 = new QAction(QStringLiteral("Экспорт настроек в файл"), this);
    TBXItem3 = new QAction(QStringLiteral("Импорт настроек из файла"), this);
    TBXSubmenuItem1->setMenu(TBXSubmenuMenu1);
    TBXToolbar1->addWidget(TBXSubmenuItem1);
    TBXToolbar1->addSeparator();
    TBXItem1 = TBXToolbar1->addAction(QStringLiteral("Выполнить запрос"));
    TBXItem1->setToolTip(QStringLiteral("Выполнить запрос"));
    TBXItem1->setShortcut(QKeySequence(Qt::Key_F9));
    // F9 works wherever the focus is inside the navigator, because the action is also added to the
    // form itself and not only to the toolbar.
    TBXItem1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(TBXItem1);
    bars->addWidget(TBXToolbar1, 1);

    TBXToolbar2 = new QToolBar(this);
    TBXToolbar2->setObjectName(QStringLiteral("TBXToolbar2"));
    TBXItem2 = TBXToolbar2->addAction(QStringLiteral("Скрыть"));
    TBXItem2->setToolTip(QStringLiteral("Скрыть систему поиска и отбора  (без выполнения запроса)"));
    TBXIHelp_Nav = TBXToolbar2->addAction(QStringLiteral("Подсказка"));
    TBXIHelp_Nav->setToolTip(QStringLiteral("Подсказка"));
    bars->addWidget(TBXToolbar2);

    GrNavig = new kv::nav::ConditionGridView(this);
    GrNavig->setGrid(m_grid, &m_prop);
    // The view asks pickValue about a row, and the returned flag tells it whether a picker took
    // the row.
    GrNavig->setPicker([this](int row) { return pickValue(row); });
    layout->addWidget(GrNavig, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    m_panel0 = new QLabel(QStringLiteral("Настройка навигатора:"), StatusBar1);
    m_panel0->setFixedWidth(130);
    m_panel1 = new QLabel(kDefaultName, StatusBar1);
    m_panel1->setMinimumWidth(50);
    StatusBar1->addWidget(m_panel0);
    StatusBar1->addWidget(m_panel1, 1);
    layout->addWidget(StatusBar1);

    // Every command that can throw goes through guardedCommand, so its exception is shown as a
    // message and never leaves the slot.
    connect(TBXSubmenuItem2, &QToolButton::clicked, this, [this] { guardedCommand(&TNavigator::TBXSubmenuItem2Click); });
    connect(TBXSubmenuItem1, &QToolButton::clicked, this, [this] { guardedCommand(&TNavigator::TBXSubmenuItem1Click); });
    connect(TBXItem4, &QAction::triggered, this, [this] { guardedCommand(&TNavigator::TBXItem4Click); });
    connect(TBXItem3, &QAction::triggered, this, [this] { guardedCommand(&TNavigator::TBXItem3Click); });
    connect(TBXItem1, &QAction::triggered, this, [this] { guardedCommand(&TNavigator::TBXItem1Click); });
    connect(TBXItem2, &QAction::triggered, this, &TNavigator::hideNavigator);
    connect(TBXIHelp_Nav, &QAction::triggered, this, [this] { kv::app::Show_Help(2, this); });
    fillMenus();
}

// Both drop-downs follow the name lists.
void TNavigator::fillMenus()
{
    // clear() deletes the name actions the menu owns, together with their connections. Each new
    // action captures its index, which stays valid because the menus are rebuilt whenever the
    // lists change.
    TBXStringList2->clear();
    for (int i = 0; i < m_saved2.size(); ++i)
        connect(TBXStringList2->addAction(m_saved2[i]), &QAction::triggered, this, [this, i] {
            try {
                TBXStringList2Click(i);
            } catch (const std::exception &e) {
                kv::data::TDM::showError(e);
            }
        });
    TBXSubmenuMenu1->clear();
    TBXSubmenuMenu1->addAction(TBXItem4);
    TBXSubmenuMenu1->addAction(TBXItem3);
    TBXSubmenuMenu1->addSeparator();
    for (int i = 0; i < m_saved1.size(); ++i)
        connect(TBXSubmenuMenu1->addAction(m_saved1[i]), &QAction::triggered, this, [this, i] {
            try {
                TBXStringList1Click(i);
            } catch (const std::exception &e) {
                kv::data::TDM::showError(e);
            }
        });
}

// Exceptions are caught here, so Qt's signal delivery never sees them; the message goes to
// TDM::showError.
void TNavigator::guardedCommand(void (TNavigator::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception &e) {
        kv::data::TDM::showError(e);
    }
}

QString TNavigator::statusText(int panel) const
{
    // Any panel number other than 0 reads the name panel.
    return panel == 0 ? m_panel0->text() : m_panel1->text();
}

void TNavigator::setSettingName(const QString &name)
{
    m_panel1->setText(name);
}

void TNavigator::showNavigator()
{
    if (QWidget *p = parentWidget())
        setGeometry(p->rect());
    show();
    raise();
    GrNavig->setFocus();
    emit navigatorShown(true);
}

void TNavigator::hideNavigator()
{
    hide();
    emit navigatorShown(false);
}

void TNavigator::writeSelectedCell(const QString &text)
{
    // With no selected cell, nothing is written.
    const QModelIndex index = GrNavig->currentIndex();
    if (!index.isValid())
        return;
    // Updates are held off while the cell changes, so the view repaints once, after the grid holds
    // the new value.
    GrNavig->setUpdatesEnabled(false);
    m_grid->setCell(index.row(), index.column(), text);
    GrNavig->setUpdatesEnabled(true);
}

// The value picker the row's record names, when the program provides it.
bool TNavigator::pickValue(int row)
{
    // Returns false when the row has no record, when its picker index is negative, when the list
    // object is not a TNav_List, or when that object lacks the picker. It returns true once the
    // picker was offered, even if the user picked nothing or the picker failed.
    const TRecQuery *rec = m_prop.rec(row);
    const auto *pickers = dynamic_cast<const TNav_List *>(m_navList.data());
    if (!rec || rec->grColumnNav < 0 || !pickers || !pickers->has(rec->grColumnNav))
        return false;
    try {
        // The picker's dialog is parented to the list window when there is one; an empty result
        // writes nothing.
        if (const auto text = pickers->pick(rec->grColumnNav, parentWidget() ? parentWidget() : this))
            writeSelectedCell(*text);
    } catch (const std::exception &e) {
        kv::data::TDM::showError(e);
    }
    return true;
}

// Closing the navigator only hides it; the form stays alive with its conditions for the next show.
void TNavigator::reject()
{
    hideNavigator();
}

bool TNavigator::eventFilter(QObject *watched, QEvent *event)
{
    // Parent resizes are followed only while the navigator is visible; showNavigator takes the
    // parent's size each time it shows.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(parentWidget()->rect());
    return kv::app::TChildForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// the stored default

QByteArray TNavigator::storedBlob(const QString &field) const
{
    // Reads from the current SET_NAV row; the callers make sure that row is this list's one.
    return m_dSetNav->blob(m_dSetNav->currentRow(), m_dSetNav->fieldIndex(field));
}

void TNavigator::loadStoredDefault(bool fromCreation)
{
    // At creation the names come from NavSubmenuItem.ini. m_hasDefault compares the row's NAME
    // with the list's query name, trimmed on both sides, so NAME "DOCS " matches "DOCS". An empty
    // m_from never matches.
    if (fromCreation) {
        m_saved1 = m_store.loadNames();
        m_saved2 = m_saved1;
        fillMenus();
        m_hasDefault = m_dSetNav && m_dSetNav->isActive() && m_dSetNav->currentRow() >= 0 && !m_from.isEmpty() &&
                       m_dSetNav->fieldValue(QStringLiteral("NAME")).toString().trimmed() == m_from.trimmed();
        if (m_hasDefault)
            m_id = m_dSetNav->fieldValue(QStringLiteral("ID")).toInt();
    }
    // A restored default has no files of its own, so export writes nothing until a saved setting
    // is loaded.
    m_loaded.clear();
    if (!m_hasDefault) {
        // Without a stored default only the name panel is reset; the grid and the dataset are left
        // untouched.
        setSettingName(kDefaultName);
        return;
    }
    WaitCursor wait;
    m_grid->clear();
    // The dataset is closed before its statement text is replaced.
    m_ds->close();
    // QUERY and NASTR_GRID are read only at creation; later restores reuse these cached copies.
    if (fromCreation) {
        m_sqlQuery = decodeText(storedBlob(QStringLiteral("QUERY")));
        m_nastrGrid = storedBlob(QStringLiteral("NASTR_GRID"));
    }
    try {
        // The parameters are filled after the text is set. A parameter the statement does not have
        // is skipped, and any failure becomes one message.
        m_ds->setSelectSql(m_sqlQuery);
        for (const TParam_Query &p : m_params)
            if (m_ds->hasParam(p.Naim))
                m_ds->setParam(p.Naim, p.Value);
    } catch (const std::exception &) {
        throw NavError(QStringLiteral("Ошибка загрузки запроса по умолчанию! Повторите действие."));
    }
    // The field settings are read again from the row each time; the working copy is a file.
    QByteArray gr;
    try {
        // On a later restore SET_NAV may be closed or moved, so it is reopened and positioned on
        // the ID remembered at creation before GR is read.
        if (!fromCreation) {
            if (!m_dSetNav->isActive())
                m_dSetNav->open();
            if (!m_dSetNav->locate(QStringLiteral("ID"), m_id))
                throw NavError(kDefaultPropsError);
        }
        gr = storedBlob(QStringLiteral("GR"));
        // QSaveFile replaces the file only on commit: a failed open or a short write keeps any
        // earlier copy and raises nothing.
        QSaveFile tmp(QDir(m_ds->dm().LocalDataPath).filePath(QStringLiteral("tmpGr_Nastr.ini")));
        if (tmp.open(QIODevice::WriteOnly) && tmp.write(gr) == gr.size())
            tmp.commit();
    } catch (const std::exception &) {
        throw NavError(kDefaultPropsError);
    }
    // Returns a message on failure, and that message is thrown as it stands.
    if (const auto failure = kv::nav::loadStoredDefault(m_nastrGrid, gr, *m_grid, m_prop))
        throw NavError(*failure);
    setSettingName(kDefaultName);
}

void TNavigator::TBXSubmenuItem2Click()
{
    loadStoredDefault(false);
}

// ---------------------------------------------------------------------------
// saved settings

void TNavigator::TBXSubmenuItem1Click()
{
    // The prompt is filled with the shown setting's name, or left empty while the default is
    // shown; Cancel saves nothing.
    const QString shown = statusText(1);
    bool ok = false;
    const QString name = Messages::inputText(QStringLiteral("Сохранение новой настройки"), QStringLiteral("Имя"),
                                             shown == kDefaultName ? QString() : shown, &ok);
    if (!ok)
        return;
    // The name is trimmed first, so blanks typed at either end never reach the safe-name check.
    saveSetting(name.trimmed());
}

void TNavigator::saveSetting(const QString &name)
{
    if (!kv::nav::isSafeSettingName(name))
        throw NavError(QStringLiteral("Недопустимое имя настройки \"%1\"! Имя не может быть пустым, быть \".\" или "
                                      "\"..\", содержать знаки / и \\ или управляющие символы.")
                           .arg(name));
    // The list's folder is made before the files are written into it.
    if (!m_store.ensureFolder())
        throw NavError(QStringLiteral("Ошибка создания папки ") + QDir::toNativeSeparators(m_store.folder()));
    {
        ProgressBox progress(this, QStringLiteral("Сохранение текущей настройки навигатора"));
        // Writes the .dat and .pqr pair; a failure message names the .dat path.
        if (!kv::nav::saveSetting(m_store.datPath(name), m_store.pqrPath(name), *m_grid, m_prop))
            throw NavError(QStringLiteral("Ошибка записи настройки навигатора ") +
                           QDir::toNativeSeparators(m_store.datPath(name)));
        progress.done();
    }
    // Saving under the name already shown overwrites its files without adding a second entry. Any
    // other name is appended to both lists and stored.
    if (name != statusText(1)) {
        m_saved1 << name;
        m_saved2 << name;
        m_store.storeNames(m_saved1);
        fillMenus();
    }
}

void TNavigator::TBXStringList1Click(int index)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= m_saved1.size())
        return;
    const QString name = m_saved1[index];
    // m_loaded and the grid are emptied first, so a failed load leaves neither half a setting nor
    // stale file names for export.
    m_loaded.clear();
    m_grid->clear();
    const QString dat = m_store.datPath(name), pqr = m_store.pqrPath(name);
    {
        ProgressBox progress(this, QStringLiteral("Загрузка выбранной настройки навигатора"));
        // An empty path or an unreadable .dat also drops the field settings, leaving grid and
        // settings both empty.
        if (dat.isEmpty() || !m_grid->loadFromFile(dat)) {
            m_prop.Destroy();
            throw NavError(QStringLiteral("Ошибка загрузки настройки навигатора!(") + dat +
                           QStringLiteral(") Перезапустите программу!!!"));
        }
        m_loaded << dat;
        progress.done();
    }
    TPropQuery prop;
    // Read into a local first, so m_prop never keeps half-read settings. The record count must
    // equal the grid's rows: 12 rows with 11 records is refused.
    if (!prop.LoadFromFileRecQuery(pqr) || prop.count() != m_grid->rows()) {
        // The grid without its field settings cannot build a statement.
        m_grid->clear();
        m_prop.Destroy();
        throw NavError(QStringLiteral("Ошибка загрузки системных свойств навигатора!(") + pqr +
                       QStringLiteral(")  Перезапустите программу!!!"));
    }
    m_prop = std::move(prop);
    // m_loaded now holds the .dat and .pqr paths in that order, the pair that exportTo carries.
    m_loaded << pqr;
    setSettingName(name);
}

void TNavigator::TBXStringList2Click(int index)
{
    if (index < 0 || index >= m_saved2.size())
        return;
    // Only an explicit Yes deletes; No is the default answer.
    if (Messages::warningQuestion(QStringLiteral("Удалить выбранную настройку навигатора?"), Messages::Answer::No) ==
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

void TNavigator::TBXItem4Click()
{
    const QString path = Messages::saveFileName(QStringLiteral("Ввод имени файла"), m_ds->dm().LocalDataPath, kNavFilter,
                                                QStringLiteral("nav"));
    if (!path.isEmpty())
        exportTo(path);
}

void TNavigator::exportTo(const QString &navPath)
{
    // With nothing loaded (the default shown, or after a failed load), no file is written.
    if (m_loaded.isEmpty())
        return;
    m_store.exportFiles(navPath, m_loaded);
}

void TNavigator::TBXItem3Click()
{
    const QString path =
        Messages::openFileName(QStringLiteral("Выберите файл"), m_ds->dm().LocalDataPath, kNavFilter);
    if (!path.isEmpty())
        importFrom(path);
}

void TNavigator::importFrom(const QString &navPath)
{
    // importFile throws before writing anything when the file does not hold one whole setting; the
    // name it returns is appended to both lists and the ini.
    const QString name = m_store.importFile(navPath);
    m_saved1 << name;
    m_saved2 << name;
    m_store.storeNames(m_saved1);
    fillMenus();
}

// ---------------------------------------------------------------------------
// the runner

void TNavigator::TBXItem1Click()
{
    // Without a stored default there are no conditions to build from, so the dataset's current
    // text is run again with fresh parameters.
    if (!m_hasDefault) {
        // A list without a stored default runs its own statement.
        runStatement(m_ds->selectSql());
        return;
    }
    // The dataset is closed and the grid hidden before the statement is built, so a build error
    // leaves the list closed with its grid hidden.
    m_ds->close();
    if (m_gr)
        m_gr->hide();
    QString sql;
    try {
        sql = kv::nav::buildStatement(*m_grid, m_prop, m_from);
    } catch (const kv::nav::StatementError &e) {
        // Rethrown as a NavError, so the message reaches the user the same way as the navigator's
        // other errors.
        throw NavError(e.message());
    }
    runStatement(sql);
}

void TNavigator::refuseUnlessSelect(const QString &sql) const
{
    kv::data::TDM &dm = m_ds->dm();
    // The statement is only prepared, never executed, so the server reports its type without
    // running it; this happens inside dm.guarded.
    const unsigned type = dm.guarded([&] {
        kv::fb::Statement st(dm.dbDolmar, sql);
        st.prepare(dm.readTr());
        return st.type();
    });
    // Any other type, such as an UPDATE, is refused before the dataset receives the text.
    if (type != kStmtSelect)
        throw NavError(QStringLiteral("Запрос не является выборкой (SELECT)"));
}

void TNavigator::runStatement(const QString &sql)
{
    // The list grid and the navigator are hidden before the wait message appears.
    m_ds->close();
    if (m_gr)
        m_gr->hide();
    hideNavigator();
    // The unique_ptr owns the wait message, and it is reset before any exception leaves the
    // method.
    std::unique_ptr<QWidget> wait(ShowWaitMsg(QStringLiteral("выполнение запроса..."), QColor(0, 0, 128),
                                              QApplication::palette().color(QPalette::Button), Qt::black));
    std::exception_ptr lost;
    bool failed = false;
    {
        WaitCursor cursor;
        // About 26 ms of event processing lets the wait message and the hidden windows repaint
        // before the open blocks; user input is excluded, so no click lands meanwhile.
        for (int i = 0; i < 26; ++i) {
            QThread::msleep(1);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        try {
            refuseUnlessSelect(sql);
            // A grid taken off the dataset by an earlier failure gets the dataset back before the
            // open.
            if (m_gr && m_gridDetached && !m_gr->dataset())
                m_gr->setDataset(m_ds);
            m_gridDetached = false;
            m_ds->setSelectSql(sql);
            for (const TParam_Query &p : m_params)
                if (m_ds->hasParam(p.Naim))
                    m_ds->setParam(p.Naim, p.Value);
            m_ds->open();
            // Runs inside the try, so a column mismatch counts as a failed run.
            rebuildColumns();
        } catch (const std::exception &e) {
            failed = true;
            // A lost connection is kept and rethrown with its own type after the cleanup; every
            // other failure becomes kRunError.
            if (const auto *db = dynamic_cast<const kv::fb::Error *>(&e); db && db->connectionLost())
                lost = std::current_exception();
        }
        if (failed) {
            // On failure the dataset closes and the grid is taken off it until a run succeeds.
            m_ds->close();
            // The grid is left without columns until a query succeeds.
            if (m_gr && m_gr->dataset() == m_ds) {
                m_gr->setDataset(nullptr);
                m_gridDetached = true;
            }
            // The failed statement and the field settings are saved for later inspection.
            writeErrorFiles(sql);
        }
    }
    // The wait message goes before any exception leaves.
    wait.reset();
    if (lost)
        std::rethrow_exception(lost);
    if (failed)
        throw NavError(kRunError);
    if (m_gr)
        m_gr->show();
    // Emitted only after a successful open.
    emit queryExecuted();
}

void TNavigator::rebuildColumns()
{
    // Nothing is rebuilt without a stored default or a list grid.
    if (!m_hasDefault || !m_gr)
        return;
    const QList<kv::nav::ResultColumn> columns = kv::nav::resultColumns(*m_grid, m_prop);
    if (!m_gr->model() || m_gr->dataset() != m_ds)
        return;
    // Result column n is dataset field n, and its record gives the title, width and visibility. A
    // missing record, or fewer dataset fields than columns, throws kRunError, which runStatement
    // treats as a failed run.
    for (int n = 0; n < columns.size(); ++n) {
        const TRecQuery *rec = m_prop.rec(columns[n].record);
        if (!rec || n >= m_ds->fieldCount())
            throw NavError(kRunError);
        m_ds->field(n).displayLabel = rec->title;
        const int col = m_gr->model()->columnOfField(n);
        if (col < 0)
            continue;
        // Each column is shown first, so a column hidden by a previous run comes back, and hidden
        // again if this setting hides it. A width of 0 or less keeps the grid's own width.
        m_gr->setColumnVisible(col, true);
        if (rec->grColumnWidth > 0)
            m_gr->setColumnWidth(col, rec->grColumnWidth);
        if (!columns[n].visible)
            m_gr->setColumnVisible(col, false);
    }
    // One signal for the whole header, so the new display labels are read. With no columns
    // std::max keeps the range at 0..0.
    emit m_gr->model()->headerDataChanged(Qt::Horizontal, 0, std::max(0, m_gr->columnCount() - 1));
}

void TNavigator::writeErrorFiles(const QString &sql) const
{
    // The QBE folder is made here, so the error files can be written even before any setting was
    // saved.
    QDir().mkpath(m_store.qbeFolder());
    QSaveFile query(m_store.errorQueryPath());
    // The statement is written in WIN1251.
    const QByteArray text = kv::platform::toWin1251(sql);
    if (query.open(QIODevice::WriteOnly) && query.write(text) == text.size())
        query.commit();
    // A fresh file: the settings written into an old one would keep its extra keys.
    QFile::remove(m_store.errorPropQueryPath());
    // The old file is removed first, so SaveToFileRecQuery starts a new file.
    m_prop.SaveToFileRecQuery(m_store.errorPropQueryPath());
}

void TNavigator::storeColumnWidths()
{
    // Runs only while the default's result is open in the list grid.
    if (!m_hasDefault || !m_ds || !m_ds->isActive() || !m_gr || !m_gr->model())
        return;
    try {
        // Each result column's current width is copied into its record; only the in-memory m_prop
        // changes.
        const QList<kv::nav::ResultColumn> columns = kv::nav::resultColumns(*m_grid, m_prop);
        for (int n = 0; n < columns.size(); ++n) {
            TRecQuery *rec = m_prop.rec(columns[n].record);
            const int col = m_gr->model()->columnOfField(n);
            if (!rec || col < 0)
                throw NavError(QString());
            const int width = m_gr->columnWidth(col);
            if (width != rec->grColumnWidth)
                rec->grColumnWidth = width;
        }
    } catch (const std::exception &) {
        throw NavError(QStringLiteral("Ошибка изменения ширины столбцов таблицы данных! Перезапустите программу!!!"));
    }
}
