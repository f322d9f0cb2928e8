// The navigator's core: field settings and their ini files, the condition grid and its
// stored form, the statement builder, and the stored defaults of every list.
#include "navigator/condition_grid.h"
#include "navigator/field_settings.h"
#include "navigator/statement_builder.h"

#include "core/schema.h"
#include "fb/fb_connection.h"
#include "fb/fb_statement.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kv::nav;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;
using Ft = StoredFieldType;

namespace {

// One condition row of a test grid: the field and the cells of columns 1 and 3 to 7.
struct Row {
    // Defaults give a shown text field with no function, sort, grouping or condition that the user
    // did not add, so brace lists such as {"FAM"} or {"ID", Ft::ftInteger} name only what differs.
    // The name is read as UTF-8, so Cyrillic literals keep their letters.
    Row(const char *naim_ = "", Ft tip_ = Ft::ftString, bool shown_ = true, const QString &func_ = {}, char sort_ = 0,
        bool grouped_ = false, const QString &where_ = {}, const QString &value_ = {}, bool added_ = false)
        : naim(QString::fromUtf8(naim_)), type(tip_), shown(shown_), func(func_), sort(sort_), grouped(grouped_),
          where(where_), value(value_), added(added_)
    {
    }
    // Used both as the record's expression and title and as the grid's name cell.
    QString naim;
    Ft type;
    bool shown;
    QString func;
    // Any other character, including the default 0, maps to no sort in fill.
    char sort; // 'A', 'D' or none
    bool grouped;
    QString where;
    QString value;
    // Marks a user-added record; with the row hidden, such a record stays out of the select list.
    bool added;
};

// Rebuilds grid and settings together so grid row i always belongs to record i, which the
// statement builder pairs by index.
void fill(const QList<Row> &rows, ConditionGrid &grid, NavFieldSettings &prop)
{
    // Sizing the grid first lets every setCell, setShown and setSort below address an existing
    // row.
    grid.setRows(int(rows.size()));
    // Clearing first keeps records left from an earlier fill from shifting the indices away from
    // the grid rows.
    prop.clear();
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        NavField rec;
        rec.expression = r.naim;
        rec.type = r.type;
        rec.title = r.naim;
        rec.added = r.added;
        prop.append(rec);
        grid.setCell(i, colFunc, r.func);
        grid.setCell(i, colNazv, r.naim);
        grid.setShown(i, r.shown);
        // 'A' gives Asc, 'D' gives Desc, anything else gives None.
        grid.setSort(i, r.sort == 'A' ? ConditionGrid::Sort::Asc
                        : r.sort == 'D' ? ConditionGrid::Sort::Desc : ConditionGrid::Sort::None);
        grid.setGrouped(i, r.grouped);
        // Writes the condition word and its value together; an empty word leaves the row without a
        // condition.
        grid.setCondition(i, r.where, r.value);
    }
}

// Builds the statement of a fresh grid from the rows, with source "V" unless another is given, so
// the expected texts in the tables end in "from V".
QString build(const QList<Row> &rows, const QString &from = QStringLiteral("V"))
{
    ConditionGrid grid;
    NavFieldSettings prop;
    fill(rows, grid, prop);
    return buildStatement(grid, prop, from);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, so a following startsWith or contains
    // check fails instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY records it and returns from this helper without writing anything.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The navigator type of a column as the server describes it.
Ft serverType(const kv::fb::Column &c)
{
    // Clearing bit 0 lets an odd code share the case of the even code below it; for example, 497
    // and 496 both reach the SQL_LONG case.
    const unsigned t = c.type & ~1u;
    switch (t) {
    // A negative scale marks a scaled number, so for example a short with scale -2 maps to ftBCD
    // rather than ftSmallint; the same rule holds for the next two cases.
    case 500: return c.scale < 0 ? Ft::ftBCD : Ft::ftSmallint; // SQL_SHORT
    case 496: return c.scale < 0 ? Ft::ftBCD : Ft::ftInteger; // SQL_LONG
    case 580: return c.scale < 0 ? Ft::ftBCD : Ft::ftLargeInt; // SQL_INT64
    case 570: return Ft::ftDate; // SQL_TYPE_DATE
    case 560: return Ft::ftTime; // SQL_TYPE_TIME
    case 510: return Ft::ftDateTime; // SQL_TIMESTAMP
    case 448: case 452: return Ft::ftString; // SQL_VARYING, SQL_TEXT
    // Sub-type 1 gives ftMemo; every other sub-type of this code gives ftBlob.
    case 520: return c.subType == 1 ? Ft::ftMemo : Ft::ftBlob; // SQL_BLOB
    case 480: case 482: return Ft::ftFloat;
    // Stored defaults never record ftUnknown, so a column that lands here always counts as a wrong
    // type in storedDefaults.
    default: return Ft::ftUnknown;
    }
}

// Upper-case names of the only parameters a list statement may carry; storedDefaults compares each
// prepared parameter, upper-cased, against this list.
const QStringList kListParams = {"CNT_GRID", "ISPOLN", "AQCUAINT_TIME"};

// Fills each known parameter the statement declares with a fixed test value and leaves unknown
// ones unset.
void setListParams(kv::fb::Statement &st)
{
    for (const QString &name : st.paramNames()) {
        // Upper-casing only the comparison matches names whatever their case, while setParam still
        // gets the name exactly as the statement reports it.
        const QString up = name.toUpper();
        if (up == "CNT_GRID")
            st.setParam(name, 100);
        else if (up == "ISPOLN")
            st.setParam(name, 0);
        else if (up == "AQCUAINT_TIME")
            st.setParam(name, QStringLiteral("3"));
    }
}

} // namespace

// QtTest runs the private slots in declaration order; each slot ending in _data supplies the rows
// for the slot of the same name. m_env hands out file paths and the root where fresh databases are
// made.
class TestNavigatorCore : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

private slots:
    // --- literals ------------------------------------------------------------------

    void sqlLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        // Each row gives the input and the exact literal: the text in single quotes, with every
        // inner quote doubled.
        QTest::newRow("plain") << "abc" << "'abc'";
        QTest::newRow("empty") << "" << "''";
        // The one quote in O'Neil becomes two.
        QTest::newRow("quote") << "O'Neil" << "'O''Neil'";
        // The doubled quote keeps the whole input inside one literal, so the rest never reads as
        // SQL.
        QTest::newRow("injection") << "x' or 1=1 --" << "'x'' or 1=1 --'";
        // A colon stays plain text in the literal and is not turned into a parameter marker.
        QTest::newRow("colon") << "12:30" << "'12:30'";
        // The input is two quotes; each is doubled to give four, and the outer pair makes six in
        // all.
        QTest::newRow("quotes only") << "''" << "''''''";
        QTest::newRow("cyrillic") << "Иванов" << "'Иванов'";
    }
    void sqlLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(kv::nav::sqlLiteral(text), literal);
    }
    void sqlLiteralRefusesNul()
    {
        // A NUL character cannot be put into a literal, so sqlLiteral throws StatementError
        // instead of returning text.
        QVERIFY_THROWS_EXCEPTION(StatementError, kv::nav::sqlLiteral(QString("a") + QChar(0) + "b"));
    }

    // Generator calls in navigator texts: found outside literals whatever the letter case and
    // whatever blanks or comments stand between the words.
    void sequenceCalls_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("moves");
        // Rows marked true must be found as a generator call; rows marked false contain the words
        // only inside literals, comments or longer names.
        QTest::newRow("gen_id") << "gen_id(GEN_NDOC_VXOD, 1000)" << true;
        QTest::newRow("upper case in a formula") << "(ID + GEN_ID(GEN_NDOC_ISXOD,1))" << true;
        QTest::newRow("blank before the bracket") << "Gen_Id (G, 1)" << true;
        QTest::newRow("quoted name") << "\"GEN_ID\"(G, 1)" << true;
        QTest::newRow("next value for") << "next value for GEN_NDOC_VXOD" << true;
        QTest::newRow("words on lines") << "NEXT\n  VALUE\tFOR G" << true;
        QTest::newRow("comments between") << "next/* a */value -- b\nfor G" << true;
        QTest::newRow("after a literal") << "'x' || gen_id(G, 1)" << true;
        QTest::newRow("after a doubled quote") << "'O''Neil' || gen_id(G, 1)" << true;
        // The q'{...}' literal ends at its closing brace and quote, so the apostrophe inside it
        // does not open a literal that would hide the gen_id that follows.
        QTest::newRow("after a q-literal") << "q'{it's}' || gen_id(G, 1)" << true;
        QTest::newRow("after a comment") << "/* gen_id */ gen_id(G, 1)" << true;
        QTest::newRow("whole statement") << "Select first :cnt_grid ID, (gen_id(G,1)) from V\nwhere ID='1'" << true;
        // The call sits inside a quoted pattern, so it is data, not a call.
        QTest::newRow("inside a literal") << "upper(FAM)like'%GEN_ID(G,1)%'" << false;
        QTest::newRow("next value for as a value") << "F='NEXT VALUE FOR G'" << false;
        QTest::newRow("inside a q-literal") << "q'[gen_id(G, 1)]'" << false;
        QTest::newRow("inside a comment") << "ID /* gen_id(G,1) */ -- next value for G" << false;
        // The words must stand alone: MY_GEN_ID and GEN_ID2 only contain the name.
        QTest::newRow("part of a longer name") << "MY_GEN_ID + GEN_ID2" << false;
        // An underscore joins NEXT and VALUE into one name, so the phrase is not there.
        QTest::newRow("words apart") << "NEXT_VALUE FOR" << false;
        QTest::newRow("words broken by a comma") << "next, value for" << false;
        QTest::newRow("plain formula") << "(case when KOL is null then 0 else KOL end)" << false;
    }
    void sequenceCalls()
    {
        QFETCH(QString, sql);
        QFETCH(bool, moves);
        QCOMPARE(movesSequences(sql), moves);
    }

    // Settings whose expressions call a generator can be saved but are refused on load, from a
    // file pair and from stored bytes alike.
    void storedSettingsCallingGenerators()
    {
        ScriptedMessages msgs;
        ConditionGrid grid;
        NavFieldSettings prop;
        fill({{"ID", Ft::ftInteger}, {"FAM"}}, grid, prop);
        // Only the expression of record 1 changes; the grid stays as fill left it.
        prop.rec(1)->expression = "(gen_id(GEN_NDOC_VXOD, 1000))";
        QVERIFY(movesSequences(prop));
        const QString dat = m_env.path("g.dat"), pqr = m_env.path("g.pqr");
        // Saving does not check for generator calls; the refusal happens on load.
        QVERIFY(saveSetting(dat, pqr, grid, prop));
        ConditionGrid g2;
        NavFieldSettings p2;
        // The refusal returns kSequenceRefusal as the message and loads nothing, so both targets
        // stay empty.
        QCOMPARE(loadSavedSetting(dat, pqr, g2, p2), kSequenceRefusal);
        QCOMPARE(g2.rows(), 0);
        QCOMPARE(p2.count(), 0);
        // The same refusal holds for the in-memory form: the grid's bytes and the settings' ini
        // bytes.
        QCOMPARE(loadStoredDefault(grid.toBytes(), prop.toIniBytes(), g2, p2), kSequenceRefusal);
        QCOMPARE(p2.count(), 0);
        // clean() passes only with no message left unexpected, so the refusal travels through the
        // return value alone.
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    void blobPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        // Each character becomes its two UTF-16 bytes, low byte first, each written as \xHH: 'A'
        // is 0x0041, giving \x41\x00.
        QTest::newRow("latin") << "Ab" << R"(\x41\x00\x62\x00)";
        // Я is U+042F, giving \x2F\x04; ё is U+0451, giving \x51\x04.
        QTest::newRow("cyrillic") << "Яё" << R"(\x2F\x04\x51\x04)";
        // A check mark (U+2713) falls outside the code page and comes out as the question mark,
        // 0x3F followed by 0x00.
        QTest::newRow("outside the code page") << QString(QChar(0x2713)) << R"(\x3F\x00)";
        // Empty text yields an empty pattern.
        QTest::newRow("empty") << "" << "";
    }
    void blobPattern()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QCOMPARE(kv::nav::blobPattern(text), pattern);
    }

    // --- statements ----------------------------------------------------------------

    // Every condition on one row of its own.
    void whereClause_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("clause"); // empty: no where line
        // Stores the type as an int for the table and casts it back to Ft in whereClause.
        auto row = [](const char *name, const QString &w, Ft t, const QString &v, const QString &c) {
            QTest::newRow(name) << w << int(t) << v << c;
        };
        // On non-text types an empty check tests for null only; only text also accepts the empty
        // string, as the text row below shows.
        row("empty on integer", "пусто", Ft::ftInteger, "", "(upper(F) is null)");
        row("empty on smallint", "пусто", Ft::ftSmallint, "", "(upper(F) is null)");
        row("empty on money", "пусто", Ft::ftBCD, "", "(upper(F) is null)");
        row("empty on date", "пусто", Ft::ftDate, "", "(upper(F) is null)");
        row("empty on time", "пусто", Ft::ftTime, "", "(upper(F) is null)");
        row("empty on text", "пусто", Ft::ftString, "", "(upper(F) is null or (F=''))");
        row("not empty on integer", "не пусто", Ft::ftInteger, "", "(upper(F) is not null)");
        row("not empty on date", "не пусто", Ft::ftDate, "", "(upper(F) is not null)");
        row("not empty on text", "не пусто", Ft::ftString, "", "(upper(F) is not null and not (F=''))");
        // Matching upper-cases both the field and the value, so abc is compared as ABC.
        row("matches", "совпадает", Ft::ftString, "abc", "upper(F)='ABC'");
        row("contains", "содержит", Ft::ftString, "абв", "upper(F)like'%АБВ%'");
        // Blobs are searched with posall over the byte pattern from blobPattern; a result above -1
        // means the pattern was found.
        row("contains in blob", "содержит", Ft::ftBlob, "Ab", R"(posall(F,'\x41\x00\x62\x00',0)>-1)");
        row("does not contain", "не содержит", Ft::ftString, "abc", "not upper(F)like'%ABC%'");
        row("begins", "начинается", Ft::ftString, "abc", "upper(F)like'ABC%'");
        row("ends", "заканчивается", Ft::ftString, "abc", "upper(F)like'%ABC'");
        row("equals", "равно", Ft::ftInteger, "5", "F='5'");
        // This form begins with a blank and puts not before the comparison.
        row("not equal", "не равно", Ft::ftInteger, "5", " not F='5'");
        row("greater", "больше", Ft::ftInteger, "5", "F>'5'");
        row("less", "меньше", Ft::ftDate, "01.02.2010", "F<'01.02.2010'");
        row("not less", "не меньше", Ft::ftInteger, "5", "F>='5'");
        row("not greater", "не больше", Ft::ftInteger, "5", "F<='5'");
        // The value is split on '/'; the outer blanks of the whole value go, but the blank before
        // 3 stays in its item.
        row("in list", "из перечня", Ft::ftInteger, " 1/2/ 3 ", "F in ('1','2',' 3')");
        // An empty list gives no condition at all, so the statement has no where line.
        row("in empty list", "из перечня", Ft::ftInteger, "", "");
        // Each list item gets its own posall test, and the tests are joined with or inside
        // brackets.
        row("in blob list", "из перечня", Ft::ftBlob, "a/b",
            R"((posall(F,'\x61\x00',0)>-1 or posall(F,'\x62\x00',0)>-1))");
        row("not in list", "вне перечня", Ft::ftString, "a b/c", "F not in ('a b','c')");
        row("range", "в диапазоне", Ft::ftInteger, "10/20", "F between '10' And '20'");
        // Only the first slash splits the bounds; the later one turns into " And " inside the
        // upper literal, so 10/20/30 gives '10' and '20 And 30'.
        row("range, further slashes", "в диапазоне", Ft::ftInteger, "10/20/30", "F between '10' And '20 And 30'");
        // Without a slash only the lower bound is written.
        row("range without slash", "в диапазоне", Ft::ftInteger, "10", "F between '10'");
        row("outside range", "вне диапазона", Ft::ftDate, "01.01.2010/31.12.2010",
            "F not between '01.01.2010' And '31.12.2010'");
        // A word outside the known set yields no condition.
        row("unknown word", "похоже", Ft::ftString, "abc", "");
        row("quote", "совпадает", Ft::ftString, "O'Neil", "upper(F)='O''NEIL'");
        // The doubled quote keeps the attempt inside the literal, and the whole value is
        // upper-cased with it.
        row("injection", "совпадает", Ft::ftString, "x' or 1=1 --", "upper(F)='X'' OR 1=1 --'");
        row("colon", "равно", Ft::ftString, "12:30", "F='12:30'");
        // Each list item is quoted on its own, so a quote in one item cannot reach the next.
        row("quote in list", "из перечня", Ft::ftString, "O'Neil/x' or 1=1 --", "F in ('O''Neil','x'' or 1=1 --')");
        row("quote in range", "в диапазоне", Ft::ftString, "a'/b'", "F between 'a''' And 'b'''");
    }
    void whereClause()
    {
        QFETCH(QString, word);
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, clause);
        // One shown field F gives this select list; the expected clause, if any, follows on its
        // own where line.
        const QString head = "Select first :cnt_grid F from V";
        // Only the type, the condition word and the value vary; the row is shown, with no
        // function, sort or grouping.
        QCOMPARE(build({{"F", Ft(type), true, {}, 0, false, word, value}}),
                 clause.isEmpty() ? head : head + "\nwhere " + clause);
    }

    void statements_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("from");
        // No shown field leaves an empty select list, hence the two blanks between :cnt_grid and
        // from.
        QTest::newRow("empty grid") << QList<Row>{} << "Select first :cnt_grid  from V" << "V";
        QTest::newRow("two conditions") << QList<Row>{{"N", Ft::ftInteger, true, {}, 0, false, "равно", "5"},
                                                      {"S", Ft::ftString, true, {}, 0, false, "содержит", "abc"}}
                                        << "Select first :cnt_grid N, S from V\nwhere N='5' and upper(S)like'%ABC%'" << "V";
        QTest::newRow("blob list after equality")
            << QList<Row>{{"N", Ft::ftInteger, true, {}, 0, false, "равно", "5"},
                          {"B", Ft::ftBlob, false, {}, 0, false, "из перечня", "a/b"}}
            << "Select first :cnt_grid N, B from V\n"
               R"(where N='5' and (posall(B,'\x61\x00',0)>-1 or posall(B,'\x62\x00',0)>-1))" << "V";
        // Without grouping, the hidden field N is still fetched, but the hidden row E added by the
        // user is not.
        QTest::newRow("hidden field fetched without grouping")
            << QList<Row>{{"S"}, {"N", Ft::ftInteger, false}, {"E", Ft::ftInteger, false, {}, 0, false, {}, {}, true}}
            << "Select first :cnt_grid S, N from V" << "V";
        // With grouping, only shown fields are fetched, so N drops out.
        QTest::newRow("hidden field not fetched with grouping")
            << QList<Row>{{"S", Ft::ftString, true, {}, 0, true}, {"N", Ft::ftInteger, false}}
            << "Select first :cnt_grid S from V\nGroup by S" << "V";
        // Grouping, having and ordering together: кол-во maps to count and сумма to sum.
        QTest::newRow("grouping with having before order by")
            << QList<Row>{{"S", Ft::ftString, true, {}, 'A', true},
                          {"T", Ft::ftString, true, {}, 0, true},
                          {"N", Ft::ftInteger, true, "кол-во", 'D', false, "больше", "2"},
                          {"M", Ft::ftBCD, true, "сумма", 0, false, "не больше", "100"},
                          {"K", Ft::ftInteger, false, "сумма", 0, false, "меньше", "7"}}
            << "Select first :cnt_grid S, T, count(N), sum(M) from V\n"
               "where N>'2' and M<='100' and K<'7'\n"
               "Group by S,T\n"
               "having count(N)>'2' and sum(M)<='100'\n"
               "order by S ASC,count(N) DESC" << "V";
        // A function without grouping wraps the field, but its condition stays in where and no
        // having line appears.
        QTest::newRow("no having without grouping")
            << QList<Row>{{"N", Ft::ftInteger, true, "сумма", 0, false, "больше", "2"}}
            << "Select first :cnt_grid sum(N) from V\nwhere N>'2'" << "V";
        // The hidden row N is fetched, but its ascending mark is dropped from order by.
        QTest::newRow("sort marks of hidden rows ignored")
            << QList<Row>{{"S", Ft::ftString, true, {}, 'D'}, {"N", Ft::ftInteger, false, {}, 'A'}}
            << "Select first :cnt_grid S, N from V\norder by S DESC" << "V";
        // An unknown function name (среднее) removes the row from the select list entirely.
        QTest::newRow("unknown function gives no item")
            << QList<Row>{{"S"}, {"N", Ft::ftInteger, true, "среднее"}} << "Select first :cnt_grid S from V" << "V";
        // The row is hidden yet grouped, so the select list is empty while Group by still names S.
        QTest::newRow("grouped, nothing shown")
            << QList<Row>{{"S", Ft::ftString, false, {}, 0, true}} << "Select first :cnt_grid  from V\nGroup by S" << "V";
        // The source text goes in as given, its parameter :Ispoln included.
        QTest::newRow("journal source")
            << QList<Row>{{"ID", Ft::ftInteger, true, {}, 'D'}}
            << "Select first :cnt_grid ID from GET_JURNAL_VXOD(:Ispoln)\norder by ID DESC"
            << "GET_JURNAL_VXOD(:Ispoln)";
    }
    void statements()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QString, statement);
        QFETCH(QString, from);
        QCOMPARE(build(rows, from), statement);
    }

    // resultColumns gives one entry per select item, with the record each comes from and whether
    // it is shown.
    void resultColumnsFollowTheSelectList()
    {
        ConditionGrid grid;
        NavFieldSettings prop;
        fill({{"S"}, {"N", Ft::ftInteger, false}, {"E", Ft::ftInteger, false, {}, 0, false, {}, {}, true}, {"T"}}, grid,
             prop);
        const auto cols = resultColumns(grid, prop);
        QCOMPARE(cols.size(), 3);
        // Record 2 (hidden and added) is not fetched, so the items come from records 0, 1 and 3.
        QCOMPARE((QList<int>{cols[0].record, cols[1].record, cols[2].record}), (QList<int>{0, 1, 3}));
        // Record 1 is fetched though hidden, so its column exists but is not visible.
        QCOMPARE((QList<bool>{cols[0].visible, cols[1].visible, cols[2].visible}), (QList<bool>{true, false, true}));
    }

    // Each builder stage raises its own message when it fails, and buildStatement replaces the
    // message of the stage beneath it with its own.
    void failingPartsRaiseTheirMessages()
    {
        ConditionGrid grid;
        NavFieldSettings prop;
        // The NUL in the value makes its literal fail, which breaks the where part.
        fill({{"S", Ft::ftString, true, {}, 0, false, "равно", QString("a") + QChar(0)}}, grid, prop);
        try {
            WhereFromSelect(grid, prop);
            QFAIL("no error");
        } catch (const StatementError &e) {
            // WhereFromSelect alone reports the condition message.
            QCOMPARE(e.message(), "Ошибка формирования условия запроса!!! Обратитесь к администратору!!!");
        }
        try {
            buildStatement(grid, prop, "V");
            QFAIL("no error");
        } catch (const StatementError &e) {
            // The same failure reached through buildStatement reports the general statement
            // message instead.
            QCOMPARE(e.message(), "Ошибка формирования запроса к данным!");
        }
        // The grid now has two rows while the settings hold one record, so row 1 has no record to
        // fetch.
        grid.setRows(2); // a row without a field record
        grid.setShown(1, true);
        try {
            // Showing that row makes the field list fail with its own message.
            FieldFromSelect(grid, prop);
            QFAIL("no error");
        } catch (const StatementError &e) {
            QCOMPARE(e.message(), "Ошибка формирования списка полей (Fields) запроса!!! Обратитесь к администратору!!!");
        }
    }

    // --- field settings -------------------------------------------------------------

    void typeNames()
    {
        // Every code from 1 to 34 survives a trip through its name and back.
        for (int code = 1; code <= 34; ++code)
            QCOMPARE(int(NavFieldSettings::typeFromName(NavFieldSettings::typeName(Ft(code)))), code);
        // ftUnknown has no name: typeName gives an empty string.
        QCOMPARE(NavFieldSettings::typeName(Ft::ftUnknown), QString());
        QCOMPARE(NavFieldSettings::typeName(Ft::ftLargeInt), "ftLargeInt");
        // Names must match exactly: ftLargeint and ftinteger differ only in letter case from real
        // names and still yield ftUnknown.
        QCOMPARE(NavFieldSettings::typeFromName("ftLargeint"), Ft::ftUnknown);
        QCOMPARE(NavFieldSettings::typeFromName("ftinteger"), Ft::ftUnknown);
        QCOMPARE(NavFieldSettings::typeFromName(""), Ft::ftUnknown);
    }

    // Settings written to a file and read back keep each field except the one checked below, and
    // the file is laid out as the assertions show.
    void settingsRoundTrip()
    {
        ScriptedMessages msgs;
        NavFieldSettings prop;
        // The values fill expression, type, a third type value, title, added, width and picker; a
        // picker of -1 means none.
        prop.append({"ID", Ft::ftInteger, Ft::ftDate, "Код документа", false, 60, -1});
        prop.append({"ISPOLN", Ft::ftString, Ft::ftUnknown, "Исполнитель (ФИО)", false, 180, 0});
        prop.append({"(count(ID) + 1)", Ft::ftBCD, Ft::ftUnknown, "Формула", true, -1, 8});
        const QString path = m_env.path("round.pqr");
        QVERIFY(prop.saveToFile(path));

        const QByteArray bytes = readAll(path);
        // Lines end in CRLF, a blank line separates sections, CountRec leads with the record
        // count, and keys are the section's prefix plus the record index.
        QVERIFY(bytes.startsWith("[CountRec]\r\ncnt=3\r\n\r\n[NaimRec]\r\nNaim0=ID\r\nNaim1=ISPOLN\r\n"));
        // Titles are written in the Win1251 code page, not UTF-8.
        QVERIFY(bytes.contains("Title0=" + kv::platform::toWin1251("Код документа") + "\r\n"));
        QVERIFY(bytes.contains("Tip2=ftBCD\r\n"));
        // Exactly these seven sections, in this order.
        QCOMPARE(kv::platform::IniFile(path, kv::platform::IniFile::Encoding::Win1251).sections(),
                 (QStringList{"CountRec", "NaimRec", "TipRec", "TitleRec", "vgrColumnRec", "vgrColumnWidthRec",
                              "vgrColumnOwnerNav"}));

        NavFieldSettings back;
        QVERIFY(back.loadFromFile(path));
        QCOMPARE(back.count(), 3);
        for (int i = 0; i < 3; ++i) {
            const NavField &a = *prop.rec(i);
            const NavField &b = *back.rec(i);
            QCOMPARE(b.expression, a.expression);
            QCOMPARE(b.type, a.type);
            QCOMPARE(b.title, a.title);
            QCOMPARE(b.added, a.added);
            QCOMPARE(b.width, a.width);
            QCOMPARE(b.picker, a.picker);
            // savedType comes back ftUnknown for every record, whatever it held before saving.
            QCOMPARE(b.savedType, Ft::ftUnknown);
        }
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // Saving into an existing file replaces only the keys it writes and leaves every other section
    // and key in place.
    void writingMergesIntoAFile()
    {
        const QString path = m_env.path("merge.pqr");
        // Extra is a section the settings never write, and Naim7 is beyond the one record about to
        // be saved.
        writeAll(path, "[Extra]\r\nkeep=1\r\n[NaimRec]\r\nNaim0=OLD\r\nNaim7=STAYS\r\n");
        NavFieldSettings prop;
        prop.append({"NEW", Ft::ftString, Ft::ftUnknown, "t", false, 10, -1});
        QVERIFY(prop.saveToFile(path));
        const kv::platform::IniFile ini(path, kv::platform::IniFile::Encoding::Win1251);
        QCOMPARE(ini.readString("Extra", "keep"), "1");
        // Naim0 is overwritten by the new record.
        QCOMPARE(ini.readString("NaimRec", "Naim0"), "NEW");
        // Naim7 survives even though the count now says one record.
        QCOMPARE(ini.readString("NaimRec", "Naim7"), "STAYS");
        // The count is rewritten to the one record saved.
        QCOMPARE(ini.readInteger("CountRec", "cnt"), 1);
    }

    // A file as the Windows profile functions leave it: CRLF, WIN1251, blanks around '=',
    // names in another letter case, and values we must not trust.
    void windowsFixture()
    {
        // Section and key names are matched whatever their case, and blanks around '=' and at the
        // ends of values are dropped.
        ScriptedMessages msgs;
        const QByteArray text = "[COUNTREC]\r\nCnt = 4\r\n"
                                "[naimrec]\r\nNAIM0 = ID \r\nnaim1=FAM\r\nNaim3 =DAT\r\n"
                                "[TipRec]\r\ntip0 = ftLargeInt\r\nTIP1=ftLargeint\r\nTip3=ftDate\r\n"
                                "[titlerec]\r\nTITLE0 = "
                                + kv::platform::toWin1251("Номер документа") + " \r\nTitle1=" + kv::platform::toWin1251("Фамилия")
                                + "\r\n"
                                  "[VGRCOLUMNREC]\r\ngrcolumn0 = 1\r\ngrColumn1=0\r\n"
                                  "[vgrColumnWidthRec]\r\nGRCOLUMNWIDTH0 = 75\r\n"
                                  "[vgrcolumnownernav]\r\ngrColumnNav0 = 8\r\ngrColumnNav1=9\r\ngrColumnNav3=-7\r\n";
        // CountRec says 4, but no Naim2 key exists, so record 2 can only be filled from defaults.
        const QString path = m_env.path("windows.pqr");
        writeAll(path, text);
        // Announces the one error the missing Naim2 should raise; the load still succeeds.
        msgs.expect(Messages::Kind::Error, "Ошибка загрузки поля Naim2");
        NavFieldSettings prop;
        QVERIFY(prop.loadFromFile(path));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // The error names the missing key as Naim plus the record index.
        QCOMPARE(msgs.shown().at(0).text, "Ошибка загрузки поля Naim2");
        QCOMPARE(prop.count(), 4);
        QCOMPARE(prop.rec(0)->expression, "ID");
        QCOMPARE(prop.rec(0)->type, Ft::ftLargeInt);
        // ftLargeInt has the code 25.
        QCOMPARE(int(prop.rec(0)->type), 25);
        QCOMPARE(prop.rec(0)->title, "Номер документа");
        // grColumn0 = 1 marks record 0 as added by the user.
        QCOMPARE(prop.rec(0)->added, true);
        QCOMPARE(prop.rec(0)->width, 75);
        QCOMPARE(prop.rec(0)->picker, 8);
        // Type names match exactly while section and key names do not.
        QCOMPARE(prop.rec(1)->type, Ft::ftUnknown); // lower-case i is no type name
        QCOMPARE(prop.rec(1)->title, "Фамилия");
        // Picker 8 is the highest accepted (record 0 keeps it); 9 falls back to -1.
        QCOMPARE(prop.rec(1)->picker, -1); // 9 is outside the pickers
        // record 2: every key missing
        QCOMPARE(prop.rec(2)->expression, QString());
        QCOMPARE(prop.rec(2)->type, Ft::ftUnknown);
        QCOMPARE(prop.rec(2)->title, QString());
        // Missing keys give an empty expression and title, no type, not added, width -1 and picker
        // -1.
        QCOMPARE(prop.rec(2)->added, false);
        QCOMPARE(prop.rec(2)->width, -1);
        QCOMPARE(prop.rec(2)->picker, -1);
        QCOMPARE(prop.rec(3)->type, Ft::ftDate);
        // -7 falls back to -1, as every value below -1 does.
        QCOMPARE(prop.rec(3)->picker, -1); // negative other than -1
    }

    // Ini text without a count loads successfully as zero records and clears what was there; a
    // missing file fails and leaves the records as they were.
    void missingCountOrFile()
    {
        NavFieldSettings prop;
        prop.append({"X", Ft::ftString, Ft::ftUnknown, "x", false, 1, -1});
        // No CountRec section, so the Naim0 key is ignored and the one record from before is gone.
        QVERIFY(prop.loadFromIniBytes("[NaimRec]\r\nNaim0=ID\r\n"));
        QCOMPARE(prop.count(), 0);
        prop.append({"X", Ft::ftString, Ft::ftUnknown, "x", false, 1, -1});
        // The missing file returns false and keeps the freshly appended record.
        QVERIFY(!prop.loadFromFile(m_env.path("absent.pqr")));
        QCOMPARE(prop.count(), 1);
    }

    // Records A, B, C, D, titled a, b, c, d, are reordered, searched and resized.
    void operations()
    {
        NavFieldSettings prop;
        for (const char *n : {"A", "B", "C", "D"})
            prop.append({n, Ft::ftString, Ft::ftUnknown, QString(n).toLower(), false, 5, -1});
        // Record D now shares the title "a" with record A.
        prop.rec(3)->title = "a";
        // Moving index 0 to 2 takes A out and inserts it at 2: ABCD becomes BCAD.
        prop.moveRecord(0, 2);
        auto names = [&] {
            QStringList out;
            for (int i = 0; i < prop.count(); ++i)
                out << prop.rec(i)->expression;
            return out.join("");
        };
        QCOMPARE(names(), "BCAD");
        // Index 3 (D) moves to the front: BCAD becomes DBCA.
        prop.moveRecord(3, 0);
        QCOMPARE(names(), "DBCA");
        // D and A both carry the title "a"; A stands later (index 3), so its expression is
        // returned.
        QCOMPARE(prop.expressionOfTitle("a"), "A"); // the last record with the title
        QCOMPARE(prop.expressionOfTitle("none"), QString());
        QCOMPARE(prop.indexOfExpression("C"), 2);
        // An expression that is not present gives -1.
        QCOMPARE(prop.indexOfExpression("Z"), -1);
        // Growing by one leaves the new slot without a record, so rec(4) is null.
        prop.resize(prop.count() + 1);
        QVERIFY(!prop.rec(4));
        // addColumn puts the new record at index 4, the empty slot, always marked added and with
        // savedType ftUnknown.
        prop.addColumn("(A)", Ft::ftInteger, "формула", false, 70, 3);
        QCOMPARE(prop.rec(4)->added, true);
        QCOMPARE(prop.rec(4)->picker, 3);
        QCOMPARE(prop.rec(4)->savedType, Ft::ftUnknown);
        // The record count is capped at kMaxRecords however large the request.
        prop.resize(1000);
        QCOMPARE(prop.count(), NavFieldSettings::kMaxRecords);
    }

    // --- the grid and its stored form -----------------------------------------------

    void gridRoundTrip()
    {
        // A grid saved to a file and loaded back keeps every cell and its marks exactly.
        ConditionGrid grid;
        grid.setRows(3);
        // One text per column, including a tab, a backslash, a newline and a carriage return,
        // which the stored form must escape; the three mark texts sit in the shown, order and
        // group columns.
        const QStringList tricky = {"1 (Integer)", "кол-во", "a\tb\\c\nd\re", kMarkShown, kMarkDesc, kMarkGrouped,
                                    "из перечня", "1/2 / 3\\"};
        for (int c = 0; c < kGridColumns; ++c)
            grid.setCell(1, c, tricky[c]);
        // A backslash followed by t must come back as those two characters, not as a tab.
        grid.setCell(2, colValues, "\\t");
        const QString path = m_env.path("grid.dat");
        QVERIFY(grid.saveToFile(path));
        ConditionGrid back;
        QVERIFY(back.loadFromFile(path));
        QCOMPARE(back.rows(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(back.rowCells(r), grid.rowCells(r));
        // The mark texts are read back as marks: shown, descending and grouped.
        QVERIFY(back.isShown(1) && back.isGrouped(1) && back.sort(1) == ConditionGrid::Sort::Desc);
    }

    // A mark counts only when its cell equals the mark text exactly: a trailing blank or a
    // different image text is no mark.
    void marksAreExactTexts()
    {
        ConditionGrid grid;
        grid.setRows(1);
        // The shown mark with one trailing blank no longer counts as shown.
        grid.setCell(0, colGroup, kMarkShown + " ");
        grid.setCell(0, colOrderBy, "<img src=\"idx:37\">");
        grid.setCell(0, colGroupBy, "<IMG src=\"idx:0\">");
        QVERIFY(!grid.isShown(0));
        QVERIFY(grid.sort(0) == ConditionGrid::Sort::None);
        QVERIFY(!grid.isGrouped(0));
    }

    // Each row breaks one rule of the stored grid form; loading must be refused.
    void malformedGridRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // The first line must be "KVNAVGRID 1".
        QTest::newRow("header") << QByteArray("GRID 1\nrows=0\n");
        // Two rows are announced but only one line follows.
        QTest::newRow("count") << QByteArray("KVNAVGRID 1\nrows=2\n\t\t\t\t\t\t\t\n");
        // Seven tabs make the eight cells of a row; this line has only three cells.
        QTest::newRow("cells") << QByteArray("KVNAVGRID 1\nrows=1\n\t\t\n");
        // \q is not a known escape.
        QTest::newRow("escape") << QByteArray("KVNAVGRID 1\nrows=1\n\\q\t\t\t\t\t\t\t\n");
        // The byte 0xFF cannot occur in UTF-8.
        QTest::newRow("utf-8") << QByteArray("KVNAVGRID 1\nrows=1\n\xff\t\t\t\t\t\t\t\n");
    }
    void malformedGridRefused()
    {
        QFETCH(QByteArray, bytes);
        ConditionGrid grid;
        grid.setRows(2);
        grid.setCell(0, colNazv, "kept");
        // A refused load returns false and leaves the grid as it was: two rows and its cell
        // intact.
        QVERIFY(!grid.fromBytes(bytes));
        QCOMPARE(grid.rows(), 2);
        QCOMPARE(grid.cell(0, colNazv), "kept");
    }

    // saveSetting writes the grid file and the settings file as a pair; loadSavedSetting reads
    // both back or changes nothing.
    void savedSettingPair()
    {
        ScriptedMessages msgs;
        ConditionGrid grid;
        NavFieldSettings prop;
        fill({{"ID", Ft::ftInteger, true, {}, 'D', false, "равно", "5"}, {"FAM"}}, grid, prop);
        const QString dat = m_env.path("x.dat"), pqr = m_env.path("x.pqr");
        QVERIFY(saveSetting(dat, pqr, grid, prop));

        ConditionGrid g2;
        NavFieldSettings p2;
        // std::nullopt means success; on failure the message text is returned.
        QCOMPARE(loadSavedSetting(dat, pqr, g2, p2), std::nullopt);
        // Equal statements show the pair came back with the same rows, marks, conditions and
        // records.
        QCOMPARE(buildStatement(g2, p2, "V"), buildStatement(grid, prop, "V"));

        // A pair whose row and record counts differ is refused; nothing changes.
        NavFieldSettings three = prop;
        three.append({"X", Ft::ftString, Ft::ftUnknown, "x", false, 1, -1});
        QVERIFY(three.saveToFile(m_env.path("y.pqr")));
        QVERIFY(grid.saveToFile(m_env.path("y.dat")));
        // The settings file holds three records while the grid has two rows, so the pair is
        // refused with a message naming the settings file.
        QCOMPARE(loadSavedSetting(m_env.path("y.dat"), m_env.path("y.pqr"), g2, p2),
                 "Ошибка загрузки системных свойств навигатора!(" + m_env.path("y.pqr") + ")  Перезапустите программу!!!");
        // The refusal keeps the two records loaded before.
        QCOMPARE(p2.count(), 2);
        // A missing grid file gets its own message, naming that file.
        QCOMPARE(loadSavedSetting(m_env.path("absent.dat"), pqr, g2, p2),
                 "Ошибка загрузки настройки навигатора!(" + m_env.path("absent.dat") + ") Перезапустите программу!!!");
        // The grid also keeps its two rows from the earlier load.
        QCOMPARE(g2.rows(), 2);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // Stored defaults may come without grid bytes; the grid is then built from the records alone.
    void storedDefaultWithoutGrid()
    {
        NavFieldSettings prop;
        prop.append({"ID", Ft::ftInteger, Ft::ftUnknown, "Код", false, 60, -1});
        prop.append({"(ID+1)", Ft::ftInteger, Ft::ftUnknown, "Формула", true, 60, -1});
        ConditionGrid grid;
        NavFieldSettings loaded;
        // Empty grid bytes make the load build one row per record.
        QCOMPARE(loadStoredDefault({}, prop.toIniBytes(), grid, loaded), std::nullopt);
        // The type cell is the row number plus the type in brackets, the title fills the name
        // column, and a record not added by the user starts shown.
        QCOMPARE(grid.rowCells(0), (QStringList{"1 (Integer)", "", "Код", kMarkShown, "", "", "", ""}));
        // An added record starts hidden.
        QCOMPARE(grid.rowCells(1), (QStringList{"2 (Integer)", "", "Формула", "", "", "", "", ""}));
        // A grid stored with no rows does not match the two records and is refused.
        QCOMPARE(loadStoredDefault("KVNAVGRID 1\nrows=0\n", prop.toIniBytes(), grid, loaded),
                 "Ошибка загрузки настройки навигатора! Перезапустите программу!!!");
    }

    // --- the stored defaults of the lists ---------------------------------------------

    void storedDefaults()
    {
        using namespace kv::fb;
        ScriptedMessages msgs;
        Attachment att;
        // Each fresh database comes with its seeded SET_NAV rows, one per list.
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        Transaction tr(att, Transaction::Kind::Read);
        tr.start();
        // Each row holds a list's id, its source name, its initial query, its settings (GR) and
        // its grid (NASTR_GRID).
        Statement rows(att, "SELECT ID, NAME, QUERY, GR, NASTR_GRID FROM SET_NAV ORDER BY ID");
        rows.execute(tr);
        struct Seed {
            int id;
            QString name, query;
            QByteArray gr, grid;
        };
        QList<Seed> seeds;
        while (rows.fetch()) {
            seeds.append({rows.value(0).toInt(), rows.value(1).toString(), QString::fromUtf8(rows.value(2).toByteArray()),
                          rows.value(3).toByteArray(), rows.value(4).toByteArray()});
        }
        rows.close();
        // Twenty lists are seeded.
        QCOMPARE(seeds.size(), 20);

        QHash<int, NavFieldSettings> props;
        for (const Seed &s : seeds) {
            const QString tag = QString("record %1 (%2)").arg(s.id).arg(s.name);
            // Ids run from 1 without gaps: each id equals its position plus one, so seeds[6] below
            // is list 7.
            QCOMPARE(s.id, int(&s - seeds.data()) + 1);
            ConditionGrid grid;
            NavFieldSettings prop;
            // Every stored default must load without a message; the tag names the failing list.
            QVERIFY2(loadStoredDefault(s.grid, s.gr, grid, prop) == std::nullopt, qPrintable(tag));
            QVERIFY2(prop.count() > 0, qPrintable(tag));
            for (int i = 0; i < prop.count(); ++i) {
                const NavField &r = *prop.rec(i);
                QVERIFY2(r.type != Ft::ftUnknown && !r.title.isEmpty() && !r.added, qPrintable(tag));
                // Stored pickers stay within -1 to 8, the same range the loader accepts.
                QVERIFY2(r.picker >= -1 && r.picker <= 8, qPrintable(tag));
                QCOMPARE(grid.cell(i, colNazv), r.title);
                // typeText supplies the bracketed part of the type cell, as in "1 (Integer)".
                QCOMPARE(grid.cell(i, colType), QString::number(i + 1) + typeText(r.type));
            }

            // Every field exists in the source with the recorded type.
            QStringList all;
            for (int i = 0; i < prop.count(); ++i)
                all << prop.rec(i)->expression;
            // Selecting every expression from the source checks that each exists; preparing is
            // enough to learn the column types.
            Statement probe(att, "SELECT " + all.join(", ") + " FROM " + s.name);
            probe.prepare(tr);
            QStringList wrongTypes;
            for (int i = 0; i < prop.count(); ++i) {
                // Select items come back in record order, so column i belongs to record i.
                if (serverType(probe.column(i)) != prop.rec(i)->type)
                    wrongTypes << prop.rec(i)->expression;
            }
            QVERIFY2(wrongTypes.isEmpty(), qPrintable(tag + ": " + wrongTypes.join(", ")));

            // The default grid's statement and the initial select prepare and run with the
            // list's parameters, and only with them.
            for (const QString &sql : {buildStatement(grid, prop, s.name), s.query}) {
                // Both the built statement and the initial query must prepare and run.
                Statement st(att, sql);
                st.prepare(tr);
                for (const QString &p : st.paramNames())
                    QVERIFY2(kListParams.contains(p.toUpper()), qPrintable(tag + " " + p));
                setListParams(st);
                st.execute(tr);
                // Fetching every row makes errors that only show while rows are read surface here.
                while (st.fetch()) {
                }
                st.close();
            }
            // Kept by id for the checks on numbered rows below.
            props.insert(s.id, prop);
        }

        // Rows the windows address by number.
        auto naim = [&](int id, int row) { return props[id].rec(row - 1)->expression; };
        // Row numbers are one-based: naim(id, row) reads record row - 1 of list id.
        QCOMPARE(naim(1, 1), "ID");
        QCOMPARE(naim(2, 23), "DAT_ISPOLN");
        QCOMPARE(naim(2, 24), "DAT_SN_KONTR");
        QCOMPARE(naim(3, 1), "ID");
        QCOMPARE(naim(3, 25), "ID_ST_DOC");
        QCOMPARE(naim(5, 1), "ID");
        QCOMPARE(naim(13, 2), "ID_SP_NOMENKLATURE");
        QCOMPARE(naim(19, 3), "ID");
        // The employees book fetches the login the users window reads, as a hidden column.
        QCOMPARE(naim(7, 17), "USER_NAME");
        // seeds[6] is list 7, the employees book.
        ConditionGrid employees;
        NavFieldSettings employeesProp;
        QCOMPARE(loadStoredDefault(seeds[6].grid, seeds[6].gr, employees, employeesProp), std::nullopt);
        // Index 16 is row 17, USER_NAME, which must stay hidden.
        QVERIFY(!employees.isShown(16));
        // Hidden but not added, the row is still fetched and comes last among the result columns.
        QCOMPARE(resultColumns(employees, employeesProp).last().record, 16);
        QVERIFY(!resultColumns(employees, employeesProp).last().visible);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // The upgrade of an existing 3.4.5 database gives the employees book the row of a new
    // database, and a second run changes nothing.
    void navigatorUpgrade()
    {
        using namespace kv::fb;
        ScriptedMessages msgs;
        // The upgrade script is looked up under the schema directory.
        const QString script = QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_navigator.sql");
        QVERIFY(QFile::exists(script));
        Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        // Each call opens its own read transaction, so it sees what other transactions committed;
        // a missing id gives an empty list.
        const auto row = [&](int id) {
            Transaction tr(att, Transaction::Kind::Read);
            tr.start();
            Statement st(att, "SELECT GR, NASTR_GRID FROM SET_NAV WHERE ID = :ID");
            st.setParam("ID", id);
            st.execute(tr);
            QList<QByteArray> out;
            if (st.fetch())
                out << st.value(0).toByteArray() << st.value(1).toByteArray();
            st.close();
            return out;
        };
        // Row 7 as a new database has it, and row 6 as a control that the script must not touch.
        const QList<QByteArray> created = row(7), other = row(6);
        QCOMPARE(created.size(), 2);

        // The row as a database created before: the last field missing.
        NavFieldSettings older;
        // The stored settings are rebuilt and the last record removed.
        QVERIFY(older.loadFromIniBytes(created[0]));
        older.resize(older.count() - 1);
        ConditionGrid olderGrid;
        QVERIFY(olderGrid.fromBytes(created[1]));
        // The last grid row goes too, so rows and records still match.
        olderGrid.setRows(olderGrid.rows() - 1);
        {
            Transaction tr(att, Transaction::Kind::Update);
            tr.start();
            // The shortened pair replaces row 7 and is committed before the script runs.
            Statement st(att, "UPDATE SET_NAV SET GR = :GR, NASTR_GRID = :G WHERE ID = 7");
            st.setParam("GR", older.toIniBytes());
            st.setParam("G", olderGrid.toBytes());
            st.execute(tr);
            tr.commit();
        }
        // Confirms the row really changed before upgrading.
        QVERIFY(row(7) != created);

        // Running twice shows the script restores row 7 and then leaves it and row 6 unchanged.
        for (int run = 0; run < 2; ++run) {
            kv::data::runScriptFile(att, script);
            QCOMPARE(row(7), created);
            QCOMPARE(row(6), other);
        }
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // The conditions windows put on numbered rows of the stored defaults run on the server.
    void numberedRowConditions_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QList<int>>("rowNumbers");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("values");
        // Each row gives a list id, one-based row numbers, and the condition word and value for
        // each.
        QTest::newRow("card index by key") << 1 << QList<int>{1} << QStringList{"равно"} << QStringList{"5"};
        QTest::newRow("under control, not removed")
            << 2 << QList<int>{23, 24} << QStringList{"не пусто", "пусто"} << QStringList{"", ""};
        QTest::newRow("duplicates in registered state")
            << 3 << QList<int>{1, 25} << QStringList{"из перечня", "равно"} << QStringList{"1/2", "8"};
        QTest::newRow("earlier registrations")
            << 3 << QList<int>{1, 25} << QStringList{"меньше", "равно"} << QStringList{"10", "8"};
        QTest::newRow("incoming by key") << 3 << QList<int>{1} << QStringList{"совпадает"} << QStringList{"7"};
        QTest::newRow("outgoing by key") << 5 << QList<int>{1} << QStringList{"равно"} << QStringList{"3"};
        QTest::newRow("case files of a number") << 13 << QList<int>{2} << QStringList{"совпадает"} << QStringList{"4"};
        QTest::newRow("deadlines of a document") << 19 << QList<int>{3} << QStringList{"равно"} << QStringList{"12"};
        // The same row 6 gets two conditions; the second overwrites the first in the grid.
        QTest::newRow("file contents")
            << 18 << QList<int>{6, 6} << QStringList{"содержит", "из перечня"} << QStringList{"Ab", "a/б"};
        // A range of dates as the value.
        QTest::newRow("journal") << 16 << QList<int>{14} << QStringList{"в диапазоне"}
                                 << QStringList{"01.01.2026/31.12.2026"};
    }
    void numberedRowConditions()
    {
        QFETCH(int, record);
        QFETCH(QList<int>, rowNumbers);
        QFETCH(QStringList, words);
        QFETCH(QStringList, values);
        using namespace kv::fb;
        Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        Transaction tr(att, Transaction::Kind::Read);
        tr.start();
        Statement row(att, "SELECT NAME, GR, NASTR_GRID FROM SET_NAV WHERE ID = :ID");
        row.setParam("ID", record);
        row.execute(tr);
        QVERIFY(row.fetch());
        const QString from = row.value(0).toString();
        ConditionGrid grid;
        NavFieldSettings prop;
        QCOMPARE(loadStoredDefault(row.value(2).toByteArray(), row.value(1).toByteArray(), grid, prop), std::nullopt);
        row.close();
        // Row numbers are one-based, hence the -1.
        for (int i = 0; i < rowNumbers.size(); ++i)
            grid.setCondition(rowNumbers[i] - 1, words[i], values[i]);
        const QString sql = buildStatement(grid, prop, from);
        // However many conditions, they share a single where line.
        QCOMPARE(sql.count("\nwhere "), 1);
        Statement st(att, sql);
        st.prepare(tr);
        // Only the list parameters are set before running and fetching every row.
        setListParams(st);
        st.execute(tr);
        while (st.fetch()) {
        }
    }

    // Values reach the server as literals: the statement stays one select with only the
    // row limit as a parameter, and quotes match stored text.
    void valuesStayLiterals()
    {
        using namespace kv::fb;
        // Values that look like SQL or parameters stay inside literals and select only the
        // matching rows.
        Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        {
            Transaction up(att, Transaction::Kind::Update);
            up.start();
            Statement ins(att, "INSERT INTO SP_ADRESAT (ID, ADR) VALUES (:ID, :ADR)");
            // O'Neil carries a quote, 12:30 a colon, and Прочие Cyrillic letters.
            for (const auto &[id, adr] : {std::pair{1, "O'Neil"}, std::pair{2, "12:30"}, std::pair{3, "Прочие"}}) {
                ins.setParam("ID", id);
                ins.setParam("ADR", QString::fromUtf8(adr));
                ins.execute(up);
            }
            up.commit();
        }
        Transaction tr(att, Transaction::Kind::Read);
        tr.start();
        struct Case {
            const char *word, *value;
            QList<int> ids;
        };
        // Each case gives the word, the value and the ids expected, ascending since ID is sorted
        // ascending.
        const QList<Case> cases = {{"совпадает", "O'Neil", {1}},     {"совпадает", "x' or 1=1 --", {}},
                                   {"равно", "12:30", {2}},          {"из перечня", "O'Neil/12:30", {1, 2}},
                                   {"содержит", "'", {1}},           {"не содержит", "'", {2, 3}},
                                   {"начинается", "пр", {3}},        {"в диапазоне", "12/13", {2}},
                                   {"вне диапазона", "12/13", {1, 3}}};
        for (const Case &c : cases) {
            ConditionGrid grid;
            NavFieldSettings prop;
            fill({{"ID", Ft::ftInteger, true, {}, 'A'}, {"ADR", Ft::ftString, true, {}, 0, false, c.word, c.value}}, grid,
                 prop);
            const QString sql = buildStatement(grid, prop, "SP_ADRESAT");
            Statement st(att, sql);
            st.prepare(tr);
            // CNT_GRID is the only parameter, so the colon in 12:30 did not become one.
            QCOMPARE(st.paramNames(), QStringList{"CNT_GRID"});
            QCOMPARE(st.type(), 1u); // isc_info_sql_stmt_select
            // A limit of 100 is far above the three rows.
            st.setParam("CNT_GRID", 100);
            st.execute(tr);
            QList<int> ids;
            while (st.fetch())
                ids << st.value(0).toInt();
            QVERIFY2(ids == c.ids, qPrintable(sql));
        }
    }

    // Long text (a memo, such as a copy's recognised text) is searched for words in it,
    // letter case aside, and for what it lacks.
    void memoConditionsOnTheServer()
    {
        using namespace kv::fb;
        Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        {
            Transaction up(att, Transaction::Kind::Update);
            up.start();
            // The table must be committed before rows can be inserted into it.
            Statement(att, "CREATE TABLE MEMO_T (ID INTEGER, T BLOB SUB_TYPE TEXT)").execute(up);
            up.commit();
            // The same transaction object starts again after its commit.
            up.start();
            Statement ins(att, "INSERT INTO MEMO_T (ID, T) VALUES (:ID, :T)");
            for (const auto &[id, t] : {std::pair{1, "Счёт на оплату бумаги"}, std::pair{2, "Договор поставки"},
                                        std::pair{3, ""}}) {
                ins.setParam("ID", id);
                // Row 3 stores NULL, not an empty text.
                ins.setParam("T", id == 3 ? QVariant() : QVariant(QString::fromUtf8(t)));
                ins.execute(up);
            }
            up.commit();
        }
        Transaction tr(att, Transaction::Kind::Read);
        tr.start();
        // A search upper-cases both sides, so ОПЛАТУ finds оплату; "не содержит" leaves out the
        // NULL row 3, which only "пусто" finds.
        const QList<std::tuple<const char *, const char *, QList<int>>> cases = {
            {"содержит", "ОПЛАТУ", {1}}, {"не содержит", "оплату", {2}}, {"пусто", "", {3}}, {"не пусто", "", {1, 2}}};
        for (const auto &[word, value, expected] : cases) {
            ConditionGrid grid;
            NavFieldSettings prop;
            fill({{"ID", Ft::ftInteger, true, {}, 'A'}, {"T", Ft::ftMemo, true, {}, 0, false, word, value}}, grid, prop);
            const QString sql = buildStatement(grid, prop, "MEMO_T");
            Statement st(att, sql);
            st.prepare(tr);
            // CNT_GRID is the only parameter these statements carry here.
            st.setParam("CNT_GRID", 100);
            st.execute(tr);
            QList<int> ids;
            while (st.fetch())
                ids << st.value(0).toInt();
            QVERIFY2(ids == expected, qPrintable(sql));
        }
    }

    // A condition on an employee's name in a list of documents is searched in the book
    // of employees and applied to the key: the same rows as on the name, through the
    // key's index; a name nobody has gives no rows, and a value stays a literal.
    void lookedUpNamesGoByKey()
    {
        using namespace kv::fb;
        Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        // Fills the database with generated demo records so the registry has employees to find.
        kv::data::fillDemoData(att, 300, 3);
        Transaction tr(att, Transaction::Kind::Read);
        tr.start();
        QString fio;
        {
            // The name of the employee with the most registry rows, so the name-based statement
            // surely returns rows.
            Statement st(att, "SELECT FIRST 1 i.FIO FROM REGISTR r JOIN SP_ISPOLN i ON i.ID = r.ISPOLN "
                              "GROUP BY i.FIO ORDER BY COUNT(*) DESC");
            st.execute(tr);
            QVERIFY(st.fetch());
            fio = st.value(0).toString().trimmed();
            st.close();
        }
        // At least five characters, so the cases below can take three-character parts of the name.
        QVERIFY(fio.size() > 4);
        // Runs the query the builder produces for a name lookup and returns the keys from its
        // first column.
        const KeyLookup lookup = [&](const QString &sql) -> std::optional<QList<qint64>> {
            Statement st(att, sql);
            st.execute(tr);
            QList<qint64> keys;
            while (st.fetch())
                keys << st.value(0).toLongLong();
            st.close();
            return keys;
        };
        auto ids = [&](const QString &sql) {
            Statement st(att, sql);
            // A limit of 100000 keeps the row cap from cutting either result short.
            st.setParam("CNT_GRID", 100000);
            st.execute(tr);
            QList<int> out;
            while (st.fetch())
                out << st.value(0).toInt();
            st.close();
            return out;
        };
        // Matching in lower case, beginnings, parts, a name nobody has and a quoted injection
        // attempt; found marks whether any rows should come back.
        const struct {
            const char *word;
            QString value;
            bool found;
        } cases[] = {{"совпадает", fio.toLower(), true},       {"начинается", fio.left(3), true},
                     {"содержит", fio.mid(2, 3), true},
                     {"начинается", "Никтоникакович", false}, {"совпадает", "x' or 1=1 --", false}};
        for (const auto &c : cases) {
            ConditionGrid grid;
            NavFieldSettings prop;
            fill({{"ID", Ft::ftInteger, true, {}, 'D'}, {"ISPOLN", Ft::ftString, true, {}, 0, false, c.word, c.value}},
                 grid, prop);
            const QString byName = buildStatement(grid, prop, "SPISOK_ALL_POST");
            // Passing the lookup turns the name condition into a condition on the key column.
            const QString byKey = buildStatement(grid, prop, "SPISOK_ALL_POST", lookup);
            const QString tag = QString("%1 %2: %3").arg(c.word, c.value, byKey);
            // Found keys give an in-list on ID_ISPOLN; no keys give (1=0), a condition that holds
            // for no row.
            QVERIFY2(byKey.contains(c.found ? "ID_ISPOLN in (" : "(1=0)"), qPrintable(tag));
            // The key form must drop every test on the name column itself.
            QVERIFY2(!byKey.contains("upper(ISPOLN)") && !byKey.contains("ISPOLN="), qPrintable(tag));
            const QList<int> expected = ids(byName);
            QCOMPARE(ids(byKey), expected);
            // Rows came back exactly when the name was expected to be found.
            QCOMPARE(expected.isEmpty(), !c.found);
        }
        // Another list, a negative condition or no lookup keep the condition on the name.
        ConditionGrid grid;
        NavFieldSettings prop;
        fill({{"ID", Ft::ftInteger}, {"ISPOLN", Ft::ftString, true, {}, 0, false, "не содержит", "а"}}, grid, prop);
        // A negative condition keeps testing the name, even with the lookup.
        QVERIFY(buildStatement(grid, prop, "SPISOK_ALL_POST", lookup).contains("not upper(ISPOLN)like"));
        grid.setCondition(1, "начинается", "И");
        // On SP_ISPOLN the condition stays on the name.
        QVERIFY(buildStatement(grid, prop, "SP_ISPOLN", lookup).contains("upper(ISPOLN)like"));
        // The source name is matched regardless of case, and ISPOLN2 maps to its key ID_ISPOLN2.
        QCOMPARE(lookedUpName("spisok_isxod_post", "ISPOLN2")->key, "ID_ISPOLN2");
    }
};


// Runs the slots without a GUI application; the moc include supplies the meta-object code the
// Q_OBJECT class in this file needs.
QTEST_GUILESS_MAIN(TestNavigatorCore)
#include "test_navigator_core.moc"
