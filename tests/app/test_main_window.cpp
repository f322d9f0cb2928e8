// The main window on a real database: the openers of every list and book, the
// window list, the values kept in setup.ini, the role's work menu and the
// parameter sets.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "data_grid.h"
#include "book_combo.h"
#include "help_window.h"
#include "registration_card.h"
#include "window_base.h"
#include "list_window.h"
#include "main_window.h"
#include "value_pickers.h"
#include "navigator/query_navigator.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopeGuard>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using kv::platform::IniFile;
using kv::platform::ScriptedMessages;
using List = MainWindow::List;

// Lets MainWindow::List be used as a QTest data column and read with QFETCH.
Q_DECLARE_METATYPE(MainWindow::List)

namespace {
// A window standing where the role menu window goes.
class MenuWindow : public kv::windows::ChildWindow {
public:
    // Its title is the text mainMenuValues expects as the first entry of the window list when this
    // window stands in for the role menu.
    explicit MenuWindow(QWidget *owner) : ChildWindow(owner)
    {
        setWindowTitle("Главное меню");
        finishCreation();
    }
};
} // namespace

// One data module is shared by every test function. Before each function, init resets the login,
// the role and the stored sections that MainWindow reads.
class TestMainWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    // The setup.ini in the test's local data directory is where MainWindow keeps its values. The
    // tests read it back and erase sections of it.
    QString ini() const { return m_env.localData() + "/setup.ini"; }
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Turns an exception thrown by openList into its message and returns an empty string when the
    // call succeeds. This lets a test compare the error text.
    static QString errorOf(MainWindow &frame, List list)
    {
        try {
            frame.openList(list);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
        // Employee 77 is linked to the login LINKOVA. paramSets finds it from the lower-case login
        // "linkova", and paramSetsFollowEveryConnect uses it as well.
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, USER_NAME) VALUES (77, 'Линкова', 'Анна', 'LINKOVA')");
    }
    void init()
    {
        // Each test starts as SYSDBA with no stored role-menu or main-form values. That makes the
        // first window maximised, as maximisedTheFirstTime checks.
        m_dm->userName = "SYSDBA";
        m_dm->roleName = "SYSDBA";
        IniFile(ini()).eraseSection("MainMenu");
        IniFile(ini()).eraseSection("Main_Form");
        // Most tests start with the role menu closed last time; mainMenuValues tries the rest.
        IniFile(ini()).writeString("MainMenu", "Visible", "0");
        // An empty factory means no role-menu window is created. Only mainMenuValues sets one.
        MainWindow::setMenuFactory({});
    }

    void frame()
    {
        MainWindow f;
        f.show();
        QCOMPARE(f.windowTitle(), QString("Корвест (Lite version)"));
        // The year shown is the current calendar year, so the expected text is built from today's
        // date.
        QCOMPARE(f.m_yearPanel->text(), "Актуальный год ведения корреспонденции: " + QString::number(QDate::currentDate().year()) + " год");
        QCOMPARE(f.m_yearPanel->width(), 350);
        QCOMPARE(f.m_versionPanel->text(), QString("Версия 3.4.5"));
        QCOMPARE(f.m_versionPanel->width(), 100);
        QCOMPARE(f.m_windowList->width(), 364);
        QVERIFY(!f.m_windowList->isEditable());
        QCOMPARE(f.minimumSize(), QSize(800, 580));
        // Maximised it fills the screen, whatever its size.
        QCOMPARE(f.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QStringList menus;
        for (QAction *a : f.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"Файл", "Вид", "Окно", "Помощь"}));
        QCOMPARE(f.findChild<QAction *>("TBXItemNext")->text(), QString("След.\nокно"));
        // The main window owns nine value pickers.
        QCOMPARE(f.valuePickers()->count(), 9);
    }

    void opener_data()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("queried"); // the opener runs the query
        QTest::newRow("openCardIndex") << List::CardIndex << "CardIndex" << "Картотека документов" << "Spisok" << true;
        QTest::newRow("openIncomingList") << List::IncomingList << "IncomingList"
                                                 << "Входящие документы - контроль(Ответственные исполнители)" << "Spisok_Vxod" << false;
        QTest::newRow("openIncomingStateList") << List::IncomingStateList << "IncomingStateList"
                                               << "Картотека документов - входящие (состояние документов)" << "Spisok_Vxod_Move" << false;
        QTest::newRow("openIncomingExtraControlList") << List::IncomingExtraControlList << "IncomingExtraControlList"
                                                      << "Картотека документов - входящие (с дополнительным контролем)"
                                                      << "Spisok_Vxod_Dop_Kontrol" << false;
        QTest::newRow("openOutgoingList") << List::OutgoingList << "OutgoingList" << "Картотека документов - исходящие"
                                           << "Spisok_Isxod" << false;
        QTest::newRow("openElectronicCopiesList") << List::ElectronicCopiesList << "ElectronicCopiesList"
                                                  << "Электронные копии документов" << "Spisok_Korresp_File" << false;
        QTest::newRow("openDeadlinesList") << List::DeadlinesList << "DeadlinesList"
                                                      << "Сведения о сроках исполнения входящих документов"
                                                      << "Spisok_Kontrol_All" << false;
        QTest::newRow("openIncomingJournal") << List::IncomingJournal << "IncomingJournal" << "Журнал входящих документов"
                                          << "Jurnal_Vxod" << true;
        QTest::newRow("openOutgoingJournal") << List::OutgoingJournal << "OutgoingJournal" << "Журнал исходящих документов"
                                           << "Jurnal_Isxod" << true;
        QTest::newRow("openAcquaintanceJournal") << List::AcquaintanceJournal << "AcquaintanceJournal"
                                              << "Контроль за ознакомлением с документами" << "Jurnal_Aqcuaint" << true;
        QTest::newRow("openDocumentKinds") << List::DocumentKinds << "DocumentKindsBook" << "Справочник видов документов" << "Sp_Vid_Doc" << true;
        QTest::newRow("openEmployees") << List::Employees << "EmployeesBook" << "Справочник сотрудников " << "Sp_Ispoln" << true;
        QTest::newRow("openAddressees") << List::Addressees << "AddresseesBook"
                                         << "Справочник наименований адресатов отправителей и получателей корреспонденции"
                                         << "Sp_Adresat" << true;
        QTest::newRow("openCorrespondenceKinds") << List::CorrespondenceKinds << "CorrespondenceKindsBook" << "Справочник видов корреспонденции" << "Sp_Vid_Post" << true;
        QTest::newRow("openMarks") << List::Marks << "MarksBook" << "Справочник марок" << "Sp_Mark" << true;
        QTest::newRow("openDepartments") << List::Departments << "DepartmentsBook" << "Справочник подразделений"
                                             << "Sp_Podrazdelen" << true;
        QTest::newRow("openNomenclatureNumbers") << List::NomenclatureNumbers << "NomenclatureNumbersBook"
                                              << "Справочник номеров отделов по номенклатуре" << "Sp_Nomenklature" << true;
        QTest::newRow("openCaseFiles") << List::CaseFiles << "CaseFilesBook" << "Справочник дел подразделений в номенклатуре"
                                      << "Sp_Delo" << true;
        QTest::newRow("openPositions") << List::Positions << "PositionsBook" << "Справочник должностей"
                                          << "Sp_Dolgnost" << true;
    }
    void opener()
    {
        QFETCH(List, list);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(QString, section);
        QFETCH(bool, queried);
        ScriptedMessages messages;
        MainWindow f;
        f.show();
        f.openDocumentKinds(); // another window, so that bringing to the front shows
        if (list != List::DocumentKinds)
            QCOMPARE(f.m_windowList->count(), 1);
        const int before = f.m_windowList->count();
        if (list != List::DocumentKinds)
            QVERIFY(!MainWindow::listWindow(list));

        ListWindow *w = f.openList(list);
        QVERIFY(w);
        QCOMPARE(w->metaObject()->className(), className.toLatin1());
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->storageSection(), section);
        QVERIFY(w->isMdiChild());
        QCOMPARE(MainWindow::listWindow(list), w);
        QVERIFY(w->m_navigator);
        // The navigator works on the list's own dataset.
        QCOMPARE(w->m_navigator->dataset(), w->dataset());
        // Only openers marked as querying must leave the dataset active. The others may open with
        // no query run.
        if (queried)
            QVERIFY(w->dataset()->isActive());
        // A guarded pointer, so the check after the second call can tell whether the navigator was
        // replaced.
        const QPointer<QueryNavigator> nav = w->m_navigator.data();
        const int count = f.m_windowList->count();
        QCOMPARE(count, list == List::DocumentKinds ? before : before + 1);
        QCOMPARE(f.m_windowList->currentText(), caption);

        // A second call brings the same window to the front, with the same navigator.
        f.selectWindow(0);
        QCOMPARE(f.openList(list), w);
        QCOMPARE(w->m_navigator.data(), nav.data());
        QCOMPARE(f.m_windowList->count(), count);
        QCOMPARE(f.m_windowList->currentText(), caption);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), w);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));

        // Closed, the slot is empty again.
        f.closeListedWindow();
        QTRY_VERIFY(!MainWindow::listWindow(list));
    }

    // With no stored layout a list, a journal or a book fills the main window's window area.
    void listFillsTheWindowAreaWithNothingStored_data()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<QString>("section");
        QTest::newRow("card index") << List::CardIndex << "Spisok";
        QTest::newRow("journal") << List::IncomingJournal << "Jurnal_Vxod";
        QTest::newRow("book") << List::DocumentKinds << "Sp_Vid_Doc";
    }
    void listFillsTheWindowAreaWithNothingStored()
    {
        QFETCH(List, list);
        QFETCH(QString, section);
        // Erased before and after, so this window has no stored layout and the layout it saves on
        // closing does not reach later tests.
        IniFile(ini()).eraseSection(section);
        ScriptedMessages messages;
        MainWindow f;
        // The window is resized and waited on until it is exposed, so the MDI viewport has its
        // real size. The check for more than 500 rules out a collapsed area passing by accident.
        f.resize(1024, 700);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        ListWindow *w = f.openList(list);
        QVERIFY(w && w->subWindow());
        const QSize room = f.mdiArea()->viewport()->size();
        QVERIFY(room.height() > 500);
        // The subwindow sits at the viewport's origin and covers exactly the viewport.
        QCOMPARE(w->subWindow()->geometry(), QRect(QPoint(0, 0), room));
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        f.closeListedWindow();
        QTRY_VERIFY(!MainWindow::listWindow(list));
        IniFile(ini()).eraseSection(section);
    }

    void failingNavigatorDropsTheWindow()
    {
        ScriptedMessages messages;
        MainWindow f;
        f.show();
        f.openDocumentKinds();
        // Taking away the dataset that the correspondence-kinds navigator needs makes creating the
        // navigator fail. It is put back right after the call, before any check, so an early
        // return cannot leave it null for other tests.
        kv::data::Dataset *kept = std::exchange(m_dm->dsVid_post, nullptr);
        const QString error = errorOf(f, List::CorrespondenceKinds);
        m_dm->dsVid_post = kept;
        // openList throws this message, and no slot or window-list entry is left behind.
        QCOMPARE(error, QString("Ошибка создания объекта (Навигатор)! Повторите действие."));
        QVERIFY(!MainWindow::listWindow(List::CorrespondenceKinds));
        QCOMPARE(f.m_windowList->count(), 1);
        // The removed subwindow goes away later, so its count is waited for.
        QTRY_COMPARE(f.mdiArea()->subWindowList().size(), 1);
        // The next call works.
        QVERIFY(f.openCorrespondenceKinds()->m_navigator);
        QCOMPARE(f.m_windowList->count(), 2);
    }

    void windowList()
    {
        ScriptedMessages messages;
        MainWindow f;
        f.show();
        // No child: the close command only empties the list's text.
        f.closeListedWindow();
        // With nothing open, the list has no current entry, so the index is -1.
        QCOMPARE(f.m_windowList->currentIndex(), -1);

        ListWindow *a = f.openDocumentKinds();
        QPointer<ListWindow> b = f.openCorrespondenceKinds();
        ListWindow *c = f.openPositions();
        // The windows are kept in the order they were opened, and the newest one is current.
        QCOMPARE(f.openWindows(), (QList<QWidget *>{a, b, c}));
        QCOMPARE(f.m_windowList->currentIndex(), 2);

        // Next on the last entry: stays, disables itself, enables previous.
        f.m_previousWindow->setEnabled(false);
        f.nextWindow();
        QCOMPARE(f.m_windowList->currentIndex(), 2);
        QVERIFY(!f.m_nextWindow->isEnabled());
        QVERIFY(f.m_previousWindow->isEnabled());
        // Previous moves and enables both.
        f.previousWindow();
        QCOMPARE(f.m_windowList->currentIndex(), 1);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), b.data());
        QVERIFY(f.m_previousWindow->isEnabled());
        QVERIFY(f.m_nextWindow->isEnabled());
        // From index 1, two steps back stop at the first entry, which then disables previous.
        f.previousWindow();
        f.previousWindow();
        QCOMPARE(f.m_windowList->currentIndex(), 0);
        QVERIFY(!f.m_previousWindow->isEnabled());

        // Selecting an entry shows its window.
        f.selectWindow(1);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), b.data());

        // Closing the middle window: the last one is shown.
        f.closeListedWindow();
        QTRY_VERIFY(b.isNull());
        QCOMPARE(f.openWindows(), (QList<QWidget *>{a, c}));
        // After the middle entry is closed, index 1 now holds c, the window that was last.
        QCOMPARE(f.m_windowList->currentIndex(), 1);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), c);

        // Two entries with one caption stay two windows: the entry is the window.
        c->setWindowTitle(a->windowTitle());
        QCOMPARE(f.m_windowList->itemText(1), a->windowTitle());
        f.selectWindow(0);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), a);

        // A child's close box goes through the same command.
        QPointer<QWidget> first = a;
        a->subWindow()->close();
        // The closed window is deleted later, so its guarded pointer is waited on.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(f.openWindows(), (QList<QWidget *>{c}));
        QCOMPARE(f.m_windowList->currentIndex(), 0);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    void mainMenuValues_data()
    {
        QTest::addColumn<QString>("storedVisible");
        QTest::addColumn<int>("storedState");
        QTest::addColumn<bool>("menuOpened");
        QTest::addColumn<QString>("writtenVisible");
        QTest::addColumn<int>("writtenState");
        // Rows: Visible "-1" opens the role menu and "0" leaves it closed. A WindowState of 2
        // makes it maximised. A closed menu writes state 0 even when 2 was stored. With no section
        // at all, the menu opens and "-1" is written.
        QTest::newRow("open, maximised") << "-1" << 2 << true << "-1" << 2;
        QTest::newRow("open, normal") << "-1" << 0 << true << "-1" << 0;
        QTest::newRow("closed") << "0" << 2 << false << "0" << 0;
        QTest::newRow("absent: the menu opens") << "" << 0 << true << "-1" << 0;
    }
    void mainMenuValues()
    {
        QFETCH(QString, storedVisible);
        QFETCH(int, storedState);
        QFETCH(bool, menuOpened);
        QFETCH(QString, writtenVisible);
        QFETCH(int, writtenState);
        if (!storedVisible.isEmpty()) {
            IniFile(ini()).writeString("MainMenu", "Visible", storedVisible);
            IniFile(ini()).writeInteger("MainMenu", "WindowState", storedState);
        } else {
            IniFile(ini()).eraseSection("MainMenu");
        }
        MainWindow::setMenuFactory([](MainWindow &frame) { return new MenuWindow(&frame); });
        {
            MainWindow f;
            f.show();
            // The state read at start is the stored one, or 0 when the section is missing.
            QCOMPARE(f.menuWindowState(), storedVisible.isEmpty() ? 0 : storedState);
            QCOMPARE(!f.m_roleMenu.isNull(), menuOpened);
            if (menuOpened) {
                QCOMPARE(f.m_windowList->itemText(0), QString("Главное меню"));
                // The role menu is shown inside an MDI subwindow, so its parent widget carries the
                // maximised state.
                auto *sub = qobject_cast<QMdiSubWindow *>(f.m_roleMenu->parentWidget());
                QCOMPARE(sub->isMaximized(), storedState == 2);
            }
            // Closing empties the window list and writes the MainMenu values. The file is read
            // after the window is destroyed at the end of this scope.
            f.close();
            QCOMPARE(f.m_windowList->count(), 0);
        }
        IniFile file(ini());
        QCOMPARE(file.readString("MainMenu", "Visible"), writtenVisible);
        // Defaults that cannot match are used, so a missing key fails the comparison.
        QCOMPARE(file.readInteger("MainMenu", "WindowState", -1), writtenState);
    }

    void activeChildStateIsWritten()
    {
        MainWindow f;
        f.show();
        f.openDocumentKinds();
        ListWindow *w = f.openCorrespondenceKinds();
        // The active child is minimised when the window closes. Its state is written as
        // WindowState 1, while Visible stays "0" because no role-menu factory is set.
        w->subWindow()->showMinimized();
        f.close();
        QCOMPARE(IniFile(ini()).readInteger("MainMenu", "WindowState", -1), 1);
        QCOMPARE(IniFile(ini()).readString("MainMenu", "Visible"), QString("0"));
        // The closed child is deleted later, so its slot is waited on.
        QTRY_VERIFY(!MainWindow::listWindow(List::CorrespondenceKinds));
    }

    // The first time the window is maximised; then it opens as it was left.
    void maximisedTheFirstTime()
    {
        {
            MainWindow f;
            f.show();
            QVERIFY(f.isMaximized());
            f.close();
        }
        // The default passed is the opposite of the expected value, so a missing key fails the
        // check.
        QVERIFY(IniFile(ini()).readBool("Main_Form", "Maximized", false));
        {
            MainWindow f;
            f.show();
            QVERIFY(f.isMaximized());
            // showNormal is called just before closing, so this second run stores a normal window
            // and the third window opens unmaximised.
            f.showNormal();
            f.close();
        }
        QVERIFY(!IniFile(ini()).readBool("Main_Form", "Maximized", true));
        MainWindow g;
        g.show();
        QVERIFY(!g.isMaximized());
    }

    // Every button of the toolbars says what it does, in a hint and (work toolbar) beside
    // its picture; "Помощь" -> "Содержание" opens the help contents; menus show their keys.
    void toolbarsAndHelp()
    {
        MainWindow f;
        f.show();
        // Separators and actions with no widget are skipped. Every other button needs a
        // single-line tooltip, and the work toolbar's buttons also show text beside their icons.
        for (QToolBar *bar : {f.m_workBar, f.m_navigationBar})
            for (QAction *a : bar->actions()) {
                QWidget *w = bar->widgetForAction(a);
                if (a->isSeparator() || !w)
                    continue;
                QVERIFY2(!w->toolTip().isEmpty() && !w->toolTip().contains(u'\n'), qPrintable(w->objectName()));
                if (auto *b = qobject_cast<QToolButton *>(w); b && bar == f.m_workBar) {
                    QVERIFY2(!b->text().isEmpty(), qPrintable(b->objectName()));
                    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
                }
            }
        auto *contents = f.findChild<QAction *>("TBXItemContents");
        QVERIFY(contents);
        QCOMPARE(contents->shortcut(), QKeySequence(QKeySequence::HelpContents));
        QVERIFY(!f.findChild<QAction *>("TBXItemExit")->shortcut().isEmpty());
        QVERIFY(!f.m_newDocument->shortcut().isEmpty());
        bool shown = false;
        // The help window is modal, so trigger() does not return until the dialog closes. This
        // timer runs inside the dialog's event loop, checks the contents and rejects the dialog so
        // the call returns.
        QTimer::singleShot(0, [&] {
            auto *help = qobject_cast<HelpWindow *>(QApplication::activeModalWidget());
            shown = help && help->m_text->toPlainText().startsWith("Содержание");
            if (help)
                help->reject();
        });
        // No message is scripted, so any message shown makes clean() fail.
        kv::platform::ScriptedMessages none;
        contents->trigger();
        QVERIFY(shown);
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    // Ctrl+1/2/3 turn the card's pages only while the focus is in the card: typed in a
    // list beside it they leave the card alone (Ctrl+1 would take the focus to the card's
    // first field).
    void cardPageKeysStayInTheCard()
    {
        MainWindow f;
        f.show();
        // The main window is made active and waited on so keyboard focus and key clicks reach the
        // intended widgets.
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.newDocument();
        RegistrationCard *card = registrationCardSlot.data();
        QVERIFY(card);
        // The guard deletes the card even if a check returns early.
        auto closeCard = qScopeGuard([] { delete registrationCardSlot.data(); });
        ListWindow *list = f.openDocumentKinds();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        list->m_grid->view()->setFocus();
        QVERIFY(list->m_grid->view()->hasFocus());
        // After Ctrl+1 in the list, the focus stays in the list's view and the list stays the
        // active subwindow.
        QTest::keyClick(list->m_grid->view(), Qt::Key_1, Qt::ControlModifier);
        QVERIFY(list->m_grid->view()->hasFocus());
        QCOMPARE(f.mdiArea()->activeSubWindow()->widget(), list);
        // The card is selected by its position in the window list.
        f.selectWindow(f.openWindows().indexOf(card));
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        card->m_documentClass->setFocus();
        QVERIFY(card->m_documentClass->hasFocus());
        QTest::keyClick(card->m_documentClass, Qt::Key_1, Qt::ControlModifier);
        // Ctrl+1 in the card moves the focus to the correspondence-kind field or to a widget
        // inside it.
        QVERIFY(card->m_correspondenceKind->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == static_cast<QWidget *>(card->m_correspondenceKind));
    }

    // A card closed goes back to the list it was opened from, whatever was opened after,
    // with the keys on the list's rows (Enter opens the document again).
    void closedCardGoesBackToItsList()
    {
        MainWindow f;
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        ListWindow *kinds = f.openDocumentKinds();
        ListWindow *marks = f.openMarks();
        // The card is created while kinds is active, so kinds is the list it goes back to, even
        // though marks was opened later.
        f.selectWindow(f.openWindows().indexOf(kinds));
        QCOMPARE(f.mdiArea()->activeSubWindow()->widget(), kinds);
        f.newDocument();
        RegistrationCard *card = registrationCardSlot.data();
        QVERIFY(card);
        QCOMPARE(f.openWindows().last(), card);
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        ScriptedMessages answers; // a question on closing the empty card gets the safe answer
        // The card is deleted later, so its empty slot is waited for before the focus is checked.
        f.closeChildWindow(card);
        QTRY_VERIFY(!registrationCardSlot);
        QCOMPARE(f.mdiArea()->activeSubWindow()->widget(), kinds);
        QCOMPARE(f.m_windowList->currentIndex(), f.openWindows().indexOf(kinds));
        QVERIFY(kinds->m_grid->view()->hasFocus());
        QVERIFY(f.openWindows().contains(marks));
    }

    void layoutIsKept()
    {
        {
            MainWindow f;
            f.show();
            // The first window is maximised, so it is made normal first for the size to take
            // effect and be stored.
            f.showNormal();
            f.resize(900, 650);
            f.m_showNavigationBar->setChecked(false);
            f.m_showOnTaskBar->setChecked(false);
            f.m_check30Minutes->setChecked(true);
            f.close();
        }
        // The second window is never shown, so the stored size and toggles are applied while it is
        // being built.
        MainWindow g;
        QCOMPARE(g.size(), QSize(900, 650));
        QVERIFY(g.m_navigationBar->isHidden());
        // Only the navigation bar was turned off, and the work bar stays as it was.
        QVERIFY(!g.m_workBar->isHidden());
        QVERIFY(!g.m_showNavigationBar->isChecked());
        QVERIFY(!g.m_showOnTaskBar->isChecked());
        QVERIFY(g.m_check30Minutes->isChecked());
        QVERIFY(!g.m_check5Minutes->isChecked());
    }

    void workMenuByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("shown");
        // The role name is compared case by case: only "User" exactly hides the work menu item,
        // while "user" and "USER" show it.
        QTest::newRow("User") << "User" << false;
        QTest::newRow("user") << "user" << true;
        QTest::newRow("USER") << "USER" << true;
        QTest::newRow("Secretar") << "Secretar" << true;
        QTest::newRow("SYSDBA") << "SYSDBA" << true;
    }
    void workMenuByRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, shown);
        m_dm->roleName = role;
        MainWindow f;
        f.show();
        QCOMPARE(f.m_showWorkBar->isVisible(), shown);
        QVERIFY(!f.m_workBar->isHidden()); // the toolbar keeps its own visibility
    }

    void paramSets_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("ispoln");
        // The lower-case "linkova" still finds employee 77. A login with no employee, and the
        // start-up SYSDBA, give 0.
        QTest::newRow("linked") << "linkova" << 77;
        QTest::newRow("not linked") << "NOBODY" << 0;
        QTest::newRow("start-up login") << "SYSDBA" << 0;
    }
    void paramSets()
    {
        QFETCH(QString, user);
        QFETCH(int, ispoln);
        MainWindow f;
        // The login and limit are changed after construction, so rebuildQueryParameters must be
        // called to pick them up. It also writes the employee id back into the data module.
        m_dm->userName = user;
        m_dm->RecordLimit = 321;
        f.rebuildQueryParameters();
        QCOMPARE(f.m_queryParams.size(), 1);
        QCOMPARE(f.m_queryParams[0].name, QString("Cnt_Grid"));
        QCOMPARE(f.m_queryParams[0].value.toInt(), 321);
        QCOMPARE(f.m_queryParamsWithEmployee.size(), 2);
        QCOMPARE(f.m_queryParamsWithEmployee[0].name, QString("Cnt_Grid"));
        QCOMPARE(f.m_queryParamsWithEmployee[0].value.toInt(), 321);
        QCOMPARE(f.m_queryParamsWithEmployee[1].name, QString("Ispoln"));
        QCOMPARE(f.m_queryParamsWithEmployee[1].value.toInt(), ispoln);
        QCOMPARE(m_dm->userEmployeeId, ispoln);
        QCOMPARE(f.m_queryParamsWithAcquaintance.size(), 2);
        QCOMPARE(f.m_queryParamsWithAcquaintance[1].name, QString("AQCUAINT_TIME"));
        // The acquaintance time is passed as the string "3", not as a number.
        QCOMPARE(f.m_queryParamsWithAcquaintance[1].value.toString(), QString("3"));
        QCOMPARE(f.m_queryParamsWithAcquaintance[1].value.typeId(), QMetaType::QString);
        // The limit goes back to 500, which other tests expect, but only if every check above
        // passed.
        m_dm->RecordLimit = 500;
    }

    void paramSetsFollowEveryConnect()
    {
        MainWindow f;
        // The window starts under SYSDBA, so no employee is linked.
        QCOMPARE(f.m_queryParamsWithEmployee[1].value.toInt(), 0);
        // Another user's connect reopens the shared datasets.
        m_dm->userName = "LINKOVA";
        // Closing and reopening the shared datasets as another login updates the window's
        // parameter sets without any call on the window.
        m_dm->closeDatasets();
        m_dm->openDatasets();
        QCOMPARE(f.m_queryParamsWithEmployee[1].value.toInt(), 77);
        m_dm->userName = "SYSDBA";
        // reopenDatabase also rebuilds the sets, for the login now in the data module.
        f.reopenDatabase();
        QCOMPARE(f.m_queryParamsWithEmployee[1].value.toInt(), 0);
    }

    void rowLimitRebuildsTheSets()
    {
        ScriptedMessages messages;
        // Scripts the input dialog's answer under that prompt.
        messages.expectInput("250", "Количество отображаемых записей");
        MainWindow f;
        f.askRowLimit();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QCOMPARE(m_dm->RecordLimit, 250);
        QCOMPARE(IniFile(ini()).readInteger("BaseSetting", "RecordLimit"), 250);
        // The first entry of every parameter set carries the new limit.
        for (const QueryParameters *set : {&f.m_queryParams, &f.m_queryParamsWithEmployee, &f.m_queryParamsWithAcquaintance})
            QCOMPARE(set->at(0).value.toInt(), 250);
        // The stored key and the limit are reset so later tests start from 500 with nothing
        // stored.
        IniFile(ini()).deleteKey("BaseSetting", "RecordLimit");
        m_dm->RecordLimit = 500;
    }

    // 0 is a limit like any other (the lists fetch none); what is not a whole number of
    // at least 0 is refused; the limit it already has is not written again.
    void rowLimitValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("stored"); // the ini value afterwards, "" when none
        QTest::addColumn<bool>("refused");
        // Blanks around the number are trimmed. Typing the current 500 writes nothing. A refused
        // value keeps 500 and shows the warning.
        QTest::newRow("zero") << "0" << 0 << "0" << false;
        QTest::newRow("blanks around") << " 200 " << 200 << "200" << false;
        QTest::newRow("unchanged") << "500" << 500 << "" << false;
        QTest::newRow("negative") << "-5" << 500 << "" << true;
        QTest::newRow("not a number") << "сто" << 500 << "" << true;
        QTest::newRow("empty") << "" << 500 << "" << true;
    }
    void rowLimitValues()
    {
        QFETCH(QString, typed);
        QFETCH(int, limit);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        m_dm->RecordLimit = 500;
        // The key is deleted first, so "stored" reflects only what this one call wrote.
        IniFile(ini()).deleteKey("BaseSetting", "RecordLimit");
        MainWindow f;
        ScriptedMessages messages;
        messages.expectInput(typed, "Количество отображаемых записей");
        if (refused)
            messages.expect(kv::platform::Messages::Kind::Warning, "Число записей должно быть целым числом не меньше нуля");
        f.askRowLimit();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QCOMPARE(m_dm->RecordLimit, limit);
        // readString gives "" when the key is absent, which is what the rows with nothing written
        // expect.
        QCOMPARE(IniFile(ini()).readString("BaseSetting", "RecordLimit"), stored);
        for (const QueryParameters *set : {&f.m_queryParams, &f.m_queryParamsWithEmployee, &f.m_queryParamsWithAcquaintance})
            QCOMPARE(set->at(0).value.toInt(), limit);
        IniFile(ini()).deleteKey("BaseSetting", "RecordLimit");
        m_dm->RecordLimit = 500;
    }

    void minimisedStaysWithoutTray()
    {
        MainWindow f;
        f.show();
        f.showMinimized();
        // The short wait lets the minimise take effect. With no tray, the window is minimised but
        // not hidden, and restoreFromTray brings it back.
        QTest::qWait(20);
        QVERIFY(!f.isHidden());
        f.restoreFromTray();
        QVERIFY(!f.isMinimized());
    }

    void reopenDatabaseClosesEveryChild()
    {
        ScriptedMessages messages;
        MainWindow f;
        f.show();
        f.openDocumentKinds();
        f.openIncomingJournal();
        f.reopenDatabase();
        // The window list empties at once, but the windows are deleted later, so their slots are
        // waited for.
        QCOMPARE(f.m_windowList->count(), 0);
        QTRY_VERIFY(!MainWindow::listWindow(List::DocumentKinds) && !MainWindow::listWindow(List::IncomingJournal));
        // The shared datasets are active again after the reopen.
        QVERIFY(m_dm->dsVid_Doc->isActive());
        QVERIFY(m_dm->dSet_nav->isActive());
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    // A login that may not read PARAMS: the window still comes up, with the error shown
    // once; a command that fails on it (the About window) shows its error and the
    // program goes on.
    void unreadableParamsAndFailingCommands()
    {
        m_dm->disconnectDb();
        m_dm->setBeforeConnect([](kv::data::DataModule &dm) {
            dm.userName = "NOBODY";
            dm.roleName = "User";
            dm.connectParams().user = "NOBODY";
            dm.connectParams().password.clear();
            dm.connectParams().role.clear();
        });
        m_dm->connectDb();
        const auto back = qScopeGuard([this] {
            m_dm->disconnectDb();
            m_dm->resetBeforeConnect();
            m_dm->connectDb();
            m_dm->openDatasets();
        });
        ScriptedMessages messages;
        // This error must come while the window is built and shown, and clean() is checked right
        // after.
        messages.expect(kv::platform::Messages::Kind::Error, "PARAMS");
        MainWindow f;
        f.show();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(f.isVisible());
        QCOMPARE(f.windowTitle(), QString("Корвест (Lite version)"));
        // The window still comes up with its single row-limit parameter.
        QCOMPARE(f.m_queryParams.size(), 1);

        // The earlier script is cleared before the About window's error is expected.
        messages.clear();
        messages.expect(kv::platform::Messages::Kind::Error, "SQL код ошибки - ");
        QAction *about = f.findChild<QAction *>("TBXItemAbout");
        QVERIFY(about);
        // Under this login, About ends in an SQL error message, and the main window stays visible
        // afterwards.
        about->trigger();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(f.isVisible());
    }

    // The data module is destroyed at the end of the run instead of with the test object.
    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
