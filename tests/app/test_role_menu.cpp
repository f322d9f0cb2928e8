// The role menu window on a real database: the tree of MENU rows with the linked
// employee on its first node, find, the keys, the pictures, its stored layout, and
// the command of every item text through the one dispatcher table.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "find_dialog.h"
#include "list_window.h"
#include "main_window.h"
#include "menu_commands.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "role_menu_window.h"
#include "script_runner_window.h"
#include "test_support.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QPointer>
#include <QtTest>

using kv::app::CommandOutcome;
using kv::platform::IniFile;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

// Registers CommandOutcome with the meta-type system so it can be a QTest data column and a QFETCH
// type in commandsCheckTheRole.
Q_DECLARE_METATYPE(CommandOutcome)

namespace {
// Walks every item depth-first, including those under collapsed nodes, and returns the first whose
// column 0 equals text exactly, or nullptr; with duplicate texts only the first is reachable.
QTreeWidgetItem *itemWithText(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// Gives an empty string when nothing is current, so callers compare without a null check.
QString currentText(QTreeWidget *tree)
{
    return tree->currentItem() ? tree->currentItem()->text(0) : QString();
}
} // namespace

class TestRoleMenu : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // One data module serves the whole test case: it is created in initTestCase after the setup is
    // written and released in cleanupTestCase.
    std::unique_ptr<kv::data::DataModule> m_dm;

    QString ini() const { return m_env.localData() + "/setup.ini"; }
    // Each statement runs in its own unit of work and is committed at once, so the datasets opened
    // afterwards see the rows.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // The menu window of a shown main window, opened the way the user opens it.
    static RoleMenuWindow *openMenu(MainWindow &f)
    {
        // Opens the menu through the main window and casts what it holds; the result is null when
        // nothing is held or it is not a RoleMenuWindow.
        f.showRoleMenu();
        return qobject_cast<RoleMenuWindow *>(f.m_roleMenu.data());
    }

private slots:
    void initTestCase()
    {
        // The setup must be written before the DataModule exists so that connectDb reaches the
        // fresh database. Employee 81 has department 501 and employee 82 has none, while SYSDBA
        // has no row, which gives the three cases of the first node. openDatasets runs after the
        // inserts so the shared datasets hold them.
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (501, 'Отдел кадров')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, USER_NAME, ID_PODRAZDELEN) "
             "VALUES (81, 'Иванов', 'И.И.', 'IVANOV', 501)");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, USER_NAME) VALUES (82, 'Петров', 'П.П.', 'PETROV')");
        m_dm->openDatasets();
    }
    // Every test starts as SYSDBA in role Admin, with both ini sections erased and the menu stored
    // as closed, so no main window opens the menu before the test asks for it.
    void init()
    {
        m_dm->userName = "SYSDBA";
        m_dm->roleName = "Admin";
        IniFile(ini()).eraseSection("MainMenu");
        IniFile(ini()).eraseSection("Menu");
        // The tests open the menu themselves: it was closed last time.
        IniFile(ini()).writeString("MainMenu", "Visible", "0");
        MainWindow::setMenuFactory({});
    }

    void firstNodeCarriesTheEmployee_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("firstNode");
        // The login is given in lower case while the stored USER_NAME is IVANOV; the row expects
        // the employee to be found all the same.
        QTest::newRow("employee with department") << "ivanov" << "Рабочее место: Администратор - Иванов И.И. (Отдел кадров)";
        QTest::newRow("employee without department") << "PETROV" << "Рабочее место: Администратор - Петров П.П.";
        QTest::newRow("no employee") << "SYSDBA" << "Рабочее место: Администратор";
    }
    // The expected text is the role caption, then " - " and the employee's name, then the
    // department in parentheses; a missing department drops the parentheses and a missing employee
    // drops everything after the caption.
    void firstNodeCarriesTheEmployee()
    {
        QFETCH(QString, user);
        QFETCH(QString, firstNode);
        m_dm->userName = user;
        ScriptedMessages messages;
        MainWindow f;
        f.show();
        RoleMenuWindow *menu = openMenu(f);
        QVERIFY(menu);
        QCOMPARE(menu->windowTitle(), QString("Главное меню"));
        // The window list names the menu as the current window.
        QCOMPARE(f.m_windowList->currentText(), QString("Главное меню"));
        QCOMPARE(menu->m_tree->topLevelItemCount(), 1);
        QCOMPARE(menu->m_tree->topLevelItem(0)->text(0), firstNode);
        // Opening runs "Открыть (закрыть)" on the first node.
        QVERIFY(menu->m_tree->topLevelItem(0)->isExpanded());
        // Opening the menu showed no message box.
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    // Another login (the users window's switch rebuilds the main window's parameters): the
    // open menu names the new login's employee, not the previous one's.
    void userSwitchRenamesTheFirstNode()
    {
        m_dm->userName = "IVANOV";
        MainWindow f;
        f.show();
        RoleMenuWindow *menu = openMenu(f);
        QCOMPARE(menu->m_tree->topLevelItem(0)->text(0), QString("Рабочее место: Администратор - Иванов И.И. (Отдел кадров)"));
        m_dm->userName = "PETROV";
        // Rebuilding the parameters after changing userName renames the first node of the menu
        // that is already open; the menu is not reopened.
        f.rebuildQueryParameters();
        QCOMPARE(menu->m_tree->topLevelItem(0)->text(0), QString("Рабочее место: Администратор - Петров П.П."));
        m_dm->userName = "SYSDBA";
        f.rebuildQueryParameters();
        QCOMPARE(menu->m_tree->topLevelItem(0)->text(0), QString("Рабочее место: Администратор"));
    }

    // With no stored choice the menu is open when the program starts; Escape closes it
    // (never leaving an empty frame), and it stays closed next time.
    void openAtStartAndEscapeCloses()
    {
        // init stored the menu as closed; erasing the section again leaves no stored choice, so
        // this main window opens the menu on show.
        IniFile(ini()).eraseSection("MainMenu");
        {
            MainWindow f;
            f.show();
            auto *menu = qobject_cast<RoleMenuWindow *>(f.m_roleMenu.data());
            QVERIFY(menu);
            QCOMPARE(f.openWindows(), QList<QWidget *>{menu});
            // The frame is held through QPointer so that once it is destroyed it reads as null
            // instead of dangling.
            QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(menu->parentWidget());
            QVERIFY(frame);
            QTest::keyClick(menu->m_tree, Qt::Key_Escape);
            // Polled rather than checked once, since the frame may be destroyed after the key
            // press returns.
            QTRY_VERIFY(frame.isNull());
            QVERIFY(f.m_roleMenu.isNull());
            QVERIFY(f.openWindows().isEmpty());
            // Closing inside the scope stores the closed state before the second main window is
            // built.
            f.close();
        }
        MainWindow g;
        g.show();
        QVERIFY(g.m_roleMenu.isNull());
    }

    void treeFollowsTheStoredRows()
    {
        MainWindow f;
        f.show();
        RoleMenuWindow *menu = openMenu(f);
        QTreeWidget *tree = menu->m_tree;
        QCOMPARE(tree->font().pixelSize(), 16);
        QCOMPARE(menu->m_toggleNode->toolTip(), QString("Открыть (закрыть)"));
        QCOMPARE(menu->m_collapseAll->toolTip(), QString("Свернуть (обновить) (F12)"));
        QCOMPARE(menu->m_find->toolTip(), QString("Найти (F3)"));
        QTreeWidgetItem *books = itemWithText(tree, "Справочники");
        QVERIFY(books);
        QCOMPARE(books->parent(), tree->topLevelItem(0));
        // The stored rows give this group 11 children, and the first of them has picture 9.
        QCOMPARE(books->childCount(), 11);
        QCOMPARE(books->child(0)->text(0), QString("Вид корреспонденции"));
        QCOMPARE(RoleMenuWindow::storedPicture(books->child(0)), 9);
        // The iterator counts every node at every depth; matching the MENU row count means each
        // row yields exactly one node.
        int items = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++items;
        QCOMPARE(items, m_dm->dMenu->recordCount());
    }

    void findGoesDownwardWithoutWrap()
    {
        MainWindow f;
        f.show();
        RoleMenuWindow *menu = openMenu(f);
        QTreeWidget *tree = menu->m_tree;
        // Letter case of Cyrillic ignored; the search starts after the selected node.
        QVERIFY(menu->findNext("картотека"));
        QCOMPARE(currentText(tree), QString("Картотека документов"));
        // The search starts after "Картотека документов", which also contains the word, so the
        // next match is "Списки документов".
        QVERIFY(menu->findNext("ДОКУМЕНТ"));
        QCOMPARE(currentText(tree), QString("Списки документов"));
        // Reselecting the only node with "картотека" leaves nothing after it to match.
        tree->setCurrentItem(itemWithText(tree, "Картотека документов"));
        // Nothing after it: nothing is selected.
        QVERIFY(!menu->findNext("картотека"));
        QVERIFY(!tree->currentItem());
        QVERIFY(tree->selectedItems().isEmpty());

        // The same through the dialog that F3 opens; a node in a collapsed group is found
        // and shown.
        menu->collapseAll();
        tree->setCurrentItem(tree->topLevelItem(0));
        QTest::keyClick(tree, Qt::Key_F3);
        QVERIFY(menu->m_findDialog);
        QVERIFY(menu->m_findDialog->isVisible());
        menu->m_findDialog->m_text->setText("архив");
        // Each click continues after the current node; the third finds nothing after the restore
        // node and clears the current item.
        menu->m_findDialog->m_findNext->click();
        QCOMPARE(currentText(tree), QString("Архивирование БД"));
        QVERIFY(tree->currentItem()->parent()->isExpanded());
        menu->m_findDialog->m_findNext->click();
        QCOMPARE(currentText(tree), QString("Восстановление БД из архива"));
        menu->m_findDialog->m_findNext->click();
        QVERIFY(!tree->currentItem());
    }

    void treeHandling()
    {
        ScriptedMessages messages;
        MainWindow f;
        f.show();
        RoleMenuWindow *menu = openMenu(f);
        QTreeWidget *tree = menu->m_tree;
        QTreeWidgetItem *lists = itemWithText(tree, "Списки документов");
        tree->setCurrentItem(lists);
        // A group node starts with the collapsed picture; each toggle switches both the expanded
        // state and the icon. Icons are compared as 16-pixel images because QIcon has no equality
        // of its own.
        QCOMPARE(RoleMenuWindow::storedPicture(lists), RoleMenuWindow::kCollapsedPicture);
        menu->toggleSelected();
        QVERIFY(lists->isExpanded());
        QCOMPARE(lists->icon(0).pixmap(16).toImage(), RoleMenuWindow::picture(RoleMenuWindow::kExpandedPicture).pixmap(16).toImage());
        menu->toggleSelected();
        QVERIFY(!lists->isExpanded());
        QCOMPARE(lists->icon(0).pixmap(16).toImage(), RoleMenuWindow::picture(RoleMenuWindow::kCollapsedPicture).pixmap(16).toImage());

        // F12 collapses everything but the top node.
        lists->setExpanded(true);
        itemWithText(tree, "Справочники")->setExpanded(true);
        QTest::keyClick(tree, Qt::Key_F12);
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
            QVERIFY(!tree->topLevelItem(0)->child(i)->isExpanded());

        // Group nodes, the root and unknown texts run nothing, by Enter or double click.
        const int windows = f.m_windowList->count();
        for (QTreeWidgetItem *item : {tree->topLevelItem(0), lists}) {
            tree->setCurrentItem(item);
            // runCommand reports Unknown for both; the Return key is tried too, to show it also
            // does nothing.
            QCOMPARE(menu->runCommand(item), CommandOutcome::Unknown);
            QTest::keyClick(tree, Qt::Key_Return);
        }
        QCOMPARE(f.m_windowList->count(), windows);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));

        // Enter does what a double click does.
        QTreeWidgetItem *positions = itemWithText(tree, "Должности");
        tree->setCurrentItem(positions);
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(f.m_windowList->currentText(), QString("Справочник должностей"));
        QTreeWidgetItem *marks = itemWithText(tree, "Марки для почтовых конвертов");
        // The parent is expanded and the tree scrolled so the node has an on-screen rectangle to
        // click; a hidden node has no usable rectangle.
        marks->parent()->setExpanded(true);
        tree->scrollToItem(marks);
        const QPoint at = tree->visualItemRect(marks).center();
        // The single click makes the node current before the double click lands on it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.m_windowList->currentText(), QString("Справочник марок"));
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    // Every command text of the menu against what it does today. A window wired later
    // changes its row here.
    void everyCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opens"); // the caption of the window opened, or what is shown
        const QString notAvailable = "box: not available";
        const QList<QPair<QString, QString>> rows = {
            {"Регистрация нового документа", "Регистрация входящей и исходящей информации"},
            {"Картотека документов", "Картотека документов"},
            {"Входящие документы - контроль(Ответственные исполнители)", "Входящие документы - контроль(Ответственные исполнители)"},
            {"Входящие документы (Сведения о движении документов)", "Картотека документов - входящие (состояние документов)"},
            {"Входящие документы - контроль(Дополнительные сроки)", "Картотека документов - входящие (с дополнительным контролем)"},
            {"Входящие документы - контроль(Все сроки)", "Сведения о сроках исполнения входящих документов"},
            {"Исходящие документы", "Картотека документов - исходящие"},
            {"Электронные копии документов", "Электронные копии документов"},
            {"Контроль за исполнением входящих документов", "Контроль документов за исполнением"},
            {"Реестры входящих документов", "Печать реестров входящих/исходящих документов"},
            {"Реестры исходящих документов", "Печать реестров входящих/исходящих документов"},
            {"Журнал входящих документов", "Журнал входящих документов"},
            {"Журнал исходящих документов", "Журнал исходящих документов"},
            {"Нарушение срока ознакомления с документами", "Контроль за ознакомлением с документами"},
            {"Вид корреспонденции", "Справочник видов корреспонденции"},
            {"Вид документов", "Справочник видов документов"},
            {"Должности", "Справочник должностей"},
            {"Структурные подразделения и службы", "Справочник подразделений"},
            {"Ответственные и исполнители документов", "Справочник сотрудников "},
            {"Адресаты", "Справочник наименований адресатов отправителей и получателей корреспонденции"},
            {"Марки для почтовых конвертов", "Справочник марок"},
            {"Номера подразделений", "Справочник номеров отделов по номенклатуре"},
            {"Номера дел", "Справочник дел подразделений в номенклатуре"},
            {"Ответственные и исполнители по подразделениям", "Ответственные и исполнители по подразделениям"},
            {"Номера дел по подразделениям", "Номера дел по подразделениям"},
            {"Рег.номер входящего документа", "modal: Входящие документы"},
            {"Рег.номер исходящего документа", "modal: Исходящие документы"},
            {"Пользователи и роли", "modal: Пользователи и пароли"},
            {"Параметры программы", "Параметры программы"},
            {"Архивирование БД", "dialog: backup file"},
            {"Восстановление БД из архива", "dialog: backup file to restore"},
            {"Выполнение SQL скриптов", "modal: Выполнение SQL скриптов над базой данных документов"},
            {"Редактор шаблонов документов для печати", "dialog: template file"},
            {"Производственный календарь", "Производственный календарь (нерабочие дни)"},
        };
        // Each row is named by its text. A "modal: " value is the title of the modal dialog
        // opened, a "dialog: " value is a file dialog answered empty, and any other value is the
        // caption the window list shows afterwards.
        for (const auto &[text, opens] : rows)
            QTest::newRow(qPrintable(text)) << text << opens;
    }
    void everyCommand()
    {
        QFETCH(QString, text);
        QFETCH(QString, opens);
        ScriptedMessages messages;
        // File dialogs get an empty path, the answer of a cancelled dialog, so backup, restore and
        // the template editor stop right after asking.
        if (opens == "box: not available")
            messages.expect(Messages::Kind::Information, kv::app::kNotAvailableText);
        else if (opens == "dialog: backup file")
            messages.expectPath(Messages::Kind::SaveFile, {});
        else if (opens == "dialog: backup file to restore")
            messages.expectPath(Messages::Kind::OpenFile, {});
        else if (opens == "dialog: template file")
            messages.expectPath(Messages::Kind::OpenFile, {});
        QString modal;
        // The zero timer fires once the modal dialog's own event loop runs; it records the title
        // and rejects the dialog so runCommand can return.
        if (opens.startsWith("modal: "))
            QTimer::singleShot(0, [&modal] {
                if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    modal = w->windowTitle();
                    w->reject();
                }
            });
        MainWindow f;
        f.show();
        RoleMenuWindow *menu = openMenu(f);
        QTreeWidgetItem *item = itemWithText(menu->m_tree, text);
        QVERIFY2(item, "the Admin tree holds every command");
        const CommandOutcome outcome = menu->runCommand(item);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        if (opens == "box: not available") {
            QCOMPARE(outcome, CommandOutcome::NotAvailable);
        } else {
            QCOMPARE(outcome, CommandOutcome::Ran);
            if (opens.startsWith("modal: "))
                QCOMPARE(modal, opens.mid(7));
            else if (!opens.startsWith("dialog: "))
                QCOMPARE(f.m_windowList->currentText(), opens);
        }
        // After a restore the connection is back with the shared datasets.
        QVERIFY(m_dm->connected());
        QVERIFY(m_dm->dMenu->isActive());
        f.close();
    }

    void theTableHoldsEveryCommandOnce()
    {
        QStringList texts;
        // removeDuplicates returns how many entries it removed, so 0 means each text occurs once
        // in the table.
        for (const kv::app::MenuCommand &c : kv::app::menuCommands())
            texts << QString::fromUtf8(c.text);
        QCOMPARE(texts.removeDuplicates(), 0);
        // The Admin tree offers exactly the commands of the table besides its groups.
        QStringList inTree;
        kv::data::Dataset *menu = m_dm->dMenu;
        // Rows are taken in dataset order and only those named in the table count, so comparing
        // the lists also demands that the tree and the table list the commands in the same order.
        for (int row = 0; row < menu->recordCount(); ++row)
            if (kv::app::findMenuCommand(menu->value(row, "NAIM").toString()))
                inTree << menu->value(row, "NAIM").toString();
        QCOMPARE(inTree, texts);
    }

    // Administrative commands run only for Admin and the server administrator; the
    // registration counters also for the secretary.
    void commandsCheckTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("text");
        QTest::addColumn<CommandOutcome>("outcome");
        const QStringList admin = {"Пользователи и роли", "Параметры программы", "Архивирование БД",
                                   "Восстановление БД из архива", "Выполнение SQL скриптов",
                                   "Редактор шаблонов документов для печати"};
        // Every administrative command is refused for each of these five roles, the empty role
        // included; the rows further down show "ADMIN" and "SYSDBA" running them.
        for (const char *role : {"User", "Resol", "Secretar", "NONE", ""})
            for (const QString &text : admin)
                QTest::addRow("%s %s", role, qPrintable(text)) << QString(role) << text << CommandOutcome::Refused;
        for (const char *role : {"User", "Resol"})
            QTest::addRow("%s counter", role) << QString(role) << "Рег.номер входящего документа" << CommandOutcome::Refused;
        // The secretary reaches the counter window (the login here is SYSDBA, who may change it).
        QTest::newRow("Secretar counter") << "Secretar" << "Рег.номер исходящего документа" << CommandOutcome::Ran;
        QTest::newRow("ADMIN users") << "ADMIN" << "Пользователи и роли" << CommandOutcome::Ran;
        QTest::newRow("SYSDBA parameters") << "SYSDBA" << "Параметры программы" << CommandOutcome::Ran;
        QTest::newRow("User list") << "User" << "Вид документов" << CommandOutcome::Ran;
    }
    void commandsCheckTheRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, text);
        QFETCH(CommandOutcome, outcome);
        m_dm->roleName = role;
        ScriptedMessages messages;
        if (outcome == CommandOutcome::Refused)
            messages.expect(Messages::Kind::Warning, "доступна только");
        else if (outcome == CommandOutcome::NotAvailable)
            messages.expect(Messages::Kind::Information, kv::app::kNotAvailableText);
        else if (text.startsWith("Рег.номер") || text == "Пользователи и роли")
            QTimer::singleShot(0, [] {
                if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    w->reject();
            });
        MainWindow f;
        f.show();
        // The command runs through the dispatcher directly, with no menu window open.
        QCOMPARE(kv::app::runMenuCommand(f, text), outcome);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        if (outcome == CommandOutcome::Refused)
            QCOMPARE(f.m_windowList->count(), 0);
    }

    void layoutIsKeptInSectionMenu()
    {
        {
            MainWindow f;
            f.show();
            RoleMenuWindow *menu = openMenu(f);
            auto *sub = qobject_cast<QMdiSubWindow *>(menu->parentWidget());
            QVERIFY(sub);
            // The geometry is set on the sub-window frame, which is what is stored; closing the
            // main window writes it to the Menu section and the open state to MainMenu.
            sub->setGeometry(30, 40, 380, 420);
            f.close();
        }
        IniFile file(ini());
        QCOMPARE(file.readInteger("Menu", "Left", -1), 30);
        QCOMPARE(file.readInteger("Menu", "Top", -1), 40);
        QCOMPARE(file.readInteger("Menu", "Width", -1), 380);
        QCOMPARE(file.readInteger("Menu", "Height", -1), 420);
        // "-1" is the stored open state, against the "0" that init writes for closed.
        QCOMPARE(file.readString("MainMenu", "Visible"), QString("-1"));
        // Open at the last close: it comes back at start, where it was.
        MainWindow g;
        g.show();
        QVERIFY(g.m_roleMenu);
        // The second main window opens the menu at start because it was open at the last close,
        // and restores the frame's geometry.
        QCOMPARE(g.m_roleMenu->parentWidget()->geometry(), QRect(30, 40, 380, 420));
        // The menu is the first entry in the window list.
        QCOMPARE(g.m_windowList->itemText(0), QString("Главное меню"));
    }

    // A picture of the Admin tree, kept with the build for whoever looks at it.
    void screenshot()
    {
        m_dm->userName = "IVANOV";
        MainWindow f;
        f.resize(1280, 1024);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        RoleMenuWindow *menu = openMenu(f);
        // The frame is made tall enough to show the expanded groups in the picture.
        qobject_cast<QMdiSubWindow *>(menu->parentWidget())->setGeometry(0, 0, 620, 880);
        for (int i = 0; i < menu->m_tree->topLevelItem(0)->childCount(); ++i)
            menu->m_tree->topLevelItem(0)->child(i)->setExpanded(true);
        // The short wait lets layout and painting settle before grabbing.
        QTest::qWait(50);
        const QImage shot = menu->grab().toImage();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), menu->size());
        // Not a blank picture: the tree's text is drawn.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3)
                colours.insert(shot.pixel(x, y));
        QVERIFY(colours.size() > 5);
        // KV_ARTEFACT_DIR is a compile-time path; mkpath creates it when missing.
        const QString dir = QStringLiteral(KV_ARTEFACT_DIR);
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(shot.save(dir + "/role_menu_admin.png"));
    }

    // The data module and its connection are released here, at the end of the test case.
    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestRoleMenu)
#include "test_role_menu.moc"
