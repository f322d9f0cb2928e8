// The nomenclature of cases (its two books, their editors and the tree), the
// organisation structure and the value pickers of stamps, movement states and the
// nomenclature, on a real database with real windows.
#include "addressees_book.h"
#include "book_combo.h"
#include "book_pickers.h"
#include "case_file_editor.h"
#include "case_files_book.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "document_states_chooser.h"
#include "employee_editor.h"
#include "employees_book.h"
#include "fb/fb_statement.h"
#include "marks_book.h"
#include "list_setup.h"
#include "navigator/condition_grid_view.h"
#include "navigator/query_navigator.h"
#include "nomenclature_number_editor.h"
#include "nomenclature_numbers_book.h"
#include "nomenclature_tree.h"
#include "organisation_structure.h"
#include "platform/scripted_messages.h"
#include "test_support.h"
#include "value_pickers.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

using kv::data::Dataset;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// Runs fn on the next modal window of type T once it is shown.
template <class T>
void whenModal(std::function<void(T &)> fn)
{
    // The timer polls every 10 ms because the call that opens the modal window blocks in its own
    // event loop, so it must be armed before that call. It has no parent and deletes itself
    // through deleteLater once it has fired on the window.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        // qobject_cast gives null while the active modal window is of another type, so the timer
        // keeps waiting through any other dialogs. A window that exists but is not yet visible is
        // also skipped.
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        // Stopping before fn runs keeps the timer from firing again on the same window if fn
        // starts a nested event loop, for example when accept opens a further modal window.
        timer->stop();
        timer->deleteLater();
        fn(*w);
    });
    timer->start();
}

} // namespace

// Each test seeds the rows it needs through exec, builds the window under test, and registers any
// dialog handling with whenModal before triggering the action. Results are checked in the database
// through scalar and count, so saved rows are compared rather than widget contents.
class TestTrees : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Created in initTestCase only after m_env has written the setup that points at the fresh
    // database, which is why it is held by pointer rather than built with the object.
    std::unique_ptr<kv::data::DataModule> m_dm;
    // Filled by installBookPickers in initTestCase; pick(position, parent) shows the picker
    // registered at that position and returns its chosen value, or nullopt.
    ValuePickers m_navList;
    // The same parameter set is handed to the pickers and to every navigator these tests create.
    QueryParameters m_params{{"Cnt_Grid", 500}};

    // Each statement runs in its own unit of work and is committed at once, so the very next read
    // already sees the change. Params::Raw passes the SQL text as written.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Returns the first column of the first row, or a null QVariant when the query yields no row.
    // Committing the read transaction afterwards ends it, so every call reads in a new
    // transaction.
    QVariant scalar(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        const QVariant v = s.fetch() ? s.value(0) : QVariant();
        s.close();
        m_dm->readTr().commit();
        return v;
    }
    // The condition is pasted into the SQL as is; the default "1=1" counts every row.
    int count(const QString &table, const QString &where = "1=1")
    {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).toInt();
    }
    // Joins five columns with "|" so that a whole employee row can be compared before and after an
    // action as one string. COALESCE keeps a single NULL column from making the whole
    // concatenation NULL. After seedStructure, employee 12 gives "Аксёнова|31|51|41|".
    QString employeeRow(int id)
    {
        return scalar(QString("SELECT COALESCE(FAM, '') || '|' || COALESCE(ID_PODRAZDELEN, '') || '|' || "
                              "COALESCE(ID_DOLGNOST, '') || '|' || COALESCE(ID_SP_ADRESAT, '') || '|' || "
                              "COALESCE(D_SNAT, '') FROM SP_ISPOLN WHERE ID = %1")
                          .arg(id))
            .toString();
    }
    // The nomenclature: numbers 01К (department 31) and 02К (department 32), case files
    // д1, д2 of 01К and д3 of 02К; the tree 01К > (д1, 02К > д3).
    void seedNomenclature()
    {
        // Clears the tree first, then the case files, then the numbers that the case files point
        // at through ID_SP_NOMENKLATURE.
        for (const char *t : {"NOMENKLATURE", "SP_DELO", "SP_NOMENKLATURE"})
            exec(QString("DELETE FROM ") + t);
        exec("INSERT INTO SP_NOMENKLATURE (ID, ID_SP_PODRAZDELEN, NOM) VALUES (61, 31, '01К')");
        exec("INSERT INTO SP_NOMENKLATURE (ID, ID_SP_PODRAZDELEN, NOM) VALUES (62, 32, '02К')");
        exec("INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM) VALUES (71, 61, 'д1', 'Приказы')");
        exec("INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM) VALUES (72, 61, 'д2', 'Письма')");
        exec("INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM) VALUES (73, 62, 'д3', 'Отчёты')");
        // Number nodes are stored as STATE 0 with IMAGE 10 and ID_ITEM taken from SP_NOMENKLATURE.
        // Case-file nodes are STATE 1 with IMAGE 5 and ID_ITEM taken from SP_DELO. The tests below
        // expect newly added nodes to carry the same pairs.
        exec("INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (101, NULL, 61, 0, 10)");
        exec("INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (102, 101, 71, 1, 5)");
        exec("INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (103, 101, 62, 0, 10)");
        exec("INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (104, 103, 73, 1, 5)");
        // The cached book datasets are reopened so that windows built afterwards see the rows just
        // written.
        m_dm->dSp_Nomenklature->reopen();
        m_dm->dSp_Delo->reopen();
    }
    // The structure: ООО Альфа > Отдел кадров и учёта > Аксёнова (Инспектор) and a node
    // of an employee who is not in the book.
    void seedStructure()
    {
        exec("DELETE FROM STRUCTURA");
        // Employee 12 gets a full placement: department 31, position 51, enterprise 41, and no
        // removal date. Employee 15 is left without department or enterprise, so the two rows
        // differ in every checked column.
        exec("UPDATE SP_ISPOLN SET ID_PODRAZDELEN = 31, ID_DOLGNOST = 51, ID_SP_ADRESAT = 41, D_SNAT = NULL WHERE ID = 12");
        exec("UPDATE SP_ISPOLN SET ID_PODRAZDELEN = NULL, ID_DOLGNOST = 52, ID_SP_ADRESAT = NULL WHERE ID = 15");
        // Node kinds are told apart by STATE: -1 for an enterprise (an SP_ADRESAT key), 0 for a
        // department, and 1 for an employee.
        exec("INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (201, NULL, 41, -1, 10)");
        exec("INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (202, 201, 31, 0, 10)");
        exec("INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (203, 202, 12, 1, 9)");
        // ID_ITEM 777 has no SP_ISPOLN row, which gives the node of an employee who is missing
        // from the book.
        exec("INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (204, 202, 777, 1, 9)");
        // The employees dataset is reopened so that it reflects the UPDATEs above.
        m_dm->dsSp_Ispoln->reopen();
    }

private slots:
    void initTestCase()
    {
        // Every run starts from a freshly created database under the test environment's root.
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        // All the tables touched here are emptied before seeding, so the fixed keys below cannot
        // collide with existing rows.
        for (const char *t : {"STRUCTURA", "NOMENKLATURE", "SP_DELO", "SP_NOMENKLATURE", "ISPOLN_PODR_HISTORY",
                              "SP_ISPOLN", "SP_PODRAZDELEN", "SP_DOLGNOST", "SP_ADRESAT", "SP_MARK"})
            exec(QString("DELETE FROM ") + t);
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (31, 'Отдел кадров и учёта')");
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (32, 'Отдел кадров')");
        exec("INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (51, 'Инспектор')");
        exec("INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (52, 'Начальник')");
        exec("INSERT INTO SP_ADRESAT (ID, ADR) VALUES (41, 'ООО Альфа')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (12, 'Аксёнова', 'Ольга')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (15, 'Борисов', 'Иван')");
        exec("INSERT INTO SP_MARK (ID, NAIM, SUMM) VALUES (81, 'Марка 10', 10)");
        exec("INSERT INTO SP_MARK (ID, NAIM, SUMM) VALUES (82, 'Марка 20', 20)");
        // The datasets are opened only after seeding, so they load the rows inserted above.
        m_dm->openDatasets();
        books::installBookPickers(m_navList, &m_params);
    }

    // ---- nomenclature tree

    void statusLineShowsThePath_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("path");
        // Path segments are node names joined by "-" from the root downwards; a root's path is
        // just its own name.
        QTest::newRow("a root: its name alone") << 101 << "01К";
        QTest::newRow("a case file two levels down") << 104 << "01К-02К-д3";
    }
    void statusLineShowsThePath()
    {
        QFETCH(int, node);
        QFETCH(QString, path);
        seedNomenclature();
        NomenclatureTree tree(nullptr, false);
        tree.reload();
        // selectKey reports whether a node with that key exists. Selecting a node is what updates
        // the path label.
        QVERIFY(tree.m_tree->selectKey(node));
        QCOMPARE(tree.m_path->text(), path);
        QCOMPARE(tree.currentPath(), path);
    }

    void addItemsFollowTheNode_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("caseFile");
        // On a number node both add actions are enabled. On a case-file node (104) only adding a
        // number is enabled, because a case file cannot hold another case file.
        QTest::newRow("number node") << 103 << true << true;
        QTest::newRow("case-file node") << 104 << true << false;
    }
    void addItemsFollowTheNode()
    {
        QFETCH(int, node);
        QFETCH(bool, number);
        QFETCH(bool, caseFile);
        seedNomenclature();
        NomenclatureTree tree(nullptr, false);
        tree.reload();
        QVERIFY(tree.m_tree->selectKey(node));
        QCOMPARE(tree.m_addNumber->isEnabled(), number);
        QCOMPARE(tree.m_addCaseFile->isEnabled(), caseFile);
        // The caption stays the same whichever node is selected.
        QCOMPARE(tree.m_addCaseFile->text(), QString("Добавить номер дела"));
    }

    // With number 01К (node 101) selected, addCaseFile opens the case-files book limited to that
    // number. Its rows are д1 and д2, both with key 61. Choosing д2 (72) adds a case-file node
    // under 101, keeps 101 selected and expands it.
    void caseFileForANumberOpensTheBookFiltered()
    {
        seedNomenclature();
        ScriptedMessages msgs;
        NomenclatureTree tree(nullptr, false);
        tree.reload();
        QVERIFY(tree.m_tree->selectKey(101));
        QList<int> numbers;
        whenModal<CaseFilesBook>([&numbers](CaseFilesBook &b) {
            Dataset *ds = b.dataset();
            // fetchRest loads every row, so recordCount covers the whole filtered set and not just
            // the part fetched so far.
            ds->fetchRest();
            for (int row = 0; row < ds->recordCount(); ++row)
                numbers << ds->value(row, "ID_SP_NOMENKLATURE").toInt();
            QVERIFY(ds->locate("ID", 72));
            b.m_choose->trigger();
        });
        // Blocks until the book is closed; the handler above does the choosing in the meantime.
        tree.addCaseFile();
        QCOMPARE(numbers, (QList<int>{61, 61}));
        QCOMPARE(count("NOMENKLATURE", "ID_PARENT = 101 AND ID_ITEM = 72 AND STATE = 1 AND IMAGE = 5"), 1);
        QCOMPARE(tree.m_tree->currentKey(), qint64(101));
        QVERIFY(tree.m_tree->isExpanded(tree.m_tree->currentIndex()));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // With case file д3 (node 104) selected, the chosen number goes under its parent 103, next to
    // the node rather than inside it.
    void numberGoesBesideTheNode()
    {
        seedNomenclature();
        NomenclatureTree tree(nullptr, false);
        tree.reload();
        QVERIFY(tree.m_tree->selectKey(104));
        whenModal<NomenclatureNumbersBook>([](NomenclatureNumbersBook &b) {
            QVERIFY(b.dataset()->locate("ID", 61));
            b.m_choose->trigger();
        });
        tree.addNumber();
        QCOMPARE(count("NOMENKLATURE", "ID_PARENT = 103 AND ID_ITEM = 61 AND STATE = 0 AND IMAGE = 10"), 1);
    }

    // The Delete key asks for confirmation, and the answer No leaves all four rows. The toolbar
    // action deletes without asking and removes root 101 together with every descendant, so both
    // the table and the model end up empty.
    void deletingANodeDeletesItsBranch()
    {
        seedNomenclature();
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::No, "Удалить выбранную ветку?");
        NomenclatureTree tree(nullptr, false);
        tree.reload();
        QVERIFY(tree.m_tree->selectKey(101));
        QTest::keyClick(tree.m_tree, Qt::Key_Delete);
        QCOMPARE(count("NOMENKLATURE"), 4);
        tree.m_delete->trigger(); // the toolbar item asks nothing
        QCOMPARE(count("NOMENKLATURE"), 0);
        QCOMPARE(tree.m_tree->treeModel()->nodeCount(), 0);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // F3 asks for a name and searches forward from the current node. From д1 (102), "д3" is found
    // at 104. "01К" lies only before 104, and because the search does not wrap, nothing is left
    // selected and the path label is cleared.
    void findInTheTreeDoesNotWrap()
    {
        seedNomenclature();
        ScriptedMessages msgs;
        msgs.expectInput("д3");
        msgs.expectInput("01К");
        NomenclatureTree tree(nullptr, false);
        tree.reload();
        QVERIFY(tree.m_tree->selectKey(102));
        QTest::keyClick(tree.m_tree, Qt::Key_F3);
        QCOMPARE(tree.m_tree->currentKey(), qint64(104));
        QTest::keyClick(tree.m_tree, Qt::Key_F3);
        QVERIFY(!tree.m_tree->hasCurrent());
        QVERIFY(tree.m_path->text().isEmpty());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // Ctrl+Left on a case-file node acts as the choose command. chooseNomenclaturePath then
    // returns that node's full path, and afterwards the slot holding the open tree is cleared
    // again.
    void choosingACaseFileGivesThePath()
    {
        seedNomenclature();
        whenModal<NomenclatureTree>([](NomenclatureTree &t) {
            QVERIFY(t.m_choose->isEnabled());
            QVERIFY(t.m_tree->selectKey(104));
            QTest::keyClick(t.m_tree, Qt::Key_Left, Qt::ControlModifier);
        });
        QCOMPARE(books::chooseNomenclaturePath(nullptr), std::optional<QString>("01К-02К-д3"));
        QVERIFY(!nomenclatureTreeSlot);
    }

    // ---- the two books' editors

    void editorsRefuseUnknownNames_data()
    {
        QTest::addColumn<bool>("caseFile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        // A department must match a name exactly. "Отдел" is only the beginning of both department
        // names, so it is refused, and the book keeps its row count.
        QTest::newRow("department named by a beginning only") << false << "Отдел" << "Предупреждение! Подразделение не найдено!";
        QTest::newRow("unknown number") << true << "99К" << "Предупреждение! Номер подразделения не найден!";
    }
    void editorsRefuseUnknownNames()
    {
        QFETCH(bool, caseFile);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        seedNomenclature();
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, warning);
        if (caseFile) {
            CaseFilesBook book(nullptr, false);
            whenModal<CaseFileEditor>([text](CaseFileEditor &ed) {
                ed.m_nomenclatureNumber->setText(text);
                ed.m_number->setText("д9");
                ed.accept();
            });
            book.m_insert->trigger();
            // The refused editor adds nothing, so the three seeded case files remain.
            QCOMPARE(count("SP_DELO"), 3);
        } else {
            NomenclatureNumbersBook book(nullptr, false);
            whenModal<NomenclatureNumberEditor>([text](NomenclatureNumberEditor &ed) {
                ed.m_department->setText(text);
                ed.m_number->setText("09К");
                ed.accept();
            });
            book.m_insert->trigger();
            QCOMPARE(count("SP_NOMENKLATURE"), 2);
        }
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // The editor shows the current department's name. "Отдел кадров" matches department 32
    // exactly, even though it is also the beginning of the name of 31. Only ID_SP_PODRAZDELEN
    // changes; the number 01К stays.
    void editingANumberStoresTheChosenDepartment()
    {
        seedNomenclature();
        ScriptedMessages msgs;
        NomenclatureNumbersBook book(nullptr, false);
        QVERIFY(book.dataset()->locate("ID", 61));
        QString shown;
        whenModal<NomenclatureNumberEditor>([&shown](NomenclatureNumberEditor &ed) {
            shown = ed.m_department->text();
            ed.m_department->setText("Отдел кадров");
            ed.accept();
        });
        book.m_edit->trigger();
        QCOMPARE(shown, QString("Отдел кадров и учёта"));
        QCOMPARE(scalar("SELECT ID_SP_PODRAZDELEN FROM SP_NOMENKLATURE WHERE ID = 61").toInt(), 32);
        QCOMPARE(scalar("SELECT NOM FROM SP_NOMENKLATURE WHERE ID = 61").toString(), QString("01К"));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // The editor shows the number the case file belongs to. Changing it to 02К moves the file to
    // key 62, and its own number and title stay as they were.
    void editingACaseFileShowsItsNumber()
    {
        seedNomenclature();
        ScriptedMessages msgs;
        CaseFilesBook book(nullptr, false);
        QVERIFY(book.dataset()->locate("ID", 71));
        QString shown;
        whenModal<CaseFileEditor>([&shown](CaseFileEditor &ed) {
            shown = ed.m_nomenclatureNumber->text();
            ed.m_nomenclatureNumber->setText("02К");
            ed.accept();
        });
        book.m_edit->trigger();
        QCOMPARE(shown, QString("01К"));
        QCOMPARE(count("SP_DELO", "ID = 71 AND ID_SP_NOMENKLATURE = 62 AND NOM = 'д1' AND NAIM = 'Приказы'"), 1);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    void newCaseFile()
    {
        seedNomenclature();
        ScriptedMessages msgs;
        CaseFilesBook book(nullptr, false);
        whenModal<CaseFileEditor>([](CaseFileEditor &ed) {
            ed.m_nomenclatureNumber->setText("02К");
            ed.m_number->setText("д4");
            ed.m_title->setPlainText("Служебные записки");
            ed.accept();
        });
        book.m_insert->trigger();
        // A case file created without a date is stored with D1 NULL.
        QCOMPARE(count("SP_DELO", "ID_SP_NOMENKLATURE = 62 AND NOM = 'д4' AND NAIM = 'Служебные записки' AND D1 IS NULL"), 1);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // ---- pickers 4, 5 and 8

    void pickersChoose_data()
    {
        // Each picker returns a different kind of value. Stamps (4) and movement states (5) give
        // the chosen row's ID. The nomenclature picker (8) gives only the node's own name, "д3",
        // not the full "01К-02К-д3" path that chooseNomenclaturePath returns.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("value");
        QTest::newRow("stamps") << 4 << "82";
        QTest::newRow("movement states") << 5 << "8";
        QTest::newRow("nomenclature: the node's name") << 8 << "д3";
    }
    void pickersChoose()
    {
        QFETCH(int, position);
        QFETCH(QString, value);
        seedNomenclature();
        ScriptedMessages msgs;
        bool shown = false;
        if (position == 4) {
            whenModal<MarksBook>([&shown](MarksBook &b) {
                shown = true;
                QVERIFY(b.m_choose->isEnabled());
                QVERIFY(b.dataset()->locate("ID", 82));
                b.m_choose->trigger();
            });
        } else if (position == 5) {
            whenModal<DocumentStatesChooser>([&shown](DocumentStatesChooser &c) {
                shown = true;
                QVERIFY(c.m_grid->dataset()->locate("ID", 8));
                c.m_choose->trigger();
            });
        } else {
            // When opened as a picker, the tree is for choosing only: edit, delete and add-number
            // are disabled and it has no context menu.
            whenModal<NomenclatureTree>([&shown](NomenclatureTree &t) {
                shown = true;
                QVERIFY(!t.m_edit->isEnabled());
                QVERIFY(!t.m_delete->isEnabled());
                QVERIFY(!t.m_addNumber->isEnabled());
                QCOMPARE(t.m_tree->contextMenuPolicy(), Qt::NoContextMenu);
                QVERIFY(t.m_tree->selectKey(104));
                t.m_choose->trigger();
            });
        }
        // pick blocks while the modal picker is open. Afterwards all three slots are empty, so no
        // picker window remains registered.
        QCOMPARE(m_navList.pick(position, nullptr), std::optional<QString>(value));
        QVERIFY(shown);
        QVERIFY(!marksBookSlot && !documentStatesChooserSlot && !nomenclatureTreeSlot);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    void pickersWarnWhenOpen_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("warning");
        QTest::newRow("stamps") << 4 << "Справочник марок уже открыт!";
        QTest::newRow("movement states") << 5 << "Справочник состояния документа уже открыт!";
        QTest::newRow("nomenclature") << 8 << "Номенклатура дел уже открыта!";
    }
    // A window already held in the picker's slot makes pick warn and return nullopt without
    // opening a second one. The unique_ptr destroys that window when the test ends.
    void pickersWarnWhenOpen()
    {
        QFETCH(int, position);
        QFETCH(QString, warning);
        std::unique_ptr<QWidget> open;
        if (position == 4)
            open.reset(marksBookSlot = new MarksBook(nullptr, false));
        else if (position == 5)
            open.reset(documentStatesChooserSlot = new DocumentStatesChooser(nullptr));
        else
            open.reset(nomenclatureTreeSlot = new NomenclatureTree(nullptr, false));
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, warning);
        QCOMPARE(m_navList.pick(position, nullptr), std::nullopt);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // The card index's case-file condition (row 4) names the nomenclature picker: a right
    // click on its value cell opens the tree, the chosen node's name goes into the cell;
    // with the tree already open the warning comes and the cell stays.
    void nomenclaturePickerFillsTheConditionCell()
    {
        seedNomenclature();
        ScriptedMessages msgs;
        ListWindow w(nullptr, false);
        w.setDataset(m_dm->dsSpisok_all_post);
        w.resize(900, 500);
        w.show();
        const QString from = locateSetNav(1);
        QueryNavigator *nav = w.createNavigator(&w, &w, m_dm->dsSpisok_all_post, m_dm->dSet_nav, from, w.m_grid,
                                                "NavSubmenuItem_ALL", m_dm->dsSpisok_all_post, m_params, "1001\\",
                                                &m_navList);
        QVERIFY(nav);
        nav->showNavigator();
        kv::nav::ConditionGridView *view = nav->m_conditionView;
        kv::nav::ConditionGrid &g = *nav->conditionGrid();
        // rec(3) is the fourth condition row, the case-file condition, and it names picker 8.
        QCOMPARE(nav->propQuery().rec(3)->picker, 8);
        // The cell's position is taken only after showNavigator has laid out the grid, so the
        // right click lands on the values column of that row.
        const QPoint cell = view->visualRect(g.index(3, kv::nav::colValues)).center();
        whenModal<NomenclatureTree>([](NomenclatureTree &t) {
            QVERIFY(t.m_tree->selectKey(104));
            t.m_choose->trigger();
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
        QCOMPARE(g.cell(3, kv::nav::colValues), QString("д3"));

        // The tree now sits in nomenclatureTreeSlot, so the second right click only warns, and the
        // cell keeps "д3".
        std::unique_ptr<NomenclatureTree> open(nomenclatureTreeSlot = new NomenclatureTree(nullptr, false));
        msgs.expect(Messages::Kind::Warning, "Номенклатура дел уже открыта!");
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
        QCOMPARE(g.cell(3, kv::nav::colValues), QString("д3"));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // Several movement states: the ticked rows' keys joined by "/" in the order they were
    // ticked, written into the state condition of the incoming-state list (row 25).
    void statesPickerJoinsTheTickedKeys()
    {
        ScriptedMessages msgs;
        Dataset *list = m_dm->dSpisok_Vxod_Post2;
        ListWindow w(nullptr, false);
        w.setDataset(list);
        w.resize(900, 500);
        w.show();
        const QString from = locateSetNav(3);
        QueryNavigator *nav = w.createNavigator(&w, &w, list, m_dm->dSet_nav, from, w.m_grid,
                                                "NavSubmenuItem_SPISOK_VXOD2", list, m_params, "1003\\", &m_navList);
        QVERIFY(nav);
        nav->showNavigator();
        kv::nav::ConditionGridView *view = nav->m_conditionView;
        kv::nav::ConditionGrid &g = *nav->conditionGrid();
        // rec(24) is row 25, the state condition, and it names picker 5.
        QCOMPARE(nav->propQuery().rec(24)->picker, 5);
        QString titles;
        whenModal<DocumentStatesChooser>([&titles](DocumentStatesChooser &c) {
            titles = c.m_grid->columnTitle(0) + "|" + c.m_grid->columnTitle(1);
            Dataset *ds = c.m_grid->dataset();
            QVERIFY(ds->locate("ID", 9));
            c.m_grid->selectRow(ds->currentRow(), true);
            QVERIFY(ds->locate("ID", 1));
            c.m_grid->selectRow(ds->currentRow(), true);
            // Ticking 9 and then 1 while standing on 8 yields "9/1". The ticked keys come in
            // ticking order, and the current row is left out.
            QVERIFY(ds->locate("ID", 8)); // the current row does not count when rows are ticked
            c.m_choose->trigger();
        });
        const QPoint cell = view->visualRect(g.index(24, kv::nav::colValues)).center();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
        // The chooser's column titles are its own. The check below confirms that the shared states
        // dataset keeps its "NAIM" label.
        QCOMPARE(titles, QString("ID состояния|Наименование состояния"));
        QCOMPARE(g.cell(24, kv::nav::colValues), QString("9/1"));
        QVERIFY(!documentStatesChooserSlot);
        // The shared dataset keeps its own titles.
        QCOMPARE(m_dm->dsSp_St_Doc->fieldDef("NAIM").displayLabel, QString("Состояние документа"));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // ---- organisation structure

    void structurePathOfAnEmployee()
    {
        seedStructure();
        OrganisationStructure s(nullptr, false);
        s.reload();
        QVERIFY(s.m_tree->selectKey(203));
        // FIO is read from the database rather than built here, so the expected path follows
        // whatever the database holds for employee 12.
        const QString fio = scalar("SELECT FIO FROM SP_ISPOLN WHERE ID = 12").toString();
        // An employee node's path adds the employee's FIO with the position in parentheses, and
        // the tree's tooltip shows the position alone. A department node's path stops at the
        // department.
        QCOMPARE(s.m_path->text(), "ООО Альфа-Отдел кадров и учёта-" + fio + "(Инспектор)");
        QCOMPARE(s.m_tree->toolTip(), QString("Инспектор"));
        QVERIFY(s.m_tree->selectKey(202));
        QCOMPARE(s.m_path->text(), QString("ООО Альфа-Отдел кадров и учёта"));
    }

    // The employee of the node is read by his key, not looked for among the rows of the
    // employees list (which may be cut or filtered and stand on another employee).
    void editingAnEmployeeNodeEditsThatEmployee()
    {
        seedStructure();
        Dataset *employees = m_dm->dsSp_Ispoln;
        // Filtering the employees dataset down to employee 15 and standing on it checks that the
        // editor for node 203 still edits employee 12. The scope guard removes the filter even
        // when a QVERIFY returns early.
        employees->setFilter([](const Dataset &ds, int row) { return ds.storedValue(row, ds.fieldIndex("ID")).toInt() == 15; });
        const auto unfilter = qScopeGuard([employees] { employees->clearFilter(); });
        QVERIFY(employees->locate("ID", 15));
        const QString other = employeeRow(15);
        ScriptedMessages msgs;
        OrganisationStructure s(nullptr, false);
        s.reload();
        QVERIFY(s.m_tree->selectKey(203));
        QString surname;
        bool positionLocked = false;
        // Inside the editor the surname is Аксёнова and the position field is disabled. The
        // department changes to 32 while the position stays 51, and employee 15's row is
        // untouched.
        whenModal<EmployeeEditor>([&](EmployeeEditor &ed) {
            surname = ed.m_surname->toPlainText();
            positionLocked = !ed.m_position->isEnabled();
            ed.m_department->setText("Отдел кадров");
            // Then the node itself: the employees book, closed without choosing.
            whenModal<EmployeesBook>([](EmployeesBook &b) { b.reject(); });
            ed.accept();
        });
        QTest::keyClick(s.m_tree, Qt::Key_F4);
        QCOMPARE(surname, QString("Аксёнова"));
        QVERIFY(positionLocked);
        QCOMPARE(scalar("SELECT ID_PODRAZDELEN FROM SP_ISPOLN WHERE ID = 12").toInt(), 32);
        QCOMPARE(scalar("SELECT ID_DOLGNOST FROM SP_ISPOLN WHERE ID = 12").toInt(), 51);
        QCOMPARE(employeeRow(15), other);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    void nodeOfAMissingEmployeeOpensNoEditor()
    {
        // Node 204 points at key 777, which has no employee. Editing it gives the warning
        // "Сотрудник не найден" and opens no editor. No employee row changes and all four nodes
        // remain.
        seedStructure();
        const QString a = employeeRow(12), b = employeeRow(15);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, "Сотрудник не найден");
        OrganisationStructure s(nullptr, false);
        s.reload();
        QVERIFY(s.m_tree->selectKey(204));
        bool editorShown = false;
        // The watch timer is parented to s, so it is destroyed with the window. It rejects any
        // editor that does appear, so an unexpected editor cannot leave the test hanging.
        auto *watch = new QTimer(&s);
        connect(watch, &QTimer::timeout, [&editorShown] {
            if (auto *ed = qobject_cast<EmployeeEditor *>(QApplication::activeModalWidget())) {
                editorShown = true;
                ed->reject();
            }
        });
        watch->start(10);
        s.editNode();
        QVERIFY(!editorShown);
        QCOMPARE(employeeRow(12), a);
        QCOMPARE(employeeRow(15), b);
        QCOMPARE(count("STRUCTURA"), 4);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // Delete on an employee node opens the editor with the surname locked and the removal date
    // editable. Cancelling it still removes node 203, but leaves employee 12's row as it was, and
    // selection moves to the parent 202.
    void deletingAnEmployeeNodeWithTheEditorCancelled()
    {
        seedStructure();
        const QString before = employeeRow(12);
        ScriptedMessages msgs;
        OrganisationStructure s(nullptr, false);
        s.reload();
        QVERIFY(s.m_tree->selectKey(203));
        bool shown = false;
        whenModal<EmployeeEditor>([&shown](EmployeeEditor &ed) {
            shown = true;
            QVERIFY(!ed.m_surname->isEnabled());
            QVERIFY(ed.m_removedDate->isEnabled());
            ed.m_department->setText("Отдел кадров");
            ed.reject();
        });
        QTest::keyClick(s.m_tree, Qt::Key_Delete);
        QVERIFY(shown);
        QCOMPARE(count("STRUCTURA", "ID = 203"), 0);
        QCOMPARE(employeeRow(12), before);
        QCOMPARE(s.m_tree->currentKey(), qint64(202));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // An existing database whose deletion left the children behind gets the branch
    // deletion; a second run changes nothing.
    void treesUpgrade()
    {
        using namespace kv::fb;
        // The upgrade script is checked on its own attachment to a second fresh database, separate
        // from m_dm.
        const QString script = QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_trees.sql");
        QVERIFY(QFile::exists(script));
        Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        const auto run = [&](const QString &sql) {
            Transaction tr(att, Transaction::Kind::Update);
            tr.start();
            Statement st(att, sql, Statement::Params::Raw);
            st.execute(tr);
            tr.commit();
        };
        // Returns -1 when the count query yields no row.
        const auto rows = [&](const QString &table) {
            Transaction tr(att, Transaction::Kind::Read);
            tr.start();
            Statement st(att, "SELECT COUNT(*) FROM " + table, Statement::Params::Raw);
            st.execute(tr);
            const int n = st.fetch() ? st.value(0).toInt() : -1;
            st.close();
            return n;
        };
        // Both delete procedures are first reduced to removing only the given row. Each pass then
        // runs the script, builds the chain 1 > 2 > 3 and deletes 1, expecting the whole chain to
        // be gone.
        run("ALTER PROCEDURE DELETE_NOMENKLATURE (ID INTEGER) AS BEGIN DELETE FROM NOMENKLATURE WHERE ID = :ID; END");
        run("ALTER PROCEDURE DELETE_STRUCTURA (ID INTEGER) AS BEGIN DELETE FROM STRUCTURA WHERE ID = :ID; END");
        for (int pass = 0; pass < 2; ++pass) {
            kv::data::runScriptFile(att, script);
            // The same keys 1 to 3 can be reused on the second pass because each deletion leaves
            // the table empty.
            for (const QString table : {"NOMENKLATURE", "STRUCTURA"}) {
                run("INSERT INTO " + table + " (ID, ID_PARENT) VALUES (1, NULL)");
                run("INSERT INTO " + table + " (ID, ID_PARENT) VALUES (2, 1)");
                run("INSERT INTO " + table + " (ID, ID_PARENT) VALUES (3, 2)");
                run("EXECUTE PROCEDURE DELETE_" + table + " (1)");
                QCOMPARE(rows(table), 0);
            }
        }
    }

    // Works on an emptied tree: adding an enterprise opens the addressees book, and addressee 41
    // becomes the only root node, with STATE -1 and IMAGE 10.
    void addingAnEnterpriseToAnEmptyTree()
    {
        exec("DELETE FROM STRUCTURA");
        OrganisationStructure s(nullptr, false);
        s.reload();
        whenModal<AddresseesBook>([](AddresseesBook &b) {
            QVERIFY(b.dataset()->locate("ID", 41));
            b.m_choose->trigger();
        });
        s.m_addEnterprise->trigger();
        QCOMPARE(count("STRUCTURA", "ID_PARENT IS NULL AND ID_ITEM = 41 AND STATE = -1 AND IMAGE = 10"), 1);
        QCOMPARE(s.m_tree->treeModel()->nodeCount(), 1);
    }
};

// TestTrees declares Q_OBJECT inside this .cpp file, so the moc output for it is included at the
// end.
QTEST_MAIN(TestTrees)
#include "test_trees.moc"
