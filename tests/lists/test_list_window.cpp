// The list window base over a real dataset: choosing, search, the filter box,
// copying a column, sorting from the title menu, footers, the navigator slot,
// and the data state panel.
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "list_window.h"
#include "navigator/query_navigator.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QCheckBox>
#include <QToolBar>
#include <QClipboard>
#include <QLabel>
#include <QtTest>

using kv::data::Dataset;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

class TestListWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;
    std::unique_ptr<Dataset> m_ds;

    // Runs one statement text in its own unit of work and commits it straight away. The table and
    // its rows therefore exist and are visible before initTestCase opens the dataset over them.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // The window is bound to the shared dataset and shown before it is returned. The caller owns
    // it, so it is destroyed when the test's unique_ptr goes out of scope.
    std::unique_ptr<ListWindow> window()
    {
        auto w = std::make_unique<ListWindow>();
        w->setDataset(m_ds.get());
        w->show();
        return w;
    }
    // Sets the state that a click in a column title would leave. The menu column is kept
    // one-based: a field in grid column 2 gives m_menuColumn 3, and the tests subtract 1 to get
    // the grid column back. The search field and its title come from that same column.
    void pointAt(ListWindow &w, const QString &field)
    {
        const int col = w.m_grid->columnOfField(field);
        w.m_menuColumn = col + 1;
        w.m_search.field = field;
        w.m_search.title = w.m_grid->columnTitle(col);
    }

private slots:
    // The four rows mix upper, lower and mixed case, a quote inside a name, and NULL dates, sums
    // and flags, so search, sorting and footers each meet those cases. The search test types its
    // date as "01.03.2026" and relies on the dd.mm.yyyy display format and on case-insensitive
    // filters.
    void initTestCase()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, FAM VARCHAR(40), D DATE, PAY NUMERIC(18,2), FLAG BOOLEAN)");
        exec("INSERT INTO T VALUES (1, 'Иванов', DATE '2026-03-01', 10.50, TRUE)");
        exec("INSERT INTO T VALUES (2, 'О''Нил', DATE '2026-03-02', 20.00, FALSE)");
        exec("INSERT INTO T VALUES (3, 'ПЕТРОВ', DATE '2026-03-01', 30.25, NULL)");
        exec("INSERT INTO T VALUES (4, 'петрова', NULL, NULL, TRUE)");
        m_ds = std::make_unique<Dataset>(*m_dm, "dT");
        m_ds->setSelectSql("SELECT * FROM T ORDER BY ID");
        m_ds->setCaseInsensitiveFilters(true);
        m_ds->fieldDef("D").displayFormat = "dd.mm.yyyy";
    }
    // Closing, clearing the filter and the sort, then reopening means every test starts with all
    // four rows in ID order, whatever the previous test filtered or sorted.
    void init()
    {
        m_ds->close();
        m_ds->clearFilter();
        m_ds->setSort({});
        m_ds->open();
    }

    // Ticked values are zero-based grid rows. vid is the expected chosenKeys: the IDs joined with
    // '/' in ticking order. Ticks 2, 0, 3 give IDs 3, 1, 4 and so "3/1/4". With nothing ticked,
    // current row 1 (ID 2) is chosen.
    void choose_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("vid");
        QTest::newRow("none: the current row") << QList<int>{} << "2";
        QTest::newRow("one") << QList<int>{3} << "4";
        QTest::newRow("three in ticking order") << QList<int>{2, 0, 3} << "3/1/4";
    }
    void choose()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, vid);
        auto w = window();
        // The current row is set before ticking and checked again after choosing, which shows that
        // choosing does not move it.
        m_ds->setCurrentRow(1);
        for (int row : ticked)
            w->m_grid->selectRow(row, true);
        w->m_choose->setEnabled(true);
        w->chooseRows();
        QCOMPARE(w->chosenKeys, vid);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(m_ds->currentRow(), 1);
    }

    // The dataset has no ID column. Choosing still accepts the dialog but yields an empty key
    // string.
    void chooseWithoutId()
    {
        Dataset noId(*m_dm, "dNoId");
        noId.setSelectSql("SELECT FAM FROM T");
        noId.open();
        ListWindow w;
        w.setDataset(&noId);
        w.chooseRows();
        QCOMPARE(w.chosenKeys, QString());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void searchAndFilterBox()
    {
        auto w = window();
        ScriptedMessages msgs;
        // Text: containment of the upper-cased value, whatever the letter case stored.
        pointAt(*w, "FAM");
        // The lower-case text "петров" matches both 'ПЕТРОВ' and 'петрова', so two of the four
        // rows remain.
        msgs.expectInput("петров", "");
        w->searchColumn();
        QCOMPARE(m_ds->recordCount(), 2);
        QVERIFY(w->m_filter->isChecked());
        QCOMPARE(w->m_filter->toolTip(), QString("Отменить фильтр"));
        // A quote is a character like any other.
        msgs.expectInput("о'н", "");
        w->searchColumn();
        QCOMPARE(m_ds->recordCount(), 1);
        QCOMPARE(m_ds->fieldValue("ID").toInt(), 2);
        // Dates and numbers: equality with the typed text; a second search replaces the first.
        pointAt(*w, "D");
        // The date is typed in its display format. IDs 1 and 3 share that date, giving 2 rows. The
        // earlier name filter would have left only 1 row, so this shows the replacement.
        msgs.expectInput("01.03.2026", "");
        w->searchColumn();
        QCOMPARE(m_ds->recordCount(), 2);
        // Cancel changes nothing (an unscripted box is cancelled).
        w->searchColumn();
        QCOMPARE(m_ds->recordCount(), 2);
        // Unticking the box brings every fetched row back.
        w->m_filter->setChecked(false);
        QCOMPARE(m_ds->recordCount(), 4);
        QCOMPARE(w->m_filter->toolTip(), QString("Применить фильтр"));
        QCOMPARE(msgs.unexpected().size(), 1); // the cancelled input
    }

    // With nothing ticked, only the current row's value is copied. With ticks, the values are
    // joined with '/' in ticking order: row 3 then row 0 gives "петрова/Иванов". The current row
    // is not moved, and the status label counts the ticked rows.
    void copyColumn()
    {
        auto w = window();
        pointAt(*w, "FAM");
        m_ds->setCurrentRow(2);
        w->copyColumn();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ПЕТРОВ"));
        w->m_grid->selectRow(3, true);
        w->m_grid->selectRow(0, true);
        w->copyColumn();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("петрова/Иванов"));
        QCOMPARE(m_ds->currentRow(), 2);
        QVERIFY(w->m_statusBar->findChild<QLabel *>()->text() == "Выделено 2 записей");
    }

    // Descending by PAY puts ID 3 (30.25) first. Ascending leaves ID 3 at row index 3, so the NULL
    // sum of ID 4 does not sort after it.
    void sortFromTitleMenu()
    {
        auto w = window();
        pointAt(*w, "PAY");
        w->sortDescending();
        QCOMPARE(m_ds->value(0, "ID").toInt(), 3);
        w->sortDescending(); // already descending: nothing happens
        // columnSortState reads -1 for descending, 1 for ascending and 0 for unsorted, as these
        // checks use it.
        QCOMPARE(w->m_grid->columnSortState(w->m_menuColumn - 1), -1);
        w->sortAscending();
        QCOMPARE(w->m_grid->columnSortState(w->m_menuColumn - 1), 1);
        QCOMPARE(m_ds->value(3, "ID").toInt(), 3);
        const int payCol = w->m_menuColumn - 1;
        pointAt(*w, "FAM");
        w->sortAscending();
        // Sorting by another column resets the previous column's state to 0. The grid's tag then
        // holds the newly sorted column index.
        QCOMPARE(w->m_grid->columnSortState(payCol), 0);
        QCOMPARE(w->m_grid->tag(), w->m_menuColumn - 1);
    }

    void footers()
    {
        auto w = window();
        // toggleFooterSums reads the check state of m_sums, so the box is set before each call.
        w->m_sums->setChecked(true);
        w->toggleFooterSums();
        const auto footer = [&](const QString &f) { return w->m_grid->footerText(w->m_grid->columnOfField(f)); };
        // Text and date columns show the count of non-NULL values: 4 names, and 3 dates because ID
        // 4 has none. PAY shows the sum 10.50 + 20.00 + 30.25 = 60,75 with a decimal comma. The
        // boolean FLAG column shows nothing.
        QCOMPARE(footer("FAM"), QString("4"));
        QCOMPARE(footer("D"), QString("3"));
        QCOMPARE(footer("PAY"), QString("60,75"));
        QCOMPARE(footer("FLAG"), QString());
        w->m_sums->setChecked(false);
        w->toggleFooterSums();
        QCOMPARE(footer("PAY"), QString());
    }

    void navigatorIsCreatedOnce()
    {
        auto w = window();
        // A second call with the same arguments returns the same navigator rather than creating
        // another one.
        QueryNavigator *first = w->createNavigator(w.get(), w.get(), m_ds.get(), m_dm->dSet_nav, "T", w->m_grid,
                                          "NavSubmenuItem_T", m_ds.get(), {}, "1001\\", nullptr);
        QVERIFY(first);
        QCOMPARE(w->createNavigator(w.get(), w.get(), m_ds.get(), m_dm->dSet_nav, "T", w->m_grid, "NavSubmenuItem_T",
                               m_ds.get(), {}, "1001\\", nullptr),
                 first);
        // The list's toolbar is hidden while the navigator is shown, and it returns once a query
        // has run.
        first->showNavigator();
        QVERIFY(!w->m_toolBar->isVisible());
        first->runQuery();
        QVERIFY(w->m_toolBar->isVisible());

        // With null datasets, creation throws kv::fb::Error with the creation message and leaves
        // m_navigator null.
        ListWindow broken;
        try {
            broken.createNavigator(&broken, &broken, nullptr, nullptr, "", broken.m_grid, "", nullptr, {}, "1002\\",
                              nullptr);
            QFAIL("expected an error");
        } catch (const kv::fb::Error &e) {
            QCOMPARE(e.message(), QString("Ошибка создания объекта (Навигатор)! Повторите действие."));
        }
        QVERIFY(broken.m_navigator.isNull());
    }

    void dataStatePanel()
    {
        // The bar has no parent, so the test deletes it itself once the indicator's scope has
        // ended.
        auto *bar = new QStatusBar;
        auto *label = new QLabel(bar);
        bar->addWidget(label);
        {
            EditStateIndicator st;
            st.setStatusBar(bar);
            st.setEdited(true);
            QCOMPARE(label->text(), QString("Состояние данных: Редактирование"));
            // While both flags are set, the insert text wins over the edit text. Clearing both
            // flags returns the label to browsing.
            st.setInserted(true);
            QCOMPARE(label->text(), QString("Состояние данных: Вставка"));
            st.setInserted(false);
            st.setEdited(false);
            QCOMPARE(label->text(), QString("Состояние данных: Просмотр"));
        }
        QCOMPARE(bar->findChild<QLabel *>(), label); // the bar outlives the state panel
        delete bar;
    }
};

QTEST_MAIN(TestListWindow)
#include "test_list_window.moc"
