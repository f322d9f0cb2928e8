// The executors of a document on a real database: adding with the department frozen and
// the movement entry of an incoming document, the responsible executor, the exchange of
// neighbours in one transaction, and the refusals that write nothing.
#include "core/data_module.h"
#include "document_store.h"
#include "executor_store.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QtTest>

class TestExecutorStore : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;
    QStringList m_warnings;
    std::function<void(const QString &)> warn = [this](const QString &w) { m_warnings << w; };

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    QList<QVariantList> select(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        QList<QVariantList> out;
        while (s.fetch()) {
            QVariantList row;
            for (int i = 0; i < s.columnCount(); ++i)
                row << s.value(i);
            out << row;
        }
        s.close();
        m_dm->readTr().commit();
        return out;
    }
    // ID, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT in key order.
    QList<QVariantList> executors(int idReg)
    {
        return select(QString("SELECT ID, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT FROM ISPOLN_DOC WHERE "
                              "ID_REG = %1 ORDER BY ID")
                          .arg(idReg));
    }
    // ID_ST_DOC, ID_SP_ISPOLN, DAT_PER of the document's movement entries.
    QList<QVariantList> moves(int idReg)
    {
        return select(QString("SELECT m.ID_ST_DOC, m.ID_SP_ISPOLN, m.DAT_PER FROM MOVE_VXOD m JOIN VXOD v ON v.ID = "
                              "m.ID_VXOD WHERE v.ID_REG = %1 ORDER BY m.ID")
                          .arg(idReg));
    }
    int register_(int kind)
    {
        registration::DocumentValues v;
        v.kind = kind;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Документ";
        return registration::registerDocument(v).id;
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (901, 'Канцелярия')");
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (902, 'Бухгалтерия')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (12, 'Аксёнова', 'Ольга', 901)");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (15, 'Борисов', 'Иван', 902)");
    }
    void init() { m_warnings.clear(); }

    void addAndSwap()
    {
        using registration::ExecutorAdded;
        const int doc = register_(0);
        QCOMPARE(registration::addExecutor(doc, "Аксёнова Ольга", QDate(2026, 3, 2), warn), ExecutorAdded::Added);
        QCOMPARE(registration::addExecutor(doc, "Борисов", QDate(2026, 3, 3), warn), ExecutorAdded::Added);
        QVERIFY(m_warnings.isEmpty());
        QCOMPARE(registration::responsibleExecutor(doc), "Ответственный исполнитель - Аксёнова Ольга (Канцелярия)");
        // Each addition is one movement entry "На исполнении" with the executor and date.
        const QList<QVariantList> m = moves(doc);
        QCOMPARE(m.size(), 2);
        QCOMPARE(m[0], (QVariantList{2, 12, QDate(2026, 3, 2)}));
        QCOMPARE(m[1], (QVariantList{2, 15, QDate(2026, 3, 3)}));

        // The department at hand-over stays on the row when the employee moves.
        exec("UPDATE SP_ISPOLN SET ID_PODRAZDELEN = 902 WHERE ID = 12");
        exec(QString("UPDATE ISPOLN_DOC SET DAT_ACQUAINT = '2026-03-04' WHERE ID_REG = %1 AND ISPOLN = 12").arg(doc));
        const QList<QVariantList> before = executors(doc);
        QCOMPARE(before[0][2].toInt(), 901);

        // First up and last down change nothing.
        QCOMPARE(registration::moveExecutor(doc, before[0][0].toInt(), true), 0);
        QCOMPARE(registration::moveExecutor(doc, before[1][0].toInt(), false), 0);
        QCOMPARE(executors(doc), before);

        // B up: B is responsible; keys stay, executor, department and date change places,
        // the acquaintance date stays with its row.
        QCOMPARE(registration::moveExecutor(doc, before[1][0].toInt(), true), before[0][0].toInt());
        const QList<QVariantList> after = executors(doc);
        QCOMPARE(after[0], (QVariantList{before[0][0], 15, 902, QDate(2026, 3, 3), before[0][4]}));
        QCOMPARE(after[1], (QVariantList{before[1][0], 12, 901, QDate(2026, 3, 2), before[1][4]}));
        QCOMPARE(registration::responsibleExecutor(doc), "Ответственный исполнитель - Борисов Иван (Бухгалтерия)");
        // And down again.
        QCOMPARE(registration::moveExecutor(doc, before[0][0].toInt(), false), before[1][0].toInt());
        QCOMPARE(executors(doc)[0][1].toInt(), 12);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("movements");
        QTest::addColumn<QStringList>("warnings");
        using registration::ExecutorAdded;
        QTest::newRow("empty date") << 0 << "Борисов" << QDate() << int(ExecutorAdded::EmptyDate) << 0 << 0
                                    << QStringList{};
        QTest::newRow("empty name matches nobody")
            << 0 << "" << QDate(2026, 3, 2) << int(ExecutorAdded::NoEmployee) << 0 << 1 << QStringList{};
        QTest::newRow("unknown name") << 0 << "Петров" << QDate(2026, 3, 2) << int(ExecutorAdded::NoEmployee) << 0
                                      << 1 << QStringList{"Внимание! Выбранный исполнитель не найден!"};
        QTest::newRow("outgoing: no movement")
            << 1 << "Борисов" << QDate(2026, 3, 2) << int(ExecutorAdded::Added) << 1 << 0 << QStringList{};
    }
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QDate, date);
        QFETCH(int, result);
        QFETCH(int, rows);
        QFETCH(int, movements);
        QFETCH(QStringList, warnings);
        const int doc = register_(kind);
        QCOMPARE(int(registration::addExecutor(doc, name, date, warn)), result);
        QCOMPARE(m_warnings, warnings);
        QCOMPARE(executors(doc).size(), rows);
        QCOMPARE(moves(doc).size(), movements);
        if (movements)
            QCOMPARE(moves(doc)[0][1].toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestExecutorStore)
#include "test_executor_store.moc"
