/*
 * Builds the program's main window: the menus, toolbars, status bar, tray icon and the MDI area in
 * which every list, book and card opens as a child window. Each child is listed in the navigation
 * combo box, which stores the widget pointer as item data; that list drives the window menu,
 * previous and next, closing, and the return from a registration card to the window it was opened
 * from. List windows are opened through one table of openers that pairs each list with its
 * single-instance slot, dataset, data source and query-parameter set. The three parameter sets
 * live in the window and are rebuilt in place after each connect, so open navigators see the new
 * values. Commands run through run(), which turns a thrown std::exception into an error message
 * instead of ending the program.
 */
#include "main_window.h"
#include "user_switching.h"
#include "list_setup.h"

#include "about_window.h"
#include "command_icons.h"
#include "help_window.h"
#include "journal_commands.h"
#include "list_context.h"
#include "mail_registration.h"
#include "mail_window.h"
#include "notifications.h"
#include "program_icon.h"
#include "role_menu_window.h"

#include "acquaintance_journal.h"
#include "addressees_book.h"
#include "book_pickers.h"
#include "card_index.h"
#include "case_files_book.h"
#include "core/data_module.h"
#include "core/workstation.h"
#include "counter_dialog.h"
#include "correspondence_kinds_book.h"
#include "data_grid.h"
#include "deadlines_list.h"
#include "departments_book.h"
#include "document_kinds_book.h"
#include "electronic_copies_list.h"
#include "change_history_list.h"
#include "copies_window.h"
#include "employees_book.h"
#include "executors_window.h"
#include "incoming_extra_control_list.h"
#include "incoming_journal.h"
#include "incoming_list.h"
#include "incoming_state_list.h"
#include "marks_book.h"
#include "movement_log.h"
#include "value_pickers.h"
#include "navigator/query_navigator.h"
#include "nomenclature_numbers_book.h"
#include "nomenclature_tree.h"
#include "organisation_structure.h"
#include "outgoing_journal.h"
#include "outgoing_list.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "positions_book.h"
#include "register_window.h"
#include "registration_card.h"
#include "control_links.h"
#include "control_window.h"
#include "control_dates_window.h"
#include "non_working_days_window.h"
#include "wait_cursor.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::data::DataCatalogue;
using kv::platform::IniFile;
using kv::platform::Messages;

namespace {

// Section of setup.ini that holds the window's geometry, its toolbar visibility and the ticks of
// the tray menu.
const QString kMainForm = QStringLiteral("Main_Form");
// Section of setup.ini that holds whether the role menu was open at the last close and its child
// window's state (0 normal, 1 minimised, 2 maximised).
const QString kMainMenu = QStringLiteral("MainMenu");
// Message thrown as a client error whenever a list's navigator cannot be made, including when
// there is no data module.
const QString kNavError = QStringLiteral("Ошибка создания объекта (Навигатор)! Повторите действие.");

// Set through setMenuFactory; while it is empty showRoleMenu builds a RoleMenuWindow itself.
MainWindow::MenuFactory g_menuFactory;

// The single-instance slot of one kind of list window.
struct ListSlot {
    // Returns the slot's current window, or null when none is open.
    ListWindow *(*get)();
    // Makes a new window owned by the given widget and stores it in the slot.
    ListWindow *(*create)(QWidget *owner);
    // Empties the slot without deleting the window; used when a new window has to be given up.
    void (*clear)();
};

// Turns a global slot reference into three captureless lambdas, which convert to the plain
// function pointers of ListSlot, so the whole opener table can be built as constants.
template <class W, kv::windows::Slot<W> &S>
constexpr ListSlot slotOf()
{
    return {[]() -> ListWindow * { return S.data(); },
            [](QWidget *owner) -> ListWindow * {
                // The slot keeps the window; a later get() returns it until the slot is cleared or
                // the window is destroyed.
                S = new W(owner, true);
                return S.data();
            },
            [] { S.clear(); }};
}

// Picks one of the window's three parameter sets through paramSet: Params1 only the row limit,
// Params2 adds the user's employee, Params3 adds the acquaintance time.
enum ParamSet { Params1, Params2, Params3 };

// What an opener does once the navigator is there.
enum class Finish {
    A,  // run the query, show the window
    AF, // A, then tick the filter box when the dataset is filtered
    B,  // updates locked; show, F, navigator page, run the query
    C,  // show, navigator page; no query
};

// One entry of the opener table: prepareList passes setNavId to locateSetNav and the key, submenu,
// data source, dataset and parameter set to the navigator; openList uses finish.
struct ListOpener {
    ListSlot slot;
    int setNavId;
    const char *key;
    const char *submenu;
    const char *dataSource;
    // Pointer to a member of the data catalogue, applied to the data module in prepareList to
    // reach this list's dataset.
    Dataset *DataCatalogue::*dataset;
    ParamSet params;
    Finish finish;
};

// One row per MainWindow::List, in its order.
const ListOpener kOpeners[MainWindow::kListCount] = {
    {slotOf<CardIndex, cardIndexSlot>(), 1, "1001\\", "NavSubmenuItem_ALL", "DataSource17", &DataCatalogue::dsSpisok_all_post,
     Params1, Finish::B},
    {slotOf<IncomingList, incomingListSlot>(), 2, "1002\\", "NavSubmenuItem_SPISOK_VXOD", "DataSource15",
     &DataCatalogue::dsSpisok_Vxod_Post, Params1, Finish::C},
    {slotOf<IncomingStateList, incomingStateListSlot>(), 3, "1003\\", "NavSubmenuItem_SPISOK_VXOD2", "dsSpisok_Vxod_Post2",
     &DataCatalogue::dSpisok_Vxod_Post2, Params1, Finish::C},
    {slotOf<IncomingExtraControlList, incomingExtraControlListSlot>(), 4, "1004\\", "NavSubmenuItem_SPISOK_VXOD3",
     "dsSpisok_Vxod_Post3", &DataCatalogue::dSpisok_Vxod_Post3, Params1, Finish::C},
    {slotOf<OutgoingList, outgoingListSlot>(), 5, "1005\\", "NavSubmenuItem_SPISOK_ISXOD", "DataSource16",
     &DataCatalogue::dsSpisok_Isxod_Post, Params1, Finish::C},
    {slotOf<ElectronicCopiesList, electronicCopiesListSlot>(), 18, "1018\\", "NavSubmenuItem_SPISOK_KORRESP_FILE",
     "dsSpisok_Korresp_File", &DataCatalogue::dSpisok_Korresp_File, Params1, Finish::C},
    {slotOf<DeadlinesList, deadlinesListSlot>(), 19, "1019\\", "NavSubmenuItem_Spisok_Kontrol_All",
     "dsSpisok_Kontrol_All", &DataCatalogue::dSpisok_Kontrol_All, Params1, Finish::C},
    {slotOf<IncomingJournal, incomingJournalSlot>(), 14, "1014\\", "NavSubmenuItem_Jurnal_VXOD", "dsJurnal_Vxod",
     &DataCatalogue::dJurnal_Vxod, Params2, Finish::AF},
    {slotOf<OutgoingJournal, outgoingJournalSlot>(), 15, "1015\\", "NavSubmenuItem_Jurnal_ISXOD", "dsJurnal_Isxod",
     &DataCatalogue::dJurnal_Isxod, Params2, Finish::AF},
    {slotOf<AcquaintanceJournal, acquaintanceJournalSlot>(), 16, "1016\\", "NavSubmenuItem_Jurnal_Aqcuant",
     "dsJurnal_Aqcuaint", &DataCatalogue::dJurnal_Aqcuaint, Params3, Finish::AF},
    {slotOf<DocumentKindsBook, documentKindsBookSlot>(), 6, "1007\\", "NavSubmenuItem_Vid_Doc", "DataSource9", &DataCatalogue::dsVid_Doc, Params1,
     Finish::A},
    {slotOf<EmployeesBook, employeesBookSlot>(), 7, "1008\\", "NavSubmenuItem_Sp_Ispoln", "DataSource5", &DataCatalogue::dsSp_Ispoln,
     Params1, Finish::A},
    {slotOf<AddresseesBook, addresseesBookSlot>(), 8, "1006\\", "NavSubmenuItem_Sp_Adresat", "DataSource10", &DataCatalogue::dsSp_Adresat,
     Params1, Finish::A},
    {slotOf<CorrespondenceKindsBook, correspondenceKindsBookSlot>(), 9, "1010\\", "NavSubmenuItem_Vid_Post", "DataSource8", &DataCatalogue::dsVid_post, Params1,
     Finish::A},
    {slotOf<MarksBook, marksBookSlot>(), 10, "1009\\", "NavSubmenuItem_Sp_Mark", "DataSource13", &DataCatalogue::dsSp_Mark,
     Params1, Finish::A},
    {slotOf<DepartmentsBook, departmentsBookSlot>(), 11, "1011\\", "NavSubmenuItem_Sp_Podrazdelen", "dsSp_Podrazdelen",
     &DataCatalogue::dSp_Podrazdelen, Params1, Finish::A},
    {slotOf<NomenclatureNumbersBook, nomenclatureNumbersBookSlot>(), 12, "1012\\", "NavSubmenuItem_Sp_Nomenklature",
     "dsSp_Nomenklature", &DataCatalogue::dSp_Nomenklature, Params1, Finish::A},
    {slotOf<CaseFilesBook, caseFilesBookSlot>(), 13, "1013\\", "NavSubmenuItem_Sp_Delo", "dsSp_Delo", &DataCatalogue::dSp_Delo,
     Params1, Finish::A},
    {slotOf<PositionsBook, positionsBookSlot>(), 17, "1017\\", "NavSubmenuItem_Sp_Dolgnost", "dsSp_Dolgnost",
     &DataCatalogue::dSp_Dolgnost, Params1, Finish::A},
    {slotOf<ChangeHistoryList, changeHistoryListSlot>(), 20, "1020\\", "NavSubmenuItem_Audit_Log", "dsAudit_Log",
     &DataCatalogue::dAudit_Log, Params1, Finish::A},
};

// Reads back the widget pointer that addChildWindow stored as a quintptr in the combo item's data;
// an index with no item gives null.
QWidget *windowOf(const QComboBox *list, int index)
{
    // The same quintptr conversion is used by entryOf, so both sides must keep storing and looking
    // up pointers as quintptr.
    return reinterpret_cast<QWidget *>(list->itemData(index).value<quintptr>());
}

// Each child widget sits inside the QMdiSubWindow that addSubWindow made for it; a widget outside
// the MDI area or a null widget gives null.
QMdiSubWindow *subWindowOf(QWidget *w)
{
    return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
}

// Locks the painting of a window for a scope.
class UpdatesLock {
public:
    // Takes nothing for a null widget, so openList can pass null when it wants no lock from the
    // start.
    explicit UpdatesLock(QWidget *w) { lock(w); }
    ~UpdatesLock()
    {
        // QPointer skips windows destroyed while locked; only widgets this lock disabled are
        // enabled again.
        for (const QPointer<QWidget> &w : m_locked)
            if (w)
                w->setUpdatesEnabled(true);
    }
    void lock(QWidget *w)
    {
        // A widget already locked, here or by an outer lock, is left out, so this lock never
        // re-enables painting that someone else paused.
        if (w && w->updatesEnabled()) {
            w->setUpdatesEnabled(false);
            m_locked << w;
        }
    }

private:
    QList<QPointer<QWidget>> m_locked;
};

// Puts the document key into the list's condition on the field ID, wherever the
// user has moved that row, and runs the query. False when the list has no such row.
bool queryByDocumentKey(QueryNavigator *nav, const QString &operation, int id)
{
    // The condition row is found by its expression, not by position, since the user may reorder
    // the rows; a null navigator gives -1 and so false.
    const int row = nav ? nav->propQuery().indexOfExpression(QStringLiteral("ID")) : -1;
    if (row < 0)
        return false;
    // The operation text is the condition's wording as the list offers it, for example "равно" or
    // "совпадает", and the key is written as its decimal digits.
    nav->conditionGrid()->setCondition(row, operation, QString::number(id));
    nav->runQuery();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// creation

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    // Object names throughout match the keys used in setup.ini and the names of the menu items, so
    // stored ticks and visibility find their actions.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Корвест (Lite version)"));
    setWindowIcon(kv::widgets::programIcon());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdi);
    setMinimumSize(800, 580);
    resize(1024, 700);
    // Centres the default 1024 by 700 frame on the primary screen's work area; loadLayout may move
    // or maximise it afterwards.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // Menus first: buildToolbars uses the view menu's items to follow the toolbars, and the tray
    // icon below takes the notification menu built here.
    buildMenus();
    buildToolbars();
    // The control windows reach the main window through these callbacks; each wraps its work in
    // run so a failure is shown rather than thrown into the caller.
    registration::controlLinks.openDocument = [this](int id) { run([this, id] { openDocumentFromControl(id); }); };
    registration::controlLinks.showOutgoingDocument = [this](int id) { run([this, id] { showOutgoingDocument(id); }); };
    registration::controlLinks.showIncomingMovement = [this](int id) {
        run([this, id] {
            // The incoming state list is opened, then queried for rows whose ID matches the
            // document; a list without an ID condition row is shown unfiltered.
            ListWindow *list = openIncomingStateList();
            if (list)
                queryByDocumentKey(list->m_navigator, QStringLiteral("совпадает"), id);
        });
    };
    buildStatusBar();
    // Needs the window list made in buildToolbars; it is filled again each time the window menu is
    // about to show.
    fillWindowMenu();
    m_navList = new ValuePickers(this);
    // The book pickers get the address of the first parameter set; that set is changed in place,
    // so the address stays valid for the window's life.
    books::installBookPickers(*m_navList, &m_queryParams);
    kv::windows::MainFrame::setInstance(this);
    // The list context hands the three parameter sets to list windows by address, together with
    // the pickers and this window.
    listContext() = {{&m_queryParams, &m_queryParamsWithEmployee, &m_queryParamsWithAcquaintance}, m_navList, this};
    connectJournalRequests(*this);
    // Cleared again in the destructor so a card never calls into a destroyed window.
    RegistrationCard::documentHistoryOpener = [this](int id) { openDocumentHistory(id); };

    // The tray icon with its menu, and the notifications it shows.
    m_trayIcon = new QSystemTrayIcon(kv::widgets::programIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("tiInfo_NewDoc"));
    m_trayIcon->setContextMenu(m_notificationMenu);
    m_trayIcon->setToolTip(QCoreApplication::applicationName());
    // The balloons wrap the tray icon and are owned by the window; the notifications send to them
    // until the destructor detaches them.
    m_balloons = std::make_unique<TrayBalloons>(m_trayIcon);
    m_notifications = new DocumentNotifications(m_balloons.get(), this);
    // A single click or a double click on the tray icon brings the window back; other activation
    // reasons such as the context menu are left to Qt.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            restoreFromTray();
    });
    connect(m_trayIcon, &QSystemTrayIcon::messageClicked, m_notifications, &DocumentNotifications::balloonClicked);
    // A click on a balloon restores the window and opens the outgoing or incoming journal that the
    // notification names.
    connect(m_notifications, &DocumentNotifications::journalRequested, this,
            [this](DocumentNotifications::Journal journal) {
                restoreFromTray();
                run([this, journal] {
                    if (journal == DocumentNotifications::Journal::Outgoing)
                        openOutgoingJournal();
                    else
                        openIncomingJournal();
                });
            });
    // Any change of the ticked period goes straight to the notifications; the action group makes
    // the ticks exclusive.
    for (QAction *a : {m_checkOff, m_check5Minutes, m_check15Minutes, m_check30Minutes, m_checkHourly})
        connect(a, &QAction::triggered, this, &MainWindow::applyNotificationPeriod);
    // Shown where the desktop has a tray; the notifications run either way.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon->show();

    // 1. The stored layout and ticks; written again only when the window closes.
    loadLayout();
    // The data module may be missing (a window built without a connection); each step below checks
    // it before use.
    auto *dm = DataModule::instance();
    // Steps 2 and 6 read PARAMS. When it cannot be read the window still comes up with
    // what it has, and the error is shown once.
    bool paramsFailed = false;
    // Runs a step only while connected. The first failure is shown; std::exchange returns the old
    // flag, so a second failing step is silent.
    auto readParams = [&](const std::function<void()> &step) {
        if (!dm || !dm->connected())
            return;
        try {
            step();
        } catch (const std::exception &e) {
            if (!std::exchange(paramsFailed, true))
                DataModule::showError(e);
        }
    };
    // 2. The caption.
    readParams([&] { setWindowTitle(dm->programParameter(QStringLiteral("Name_Prog_Title"))); });
    // 3. The year; the work menu item is not for plain users.
    m_year = QDate::currentDate().year();
    // Plain users lose the work menu's item in the view menu; the toolbar itself is governed by
    // the stored layout.
    if (dm && dm->roleName == QLatin1String("User"))
        m_showWorkBar->setVisible(false);
    // The counters of registration numbers are the administrator's.
    m_editIncomingCounter->setVisible(registration::maySetCounters());
    m_editOutgoingCounter->setVisible(registration::maySetCounters());
    // Letters are registered by those who register incoming documents.
    m_registerLetter->setVisible(registration::mayRegisterLetters());
    m_openMail->setVisible(registration::mayRegisterLetters());
    // 4. Status bar.
    m_yearPanel->setText(QStringLiteral("Актуальный год ведения корреспонденции: ") + QString::number(m_year) +
                    QStringLiteral(" год"));
    m_versionPanel->setText(QStringLiteral("Версия 3.4.5"));
    // 5. The notification period from the ticked item.
    applyNotificationPeriod();
    // 6. The parameter sets, now and after every connect (each connect reopens the parameters).
    readParams([&] { rebuildQueryParameters(); });
    // Every reopen of the parameters dataset rebuilds the sets; the flag skips the reopen that
    // rebuildQueryParameters itself causes, which would otherwise rebuild again from inside the
    // rebuild.
    if (dm)
        connect(dm->dParams, &Dataset::afterOpen, this, [this] {
            if (!m_settingParams)
                run([this] { rebuildQueryParameters(); });
        });
}

// The order matters: callbacks and the notification sink are cut before the objects they refer to
// go.
MainWindow::~MainWindow()
{
    RegistrationCard::documentHistoryOpener = nullptr;
    // The balloon sink goes before the notifications that point at it.
    m_notifications->stop();
    m_notifications->setSink(nullptr);
    // The children go while the window list they leave still exists.
    delete m_mdi;
    // The global instances are cleared only when they still point here, so a newer main window's
    // registration is never undone.
    if (kv::windows::MainFrame::instance() == this)
        kv::windows::MainFrame::setInstance(nullptr);
    if (listContext().mainWindow == this)
        listContext() = {};
}

// Every command goes through run, so an exception thrown by a command is shown as an error and the
// menu stays usable.
void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("TBXToolbar1"));

    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    // The same role menu opens from this item and from the navigation bar's home button.
    m_openRoleMenu = file->addAction(QStringLiteral("Главное меню"), this, [this] { run([this] { showRoleMenu(); }); });
    m_openRoleMenu->setObjectName(QStringLiteral("TBXItemMainMenu"));
    m_newDocument = file->addAction(QStringLiteral("Регистрация нового документа"), this,
                                    [this] { run([this] { newDocument(); }); });
    m_newDocument->setObjectName(QStringLiteral("TBXItemNewDoc"));
    m_newDocument->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_registerLetter = file->addAction(QStringLiteral("Регистрация из письма…"), this,
                                       [this] { run([this] { registration::registerLetterFromFile(this); }); });
    m_registerLetter->setObjectName(QStringLiteral("MailLetterFile"));
    m_openMail = file->addAction(QStringLiteral("Почта"), this, [this] { run([this] { registration::openMailWindow(this); }); });
    m_openMail->setObjectName(QStringLiteral("MailWindow"));
    // Counter 0 is the incoming registration number and 1 the outgoing one; their visibility is
    // set in the constructor.
    m_editIncomingCounter = file->addAction(QStringLiteral("Рег.номер входящего документа"), this,
                                            [this] { run([this] { registration::editRegistrationCounter(0, this); }); });
    m_editOutgoingCounter = file->addAction(QStringLiteral("Рег.номер исходящего документа"), this,
                                            [this] { run([this] { registration::editRegistrationCounter(1, this); }); });
    file->addAction(QStringLiteral("Пользователи и пароли"), this, [this] { run([this] { kv::app::showUsersWindow(*this); }); })
        ->setObjectName(QStringLiteral("TBXItemAdmUsers"));
    file->addSeparator();
    // Exit closes the window normally, so closeEvent saves the layout and closes the children.
    QAction *exit = file->addAction(QStringLiteral("Выход"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("TBXItemExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *view = bar->addMenu(QStringLiteral("Вид"));
    QMenu *bars = view->addMenu(QStringLiteral("Панели инструментов"));
    m_showWorkBar = bars->addAction(QStringLiteral("Рабочее меню"));
    m_showNavigationBar = bars->addAction(QStringLiteral("Навигационная панель"));
    view->addSeparator();
    // Opens the row-limit question; the number also changes the query parameters of open lists.
    view->addAction(QStringLiteral("Количество отображаемых записей в картотеке"), this,
                    [this] { run([this] { askRowLimit(); }); })
        ->setObjectName(QStringLiteral("TBXItemCntGrid"));
    view->addAction(QStringLiteral("Выполнить повторное открытие БД "), this,
                    [this] { run([this] { reopenDatabase(); }); })
        ->setObjectName(QStringLiteral("TBXItemReopen"));

    // Its items are made in fillWindowMenu each time the menu is about to show, so it always lists
    // the windows open at that moment.
    m_windowMenu = bar->addMenu(QStringLiteral("Окно"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::fillWindowMenu);

    QMenu *help = bar->addMenu(QStringLiteral("Помощь"));
    QAction *contents = help->addAction(QStringLiteral("Содержание"), this, [this] { run([this] { showContents(); }); });
    contents->setObjectName(QStringLiteral("TBXItemContents"));
    contents->setShortcut(QKeySequence::HelpContents);
    QAction *about = help->addAction(QStringLiteral("О программе"));
    about->setObjectName(QStringLiteral("TBXItemAbout"));
    connect(about, &QAction::triggered, this, [this] { run([this] { showAbout(); }); });

    // The tray menu's settings; the notifications themselves hang on them later.
    m_notificationMenu = new QMenu(this);
    m_notificationMenu->setObjectName(QStringLiteral("pmInfo_NewDoc"));
    m_notificationMenu->addAction(QStringLiteral("Открыть журнал"), this, [this] {
        restoreFromTray();
        run([this] { openIncomingJournal(); });
    });
    m_notificationMenu->addSeparator();
    QMenu *period = m_notificationMenu->addMenu(QStringLiteral("Настройки"))->addMenu(QStringLiteral("Период оповещения"));
    // QActionGroup is exclusive by default, so exactly one period stays ticked.
    auto *periods = new QActionGroup(this);
    auto periodItem = [&](const char *name, const QString &text) {
        QAction *a = period->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        periods->addAction(a);
        return a;
    };
    m_checkOff = periodItem("N5_1", QStringLiteral("Отключить"));
    m_check5Minutes = periodItem("N5_2", QStringLiteral("5 мин."));
    m_check15Minutes = periodItem("N5_3", QStringLiteral("15 мин."));
    m_check30Minutes = periodItem("N5_4", QStringLiteral("30 мин."));
    m_checkHourly = periodItem("N5_5", QStringLiteral("1 час"));
    // Default before loadLayout reads the stored tick; with no stored layout the period is five
    // minutes.
    m_check5Minutes->setChecked(true);
    m_showOnTaskBar = m_notificationMenu->addAction(QStringLiteral("Показывать на панели задач"));
    m_showOnTaskBar->setObjectName(QStringLiteral("N_TaskBar"));
    m_showOnTaskBar->setCheckable(true);
    m_showOnTaskBar->setChecked(true);
    // Unticking hides the window only where a tray can bring it back; ticking restores it at once.
    connect(m_showOnTaskBar, &QAction::triggered, this, [this](bool on) {
        if (on)
            restoreFromTray();
        else if (QSystemTrayIcon::isSystemTrayAvailable())
            hide();
    });
}

// Each item captures its position i; the menu is rebuilt before every showing, so a position never
// outlives a change of the list.
void MainWindow::fillWindowMenu()
{
    m_windowMenu->clear();
    for (int i = 0; i < m_windowList->count(); ++i) {
        QAction *a = m_windowMenu->addAction(m_windowList->itemText(i), this, [this, i] { run([this, i] { selectWindow(i); }); });
        a->setCheckable(true);
        a->setChecked(i == m_windowList->currentIndex());
    }
    m_windowMenu->addSeparator();
    // Cascade and tile act directly on the MDI area and need no list bookkeeping.
    m_windowMenu->addAction(QStringLiteral("Каскадом"), m_mdi, &QMdiArea::cascadeSubWindows);
    m_windowMenu->addAction(QStringLiteral("Заголовки"), m_mdi, &QMdiArea::tileSubWindows);
    m_windowMenu->addAction(QStringLiteral("Закрыть текущее окно"), this, [this] { run([this] { closeListedWindow(); }); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
}

// Two toolbars: the work menu with drop-down buttons whose main click opens the first item of
// their menu, and the navigation bar with the window list.
void MainWindow::buildToolbars()
{
    QStyle *st = style();

    using kv::widgets::CommandPicture;
    m_workBar = addToolBar(QStringLiteral("Рабочее меню"));
    m_workBar->setObjectName(QStringLiteral("TBXToolbar2"));
    // Each button says what it does beside its picture; the hint says it in full.
    m_workBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // MenuButtonPopup splits each button: the body emits clicked, the arrow opens the menu.
    auto dropDown = [&](const char *name, CommandPicture picture, const QString &text, const QString &hint) {
        auto *b = new QToolButton(m_workBar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(kv::widgets::commandIcon(picture));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setToolTip(hint);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMenu(new QMenu(b));
        m_workBar->addWidget(b);
        return b;
    };
    QToolButton *cards = dropDown("TBXSubmenuSpisok", CommandPicture::CardIndex, QStringLiteral("Картотека"),
                                  QStringLiteral("Картотека документов (регистрация нового док-та)"));
    connect(cards, &QToolButton::clicked, this, [this] { run([this] { openCardIndex(); }); });
    cards->menu()->addAction(QStringLiteral("Общая картотека"), this, [this] { run([this] { openCardIndex(); }); });
    cards->menu()->addAction(QStringLiteral("Входящие документы"), this,
                             [this] { run([this] { openIncomingList(); }); });
    cards->menu()->addAction(QStringLiteral("Исходящие документы"), this,
                             [this] { run([this] { openOutgoingList(); }); });
    // The control and register windows attach to these buttons when they are built.
    QToolButton *control = dropDown("TBXSubmenuKontrol", CommandPicture::Control, QStringLiteral("Контроль"),
                                    QStringLiteral("Контроль за исполнением документов"));
    // A click on the control button opens the current control, the same as its first menu item;
    // kind 1 is the preliminary control.
    connect(control, &QToolButton::clicked, this, [this] { run([this] { openControl(0); }); });
    control->menu()->addAction(QStringLiteral("Текущий контроль"), this, [this] { run([this] { openControl(0); }); });
    control->menu()->addAction(QStringLiteral("Предварительный"), this, [this] { run([this] { openControl(1); }); });
    QToolButton *registers = dropDown("TBXSubmenuReestr", CommandPicture::PrintRegisters, QStringLiteral("Реестры"),
                                      QStringLiteral("Печать реестров документов"));
    // Register kind 0 is incoming and 1 outgoing; the false leaves selection off, as openRegisters
    // passes it on to prepareFor.
    connect(registers, &QToolButton::clicked, this, [this] { run([this] { openRegisters(0, false); }); });
    registers->menu()->addAction(QStringLiteral("Входящие"), this, [this] { run([this] { openRegisters(0, false); }); });
    registers->menu()->addAction(QStringLiteral("Исходящие"), this, [this] { run([this] { openRegisters(1, false); }); });
    QAction *about = m_workBar->addAction(kv::widgets::commandIcon(CommandPicture::About), QStringLiteral("О программе"));
    about->setObjectName(QStringLiteral("TBXItemInfo"));
    about->setToolTip(QStringLiteral("Справка о программе"));
    connect(about, &QAction::triggered, this, [this] { run([this] { showAbout(); }); });

    m_navigationBar = addToolBar(QStringLiteral("Навигационная панель"));
    m_navigationBar->setObjectName(QStringLiteral("TBXToolbar3"));
    m_navigationBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto navButton = [&](const char *name, QStyle::StandardPixmap icon, const QString &text, const QString &hint) {
        QAction *a = m_navigationBar->addAction(st->standardIcon(icon), text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        return a;
    };
    QAction *menuButton =
        navButton("TBXItemMenuNav", QStyle::SP_DirHomeIcon, QStringLiteral("Глав.\nменю"), QStringLiteral("Главное меню"));
    connect(menuButton, &QAction::triggered, this, [this] { run([this] { showRoleMenu(); }); });
    m_previousWindow = navButton("TBXItemPrev", QStyle::SP_ArrowBack, QStringLiteral("Пред.\nокно"),
                                 QStringLiteral("Предыдущее окно"));
    connect(m_previousWindow, &QAction::triggered, this, [this] { run([this] { previousWindow(); }); });
    m_nextWindow = navButton("TBXItemNext", QStyle::SP_ArrowForward, QStringLiteral("След.\nокно"),
                             QStringLiteral("Следующее окно"));
    connect(m_nextWindow, &QAction::triggered, this, [this] { run([this] { nextWindow(); }); });
    m_closeWindow = navButton("TBXItemClose", QStyle::SP_DialogCloseButton, QStringLiteral("Закрыть\nокно"),
                              QStringLiteral("Закрыть текущее окно"));
    connect(m_closeWindow, &QAction::triggered, this, [this] { run([this] { closeListedWindow(); }); });
    // The combo box is the single record of open child windows: each item's text is the window
    // title and its data the widget pointer.
    m_windowList = new QComboBox(m_navigationBar);
    m_windowList->setObjectName(QStringLiteral("tbcbiListForms"));
    m_windowList->setEditable(false);
    // Fixed width keeps long window titles from resizing the toolbar.
    m_windowList->setFixedWidth(364);
    m_windowList->setToolTip(QStringLiteral("Открытые окна"));
    m_navigationBar->addWidget(m_windowList);
    // activated fires only on the user's choice, so setting the current index from code does not
    // reopen a window.
    connect(m_windowList, &QComboBox::activated, this, [this](int i) { run([this, i] { selectWindow(i); }); });
    // Activation by mouse inside the MDI area moves the combo to the matching entry.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub)
            childActivated(sub->widget());
    });

    // The view menu's ticks follow the toolbars.
    for (auto [item, bar] : {std::pair{m_showWorkBar, m_workBar}, std::pair{m_showNavigationBar, m_navigationBar}}) {
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::toggled, bar, &QWidget::setVisible);
        connect(bar, &QToolBar::visibilityChanged, item, [this, item = item, bar = bar](bool) {
            // Minimising or hiding the main window also hides its toolbars; those changes are
            // ignored so the ticks keep the user's choice.
            if (!isMinimized() && isVisible())
                item->setChecked(!bar->isHidden());
        });
    }
}

// Two fixed-width panels: the year of correspondence and the version text, both filled by the
// constructor.
void MainWindow::buildStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    m_yearPanel = new QLabel(sb);
    m_yearPanel->setObjectName(QStringLiteral("Panel0"));
    m_yearPanel->setFixedWidth(350);
    m_versionPanel = new QLabel(sb);
    m_versionPanel->setObjectName(QStringLiteral("Panel1"));
    m_versionPanel->setFixedWidth(100);
    sb->addWidget(m_yearPanel);
    sb->addWidget(m_versionPanel);
}

// ---------------------------------------------------------------------------
// stored layout

QString MainWindow::iniPath() const
{
    // Without a data module the local data folder comes from the stored workstation settings, so
    // the layout can still be read and written.
    const auto *dm = DataModule::instance();
    const QString local = dm ? dm->LocalDataPath : kv::data::WorkstationSettings::load().localDataPath;
    return kv::data::WorkstationSettings::setupIniPath(local);
}

void MainWindow::loadLayout()
{
    const IniFile ini(iniPath());
    // The first time the window fills the screen; after that it opens as it was left.
    const bool maximised = ini.readBool(kMainForm, QStringLiteral("Maximized"), true);
    // No section means no earlier close has been recorded; the ticks and toolbars then keep their
    // defaults.
    if (!ini.hasSection(kMainForm)) {
        // Its normal size then is the screen's too, so that it fills the screen even where
        // no window manager maximises it.
        if (QScreen *s = QGuiApplication::primaryScreen())
            setGeometry(s->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // The current geometry is the default for each missing key, so a partial section changes only
    // what it names.
    const QRect g = geometry();
    resize(ini.readInteger(kMainForm, QStringLiteral("Width"), g.width()),
           ini.readInteger(kMainForm, QStringLiteral("Height"), g.height()));
    move(ini.readInteger(kMainForm, QStringLiteral("Left"), g.x()), ini.readInteger(kMainForm, QStringLiteral("Top"), g.y()));
    // Each action's tick is stored under its object name plus ".Checked", for example
    // "N5_3.Checked" for the fifteen-minute period.
    for (QAction *a : {m_checkOff, m_check5Minutes, m_check15Minutes, m_check30Minutes, m_checkHourly, m_showOnTaskBar})
        a->setChecked(ini.readBool(kMainForm, a->objectName() + QStringLiteral(".Checked"), a->isChecked()));
    m_workBar->setVisible(ini.readBool(kMainForm, QStringLiteral("TBXToolbar2.Visible"), true));
    m_navigationBar->setVisible(ini.readBool(kMainForm, QStringLiteral("TBXToolbar3.Visible"), true));
    // The view items are set after the bars so they match, even when visibilityChanged is not
    // emitted before the window is shown.
    m_showWorkBar->setChecked(!m_workBar->isHidden());
    m_showNavigationBar->setChecked(!m_navigationBar->isHidden());
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Called only from closeEvent; while the window is open the stored layout is not touched.
void MainWindow::storeLayout()
{
    IniFile ini(iniPath());
    // normalGeometry is the restored frame of a maximised window, so reopening unmaximised gives
    // the user's size rather than the screen's.
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.writeInteger(kMainForm, QStringLiteral("Height"), g.height());
    ini.writeInteger(kMainForm, QStringLiteral("Left"), g.x());
    ini.writeInteger(kMainForm, QStringLiteral("Top"), g.y());
    ini.writeInteger(kMainForm, QStringLiteral("Width"), g.width());
    ini.writeBool(kMainForm, QStringLiteral("Maximized"), isMaximized());
    for (QAction *a : {m_checkOff, m_check5Minutes, m_check15Minutes, m_check30Minutes, m_checkHourly, m_showOnTaskBar})
        ini.writeBool(kMainForm, a->objectName() + QStringLiteral(".Checked"), a->isChecked());
    ini.writeBool(kMainForm, QStringLiteral("TBXToolbar2.Visible"), !m_workBar->isHidden());
    ini.writeBool(kMainForm, QStringLiteral("TBXToolbar3.Visible"), !m_navigationBar->isHidden());
}

// Records whether the role menu exists and its child's state: a minimised sub-window gives 1, a
// maximised one 2, anything else 0.
void MainWindow::writeMainMenu()
{
    int state = 0;
    QMdiSubWindow *sub = m_mdi->currentSubWindow();
    // When no sub-window is current, the combo's current entry stands in for it; with no entry at
    // all the state stays 0.
    if (!sub && m_windowList->currentIndex() >= 0)
        sub = subWindowOf(windowOf(m_windowList, m_windowList->currentIndex()));
    if (sub)
        state = sub->isMinimized() ? 1 : sub->isMaximized() ? 2 : 0;
    IniFile ini(iniPath());
    // The flag is stored as the text "-1" for open and "0" for closed; showEvent reads it back
    // with readBool.
    ini.writeString(kMainMenu, QStringLiteral("Visible"), m_roleMenu ? QStringLiteral("-1") : QStringLiteral("0"));
    ini.writeInteger(kMainMenu, QStringLiteral("WindowState"), state);
}

// ---------------------------------------------------------------------------
// show, close, minimise

void MainWindow::showEvent(QShowEvent *event)
{
    // Only the first showing reads the role-menu settings; restoring from the tray shows the
    // window again and must not reopen the menu.
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const IniFile ini(iniPath());
    m_menuWindowState = ini.readInteger(kMainMenu, QStringLiteral("WindowState"), 0);
    // The role menu is where work starts: open unless the user closed it last time.
    m_menuVisible = ini.readBool(kMainMenu, QStringLiteral("Visible"), true);
    // The role menu opens only into an empty window list, so windows already open at first show
    // are not covered by it.
    if (m_menuVisible && m_windowList->count() == 0)
        run([this] { showRoleMenu(); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The flag keeps the close work to one pass even when a second close event arrives while the
    // children are being closed.
    if (!m_closing) {
        m_closing = true;
        // No balloon and no count once the window goes.
        m_notifications->stop();
        m_trayIcon->hide();
        writeMainMenu();
        storeLayout();
        // The children go last first, each through the close-window command.
        while (m_windowList->count() > 0) {
            const int last = m_windowList->count() - 1;
            m_windowList->setCurrentIndex(last);
            if (QWidget *w = windowOf(m_windowList, last))
                w->setFocus();
            run([this] { closeListedWindow(); });
            // Lets the deletion of the closed child run, so its entry is gone before the count is
            // checked again.
            QApplication::processEvents();
        }
    }
    event->accept();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimised to the tray unless the task bar keeps its button; never where no tray
    // could bring the window back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_showOnTaskBar->isChecked() &&
        QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, [this] { hide(); });
}

// Clears only the minimised bit, so a maximised window comes back maximised.
void MainWindow::restoreFromTray()
{
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------
// window list

QWidget *MainWindow::activeChild() const
{
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

// Maps a card to the window it came from; a null window, a null opener or a window opening itself
// is not recorded.
void MainWindow::rememberOpener(QWidget *w, QWidget *opener)
{
    if (w && opener && opener != w)
        m_openedFrom.insert(w, opener);
}

QMdiSubWindow *MainWindow::addChildWindow(QWidget *w)
{
    // The card goes back to the window it was opened from; other windows to the last one.
    if (qobject_cast<RegistrationCard *>(w))
        rememberOpener(w, activeChild());
    QMdiSubWindow *sub = m_mdi->addSubWindow(w);
    // Closing the sub-window deletes it and the child, which fires destroyed and so removes the
    // list entry.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_windowList->addItem(w->windowTitle(), QVariant::fromValue(reinterpret_cast<quintptr>(w)));
    connect(w, &QObject::destroyed, this, [this](QObject *o) { removeEntry(static_cast<QWidget *>(o)); });
    // The filter lets eventFilter follow the child's title changes.
    w->installEventFilter(this);
    return sub;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Any title change of a listed child is copied into its combo item; unlisted widgets are
    // ignored.
    if (event->type() == QEvent::WindowTitleChange)
        if (auto *w = qobject_cast<QWidget *>(watched); w && entryOf(w) >= 0)
            m_windowList->setItemText(entryOf(w), w->windowTitle());
    return QMainWindow::eventFilter(watched, event);
}

int MainWindow::entryOf(const QWidget *w) const
{
    // Gives -1 when the widget is not listed, which every caller tests before use.
    return m_windowList->findData(QVariant::fromValue(reinterpret_cast<quintptr>(w)));
}

void MainWindow::removeEntry(const QWidget *w)
{
    // Removes the map entry where w is the card; entries where w is only the opener stay, and
    // closeEntry then finds that opener no longer listed.
    m_openedFrom.remove(w);
    const int i = entryOf(w);
    if (i >= 0)
        m_windowList->removeItem(i);
}

// Returned in the order of the combo box, which is the order the windows were added.
QList<QWidget *> MainWindow::openWindows() const
{
    QList<QWidget *> list;
    for (int i = 0; i < m_windowList->count(); ++i)
        list << windowOf(m_windowList, i);
    return list;
}

// The nomenclature tree, structure, control, registers and non-working days each keep one window
// in a global slot: made on first use, reused afterwards.
QWidget *MainWindow::openNomenclature()
{
    if (!nomenclatureTreeSlot)
        nomenclatureTreeSlot = new NomenclatureTree(this, true);
    NomenclatureTree *w = nomenclatureTreeSlot.data();
    showChild(w);
    // Reloaded on every opening, so an existing window shows current data.
    w->reload();
    return w;
}

QWidget *MainWindow::openControl(int kind)
{
    if (!controlWindowSlot)
        controlWindowSlot = new ControlWindow(this, true);
    ControlWindow *w = controlWindowSlot.data();
    showChild(w);
    // A negative kind only brings the window forward without choosing a control kind.
    if (kind >= 0)
        w->openWithKind(kind);
    return w;
}

// Finds the document through the card index: queries the index for ID equal to id, moves to that
// row, and opens the card only when the index's current document is the requested one.
bool MainWindow::openDocumentFromControl(int id)
{
    const QString notFound = QStringLiteral("Внимание!!! ошибка нахождения записи из БД Registr");
    auto *index = qobject_cast<CardIndex *>(openCardIndex());
    if (!index || !index->m_navigator) {
        kv::platform::Messages::error(notFound);
        return false;
    }
    // Fails when the card index has no condition row on ID.
    if (!queryByDocumentKey(index->m_navigator, QStringLiteral("равно"), id)) {
        kv::platform::Messages::error(notFound);
        return false;
    }
    // Moving to the row is attempted only on an open dataset; the check below catches a row that
    // was not found.
    if (Dataset *ds = index->dataset(); ds && ds->isActive())
        ds->locate(QStringLiteral("ID"), id);
    // Only the very document is loaded; a query that found another one loads nothing.
    if (index->currentDocumentKey() != id) {
        kv::platform::Messages::error(notFound);
        return false;
    }
    // The card opens first; the card index is then shown and closed, so only the card is left in
    // front.
    RegistrationCard *card = registration::openDocument(this, id);
    showChild(index);
    closeChildWindow(index);
    if (card)
        showChild(card);
    return card != nullptr;
}

// Opens the outgoing list and queries it for the document; a list with no ID condition is simply
// shown.
void MainWindow::showOutgoingDocument(int id)
{
    ListWindow *list = openOutgoingList();
    if (list)
        queryByDocumentKey(list->m_navigator, QStringLiteral("равно"), id);
}

QWidget *MainWindow::openNonWorkingDays()
{
    if (!kv::admin::nonWorkingDaysWindowSlot)
        kv::admin::nonWorkingDaysWindowSlot = new kv::admin::NonWorkingDaysWindow(this, true);
    QWidget *w = kv::admin::nonWorkingDaysWindowSlot.data();
    showChild(w);
    return w;
}

QWidget *MainWindow::openStructure()
{
    if (!organisationStructureSlot)
        organisationStructureSlot = new OrganisationStructure(this, true);
    OrganisationStructure *w = organisationStructureSlot.data();
    showChild(w);
    w->reload();
    return w;
}

QWidget *MainWindow::openRegisters(int kind, bool select)
{
    if (!registerWindowSlot)
        registerWindowSlot = new RegisterWindow(this, true);
    RegisterWindow *w = registerWindowSlot.data();
    showChild(w);
    // Kind 1 gives the outgoing register and any other value the incoming one, for example 0 or 2
    // both give incoming.
    w->prepareFor(kind == 1 ? kv::data::RegisterKind::Outgoing : kv::data::RegisterKind::Incoming, select);
    return w;
}

// Brings a child to the front: its sub-window is shown, raised and activated, then the combo moves
// to its entry if it has one.
void MainWindow::showChild(QWidget *w)
{
    if (!w)
        return;
    if (QMdiSubWindow *sub = subWindowOf(w)) {
        sub->show();
        sub->raise();
        m_mdi->setActiveSubWindow(sub);
    }
    w->show();
    const int i = entryOf(w);
    if (i >= 0)
        m_windowList->setCurrentIndex(i);
    // A list takes the keys on its current row (Enter opens the document again), not on
    // the first button of its toolbar.
    if (auto *list = qobject_cast<ListWindow *>(w); list && list->m_grid && list->m_grid->isVisible())
        list->m_grid->setFocus(Qt::OtherFocusReason);
}

void MainWindow::childActivated(QWidget *w)
{
    // Blocked so that moving the combo to follow the MDI area raises no signal back into the
    // window list.
    const QSignalBlocker block(m_windowList);
    m_windowList->setCurrentIndex(entryOf(w));
}

void MainWindow::selectWindow(int index)
{
    if (index >= 0 && index < m_windowList->count())
        showChild(windowOf(m_windowList, index));
}

// Moves one entry down. For example with three entries and entry 2 current nothing moves and the
// next button is disabled; the previous button is always enabled again.
void MainWindow::nextWindow()
{
    const int i = m_windowList->currentIndex();
    const bool moved = i >= 0 && i < m_windowList->count() - 1;
    if (moved)
        selectWindow(i + 1);
    m_nextWindow->setEnabled(moved);
    m_previousWindow->setEnabled(true);
}

// Moves one entry up; at entry 0 nothing moves and the previous button is disabled, while next is
// enabled again.
void MainWindow::previousWindow()
{
    const int i = m_windowList->currentIndex();
    const bool moved = i > 0;
    if (moved)
        selectWindow(i - 1);
    m_previousWindow->setEnabled(moved);
    m_nextWindow->setEnabled(true);
}

void MainWindow::closeListedWindow()
{
    closeEntry(m_windowList->currentIndex());
}

// A listed child is closed through closeEntry so the list and the return window are kept right; an
// unlisted one is only marked and closed.
void MainWindow::closeChildWindow(QWidget *w)
{
    if (!w)
        return;
    const int i = entryOf(w);
    if (i >= 0) {
        run([this, i] { closeEntry(i); });
        return;
    }
    // The mark tells prepareList and openList that this window is on its way out and must not be
    // reused.
    w->setProperty("kvClosing", true);
    if (QMdiSubWindow *sub = subWindowOf(w))
        sub->close();
    else
        w->close();
}

// Closes the child at index, removes its entry, then shows the window it was opened from, or the
// last listed one. For example closing a card at entry 3 that came from the list at entry 1
// selects entry 1.
void MainWindow::closeEntry(int index)
{
    QPointer<QWidget> back;
    try {
        if (m_windowList->count() > 0 && index >= 0) {
            QPointer<QWidget> w = windowOf(m_windowList, index);
            // Read before closing, because removeEntry drops the mapping.
            back = m_openedFrom.value(w);
            w->setProperty("kvClosing", true);
            if (QMdiSubWindow *sub = subWindowOf(w))
                sub->close();
            else
                w->close();
            // Lets the close and deletion run; if w was deleted its destroyed handler may already
            // have removed the entry.
            QApplication::processEvents();
            if (w)
                removeEntry(w);
            else if (index < m_windowList->count() && !windowOf(m_windowList, index))
                m_windowList->removeItem(index);
            QApplication::processEvents();
        }
    } catch (const std::exception &) {
        // Any std::exception while closing becomes one client error with a fixed message.
        throw kv::fb::Error::client(QStringLiteral("Ошибка закрытия окна!"));
    }
    if (m_windowList->count() > 0) {
        try {
            // The card back to the window it was opened from, else the last one opened.
            const int backEntry = back ? entryOf(back) : -1;
            selectWindow(backEntry >= 0 ? backEntry : m_windowList->count() - 1);
        } catch (const std::exception &) {
            throw kv::fb::Error::client(QStringLiteral("Ошибка отображения окна! Перезапустите программу."));
        }
    } else {
        // With no windows left the combo shows no selection.
        m_windowList->setCurrentIndex(-1);
    }
}

// ---------------------------------------------------------------------------
// parameter sets

void MainWindow::rebuildQueryParameters()
{
    auto *dm = DataModule::instance();
    if (!dm)
        return;
    // Set for the whole rebuild and cleared by the scope guard even when a step throws, so the
    // afterOpen handler never stays muted.
    m_settingParams = true;
    const auto done = qScopeGuard([this] { m_settingParams = false; });
    // The same row limit goes into all three sets as Cnt_Grid.
    const int limit = dm->RecordLimit;
    // Changed in place: navigators that keep a reference to a set see the new values.
    auto setEntries = [](QueryParameters &set, std::initializer_list<QueryParameter> entries) {
        // Resizing and assigning keeps each set's object; navigators holding a reference to it see
        // the new entries on their next query.
        set.resize(qsizetype(entries.size()));
        qsizetype i = 0;
        for (const QueryParameter &e : entries)
            set[i++] = e;
    };
    setEntries(m_queryParams, {{QStringLiteral("Cnt_Grid"), limit}});

    QVariant id;
    try {
        // Asks the server for the employee that belongs to the login name.
        dm->spGET_USER_ISPOLN->setParam(QStringLiteral("P_USER_NAME"), dm->userName);
        dm->spGET_USER_ISPOLN->exec(); // commit retaining; a failure rolls back retaining
        id = dm->spGET_USER_ISPOLN->value(QStringLiteral("P_ID"));
    } catch (const std::exception &) {
        // Any failure of the procedure leaves the user with no employee.
        id = QVariant();
    }
    // A null, missing or failed result gives employee 0, so the Ispoln parameter is always an
    // integer.
    dm->userEmployeeId = id.isNull() || !id.isValid() ? 0 : id.toInt();
    setEntries(m_queryParamsWithEmployee, {{QStringLiteral("Cnt_Grid"), limit}, {QStringLiteral("Ispoln"), dm->userEmployeeId}});

    // Opening here fires afterOpen; m_settingParams keeps that from starting another rebuild.
    if (!dm->dParams->isActive())
        dm->dParams->open();
    setEntries(m_queryParamsWithAcquaintance, {{QStringLiteral("Cnt_Grid"), limit},
                              {QStringLiteral("AQCUAINT_TIME"), dm->programParameter(QStringLiteral("oznakom_time"))}});
    // The role menu names the employee of the login now in force.
    if (auto *menu = qobject_cast<RoleMenuWindow *>(m_roleMenu.data()))
        menu->showEmployee();
    // Open lists query with the new values from their next run on.
    for (const ListOpener &o : kOpeners)
        if (ListWindow *w = o.slot.get(); w && w->m_navigator)
            w->m_navigator->setParamQuery(paramSet(o.params));
}

// Params2 gives the set with the employee, Params3 the one with the acquaintance time, and any
// other value the row-limit-only set.
const QueryParameters &MainWindow::paramSet(int set) const
{
    return set == Params2 ? m_queryParamsWithEmployee : set == Params3 ? m_queryParamsWithAcquaintance : m_queryParams;
}

// ---------------------------------------------------------------------------
// openers

ListWindow *MainWindow::listWindow(List list)
{
    // The table is indexed by the List value, so its rows must stay in the order of
    // MainWindow::List.
    return kOpeners[static_cast<int>(list)].slot.get();
}

// Opens or reuses the list's window and gives it a fresh navigator over its dataset, data source
// and parameter set; steps 1 to 6 are here, step 7 is in openList.
ListWindow *MainWindow::prepareList(List list)
{
    const ListOpener &o = kOpeners[static_cast<int>(list)];
    auto *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(kNavError);

    // 1. One window of the kind; a window on its way out does not count.
    ListWindow *w = o.slot.get();
    // A reused window must not be one already marked for closing, since it may be deleted at any
    // moment.
    if (w && w->property("kvClosing").toBool())
        w = nullptr;
    if (!w) {
        w = o.slot.create(this);
        // Document commands are connected only to a newly made window, so reuse never connects
        // them twice.
        connectDocumentCommands(w);
    }
    // 2.
    showChild(w);
    WaitCursor wait;
    // 3.
    Dataset *setNav = dm->dSet_nav;
    // The navigator's query text is taken from the set_nav dataset by this list's number.
    const QString fromQuery = locateSetNav(o.setNavId);
    // 4-5.
    try {
        w->createNavigator(qApp, w, dm->*o.dataset, setNav, fromQuery, w->m_grid, QLatin1String(o.submenu),
                           dm->dataSource(QLatin1String(o.dataSource)), paramSet(o.params), QLatin1String(o.key),
                           m_navList);
    } catch (const std::exception &) {
        // On failure the window is unlisted, dropped from its slot and deleted later, so the next
        // attempt makes a new one; the original error is replaced by kNavError.
        removeEntry(w);
        o.slot.clear();
        w->setProperty("kvClosing", true);
        if (QMdiSubWindow *sub = subWindowOf(w))
            sub->deleteLater();
        else
            w->deleteLater();
        throw kv::fb::Error::client(kNavError);
    }
    // 6.
    w->fillSavedSettings();
    return w;
}

// Prepares the list, then finishes it according to its row: A runs the query and shows, AF also
// ticks the filter box, B shows, ticks, shows the navigator page and runs the query with painting
// paused, C shows the navigator page without a query.
ListWindow *MainWindow::openList(List list)
{
    const ListOpener &o = kOpeners[static_cast<int>(list)];
    // Under B the main window is locked from the start; the existing list is locked before
    // prepareList touches it and a new one as soon as it exists.
    UpdatesLock updates(o.finish == Finish::B ? this : nullptr);
    if (o.finish == Finish::B)
        if (ListWindow *existing = o.slot.get(); existing && !existing->property("kvClosing").toBool())
            updates.lock(existing);
    ListWindow *w = prepareList(list);
    if (o.finish == Finish::B)
        updates.lock(w);
    QueryNavigator *nav = w->m_navigator;
    WaitCursor wait;
    // 7.
    auto tickFilter = [w] {
        // The filter box is ticked only for an open dataset that is filtered; an unfiltered one
        // leaves the box as it is.
        if (Dataset *ds = w->dataset(); ds && ds->isActive() && ds->filtered())
            w->m_filter->setChecked(true);
    };
    switch (o.finish) {
    case Finish::A:
    case Finish::AF:
        // For A and AF the query runs before the window is shown again, so it appears with its
        // rows.
        nav->runQuery();
        showChild(w);
        if (o.finish == Finish::AF)
            tickFilter();
        break;
    case Finish::B:
        showChild(w);
        tickFilter();
        w->showNavigator();
        // The query runs last, while painting is still locked; the lock lifts when openList
        // returns.
        nav->runQuery();
        break;
    case Finish::C:
        showChild(w);
        w->showNavigator();
        break;
    }
    return w;
}

// ---------------------------------------------------------------------------
// the journal of changes

namespace {

// Without a data module the change history is refused as well.
void requireAdministratorForChangeHistory()
{
    auto *dm = DataModule::instance();
    if (!dm || !DataModule::isAdministratorRole(dm->roleName))
        throw kv::fb::Error::client(QStringLiteral("Журнал изменений доступен только администратору."));
}

} // namespace

ListWindow *MainWindow::openChangeHistory()
{
    requireAdministratorForChangeHistory();
    return openList(List::ChangeHistory);
}

void MainWindow::openDocumentHistory(int documentKey)
{
    // Keys of zero or below are ignored without a message, before the role is checked.
    if (documentKey <= 0)
        return;
    requireAdministratorForChangeHistory();
    // Straight to the document's rows: the whole journal's query is not run first.
    auto *list = qobject_cast<ChangeHistoryList *>(prepareList(List::ChangeHistory));
    if (!list || !list->showDocument(documentKey))
        throw kv::fb::Error::client(QStringLiteral("Не удалось показать историю изменений документа ID=")
                                    + QString::number(documentKey));
    showChild(list);
}

// ---------------------------------------------------------------------------
// the registration card

void MainWindow::newDocument()
{
    // The active child is taken before the card opens, since the card becomes the active child.
    QWidget *from = activeChild();
    rememberOpener(registration::newDocument(this), from);
}

void MainWindow::openDocument(int id)
{
    QWidget *from = activeChild();
    rememberOpener(registration::openDocument(this, id), from);
}

void MainWindow::connectDocumentCommands(ListWindow *w)
{
    // Wraps a handler so the signal's arguments are forwarded to it inside run, and a thrown error
    // is shown instead of reaching the signal's sender.
    auto guarded = [this](auto f) { return [this, f](auto... args) { run([&] { f(args...); }); }; };
    if (auto *index = qobject_cast<CardIndex *>(w)) {
        connect(index, &CardIndex::newDocumentRequested, this, guarded([this] { newDocument(); }));
        connect(index, &CardIndex::openDocumentRequested, this, guarded([this](int id) { openDocument(id); }));
        // One card at a time: the first letter opens; the others wait for another drop.
        connect(index, &CardIndex::lettersDropped, this, guarded([this](const QStringList &paths) {
                    if (paths.size() > 1)
                        kv::platform::Messages::warning(
                            QStringLiteral("Открывается первое письмо: «%1». Остальные письма перетащите после его "
                                           "регистрации.")
                                .arg(QFileInfo(paths.first()).fileName()));
                    registration::registerLetterFile(this, paths.first());
                }));
        connect(index, &CardIndex::documentHistoryRequested, this,
                guarded([this](int id) { openDocumentHistory(id); }));
        connect(index, &CardIndex::documentNavigated, this, guarded([](int id) {
                    // A card already open follows the index to the document the user moved to;
                    // with no card nothing happens.
                    if (registrationCardSlot)
                        registrationCardSlot->followDocument(id);
                }));
        // "Промежуточный контроль документа": the control dates of the current document.
        disconnect(index->m_intermediateControl, &QAction::triggered, index, nullptr);
        connect(index->m_intermediateControl, &QAction::triggered, this, [this, index] {
            run([index] {
                // Uses the document current in the index at the moment of the click.
                registration::showControlDates(index, index->currentDocumentKey());
            });
        });
        // "Электронная копия документа": the copies of the current document.
        disconnect(index->m_electronicCopy, &QAction::triggered, index, nullptr);
        connect(index->m_electronicCopy, &QAction::triggered, this, [this, index] {
            run([index] {
                registration::showCopies(index, index->currentDocumentKey());
            });
        });
        connect(index, &CardIndex::movementRequested, this, guarded([this](int id) { registration::showMovementLog(this, id); }));
        connect(index, &CardIndex::executorsRequested, this, guarded([this](int id) { registration::showExecutors(this, id); }));
    } else if (auto *outgoing = qobject_cast<OutgoingList *>(w)) {
        connect(outgoing, &OutgoingList::newDocumentRequested, this, guarded([this] { newDocument(); }));
        connect(outgoing, &OutgoingList::openDocumentRequested, this, guarded([this](int id) { openDocument(id); }));
    }
}

// ---------------------------------------------------------------------------
// role menu, database, row limit

void MainWindow::setMenuFactory(MenuFactory factory)
{
    g_menuFactory = std::move(factory);
}

// Makes the role menu once, through the factory when one is set; later calls only bring it forward
// and toggle its selection.
void MainWindow::showRoleMenu()
{
    if (!m_roleMenu) {
        if (g_menuFactory)
            m_roleMenu = g_menuFactory(*this);
        else
            m_roleMenu = new RoleMenuWindow(*this);
        // A factory may return null; then nothing is shown.
        if (!m_roleMenu)
            return;
        // A normal state is left alone: setting it would drop the window's stored size.
        if (QMdiSubWindow *sub = subWindowOf(m_roleMenu); sub && m_menuWindowState == 1)
            sub->showMinimized();
        else if (sub && m_menuWindowState == 2)
            sub->showMaximized();
    }
    WaitCursor wait;
    showChild(m_roleMenu);
    if (auto *menu = qobject_cast<RoleMenuWindow *>(m_roleMenu.data()))
        menu->toggleSelected();
}

// ---------------------------------------------------------------------------
// notifications

int MainWindow::notificationPeriod() const
{
    // The tick gives the period in milliseconds, for example 15 minutes is 15 × 60000 = 900000; no
    // tick or "Отключить" gives 0.
    constexpr int minute = 60 * 1000;
    if (m_check5Minutes->isChecked())
        return 5 * minute;
    if (m_check15Minutes->isChecked())
        return 15 * minute;
    if (m_check30Minutes->isChecked())
        return 30 * minute;
    if (m_checkHourly->isChecked())
        return 60 * minute;
    return 0; // "Отключить"
}

void MainWindow::applyNotificationPeriod()
{
    m_notifications->setPeriod(notificationPeriod());
}

// Closes every child from the last one, then closes and reopens the data module's datasets and
// reopens the role menu if it was open at first show.
void MainWindow::reopenDatabase()
{
    WaitCursor wait;
    while (m_windowList->count() > 0) {
        const int before = m_windowList->count();
        m_windowList->setCurrentIndex(before - 1);
        closeListedWindow();
        // Stops when a close did not shrink the list, so a window that stays open ends the loop
        // instead of repeating it.
        if (m_windowList->count() >= before)
            break;
    }
    if (auto *dm = DataModule::instance()) {
        dm->closeDatasets();
        dm->openDatasets();
    }
    if (m_menuVisible)
        showRoleMenu();
}

void MainWindow::showContents()
{
    kv::windows::showHelp(kContentsHelpKey, this);
}

void MainWindow::showAbout()
{
    // Shown modally and destroyed on return.
    AboutWindow w(this);
    w.exec();
}

void MainWindow::askRowLimit()
{
    // Stands in for the row-limit window: asks for the number and keeps it.
    auto *dm = DataModule::instance();
    if (!dm)
        return;
    bool ok = false;
    const QString text = Messages::inputText(QStringLiteral("Число отображаемых записей"),
                                             QStringLiteral("Количество отображаемых записей в картотеке"),
                                             QString::number(dm->RecordLimit), &ok);
    if (!ok)
        return;
    // Lists fetch "first <limit>" rows: 0 is a limit too (lists stay empty), a negative
    // number is refused by the server.
    bool isNumber = false;
    // Surrounding spaces are dropped: " 25 " gives 25, while "abc" or "-3" is refused with the
    // warning.
    const int limit = text.trimmed().toInt(&isNumber);
    if (!isNumber || limit < 0) {
        Messages::warning(QStringLiteral("Число записей должно быть целым числом не меньше нуля: ") + text);
        return;
    }
    // Written to setup.ini under BaseSetting only when the number changed; the sets are rebuilt in
    // either case.
    if (limit != dm->RecordLimit) {
        dm->RecordLimit = limit;
        IniFile(iniPath()).writeInteger(QStringLiteral("BaseSetting"), QStringLiteral("RecordLimit"), limit);
    }
    rebuildQueryParameters();
}

// Every menu, toolbar and callback command passes through here; only std::exception is caught and
// shown, other throws pass on.
void MainWindow::run(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}
