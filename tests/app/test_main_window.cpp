// The main window on a real database: the openers of every list and book, the
// window list, the values kept in setup.ini, the role's work menu and the
// parameter sets.
#include "core/dm.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "form_style.h"
#include "list_window.h"
#include "main_window.h"
#include "nav_list.h"
#include "navigator/navigator.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

using kv::platform::IniFile;
using kv::platform::ScriptedMessages;
using List = TForm1::List;

Q_DECLARE_METATYPE(TForm1::List)

namespace {
// A window standing where the role menu window goes.
class MenuWindow : public kv::app::TChildForm {
public:
    explicit MenuWindow(QWidget *owner) : TChildForm(owner)
    {
        setWindowTitle("Главное меню");
        FormCreate();
    }
};
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::TDM> m_dm;

    QString ini() const { return m_env.localData() + "/setup.ini"; }
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->dbDolmar, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    static QString errorOf(TForm1 &frame, List list)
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
        m_dm = std::make_unique<kv::data::TDM>();
        m_dm->connectDb();
        m_dm->OpenDs();
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, USER_NAME) VALUES (77, 'Линкова', 'Анна', 'LINKOVA')");
    }
    void init()
    {
        m_dm->Active_User = "SYSDBA";
        m_dm->Role_User = "SYSDBA";
        IniFile(ini()).eraseSection("MainMenu");
        IniFile(ini()).eraseSection("Main_Form");
        TForm1::setMenuFactory({});
    }

    void frame()
    {
        TForm1 f;
        f.show();
        QCOMPARE(f.windowTitle(), QString("Корвест (Lite version)"));
        QCOMPARE(f.sbYear->text(), "Актуальный год ведения корреспонденции: " + QString::number(QDate::currentDate().year()) + " год");
        QCOMPARE(f.sbYear->width(), 350);
        QCOMPARE(f.sbVersion->text(), QString("Version 3.4.5"));
        QCOMPARE(f.sbVersion->width(), 100);
        QCOMPARE(f.tbcbiListForms->width(), 364);
        QVERIFY(!f.tbcbiListForms->isEditable());
        QCOMPARE(f.minimumSize(), QSize(800, 580));
        QCOMPARE(f.maximumSize(), QSize(1280, 1024));
        QStringList menus;
        for (QAction *a : f.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"Файл", "Вид", "Окно", "Помощь"}));
        QCOMPARE(f.findChild<QAction *>("TBXItemNext")->text(), QString("След.\nокно"));
        QCOMPARE(f.Nav_List()->count(), 9);
    }

    void opener_data()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("queried"); // the opener runs the query
        QTest::newRow("Show_Spisok") << List::Spisok << "TSpisok" << "Картотека документов" << "Spisok" << true;
        QTest::newRow("Show_Spisok_Vxod_Ispoln") << List::Spisok_Vxod_Ispoln << "TSpisok_Vxod"
                                                 << "Входящие документы - контроль(Ответственные исполнители)" << "Spisok_Vxod" << false;
        QTest::newRow("Show_Spisok_Vxod_Move") << List::Spisok_Vxod_Move << "TSpisok_Vxod_Move"
                                               << "Картотека документов - входящие (состояние документов)" << "Spisok_Vxod_Move" << false;
        QTest::newRow("Show_Spisok_Vxod_Dop_Kontrol") << List::Spisok_Vxod_Dop_Kontrol << "TSpisok_Vxod_Dop_Kontrol"
                                                      << "Картотека документов - входящие (с дополнительным контролем)"
                                                      << "Spisok_Vxod_Dop_Kontrol" << false;
        QTest::newRow("Show_Spisok_Isxod") << List::Spisok_Isxod << "TSpisok_Isxod" << "Картотека документов - исходящие"
                                           << "Spisok_Isxod" << false;
        QTest::newRow("Show_Spisok_Korresp_File") << List::Spisok_Korresp_File << "TfSpisok_Korresp_File"
                                                  << "Электронные копии документов" << "Spisok_Korresp_File" << false;
        QTest::newRow("Show_Spisok_Vxod_All_Kontrol") << List::Spisok_Vxod_All_Kontrol << "TfSpisok_Kontrol_All"
                                                      << "Сведения о сроках исполнения входящих документов"
                                                      << "Spisok_Kontrol_All" << false;
        QTest::newRow("Show_Jurnal_Vxod") << List::Jurnal_Vxod << "TfJurnal_Vxod" << "Журнал входящих документов"
                                          << "Jurnal_Vxod" << true;
        QTest::newRow("Show_Jurnal_Isxod") << List::Jurnal_Isxod << "TfJurnal_Isxod" << "Журнал исходящих документов"
                                           << "Jurnal_Isxod" << true;
        QTest::newRow("Show_Jurnal_Aqcuaint") << List::Jurnal_Aqcuaint << "TFJurnal_Aqcuaint"
                                              << "Контроль за ознакомлением с документами" << "Jurnal_Aqcuaint" << true;
        QTest::newRow("Show_Sp_Vid_Doc") << List::Sp_Vid_Doc << "TForm5" << "Справочник видов документов" << "Sp_Vid_Doc" << true;
        QTest::newRow("Show_Sp_Ispoln") << List::Sp_Ispoln << "TForm6" << "Справочник сотрудников " << "Sp_Ispoln" << true;
        QTest::newRow("Show_Sp_Adresat") << List::Sp_Adresat << "TForm7"
                                         << "Справочник наименований адресатов отправителей и получателей корреспонденции"
                                         << "Sp_Adresat" << true;
        QTest::newRow("Show_Sp_Vid_Post") << List::Sp_Vid_Post << "TForm4" << "Справочник видов корреспонденции" << "Sp_Vid_Post" << true;
        QTest::newRow("Show_Sp_Mark") << List::Sp_Mark << "TForm29" << "Справочник марок" << "Sp_Mark" << true;
        QTest::newRow("Show_Sp_Podrazdelen") << List::Sp_Podrazdelen << "TfSp_Podrazdelen" << "Справочник подразделений"
                                             << "Sp_Podrazdelen" << true;
        QTest::newRow("Show_Sp_Nomenklature") << List::Sp_Nomenklature << "TfSp_Nomenklature"
                                              << "Справочник номеров отделов по номенклатуре" << "Sp_Nomenklature" << true;
        QTest::newRow("Show_Sp_Delo") << List::Sp_Delo << "TfSp_Delo" << "Справочник дел подразделений в номенклатуре"
                                      << "Sp_Delo" << true;
        QTest::newRow("Show_Sp_Dolgnost") << List::Sp_Dolgnost << "TfSp_Dolgnost" << "Справочник должностей"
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
        TForm1 f;
        f.show();
        f.Show_Sp_Vid_Doc(); // another window, so that bringing to the front shows
        if (list != List::Sp_Vid_Doc)
            QCOMPARE(f.tbcbiListForms->count(), 1);
        const int before = f.tbcbiListForms->count();
        if (list != List::Sp_Vid_Doc)
            QVERIFY(!TForm1::listWindow(list));

        TfParent_Spisok *w = f.openList(list);
        QVERIFY(w);
        QCOMPARE(w->metaObject()->className(), className.toLatin1());
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->storageSection(), section);
        QVERIFY(w->FAsMDIchild());
        QCOMPARE(TForm1::listWindow(list), w);
        QVERIFY(w->Nav);
        QCOMPARE(w->Nav->dataset(), w->dataset());
        if (queried)
            QVERIFY(w->dataset()->isActive());
        const QPointer<TNavigator> nav = w->Nav.data();
        const int count = f.tbcbiListForms->count();
        QCOMPARE(count, list == List::Sp_Vid_Doc ? before : before + 1);
        QCOMPARE(f.tbcbiListForms->currentText(), caption);

        // A second call brings the same window to the front, with the same navigator.
        f.selectWindow(0);
        QCOMPARE(f.openList(list), w);
        QCOMPARE(w->Nav.data(), nav.data());
        QCOMPARE(f.tbcbiListForms->count(), count);
        QCOMPARE(f.tbcbiListForms->currentText(), caption);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), w);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));

        // Closed, the slot is empty again.
        f.TBXItemCloseClick();
        QTRY_VERIFY(!TForm1::listWindow(list));
    }

    void failingNavigatorDropsTheWindow()
    {
        ScriptedMessages messages;
        TForm1 f;
        f.show();
        f.Show_Sp_Vid_Doc();
        kv::data::Dataset *kept = std::exchange(m_dm->dsVid_post, nullptr);
        const QString error = errorOf(f, List::Sp_Vid_Post);
        m_dm->dsVid_post = kept;
        QCOMPARE(error, QString("Ошибка создания объекта (Навигатор)! Повторите действие."));
        QVERIFY(!TForm1::listWindow(List::Sp_Vid_Post));
        QCOMPARE(f.tbcbiListForms->count(), 1);
        QTRY_COMPARE(f.mdiArea()->subWindowList().size(), 1);
        // The next call works.
        QVERIFY(f.Show_Sp_Vid_Post()->Nav);
        QCOMPARE(f.tbcbiListForms->count(), 2);
    }

    void windowList()
    {
        ScriptedMessages messages;
        TForm1 f;
        f.show();
        // No child: the close command only empties the list's text.
        f.TBXItemCloseClick();
        QCOMPARE(f.tbcbiListForms->currentIndex(), -1);

        TfParent_Spisok *a = f.Show_Sp_Vid_Doc();
        QPointer<TfParent_Spisok> b = f.Show_Sp_Vid_Post();
        TfParent_Spisok *c = f.Show_Sp_Dolgnost();
        QCOMPARE(f.openWindows(), (QList<QWidget *>{a, b, c}));
        QCOMPARE(f.tbcbiListForms->currentIndex(), 2);

        // Next on the last entry: stays, disables itself, enables previous.
        f.TBXItemPrev->setEnabled(false);
        f.TBXItemNextClick();
        QCOMPARE(f.tbcbiListForms->currentIndex(), 2);
        QVERIFY(!f.TBXItemNext->isEnabled());
        QVERIFY(f.TBXItemPrev->isEnabled());
        // Previous moves and enables both.
        f.TBXItemPrevClick();
        QCOMPARE(f.tbcbiListForms->currentIndex(), 1);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), b.data());
        QVERIFY(f.TBXItemPrev->isEnabled());
        QVERIFY(f.TBXItemNext->isEnabled());
        f.TBXItemPrevClick();
        f.TBXItemPrevClick();
        QCOMPARE(f.tbcbiListForms->currentIndex(), 0);
        QVERIFY(!f.TBXItemPrev->isEnabled());

        // Selecting an entry shows its window.
        f.selectWindow(1);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), b.data());

        // Closing the middle window: the last one is shown.
        f.TBXItemCloseClick();
        QTRY_VERIFY(b.isNull());
        QCOMPARE(f.openWindows(), (QList<QWidget *>{a, c}));
        QCOMPARE(f.tbcbiListForms->currentIndex(), 1);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), c);

        // Two entries with one caption stay two windows: the entry is the window.
        c->setWindowTitle(a->windowTitle());
        QCOMPARE(f.tbcbiListForms->itemText(1), a->windowTitle());
        f.selectWindow(0);
        QCOMPARE(f.mdiArea()->currentSubWindow()->widget(), a);

        // A child's close box goes through the same command.
        QPointer<QWidget> first = a;
        a->subWindow()->close();
        QTRY_VERIFY(first.isNull());
        QCOMPARE(f.openWindows(), (QList<QWidget *>{c}));
        QCOMPARE(f.tbcbiListForms->currentIndex(), 0);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    void mainMenuValues_data()
    {
        QTest::addColumn<QString>("storedVisible");
        QTest::addColumn<int>("storedState");
        QTest::addColumn<bool>("menuOpened");
        QTest::addColumn<QString>("writtenVisible");
        QTest::addColumn<int>("writtenState");
        QTest::newRow("open, maximised") << "-1" << 2 << true << "-1" << 2;
        QTest::newRow("open, normal") << "-1" << 0 << true << "-1" << 0;
        QTest::newRow("closed") << "0" << 2 << false << "0" << 0;
        QTest::newRow("absent: false") << "" << 0 << false << "0" << 0;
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
        }
        TForm1::setMenuFactory([](TForm1 &frame) { return new MenuWindow(&frame); });
        {
            TForm1 f;
            f.show();
            QCOMPARE(f.menuWindowState(), storedVisible.isEmpty() ? 0 : storedState);
            QCOMPARE(!f.fMenu.isNull(), menuOpened);
            if (menuOpened) {
                QCOMPARE(f.tbcbiListForms->itemText(0), QString("Главное меню"));
                auto *sub = qobject_cast<QMdiSubWindow *>(f.fMenu->parentWidget());
                QCOMPARE(sub->isMaximized(), storedState == 2);
            }
            f.close();
            QCOMPARE(f.tbcbiListForms->count(), 0);
        }
        IniFile file(ini());
        QCOMPARE(file.readString("MainMenu", "Visible"), writtenVisible);
        QCOMPARE(file.readInteger("MainMenu", "WindowState", -1), writtenState);
    }

    void activeChildStateIsWritten()
    {
        TForm1 f;
        f.show();
        f.Show_Sp_Vid_Doc();
        TfParent_Spisok *w = f.Show_Sp_Vid_Post();
        w->subWindow()->showMinimized();
        f.close();
        QCOMPARE(IniFile(ini()).readInteger("MainMenu", "WindowState", -1), 1);
        QCOMPARE(IniFile(ini()).readString("MainMenu", "Visible"), QString("0"));
        QTRY_VERIFY(!TForm1::listWindow(List::Sp_Vid_Post));
    }

    void layoutIsKept()
    {
        {
            TForm1 f;
            f.show();
            f.resize(900, 650);
            f.TBXItemNavBar->setChecked(false);
            f.N_TaskBar->setChecked(false);
            f.N5_4->setChecked(true);
            f.close();
        }
        TForm1 g;
        QCOMPARE(g.size(), QSize(900, 650));
        QVERIFY(g.TBXToolbar3->isHidden());
        QVERIFY(!g.TBXToolbar2->isHidden());
        QVERIFY(!g.TBXItemNavBar->isChecked());
        QVERIFY(!g.N_TaskBar->isChecked());
        QVERIFY(g.N5_4->isChecked());
        QVERIFY(!g.N5_2->isChecked());
    }

    void workMenuByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("shown");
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
        m_dm->Role_User = role;
        TForm1 f;
        f.show();
        QCOMPARE(f.TBXItemWorkBar->isVisible(), shown);
        QVERIFY(!f.TBXToolbar2->isHidden()); // the toolbar keeps its own visibility
    }

    void paramSets_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("ispoln");
        QTest::newRow("linked") << "linkova" << 77;
        QTest::newRow("not linked") << "NOBODY" << 0;
        QTest::newRow("start-up login") << "SYSDBA" << 0;
    }
    void paramSets()
    {
        QFETCH(QString, user);
        QFETCH(int, ispoln);
        TForm1 f;
        m_dm->Active_User = user;
        m_dm->RecordLimit = 321;
        f.SetParam_Query();
        QCOMPARE(f.Param_Query.size(), 1);
        QCOMPARE(f.Param_Query[0].Naim, QString("Cnt_Grid"));
        QCOMPARE(f.Param_Query[0].Value.toInt(), 321);
        QCOMPARE(f.Param_Query2.size(), 2);
        QCOMPARE(f.Param_Query2[0].Naim, QString("Cnt_Grid"));
        QCOMPARE(f.Param_Query2[0].Value.toInt(), 321);
        QCOMPARE(f.Param_Query2[1].Naim, QString("Ispoln"));
        QCOMPARE(f.Param_Query2[1].Value.toInt(), ispoln);
        QCOMPARE(m_dm->Id_Ispoln_User, ispoln);
        QCOMPARE(f.Param_Query3.size(), 2);
        QCOMPARE(f.Param_Query3[1].Naim, QString("AQCUAINT_TIME"));
        QCOMPARE(f.Param_Query3[1].Value.toString(), QString("3"));
        QCOMPARE(f.Param_Query3[1].Value.typeId(), QMetaType::QString);
        m_dm->RecordLimit = 500;
    }

    void paramSetsFollowEveryConnect()
    {
        TForm1 f;
        QCOMPARE(f.Param_Query2[1].Value.toInt(), 0);
        // Another user's connect reopens the shared datasets.
        m_dm->Active_User = "LINKOVA";
        m_dm->Close_ds();
        m_dm->OpenDs();
        QCOMPARE(f.Param_Query2[1].Value.toInt(), 77);
        m_dm->Active_User = "SYSDBA";
        f.TBXItemReopenClick();
        QCOMPARE(f.Param_Query2[1].Value.toInt(), 0);
    }

    void rowLimitRebuildsTheSets()
    {
        ScriptedMessages messages;
        messages.expectInput("250", "Количество отображаемых записей");
        TForm1 f;
        f.Show_Cnt_Grid();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QCOMPARE(m_dm->RecordLimit, 250);
        QCOMPARE(IniFile(ini()).readInteger("BaseSetting", "RecordLimit"), 250);
        for (const TParamQueryList *set : {&f.Param_Query, &f.Param_Query2, &f.Param_Query3})
            QCOMPARE(set->at(0).Value.toInt(), 250);
        IniFile(ini()).deleteKey("BaseSetting", "RecordLimit");
        m_dm->RecordLimit = 500;
    }

    void minimisedStaysWithoutTray()
    {
        TForm1 f;
        f.show();
        f.showMinimized();
        QTest::qWait(20);
        QVERIFY(!f.isHidden());
        f.restoreFromTray();
        QVERIFY(!f.isMinimized());
    }

    void reopenDatabaseClosesEveryChild()
    {
        ScriptedMessages messages;
        TForm1 f;
        f.show();
        f.Show_Sp_Vid_Doc();
        f.Show_Jurnal_Vxod();
        f.TBXItemReopenClick();
        QCOMPARE(f.tbcbiListForms->count(), 0);
        QTRY_VERIFY(!TForm1::listWindow(List::Sp_Vid_Doc) && !TForm1::listWindow(List::Jurnal_Vxod));
        QVERIFY(m_dm->dsVid_Doc->isActive());
        QVERIFY(m_dm->dSet_nav->isActive());
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
