// The movement writer on a real database: incoming documents get one entry with the
// state, employee and date given (nobody stored as 0, no state as null, no date as today),
// outgoing ones none; an entry joins the caller's unit of work and goes with its rollback.
#include "core/data_module.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "movement_writer.h"
#include "test_support.h"

#include <QtTest>

// One shared database: employee 12 and one document of each kind, registered once; entries
// accumulate across tests and data rows.
class TestMovementWriter : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;
    int m_incoming = 0, m_outgoing = 0;

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // State, employee and date of the document's entries in key order, so last() is the newest
    // entry.
    QList<QVariantList> rows(int idReg)
    {
        kv::fb::Statement s(m_dm->db,
                            QString("SELECT ID_ST_DOC, ID_SP_ISPOLN, DAT_PER FROM MOVE_VXOD m JOIN VXOD v ON v.ID = "
                                    "m.ID_VXOD WHERE v.ID_REG = %1 ORDER BY m.ID")
                                .arg(idReg),
                            kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        QList<QVariantList> out;
        while (s.fetch())
            out.append({s.value(0), s.value(1), s.value(2)});
        s.close();
        m_dm->readTr().commit();
        return out;
    }
    int register_(int kind)
    {
        registration::DocumentValues v;
        v.kind = kind;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = kind == 0 ? "Входящий" : "Исходящий";
        return registration::registerDocument(v).id;
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (12, 'Аксёнова', 'Ольга')");
        m_incoming = register_(0);
        m_outgoing = register_(1);
        // A failed registration would leave a key of 0 and make every later test meaningless, so
        // it is caught here.
        QVERIFY(m_incoming > 0 && m_outgoing > 0);
    }

    // Each row gives the inputs and the stored triple. A null employee is stored as 0, a null
    // state stays null, and a null date becomes the current date, which is read when the rows are
    // built.
    void writesOneEntry_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("employee");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QVariantList>("stored");
        const QDate today = QDate::currentDate();
        QTest::newRow("all given") << QVariant(8) << QVariant(12) << QDate(2026, 3, 2)
                                   << QVariantList{8, 12, QDate(2026, 3, 2)};
        QTest::newRow("no date: today") << QVariant(1) << QVariant(12) << QDate() << QVariantList{1, 12, today};
        QTest::newRow("nobody: 0") << QVariant(7) << QVariant() << QDate(2026, 4, 1)
                                   << QVariantList{7, 0, QDate(2026, 4, 1)};
        QTest::newRow("no state: null") << QVariant() << QVariant(0) << QDate() << QVariantList{QVariant(), 0, today};
    }
    void writesOneEntry()
    {
        QFETCH(QVariant, state);
        QFETCH(QVariant, employee);
        QFETCH(QDate, date);
        QFETCH(QVariantList, stored);
        // Counted before each call because earlier rows and tests have already added entries.
        const int before = rows(m_incoming).size();
        QVERIFY(registration::writeMovement(m_incoming, state, employee, date));
        const QList<QVariantList> after = rows(m_incoming);
        QCOMPARE(after.size(), before + 1);
        const QVariantList last = after.last();
        // Null is checked separately because toInt turns a null state into 0, which would pass for
        // a stored 0.
        QCOMPARE(last[0].isNull(), stored[0].isNull());
        if (!stored[0].isNull())
            QCOMPARE(last[0].toInt(), stored[0].toInt());
        QCOMPARE(last[1].toInt(), stored[1].toInt());
        QCOMPARE(last[2].toDate(), stored[2].toDate());
    }

    void outgoingWritesNothing()
    {
        // The call returns false for an outgoing document, and incomingRowOf is null for it but
        // not for the incoming one; no entry is written.
        QVERIFY(!registration::writeMovement(m_outgoing, 8, 12, QDate()));
        QVERIFY(rows(m_outgoing).isEmpty());
        QVERIFY(registration::incomingRowOf(m_outgoing).isNull());
        QVERIFY(!registration::incomingRowOf(m_incoming).isNull());
    }

    void joinsCallersUnit()
    {
        const int before = rows(m_incoming).size();
        {
            kv::data::UnitOfWork uow(*m_dm);
            // Given a unit of work, the writer does not commit. Leaving the block destroys the
            // unit without a commit, and the entry disappears.
            QVERIFY(registration::writeMovement(m_incoming, 9, 12, QDate(), &uow));
            // not committed: the caller's rollback takes the entry with it
        }
        QCOMPARE(rows(m_incoming).size(), before);
        {
            kv::data::UnitOfWork uow(*m_dm);
            QVERIFY(registration::writeMovement(m_incoming, 9, 12, QDate(), &uow));
            // Both entries join one unit and are committed together, so exactly two appear.
            QVERIFY(registration::writeMovement(m_incoming, 11, 12, QDate(2026, 5, 5), &uow));
            uow.commit();
        }
        QCOMPARE(rows(m_incoming).size(), before + 2);
    }
};

QTEST_GUILESS_MAIN(TestMovementWriter)
#include "test_movement_writer.moc"
