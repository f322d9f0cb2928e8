// Editing the navigator's condition grid: marks, menus, aggregates, duplicated and formula
// rows, the formula dialog, and the grid widget over a list on a real database.
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "list_window.h"
#include "value_pickers.h"
#include "navigator/condition_editing.h"
#include "navigator/condition_grid_view.h"
#include "navigator/function_edit_dialog.h"
#include "navigator/formula_field_dialog.h"
#include "navigator/nav_settings.h"
#include "navigator/query_navigator.h"
#include "navigator/statement_builder.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kv::nav;
using kv::data::Dataset;
using enum StoredFieldType;

namespace {

// Builds one field record for the settings lists below. The last argument is stored as the
// record's picker number. The -1 defaults match what caseFormulaRow expects a formula row to get
// for width and picker.
NavField rec(const QString &naim, StoredFieldType type, const QString &title, int width = -1, int nav = -1)
{
    NavField r;
    r.expression = naim;
    r.type = type;
    r.title = title;
    r.width = width;
    r.picker = nav;
    return r;
}

// Four fields of the test table: number, surname, sum and date.
NavFieldSettings fourFields()
{
    // Append order fixes the grid rows: row 0 is ID, 1 FAM, 2 PAY and 3 D, and a title "{n}" names
    // row n-1. Only D names a picker (3), which valuePicker relies on. Its width 80 is what
    // duplicateByReference expects the copy to carry.
    NavFieldSettings p;
    p.append(rec("ID", ftInteger, "Номер", 60));
    p.append(rec("FAM", ftString, "Фамилия", 150));
    p.append(rec("PAY", ftBCD, "Сумма"));
    p.append(rec("D", ftDate, "Дата", 80, 3));
    return p;
}

// Marks of a row as four letters: function (F), shown (S), sort (A, D, or X for another
// text), grouped (G); "." for an empty cell. Rows are joined by "|".
QString marks(const ConditionGrid &g)
{
    // One four-letter token per grid row. For example, a row with a function that is shown,
    // unsorted and not grouped gives "FS..".
    QStringList rows;
    for (int r = 0; r < g.rows(); ++r) {
        const QString s = g.cell(r, colOrderBy);
        // Any non-empty sort text other than kMarkAsc or kMarkDesc counts as X, so a stray value
        // still shows up in a comparison.
        rows << QString(g.cell(r, colFunc).isEmpty() ? '.' : 'F') + (g.isShown(r) ? 'S' : '.') +
                    (s.isEmpty() ? '.' : s == kMarkAsc ? 'A' : s == kMarkDesc ? 'D' : 'X') +
                    (g.isGrouped(r) ? 'G' : '.');
    }
    return rows.join('|');
}

// The inverse of marks(). The grid is resized to the number of "|"-separated tokens, so
// "....|...." makes two rows. Each token must have at least four characters.
void setMarks(ConditionGrid &g, const QString &text)
{
    const QStringList rows = text.split('|');
    g.setRows(int(rows.size()));
    for (int r = 0; r < g.rows(); ++r) {
        const QString m = rows[r];
        // marks() only checks that the function cell is non-empty, so kFuncCount serves for every
        // F. An X writes the literal "x", which is neither sort mark.
        g.setCell(r, colFunc, m[0] == 'F' ? kFuncCount : QString());
        g.setShown(r, m[1] == 'S');
        g.setCell(r, colOrderBy, m[2] == 'A' ? kMarkAsc : m[2] == 'D' ? kMarkDesc : m[2] == 'X' ? "x" : "");
        g.setGrouped(r, m[3] == 'G');
    }
}

// The exact condition menus, in order, that menus() and typeSwapAndRestore expect. Integer,
// numeric and date fields get the first list, text fields the second. Index 4 of the string list
// is "содержит", which widgetLooks triggers.
const QStringList kIntWords = {"без условий", "пусто",  "не пусто",   "равно",       "не равно",
                               "больше",      "меньше", "не больше",  "не меньше",   "из перечня",
                               "вне перечня", "в диапазоне", "вне диапазона"};
const QStringList kStrWords = {"без условий", "пусто",      "не пусто",      "совпадает",  "содержит",
                               "не содержит", "начинается", "заканчивается", "из перечня", "вне перечня"};

} // namespace

// m_dm and m_ds are created once in initTestCase and are used only by the tests over a list. Every
// other test builds its own ConditionGrid and settings, so no state passes between them.
class TestConditionEditing : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;
    std::unique_ptr<Dataset> m_ds;

    // Each call opens its own unit of work and commits at once, so every CREATE and INSERT in
    // initTestCase is visible to the next statement.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }

    // A list window over table T with the navigator of its SET_NAV row.
    std::unique_ptr<ListWindow> list(QObject *navList = nullptr)
    {
        // The list is shown before the navigator is built, so list tests can wait for an exposed
        // window.
        auto w = std::make_unique<ListWindow>();
        w->setDataset(m_ds.get());
        w->resize(900, 500);
        w->show();
        // dSet_nav is closed and reopened so it sees the SET_NAV row inserted in initTestCase. A
        // missing row 9101 returns nullptr, which callers catch with QVERIFY.
        m_dm->dSet_nav->close();
        m_dm->dSet_nav->open();
        if (!m_dm->dSet_nav->locate("ID", 9101))
            return nullptr;
        // The {"Cnt_Grid", 100} parameter is what later appears as ":cnt_grid" in the select text
        // checked by dragRowAndRun. navList carries the value pickers, if any, that valuePicker
        // passes in.
        w->createNavigator(w.get(), w.get(), m_ds.get(), m_dm->dSet_nav, "T", w->m_grid, "NavSubmenuItem_9101",
                      m_ds.get(), {{"Cnt_Grid", 100}}, "9101\\", navList);
        return w;
    }

private slots:
    void initTestCase()
    {
        // The setup file must point at the new database before DataModule connects, so these two
        // steps come first.
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        // The columns of T match the expressions in fourFields. The second row has a NULL date.
        exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, FAM VARCHAR(40), PAY NUMERIC(18,2), D DATE)");
        exec("INSERT INTO T VALUES (1, 'Иванов', 10.50, '2010-02-01')");
        exec("INSERT INTO T VALUES (2, 'Петров', 20.00, NULL)");
        kv::data::UnitOfWork uow(*m_dm);
        // Row 9101 stores the query text and the four-field settings as ini bytes in GR. list()
        // locates it by this id.
        kv::fb::Statement s(m_dm->db, "INSERT INTO SET_NAV (ID, NAME, QUERY, GR) VALUES (9101, 'T', :Q, :GR)");
        s.setParam("Q", QByteArray("SELECT ID, FAM, PAY, D FROM T ORDER BY ID"));
        s.setParam("GR", fourFields().toIniBytes());
        uow.exec(s);
        uow.commit();
        // The "dT" dataset is the one whose fields and select text dragRowAndRun inspects after
        // running the navigator's query.
        m_ds = std::make_unique<Dataset>(*m_dm, "dT");
    }

    // ---- marks

    void marking_data()
    {
        // before and after are written in the marks() notation. Columns 3, 4 and 5 are the shown,
        // sort and group marks, and 6 is a column with no mark.
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("row"); // -1: the title row
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("after");
        QTest::newRow("show") << "....|...." << 0 << 3 << ".S..|....";
        QTest::newRow("unshow") << ".S..|.S.." << 0 << 3 << "....|.S..";
        // On a grouped row, a click on the shown column changes nothing, whether the row is shown
        // or not.
        QTest::newRow("show while grouped") << "....|.S.G" << 0 << 3 << "....|.S.G";
        QTest::newRow("unshow while grouped") << ".S..|.S.G" << 0 << 3 << ".S..|.S.G";
        QTest::newRow("sort asc") << "....|...." << 1 << 4 << "....|..A.";
        QTest::newRow("sort desc") << "..A.|...." << 0 << 4 << "..D.|....";
        QTest::newRow("sort off") << "..D.|...." << 0 << 4 << "....|....";
        // Unknown sort text is cleared rather than advanced to ascending.
        QTest::newRow("sort other text") << "..X.|...." << 0 << 4 << "....|....";
        // Grouping row 1 unshows the other plain rows but shows the row with a function:
        // ".S..|.S..|F..." becomes "....|.S.G|FS..".
        QTest::newRow("group") << ".S..|.S..|F..." << 1 << 5 << "....|.S.G|FS..";
        QTest::newRow("ungroup") << ".S.G|.S.G|...." << 0 << 5 << "....|.S.G|....";
        QTest::newRow("other column") << ".S..|...." << 0 << 6 << ".S..|....";
        // In every title case here, all rows take the state that follows row 0's current state.
        // For example, row 0 unshown makes all rows shown, even though row 1 was already shown.
        QTest::newRow("title show all") << "....|.S..|...." << -1 << 3 << ".S..|.S..|.S..";
        QTest::newRow("title unshow all") << ".S..|....|.S.." << -1 << 3 << "....|....|....";
        QTest::newRow("title asc") << "....|..D." << -1 << 4 << "..A.|..A.";
        QTest::newRow("title desc") << "..A.|...." << -1 << 4 << "..D.|..D.";
        QTest::newRow("title sort off") << "..D.|..A." << -1 << 4 << "....|....";
        // Grouping all also shows every row, the function row included. Ungrouping all also clears
        // every shown mark but keeps the function.
        QTest::newRow("title group all") << "....|.S..|F..." << -1 << 5 << ".S.G|.S.G|FS.G";
        QTest::newRow("title ungroup all") << ".S.G|.S.G|FS.G" << -1 << 5 << "....|....|F...";
    }
    void marking()
    {
        QFETCH(QString, before);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, after);
        ConditionGrid g;
        setMarks(g, before);
        if (row < 0)
            markTitle(g, column);
        else
            markCell(g, row, column);
        QCOMPARE(marks(g), after);
    }

    // The first title click groups and shows all rows and leaves row 2's ascending sort alone. The
    // second click ungroups, unshows everything, and still keeps the sort.
    void groupTitleTwice()
    {
        ConditionGrid g;
        setMarks(g, ".S..|....|..A.");
        markTitle(g, colGroupBy);
        QCOMPARE(marks(g), ".S.G|.S.G|.SAG");
        markTitle(g, colGroupBy);
        QCOMPARE(marks(g), "....|....|..A.");
    }

    // ---- menus and aggregates

    void menus_data()
    {
        // Numeric types offer "сумма" as well as count; string and date offer only count. Blob and
        // memo offer no functions, and float and datetime offer no menus at all.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<QStringList>("conditions");
        const QStringList fNum = {"без условий", "кол-во", "сумма"}, fOther = {"без условий", "кол-во"};
        QTest::newRow("string") << int(ftString) << fOther << kStrWords;
        QTest::newRow("smallint") << int(ftSmallint) << fNum << kIntWords;
        QTest::newRow("integer") << int(ftInteger) << fNum << kIntWords;
        QTest::newRow("word") << int(ftWord) << fNum << kIntWords;
        QTest::newRow("bcd") << int(ftBCD) << fNum << kIntWords;
        QTest::newRow("date") << int(ftDate) << fOther << kIntWords;
        QTest::newRow("blob") << int(ftBlob) << QStringList() << QStringList{"без условий", "содержит", "из перечня"};
        QTest::newRow("memo") << int(ftMemo) << QStringList()
                              << QStringList{"без условий", "пусто", "не пусто", "содержит", "не содержит"};
        QTest::newRow("float") << int(ftFloat) << QStringList() << QStringList();
        QTest::newRow("datetime") << int(ftDateTime) << QStringList() << QStringList();
    }
    // A one-field settings list makes row 0 the field under test. The title and values columns
    // never have a menu, whatever the type.
    void menus()
    {
        QFETCH(int, type);
        QFETCH(QStringList, functions);
        QFETCH(QStringList, conditions);
        NavFieldSettings p;
        p.append(rec("X", StoredFieldType(type), "X"));
        ConditionGrid g;
        g.resetFrom(p);
        ConditionEditor e(g, p);
        QCOMPARE(e.menuWords(0, colFunc), functions);
        QCOMPARE(e.menuWords(0, colWhere), conditions);
        QVERIFY(e.menuWords(0, colNazv).isEmpty());
        QVERIFY(e.menuWords(0, colValues).isEmpty());
    }

    // Choosing "без условий" empties the condition cell but keeps the values already typed.
    // Choosing a condition never changes the field's type.
    void conditionWords()
    {
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        ConditionEditor e(g, p);
        e.chooseWord(1, colWhere, "содержит");
        QCOMPARE(g.cell(1, colWhere), QString("содержит"));
        g.setCell(1, colValues, "ов");
        e.chooseWord(1, colWhere, "без условий");
        QCOMPARE(g.cell(1, colWhere), QString());
        QCOMPARE(g.cell(1, colValues), QString("ов"));
        QCOMPARE(p.rec(1)->type, ftString);
    }

    // Choosing functions in turn on a row of each type, then "без условий".
    void typeSwapAndRestore_data()
    {
        // Row numbers follow fourFields: 1 is FAM, 3 is D and 0 is ID. Each list is chosen in
        // order on that row.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("text count") << 1 << QStringList{"кол-во"};
        QTest::newRow("text count then sum") << 1 << QStringList{"кол-во", "сумма"};
        QTest::newRow("date count twice") << 3 << QStringList{"кол-во", "кол-во"};
        QTest::newRow("integer sum then count") << 0 << QStringList{"сумма", "кол-во"};
    }
    // Row 2 is grouped in advance so the check after the loop can tell the grouped row apart from
    // the aggregated one.
    void typeSwapAndRestore()
    {
        QFETCH(int, row);
        QFETCH(QStringList, choices);
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        g.setGrouped(2, true);
        ConditionEditor e(g, p);
        // The case "date count twice" shows that a second aggregate keeps savedType as the first
        // original type rather than overwriting it with Integer.
        const StoredFieldType original = p.rec(row)->type;
        for (const QString &f : choices)
            e.chooseWord(row, colFunc, f);
        QCOMPARE(g.cell(row, colFunc), choices.last());
        QCOMPARE(p.rec(row)->type, ftInteger);
        QCOMPARE(p.rec(row)->savedType, original);
        QCOMPARE(e.menuWords(row, colWhere), kIntWords);
        // The type cell shows the 1-based row number followed by the type text, so row 3 becomes
        // "4 (Integer)".
        QCOMPARE(g.cell(row, colType), QString::number(row + 1) + " (Integer)");
        // Only the aggregated row and the grouped one stay shown.
        for (int r = 0; r < g.rows(); ++r)
            QCOMPARE(g.isShown(r), r == row || r == 2);

        // Clearing the function restores the saved type, resets savedType to ftUnknown and unshows
        // the row. The type cell goes back to typeText of the original.
        e.chooseWord(row, colFunc, "без условий");
        QCOMPARE(g.cell(row, colFunc), QString());
        QVERIFY(!g.isShown(row));
        QCOMPARE(p.rec(row)->type, original);
        QCOMPARE(p.rec(row)->savedType, ftUnknown);
        QCOMPARE(g.cell(row, colType), QString::number(row + 1) + typeText(original));
    }

    // Other windows set cells by row: none of the user's rules follow.
    void programmaticChangesRunNoRules()
    {
        // Every change goes straight to the grid while a view is attached. The "{3}" title and the
        // case text add no rows, the title stays "Номер", and the count function leaves FAM a
        // string.
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        ConditionGridView view;
        view.setGrid(&g, &p);
        g.setCondition(1, "без условий", "x");
        g.setCell(1, colFunc, "кол-во");
        g.setCell(2, colNazv, "{3}");
        g.setCell(0, colNazv, "case when {1} > 0 then 1 else 0 end");
        QCOMPARE(g.rows(), 4);
        QCOMPARE(p.count(), 4);
        QCOMPARE(g.cell(1, colWhere), QString("без условий"));
        QCOMPARE(p.rec(1)->type, ftString);
        QCOMPARE(p.rec(0)->title, QString("Номер"));
    }

    // ---- duplicated and formula rows

    void duplicateByReference()
    {
        // Row 3 is number 4, so typing its own number "{4}" into its title appends a copy instead
        // of renaming. The source keeps its title, and the copy shows "{4}" and carries every
        // field of the record with added set.
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        ConditionEditor e(g, p);
        e.beginTitleEdit(3);
        e.editCell(3, colNazv, "{4}");
        QCOMPARE(g.rows(), 5);
        QCOMPARE(p.count(), 5);
        QCOMPARE(g.cell(3, colNazv), QString("Дата"));
        QCOMPARE(g.cell(4, colNazv), QString("{4}"));
        QCOMPARE(g.cell(4, colType), QString("5 (Date field)"));
        const NavField *copy = p.rec(4);
        QCOMPARE(copy->expression, QString("D"));
        QCOMPARE(copy->title, QString("Дата"));
        QCOMPARE(copy->type, ftDate);
        QCOMPARE(copy->width, 80);
        QCOMPARE(copy->picker, 3);
        QVERIFY(copy->added);
        QVERIFY(!p.rec(3)->added);

        // Another row's number is only a title.
        e.beginTitleEdit(2);
        e.editCell(2, colNazv, "{2}");
        QCOMPARE(g.rows(), 5);
        QCOMPARE(g.cell(2, colNazv), QString("{2}"));

        // "Дублировать строку" gives the same copy.
        e.duplicateRow(1);
        QCOMPARE(g.rows(), 6);
        QCOMPARE(g.cell(5, colNazv), QString("{2}"));
        QCOMPARE(p.rec(5)->expression, QString("FAM"));
        QCOMPARE(g.cell(5, colType), QString("6 (String)"));
    }

    // Text without braces only renames the record's title and adds no row.
    void typedTitleRenames()
    {
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        ConditionEditor e(g, p);
        e.beginTitleEdit(1);
        e.editCell(1, colNazv, "Автор");
        QCOMPARE(p.rec(1)->title, QString("Автор"));
        QCOMPARE(g.rows(), 4);
    }

    // Ten integer fields let the formula refer to {10}. References {1} to {10} expand to F1 to
    // F10, while {11}, past the last field, stays literal in the expression.
    void caseFormulaRow()
    {
        NavFieldSettings p;
        for (int i = 1; i <= 10; ++i)
            p.append(rec(QString("F%1").arg(i), ftInteger, QString("Поле %1").arg(i)));
        ConditionGrid g;
        g.resetFrom(p);
        ConditionEditor e(g, p);
        const QString typed = "case when {1} > 0 then {10} else {11} end";
        // The edited row 4 keeps its title "Поле 5". The formula becomes a new eleventh row whose
        // title cell and record title are the typed text, with type Integer.
        e.beginTitleEdit(4);
        e.editCell(4, colNazv, typed);
        QCOMPARE(g.rows(), 11);
        QCOMPARE(g.cell(4, colNazv), QString("Поле 5"));
        QCOMPARE(p.rec(4)->title, QString("Поле 5"));
        QCOMPARE(g.cell(10, colNazv), typed);
        QCOMPARE(g.cell(10, colType), QString("11 (Integer)"));
        const NavField *f = p.rec(10);
        QCOMPARE(f->expression, QString("case when F1 > 0 then F10 else {11} end"));
        QCOMPARE(f->title, typed);
        QCOMPARE(f->type, ftInteger);
        QCOMPARE(f->width, -1);
        QCOMPARE(f->picker, -1);
        QVERIFY(f->added);

        // A text starting with "case" typed into another column is just a value.
        e.editCell(0, colValues, "case");
        QCOMPARE(g.rows(), 11);
    }

    void changeTitleExpands()
    {
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        ConditionEditor e(g, p);
        // The new row's title cell shows the dialog title inside braces. changeTitle then expands
        // "{1} * {3}" to "ID * PAY" using the expressions of rows 0 and 2.
        e.addFormulaRow("Номер + Сумма", "(ID + PAY)");
        QCOMPARE(g.cell(4, colNazv), QString("{Номер + Сумма}"));
        e.changeTitle(4, "{1} * {3}");
        QCOMPARE(g.cell(4, colNazv), QString("{1} * {3}"));
        QCOMPARE(p.rec(4)->title, QString("{1} * {3}"));
        QCOMPARE(p.rec(4)->expression, QString("ID * PAY"));
    }

    // Row 1 is given a count so the dialog can show how a field with a function is wrapped.
    void formulaDialogExpression()
    {
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        g.setCell(1, colFunc, kFuncCount);
        ConditionEditor e(g, p);
        QStringList titles;
        for (int i = 0; i < p.count(); ++i)
            titles << p.rec(i)->title;
        FormulaFieldDialog dialog(titles);
        QCOMPARE(dialog.windowTitle(), QString("Ввод формулы"));
        // formulaPart gives the SQL piece for each position in the field list. FAM with a count
        // becomes count(case when FAM is null then 0 else FAM end), and plain ID becomes its
        // null-to-zero case. Operators 0, 1 and 2 come out here and below as +, - and *.
        dialog.setFieldPart([&](int position) { return e.formulaPart(position); });
        dialog.fieldDoubleClicked(1);
        dialog.operatorDoubleClicked(0);
        dialog.fieldDoubleClicked(0);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The visible text gets a leading space before each field or operator. The SQL of this
        // formula, which starts with a counted field, is wrapped in parentheses.
        QCOMPARE(dialog.formulaText(), QString(" Фамилия + Номер"));
        QCOMPARE(dialog.m_formula,
                 QString("( count(case when FAM is null then 0 else FAM end) + case when ID is null then 0 else ID end)"));

        // A plain text field only shows; a date goes in as it is; a sum is summed.
        g.setCell(1, colFunc, QString());
        g.setCell(2, colFunc, kFuncSum);
        FormulaFieldDialog second(titles);
        second.setFieldPart([&](int position) { return e.formulaPart(position); });
        // FAM without a function adds its title to the visible text but nothing to m_formula. The
        // date goes in as its bare expression, and the summed PAY is wrapped in sum().
        second.fieldDoubleClicked(1);
        QCOMPARE(second.m_formula, QString());
        second.fieldDoubleClicked(3);
        second.operatorDoubleClicked(1);
        second.fieldDoubleClicked(2);
        QCOMPARE(second.formulaText(), QString(" Фамилия Дата - Сумма"));
        QCOMPARE(second.m_formula, QString("D - sum(case when PAY is null then 0 else PAY end)"));

        // Without the navigator's handler only the visible formula grows.
        FormulaFieldDialog plain(titles);
        plain.fieldDoubleClicked(0);
        QCOMPARE(plain.formulaText(), QString(" Номер"));
        QCOMPARE(plain.m_formula, QString());
    }

    // ---- the widget

    void widgetLooks()
    {
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        ConditionGridView view;
        view.setGrid(&g, &p);
        view.resize(700, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Widths in pixels of the first seven columns. The last section stretches to fill the
        // rest.
        const int widths[] = {60, 64, 124, 23, 24, 26, 96};
        for (int c = 0; c < 7; ++c)
            QCOMPARE(view.columnWidth(c), widths[c]);
        QVERIFY(view.horizontalHeader()->stretchLastSection());
        QCOMPARE(view.rowHeight(0), 21);
        // The cell keeps the literal mark under its picture.
        QCOMPARE(g.index(0, colGroup).data().toString(), kMarkShown);
        QCOMPARE(columnHint(0), QString("Тип данных"));
        QCOMPARE(columnHint(6), QString("варианты условия для поиска для каждого из полей"));
        QVERIFY(columnHint(7).endsWith("значения вводятся через символ \"/\")"));
        // The title-row menu has four entries, with a separator at index 1 between duplicating and
        // the formula items.
        const QList<QAction *> items = view.PopupMenu1->actions();
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->text(), QString("Дублировать строку"));
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[2]->text(), QString("Новая стока (формула)"));
        QCOMPARE(items[3]->text(), QString("Изменить"));

        // Right button on the title row and on a cell.
        QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::RightButton, {},
                          QPoint(view.horizontalHeader()->sectionViewportPosition(colGroupBy) + 5, 5));
        QCOMPARE(marks(g), ".S.G|.S.G|.S.G|.S.G");
        // A right click on a sort cell sets ascending and also moves the current index to that
        // cell.
        const QRect sort = view.visualRect(g.index(2, colOrderBy));
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, sort.center());
        QCOMPARE(g.sort(2), ConditionGrid::Sort::Asc);
        QCOMPARE(view.currentIndex(), g.index(2, colOrderBy));

        // The condition menu of a text row, and its item.
        view.rightClick(1, colWhere, view.mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(view.PopupMenu2->isVisible());
        QCOMPARE(view.PopupMenu2->actions().size(), kStrWords.size());
        view.PopupMenu2->actions().at(4)->trigger();
        view.PopupMenu2->hide();
        QCOMPARE(g.cell(1, colWhere), QString("содержит"));

        // The value editor: lime, unlimited, arrows stay inside.
        view.rightClick(0, colValues, {});
        auto *edit = view.findChild<QLineEdit *>("AdvEditEditLink1");
        QVERIFY(edit);
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(0, 255, 0));
        QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());
        QTest::keyClicks(edit, "10/20");
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Right);
        QVERIFY(view.findChild<QLineEdit *>("AdvEditEditLink1"));
        QCOMPARE(view.currentIndex(), g.index(0, colValues));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(g.cell(0, colValues), QString("10/20"));

        // Typing "{2}" into row 2's title through the editor duplicates it.
        view.setCurrentIndex(g.index(1, colNazv));
        view.edit(g.index(1, colNazv));
        QLineEdit *title = nullptr;
        for (QLineEdit *e : view.viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                title = e;
        QVERIFY(title);
        QCOMPARE(title->text(), QString("Фамилия"));
        title->setText("{2}");
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_COMPARE(g.rows(), 5);
        QCOMPARE(g.cell(1, colNazv), QString("Фамилия"));
        QCOMPARE(p.rec(4)->expression, QString("FAM"));
    }

    // Row 0 has a sum so the new formula shows that ID is summed. Each dialog is modal, so the
    // singleShot(0) lambda is queued before the call that opens it and runs inside the dialog's
    // event loop.
    void titleMenuDialogs()
    {
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        g.setCell(0, colFunc, kFuncSum);
        ConditionGridView view;
        view.setGrid(&g, &p);
        view.show();
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<FormulaFieldDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->fieldDoubleClicked(0);
            d->operatorDoubleClicked(2);
            d->fieldDoubleClicked(2);
            d->m_ok->click();
        });
        view.newFormulaRow();
        QCOMPARE(g.rows(), 5);
        // The grid shows the dialog text inside braces, and the record title keeps it bare, with
        // its leading space.
        QCOMPARE(g.cell(4, colNazv), QString("{ Номер * Сумма}"));
        QCOMPARE(p.rec(4)->title, QString(" Номер * Сумма"));
        QCOMPARE(p.rec(4)->expression, QString("( sum(case when ID is null then 0 else ID end) * case when PAY is null then "
                                         "0 else PAY end)"));

        // editSelectedTitle works on the current row. Its dialog is filled from the grid cell, and
        // accepting it expands "{1} + 1" to "ID + 1".
        view.setCurrentIndex(g.index(4, colNazv));
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<FunctionEditDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QString("Редактирование параметра"));
            QCOMPARE(d->m_functionEdit->text(), QString("{ Номер * Сумма}"));
            d->m_functionEdit->setText("{1} + 1");
            d->accept();
        });
        view.editSelectedTitle();
        QCOMPARE(g.cell(4, colNazv), QString("{1} + 1"));
        QCOMPARE(p.rec(4)->expression, QString("ID + 1"));

        // A rejected dialog leaves the title as it was, whatever text was typed.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<FunctionEditDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->m_functionEdit->setText("прочь");
            d->reject();
        });
        view.editSelectedTitle();
        QCOMPARE(p.rec(4)->title, QString("{1} + 1"));
    }

    // Every way of making a formula refuses one that calls a generator and changes nothing.
    void formulasCallingGenerators_data()
    {
        // The texts mix letter case and spacing ("gen_id (", "GEN_ID", "next value for"), and each
        // must be refused.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::newRow("formula dialog") << "dialog" << "(gen_id(GEN_NDOC_VXOD, 1000))";
        QTest::newRow("Изменить") << "change" << "{1} + GEN_ID(GEN_NDOC_ISXOD, 1)";
        QTest::newRow("case title") << "case" << "case when {1} > 0 then next value for GEN_NDOC_VXOD end";
        QTest::newRow("case title through the view") << "view" << "case when gen_id (G, 1) > 0 then 1 end";
    }
    void formulasCallingGenerators()
    {
        QFETCH(QString, way);
        QFETCH(QString, text);
        kv::platform::ScriptedMessages msgs;
        NavFieldSettings p = fourFields();
        ConditionGrid g;
        g.resetFrom(p);
        ConditionEditor e(g, p);
        // Byte snapshots of the grid and the settings prove the refusal changed nothing.
        const QByteArray gridBefore = g.toBytes();
        const QByteArray propBefore = p.toIniBytes();
        try {
            if (way == "dialog") {
                e.addFormulaRow("Счётчик", text);
            } else if (way == "change") {
                e.changeTitle(1, text);
            } else if (way == "case") {
                e.beginTitleEdit(1);
                e.editCell(1, colNazv, text);
            } else {
                // In the view, the refusal arrives as an expected error message rather than an
                // exception. QTRY_VERIFY waits until the scripted message has been consumed.
                msgs.expect(kv::platform::Messages::Kind::Error, "GEN_ID и NEXT VALUE FOR");
                ConditionGridView view;
                view.setGrid(&g, &p);
                view.show();
                view.setCurrentIndex(g.index(1, colNazv));
                view.edit(g.index(1, colNazv));
                auto *editor = view.findChild<QLineEdit *>();
                QVERIFY(editor);
                editor->setText(text);
                view.commitOpenEditor();
                QTRY_VERIFY(msgs.clean());
            }
            // Every other way must throw NavError. Reaching this point means the formula was
            // accepted.
            if (way != "view")
                QFAIL("the formula was accepted");
        } catch (const NavError &err) {
            QCOMPARE(err.message(), kSequenceRefusal);
        }
        QCOMPARE(g.toBytes(), gridBefore);
        QCOMPARE(p.toIniBytes(), propBefore);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // ---- over a list

    // Row 2 dragged onto row 5: the field record moves with it and so does its column.
    void dragRowAndRun()
    {
        // Row 0 gets a condition before the drag, so the run shows that conditions stay with their
        // rows.
        auto w = list();
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        ConditionGrid &g = *nav->conditionGrid();
        g.setCell(0, colWhere, "больше");
        g.setCell(0, colValues, "0");
        nav->showNavigator();
        kv::nav::ConditionGridView *view = nav->m_conditionView;
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(g.rows(), 4);

        const QPoint from = view->visualRect(g.index(1, colNazv)).center();
        const QPoint to = view->visualRect(g.index(3, colNazv)).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        // The move event is built by hand so that it carries the held left button between press
        // and release, which makes the view treat it as a drag.
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);

        // After the drag the order is ID, PAY, D, FAM. The type cells are renumbered by position,
        // and propQuery moves the records with their rows.
        QCOMPARE(g.cell(3, colNazv), QString("Фамилия"));
        QCOMPARE(g.cell(1, colNazv), QString("Сумма"));
        QCOMPARE(g.cell(3, colType), QString("4 (String)"));
        QCOMPARE(g.cell(1, colType), QString("2 (Binary-Coded)"));
        QCOMPARE(nav->propQuery().rec(3)->expression, QString("FAM"));
        QCOMPARE(g.cell(0, colWhere), QString("больше"));

        // The run rebuilds the select list in the new row order, and field labels come from the
        // titles. "first :cnt_grid" comes from the Cnt_Grid parameter given in list().
        nav->runQuery();
        QVERIFY(m_ds->isActive());
        QStringList labels;
        for (int i = 0; i < m_ds->fieldCount(); ++i)
            labels << m_ds->field(i).name + "=" + m_ds->field(i).label();
        QCOMPARE(labels, QStringList({"ID=Номер", "PAY=Сумма", "D=Дата", "FAM=Фамилия"}));
        QVERIFY(m_ds->selectSql().startsWith("Select first :cnt_grid ID, PAY, D, FAM from T"));
    }

    // Column 7 of a row whose record names a picker asks the picker, not the editor.
    void valuePicker()
    {
        // Picker 3 is the one the D record names in fourFields. The lambda records the parent it
        // is given and returns a fixed value instead of opening anything.
        ValuePickers pickers;
        QWidget *askedFor = nullptr;
        pickers.set(3, [&](QWidget *parent) -> std::optional<QString> {
            askedFor = parent;
            return QString("12/15");
        });
        auto w = list(&pickers);
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        nav->showNavigator();
        ConditionGridView *view = nav->m_conditionView;
        ConditionGrid &g = *nav->conditionGrid();
        // Row 3 is D, so the right click asks the picker with the list window as parent, writes
        // the result and opens no line editor.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(g.index(3, colValues)).center());
        QCOMPARE(askedFor, w.get());
        QCOMPARE(g.cell(3, colValues), QString("12/15"));
        QVERIFY(!view->findChild<QLineEdit *>("AdvEditEditLink1"));

        // A row without a picker gets the editor.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(g.index(1, colValues)).center());
        QVERIFY(view->findChild<QLineEdit *>("AdvEditEditLink1"));
    }
};

// The moc include supplies the meta-object code for the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestConditionEditing)
#include "test_condition_editing.moc"
