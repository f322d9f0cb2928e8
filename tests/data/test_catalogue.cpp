// The catalogue of shared datasets on a real database: opening them, the row limit,
// the current-document chain, lookup and computed fields, counters and counts, the
// data-source and report names, writes through procedures, and every statement of
// the catalogue prepared against the schema.
#include "core/data_module.h"
#include "core/schema.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QtTest>

using namespace kv::data;
using kv::platform::Messages;

// One data module, connected once in initTestCase, is shared by every test; init reopens all its
// datasets before each test function, so each test sees the fixture rows and the base setup even
// if the previous test changed the record limit or moved a current row. The last two test
// functions build their own fresh database and attachment and do not read or write through the
// shared module.
class TestCatalogue : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Path of the fresh database from initTestCase; openWith writes it into the setup again each
    // time, so reopening never points the module at another file.
    QString m_db;
    // Created in initTestCase and destroyed in cleanupTestCase; everything between uses this one
    // instance and its connection.
    std::unique_ptr<DataModule> m_dm;
    // Read once when the test object is built, so the control dates written into the fixture and
    // the dates compared later come from the same day.
    const QDate m_today = QDate::currentDate();
    // Control dates of the fixture: the main one of document 10 and its additional one.
    QDate mainControl() const { return m_today.addDays(-5); }
    // Both control dates lie in the past. controlDeadlines does not compare them with today: it
    // moves the module's reference date relative to each deadline instead.
    QDate extraControl() const { return m_today.addDays(-10); }

    // Each statement runs in its own unit of work and is committed at once, so the datasets and
    // the module's read transaction see it. If the statement throws, the commit is skipped and the
    // unit of work is left to roll back.
    void exec(const QString &sql)
    {
        UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Builds a Firebird date literal from the ISO form, for example DATE 'yyyy-MM-dd', so the text
    // does not depend on the locale's date format.
    static QString date(const QDate &d) { return "DATE '" + d.toString(Qt::ISODate) + "'"; }
    // Linear search by object name over the module's datasets; returns nullptr when no dataset has
    // that name.
    Dataset *ds(const QString &name) const
    {
        for (Dataset *d : m_dm->datasets())
            if (d->objectName() == name)
                return d;
        return nullptr;
    }
    // Same search over the module's queries, matched by name() rather than object name; queries()
    // checks the result with QVERIFY before using it.
    Query *query(const QString &name) const
    {
        for (Query *q : m_dm->queries())
            if (q->name() == name)
                return q;
        return nullptr;
    }
    // Makes the document current in the card index list.
    bool showDocument(int id) { return m_dm->dsSpisok_all_post->locate("ID", id); }
    // Writes the setup again with the extra lines appended (for example "RecordLimit=2\n"), then
    // closes and reopens every dataset, so settings read at opening take effect. recordLimit
    // relies on this.
    void openWith(const QString &extraSetup)
    {
        m_env.writeSetup("", m_db, extraSetup);
        m_dm->closeDatasets();
        m_dm->openDatasets();
    }


    // Every row of a statement, each as its values joined, in the order returned.
    static QStringList rowsOf(kv::fb::Attachment &att, const QString &sql, const QVariant &param)
    {
        // Each call uses its own read transaction, started here and committed at the end, so it
        // sees whatever was committed before the call.
        kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
        tr.start();
        kv::fb::Statement s(att, sql);
        // Exactly one parameter is bound, at index 0, so every statement passed in must have
        // exactly one placeholder. This is why schemaObjects and the employee queries add a
        // condition with "?" that filters nothing they need.
        s.setParam(0, param);
        s.execute(tr);
        QStringList rows;
        while (s.fetch()) {
            QStringList values;
            for (int i = 0; i < s.columnCount(); ++i)
                values.append(s.isNull(i) ? QStringLiteral("<null>") : s.value(i).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
        s.close();
        tr.commit();
        return rows;
    }
    // Produces a sorted fingerprint of the schema: each user procedure as its name and source, and
    // each user index as its name with its table, type, expression and segment list. ORDER BY 1
    // keeps the list order stable, so two lists compare equal only when the objects match. The "<>
    // '-'" condition exists only to fill the single placeholder that rowsOf binds.
    static QStringList schemaObjects(kv::fb::Attachment &att)
    {
        return rowsOf(att,
                      "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0 "
                      "AND RDB$PROCEDURE_NAME <> ? UNION ALL SELECT i.RDB$INDEX_NAME, i.RDB$RELATION_NAME || "
                      "COALESCE(i.RDB$INDEX_TYPE, 0) || COALESCE(i.RDB$EXPRESSION_SOURCE, '') || "
                      "COALESCE((SELECT LIST(TRIM(g.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS g WHERE g.RDB$INDEX_NAME = "
                      "i.RDB$INDEX_NAME), '') FROM RDB$INDICES i WHERE i.RDB$SYSTEM_FLAG = 0 ORDER BY 1",
                      QStringLiteral("-"));
    }

private slots:
    // Builds the one database the shared module uses, writes the base setup, connects, and inserts
    // the fixture rows. The datasets are opened later, by init.
    void initTestCase()
    {
        m_db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", m_db);
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        // Document 10 is incoming, with incoming row 20, two executors, a main control date and an
        // additional control row 50. Document 11 is incoming with the same sender number and date
        // as document 10. Document 12 is outgoing, answers the control on document 10 and has a
        // stamp and an extra addressee. Document 13 is an unapproved outgoing draft with no
        // number. Only employee 1 has a user name, IVANOV.
        const QStringList fixture{
            "INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (1, 'Канцелярия')",
            "INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (2, 'Бухгалтерия')",
            "INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (1, 'Секретарь')",
            "INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (2, 'Бухгалтер')",
            "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_DOLGNOST, ID_PODRAZDELEN, USER_NAME) "
            "VALUES (1, 'Иванов', 'Иван', 'Иванович', 1, 1, 'IVANOV')",
            "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_DOLGNOST, ID_PODRAZDELEN) "
            "VALUES (2, 'Петров', 'Петр', 'Петрович', 2, 2)",
            "INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST, D_NACH) "
            "VALUES (1, 1, 1, 1, DATE '2020-01-01')",
            "INSERT INTO PRN_POLUCH (ID, ID_ISPOLN, PN_PRN) VALUES (1, 1, 5)",
            "INSERT INTO VID_DOC (ID, NAIM) VALUES (1, 'Письмо')",
            "INSERT INTO VID_POST (ID, NAIM) VALUES (1, 'Почта')",
            "INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (1, 'Марка 10', 10.00, 1, 0)",
            "INSERT INTO SP_ADRESAT (ID, ADR, ADRESS) VALUES (1, 'ООО Ромашка', 'Москва')",
            "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST, ISPOLN, SODERG, ADRESAT, N_DELO) "
            "VALUES (10, 1, DATE '2026-03-02', 0, 1, 1, 1, 'Запрос о поставке', 'ООО Ромашка', '02-05')",
            "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST, ISPOLN, SODERG, ADRESAT) "
            "VALUES (11, 2, DATE '2026-03-03', 0, 1, 1, 2, 'Повторный запрос', 'ООО Ромашка')",
            "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, VID_DOC, VID_POST, ISPOLN, SODERG, ADRESAT, N_DELO) "
            "VALUES (12, 1, DATE '2026-03-04', 1, 1, 1, 1, 'Ответ на запрос', 'ООО Ромашка', '01-01')",
            "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG) "
            "VALUES (13, NULL, DATE '2026-03-05', 1, 1, 'Проект ответа')",
            "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_ISPOLN) VALUES (20, 10, '15/2', DATE '2026-02-27', " +
                date(mainControl()) + ")",
            "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX) VALUES (21, 11, '15/2', DATE '2026-02-27')",
            "INSERT INTO ISXOD (ID, ID_REG, CENA_KONV, ID_ISPOLN, PR_UTVERGDEN, VID_KONTROL_VXOD, ID_SN_KONTROL) "
            "VALUES (30, 12, 12.50, 2, 1, 0, 10)",
            "INSERT INTO ISXOD (ID, ID_REG, ID_ISPOLN, PR_UTVERGDEN) VALUES (31, 13, 2, 0)",
            "INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN) VALUES (40, 10, 2, 2)",
            "INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN) VALUES (41, 10, 1, 1)",
            "INSERT INTO ACQUAINT_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH) "
            "VALUES (45, 10, 1, 1, DATE '2026-03-02')",
            "INSERT INTO KONTROL (ID, ID_REG, DAT_KONTROL) VALUES (50, 10, " + date(extraControl()) + ")",
            "INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER) VALUES (60, 20, 8, 1, DATE '2026-03-02')",
            "INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER) VALUES (61, 20, 4, 2, DATE '2026-03-05')",
            "INSERT INTO MARK (ID, ID_REG, ID_MARK, SUMM, KOL) VALUES (70, 12, 1, 10.00, 2)",
            "INSERT INTO ISXOD_DOP_ADRESS (ID, ID_REG, ADRESAT) VALUES (75, 12, 'ЗАО Лютик')",
            "INSERT INTO RESOLUCY_HISTORY (ID, ID_VXOD, ID_ISPOLN, NAIM, DAT_RESOLUCY) "
            "VALUES (80, 20, 1, 'Подготовить ответ', DATE '2026-03-02')",
            "INSERT INTO FILE_DOC (ID, ID_REG, NAME) VALUES (85, 10, 'scan.pdf')",
            "INSERT INTO STRUCTURA (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (90, NULL, 1, 0, 10)",
            "INSERT INTO SP_NOMENKLATURE (ID, ID_SP_PODRAZDELEN, NOM) VALUES (1, 1, '01')",
            "INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM) VALUES (1, 1, '01-01', 'Переписка')",
            "INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (95, NULL, 1, 0, 10)",
            "UPDATE OR INSERT INTO SET_NAV (ID, NAME) VALUES (1, 'SPISOK_ALL_POST') MATCHING (ID)",
        };
        // One committed unit of work per statement, in list order.
        for (const QString &sql : fixture)
            exec(sql);
    }

    // Before every test function the datasets are reopened with the base setup, so a RecordLimit
    // written by a recordLimit row never carries over.
    void init() { openWith({}); }

    void openDsOpensTheSharedDatasets()
    {
        QCOMPARE(QCoreApplication::applicationName(), QString("Корвест"));
        // With no RecordLimit key in the setup the limit is 500.
        QCOMPARE(m_dm->RecordLimit, 500);
        for (const char *name :
             {"dParams", "dMenu", "dsSpisok_all_post", "dsSp_Ispoln", "dsIspoln_Doc", "dAcquaint_Doc",
              "dIsxod_dop_Adress", "dsSp_Adresat", "dsVid_post", "dsVid_Doc", "dsSp_Mark",
              "dsSp_St_Doc", "dSet_nav", "dSpisok_Structura", "dSp_Podrazdelen", "dSp_Nomenklature", "dSp_Delo",
              "dSpisok_Nomenklature", "dSp_Resol", "dSp_Dolgnost", "dHelp",
              // and the details that follow them
              "dsRegistr", "dsVxod", "dsIsxod", "dIspoln_Podr_History"})
            QVERIFY2(ds(name) && ds(name)->isActive(), name);
        // The newest document is outgoing: no incoming row, no key for its details, no query.
        QCOMPARE(m_dm->dsSpisok_all_post->fieldValue("ID").toInt(), 13);
        QVERIFY(m_dm->dsVxod->isEmpty());
        QVERIFY(!m_dm->dMove_Vxod->isActive());
        QVERIFY(!m_dm->dResolucy_History->isActive());
        // The control list waits until it is needed; lists read their first rows only.
        QVERIFY(!m_dm->dsSPISOK_KONTR_ISPOLN->isActive());
        // fetchAll is false: the list reads only its first rows and the remainder is read later
        // through fetchRest.
        QVERIFY(!m_dm->dsSpisok_all_post->fetchAll());
        // The menu is opened for the role Admin, and each row it returns has that role.
        QCOMPARE(m_dm->dMenu->param("V_ROLE").toString(), QString("Admin"));
        QVERIFY(m_dm->dMenu->recordCount() > 0);
        for (int r = 0; r < m_dm->dMenu->recordCount(); ++r)
            QCOMPARE(m_dm->dMenu->value(r, "ROLE").toString(), QString("Admin"));

        // Closing affects every dataset, including those that opened only because they were detail
        // datasets.
        m_dm->closeDatasets();
        for (Dataset *d : m_dm->datasets())
            QVERIFY2(!d->isActive(), qPrintable(d->objectName()));
    }

    // Traces: with no key the limit is 500 and only the four fixture documents exist, giving 4
    // rows. With 510 extra documents there are 514, capped to 500. A limit of 0 gives no rows, and
    // a limit of 2 gives 2.
    void recordLimit_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("extraDocuments");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("rows");
        QTest::newRow("no key") << "" << 0 << 500 << 4;
        QTest::newRow("no key, more documents") << "" << 510 << 500 << 500;
        QTest::newRow("zero") << "RecordLimit=0\n" << 0 << 0 << 0;
        QTest::newRow("two") << "RecordLimit=2\n" << 0 << 2 << 2;
    }
    void recordLimit()
    {
        QFETCH(QString, setup);
        QFETCH(int, extraDocuments);
        QFETCH(int, limit);
        QFETCH(int, rows);
        if (extraDocuments)
            exec(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                         "INSERT INTO REGISTR (ID, NDOC, HARDOC) VALUES (1000 + :I, 1000 + :I, 1); I = I + 1; END END")
                     .arg(extraDocuments));
        openWith(setup);
        QCOMPARE(m_dm->RecordLimit, limit);
        // The one limit reaches both the list and the resolution history through their Cnt_Grid
        // parameter.
        QCOMPARE(m_dm->dsSpisok_all_post->param("Cnt_Grid").toInt(), limit);
        QCOMPARE(m_dm->dResolucy_History->param("Cnt_Grid").toInt(), limit);
        // Without this call recordCount would count only the rows fetched so far, not the whole
        // capped result.
        m_dm->dsSpisok_all_post->fetchRest(); // the list reads its rows as they are shown
        QCOMPARE(m_dm->dsSpisok_all_post->recordCount(), rows);
        if (extraDocuments)
            exec("DELETE FROM REGISTR WHERE ID >= 1000");
    }

    // The details of the card index's current document, and how many rows each shows.
    void documentChain_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("rows"); // -1: closed, its master row has no key
        QTest::addColumn<QString>("keys"); // ID of each row
        QTest::newRow("registr") << 10 << "dsRegistr" << 1 << "10";
        QTest::newRow("vxod") << 10 << "dsVxod" << 1 << "20";
        QTest::newRow("no isxod") << 10 << "dsIsxod" << 0 << "";
        QTest::newRow("executors") << 10 << "dsIspoln_Doc" << 2 << "40/41";
        QTest::newRow("acquaint") << 10 << "dAcquaint_Doc" << 1 << "45";
        QTest::newRow("control") << 10 << "dKontrol" << 1 << "50";
        QTest::newRow("files") << 10 << "dFile_Doc" << 1 << "85";
        QTest::newRow("movement") << 10 << "dMove_Vxod" << 2 << "60/61";
        QTest::newRow("resolutions") << 10 << "dResolucy_History" << 1 << "80";
        QTest::newRow("other incoming") << 11 << "dsVxod" << 1 << "21";
        QTest::newRow("its movement") << 11 << "dMove_Vxod" << 0 << "";
        QTest::newRow("isxod") << 12 << "dsIsxod" << 1 << "30";
        QTest::newRow("no vxod") << 12 << "dsVxod" << 0 << "";
        QTest::newRow("no movement") << 12 << "dMove_Vxod" << -1 << ""; // no incoming row: closed
        QTest::newRow("marks") << 12 << "dsMark" << 1 << "70";
        QTest::newRow("addressees") << 12 << "dIsxod_dop_Adress" << 1 << "75";
    }
    void documentChain()
    {
        QFETCH(int, document);
        QFETCH(QString, detail);
        QFETCH(int, rows);
        QFETCH(QString, keys);
        // Start elsewhere so that the detail has to follow.
        QVERIFY(showDocument(document == 10 ? 11 : 10));
        QVERIFY(showDocument(document));
        Dataset *d = ds(detail);
        // A detail whose master row has no key must be closed rather than open and empty.
        QCOMPARE(d->isActive(), rows >= 0);
        if (rows < 0)
            return;
        d->fetchRest();
        QCOMPARE(d->recordCount(), rows);
        QStringList ids;
        for (int r = 0; r < d->recordCount(); ++r)
            ids.append(d->value(r, "ID").toString());
        QCOMPARE(ids.join('/'), keys);
    }

    // Document 10 has two executor rows, for employees 2 and 1, yet this dataset returns a single
    // row: Петров, with his department in parentheses. Document 11 has no executors and gives no
    // row.
    void removalFromControlForReports()
    {
        QVERIFY(showDocument(10));
        QCOMPARE(m_dm->dGet_Ispoln_Doc->recordCount(), 1);
        QCOMPARE(m_dm->dGet_Ispoln_Doc->fieldValue("CONCATENATION").toString(),
                 QString("Петров Петр Петрович(Бухгалтерия)"));
        // The card's case number comes from the registration row's N_DELO, here '02-05'.
        QCOMPARE(m_dm->dsVxod->fieldValue("N_DELO").toString(), QString("02-05")); // the card's case number
        QVERIFY(showDocument(11));
        QCOMPARE(m_dm->dGet_Ispoln_Doc->recordCount(), 0);
    }

    // An empty master means the dataset is read on its own. Rows 2 and 8 of dParams are parameter
    // rows that the fixture does not insert.
    void lookupAndComputedFields_data()
    {
        QTest::addColumn<QString>("master");
        QTest::addColumn<int>("masterKey");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("executor") << "dsSpisok_all_post" << 10 << "dsIspoln_Doc" << 40 << "Fam" << "Петров Петр Петрович";
        QTest::newRow("executor's department")
            << "dsSpisok_all_post" << 10 << "dsIspoln_Doc" << 41 << "Podrazdelen" << "Канцелярия";
        QTest::newRow("acquainting") << "dsSpisok_all_post" << 10 << "dAcquaint_Doc" << 45 << "Fam"
                                     << "Иванов Иван Иванович";
        QTest::newRow("acquainting department")
            << "dsSpisok_all_post" << 10 << "dAcquaint_Doc" << 45 << "Podrazdelen" << "Канцелярия";
        QTest::newRow("movement state") << "dsSpisok_all_post" << 10 << "dMove_Vxod" << 60 << "NAIM" << "Зарегистрирован";
        QTest::newRow("removal state") << "dsSpisok_all_post" << 10 << "dMove_Vxod" << 61 << "NAIM" << "Исполнен";
        QTest::newRow("movement employee")
            << "dsSpisok_all_post" << 10 << "dMove_Vxod" << 61 << "FAM" << "Петров Петр Петрович";
        QTest::newRow("stamp") << "dsSpisok_all_post" << 12 << "dsMark" << 70 << "Naim_Mark" << "Марка 10";
        QTest::newRow("history department")
            << "dsSp_Ispoln" << 1 << "dIspoln_Podr_History" << 1 << "Podrazdelen" << "Канцелярия";
        QTest::newRow("history position") << "dsSp_Ispoln" << 1 << "dIspoln_Podr_History" << 1 << "Dolgnost"
                                          << "Секретарь";
        QTest::newRow("control executors") << "dsSPISOK_KONTR_ISPOLN" << 10 << "dsIspoln_Doc_kontr" << 41 << "Fam"
                                           << "Иванов Иван Иванович";
        QTest::newRow("fixed parameter") << "" << 0 << "dParams" << 2 << "Status_Edit" << "не изменяемый";
        QTest::newRow("editable parameter") << "" << 0 << "dParams" << 8 << "Status_Edit" << "редактируемый";
    }
    void lookupAndComputedFields()
    {
        QFETCH(QString, master);
        QFETCH(int, masterKey);
        QFETCH(QString, dataset);
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        // The master is positioned first, so the detail opens on the master's current row. The
        // control list is opened here because it stays closed after init.
        if (!master.isEmpty()) {
            if (!ds(master)->isActive())
                ds(master)->open();
            QVERIFY(ds(master)->locate("ID", masterKey));
        }
        Dataset *d = ds(dataset);
        if (!d->isActive())
            d->open();
        QVERIFY(d->locate("ID", key));
        const Field *f = d->findField(field);
        QVERIFY(f);
        // Only lookup or computed fields are checked here; a plain column would pass displayText
        // without testing anything.
        QVERIFY(f->kind != Field::Kind::Data);
        QCOMPARE(f->displayText(d->fieldValue(field)), shown);
    }

    // The deadline of a control row against the control window's reference date.
    void controlDeadlines_data()
    {
        QTest::addColumn<int>("kind"); // VID_KONTROL of the row
        QTest::addColumn<int>("reference"); // days after the row's date; 99: no date
        QTest::addColumn<QString>("srok");
        QTest::addColumn<QString>("sokr");
        QTest::addColumn<QString>("naim");
        QTest::newRow("no reference date") << 0 << 99 << "Не наступил" << "Н" << "О";
        QTest::newRow("deadline passed") << 0 << 1 << "Просрочен" << "П" << "О";
        QTest::newRow("deadline today") << 0 << 0 << "Сегодня" << "С" << "О";
        QTest::newRow("deadline ahead") << 0 << -1 << "Не наступил" << "Н" << "О";
        QTest::newRow("additional, today") << 1 << 0 << "Сегодня" << "С" << "Д";
        QTest::newRow("additional, passed") << 1 << 30 << "Просрочен" << "П" << "Д";
        QTest::newRow("additional, no date") << 1 << 99 << "Не наступил" << "Н" << "Д";
    }
    void controlDeadlines()
    {
        QFETCH(int, kind);
        QFETCH(int, reference);
        QFETCH(QString, srok);
        QFETCH(QString, sokr);
        QFETCH(QString, naim);
        Dataset *d = m_dm->dsSPISOK_KONTR_ISPOLN;
        d->open();
        // Two control rows for document 10: the main date from its incoming row 20 (kind 0) and
        // the additional date from control row 50 (kind 1).
        QCOMPARE(d->recordCount(), 2);
        QVERIFY(d->locate("VID_KONTROL", kind));
        const QDate deadline = kind == 0 ? mainControl() : extraControl();
        QCOMPARE(d->fieldValue("DAT_ISPOLN").toDate(), deadline);
        // The reference date is changed after opening, and the computed fields already reflect it,
        // so they are computed when read rather than when the row was fetched.
        m_dm->CurrDateKontr = reference == 99 ? QDate() : deadline.addDays(reference);
        QCOMPARE(d->fieldValue("Srok").toString(), srok);
        QCOMPARE(d->fieldValue("srok_sokr").toString(), sokr);
        QCOMPARE(d->fieldValue("naim_kontrol").toString(), naim);
        // The field sizes fit the longest text each field can show.
        QCOMPARE(d->findField("Srok")->size, 12);
        QCOMPARE(d->findField("srok_sokr")->size, 2);
        // The reference date is reset, so later tests read computed fields with no reference date.
        m_dm->CurrDateKontr = QDate();
    }

    // Only kinds 0 (incoming) and 1 (outgoing) have a counter; any other kind gives -1.
    void registrationCounters()
    {
        for (int kind : {2, -1, 100})
            QCOMPARE(m_dm->Curent_Ndoc(kind), -1);
        auto set = [&](Query &sp, int value) {
            sp.setParam("P_CUR_REG_NOM", value);
            // Each procedure runs on its own and commits; the check after the second setting
            // confirms that no update transaction is left open.
            sp.exec();
        };
        set(*m_dm->spEDIT_CURENT_NDOC_VXOD, 12);
        set(*m_dm->spEDIT_CURENT_NDOC_ISXOD, 7);
        QCOMPARE(m_dm->Curent_Ndoc(0), 12);
        QCOMPARE(m_dm->Curent_Ndoc(1), 7);
        // Setting one counter leaves the other.
        set(*m_dm->spEDIT_CURENT_NDOC_VXOD, 40);
        QCOMPARE(m_dm->Curent_Ndoc(0), 40);
        QCOMPARE(m_dm->Curent_Ndoc(1), 7);
        QVERIFY(!m_dm->updateTransaction.isActive());
        // A rejected value is an error, and the counter stays.
        QVERIFY_THROWS_EXCEPTION(DbError, set(*m_dm->spEDIT_CURENT_NDOC_VXOD, -3));
        QCOMPARE(m_dm->Curent_Ndoc(0), 40);

        // Without a connection another kind still gives -1, as nothing is asked, and a
        // failing read says nothing and gives what the output held.
        m_dm->disconnectDb();
        QCOMPARE(m_dm->Curent_Ndoc(2), -1);
        QCOMPARE(m_dm->Curent_Ndoc(0), 40);
        // Reconnecting leaves the datasets closed. The next test's init reopens them on the new
        // attachment.
        m_dm->connectDb(); // the next test reopens everything on the new attachment
    }

    // Employee 0 matches no one, so every count is 0. Employee 1 is author and executor, so he
    // also has a document awaiting his approval. Employee 2 is an executor only.
    void notificationCounts_data()
    {
        QTest::addColumn<int>("employee");
        QTest::addColumn<int>("newDocs");
        QTest::addColumn<int>("deadlines");
        QTest::addColumn<int>("forApproval");
        QTest::newRow("no employee") << 0 << 0 << 0 << 0;
        QTest::newRow("author and executor") << 1 << 1 << 1 << 1;
        QTest::newRow("executor") << 2 << 2 << 1 << 0;
    }
    void notificationCounts()
    {
        QFETCH(int, employee);
        QFETCH(int, newDocs);
        QFETCH(int, deadlines);
        QFETCH(int, forApproval);
        m_dm->userEmployeeId = employee;
        // The string argument does not change the result: the counts come from userEmployeeId, as
        // the check on P_USER_NAME shows.
        QCOMPARE(m_dm->Get_Info_New_Doc("ignored"), newDocs);
        QCOMPARE(m_dm->Get_Info_Doc_Kontrol("ignored"), deadlines);
        QCOMPARE(m_dm->Get_Doc_For_Utvergden_Resol("ignored"), forApproval);
        // The parameter carries the employee number as text, not the name passed to the method.
        QCOMPARE(m_dm->qGet_Info_New_Doc->param("P_USER_NAME").toString(), QString::number(employee));
        m_dm->userEmployeeId = 0;
    }

    // Trace of the duplicate rows: incoming rows 20 and 21 both carry 15/2 dated 2026-02-27, so
    // ID_REG gives 10/11, and the day after matches nothing. The highest outgoing number is 1,
    // since document 12 has NDOC 1 and 13 has none; the highest incoming number is 2, from
    // documents 10 and 11.
    void queries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("rows"); // the field of every row, joined by "/"
        QTest::newRow("incoming key") << "qFind_Id_Vxod" << QVariantMap{{"P_ID_REG", 10}} << "ID" << "20";
        QTest::newRow("number") << "qFind_NDOC_DAT_DOC" << QVariantMap{{"P_ID", 11}} << "NDOC" << "2";
        QTest::newRow("date") << "qFind_NDOC_DAT_DOC" << QVariantMap{{"P_ID", 11}} << "DAT_DOC" << "2026-03-03";
        QTest::newRow("duplicates") << "qFind_N_ISX_DAT_ISX"
                                    << QVariantMap{{"P_N_ISX", "15/2"}, {"P_DAT_ISX", QDate(2026, 2, 27)}} << "ID_REG"
                                    << "10/11";
        QTest::newRow("no duplicates") << "qFind_N_ISX_DAT_ISX"
                                       << QVariantMap{{"P_N_ISX", "15/2"}, {"P_DAT_ISX", QDate(2026, 2, 28)}}
                                       << "ID_REG" << "";
        QTest::newRow("nomenclature node") << "qFind_Nom_Nomenklature" << QVariantMap{{"P_ID", 95}} << "NAIM" << "01";
        QTest::newRow("structure node") << "qFind_Nom_Structure" << QVariantMap{{"P_ID", 90}} << "NAIM" << "Канцелярия";
        QTest::newRow("structure item") << "qFind_id_item_structure" << QVariantMap{{"P_ID", 90}} << "ID_ITEM" << "1";
        QTest::newRow("responsible") << "qOtvetstv_Ispoln" << QVariantMap{{"ID", 10}} << "FIO"
                                     << "Петров Петр Петрович";
        QTest::newRow("responsible's department")
            << "qOtvetstv_Ispoln" << QVariantMap{{"ID", 10}} << "NAIM_PODRAZDELEN" << "Бухгалтерия";
        QTest::newRow("removed by") << "qIspoln_Sn_Kontr" << QVariantMap{{"ID", 20}} << "FIO" << "Петров Петр Петрович";
        QTest::newRow("control row") << "qGet_Id_Kontrol"
                                     << QVariantMap{{"P_ID", 10}, {"P_DAT_KONTROL", extraControl()}} << "ID" << "50";
        QTest::newRow("control dates") << "qGet_Kontrol_Date_Ispoln" << QVariantMap{{"P_ID", 50}} << "DAT_KONTROL"
                                       << extraControl().toString(Qt::ISODate);
        QTest::newRow("incoming dates") << "qGet_Vxod_Date_Ispoln" << QVariantMap{{"P_ID", 10}} << "DAT_ISPOLN"
                                        << mainControl().toString(Qt::ISODate);
        QTest::newRow("answered control") << "qGet_Id_Sn_Kontrol_Vid_Kontrol" << QVariantMap{{"P_ID", 12}}
                                          << "ID_SN_KONTROL" << "10";
        QTest::newRow("awaiting removal") << "spWHEN_SN_KONTR" << QVariantMap{{"P_ID_DOC", 10}} << "P_ID_REG" << "10";
        QTest::newRow("not under control") << "spWHEN_SN_KONTR" << QVariantMap{{"P_ID_DOC", 11}} << "P_ID_REG" << "";
        // The lowercase name still finds the employee stored with the user name IVANOV.
        QTest::newRow("user's employee") << "spGET_USER_ISPOLN" << QVariantMap{{"P_USER_NAME", "ivanov"}} << "P_FAM"
                                         << "Иванов Иван Иванович";
        QTest::newRow("acquaintance due") << "spGet_Acquaint_Doc"
                                          << QVariantMap{{"P_ID_REG", 10}, {"P_ID_ISPOLN", 2}} << "ACQUAINT" << "0";
        QTest::newRow("awaiting approval") << "spGet_Utvergden_Isxod"
                                           << QVariantMap{{"P_ID_REG", 13}, {"P_ID_ISPOLN", 2}} << "PR_UTVERGDEN" << "0";
        QTest::newRow("highest outgoing") << "spCURENT_REGNOM_ISXOD" << QVariantMap{} << "PMAX_NOM" << "1";
        QTest::newRow("highest incoming") << "spCURENT_REGNOM_VXOD" << QVariantMap{} << "PMAX_NOM" << "2";
    }
    void queries()
    {
        QFETCH(QString, name);
        QFETCH(QVariantMap, params);
        QFETCH(QString, field);
        QFETCH(QString, rows);
        Query *q = query(name);
        QVERIFY(q);
        // Parameters are set by name, in the map's key order; a query with an empty map runs with
        // whatever its parameters already hold.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q->setParam(it.key(), it.value());
        q->exec();
        QStringList values;
        for (int r = 0; r < q->rowCount(); ++r) {
            const QVariant v = q->value(field, r);
            // Dates are compared in ISO form, which is the form the data rows are written in;
            // other values go through toString.
            values.append(v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
        }
        QCOMPARE(values.join('/'), rows);
        QCOMPARE(q->isEmpty(), q->rowCount() == 0);
        // A query on its own must not leave the update transaction running.
        QVERIFY(!m_dm->updateTransaction.isActive());
    }

    void updateWrappersJoinARunningTransaction()
    {
        // On document 11 this procedure sets P_PRN, which reads back as 1 once committed.
        Query &mark = *m_dm->spEDIT_REG_P_PRN;
        mark.setParam("P_ID", 11);
        {
            // Started by the caller: the wrapper's work waits for the caller's commit.
            UnitOfWork uow(*m_dm);
            mark.exec();
            // Inside a caller's unit of work the procedure runs in the update transaction and does
            // not commit it.
            QVERIFY(m_dm->updateTransaction.isActive());
        } // rolled back
        kv::fb::Statement printed(m_dm->db, "SELECT P_PRN FROM REGISTR WHERE ID = 11");
        // The read transaction sees only committed data, so the rolled-back mark is absent and
        // P_PRN is still NULL.
        printed.execute(m_dm->readTr());
        QVERIFY(printed.fetch());
        QVERIFY(printed.value(0).isNull());
        printed.close();
        // On its own it is a unit of work that commits.
        mark.exec();
        QVERIFY(!m_dm->updateTransaction.isActive());
        printed.execute(m_dm->readTr());
        QVERIFY(printed.fetch());
        QCOMPARE(printed.value(0).toInt(), 1);
        printed.close();
        // Clears the mark again, so document 11 starts unprinted for any later test.
        exec("UPDATE REGISTR SET P_PRN = NULL WHERE ID = 11");
    }

    // A dataset name of "" means the source name resolves to nothing. Examples: "dsMenu" resolves
    // to nothing although dMenu exists, because its source is "dsMunu"; and "dsVxod", which is a
    // dataset name, is not a source name. The empty source gets the row tag "empty".
    void dataSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dataset"); // empty: bound to none
        const QList<std::pair<const char *, const char *>> named{
            {"DataSource1", "dsVxod"}, {"DataSource2", "dsIsxod"},
            {"DataSource3", "dsIspoln_Doc"}, {"DataSource4", "dsIspoln_Doc_kontr"},
            {"DataSource5", "dsSp_Ispoln"}, {"DataSource6", "dsRegistr"},
            {"DataSource7", "dsSPISOK_KONTR_ISPOLN"}, {"DataSource8", "dsVid_post"},
            {"DataSource9", "dsVid_Doc"}, {"DataSource10", "dsSp_Adresat"},
            {"DataSource13", "dsSp_Mark"}, {"DataSource14", "dsMark"},
            {"DataSource15", "dsSpisok_Vxod_Post"}, {"DataSource16", "dsSpisok_Isxod_Post"},
            {"DataSource17", "dsSpisok_all_post"}, {"DataSource18", "dsPrint_Vxod"},
            {"DataSource19", "dsPrint_Isxod"}, {"DataSource20", "dMove_Vxod"},
            {"dsKontrol", "dKontrol"}, {"dsMunu", "dMenu"},
            {"dSp_St_Doc", "dsSp_St_Doc"}, {"dsFile_Doc", "dFile_Doc"},
            {"dsAcquaint_Doc", "dAcquaint_Doc"}, {"dsSp_Dolgnost", "dSp_Dolgnost"},
            {"dsSpisok_Kontrol_All", "dSpisok_Kontrol_All"}, {"dsParams", "dParams"},
            {"dsIspoln_Podr_History", "dIspoln_Podr_History"}, {"dsSpisok_Nomenklature", "dSpisok_Nomenklature"},
            {"dsSpisok_Otvetstv", ""}, {"DataSource11", ""},
            {"dsMenu", ""}, {"dsMove_Vxod", ""},
            {"dsSp_St_Doc", ""}, {"dsVxod", ""},
            {"", ""},
        };
        for (const auto &[source, dataset] : named)
            QTest::newRow(*source ? source : "empty") << QString(source) << QString(dataset);
    }
    void dataSources()
    {
        QFETCH(QString, source);
        QFETCH(QString, dataset);
        Dataset *d = m_dm->dataSource(source);
        // A null result is compared as an empty name, which is how the rows that resolve to
        // nothing are written.
        QCOMPARE(d ? d->objectName() : QString(), dataset);
    }

    // Every dataset named with a leading d and no name of its own is shown through "ds" + the rest.
    void dataSourceRuleCoversEveryDDataset()
    {
        // These three datasets are served under names outside the rule: DataSource20, dsKontrol
        // and dsMunu.
        const QStringList ownNames{"dMove_Vxod", "dKontrol", "dMenu"};
        int covered = 0;
        for (Dataset *d : m_dm->datasets()) {
            const QString n = d->objectName();
            if (n.startsWith("ds") || ownNames.contains(n))
                continue;
            // For example, dParams is reached as "dsParams": the leading "d" is replaced with
            // "ds".
            QCOMPARE(m_dm->dataSource("ds" + n.mid(1)), d);
            ++covered;
        }
        // The lower bound makes sure the loop actually checked many datasets rather than passing
        // with none.
        QVERIFY(covered > 20);
    }

    void reportDataSources_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("dataset");
        const QList<std::pair<const char *, const char *>> names{
            {"frxDBDataset1", "dReg_Card"}, {"frxDBDataset2", "dsVxod"},
            {"frxDBDataset3", "dsIspoln_Doc"}, {"frxDBDataset4", "dAcquaint_Doc"},
            {"frxDBDataset6", "dsSPISOK_KONTR_ISPOLN"}, {"frxDBDataset7", "dMove_Vxod"},
            {"frxDBDataset8", "dsPrint_Vxod"}, {"frxDBDataset9", "dsIspoln_Doc_print"},
            {"frxDBDataset10", "dsPrint_Isxod"}, {"frxDBDataset11", "dIsxod_dop_Adress"},
            {"frxdsIspoln_Doc_Kontr", "dsIspoln_Doc_kontr"}, {"frxDsKontrol", "dKontrol"},
            {"frxdGet_Ispoln_Doc", "dGet_Ispoln_Doc"},
        };
        for (const auto &[user, dataset] : names)
            QTest::newRow(user) << QString(user) << QString(dataset);
    }
    void reportDataSources()
    {
        QFETCH(QString, user);
        QFETCH(QString, dataset);
        QVERIFY(DataModule::reportDataSourceNames().contains(user));
        Dataset *d = m_dm->reportDataSource(user);
        QVERIFY(d);
        QCOMPARE(d->objectName(), dataset);
    }
    void reportDataSourceNamesAreExactlyThese()
    {
        QCOMPARE(DataModule::reportDataSourceNames().size(), 13);
        // frxDBDataset5 is absent from the list, which goes from 4 straight to 6, and the lookup
        // is case-sensitive, so "frxdbdataset1" matches nothing.
        QCOMPARE(m_dm->reportDataSource("frxDBDataset5"), nullptr);
        QCOMPARE(m_dm->reportDataSource("frxdbdataset1"), nullptr);
    }

    void registrationCardRow()
    {
        Dataset *card = m_dm->dReg_Card;
        // The dataset is closed before the key is set, so the new P_ID is used when it is opened
        // again.
        card->close();
        card->setParam("P_ID", 10);
        card->open();
        QCOMPARE(card->recordCount(), 1);
        QCOMPARE(card->field(0).name, QString("ID"));
        QCOMPARE(card->field(card->fieldCount() - 1).name, QString("SVAZ_DOC"));
        QCOMPARE(card->fieldCount(), 27);
        for (const char *hidden : {"ID_ISPOLN", "ID_VID_DOC", "ID_VID_POST", "NAIM_ADRESAT", "ID_ISPOLN_DOC", "ID_PODRAZDELEN"})
            QVERIFY2(!card->findField(hidden)->visible, hidden);
        QVERIFY(card->findField("ISPOLN_DOC")->visible);
        // The value is Петров, employee 2, from document 10's executor rows, not from the
        // registration row's own ISPOLN, which names employee 1.
        QCOMPARE(card->fieldValue("ISPOLN_DOC").toString(), QString("Петров Петр Петрович"));
    }

    // An executor added, changed and removed through the dataset's procedures, in the
    // window's unit of work.
    void executorsThroughProcedures()
    {
        QVERIFY(showDocument(11));
        Dataset *d = m_dm->dsIspoln_Doc;
        // Document 11 starts with no executors, so every later count comes from the rows written
        // here.
        QCOMPARE(d->recordCount(), 0);
        {
            UnitOfWork uow(*m_dm);
            d->append();
            // The ID is filled when the row is appended, before any column is set by the test.
            QVERIFY(d->fieldValue("ID").toInt() > 0); // the generator's value
            d->setFieldValue("ID_REG", 11);
            d->setFieldValue("ISPOLN", 1);
            d->setFieldValue("DAT_POLUCH", QDate(2026, 3, 4));
            d->post();
            // The post joins the caller's unit of work and leaves the transaction open until the
            // commit.
            QVERIFY(m_dm->updateTransaction.isActive()); // the window commits
            uow.commit();
        }
        d->reopen();
        QCOMPARE(d->recordCount(), 1);
        QCOMPARE(d->fieldValue("ISPOLN").toInt(), 1);
        // No department was set, and employee 1's department, 1, was filled in.
        QCOMPARE(d->fieldValue("ID_PODRAZDELEN").toInt(), 1); // the procedure took the employee's department
        QCOMPARE(d->fieldValue("Fam").toString(), QString("Иванов Иван Иванович"));
        {
            UnitOfWork uow(*m_dm);
            d->edit();
            d->setFieldValue("ISPOLN", 2);
            // The department is cleared on purpose; after the reopen it shows Бухгалтерия,
            // employee 2's department, so a NULL department is filled from the employee again.
            d->setFieldValue("ID_PODRAZDELEN", QVariant());
            d->post();
            uow.commit();
        }
        d->reopen();
        QCOMPARE(d->fieldValue("ISPOLN").toInt(), 2);
        QCOMPARE(d->fieldValue("Podrazdelen").toString(), QString("Бухгалтерия"));
        {
            UnitOfWork uow(*m_dm);
            d->remove();
            uow.commit();
        }
        d->reopen();
        QCOMPARE(d->recordCount(), 0);
    }

    // The incoming row writes its own table and commits after each post.
    void incomingRowCommitsAfterPost()
    {
        QVERIFY(showDocument(11));
        Dataset *v = m_dm->dsVxod;
        // No unit of work is open here, so the post itself commits; the check on the update
        // transaction confirms it.
        v->edit();
        v->setFieldValue("XOD_ISPOLN", "Подготовлен ответ");
        v->post();
        QVERIFY(!m_dm->updateTransaction.isActive());
        v->reopen();
        QCOMPARE(v->fieldValue("XOD_ISPOLN").toString(), QString("Подготовлен ответ"));
        QCOMPARE(v->fieldValue("ID_REG").toInt(), 11);
    }

    // "no" discards the pending change and "yes" writes it. In "write fails", renaming the row to
    // Ver_Prog collides with an existing parameter's unique name, so the write throws and INN
    // keeps its old value.
    void commitCacheUpdate_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("answer"); // -1: not asked
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing pending") << false << -1 << "INN" << false << "7700000009";
        QTest::newRow("no") << true << int(Messages::Answer::No) << "INN" << false << "7700000009";
        QTest::newRow("yes") << true << int(Messages::Answer::Yes) << "INN" << false << "7711111111";
        QTest::newRow("write fails") << true << int(Messages::Answer::Yes) << "Ver_Prog" << true << "7700000009";
    }
    void commitCacheUpdate()
    {
        QFETCH(bool, edit);
        QFETCH(int, answer);
        QFETCH(QString, name);
        QFETCH(bool, fails);
        QFETCH(QString, stored);
        // INN is reset before every row, because the "yes" row changes it, and the dataset is
        // refreshed so it holds the reset value.
        exec("UPDATE PARAMS SET VALUE_PARAM = '7700000009' WHERE NAME = 'INN'");
        Dataset *p = m_dm->dParams;
        p->refresh();
        QVERIFY(p->locate("NAME", "INN"));
        kv::platform::ScriptedMessages messages;
        // The question is scripted only when a row expects it; the "nothing pending" row scripts
        // none, so any question asked there would not match.
        if (answer >= 0)
            messages.expectQuestion(Messages::Answer(answer), "Внимание! Имеются несохраненные данные. Записать?",
                                    Messages::Kind::WarningQuestion);
        if (edit) {
            p->setFieldValue("VALUE_PARAM", "7711111111");
            p->setFieldValue("NAME", name); // another parameter's name breaks the unique key
        }
        if (fails) {
            try {
                m_dm->commitCachedUpdates(p);
                QFAIL("expected an error");
            } catch (const kv::fb::Error &e) {
                QCOMPARE(e.message(), QString("Ошибка записи данных из буфера в БД! Обратитесь к разработчику."));
            }
            // The pending change is dropped after the error, so the dataset can return to Browse
            // like in the other rows.
            p->cancel();
        } else {
            m_dm->commitCachedUpdates(p);
        }
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QCOMPARE(p->state(), Dataset::State::Browse);
        QVERIFY(!m_dm->updateTransaction.isActive());
        // The stored value is read back through the module, not from the dataset's buffer.
        QCOMPARE(m_dm->programParameter("INN"), stored);
    }

    // Only the changed columns are written: a value changed elsewhere in the meantime stays.
    void parametersWriteOnlyWhatChanged()
    {
        Dataset *p = m_dm->dParams;
        QVERIFY(p->locate("NAME", "Name_Org"));
        // The description changes in another transaction after the dataset read its row, so the
        // dataset still holds the old description when it posts.
        exec("UPDATE PARAMS SET DESCRIPTION = 'changed elsewhere' WHERE NAME = 'Name_Org'");
        p->setFieldValue("VALUE_PARAM", "ООО \"Новое\"");
        p->post();
        kv::fb::Statement s(m_dm->db, "SELECT DESCRIPTION, VALUE_PARAM FROM PARAMS WHERE NAME = 'Name_Org'");
        s.execute(m_dm->readTr());
        QVERIFY(s.fetch());
        // The description written elsewhere survives because the post writes only VALUE_PARAM, the
        // one column edited.
        QCOMPARE(s.value(0).toString(), QString("changed elsewhere"));
        QCOMPARE(s.value(1).toString(), QString("ООО \"Новое\""));
        s.close();
    }

    // Every select, write statement and query of the catalogue against the schema.
    void everyStatementPrepares()
    {
        // Parameters the windows give before opening.
        const QVariantMap opening{{"CNT_GRID", 100}, {"ISPOLN", 1}, {"P_AQCUAINT_TIME", "3"}, {"P_ID", 10},
                                  {"V_ROLE", "Admin"}};
        // Write parameters that no field of the dataset feeds: the window sets them.
        const QHash<QString, QStringList> callerSet{
            {"dsMark", {"MAS_ID"}},
            {"dKontrol", {"DAT_SN_KONTR"}},
            {"dsSp_Ispoln", {"ID_SP_ADRESAT"}},
            {"dResolucy_History", {"ID_ISPOLN"}},
            {"dSpisok_Nomenklature", {"ID_ITEM", "STATE", "IMAGE"}},
            {"dSpisok_Structura", {"ID_ITEM", "STATE", "IMAGE"}},
        };
        // Closed datasets are opened with the opening parameters matched by name; an open that
        // fails reports the dataset and its select.
        for (Dataset *d : m_dm->datasets()) {
            const QString n = d->objectName();
            if (!d->isActive()) {
                for (const QString &p : d->paramNames())
                    if (opening.contains(p))
                        d->setParam(p, opening.value(p));
                try {
                    d->open();
                } catch (const kv::fb::Error &e) {
                    QFAIL(qPrintable(n + ": " + e.message() + "\n" + d->selectSql()));
                }
            }
            QVERIFY2(d->isActive(), qPrintable(n));
            // Declared dates and money show in their fixed formats.
            for (int i = 0; i < d->fieldCount(); ++i) {
                const Field &f = d->field(i);
                const QString where = n + "." + f.name;
                if (f.type == FieldType::ftDate)
                    QVERIFY2(f.displayFormat == "dd.mm.yyyy", qPrintable(where));
                if (f.type == FieldType::ftBCD) {
                    QVERIFY2(f.displayFormat == "#,##0.00", qPrintable(where));
                    QVERIFY2(f.editFormat == "0.00", qPrintable(where));
                }
                // dRoles and dPRIVILEGES are left out of the label check; every other plain column
                // must have a label.
                if (f.kind == Field::Kind::Data && n != "dRoles" && n != "dPRIVILEGES")
                    QVERIFY2(!f.displayLabel.isEmpty(), qPrintable(where));
            }
            // An empty statement means the dataset has no write of that kind.
            const DataModule::WriteSql w = m_dm->writeSql(d);
            for (const QString &sql : {w.insert, w.modify, w.remove, w.refresh}) {
                if (sql.isEmpty())
                    continue;
                kv::fb::Statement st(m_dm->db, sql);
                try {
                    // Preparing uses the update transaction; the rollback after the loop ends it,
                    // so nothing stays open.
                    st.prepare(m_dm->updateTransaction);
                } catch (const kv::fb::Error &e) {
                    QFAIL(qPrintable(n + ": " + e.message() + "\n" + sql));
                }
                for (const QString &p : st.paramNames()) {
                    // Old-value parameters name the column after the prefix, for example OLD_ID is
                    // fed by the field ID.
                    const QString column = p.startsWith("OLD_") ? p.mid(4) : p;
                    const Field *f = d->findField(column);
                    // A parameter counts as fed only by a plain data field of that name or by an
                    // entry in the caller-set list for that dataset.
                    const bool fed = (f && f->kind == Field::Kind::Data) || callerSet.value(n).contains(p);
                    QVERIFY2(fed, qPrintable(n + ": nothing feeds :" + p));
                }
            }
        }
        m_dm->updateTransaction.rollback();
        for (Query *q : m_dm->queries()) {
            if (q->sql().isEmpty())
                continue; // a holder of statements made at run time
            try {
                q->prepare();
            } catch (const kv::fb::Error &e) {
                QFAIL(qPrintable(q->name() + ": " + e.message()));
            }
        }
    }

    void cleanupTestCase()
    {
        // QtTest calls this after every test function, including those declared below it, which
        // use their own attachment.
        m_dm.reset();
    }

    // The journals and counts return what their plain set form returns, row for row,
    // on a seeded database, for busy and idle employees and odd parameters.
    void journalsAndCountsKeepTheirResults()
    {
        // A separate database and attachment, so the seeded data never reaches the shared module's
        // fixture.
        const QString path = kvtest::freshDatabase(m_env.root());
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(path));
        fillDemoData(att, 1500, 7);
        // The script provides the REF_ procedures that the real ones are compared with.
        runScriptFile(att, QString(KV_SOURCE_ROOT) + "/tests/data/reference_journals.sql");
        // 0, -1 and 999999 are idle or odd employee numbers; the queries below add the busiest and
        // least busy employees.
        QList<int> employees{0, -1, 999999};
        // The four employees with the most registered documents, ties broken by number. "<> ?"
        // with 0 fills rowsOf's placeholder and skips 0, which the list already holds.
        for (const QString &who : rowsOf(att, "SELECT FIRST 4 ISPOLN FROM (SELECT ISPOLN, COUNT(*) AS N FROM REGISTR "
                                              "WHERE ISPOLN IS NOT NULL AND ISPOLN <> ? GROUP BY 1) ORDER BY N DESC, 1",
                                         0))
            employees.append(who.toInt());
        // The three employees with the fewest acquaintance rows, again ordered by number on ties.
        for (const QString &who : rowsOf(att, "SELECT FIRST 3 ISPOLN FROM ACQUAINT_DOC WHERE ISPOLN <> ? "
                                              "GROUP BY 1 ORDER BY COUNT(*), 1", 0))
            employees.append(who.toInt());
        // 3 fixed numbers plus at least 5 found ones; fewer would mean the seeding gave too little
        // to compare.
        QVERIFY(employees.size() >= 8);
        int nonEmpty = 0;
        for (const char *proc : {"GET_JURNAL_VXOD", "GET_JURNAL_ISXOD", "GET_NEW_DOC_USER", "GET_INFO_DOC_KONTROL"}) {
            for (const int emp : employees) {
                // The journals take the employee number as an integer; the two count procedures
                // take it as text.
                const QVariant param = QString(proc).startsWith("GET_JURNAL") ? QVariant(emp) : QVariant(QString::number(emp));
                const QStringList got = rowsOf(att, QString("SELECT * FROM %1(?)").arg(proc), param);
                const QStringList want = rowsOf(att, QString("SELECT * FROM REF_%1(?)").arg(proc), param);
                QVERIFY2(got == want, qPrintable(QString("%1(%2): %3 rows, expected %4").arg(proc).arg(emp)
                                                     .arg(got.size()).arg(want.size())));
                // A single row of "0" from a count is not counted as a result.
                if (!got.isEmpty() && got.first() != "0")
                    ++nonEmpty;
            }
        }
        // Empty and non-numeric day strings are included, so the real and reference procedures
        // must also agree on odd input.
        for (const char *days : {"0", "3", "10", "30", "abc", ""}) {
            const QStringList got = rowsOf(att, "SELECT * FROM GET_JURNAL_AQCUAINT(?)", QString(days));
            QCOMPARE(got, rowsOf(att, "SELECT * FROM REF_GET_JURNAL_AQCUAINT(?)", QString(days)));
            if (!got.isEmpty())
                ++nonEmpty;
        }
        QVERIFY(nonEmpty > 20); // the seeded data gives every source something to return
        att.detach();
    }

    // The upgrade file brings a created database to the same schema, run once or twice.
    void performanceUpgradeRunsTwice()
    {
        const QString path = kvtest::freshDatabase(m_env.root());
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(path));
        // Fingerprint of the schema as created, taken before the upgrade script runs.
        const QStringList created = schemaObjects(att);
        const QString upgrade = schemaDir() + "/upgrade/3.4.5_performance.sql";
        runScriptFile(att, upgrade);
        // Running the upgrade on a freshly created database leaves every procedure and index as it
        // was, and a second run shows that repeating it changes nothing either.
        QCOMPARE(schemaObjects(att), created);
        runScriptFile(att, upgrade);
        QCOMPARE(schemaObjects(att), created);
        att.detach();
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
