// Datasets on a real database: fetching, writing through statements and
// procedures, generators, master-detail links, locate, filters, sorting,
// lookup and computed fields, and the table model.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "dataset/dataset_model.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QtTest>

using namespace kv::data;

class TestDataset : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<DataModule> m_dm;

    void exec(const QString &sql)
    {
        UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    int count(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql);
        s.execute(m_dm->readTr());
        s.fetch();
        return s.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        const QString db = m_env.path("ds.fdb");
        {
            kv::fb::Attachment att;
            att.create(kvtest::embedded(db));
        }
        m_env.writeSetup("", db);
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        exec("CREATE TABLE DEP (ID INTEGER NOT NULL PRIMARY KEY, NAIM VARCHAR(80))");
        exec("CREATE TABLE EMP (ID INTEGER NOT NULL PRIMARY KEY, ID_DEP INTEGER, FAM VARCHAR(40) NOT NULL, "
             "D DATE, PAY NUMERIC(18,2))");
        exec("CREATE SEQUENCE GEN_EMP_ID");
        exec("CREATE PROCEDURE ADD_DEP (ID INTEGER, NAIM VARCHAR(80)) AS BEGIN INSERT INTO DEP VALUES (:ID, :NAIM); END");
        exec("INSERT INTO DEP VALUES (1, 'Канцелярия')");
        exec("INSERT INTO DEP VALUES (2, 'Бухгалтерия')");
        exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 600) DO BEGIN "
             "INSERT INTO EMP VALUES (:I, MOD(:I, 2) + 1, 'Сотрудник ' || :I, DATE '2026-01-01' + :I, :I * 10.5); "
             "I = I + 1; END END");
        exec("ALTER SEQUENCE GEN_EMP_ID RESTART WITH 1000");
    }

    void fetchOnDemandAndAll()
    {
        Dataset ds(*m_dm, "dEmp");
        ds.setSelectSql("SELECT * FROM EMP ORDER BY ID");
        ds.setFetchAll(false);
        ds.open();
        QCOMPARE(ds.recordCount(), 256);
        QVERIFY(ds.canFetchMore());
        DatasetModel model(&ds);
        QCOMPARE(model.rowCount(), 256);
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 512);
        QVERIFY(ds.last());
        QCOMPARE(ds.recordCount(), 600);
        QVERIFY(!ds.canFetchMore());
        QCOMPARE(ds.fieldValue("FAM").toString(), QString("Сотрудник 600"));
        QCOMPARE(ds.field(ds.fieldIndex("PAY")).type, FieldType::ftBCD);
        QCOMPARE(ds.field(ds.fieldIndex("D")).type, FieldType::ftDate);
        QCOMPARE(fieldTypeName(ds.field(ds.fieldIndex("ID")).type), QString("ftInteger"));
    }

    void writesWithGeneratorsAndErrors()
    {
        Dataset ds(*m_dm, "dEmp");
        ds.setSelectSql("SELECT * FROM EMP WHERE ID_DEP = :DEP ORDER BY ID");
        ds.setInsertSql("INSERT INTO EMP (ID, ID_DEP, FAM, D, PAY) VALUES (:ID, :DEP, :FAM, :D, :PAY)");
        ds.setUpdateSql("UPDATE EMP SET FAM = :FAM, PAY = :PAY WHERE ID = :OLD_ID");
        ds.setDeleteSql("DELETE FROM EMP WHERE ID = :OLD_ID");
        ds.setGenerator("GEN_EMP_ID", Dataset::GeneratorWhen::BeforePost);
        ds.setParam("DEP", 1);
        ds.open();
        const int before = ds.recordCount();

        ds.append();
        QVERIFY(ds.fieldValue("ID").isNull()); // taken just before the post
        ds.setFieldValue("FAM", "Новиков");
        ds.setFieldValue("PAY", "1234,50");
        ds.post();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        const int newId = ds.fieldValue("ID").toInt();
        QVERIFY(newId >= 1000);
        QCOMPARE(ds.recordCount(), before + 1);
        QCOMPARE(count(QString("SELECT COUNT(*) FROM EMP WHERE ID = %1 AND ID_DEP = 1 AND PAY = 1234.50").arg(newId)), 1);
        QVERIFY(!m_dm->updateTransaction.isActive()); // committed after the post

        // A failing post keeps the edit state and what was entered; nothing is written.
        ds.edit();
        ds.setFieldValue("FAM", QVariant());
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QVERIFY(!m_dm->updateTransaction.isActive());
        ds.setFieldValue("FAM", "Новикова");
        ds.post();
        QCOMPARE(count(QString("SELECT COUNT(*) FROM EMP WHERE ID = %1 AND FAM = 'Новикова'").arg(newId)), 1);

        ds.remove();
        QCOMPARE(ds.recordCount(), before);
        QCOMPARE(count(QString("SELECT COUNT(*) FROM EMP WHERE ID = %1").arg(newId)), 0);

        // A generator on a new record, and a procedure that writes.
        Dataset dep(*m_dm, "dDep");
        dep.setSelectSql("SELECT * FROM DEP ORDER BY ID");
        dep.setInsertSql("EXECUTE PROCEDURE ADD_DEP(:ID, :NAIM)");
        dep.setGenerator("GEN_EMP_ID");
        dep.open();
        dep.append();
        QVERIFY(dep.fieldValue("ID").toInt() >= 1000);
        dep.setFieldValue("NAIM", "Архив");
        dep.post();
        QCOMPARE(count("SELECT COUNT(*) FROM DEP WHERE NAIM = 'Архив'"), 1);
        // Cancelling an insert leaves nothing behind.
        dep.append();
        dep.cancel();
        QCOMPARE(dep.recordCount(), 3);
        exec("DELETE FROM DEP WHERE NAIM = 'Архив'");
    }

    void masterDetail()
    {
        Dataset dep(*m_dm, "dDep"), emp(*m_dm, "dEmp"), other(*m_dm, "dOther");
        dep.setSelectSql("SELECT * FROM DEP ORDER BY ID");
        emp.setSelectSql("SELECT * FROM EMP WHERE ID_DEP = :ID ORDER BY ID");
        emp.setMaster(&dep);
        other.setSelectSql("SELECT 2 AS ID FROM RDB$DATABASE");
        dep.open();
        QVERIFY(emp.isActive());
        QCOMPARE(emp.fieldValue("ID_DEP").toInt(), 1);
        emp.close();
        dep.next(); // a closed detail reopens with its master
        QVERIFY(emp.isActive());
        QCOMPARE(emp.fieldValue("ID_DEP").toInt(), 2);
        dep.first();
        other.open();
        {
            Dataset::MasterGuard guard(emp, &other);
            QCOMPARE(emp.fieldValue("ID_DEP").toInt(), 2);
            dep.next();
            dep.first(); // the usual master does not drive it meanwhile
            QCOMPARE(emp.fieldValue("ID_DEP").toInt(), 2);
        }
        QCOMPARE(emp.master(), &dep);
        QCOMPARE(emp.fieldValue("ID_DEP").toInt(), 1);
    }

    // A detail reopens when its master's key changes and only then; without a key it
    // closes with no query; a hold on the master defers everything to one reopen.
    void detailsFollowKeyChanges()
    {
        Dataset master(*m_dm, "dMaster"), detail(*m_dm, "dDetail"), grand(*m_dm, "dGrand");
        // Keys 1, 1, 2, 2 (employees 2, 4, 1, 3): two rows per department.
        master.setSelectSql("SELECT ID_DEP AS ID, ID AS EMP_ID FROM EMP WHERE ID <= 4 ORDER BY ID_DEP, ID");
        detail.setSelectSql("SELECT * FROM EMP WHERE ID_DEP = :ID ORDER BY ID");
        detail.setFetchAll(false);
        detail.setMaster(&master);
        grand.setSelectSql("SELECT * FROM DEP WHERE ID = :ID_DEP");
        grand.setMaster(&detail, "ID_DEP", "ID_DEP");
        int opens = 0, grandOpens = 0, masterResets = 0;
        connect(&detail, &Dataset::afterOpen, this, [&] { ++opens; });
        connect(&grand, &Dataset::afterOpen, this, [&] { ++grandOpens; });
        connect(&master, &Dataset::reset, this, [&] { ++masterResets; });
        const auto expect = [&](int detailOpens, int grandOpens_, const QVariant &key) {
            QCOMPARE(opens, detailOpens);
            QCOMPARE(grandOpens, grandOpens_);
            QCOMPARE(detail.param("ID"), key);
            QCOMPARE(detail.isActive(), key.isValid());
            if (key.isValid()) {
                QCOMPARE(detail.fieldValue("ID_DEP"), key);
                QCOMPARE(grand.fieldValue("ID"), key);
            }
        };

        for (const bool all : {true, false}) {
            master.setFetchAll(all);
            masterResets = 0;
            master.open();
            QCOMPARE(masterResets, 1); // the rows are announced once
            master.close();
        }
        opens = grandOpens = 0;
        master.open();
        expect(1, 1, 1);
        QVERIFY(master.next()); // same key: nothing to read
        expect(1, 1, 1);
        QVERIFY(master.next()); // key 2
        expect(2, 2, 2);
        QVERIFY(master.next());
        expect(2, 2, 2);
        master.setSort({{master.fieldIndex("EMP_ID"), Qt::DescendingOrder}}); // rows reordered, same row
        expect(2, 2, 2);

        master.close(); // no key: the details close without a query
        expect(2, 2, QVariant());
        QVERIFY(!grand.isActive());

        // Reopened and moved under a hold: each detail reopens once, on the last key.
        master.setSort({});
        {
            Dataset::DetailsHold hold(master);
            master.open();
            QVERIFY(master.locate("EMP_ID", 4));
            master.close();
            master.open();
            QVERIFY(master.locate("EMP_ID", 3));
            expect(2, 2, QVariant());
        }
        expect(3, 3, 2);
        // A hold whose master only came back to the same key leaves the details alone;
        // one whose master was reopened meanwhile re-reads them once.
        {
            Dataset::DetailsHold hold(master);
            master.first();
            master.last();
        }
        expect(3, 3, 2);
        master.refresh("EMP_ID");
        QCOMPARE(master.fieldValue("EMP_ID").toInt(), 3);
        expect(4, 4, 2); // re-read once, and its own detail with it
        {
            Dataset::DetailsHold outer(master);
            {
                Dataset::DetailsHold inner(master);
                master.first();
            }
            expect(4, 4, 2); // the outer hold still defers
        }
        expect(5, 5, 1);
    }

    void locateFilterSortBookmarks()
    {
        Dataset ds(*m_dm, "dEmp");
        ds.setSelectSql("SELECT * FROM EMP ORDER BY ID");
        ds.setCaseInsensitiveFilters(true);
        ds.open();
        QVERIFY(ds.locate("FAM", "сотрудник 77", {true, false}));
        QCOMPARE(ds.fieldValue("ID").toInt(), 77);
        QVERIFY(!ds.locate("FAM", "сотрудник 77"));            // case matters without the option
        QVERIFY(ds.locate("FAM", "Сотрудник 12", {false, true})); // partial key
        QCOMPARE(ds.fieldValue("ID").toInt(), 12);
        const auto mark = ds.bookmark();

        const int fam = ds.fieldIndex("FAM");
        ds.setFilter([fam](const Dataset &d, int row) {
            return d.textMatches(d.storedValue(row, fam).toString(), "СОТРУДНИК 1");
        });
        QCOMPARE(ds.recordCount(), 1 + 10 + 100); // 1, 10-19, 100-199
        QCOMPARE(ds.fieldValue("ID").toInt(), 12); // the current row stays when it passes
        ds.setSort({{ds.fieldIndex("ID_DEP"), Qt::AscendingOrder}, {ds.fieldIndex("ID"), Qt::DescendingOrder}});
        QCOMPARE(ds.value(0, "ID").toInt(), 198);
        ds.clearFilter();
        ds.setSort({});
        QVERIFY(ds.gotoBookmark(mark));
        QCOMPARE(ds.fieldValue("ID").toInt(), 12);
    }

    void lookupComputedAndDisplay()
    {
        Dataset dep(*m_dm, "dDep"), emp(*m_dm, "dEmp");
        dep.setSelectSql("SELECT * FROM DEP");
        emp.setSelectSql("SELECT * FROM EMP WHERE ID IN (1, 2) ORDER BY ID");
        emp.addLookupField("Podrazdelen", &dep, "ID_DEP", "ID", "NAIM", 80);
        emp.addCalcField("Double_Pay", FieldType::ftBCD, 0,
                         [](const Dataset &d, int row) { return d.storedValue(row, d.fieldIndex("PAY")).toDouble() * 2; });
        emp.fieldDef("D").displayFormat = "dd.mm.yyyy";
        emp.fieldDef("PAY").displayFormat = "#,##0.00";
        dep.open();
        emp.open();
        QCOMPARE(emp.fieldValue("Podrazdelen").toString(), QString("Бухгалтерия"));
        QCOMPARE(emp.value(1, "Podrazdelen").toString(), QString("Канцелярия"));
        QCOMPARE(emp.fieldValue("Double_Pay").toDouble(), 21.0);

        DatasetModel model(&emp);
        const int dcol = model.columnOfField(emp.fieldIndex("D"));
        QCOMPARE(model.data(model.index(0, dcol)).toString(), QString("02.01.2026"));
        const int pcol = model.columnOfField(emp.fieldIndex("PAY"));
        QCOMPARE(model.data(model.index(1, pcol)).toString(), QString("21,00"));
        Field plainDate;
        plainDate.type = FieldType::ftDate;
        QCOMPARE(plainDate.displayText(QDate(2026, 12, 17)), QString("17 декабря 2026 г."));
        Field money;
        money.type = FieldType::ftBCD;
        money.displayFormat = "#,##0.00";
        QCOMPARE(money.displayText(1234567.5), QString("1 234 567,50").replace(' ', QChar(0xA0)));
    }
    // Every column type as the dataset keeps it reads back as the statement itself
    // decodes it, nulls included; texts changed by a post and texts longer than 16 MiB
    // read back whole.
    void storedValuesOfEveryType()
    {
        exec("CREATE TABLE KINDS (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, "
             "N1 NUMERIC(4,1), N2 NUMERIC(9,2), N4 NUMERIC(18,4), F FLOAT, DB DOUBLE PRECISION, D DATE, "
             "TS TIMESTAMP, T TIME, FLAG BOOLEAN, C CHAR(10), V VARCHAR(40), M BLOB SUB_TYPE TEXT)");
        exec("INSERT INTO KINDS VALUES (1, -32768, -2147483648, -9223372036854775807, -123.4, -1234567.89, "
             "-98765432101.2345, 1.5, -2.25e300, DATE '0001-01-01', TIMESTAMP '1969-12-31 23:59:59.123', "
             "TIME '13:14:15.678', TRUE, 'Ёжик', '', 'примечание')");
        exec("INSERT INTO KINDS VALUES (2, 32767, 2147483647, 9223372036854775807, 999.9, 0.01, 0.0001, "
             "-0.5, 0, DATE '9999-12-31', TIMESTAMP '2026-12-17 08:00:00.000', TIME '00:00:00', FALSE, "
             "'abc', 'Корреспондент «Юг»', '')");
        exec("INSERT INTO KINDS (ID) VALUES (3)");
        const QString select = "SELECT * FROM KINDS ORDER BY ID";
        Dataset ds(*m_dm, "dKinds");
        ds.setSelectSql(select);
        ds.setUpdateSql("UPDATE KINDS SET V = :V, M = :M WHERE ID = :OLD_ID");
        ds.open();
        QCOMPARE(ds.recordCount(), 3);
        kv::fb::Statement st(m_dm->db, select);
        st.execute(m_dm->readTr());
        for (int row = 0; st.fetch(); ++row) {
            for (int i = 0; i < st.columnCount(); ++i) {
                const QString what = QString("row %1, %2").arg(row).arg(st.column(i).name);
                const QVariant want = st.value(i), got = ds.value(row, i);
                QVERIFY2(got.isNull() == want.isNull(), qPrintable(what));
                if (want.isNull())
                    continue;
                switch (ds.field(i).type) {
                case FieldType::ftBCD:
                case FieldType::ftFloat:
                    QVERIFY2(qFuzzyCompare(got.toDouble(), want.toDouble()), qPrintable(what));
                    break;
                default:
                    QVERIFY2(got.toString() == want.toString(), qPrintable(what + ": " + got.toString() + " / " + want.toString()));
                }
            }
        }
        QCOMPARE(ds.value(0, "C").toString(), QString("Ёжик"));
        QCOMPARE(ds.value(0, "TS").toDateTime(), QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 123)));

        // Changed texts, one of them longer than a cell's length field holds.
        const QString longText = QString("жёлтый ").repeated(1300000);
        QVERIFY(longText.toUtf8().size() > 0xFFFFFF);
        QVERIFY(ds.locate("ID", 2));
        ds.edit();
        ds.setFieldValue("V", "Изменено");
        ds.setFieldValue("M", longText);
        ds.post();
        QCOMPARE(ds.fieldValue("V").toString(), QString("Изменено"));
        QCOMPARE(ds.fieldValue("M").toString(), longText);
        QCOMPARE(ds.value(0, "V").toString(), QString(""));
        ds.reopen();
        QVERIFY(ds.locate("ID", 2));
        QCOMPARE(ds.fieldValue("V").toString(), QString("Изменено"));
        QCOMPARE(ds.fieldValue("M").toString(), longText);
        QCOMPARE(ds.value(0, "M").toString(), QString("примечание"));
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "test_dataset.moc"
