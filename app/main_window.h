#pragma once
#include "main_frame.h"
#include "navigator/query_parameters.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class BalloonSink;
class DocumentNotifications;
class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QToolButton;
class ListWindow;
class ValuePickers;

// The program's main window: the frame of the child windows with the menus, the two
// toolbars, the list of open windows, the status bar and the openers of every list.
class MainWindow : public QMainWindow, public kv::windows::MainFrame {
    Q_OBJECT
public:
    // The lists and books the main window opens, one window of each at most.
    enum class List {
        CardIndex,
        IncomingList,
        IncomingStateList,
        IncomingExtraControlList,
        OutgoingList,
        ElectronicCopiesList,
        DeadlinesList,
        IncomingJournal,
        OutgoingJournal,
        AcquaintanceJournal,
        DocumentKinds,
        Employees,
        Addressees,
        CorrespondenceKinds,
        Marks,
        Departments,
        NomenclatureNumbers,
        CaseFiles,
        Positions,
        ChangeHistory,
    };
    static constexpr int kListCount = 20;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
    QMdiArea *mdiArea() const { return m_mdi; }

    // ---- child windows
    QMdiSubWindow *addChildWindow(QWidget *w) override;
    void closeChildWindow(QWidget *w) override;
    void childActivated(QWidget *w) override;

    // ---- parameter sets handed to the navigators; rebuilt in place, so a navigator
    // that keeps a reference sees a new row limit or employee.
    QueryParameters m_queryParams;  // Cnt_Grid
    QueryParameters m_queryParamsWithEmployee; // Cnt_Grid, Ispoln
    QueryParameters m_queryParamsWithAcquaintance; // Cnt_Grid, AQCUAINT_TIME
    void rebuildQueryParameters();
    ValuePickers *valuePickers() const { return m_navList; }

    // ---- openers; each raises on a failing navigator
    ListWindow *openList(List list);
    // The window of the kind shown with its navigator, its query not run yet.
    ListWindow *prepareList(List list);
    ListWindow *openCardIndex() { return openList(List::CardIndex); }
    ListWindow *openIncomingList() { return openList(List::IncomingList); }
    ListWindow *openIncomingStateList() { return openList(List::IncomingStateList); }
    ListWindow *openIncomingExtraControlList() { return openList(List::IncomingExtraControlList); }
    ListWindow *openOutgoingList() { return openList(List::OutgoingList); }
    ListWindow *openElectronicCopiesList() { return openList(List::ElectronicCopiesList); }
    ListWindow *openDeadlinesList() { return openList(List::DeadlinesList); }
    ListWindow *openIncomingJournal() { return openList(List::IncomingJournal); }
    ListWindow *openOutgoingJournal() { return openList(List::OutgoingJournal); }
    ListWindow *openAcquaintanceJournal() { return openList(List::AcquaintanceJournal); }
    ListWindow *openDocumentKinds() { return openList(List::DocumentKinds); }
    ListWindow *openEmployees() { return openList(List::Employees); }
    ListWindow *openAddressees() { return openList(List::Addressees); }
    ListWindow *openCorrespondenceKinds() { return openList(List::CorrespondenceKinds); }
    ListWindow *openMarks() { return openList(List::Marks); }
    ListWindow *openDepartments() { return openList(List::Departments); }
    ListWindow *openNomenclatureNumbers() { return openList(List::NomenclatureNumbers); }
    ListWindow *openCaseFiles() { return openList(List::CaseFiles); }
    ListWindow *openPositions() { return openList(List::Positions); }
    // The journal of changes (administrators only, checked here), all of it or one document's.
    ListWindow *openChangeHistory();
    void openDocumentHistory(int documentKey);
    // The window of a kind while it exists.
    static ListWindow *listWindow(List list);
    // The nomenclature tree and the organisation structure: created once, the tree read
    // again each time the window is shown.
    QWidget *openNomenclature();
    QWidget *openStructure();
    // The control of execution window; kind 0 "Текущий", 1 "Предварительный" opens its
    // settings with that kind and runs the selection (-1: only shows the window).
    QWidget *openControl(int kind = -1);
    // A document of the control window on the card: the card index is run on its key and
    // the card opens only when the index stands on that very document.
    bool openDocumentFromControl(int id);
    // The list of outgoing documents run on one document's key.
    void showOutgoingDocument(int id);
    // The administrator's calendar of days off.
    QWidget *openNonWorkingDays();
    // The register window for incoming (0) or outgoing (1) documents, with today's date;
    // `select` runs the selection at once.
    QWidget *openRegisters(int kind, bool select);

    // ---- the role menu window; a test may put another window in its place (an empty
    // factory: the role menu itself)
    using MenuFactory = std::function<QWidget *(MainWindow &frame)>;
    static void setMenuFactory(MenuFactory factory);
    QPointer<QWidget> m_roleMenu;
    void showRoleMenu();

    // ---- window list: the entries are the windows themselves, the caption is only shown
    QComboBox *m_windowList;
    QList<QWidget *> openWindows() const;
    void selectWindow(int index);
    void previousWindow();
    void nextWindow();
    // The close-window command on the entry shown in the list.
    void closeListedWindow();

    // ---- the registration card: a new document, a stored one by its key
    void newDocument();
    void openDocument(int id);
    QAction *m_newDocument, *m_editIncomingCounter, *m_editOutgoingCounter;
    QAction *m_registerLetter, *m_openMail; // "Регистрация из письма…", "Почта"

    // ---- help: the contents (HELP row 5) and the About window
    static constexpr int kContentsHelpKey = 5;
    void showContents();
    void showAbout();

    // ---- view and database
    void reopenDatabase();
    void askRowLimit();
    void restoreFromTray();

    // ---- tray and notifications
    QSystemTrayIcon *m_trayIcon;
    DocumentNotifications *m_notifications;
    // The period of the ticked item: off, 5, 15, 30 or 60 minutes, in milliseconds.
    int notificationPeriod() const;
    void applyNotificationPeriod();

    // ---- controls
    QToolBar *m_workBar, *m_navigationBar;
    QAction *m_showWorkBar, *m_showNavigationBar;
    QAction *m_previousWindow, *m_nextWindow, *m_closeWindow, *m_openRoleMenu;
    QMenu *m_windowMenu, *m_notificationMenu;
    QAction *m_checkOff, *m_check5Minutes, *m_check15Minutes, *m_check30Minutes, *m_checkHourly, *m_showOnTaskBar;
    QLabel *m_yearPanel, *m_versionPanel;
    int currentYear() const { return m_year; }
    // Values of section MainMenu read when the window was shown.
    int menuWindowState() const { return m_menuWindowState; }
    bool menuVisible() const { return m_menuVisible; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    // The card index and the outgoing list ask the main window for the card.
    void connectDocumentCommands(ListWindow *w);
    void buildToolbars();
    void buildStatusBar();
    void loadLayout();
    void storeLayout();
    void writeMainMenu();
    QString iniPath() const;
    int entryOf(const QWidget *w) const;
    // The child window that was active when w was opened: where the work goes back to
    // when w closes.
    void rememberOpener(QWidget *w, QWidget *opener);
    QWidget *activeChild() const;
    QHash<const QWidget *, QPointer<QWidget>> m_openedFrom;
    void removeEntry(const QWidget *w);
    void showChild(QWidget *w);
    void closeEntry(int index);
    void fillWindowMenu();
    // Runs a command of the menus; an error goes to the error box.
    void run(const std::function<void()> &command);
    const QueryParameters &paramSet(int set) const;

    QMdiArea *m_mdi;
    ValuePickers *m_navList;
    std::unique_ptr<BalloonSink> m_balloons;
    int m_year = 0;
    int m_menuWindowState = 0;
    bool m_menuVisible = false;
    bool m_settingParams = false;
    bool m_shown = false;
    bool m_closing = false;
};
