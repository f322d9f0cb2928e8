#include "main_window.h"
#include "list_setup.h"

#include "about_window.h"

#include "acquaintance_journal.h"
#include "addressees_book.h"
#include "book_pickers.h"
#include "card_index.h"
#include "case_files_book.h"
#include "core/dm.h"
#include "core/workstation.h"
#include "correspondence_kinds_book.h"
#include "data_grid.h"
#include "deadlines_list.h"
#include "departments_book.h"
#include "document_kinds_book.h"
#include "electronic_copies_list.h"
#include "employees_book.h"
#include "incoming_extra_control_list.h"
#include "incoming_journal.h"
#include "incoming_list.h"
#include "incoming_state_list.h"
#include "marks_book.h"
#include "nav_list.h"
#include "navigator/navigator.h"
#include "nomenclature_numbers_book.h"
#include "outgoing_journal.h"
#include "outgoing_list.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "positions_book.h"
#include "wait_cursor.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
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
using kv::data::TDM;
using kv::data::TDMCatalogue;
using kv::platform::IniFile;
using kv::platform::Messages;

namespace {

const QString kMainForm = QStringLiteral("Main_Form");
const QString kMainMenu = QStringLiteral("MainMenu");
const QString kNavError = QStringLiteral("Ошибка создания объекта (Навигатор)! Повторите действие.");

TForm1::MenuFactory g_menuFactory;

// The single-instance slot of one kind of list window.
struct ListSlot {
    TfParent_Spisok *(*get)();
    TfParent_Spisok *(*create)(QWidget *owner);
    void (*clear)();
};

template <class W, kv::app::Slot<W> &S>
constexpr ListSlot slotOf()
{
    return {[]() -> TfParent_Spisok * { return S.data(); },
            [](QWidget *owner) -> TfParent_Spisok * {
                S = new W(owner, true);
                return S.data();
            },
            [] { S.clear(); }};
}

enum ParamSet { Params1, Params2, Params3 };

// What an opener does once the navigator is there.
enum class Finish {
    A,  // run the query, show the window
    AF, // A, then tick the filter box when the dataset is filtered
    B,  // updates locked; show, F, navigator page, run the query
    C,  // show, navigator page; no query
};

struct ListOpener {
    ListSlot slot;
    int setNavId;
    const char *key;
    const char *submenu;
    const char *dataSource;
    Dataset *TDMCatalogue::*dataset;
    ParamSet params;
    Finish finish;
};

// One row per TForm1::List, in its order.
const ListOpener kOpeners[TForm1::ListCount] = {
    {slotOf<TSpisok, Spisok>(), 1, "1001\\", "NavSubmenuItem_ALL", "DataSource17", &TDMCatalogue::dsSpisok_all_post,
     Params1, Finish::B},
    {slotOf<TSpisok_Vxod, Spisok_Vxod>(), 2, "1002\\", "NavSubmenuItem_SPISOK_VXOD", "DataSource15",
     &TDMCatalogue::dsSpisok_Vxod_Post, Params1, Finish::C},
    {slotOf<TSpisok_Vxod_Move, Spisok_Vxod_Move>(), 3, "1003\\", "NavSubmenuItem_SPISOK_VXOD2", "dsSpisok_Vxod_Post2",
     &TDMCatalogue::dSpisok_Vxod_Post2, Params1, Finish::C},
    {slotOf<TSpisok_Vxod_Dop_Kontrol, Spisok_Vxod_Dop_Kontrol>(), 4, "1004\\", "NavSubmenuItem_SPISOK_VXOD3",
     "dsSpisok_Vxod_Post3", &TDMCatalogue::dSpisok_Vxod_Post3, Params1, Finish::C},
    {slotOf<TSpisok_Isxod, Spisok_Isxod>(), 5, "1005\\", "NavSubmenuItem_SPISOK_ISXOD", "DataSource16",
     &TDMCatalogue::dsSpisok_Isxod_Post, Params1, Finish::C},
    {slotOf<TfSpisok_Korresp_File, fSpisok_Korresp_File>(), 18, "1018\\", "NavSubmenuItem_SPISOK_KORRESP_FILE",
     "dsSpisok_Korresp_File", &TDMCatalogue::dSpisok_Korresp_File, Params1, Finish::C},
    {slotOf<TfSpisok_Kontrol_All, fSpisok_Kontrol_All>(), 19, "1019\\", "NavSubmenuItem_Spisok_Kontrol_All",
     "dsSpisok_Kontrol_All", &TDMCatalogue::dSpisok_Kontrol_All, Params1, Finish::C},
    {slotOf<TfJurnal_Vxod, fJurnal_Vxod>(), 14, "1014\\", "NavSubmenuItem_Jurnal_VXOD", "dsJurnal_Vxod",
     &TDMCatalogue::dJurnal_Vxod, Params2, Finish::AF},
    {slotOf<TfJurnal_Isxod, fJurnal_Isxod>(), 15, "1015\\", "NavSubmenuItem_Jurnal_ISXOD", "dsJurnal_Isxod",
     &TDMCatalogue::dJurnal_Isxod, Params2, Finish::AF},
    {slotOf<TFJurnal_Aqcuaint, FJurnal_Aqcuaint>(), 16, "1016\\", "NavSubmenuItem_Jurnal_Aqcuant",
     "dsJurnal_Aqcuaint", &TDMCatalogue::dJurnal_Aqcuaint, Params3, Finish::AF},
    {slotOf<TForm5, Form5>(), 6, "1007\\", "NavSubmenuItem_Vid_Doc", "DataSource9", &TDMCatalogue::dsVid_Doc, Params1,
     Finish::A},
    {slotOf<TForm6, Form6>(), 7, "1008\\", "NavSubmenuItem_Sp_Ispoln", "DataSource5", &TDMCatalogue::dsSp_Ispoln,
     Params1, Finish::A},
    {slotOf<TForm7, Form7>(), 8, "1006\\", "NavSubmenuItem_Sp_Adresat", "DataSource10", &TDMCatalogue::dsSp_Adresat,
     Params1, Finish::A},
    {slotOf<TForm4, Form4>(), 9, "1010\\", "NavSubmenuItem_Vid_Post", "DataSource8", &TDMCatalogue::dsVid_post, Params1,
     Finish::A},
    {slotOf<TForm29, Form29>(), 10, "1009\\", "NavSubmenuItem_Sp_Mark", "DataSource13", &TDMCatalogue::dsSp_Mark,
     Params1, Finish::A},
    {slotOf<TfSp_Podrazdelen, fSp_Podrazdelen>(), 11, "1011\\", "NavSubmenuItem_Sp_Podrazdelen", "dsSp_Podrazdelen",
     &TDMCatalogue::dSp_Podrazdelen, Params1, Finish::A},
    {slotOf<TfSp_Nomenklature, fSp_Nomenklature>(), 12, "1012\\", "NavSubmenuItem_Sp_Nomenklature",
     "dsSp_Nomenklature", &TDMCatalogue::dSp_Nomenklature, Params1, Finish::A},
    {slotOf<TfSp_Delo, fSp_Delo>(), 13, "1013\\", "NavSubmenuItem_Sp_Delo", "dsSp_Delo", &TDMCatalogue::dSp_Delo,
     Params1, Finish::A},
    {slotOf<TfSp_Dolgnost, fSp_Dolgnost>(), 17, "1017\\", "NavSubmenuItem_Sp_Dolgnost", "dsSp_Dolgnost",
     &TDMCatalogue::dSp_Dolgnost, Params1, Finish::A},
};

QWidget *windowOf(const QComboBox *list, int index)
{
    return reinterpret_cast<QWidget *>(list->itemData(index).value<quintptr>());
}

QMdiSubWindow *subWindowOf(QWidget *w)
{
    return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
}

// Locks the painting of a window for a scope.
class UpdatesLock {
public:
    explicit UpdatesLock(QWidget *w) { lock(w); }
    ~UpdatesLock()
    {
        for (const QPointer<QWidget> &w : m_locked)
            if (w)
                w->setUpdatesEnabled(true);
    }
    void lock(QWidget *w)
    {
        if (w && w->updatesEnabled()) {
            w->setUpdatesEnabled(false);
            m_locked << w;
        }
    }

private:
    QList<QPointer<QWidget>> m_locked;
};

} // namespace

// ---------------------------------------------------------------------------
// creation

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Корвест (Lite version)"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdi);
    setMinimumSize(800, 580);
    setMaximumSize(1280, 1024);
    resize(1024, 700);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    buildMenus();
    buildToolbars();
    buildStatusBar();
    fillWindowMenu();
    m_navList = new TNav_List(this);
    books::installBookPickers(*m_navList, &Param_Query);
    kv::app::MainFrame::setInstance(this);

    // 1. The stored layout and ticks; written again only when the window closes.
    loadLayout();
    auto *dm = TDM::instance();
    // 2. The caption.
    if (dm && dm->connected())
        setWindowTitle(dm->qFind_Params(QStringLiteral("Name_Prog_Title")));
    // 3. The year; the work menu item is not for plain users.
    m_year = QDate::currentDate().year();
    if (dm && dm->Role_User == QLatin1String("User"))
        TBXItemWorkBar->setVisible(false);
    // 4. Status bar.
    sbYear->setText(QStringLiteral("Актуальный год ведения корреспонденции: ") + QString::number(m_year) +
                    QStringLiteral(" год"));
    sbVersion->setText(QStringLiteral("Version 3.4.5"));
    // 6. The parameter sets, now and after every connect (each connect reopens the parameters).
    if (dm && dm->connected())
        SetParam_Query();
    if (dm)
        connect(dm->dParams, &Dataset::afterOpen, this, [this] {
            if (!m_settingParams)
                run([this] { SetParam_Query(); });
        });
}

TForm1::~TForm1()
{
    // The children go while the window list they leave still exists.
    delete m_mdi;
    if (kv::app::MainFrame::instance() == this)
        kv::app::MainFrame::setInstance(nullptr);
}

void TForm1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("TBXToolbar1"));

    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    TBXItemMenu = file->addAction(QStringLiteral("Главное меню"), this, [this] { run([this] { Show_Menu(); }); });
    TBXItemMenu->setObjectName(QStringLiteral("TBXItemMainMenu"));
    file->addSeparator();
    file->addAction(QStringLiteral("Выход"), this, &QWidget::close)->setObjectName(QStringLiteral("TBXItemExit"));

    QMenu *view = bar->addMenu(QStringLiteral("Вид"));
    QMenu *bars = view->addMenu(QStringLiteral("Панели инструментов"));
    TBXItemWorkBar = bars->addAction(QStringLiteral("Рабочее меню"));
    TBXItemNavBar = bars->addAction(QStringLiteral("Навигационная панель"));
    view->addSeparator();
    view->addAction(QStringLiteral("Количество отображаемых записей в картотеке"), this,
                    [this] { run([this] { Show_Cnt_Grid(); }); })
        ->setObjectName(QStringLiteral("TBXItemCntGrid"));
    view->addAction(QStringLiteral("Выполнить повторное открытие БД "), this,
                    [this] { run([this] { TBXItemReopenClick(); }); })
        ->setObjectName(QStringLiteral("TBXItemReopen"));

    mWindow = bar->addMenu(QStringLiteral("Окно"));
    connect(mWindow, &QMenu::aboutToShow, this, &TForm1::fillWindowMenu);

    QMenu *help = bar->addMenu(QStringLiteral("Помощь"));
    help->addAction(QStringLiteral("Содержание"))->setObjectName(QStringLiteral("TBXItemContents"));
    QAction *about = help->addAction(QStringLiteral("О программе"));
    about->setObjectName(QStringLiteral("TBXItemAbout"));
    connect(about, &QAction::triggered, this, [this] {
        TForm22 w(this);
        w.exec();
    });

    // The tray menu's settings; the notifications themselves hang on them later.
    pmInfo_NewDoc = new QMenu(this);
    pmInfo_NewDoc->setObjectName(QStringLiteral("pmInfo_NewDoc"));
    pmInfo_NewDoc->addAction(QStringLiteral("Открыть журнал"), this, [this] {
        restoreFromTray();
        run([this] { Show_Jurnal_Vxod(); });
    });
    pmInfo_NewDoc->addSeparator();
    QMenu *period = pmInfo_NewDoc->addMenu(QStringLiteral("Настройки"))->addMenu(QStringLiteral("Период оповещения"));
    auto *periods = new QActionGroup(this);
    auto periodItem = [&](const char *name, const QString &text) {
        QAction *a = period->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        periods->addAction(a);
        return a;
    };
    N5_1 = periodItem("N5_1", QStringLiteral("Отключить"));
    N5_2 = periodItem("N5_2", QStringLiteral("5 мин."));
    N5_3 = periodItem("N5_3", QStringLiteral("15 мин."));
    N5_4 = periodItem("N5_4", QStringLiteral("30 мин."));
    N5_5 = periodItem("N5_5", QStringLiteral("1 час"));
    N5_2->setChecked(true);
    N_TaskBar = pmInfo_NewDoc->addAction(QStringLiteral("Показывать на панели задач"));
    N_TaskBar->setObjectName(QStringLiteral("N_TaskBar"));
    N_TaskBar->setCheckable(true);
    N_TaskBar->setChecked(true);
    connect(N_TaskBar, &QAction::triggered, this, [this](bool on) {
        if (on)
            restoreFromTray();
        else if (QSystemTrayIcon::isSystemTrayAvailable())
            hide();
    });
}

void TForm1::fillWindowMenu()
{
    mWindow->clear();
    for (int i = 0; i < tbcbiListForms->count(); ++i) {
        QAction *a = mWindow->addAction(tbcbiListForms->itemText(i), this, [this, i] { selectWindow(i); });
        a->setCheckable(true);
        a->setChecked(i == tbcbiListForms->currentIndex());
    }
    mWindow->addSeparator();
    mWindow->addAction(QStringLiteral("Каскадом"), m_mdi, &QMdiArea::cascadeSubWindows);
    mWindow->addAction(QStringLiteral("Заголовки"), m_mdi, &QMdiArea::tileSubWindows);
    mWindow->addAction(QStringLiteral("Закрыть текущее окно"), this, [this] { run([this] { TBXItemCloseClick(); }); });
}

void TForm1::buildToolbars()
{
    QStyle *st = style();

    TBXToolbar2 = addToolBar(QStringLiteral("Рабочее меню"));
    TBXToolbar2->setObjectName(QStringLiteral("TBXToolbar2"));
    auto dropDown = [&](const char *name, QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QToolButton(TBXToolbar2);
        b->setObjectName(QLatin1String(name));
        b->setIcon(st->standardIcon(icon));
        b->setToolTip(hint);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMenu(new QMenu(b));
        TBXToolbar2->addWidget(b);
        return b;
    };
    QToolButton *cards = dropDown("TBXSubmenuSpisok", QStyle::SP_FileDialogDetailedView,
                                  QStringLiteral("Картотека документов (регистрация нового док-та)"));
    connect(cards, &QToolButton::clicked, this, [this] { run([this] { Show_Spisok(); }); });
    cards->menu()->addAction(QStringLiteral("Общая картотека"), this, [this] { run([this] { Show_Spisok(); }); });
    cards->menu()->addAction(QStringLiteral("Входящие документы"), this,
                             [this] { run([this] { Show_Spisok_Vxod_Ispoln(); }); });
    cards->menu()->addAction(QStringLiteral("Исходящие документы"), this,
                             [this] { run([this] { Show_Spisok_Isxod(); }); });
    // The control and register windows attach to these buttons when they are built.
    QToolButton *control = dropDown("TBXSubmenuKontrol", QStyle::SP_MessageBoxWarning,
                                    QStringLiteral("Контроль за исполнением документов"));
    control->menu()->addAction(QStringLiteral("Текущий контроль"));
    control->menu()->addAction(QStringLiteral("Предварительный"));
    QToolButton *registers =
        dropDown("TBXSubmenuReestr", QStyle::SP_DialogSaveButton, QStringLiteral("Печать реестров документов"));
    registers->menu()->addAction(QStringLiteral("Входящие"));
    registers->menu()->addAction(QStringLiteral("Исходящие"));
    QAction *about = TBXToolbar2->addAction(st->standardIcon(QStyle::SP_MessageBoxInformation), QString());
    about->setObjectName(QStringLiteral("TBXItemInfo"));
    about->setToolTip(QStringLiteral("Справка о программе"));

    TBXToolbar3 = addToolBar(QStringLiteral("Навигационная панель"));
    TBXToolbar3->setObjectName(QStringLiteral("TBXToolbar3"));
    TBXToolbar3->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto navButton = [&](const char *name, QStyle::StandardPixmap icon, const QString &text) {
        QAction *a = TBXToolbar3->addAction(st->standardIcon(icon), text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QAction *menuButton = navButton("TBXItemMenuNav", QStyle::SP_DirHomeIcon, QStringLiteral("Глав.\nменю"));
    connect(menuButton, &QAction::triggered, this, [this] { run([this] { Show_Menu(); }); });
    TBXItemPrev = navButton("TBXItemPrev", QStyle::SP_ArrowBack, QStringLiteral("Пред.\nокно"));
    connect(TBXItemPrev, &QAction::triggered, this, [this] { run([this] { TBXItemPrevClick(); }); });
    TBXItemNext = navButton("TBXItemNext", QStyle::SP_ArrowForward, QStringLiteral("След.\nокно"));
    connect(TBXItemNext, &QAction::triggered, this, [this] { run([this] { TBXItemNextClick(); }); });
    TBXItemClose = navButton("TBXItemClose", QStyle::SP_DialogCloseButton, QStringLiteral("Закрыть\nокно"));
    connect(TBXItemClose, &QAction::triggered, this, [this] { run([this] { TBXItemCloseClick(); }); });
    tbcbiListForms = new QComboBox(TBXToolbar3);
    tbcbiListForms->setObjectName(QStringLiteral("tbcbiListForms"));
    tbcbiListForms->setEditable(false);
    tbcbiListForms->setFixedWidth(364);
    TBXToolbar3->addWidget(tbcbiListForms);
    connect(tbcbiListForms, &QComboBox::activated, this, [this](int i) { run([this, i] { selectWindow(i); }); });
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub)
            childActivated(sub->widget());
    });

    // The view menu's ticks follow the toolbars.
    for (auto [item, bar] : {std::pair{TBXItemWorkBar, TBXToolbar2}, std::pair{TBXItemNavBar, TBXToolbar3}}) {
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::toggled, bar, &QWidget::setVisible);
        connect(bar, &QToolBar::visibilityChanged, item, [this, item = item, bar = bar](bool) {
            if (!isMinimized() && isVisible())
                item->setChecked(!bar->isHidden());
        });
    }
}

void TForm1::buildStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    sbYear = new QLabel(sb);
    sbYear->setObjectName(QStringLiteral("Panel0"));
    sbYear->setFixedWidth(350);
    sbVersion = new QLabel(sb);
    sbVersion->setObjectName(QStringLiteral("Panel1"));
    sbVersion->setFixedWidth(100);
    sb->addWidget(sbYear);
    sb->addWidget(sbVersion);
}

// ---------------------------------------------------------------------------
// stored layout

QString TForm1::iniPath() const
{
    const auto *dm = TDM::instance();
    const QString local = dm ? dm->LocalDataPath : kv::data::WorkstationSettings::load().localDataPath;
    return kv::data::WorkstationSettings::setupIniPath(local);
}

void TForm1::loadLayout()
{
    const IniFile ini(iniPath());
    if (!ini.hasSection(kMainForm))
        return;
    const QRect g = geometry();
    resize(ini.readInteger(kMainForm, QStringLiteral("Width"), g.width()),
           ini.readInteger(kMainForm, QStringLiteral("Height"), g.height()));
    move(ini.readInteger(kMainForm, QStringLiteral("Left"), g.x()), ini.readInteger(kMainForm, QStringLiteral("Top"), g.y()));
    for (QAction *a : {N5_1, N5_2, N5_3, N5_4, N5_5, N_TaskBar})
        a->setChecked(ini.readBool(kMainForm, a->objectName() + QStringLiteral(".Checked"), a->isChecked()));
    TBXToolbar2->setVisible(ini.readBool(kMainForm, QStringLiteral("TBXToolbar2.Visible"), true));
    TBXToolbar3->setVisible(ini.readBool(kMainForm, QStringLiteral("TBXToolbar3.Visible"), true));
    TBXItemWorkBar->setChecked(!TBXToolbar2->isHidden());
    TBXItemNavBar->setChecked(!TBXToolbar3->isHidden());
}

void TForm1::storeLayout()
{
    IniFile ini(iniPath());
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.writeInteger(kMainForm, QStringLiteral("Height"), g.height());
    ini.writeInteger(kMainForm, QStringLiteral("Left"), g.x());
    ini.writeInteger(kMainForm, QStringLiteral("Top"), g.y());
    ini.writeInteger(kMainForm, QStringLiteral("Width"), g.width());
    for (QAction *a : {N5_1, N5_2, N5_3, N5_4, N5_5, N_TaskBar})
        ini.writeBool(kMainForm, a->objectName() + QStringLiteral(".Checked"), a->isChecked());
    ini.writeBool(kMainForm, QStringLiteral("TBXToolbar2.Visible"), !TBXToolbar2->isHidden());
    ini.writeBool(kMainForm, QStringLiteral("TBXToolbar3.Visible"), !TBXToolbar3->isHidden());
}

void TForm1::writeMainMenu()
{
    int state = 0;
    QMdiSubWindow *sub = m_mdi->currentSubWindow();
    if (!sub && tbcbiListForms->currentIndex() >= 0)
        sub = subWindowOf(windowOf(tbcbiListForms, tbcbiListForms->currentIndex()));
    if (sub)
        state = sub->isMinimized() ? 1 : sub->isMaximized() ? 2 : 0;
    IniFile ini(iniPath());
    ini.writeString(kMainMenu, QStringLiteral("Visible"), fMenu ? QStringLiteral("-1") : QStringLiteral("0"));
    ini.writeInteger(kMainMenu, QStringLiteral("WindowState"), state);
}

// ---------------------------------------------------------------------------
// show, close, minimise

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const IniFile ini(iniPath());
    m_menuWindowState = ini.readInteger(kMainMenu, QStringLiteral("WindowState"), 0);
    m_menuVisible = ini.readBool(kMainMenu, QStringLiteral("Visible"), false);
    if (m_menuVisible && tbcbiListForms->count() == 0)
        run([this] { Show_Menu(); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        writeMainMenu();
        storeLayout();
        // The children go last first, each through the close-window command.
        while (tbcbiListForms->count() > 0) {
            const int last = tbcbiListForms->count() - 1;
            tbcbiListForms->setCurrentIndex(last);
            if (QWidget *w = windowOf(tbcbiListForms, last))
                w->setFocus();
            run([this] { TBXItemCloseClick(); });
            QApplication::processEvents();
        }
    }
    event->accept();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimised to the tray unless the task bar keeps its button; never where no tray
    // could bring the window back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !N_TaskBar->isChecked() &&
        QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, [this] { hide(); });
}

void TForm1::restoreFromTray()
{
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------
// window list

QMdiSubWindow *TForm1::addChildWindow(QWidget *w)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    tbcbiListForms->addItem(w->windowTitle(), QVariant::fromValue(reinterpret_cast<quintptr>(w)));
    connect(w, &QObject::destroyed, this, [this](QObject *o) { removeEntry(static_cast<QWidget *>(o)); });
    w->installEventFilter(this);
    return sub;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange)
        if (auto *w = qobject_cast<QWidget *>(watched); w && entryOf(w) >= 0)
            tbcbiListForms->setItemText(entryOf(w), w->windowTitle());
    return QMainWindow::eventFilter(watched, event);
}

int TForm1::entryOf(const QWidget *w) const
{
    return tbcbiListForms->findData(QVariant::fromValue(reinterpret_cast<quintptr>(w)));
}

void TForm1::removeEntry(const QWidget *w)
{
    const int i = entryOf(w);
    if (i >= 0)
        tbcbiListForms->removeItem(i);
}

QList<QWidget *> TForm1::openWindows() const
{
    QList<QWidget *> list;
    for (int i = 0; i < tbcbiListForms->count(); ++i)
        list << windowOf(tbcbiListForms, i);
    return list;
}

void TForm1::showChild(QWidget *w)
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
        tbcbiListForms->setCurrentIndex(i);
}

void TForm1::childActivated(QWidget *w)
{
    const QSignalBlocker block(tbcbiListForms);
    tbcbiListForms->setCurrentIndex(entryOf(w));
}

void TForm1::selectWindow(int index)
{
    if (index >= 0 && index < tbcbiListForms->count())
        showChild(windowOf(tbcbiListForms, index));
}

void TForm1::TBXItemNextClick()
{
    const int i = tbcbiListForms->currentIndex();
    const bool moved = i >= 0 && i < tbcbiListForms->count() - 1;
    if (moved)
        selectWindow(i + 1);
    TBXItemNext->setEnabled(moved);
    TBXItemPrev->setEnabled(true);
}

void TForm1::TBXItemPrevClick()
{
    const int i = tbcbiListForms->currentIndex();
    const bool moved = i > 0;
    if (moved)
        selectWindow(i - 1);
    TBXItemPrev->setEnabled(moved);
    TBXItemNext->setEnabled(true);
}

void TForm1::TBXItemCloseClick()
{
    closeEntry(tbcbiListForms->currentIndex());
}

void TForm1::closeChildWindow(QWidget *w)
{
    if (!w)
        return;
    const int i = entryOf(w);
    if (i >= 0) {
        run([this, i] { closeEntry(i); });
        return;
    }
    w->setProperty("kvClosing", true);
    if (QMdiSubWindow *sub = subWindowOf(w))
        sub->close();
    else
        w->close();
}

void TForm1::closeEntry(int index)
{
    try {
        if (tbcbiListForms->count() > 0 && index >= 0) {
            QPointer<QWidget> w = windowOf(tbcbiListForms, index);
            w->setProperty("kvClosing", true);
            if (QMdiSubWindow *sub = subWindowOf(w))
                sub->close();
            else
                w->close();
            QApplication::processEvents();
            if (w)
                removeEntry(w);
            else if (index < tbcbiListForms->count() && !windowOf(tbcbiListForms, index))
                tbcbiListForms->removeItem(index);
            QApplication::processEvents();
        }
    } catch (const std::exception &) {
        throw kv::fb::Error::client(QStringLiteral("Ошибка закрытия окна!"));
    }
    if (tbcbiListForms->count() > 0) {
        try {
            selectWindow(tbcbiListForms->count() - 1);
        } catch (const std::exception &) {
            throw kv::fb::Error::client(QStringLiteral("Ошибка отображения окна! Перезапустите программу."));
        }
    } else {
        tbcbiListForms->setCurrentIndex(-1);
    }
}

// ---------------------------------------------------------------------------
// parameter sets

void TForm1::SetParam_Query()
{
    auto *dm = TDM::instance();
    if (!dm)
        return;
    m_settingParams = true;
    const auto done = qScopeGuard([this] { m_settingParams = false; });
    const int limit = dm->RecordLimit;
    // Changed in place: navigators that keep a reference to a set see the new values.
    auto setEntries = [](TParamQueryList &set, std::initializer_list<TParam_Query> entries) {
        set.resize(qsizetype(entries.size()));
        qsizetype i = 0;
        for (const TParam_Query &e : entries)
            set[i++] = e;
    };
    setEntries(Param_Query, {{QStringLiteral("Cnt_Grid"), limit}});

    QVariant id;
    try {
        dm->spGET_USER_ISPOLN->setParam(QStringLiteral("P_USER_NAME"), dm->Active_User);
        dm->spGET_USER_ISPOLN->exec(); // commit retaining; a failure rolls back retaining
        id = dm->spGET_USER_ISPOLN->value(QStringLiteral("P_ID"));
    } catch (const std::exception &) {
        id = QVariant();
    }
    dm->Id_Ispoln_User = id.isNull() || !id.isValid() ? 0 : id.toInt();
    setEntries(Param_Query2, {{QStringLiteral("Cnt_Grid"), limit}, {QStringLiteral("Ispoln"), dm->Id_Ispoln_User}});

    if (!dm->dParams->isActive())
        dm->dParams->open();
    setEntries(Param_Query3, {{QStringLiteral("Cnt_Grid"), limit},
                              {QStringLiteral("AQCUAINT_TIME"), dm->qFind_Params(QStringLiteral("oznakom_time"))}});
    // Open lists query with the new values from their next run on.
    for (const ListOpener &o : kOpeners)
        if (TfParent_Spisok *w = o.slot.get(); w && w->Nav)
            w->Nav->setParamQuery(paramSet(o.params));
}

const TParamQueryList &TForm1::paramSet(int set) const
{
    return set == Params2 ? Param_Query2 : set == Params3 ? Param_Query3 : Param_Query;
}

// ---------------------------------------------------------------------------
// openers

TfParent_Spisok *TForm1::listWindow(List list)
{
    return kOpeners[static_cast<int>(list)].slot.get();
}

TfParent_Spisok *TForm1::openList(List list)
{
    const ListOpener &o = kOpeners[static_cast<int>(list)];
    auto *dm = TDM::instance();
    if (!dm)
        throw kv::fb::Error::client(kNavError);
    UpdatesLock updates(o.finish == Finish::B ? this : nullptr);

    // 1. One window of the kind; a window on its way out does not count.
    TfParent_Spisok *w = o.slot.get();
    if (w && w->property("kvClosing").toBool())
        w = nullptr;
    if (!w)
        w = o.slot.create(this);
    if (o.finish == Finish::B)
        updates.lock(w);
    // 2.
    showChild(w);
    WaitCursor wait;
    // 3.
    Dataset *setNav = dm->dSet_nav;
    const QString fromQuery = locateSetNav(o.setNavId);
    // 4-5.
    TNavigator *nav = nullptr;
    try {
        nav = w->Create_Nav(qApp, w, dm->*o.dataset, setNav, fromQuery, w->DBGridEh1, QLatin1String(o.submenu),
                            dm->dataSource(QLatin1String(o.dataSource)), paramSet(o.params), QLatin1String(o.key),
                            m_navList);
    } catch (const std::exception &) {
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
    // 7.
    auto tickFilter = [w] {
        if (Dataset *ds = w->dataset(); ds && ds->isActive() && ds->filtered())
            w->TBXCheckFilter->setChecked(true);
    };
    switch (o.finish) {
    case Finish::A:
    case Finish::AF:
        nav->TBXItem1Click();
        showChild(w);
        if (o.finish == Finish::AF)
            tickFilter();
        break;
    case Finish::B:
        showChild(w);
        tickFilter();
        w->TBXINavigatorClick();
        nav->TBXItem1Click();
        break;
    case Finish::C:
        showChild(w);
        w->TBXINavigatorClick();
        break;
    }
    return w;
}

// ---------------------------------------------------------------------------
// role menu, database, row limit

void TForm1::setMenuFactory(MenuFactory factory)
{
    g_menuFactory = std::move(factory);
}

void TForm1::Show_Menu()
{
    if (!fMenu) {
        if (!g_menuFactory)
            return;
        fMenu = g_menuFactory(*this);
        if (!fMenu)
            return;
        if (QMdiSubWindow *sub = subWindowOf(fMenu))
            sub->setWindowState(m_menuWindowState == 1   ? Qt::WindowMinimized
                                : m_menuWindowState == 2 ? Qt::WindowMaximized
                                                         : Qt::WindowNoState);
    }
    WaitCursor wait;
    showChild(fMenu);
}

void TForm1::TBXItemReopenClick()
{
    WaitCursor wait;
    while (tbcbiListForms->count() > 0) {
        const int before = tbcbiListForms->count();
        tbcbiListForms->setCurrentIndex(before - 1);
        TBXItemCloseClick();
        if (tbcbiListForms->count() >= before)
            break;
    }
    if (auto *dm = TDM::instance()) {
        dm->Close_ds();
        dm->OpenDs();
    }
    if (m_menuVisible)
        Show_Menu();
}

void TForm1::Show_Cnt_Grid()
{
    // Stands in for the row-limit window: asks for the number and keeps it.
    auto *dm = TDM::instance();
    if (!dm)
        return;
    bool ok = false;
    const QString text = Messages::inputText(QStringLiteral("Число отображаемых записей"),
                                             QStringLiteral("Количество отображаемых записей в картотеке"),
                                             QString::number(dm->RecordLimit), &ok);
    const int limit = text.trimmed().toInt();
    if (!ok || limit <= 0)
        return;
    dm->RecordLimit = limit;
    IniFile(iniPath()).writeInteger(QStringLiteral("BaseSetting"), QStringLiteral("RecordLimit"), limit);
    SetParam_Query();
}

void TForm1::run(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}
