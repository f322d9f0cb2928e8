// The data grid of the lists on a real database, driven on the offscreen platform:
// the title sort states, footers by field type, the filter row, check-box selection,
// incremental search, keys, the detail panel, fetching as it scrolls, the stored layout.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "platform/ini_file.h"
#include "test_support.h"
#include "widgets/data_grid.h"
#include "widgets/filter_row.h"
#include "dataset/dataset_model.h"
#include "widgets/grid_fields.h"
#include "widgets/grid_footer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace kv::data;

namespace {
// Grid columns: the visible fields in select order.
enum Col { cID, cNAIM, cD, cSUMMA, cKOL, cFLAG, cMEMO };
// Matches the EXECUTE BLOCK in initTestCase, which fills IDs 1 to 600 with no gaps.
constexpr int kRows = 600;
// The number of rows a dataset holds after open when it does not fetch all; tests that open with
// fetchAll false expect exactly this many.
constexpr int kFirstFetch = 256;
} // namespace

// The grid over a table of 600 documents, a fresh grid per test.
class TestDataGrid : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Created in initTestCase and shared by every test, so all datasets read the same DOC table.
    std::unique_ptr<DataModule> m_dm;

    // Each statement runs in its own unit of work and is committed at once, so the rows are there
    // for datasets opened later.
    void exec(const QString &sql)
    {
        UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }

    // With fetchAll false only kFirstFetch rows are read at open. Filters are case-insensitive,
    // which the filter and search tests rely on.
    std::unique_ptr<Dataset> openDocs(bool fetchAll)
    {
        auto ds = std::make_unique<Dataset>(*m_dm, "dDoc");
        ds->setSelectSql("SELECT ID, NAIM, D, SUMMA, KOL, FLAG, MEMO FROM DOC ORDER BY ID");
        ds->setFetchAll(fetchAll);
        ds->setCaseInsensitiveFilters(true);
        ds->open();
        return ds;
    }

    // The grid shows the key column ID unless told otherwise: most tests work on it.
    static std::unique_ptr<DataGrid> showGrid(Dataset &ds, bool showKeys = true)
    {
        // The key setting is applied before setDataset, so the columns are built with it. The size
        // gives room for many rows and columns.
        auto grid = std::make_unique<DataGrid>();
        grid->setKeyColumnsShown(showKeys);
        grid->setDataset(&ds);
        grid->resize(1200, 700);
        grid->show();
        if (!QTest::qWaitForWindowExposed(grid.get()))
            qWarning("the grid was not exposed");
        return grid;
    }

    static int idAt(const Dataset &ds, int row) { return ds.value(row, "ID").toInt(); }

    static QList<int> ids(const Dataset &ds)
    {
        QList<int> r;
        for (int row = 0; row < ds.recordCount(); ++row)
            r << idAt(ds, row);
        return r;
    }

    // gotoBookmark moves the dataset's current row, so the row current on entry is restored
    // afterwards. The IDs come back in the grid's selection order.
    static QList<int> selectedIds(Dataset &ds, const DataGrid &grid)
    {
        const int keep = ds.currentRow();
        QList<int> r;
        for (const auto b : grid.selectedRows()) {
            ds.gotoBookmark(b);
            r << ds.fieldValue("ID").toInt();
        }
        ds.setCurrentRow(keep);
        return r;
    }

    // Types text key by key; QTest::keyClicks passes Latin-1 only.
    static void typeText(QWidget *w, const QString &text)
    {
        // The key code is the upper-case letter's code and the text is the character as typed, so
        // Cyrillic letters reach the widget with their text.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }

    static void clickTitle(DataGrid &grid, int column, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView *h = grid.view()->horizontalHeader();
        // Clicks the middle of the column's title, 10 px below the header's top.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, 10);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, at);
    }

    static void clickIndicator(DataGrid &grid, int row)
    {
        QHeaderView *v = grid.view()->verticalHeader();
        // Clicks the row-number column 8 px in from its left and 5 px below the row's top.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(8, v->sectionViewportPosition(row) + 5));
    }

private slots:
    void initTestCase()
    {
        // The database file is created and closed before writeSetup, so DataModule::connectDb
        // opens it through the setup.ini that points at it.
        const QString db = m_env.path("grid.fdb");
        {
            kv::fb::Attachment att;
            att.create(kvtest::embedded(db));
        }
        m_env.writeSetup("", db);
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        exec("CREATE TABLE DOC (ID INTEGER NOT NULL PRIMARY KEY, NAIM VARCHAR(60), D DATE, "
             "SUMMA NUMERIC(18,2), KOL INTEGER, FLAG BOOLEAN, MEMO BLOB SUB_TYPE 1)");
        exec("INSERT INTO DOC VALUES (1, 'Управление \"Север\"', DATE '2026-01-02', 10.25, 1, FALSE, 'записка')");
        exec("INSERT INTO DOC VALUES (2, 'ООО ''Ромашка''', DATE '2026-01-03', 20.50, 2, TRUE, NULL)");
        exec("INSERT INTO DOC VALUES (3, 'ооо ''ромашка'' филиал', DATE '2026-01-04', 30.75, 3, FALSE, NULL)");
        exec("INSERT INTO DOC VALUES (4, NULL, NULL, 41.00, 4, TRUE, NULL)");
        // Rows 5 to 600 follow one pattern: KOL = ID, SUMMA = ID * 10.25, date 2026-01-01 + ID,
        // FLAG true on even IDs. Rows 1 to 4 keep the same KOL and SUMMA, so every sum in the
        // footer tests is a sum of IDs.
        exec("EXECUTE BLOCK AS DECLARE I INTEGER = 5; BEGIN WHILE (I <= 600) DO BEGIN "
             "INSERT INTO DOC VALUES (:I, 'Сотрудник ' || :I, DATE '2026-01-01' + :I, :I * 10.25, :I, "
             "MOD(:I, 2) = 0, NULL); I = I + 1; END END");
    }

    // Steps: "a4"/"d4" the title menu's ascending/descending on column 4, "c4" a click on
    // its title, "C4" a Ctrl+click. States are those of columns ID and KOL afterwards.
    void sortStates_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("menuSorted"); // menu steps that sorted
        QTest::addColumn<int>("sorts");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("coloured"); // the column whose title has the sorted colour
        QTest::addColumn<int>("firstId");
        // States are compared as 1 ascending, -1 descending and 0 unsorted. firstId shows the
        // direction because KOL equals ID, so KOL descending starts with ID 600.
        QTest::newRow("ascending twice sorts once") << "a4 a4" << 1 << 1 << QList<int>{0, 1} << int(cKOL) << 1;
        QTest::newRow("ascending then descending") << "a4 d4" << 2 << 2 << QList<int>{0, -1} << int(cKOL) << kRows;
        QTest::newRow("descending twice sorts once") << "d4 d4" << 1 << 1 << QList<int>{0, -1} << int(cKOL) << kRows;
        QTest::newRow("another column resets the first") << "d4 a0" << 2 << 2 << QList<int>{1, 0} << int(cID) << 1;
        QTest::newRow("back to the first column") << "a4 d0 d4" << 3 << 3 << QList<int>{0, -1} << int(cKOL) << kRows;
        QTest::newRow("title click sorts ascending") << "c4" << 0 << 1 << QList<int>{0, 1} << -1 << 1;
        QTest::newRow("second click turns it round") << "c4 c4" << 0 << 2 << QList<int>{0, -1} << -1 << kRows;
        QTest::newRow("ctrl+click adds a column") << "d4 C0" << 1 << 2 << QList<int>{1, -1} << int(cKOL) << kRows;
        // c4 sorts KOL ascending, the first C0 adds ID ascending, and the second turns ID
        // descending. KOL still leads, so ID 1 stays first.
        QTest::newRow("ctrl+click turns the added one") << "c4 C0 C0" << 0 << 3 << QList<int>{-1, 1} << -1 << 1;
        // The plain click on ID turns its ascending state round and drops KOL. That gives {-1, 0},
        // ID 600 first, and three re-sorts.
        QTest::newRow("plain click leaves one column") << "C4 C0 c0" << 0 << 3 << QList<int>{-1, 0} << -1 << kRows;
    }

    void sortStates()
    {
        QFETCH(QString, steps);
        QFETCH(int, menuSorted);
        QFETCH(int, sorts);
        QFETCH(QList<int>, states);
        QFETCH(int, coloured);
        QFETCH(int, firstId);
        auto ds = openDocs(true);
        auto grid = showGrid(*ds);
        // Each re-sort emits reset once, so sorts counts the steps that actually reordered the
        // rows.
        QSignalSpy reset(ds.get(), &Dataset::reset);
        int lastMenuColumn = 0;
        int sortedByMenu = 0;
        for (const QString &step : steps.split(' ')) {
            const int column = step.mid(1).toInt();
            switch (step.at(0).toLatin1()) {
            case 'a':
            case 'd':
                // The menu's result is added up, so a step that repeats the current order adds
                // nothing. For example, "a4 a4" gives 1.
                sortedByMenu += grid->sortFromTitleMenu(column, step.at(0) == 'a' ? Qt::AscendingOrder : Qt::DescendingOrder);
                lastMenuColumn = column;
                break;
            case 'c': clickTitle(*grid, column); break;
            case 'C': clickTitle(*grid, column, Qt::ControlModifier); break;
            }
        }
        QCOMPARE(sortedByMenu, menuSorted);
        QCOMPARE(reset.count(), sorts);
        QCOMPARE((QList<int>{grid->columnSortState(cID), grid->columnSortState(cKOL)}), states);
        for (int column : {int(cID), int(cKOL)})
            QCOMPARE(grid->titleColor(column), column == coloured ? DataGrid::sortedTitleColor() : grid->titleFaceColor());
        if (coloured >= 0)
            QCOMPARE(grid->tag(), lastMenuColumn);
        QCOMPARE(idAt(*ds, 0), firstId);
        QCOMPARE(ds->recordCount(), kRows);
    }

    void footers_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("filtered"); // after the filter "сотрудник 1" on NAIM
        const QString nbsp(QChar(0x00A0));
        // Values are counted, not summed: 600 rows minus row 4, which has no name or date, gives
        // 599. The filter matches IDs 10 to 19 and 100 to 199, which gives 110.
        QTest::newRow("text counts values") << int(cNAIM) << false << "599" << "110";
        QTest::newRow("date counts values") << int(cD) << false << "599" << "110";
        // 1 + ... + 600 = 180300. The filter keeps 10..19 (145) and 100..199 (14950), which gives
        // 15095.
        QTest::newRow("integer sums") << int(cKOL) << false << "180300" << "15095";
        // 10.25 * 180300 = 1848075.00 and 10.25 * 15095 = 154723.75, written with non-breaking
        // spaces as group separators and a decimal comma.
        QTest::newRow("money sums") << int(cSUMMA) << false << "1" + nbsp + "848" + nbsp + "075,00"
                                    << "154" + nbsp + "723,75";
        QTest::newRow("flag shows nothing") << int(cFLAG) << false << "" << "";
        QTest::newRow("memo shows nothing") << int(cMEMO) << false << "" << "";
        QTest::newRow("hidden column shows nothing") << int(cKOL) << true << "" << "";
    }

    void footers()
    {
        QFETCH(int, column);
        QFETCH(bool, hidden);
        QFETCH(QString, all);
        QFETCH(QString, filtered);
        auto ds = openDocs(true);
        auto grid = showGrid(*ds);
        grid->setFooterVisible(true);
        grid->setSumListActive(true);
        // Hiding the column must empty its footer even while sums are active.
        grid->setColumnVisible(column, !hidden);
        QCOMPARE(grid->footerText(column), all);
        grid->setFilterValue(cNAIM, "сотрудник 1");
        QCOMPARE(grid->footerText(column), filtered);
        // With sums off the footer is empty for every column type.
        grid->setSumListActive(false);
        QCOMPARE(grid->footerText(column), QString());
    }

    void footerFollowsFetch()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        grid->setFooterVisible(true);
        // Only the first 256 rows are summed: 256 * 257 / 2 = 32896. After fetchRest the sum
        // covers all 600 rows.
        QCOMPARE(grid->footerText(cKOL), QString::number(kFirstFetch * (kFirstFetch + 1) / 2));
        ds->fetchRest();
        QCOMPARE(grid->footerText(cKOL), QString::number(kRows * (kRows + 1) / 2));
    }

    // 64-bit integers (counts and sums of the navigator's aggregates, BIGINT columns) are
    // summed like the other integers.
    void largeintFooters()
    {
        auto ds = std::make_unique<Dataset>(*m_dm, "dBig");
        // Each NAIM and KOL pair is unique, so there are 600 groups with COUNT 1. BIG sums to
        // 180300 * 10^7 = 1803000000000, shown without group separators, and CNT sums to 600.
        ds->setSelectSql("SELECT NAIM, CAST(KOL AS BIGINT) * 10000000 AS BIG, COUNT(*) AS CNT FROM DOC "
                         "GROUP BY NAIM, KOL ORDER BY KOL");
        ds->setFetchAll(true);
        ds->open();
        QCOMPARE(ds->field(1).type, FieldType::ftLargeint);
        QCOMPARE(ds->field(2).type, FieldType::ftLargeint);
        QCOMPARE(kv::widgets::GridFooter::kindOf(FieldType::ftLargeint), kv::widgets::GridFooter::Kind::Sum);
        auto grid = showGrid(*ds);
        grid->setFooterVisible(true);
        grid->setSumListActive(true);
        QCOMPARE(grid->footerText(1), QString("1803000000000"));
        QCOMPARE(grid->footerText(2), QString::number(kRows));
    }

    // Each filter cell lists the distinct values its column shows in the fetched rows; a value
    // chosen from the list filters like typed text, and typing still works.
    void filterValueLists()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        grid->setFilterRowVisible(true);
        auto *row = grid->findChild<kv::widgets::GridFilterRow *>();
        QVERIFY(row);
        const QStringList names = row->columnValues(cNAIM);
        // 256 fetched rows minus row 4, whose name is NULL; the names are all distinct.
        QCOMPARE(names.size(), kFirstFetch - 1); // one row has no name
        // The first entry is row 2's name, not row 1's, so the list does not keep the fetch order.
        QCOMPARE(names.first(), QString("ООО 'Ромашка'"));
        QVERIFY(names.contains("Сотрудник 256"));
        QVERIFY(!names.contains("Сотрудник 257")); // not fetched yet
        // KOL values come as text, one per fetched row, starting 1, 2, 3.
        QCOMPARE(row->columnValues(cKOL).mid(0, 3), (QStringList{"1", "2", "3"}));
        QVERIFY(row->columnValues(cFLAG).size() <= 2);

        // The button under the column opens the list; Enter on an entry filters by it.
        QAction *button = row->valuesButton(cNAIM);
        QVERIFY(button);
        button->trigger();
        QAbstractItemView *popup = row->valueList()->popup();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->model()->rowCount(), names.size());
        QCOMPARE(popup->model()->index(0, 0).data().toString(), names.first());
        // The entry is picked by its position in the list, so the test does not depend on how the
        // list is ordered.
        popup->setCurrentIndex(popup->model()->index(names.indexOf("Управление \"Север\""), 0));
        QTest::keyClick(popup, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(grid->filterValue(cNAIM), QString("Управление \"Север\""));
        QCOMPARE(ids(*ds), QList<int>{1});

        // Alt+Down opens another column's list from its editor; typed text stays as typed.
        grid->clearFilterValues();
        QLineEdit *kol = grid->filterEditor(cKOL);
        typeText(kol, "25");
        QCOMPARE(kol->text(), QString("25"));
        // The match is by contained text within the fetched rows: 25, 125, 225 and 250 to 256. Row
        // 257 onward is not fetched.
        QCOMPARE(ids(*ds), (QList<int>{25, 125, 225, 250, 251, 252, 253, 254, 255, 256}));
        QTest::keyClick(kol, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(popup->isVisible());
        // The list now holds only the ten KOL values of the rows the filter leaves.
        QCOMPARE(popup->model()->rowCount(), 10); // the values of the rows shown now
        QTest::keyClick(popup, Qt::Key_Escape);
        QCOMPARE(kol->text(), QString("25"));
    }

    // Typed into the filter row of the first 256 fetched rows, then cleared again.
    void filterRow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("expected");
        // Both names with the quoted word match, whatever the case of the typed text.
        QTest::newRow("quote and upper case") << int(cNAIM) << "ООО 'РОМАШКА'" << QList<int>{2, 3};
        QTest::newRow("lower case finds upper") << int(cNAIM) << "управление \"север\"" << QList<int>{1};
        QTest::newRow("number by its text") << int(cKOL) << "59" << QList<int>{59, 159};
        // Row 10's SUMMA is 102.50, and it matches as the text "102,50".
        QTest::newRow("money by its text") << int(cSUMMA) << "102,5" << QList<int>{10};
        // The 2027 dates start at ID 365, and the fetched rows stop at 256, so nothing matches.
        QTest::newRow("date by its text") << int(cD) << "2027" << QList<int>{};
    }

    void filterRow()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QList<int>, expected);
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        QVERIFY(!grid->filterEditor(column)->isVisible());
        grid->setFilterRowVisible(true);
        QLineEdit *editor = grid->filterEditor(column);
        QVERIFY(editor->isVisible());
        // The editor sits under its column's title, inside the header.
        QHeaderView *h = grid->view()->horizontalHeader();
        // The editor's left edge equals its column's left edge in the header viewport.
        QCOMPARE(editor->mapTo(h->viewport(), QPoint(0, 0)).x(), h->sectionViewportPosition(column));
        typeText(editor, typed);
        QCOMPARE(ids(*ds), expected);
        QCOMPARE(grid->view()->model()->rowCount(), expected.size());
        grid->clearFilterValues();
        QVERIFY(editor->text().isEmpty());
        QVERIFY(!ds->filtered());
        // Clearing restores the 256 fetched rows without a new fetch; the rest can still be
        // fetched.
        QCOMPARE(ds->recordCount(), kFirstFetch); // every fetched row, nothing asked of the server
        QVERIFY(ds->canFetchMore());
    }

    void filterEditorsFollowColumns()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        QHeaderView *h = grid->view()->horizontalHeader();
        const int titles = h->height();
        QVERIFY(titles >= 3 * h->fontMetrics().lineSpacing()); // three lines of title
        grid->setFilterRowVisible(true);
        // The filter row adds its own height to the header and sits right under the three lines of
        // title.
        QCOMPARE(h->height(), titles + grid->filterEditor(cID)->parentWidget()->height());
        QCOMPARE(grid->filterEditor(cID)->parentWidget()->geometry().top(), titles);
        const auto x = [&](int column) { return grid->filterEditor(column)->mapTo(h->viewport(), QPoint(0, 0)).x(); };
        grid->setColumnWidth(cID, 200);
        // With the column at 200 px, the editor is one pixel narrower than its column.
        QCOMPARE(grid->filterEditor(cID)->width(), 199);
        QCOMPARE(x(cNAIM), h->sectionViewportPosition(cNAIM));
        h->moveSection(h->visualIndex(cKOL), 0);
        QCOMPARE(x(cKOL), 0);
        grid->setColumnVisible(cD, false);
        QVERIFY(grid->filterEditor(cD)->isHidden());
        grid->resize(300, 400);
        grid->view()->horizontalScrollBar()->setValue(150);
        QCOMPARE(x(cID), h->sectionViewportPosition(cID));
        // Scrolled by 150 px in a 300 px window, KOL, which was moved to the first place, starts
        // left of the viewport.
        QVERIFY(h->sectionViewportPosition(cKOL) < 0);
    }

    void selectionOrderSurvivesSortAndFilter()
    {
        auto ds = openDocs(true);
        auto grid = showGrid(*ds);
        QSignalSpy changed(grid.get(), &DataGrid::selectionChanged);
        for (int row : {5, 2, 9})
            clickIndicator(*grid, row);
        QCOMPARE(grid->selectedCount(), 3);
        QCOMPARE(changed.count(), 3);
        // Indicator rows 5, 2 and 9 hold IDs 6, 3 and 10, kept in click order.
        QCOMPARE(selectedIds(*ds, *grid), (QList<int>{6, 3, 10}));
        QCOMPARE(ds->currentRow(), 9); // a click in the indicator moves there too

        grid->selectRow(0, true); // selecting leaves the current row alone
        QCOMPARE(ds->currentRow(), 9);
        grid->selectRow(0, false);

        grid->setColumnSortState(cKOL, -1);
        QCOMPARE(idAt(*ds, 0), kRows);
        QCOMPARE(selectedIds(*ds, *grid), (QList<int>{6, 3, 10}));
        // After sorting KOL descending, ID 6 sits on row 600 - 6 = 594. The selection follows the
        // record, not the row.
        QVERIFY(grid->isSelected(kRows - 6));
        QVERIFY(!grid->isSelected(0));

        grid->setFilterValue(cKOL, "1");
        QCOMPARE(grid->selectedCount(), 3); // rows hidden by the filter stay selected
        grid->clearFilterValues();

        // Row 597 now holds ID 3, so this click unticks it.
        clickIndicator(*grid, kRows - 3); // a second click unticks
        QCOMPARE(selectedIds(*ds, *grid), (QList<int>{6, 10}));
        QCOMPARE(grid->selectAll(), kRows);
        // Inverting a full selection of 600 rows leaves 0 rows selected.
        QCOMPARE(grid->invertSelection(), 0);
        grid->selectRow(1, true);
        ds->reopen();
        QCOMPARE(grid->selectedCount(), 0); // bookmarks of a closed dataset mean nothing
    }

    void incrementalSearch()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        QWidget *view = grid->view();
        grid->setCurrentColumn(cNAIM);
        typeText(view, "сотрудник 2");
        QCOMPARE(grid->searchText(), QString("сотрудник 2"));
        // "сотрудник 2" matches from the start of the name. No row has ID 2 under that name, so
        // the first match in fetch order is ID 20.
        QCOMPARE(ds->fieldValue("ID").toInt(), 20);
        QCOMPARE(ds->recordCount(), kFirstFetch);
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(grid->searchText(), QString("сотрудник "));
        // ID 599 lies beyond the 256 fetched rows, so the search has to reach rows not yet
        // fetched; the view's current row follows.
        typeText(view, "599"); // beyond the fetched rows
        QCOMPARE(ds->fieldValue("ID").toInt(), 599);
        QCOMPARE(grid->view()->currentIndex().row(), ds->currentRow());
        typeText(view, "Я"); // nothing starts so: the text and the row stay
        QCOMPARE(grid->searchText(), QString("сотрудник 599"));
        QCOMPARE(ds->fieldValue("ID").toInt(), 599);

        grid->setSearchTimeout(50);
        typeText(view, "0");
        // With a 50 ms timeout the search text empties by itself; QTRY_VERIFY waits for it.
        QTRY_VERIFY(grid->searchText().isEmpty());
        grid->setCurrentColumn(cKOL);
        typeText(view, "3");
        // In the KOL column, "3" lands on ID 3, the first value starting with 3.
        QCOMPARE(ds->fieldValue("ID").toInt(), 3);
    }

    void keysReachTheListFirst()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        QList<int> taken;
        // Accepting the event in keyPressed keeps the grid from acting on the key.
        connect(grid.get(), &DataGrid::keyPressed, this, [&](QKeyEvent *e) {
            if (e->key() == Qt::Key_F7 || (e->key() == Qt::Key_Left && e->modifiers() & Qt::ControlModifier)) {
                taken << e->key();
                e->accept();
            }
        });
        QTest::keyClick(grid->view(), Qt::Key_F7);
        QTest::keyClick(grid->view(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(taken, (QList<int>{Qt::Key_F7, Qt::Key_Left}));
        // Down is not accepted by the handler, so the grid moves from row 0 to row 1.
        QTest::keyClick(grid->view(), Qt::Key_Down); // not taken: the grid moves on
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(taken.size(), 2);
    }

    void detailPanelFollowsCurrentRow()
    {
        auto ds = openDocs(true);
        auto grid = showGrid(*ds);
        QSignalSpy shown(grid.get(), &DataGrid::detailPanelShown);
        QSignalSpy hidden(grid.get(), &DataGrid::detailPanelHidden);
        QCOMPARE(grid->panel1()->objectName(), QString("Panel1"));
        QVERIFY(!grid->panel1()->isVisible());
        grid->setDetailPanelEnabled(true);
        QTableView *view = grid->view();
        const int rowH = grid->rowHeight();
        const auto panelTop = [&] { return grid->panel1()->parentWidget()->geometry().top(); };
        QVERIFY(grid->panel1()->isVisible());
        QCOMPARE(grid->panel1()->parentWidget()->height(), DataGrid::DetailPanelHeight);
        // The current row grows by the panel's height, and the panel sits right under the row's
        // own cells.
        QCOMPARE(view->rowHeight(0), rowH + DataGrid::DetailPanelHeight);
        QCOMPARE(panelTop(), view->rowViewportPosition(0) + rowH);

        ds->setCurrentRow(3);
        QCOMPARE(grid->detailPanelRow(), 3);
        QCOMPARE(view->rowHeight(0), rowH);
        QCOMPARE(view->rowHeight(3), rowH + DataGrid::DetailPanelHeight);
        QCOMPARE(panelTop(), view->rowViewportPosition(3) + rowH);

        // A click on a row below the panel makes it current and takes the panel there.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(5, cNAIM)).center());
        QCOMPARE(ds->currentRow(), 5);
        QCOMPARE(panelTop(), view->rowViewportPosition(5) + rowH);

        grid->setColumnSortState(cKOL, -1); // the same record on its new row
        // ID 6 moves to row 594 after the descending sort, and the panel follows it there.
        QCOMPARE(grid->detailPanelRow(), kRows - 6);
        QCOMPARE(ds->fieldValue("ID").toInt(), 6);
        QCOMPARE(panelTop(), view->rowViewportPosition(kRows - 6) + rowH);

        grid->setDetailPanelEnabled(false);
        QVERIFY(!grid->panel1()->isVisible());
        QCOMPARE(view->rowHeight(kRows - 6), rowH);
        // The panel was shown at rows 0, 3, 5 and 594 and hidden from each in turn, which gives 4
        // of each. The second entry of each is row 3.
        QCOMPARE(shown.count(), 4);
        QCOMPARE(hidden.count(), 4);
        QCOMPARE(shown.at(1).at(0).toInt(), 3);
        QCOMPARE(hidden.at(1).at(0).toInt(), 3);
    }

    void rowsKeepOneHeightAndFetchAsTheyScroll()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        grid->setFooterVisible(true);
        QTableView *view = grid->view();
        QCOMPARE(view->model()->rowCount(), kFirstFetch);
        for (int row : {0, 1, 100, kFirstFetch - 1})
            QCOMPARE(view->rowHeight(row), grid->rowHeight());
        QScrollBar *bar = view->verticalScrollBar();
        bar->setValue(bar->maximum());
        // Scrolling to the bottom fetches one more batch of 256 rows, which gives 512. The second
        // scroll brings the remaining 88.
        QTRY_COMPARE(view->model()->rowCount(), 2 * kFirstFetch);
        QTRY_VERIFY(bar->value() < bar->maximum()); // the new rows are laid out
        bar->setValue(bar->maximum());
        QTRY_COMPARE(view->model()->rowCount(), kRows);
        // At the bottom the last row is above the footer, not under it.
        QTRY_VERIFY(bar->value() < bar->maximum());
        bar->setValue(bar->maximum());
        const auto *footer = view->findChild<kv::widgets::GridFooter *>();
        QVERIFY(footer && footer->isVisible());
        const int lastEnd = view->rowViewportPosition(kRows - 1) + view->rowHeight(kRows - 1);
        // The last row's bottom edge, in view coordinates, meets the footer's top.
        QCOMPARE(view->viewport()->mapTo(view, QPoint(0, lastEnd)).y(), footer->geometry().top());
    }

    void mouseSignals()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        QSignalSpy titles(grid.get(), &DataGrid::titleRightClicked);
        QSignalSpy cells(grid.get(), &DataGrid::cellRightClicked);
        QSignalSpy moved(grid.get(), &DataGrid::mouseMovedOver);
        QSignalSpy doubled(grid.get(), &DataGrid::cellDoubleClicked);
        QTableView *view = grid->view();
        QHeaderView *h = view->horizontalHeader();
        // The click is 5 px into the D title. Title signals carry the column only.
        QTest::mouseClick(h->viewport(), Qt::RightButton, {}, QPoint(h->sectionViewportPosition(cD) + 5, 10));
        QCOMPARE(titles.count(), 1);
        QCOMPARE(titles.at(0).at(0).toInt(), int(cD));
        const QPoint cell = view->visualRect(view->model()->index(2, cKOL)).center();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.at(0).at(0).toInt(), 2);
        QCOMPARE(cells.at(0).at(1).toInt(), int(cKOL));
        QTest::mouseMove(view->viewport(), cell);
        QTRY_VERIFY(!moved.isEmpty());
        QCOMPARE(moved.last().at(0).toInt(), 2);
        QCOMPARE(moved.last().at(1).toInt(), int(cKOL));
        QTest::mouseMove(h->viewport(), QPoint(h->sectionViewportPosition(cNAIM) + 5, 10));
        // Over the header the row is -1 and the column is still reported.
        QTRY_COMPARE(moved.last().at(0).toInt(), -1);
        QCOMPARE(moved.last().at(1).toInt(), int(cNAIM));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.at(0).at(0).toInt(), 2);
    }

    void outlivesItsDataset()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        grid->setDetailPanelEnabled(true);
        grid->selectRow(1, true);
        // Destroying the dataset must leave the grid with no columns, no model and no panel row.
        // The repaint checks that it still paints.
        ds.reset();
        QCOMPARE(grid->columnCount(), 0);
        QVERIFY(!grid->view()->model());
        QCOMPARE(grid->detailPanelRow(), -1);
        grid->view()->viewport()->repaint();
    }

    // With nobody giving widths, each column holds its whole title and its values, the
    // columns keep within the window, and the key column waits until the user shows it.
    void columnsFitTitlesAndHideKeys()
    {
        auto ds = std::make_unique<Dataset>(*m_dm, "dFit");
        // ID_REG repeats ID under another name as column 4, and it is hidden along with ID until
        // keys are shown.
        ds->setSelectSql("SELECT ID, NAIM, KOL, D, ID AS ID_REG FROM DOC ORDER BY ID");
        ds->fieldDef("NAIM").displayLabel = "Наименование адресата отправителя корреспонденции";
        ds->fieldDef("KOL").displayLabel = "Количество листов основного документа";
        ds->fieldDef("D").displayLabel = "Дата регистрации";
        ds->open();
        auto grid = std::make_unique<DataGrid>();
        grid->resize(900, 500);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        grid->setDataset(ds.get());
        QHeaderView *h = grid->view()->horizontalHeader();
        const QFontMetrics fm = h->fontMetrics();
        QVERIFY(!grid->isColumnVisible(0));
        QVERIFY(!grid->isColumnVisible(4));
        // Column 0 is hidden, so the current column starts at the first visible one.
        QCOMPARE(grid->currentColumn(), 1);
        int total = 0;
        for (int c = 1; c <= 3; ++c) {
            // The whole title within the three lines of the titles.
            const QRect room(0, 0, grid->columnWidth(c) - 6, 100000);
            QVERIFY2(fm.boundingRect(room, Qt::TextWordWrap, grid->columnTitle(c)).height() <= 3 * fm.lineSpacing(),
                     qPrintable(grid->columnTitle(c)));
            total += grid->columnWidth(c);
        }
        QVERIFY(total <= grid->view()->viewport()->width());
        // A date column is no wider than its title asks.
        QVERIFY(grid->columnWidth(3) < fm.horizontalAdvance(grid->columnTitle(3)) + 40);

        // The user shows the keys; a width he drags stays through a refit.
        grid->showKeyColumnsAction()->trigger();
        QVERIFY(grid->isColumnVisible(0));
        QVERIFY(grid->isColumnVisible(4));
        h->resizeSection(1, 123);
        // A width set by dragging counts as given, and fitColumns leaves given widths alone.
        QVERIFY(grid->isColumnWidthGiven(1));
        grid->fitColumns();
        QCOMPARE(grid->columnWidth(1), 123);
        // A caller hiding a key keeps it hidden when keys are hidden and shown again.
        grid->setColumnVisible(4, false);
        grid->setKeyColumnsShown(false);
        grid->setKeyColumnsShown(true);
        QVERIFY(grid->isColumnVisible(0));
        QVERIFY(!grid->isColumnVisible(4));
    }

    // Scrolled sideways the grid shows whole columns from the row numbers on: none starts
    // cut under the row-number column, which stays where it is.
    void sidewaysScrollShowsWholeColumns()
    {
        auto ds = openDocs(false);
        auto grid = showGrid(*ds);
        grid->resize(300, 400);
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setColumnWidth(c, 170);
        QTableView *v = grid->view();
        QHeaderView *h = v->horizontalHeader();
        const QRect rowNumbers = v->verticalHeader()->geometry();
        v->setFocus();
        for (int step = 0; step < grid->columnCount(); ++step) {
            QTest::keyClick(v, Qt::Key_Right);
            QVERIFY(v->verticalHeader()->geometry() == rowNumbers);
            // The viewport starts right of the row numbers, which keep their place at every step.
            QVERIFY(v->viewport()->geometry().left() > rowNumbers.right());
            const int first = h->logicalIndexAt(0);
            // After each step the leftmost visible column starts exactly at the viewport's edge.
            QCOMPARE(h->sectionViewportPosition(first), 0);
        }
        QVERIFY(h->offset() > 0);
    }

    // Footers add up amounts and counts only: a registration number is counted; sizes in bytes
    // show in КБ and МБ, in the cells and in the footer.
    void footersSumAmountsAndCounts()
    {
        auto ds = std::make_unique<Dataset>(*m_dm, "dSums");
        ds->setSelectSql("SELECT ID AS NDOC, KOL AS KOL_LIST, KOL * 1024 AS FILE_SIZE, SUMMA FROM DOC "
                         "WHERE ID <= 4 ORDER BY ID");
        ds->setFetchAll(true);
        ds->open();
        auto grid = showGrid(*ds, false);
        grid->setFooterVisible(true);
        grid->setSumListActive(true);
        // NDOC is counted (4 rows), KOL_LIST is summed (1+2+3+4 = 10), and FILE_SIZE sums to 10 *
        // 1024 = 10240 bytes, shown as 10 КБ.
        QCOMPARE(grid->footerText(0), QString("4"));
        QCOMPARE(grid->footerText(1), QString("10"));
        QCOMPARE(grid->footerText(2), QString("10 КБ"));
        // Row 1's FILE_SIZE is 2 * 1024 bytes, and the cell shows the same unit as the footer.
        QCOMPARE(grid->model()->data(grid->model()->index(1, 2)).toString(), QString("2 КБ"));
    }

    void byteSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(512) << "512 байт";
        QTest::newRow("one kilobyte") << qint64(1024) << "1 КБ";
        QTest::newRow("a kilobyte and a half") << qint64(1536) << "1,5 КБ";
        // 524588 bytes round to whole kilobytes when the value is in the hundreds.
        QTest::newRow("hundreds of kilobytes") << qint64(512 * 1024 + 300) << "512 КБ";
        // 12.3 * 1024 * 1024 is 12897484.8; qint64 keeps 12897484, which still shows as 12,3.
        QTest::newRow("megabytes") << qint64(12.3 * 1024 * 1024) << "12,3 МБ";
        QTest::newRow("gigabytes") << qint64(1024) * 1024 * 1024 * 2 << "2 ГБ";
    }

    void byteSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(kv::widgets::formatByteSize(bytes), text);
    }

    void layoutRoundTrip()
    {
        auto ds = openDocs(false);
        kv::platform::IniFile ini(m_env.localData() + "/setup.ini");
        {
            auto grid = showGrid(*ds);
            QCOMPARE(grid->columnTitle(cNAIM), QString("NAIM"));
            grid->setColumnWidth(cNAIM, 250);
            QHeaderView *h = grid->view()->horizontalHeader();
            h->moveSection(h->visualIndex(cD), 0);
            grid->setColumnVisible(cFLAG, false);
            // The grid is destroyed at the end of this block, after saving, so restoreLayout later
            // works on a new grid.
            grid->saveLayout(ini, "Spisok_Doc");
        }
        QCOMPARE(ini.readInteger("Spisok_Doc", "Column.NAIM.Width"), 250);
        QCOMPARE(ini.readInteger("Spisok_Doc", "Column.D.Index"), 0);
        QCOMPARE(ini.readBool("Spisok_Doc", "Column.FLAG.Visible", true), false);
        // Server was written empty by writeSetup in initTestCase; reading it back shows saveLayout
        // kept the other sections.
        QCOMPARE(ini.readString("BaseSetting", "Server"), QString()); // the rest of the file stays

        auto grid = showGrid(*ds);
        QHeaderView *h = grid->view()->horizontalHeader();
        // A new grid starts in select order, so the saved order is applied only by restoreLayout.
        QCOMPARE(h->visualIndex(cD), cD);
        grid->restoreLayout(ini, "Spisok_Doc");
        QCOMPARE(grid->columnWidth(cNAIM), 250);
        QCOMPARE((QList<int>{h->logicalIndex(0), h->logicalIndex(1), h->logicalIndex(2), h->logicalIndex(3)}),
                 (QList<int>{cD, cID, cNAIM, cSUMMA}));
        QVERIFY(!grid->isColumnVisible(cFLAG));
        QVERIFY(grid->isColumnVisible(cMEMO));
        grid->setColumnVisible(cFLAG, true);
        // A column hidden in the saved layout gets a width above 0 when shown again.
        QVERIFY(grid->columnWidth(cFLAG) > 0);
    }
};

QTEST_MAIN(TestDataGrid)
#include "test_data_grid.moc"
