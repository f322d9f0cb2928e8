// The report engine on a database built from the schema scripts: sections over the
// report data sources with details nested in their masters, escaping and display
// formats, template loading with its heading, and the templates shipped in reports/.
#include "core/data_module.h"
#include "core/report.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#include <map>

using namespace kv::data;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// The report data sources as the data module offers them: statement, master, formats.
struct SourceDef {
    // Key under which initTestCase stores the dataset in m_ds, and the name templates use for its
    // sections and qualified tags.
    const char *name;
    // Select text of the source. Detail entries filter on :ID; frxDBDataset1 filters on :P_ID,
    // which initTestCase sets to 1.
    const char *sql;
    const char *master; // user name of the master source, or nullptr
};
// initTestCase books these in array order and looks each master up by name at that moment, so a
// master must come before its details: ds() returns nullptr for a name not yet booked. Two levels
// occur: frxDBDataset7 hangs off frxDBDataset2, which itself hangs off frxDBDataset1.
const SourceDef kSources[] = {
    {"frxDBDataset1", "SELECT FIRST 1 * FROM SPISOK_VXOD_POST WHERE ID = :P_ID", nullptr},
    {"frxDBDataset2", "SELECT * FROM VXOD WHERE ID_REG = :ID", "frxDBDataset1"},
    {"frxDBDataset3", "SELECT * FROM ISPOLN_DOC WHERE ID_REG = :ID ORDER BY ID", "frxDBDataset1"},
    {"frxDBDataset4", "SELECT * FROM ACQUAINT_DOC WHERE ID_REG = :ID ORDER BY ID", "frxDBDataset1"},
    {"frxDsKontrol", "SELECT * FROM KONTROL WHERE ID_REG = :ID ORDER BY ID", "frxDBDataset1"},
    {"frxDBDataset7", "SELECT * FROM MOVE_VXOD WHERE ID_VXOD = :ID ORDER BY ID", "frxDBDataset2"},
    {"frxdGet_Ispoln_Doc",
     "SELECT FIRST 1 s.FIO || '(' || s.NAIM_PODRAZDELEN || ')' AS CONCATENATION FROM MOVE_VXOD m "
     "JOIN VIEW_SP_ISPOLN s ON s.ID = m.ID_SP_ISPOLN WHERE m.ID_VXOD = :ID AND m.ID_ST_DOC = 4 ORDER BY m.ID DESC",
     "frxDBDataset2"},
    {"frxDBDataset6", "SELECT * FROM SPISOK_KONTR_ISPOLN ORDER BY DAT_ISPOLN, ID", nullptr},
    {"frxdsIspoln_Doc_Kontr", "SELECT * FROM ISPOLN_DOC WHERE ID_REG = :ID ORDER BY ID", "frxDBDataset6"},
    {"frxDBDataset8", "SELECT * FROM PRINT_VXOD WHERE DAT_DOC = '2026-03-02' ORDER BY ID", nullptr},
    {"frxDBDataset9", "SELECT * FROM ISPOLN_DOC WHERE ID_REG = :ID ORDER BY ID", "frxDBDataset8"},
    {"frxDBDataset10", "SELECT * FROM PRINT_ISXOD ORDER BY ID", nullptr},
    {"frxDBDataset11", "SELECT * FROM ISXOD_DOP_ADRESS WHERE ID_REG = :ID ORDER BY ID", "frxDBDataset10"},
};
// Every source gets a day.month.year display format for these columns, whichever of them its
// select actually returns. The dates rows of valuesEscapedAndFormatted check the effect.
const char *const kDateFields[] = {"DAT_DOC", "DAT_POL", "DAT_ISX", "DAT_ISPOLN", "DAT_SN_KONTR",
                                   "DAT_RESOLUCY", "DAT_ACQUAINT", "DAT_POLUCH", "DAT_PER",
                                   "DAT_KONTROL", "DAT_SN_KONTROL"};
// These columns get a grouped two-decimal format. Traced through the money row: 1234.5 renders as
// 1, a non-breaking space, then 234,50; 45 renders as 45,00; a stored zero as 0,00; a NULL as
// nothing.
const char *const kMoneyFields[] = {"CENA_KONV", "CENA_KART_UVED", "CENA_MRK"};

// Rows for every report source, committed one statement at a time before any dataset opens. Some
// values carry quotes, ampersands and angle brackets, one a CR LF pair; one employee has no
// patronymic and one department name has markup. Escaping, line breaks and name lookups each have
// data to show. The PARAMS row Print_Test starts empty and is overwritten by the template-loading
// tests.
const char *const kFixture[] = {
    "INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (1, 'Канцелярия')",
    "INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (2, 'Отдел <снабжения> & сбыта')",
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (1, 'Иванов', 'Иван', 'Иванович', 1)",
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (2, 'Петрова', 'Анна', NULL, 2)",
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (3, 'Сидоров', 'Олег', 'Петрович', 1)",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT, KOL_LST, KOL_LST_PRIL, PRIM) "
    "VALUES (1, 101, '2026-03-02', 0, 1, 'О поставке \"труб\" & <арматуры>', 'ПАО ''Завод''', 3, 1, "
    "'строка 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'строка 2')",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (2, 102, '2026-03-02', 0, 3, 'Запрос информации', 'Администрация района')",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (3, 103, '2026-03-03', 0, 1, 'Приглашение на совещание', 'Министерство')",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT, N_DELO) "
    "VALUES (10, 55, '2026-03-02', 1, 1, 'Ответ на запрос', 'ООО Ромашка', '01-15')",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (11, 56, '2026-03-02', 1, 3, 'Уведомление', 'Прокуратура района')",
    "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN, RESOLUCY, DAT_RESOLUCY, XOD_ISPOLN) "
    "VALUES (1, 1, '12/7', '2026-02-27', '2026-03-02', '2026-03-20', 'Прошу рассмотреть и доложить', "
    "'2026-03-03', 'в работе')",
    "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN) "
    "VALUES (2, 2, 'А-5', '2026-02-28', '2026-03-02', '2026-03-10')",
    "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_POL) VALUES (3, 3, '7', '2026-03-03')",
    "INSERT INTO ISXOD (ID, ID_REG, REG_NOM_BLANK, CENA_KONV, CENA_MRK, CENA_KART_UVED, ID_ISPOLN) "
    "VALUES (1, 10, 'Б-17', 1234.5, 45, 0, 2)",
    "INSERT INTO ISXOD (ID, ID_REG, CENA_KONV, ID_ISPOLN) VALUES (2, 11, 12, 2)",
    "INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH) VALUES (1, 1, 1, 1, '2026-03-03')",
    "INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH) VALUES (2, 1, 2, 2, '2026-03-04')",
    "INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN) VALUES (3, 2, 3, 1)",
    "INSERT INTO ACQUAINT_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT) "
    "VALUES (1, 1, 3, 1, '2026-03-03', '2026-03-05')",
    "INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER) VALUES (1, 1, 1, 1, '2026-03-02')",
    "INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER) VALUES (2, 1, 4, 2, '2026-03-10')",
    "INSERT INTO KONTROL (ID, ID_REG, DAT_KONTROL, XOD_ISPOLN) VALUES (1, 1, '2026-03-10', 'промежуточный отчёт')",
    "INSERT INTO ISXOD_DOP_ADRESS (ID, ID_REG, ADRESAT) VALUES (1, 10, 'Филиал № 1')",
    "INSERT INTO ISXOD_DOP_ADRESS (ID, ID_REG, ADRESAT) VALUES (2, 10, 'Филиал № 2')",
    "INSERT INTO ISXOD_DOP_ADRESS (ID, ID_REG, ADRESAT) VALUES (3, 11, 'Архив')",
    "INSERT INTO PARAMS (ID, NAME, VALUE_PARAM, EDITED, SHOWING) VALUES (100, 'Print_Test', '', 1, 1)",
};

// Every {{tag}} name of a template (sections, inverted sections, values), without
// closing tags and comments.
QStringList templateTags(const QString &text)
{
    // Group 1 takes an optional section sigil (#, ^ or &) and group 2 the name: letters, digits,
    // underscores and dots. A slash or an exclamation mark fits neither set, so closing tags and
    // comments never match. For example, {{#frxDBDataset8}} gives frxDBDataset8 and
    // {{{frxDBDataset1.SODERG}}} gives frxDBDataset1.SODERG. The pattern is static, so it is
    // compiled once.
    static const QRegularExpression tag(QStringLiteral(R"(\{\{\{?\s*([#^&]?)\s*([A-Za-z0-9_.]+)\s*\}?\}\})"));
    QStringList names;
    // Walks every match in text order. A name keeps its qualifying source prefix, so SODERG and
    // frxDBDataset1.SODERG count as two tags.
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(2);
        // Keeps only the first occurrence of a name, so the list follows the order in which tags
        // first appear.
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

// All slots share one database, one data module and the datasets built in initTestCase. PARAMS
// values written by setParam in one slot stay for the next, so each slot sets the parameters it
// reads.
class TestReport : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Owns the connection. Every Dataset in m_ds is built on a reference to it, hence the teardown
    // order in cleanupTestCase.
    std::unique_ptr<DataModule> m_dm;
    // Looked up by ds(), which is also what the resolver of every Report built by report() calls.
    std::map<QString, std::unique_ptr<Dataset>> m_ds; // report data sources and the books

    // Each statement runs in its own unit of work and is committed at once, so its rows are
    // visible to datasets opened afterwards. No value is bound, so the text goes through with
    // Params::Raw.
    void exec(const QString &sql)
    {
        UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Updates the PARAMS row by name with bound values. An UPDATE that matches no row raises no
    // error and changes nothing, so the parameter must already exist for the value to take effect.
    void setParam(const QString &name, const QString &value)
    {
        UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, "UPDATE PARAMS SET VALUE_PARAM = :V WHERE NAME = :N");
        s.setParam("V", value);
        s.setParam("N", name);
        uow.exec(s);
        uow.commit();
    }
    // Returns nullptr for an unknown name. The report resolver relies on this, so a tag such as
    // frxDBDataset99 is reported missing rather than rendered.
    Dataset *ds(const QString &name) const
    {
        const auto it = m_ds.find(name);
        return it == m_ds.end() ? nullptr : it->second.get();
    }
    // Creates or replaces the named dataset and sets only its select text; opening, formats and
    // master links are left to the caller. The returned reference stays valid because the map
    // holds each dataset through its own unique_ptr.
    Dataset &book(const QString &name, const QString &sql)
    {
        auto &d = m_ds[name];
        d = std::make_unique<Dataset>(*m_dm, name);
        d->setSelectSql(sql);
        return *d;
    }
    // The resolver captures this, so a Report built here can only render while the test object and
    // m_ds live.
    Report report(const QString &text)
    {
        Report r;
        r.loadFromText(text);
        r.setSourceResolver([this](const QString &n) { return ds(n); });
        return r;
    }

private slots:
    // Order matters. The database and setup come first, then the connection, then the fixture
    // rows. The books are opened before any source gets lookup fields that read them, and master
    // links are set before the masters are opened.
    void initTestCase()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        // Every fixture statement goes through exec, one committed transaction each.
        for (const char *sql : kFixture)
            exec(QString::fromUtf8(sql));

        // The three books are opened at once, because the lookup fields added below take their
        // values from them.
        Dataset &people = book("dsSp_Ispoln", "SELECT * FROM VIEW_SP_ISPOLN ORDER BY ID");
        Dataset &deps = book("dSp_Podrazdelen", "SELECT * FROM SP_PODRAZDELEN ORDER BY ID");
        Dataset &states = book("dsSp_St_Doc", "SELECT * FROM SP_ST_DOC ORDER BY ID");
        for (Dataset *b : {&people, &deps, &states})
            b->open();
        // Each report source gets the date and money formats and, when it names one, its master,
        // in array order.
        for (const SourceDef &s : kSources) {
            Dataset &d = book(s.name, QString::fromUtf8(s.sql));
            for (const char *f : kDateFields)
                d.fieldDef(f).displayFormat = "dd.mm.yyyy";
            for (const char *f : kMoneyFields)
                d.fieldDef(f).displayFormat = "#,##0.00";
            if (s.master)
                d.setMaster(ds(s.master));
        }
        // Fam shows the FIO of the employee whose ID equals the row's ISPOLN. For the executor
        // without a patronymic the rendered name is two words, as the expected outputs show.
        for (const char *name : {"frxDBDataset3", "frxDBDataset4", "frxDBDataset9", "frxdsIspoln_Doc_Kontr"})
            ds(name)->addLookupField("Fam", &people, "ISPOLN", "ID", "FIO");
        // Podrazdelen maps ID_PODRAZDELEN to the department NAIM, with a width of 80. The
        // department with markup in its name is what the escaped cells of the registration card
        // test show.
        for (const char *name : {"frxDBDataset3", "frxDBDataset4"})
            ds(name)->addLookupField("Podrazdelen", &deps, "ID_PODRAZDELEN", "ID", "NAIM", 80);
        // Movement rows get the state name from the states book and the employee's FIO, each keyed
        // by the row's own foreign key.
        ds("frxDBDataset7")->addLookupField("NAIM", &states, "ID_ST_DOC", "ID", "NAIM", 40);
        ds("frxDBDataset7")->addLookupField("FAM", &people, "ID_SP_ISPOLN", "ID", "FIO");
        // The control list's deadline against a reference date, and the kind of control.
        Dataset *kontr = ds("frxDBDataset6");
        // Srok compares the row's stored DAT_ISPOLN with a fixed reference date. Equal gives one
        // word, earlier the overdue word, later the not-yet word; the computed-fields row expects
        // the first and the last.
        kontr->addCalcField("Srok", FieldType::ftString, 12, [](const Dataset &d, int row) {
            const QDate date = d.storedValue(row, d.fieldIndex("DAT_ISPOLN")).toDate();
            const QDate ref(2026, 3, 10);
            return QVariant(date == ref ? "Сегодня" : date < ref ? "Просрочен" : "Не наступил");
        });
        // naim_kontrol turns VID_KONTROL 0 and 1 into one-letter codes and any other value into an
        // empty string, within a width of 2.
        kontr->addCalcField("naim_kontrol", FieldType::ftString, 2, [](const Dataset &d, int row) {
            const int kind = d.storedValue(row, d.fieldIndex("VID_KONTROL")).toInt();
            return QVariant(kind == 0 ? "О" : kind == 1 ? "Д" : "");
        });

        // Hiding ID_ISPOLN makes it an unknown tag. unknownTagsAndBadTemplates expects it among
        // the missing tags, and shippedTemplates leaves invisible fields out of the names a
        // template may use.
        ds("frxDBDataset1")->fieldDef("ID_ISPOLN").visible = false; // a key kept from templates
        // Points the card source at REGISTR row 1, document number 101, which every detail under
        // it then follows.
        ds("frxDBDataset1")->setParam("P_ID", 1);
        // Only the four top-level sources are opened here. The tests reach their details' rows
        // through these masters at render time.
        for (const char *name : {"frxDBDataset1", "frxDBDataset6", "frxDBDataset8", "frxDBDataset10"})
            ds(name)->open();

        // The shipped templates where the parameters expect them.
        const QDir shipped(QStringLiteral(KV_SOURCE_ROOT "/reports"));
        // Copies every shipped .html template into the test's local data under the relative path
        // the PARAMS values name, such as /reports/move.html. QFile::copy does not overwrite, so
        // the target directory must not already hold these files.
        QDir().mkpath(m_env.localData() + "/reports");
        for (const QString &f : shipped.entryList({"*.html"}, QDir::Files))
            QVERIFY(QFile::copy(shipped.filePath(f), m_env.localData() + "/reports/" + f));
    }

    void cleanupTestCase()
    {
        // Datasets go before the data module they refer to.
        m_ds.clear();
        m_dm.reset();
    }

    void detailsNestedInTheirMaster()
    {
        // PRINT_VXOD holds the two fixture documents of one day, 101 and 102; document 103 has
        // another date and is not selected.
        Dataset *master = ds("frxDBDataset8");
        // Row 0 is the row both the tags outside the section and the checks after the render read.
        QVERIFY(master->setCurrentRow(0)); // document 101
        // Inside the master section, the detail section loops over the current master's rows and
        // RecNo counts within each loop. Outside it, the detail section and the qualified tag read
        // the master's current row.
        Report r = report("{{#frxDBDataset8}}[{{RecNo}} {{NDOC}}:{{#frxDBDataset9}}{{Fam}} {{RecNo}};{{/frxDBDataset9}}"
                           "{{^frxDBDataset9}}none{{/frxDBDataset9}}]{{/frxDBDataset8}}"
                           "|{{#frxDBDataset9}}{{Fam}};{{/frxDBDataset9}}|{{frxDBDataset8.NDOC}}");
        // Traced: document 101 has two executors, RecNo 1 and 2; document 102 has one, with RecNo
        // back to 1. Neither master row lacks details, so the inverted section prints nothing.
        // After the section, the detail list and NDOC belong to row 0 again.
        QCOMPARE(r.renderHtml(), QString("[1 101:Иванов Иван Иванович 1;Петрова Анна 2;]"
                                         "[2 102:Сидоров Олег Петрович 1;]"
                                         "|Иванов Иван Иванович;Петрова Анна;|101"));
        QVERIFY(r.missingTags().isEmpty());
        // Rendering puts the master back on the row it found and the detail back on that row's
        // records.
        QCOMPARE(master->currentRow(), 0);
        QCOMPARE(ds("frxDBDataset9")->fieldValue("ID_REG").toInt(), 1);

        // Detail rows of two levels follow their own masters.
        Report card = report("{{#frxDBDataset2}}{{N_ISX}}:{{#frxDBDataset7}}{{NAIM}}/{{FAM}}/{{DAT_PER}};"
                              "{{/frxDBDataset7}}{{/frxDBDataset2}} {{#frxdGet_Ispoln_Doc}}{{CONCATENATION}}"
                              "{{/frxdGet_Ispoln_Doc}}");
        // frxDBDataset2 is the VXOD row of document 1, which has two movements whose state names
        // come from the states book. The last section picks the latest movement with state 4; its
        // department name is built into CONCATENATION by the SQL and escaped only at render time.
        QCOMPARE(card.renderHtml(), QString("12/7:Передан ответственному на резолюцию/Иванов Иван Иванович/02.03.2026;"
                                            "Исполнен/Петрова Анна/10.03.2026; "
                                            "Петрова Анна(Отдел &lt;снабжения&gt; &amp; сбыта)"));
    }

    void valuesEscapedAndFormatted_data()
    {
        // Each row pairs one template with the exact HTML it must render to.
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QString>("html");
        // SQL's doubled quote stores a single one, which renders as &#39;. Double quotes,
        // ampersands and angle brackets become their entities.
        QTest::newRow("markup and quotes") << "{{#frxDBDataset1}}{{SODERG}}|{{ADRESAT}}{{/frxDBDataset1}}"
                                           << "О поставке &quot;труб&quot; &amp; &lt;арматуры&gt;|ПАО &#39;Завод&#39;";
        // The stored CR LF pair becomes a single <br>.
        QTest::newRow("line breaks") << "{{frxDBDataset1.PRIM}}" << "строка 1<br>строка 2";
        // Triple braces write the value as stored, with no entity applied.
        QTest::newRow("unescaped on request") << "{{{frxDBDataset1.SODERG}}}" << "О поставке \"труб\" & <арматуры>";
        // KOL_LST is in neither format list and prints as the plain number.
        QTest::newRow("dates") << "{{#frxDBDataset1}}{{DAT_DOC}} {{DAT_ISX}} {{KOL_LST}}{{/frxDBDataset1}}"
                               << "02.03.2026 27.02.2026 3";
        // The second PRINT_ISXOD row stores only CENA_KONV, so its other two cells come out empty.
        QTest::newRow("money") << "{{#frxDBDataset10}}{{CENA_KONV}}/{{CENA_MRK}}/{{CENA_KART_UVED}};{{/frxDBDataset10}}"
                               << QString("1\u00A0234,50/45,00/0,00;12,00//;");
        // VXOD row 1 has no DAT_SN_KONTR. The section on it is skipped, the inverted one renders,
        // and the value itself is empty.
        QTest::newRow("empty is false")
            << "{{#frxDBDataset2}}{{#DAT_SN_KONTR}}снят{{/DAT_SN_KONTR}}{{^DAT_SN_KONTR}}на контроле{{/DAT_SN_KONTR}}"
               "[{{DAT_SN_KONTR}}]{{/frxDBDataset2}}"
            << "на контроле[]";
        // Memo13 is escaped like a field value. Memo14 is never inserted, so only its inverted
        // section renders. WPath is a plain variable.
        QTest::newRow("objects and variables")
            << "{{Memo13}}|{{#Memo14}}x{{/Memo14}}{{^Memo14}}no Memo14{{/Memo14}}|{{WPath}}"
            << "&lt;b&gt;Петрова &amp; Co&lt;/b&gt;|no Memo14|/data/path";
        // Three rows of the control list, each showing its two computed fields.
        QTest::newRow("computed and lookup fields")
            << "{{#frxDBDataset6}}{{NDOC}} {{naim_kontrol}} {{Srok}};{{/frxDBDataset6}}"
            << "101 Д Сегодня;102 О Сегодня;101 О Не наступил;";
    }
    // Memo13 and WPath are set for every row. The missing-tags check passing for the objects row
    // shows that an unset text object such as Memo14 is not counted as unknown.
    void valuesEscapedAndFormatted()
    {
        QFETCH(QString, tmpl);
        QFETCH(QString, html);
        Report r = report(tmpl);
        r.memos.insert("Memo13", "<b>Петрова & Co</b>");
        r.variables.insert("WPath", "/data/path");
        QCOMPARE(r.renderHtml(), html);
        QVERIFY2(r.missingTags().isEmpty(), qPrintable(r.missingTags().join(", ")));
    }

    void unknownTagsAndBadTemplates()
    {
        // Covers each kind of unknown tag: a field the section's source lacks, a source that does
        // not resolve, a field a known source lacks, and a hidden field. All render as nothing and
        // are listed in the order they appear.
        Report r = report("{{#frxDBDataset8}}{{NO_SUCH}}{{/frxDBDataset8}}{{frxDBDataset99}}{{frxDBDataset1.NOPE}}"
                           "{{#frxDBDataset1}}{{ID_ISPOLN}}{{/frxDBDataset1}}");
        QCOMPARE(r.renderHtml(), QString());
        QCOMPARE(r.missingTags(), QStringList({"NO_SUCH", "frxDBDataset99", "frxDBDataset1.NOPE", "ID_ISPOLN"}));

        // A section left open is a template error raised by renderHtml. So is rendering a Report
        // that never loaded a template.
        Report unclosed = report("{{#frxDBDataset8}}{{NDOC}}");
        QVERIFY_THROWS_EXCEPTION(ReportError, unclosed.renderHtml());
        Report none;
        QVERIFY(!none.isLoaded());
        QVERIFY_THROWS_EXCEPTION(ReportError, none.renderHtml());
    }

    void missingTemplate_data()
    {
        // The value is appended to the local data path with no separator added, as the expected
        // message shows. So a value without a leading slash, and an empty value, also name no
        // template file.
        QTest::addColumn<QString>("value");
        QTest::newRow("no such file") << "/reports/no_such.html";
        QTest::newRow("no leading separator") << "reports/reg_card.html";
        QTest::newRow("empty") << "";
    }
    void missingTemplate()
    {
        QFETCH(QString, value);
        setParam("Print_Test", value);
        // Starts from a cleared report, so the final checks show that a failed load leaves it
        // empty.
        m_dm->report.clear();
        ScriptedMessages msgs;
        // Exactly one error message is expected; clean() is checked before shown() is read.
        msgs.expect(Messages::Kind::Error);
        QVERIFY(!m_dm->loadReport("Print_Test"));
        QVERIFY(msgs.clean());
        QCOMPARE(msgs.shown().at(0).caption, QString("Ошибка"));
        // The text repeats the parameter value and the full path tried, each part joined with the
        // \n\r pair in that order.
        QCOMPARE(msgs.shown().at(0).text,
                 "Не найден файл шаблона для печати документа!\n\rИмя шаблона: " + value +
                     "\n\rОшибочный путь к шаблону: " + m_env.localData() + value +
                     "\n\rДля исправления ошибки откорректируйте путь в режиме \"Параметры программы\"");
        // A failed load leaves no template, memo or variable behind.
        QVERIFY(!m_dm->report.isLoaded());
        QVERIFY(m_dm->report.memos.isEmpty());
        QVERIFY(m_dm->report.variables.isEmpty());
    }

    void templateHeading_data()
    {
        // A null memo expectation means the memo must be absent. templateHeading compares
        // contains() with isNull() and then compares the value.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("org");
        QTest::addColumn<QString>("memo1");
        QTest::addColumn<QString>("memo32");
        const QString title = "Система регистрации корреспонденции \"Корвест\"";
        // Memo1 is the fixed title with the version appended; Memo32 is the organisation with the
        // INN suffix. As the other three rows show, each is set only when its parameter is
        // non-empty.
        QTest::newRow("both") << "3.4.5" << "ООО \"Организация\"" << title + ", версия 3.4.5"
                              << "ООО \"Организация\"/(ИНН-7700000009)";
        QTest::newRow("no version") << "" << "АО Север" << QString() << "АО Север/(ИНН-7700000009)";
        QTest::newRow("no organisation") << "3.5" << "" << title + ", версия 3.5" << QString();
        QTest::newRow("neither") << "" << "" << QString() << QString();
    }
    void templateHeading()
    {
        // Loads move.html through its parameter and checks the path, the template text, the
        // variables and both heading memos. It then shows that a later failed load keeps the
        // loaded report.
        QFETCH(QString, version);
        QFETCH(QString, org);
        QFETCH(QString, memo1);
        QFETCH(QString, memo32);
        setParam("Ver_Prog", version);
        setParam("Name_Org", org);
        setParam("Print_Test", "/reports/move.html");
        // The only variable the load sets is WPath, equal to DataPath.
        m_dm->DataPath = "/srv/korvest/data";
        ScriptedMessages msgs;
        QVERIFY(m_dm->loadReport("Print_Test"));
        QVERIFY(msgs.clean());
        const Report &r = m_dm->report;
        // The file name is the local data path plus the parameter value.
        QCOMPARE(r.fileName, m_env.localData() + "/reports/move.html");
        QVERIFY(r.templateText.contains("{{#frxDBDataset7}}"));
        QCOMPARE(r.variables, (QMap<QString, QString>{{"WPath", "/srv/korvest/data"}}));
        // Presence and value are checked separately, so an empty memo cannot pass for an absent
        // one.
        QCOMPARE(r.memos.contains("Memo1"), !memo1.isNull());
        QCOMPARE(r.memos.value("Memo1"), memo1);
        QCOMPARE(r.memos.contains("Memo32"), !memo32.isNull());
        QCOMPARE(r.memos.value("Memo32"), memo32);

        // A template that is then missing leaves the loaded one as it was.
        setParam("Print_Test", "/reports/gone.html");
        msgs.expect(Messages::Kind::Error, "gone.html");
        QVERIFY(!m_dm->loadReport("Print_Test"));
        QVERIFY(msgs.clean());
        // The report still names move.html: a failed load leaves the previous template in place.
        QCOMPARE(m_dm->report.fileName, m_env.localData() + "/reports/move.html");
    }

    void shippedTemplates_data()
    {
        // Each row names the PARAMS entry of one shipped template and the HTML fragments its
        // render must contain, drawn from the fixture rows and the lookups.
        QTest::addColumn<QString>("param");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("registration card")
            << "Print_Reg_Card"
            << QStringList{"<b>101</b> от <b>02.03.2026</b>", "12/7 от 27.02.2026", "строка 1<br>строка 2",
                           "Петрова Анна</td><td>Отдел &lt;снабжения&gt; &amp; сбыта", "промежуточный отчёт",
                           "Прошу рассмотреть и доложить", "10.03.2026</td><td>Исполнен</td><td>Петрова Анна"};
        QTest::newRow("resolution") << "Print_Resolucy"
                                    << QStringList{"Прошу рассмотреть и доложить", "Иванов Иван Иванович (Канцелярия)",
                                                   "Срок исполнения:</b> 20.03.2026", "03.03.2026"};
        QTest::newRow("movement") << "Print_Move"
                                  << QStringList{"Передан ответственному на резолюцию",
                                                 "Петрова Анна(Отдел &lt;снабжения&gt; &amp; сбыта)"};
        QTest::newRow("control register")
            << "Print_Kontrol"
            << QStringList{"на 10.03.2026", "Выборочный на исполнителя: Сидоров Олег Петрович, Канцелярия",
                           "Сегодня", "<div>Сидоров Олег Петрович</div>"};
        QTest::newRow("incoming register")
            << "Print_Vxod"
            << QStringList{"на 10.03.2026", "<b>101</b>", "<b>102</b>",
                           "<div>Иванов Иван Иванович (03.03.2026)</div><div>Петрова Анна (04.03.2026)</div>"};
        QTest::newRow("outgoing register")
            << "Print_Isxod"
            << QStringList{"<b>01-15/55</b>", "+ Филиал № 1", "+ Филиал № 2", "+ Архив", "1\u00A0234,50", "Б-17"};
    }
    void shippedTemplates()
    {
        // Renders a shipped template over the data module's own sources, not the test's datasets,
        // then checks every tag the template holds against the names its sources offer.
        QFETCH(QString, param);
        QFETCH(QStringList, expected);
        setParam("Ver_Prog", "3.4.5");
        setParam("Name_Org", "ООО \"Организация\"");
        // The data module's own sources, standing on document 101 as the card would.
        DataModule &dm = *m_dm;
        // Opens the module's datasets, moves the incoming list to document 1 and reopens the card
        // on P_ID 1, so the card template sees the same document as the fixture tests.
        dm.openDatasets();
        QVERIFY(dm.dsSpisok_all_post->locate("ID", 1));
        dm.dReg_Card->close();
        dm.dReg_Card->setParam("P_ID", 1);
        dm.dReg_Card->open();
        dm.CurrDateKontr = QDate(2026, 3, 10);
        // A fresh Report, so memos and variables from templateHeading do not carry over.
        dm.report = Report();
        ScriptedMessages msgs;
        QVERIFY(dm.loadReport(param));
        QVERIFY(msgs.clean());
        Report &r = dm.report;
        // Memo14 and Memo13 are inserted after the load, as values the caller supplies; the
        // control and incoming registers print them.
        r.memos.insert("Memo14", "на 10.03.2026");
        r.memos.insert("Memo13", "(Выборочный на исполнителя: Сидоров Олег Петрович, Канцелярия)");
        // The outgoing register shows each row's further addressees.
        Dataset::MasterGuard addressees(*dm.dIsxod_dop_Adress, dm.dsPrint_Isxod);
        const QString html = r.renderHtml();
        QVERIFY2(r.missingTags().isEmpty(), qPrintable(r.missingTags().join(", ")));
        // Every template carries the heading memos built from Ver_Prog and Name_Org, escaped.
        QVERIFY(html.contains("ООО &quot;Организация&quot;/(ИНН-7700000009)"));
        QVERIFY(html.contains("Система регистрации корреспонденции &quot;Корвест&quot;, версия 3.4.5"));
        for (const QString &e : expected)
            QVERIFY2(html.contains(e), qPrintable(e));
        // No tag may survive unrendered.
        QVERIFY(!html.contains("{{"));

        // Every tag names a data source, a field one of the template's sources has,
        // a text object or a variable: also those in sections no row entered.
        QStringList sources, fields{"WPath", Report::RowNumberField};
        fields += Report::textObjectNames();
        const QStringList tags = templateTags(r.templateText);
        for (const QString &tag : tags)
            if (Dataset *d = dm.reportDataSource(tag.section('.', 0, 0))) {
                sources << tag.section('.', 0, 0);
                // Each visible field is allowed both bare and qualified by its source. Hidden
                // fields such as ID_ISPOLN are never added.
                for (int i = 0; i < d->fieldCount(); ++i)
                    if (d->field(i).visible)
                        fields << d->field(i).name << tag.section('.', 0, 0) + '.' + d->field(i).name;
            }
        QVERIFY(!sources.isEmpty());
        // Unlike missingTags, this also reaches tags inside sections that had no row to render.
        for (const QString &tag : tags)
            QVERIFY2(sources.contains(tag) || fields.contains(tag), qPrintable(param + ": " + tag));
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "test_report.moc"
