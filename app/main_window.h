#pragma once
#include "main_frame.h"
#include "navigator/param_query.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;
class TfParent_Spisok;
class TNav_List;

// The program's main window: the frame of the child windows with the menus, the two
// toolbars, the list of open windows, the status bar and the openers of every list.
class TForm1 : public QMainWindow, public kv::app::MainFrame {
    Q_OBJECT
public:
    // The lists and books the main window opens, one window of each at most.
    enum class List {
        Spisok,
        Spisok_Vxod_Ispoln,
        Spisok_Vxod_Move,
        Spisok_Vxod_Dop_Kontrol,
        Spisok_Isxod,
        Spisok_Korresp_File,
        Spisok_Vxod_All_Kontrol,
        Jurnal_Vxod,
        Jurnal_Isxod,
        Jurnal_Aqcuaint,
        Sp_Vid_Doc,
        Sp_Ispoln,
        Sp_Adresat,
        Sp_Vid_Post,
        Sp_Mark,
        Sp_Podrazdelen,
        Sp_Nomenklature,
        Sp_Delo,
        Sp_Dolgnost,
    };
    static constexpr int ListCount = 19;

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;
    QMdiArea *mdiArea() const { return m_mdi; }

    // ---- child windows
    QMdiSubWindow *addChildWindow(QWidget *w) override;
    void closeChildWindow(QWidget *w) override;
    void childActivated(QWidget *w) override;

    // ---- parameter sets handed to the navigators; rebuilt in place, so a navigator
    // that keeps a reference sees a new row limit or employee.
    TParamQueryList Param_Query;  // Cnt_Grid
    TParamQueryList Param_Query2; // Cnt_Grid, Ispoln
    TParamQueryList Param_Query3; // Cnt_Grid, AQCUAINT_TIME
    void SetParam_Query();
    TNav_List *Nav_List() const { return m_navList; }

    // ---- openers; each raises on a failing navigator
    TfParent_Spisok *openList(List list);
    TfParent_Spisok *Show_Spisok() { return openList(List::Spisok); }
    TfParent_Spisok *Show_Spisok_Vxod_Ispoln() { return openList(List::Spisok_Vxod_Ispoln); }
    TfParent_Spisok *Show_Spisok_Vxod_Move() { return openList(List::Spisok_Vxod_Move); }
    TfParent_Spisok *Show_Spisok_Vxod_Dop_Kontrol() { return openList(List::Spisok_Vxod_Dop_Kontrol); }
    TfParent_Spisok *Show_Spisok_Isxod() { return openList(List::Spisok_Isxod); }
    TfParent_Spisok *Show_Spisok_Korresp_File() { return openList(List::Spisok_Korresp_File); }
    TfParent_Spisok *Show_Spisok_Vxod_All_Kontrol() { return openList(List::Spisok_Vxod_All_Kontrol); }
    TfParent_Spisok *Show_Jurnal_Vxod() { return openList(List::Jurnal_Vxod); }
    TfParent_Spisok *Show_Jurnal_Isxod() { return openList(List::Jurnal_Isxod); }
    TfParent_Spisok *Show_Jurnal_Aqcuaint() { return openList(List::Jurnal_Aqcuaint); }
    TfParent_Spisok *Show_Sp_Vid_Doc() { return openList(List::Sp_Vid_Doc); }
    TfParent_Spisok *Show_Sp_Ispoln() { return openList(List::Sp_Ispoln); }
    TfParent_Spisok *Show_Sp_Adresat() { return openList(List::Sp_Adresat); }
    TfParent_Spisok *Show_Sp_Vid_Post() { return openList(List::Sp_Vid_Post); }
    TfParent_Spisok *Show_Sp_Mark() { return openList(List::Sp_Mark); }
    TfParent_Spisok *Show_Sp_Podrazdelen() { return openList(List::Sp_Podrazdelen); }
    TfParent_Spisok *Show_Sp_Nomenklature() { return openList(List::Sp_Nomenklature); }
    TfParent_Spisok *Show_Sp_Delo() { return openList(List::Sp_Delo); }
    TfParent_Spisok *Show_Sp_Dolgnost() { return openList(List::Sp_Dolgnost); }
    // The window of a kind while it exists.
    static TfParent_Spisok *listWindow(List list);

    // ---- the role menu window, made by its own module through this factory
    using MenuFactory = std::function<QWidget *(TForm1 &frame)>;
    static void setMenuFactory(MenuFactory factory);
    QPointer<QWidget> fMenu;
    void Show_Menu();

    // ---- window list: the entries are the windows themselves, the caption is only shown
    QComboBox *tbcbiListForms;
    QList<QWidget *> openWindows() const;
    void selectWindow(int index);
    void TBXItemPrevClick();
    void TBXItemNextClick();
    // The close-window command on the entry shown in the list.
    void TBXItemCloseClick();

    // ---- view and database
    void TBXItemReopenClick();
    void Show_Cnt_Grid();
    void restoreFromTray();

    // ---- controls
    QToolBar *TBXToolbar2, *TBXToolbar3;
    QAction *TBXItemWorkBar, *TBXItemNavBar;
    QAction *TBXItemPrev, *TBXItemNext, *TBXItemClose, *TBXItemMenu;
    QMenu *mWindow, *pmInfo_NewDoc;
    QAction *N5_1, *N5_2, *N5_3, *N5_4, *N5_5, *N_TaskBar;
    QLabel *sbYear, *sbVersion;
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
    void buildToolbars();
    void buildStatusBar();
    void loadLayout();
    void storeLayout();
    void writeMainMenu();
    QString iniPath() const;
    int entryOf(const QWidget *w) const;
    void removeEntry(const QWidget *w);
    void showChild(QWidget *w);
    void closeEntry(int index);
    void fillWindowMenu();
    // Runs a command of the menus; an error goes to the error box.
    void run(const std::function<void()> &command);
    const TParamQueryList &paramSet(int set) const;

    QMdiArea *m_mdi;
    TNav_List *m_navList;
    int m_year = 0;
    int m_menuWindowState = 0;
    bool m_menuVisible = false;
    bool m_settingParams = false;
    bool m_shown = false;
    bool m_closing = false;
};
