// Our Firebird layer against a real embedded database.
#include "fb/fb_connection.h"
#include "fb/fb_params.h"
#include "fb/fb_statement.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv::fb;

class TestFb : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Attachment m_att;

private slots:
    void initTestCase()
    {
        qputenv("FIREBIRD_LOCK", (m_dir.path() + "/lock").toUtf8());
        ConnectParams p;
        p.database = m_dir.path() + "/fb.fdb";
        p.user = "SYSDBA";
        m_att.create(p);
        Transaction tr(m_att, Transaction::Kind::Update);
        tr.start();
        for (const char *ddl : {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, "
                                "M NUMERIC(18,2), D DATE, TS TIMESTAMP, C CHAR(5), V VARCHAR(20), "
                                "TXT BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0)",
                                "CREATE SEQUENCE GEN_T_ID"}) {
            Statement s(m_att, ddl, Statement::Params::Raw);
            s.execute(tr);
        }
        tr.commit();
    }

    void namedParameterScanner_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("repeated, any case") << "select * from t where a=:A or b=:a" << "select * from t where a=? or b=?"
                                            << QStringList{"A", "A"};
        QTest::newRow("literal") << "select ':A', 'it''s :B' from t where x=:x"
                                 << "select ':A', 'it''s :B' from t where x=?" << QStringList{"X"};
        QTest::newRow("quoted identifier") << "select \"X:Y\" from t where id=:Id"
                                           << "select \"X:Y\" from t where id=?" << QStringList{"ID"};
        QTest::newRow("comments") << "select 1 -- :no\n from t /* :nor */ where a=:yes"
                                  << "select 1 -- :no\n from t /* :nor */ where a=?" << QStringList{"YES"};
        QTest::newRow("time literal") << "select '12:30' from t" << "select '12:30' from t" << QStringList{};
        QTest::newRow("q-quote") << "select q'{:a'}' , :b from t" << "select q'{:a'}' , ? from t"
                                 << QStringList{"B"};
    }
    void namedParameterScanner()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        const ParsedSql p = parseNamedParams(sql);
        QCOMPARE(p.sql, expected);
        QCOMPARE(p.names, names);
    }

    void typedRoundTrip()
    {
        Transaction tr(m_att, Transaction::Kind::Update);
        Statement ins(m_att, "INSERT INTO T (ID, S, B, M, D, TS, C, V, TXT, BIN) "
                             "VALUES (:ID, :S, :B, :M, :D, :TS, :C, :V, :TXT, :BIN)");
        const QByteArray bin = [] {
            QByteArray b(3 * 1024 * 1024 + 17, Qt::Uninitialized);
            for (int i = 0; i < b.size(); ++i)
                b[i] = char((i * 7 + i / 251) & 0xFF);
            return b;
        }();
        const qint64 id = generatorValue(tr, "GEN_T_ID");
        ins.setParam("id", id);
        ins.setParam("S", -7);
        ins.setParam("B", Q_INT64_C(9000000000));
        ins.setParam("M", 1234567.89);
        ins.setParam("D", QDate(2026, 12, 17));
        ins.setParam("TS", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 600)));
        ins.setParam("C", "ab");
        ins.setParam("V", QStringLiteral("Ёжик №1 «в»"));
        ins.setParam("TXT", QStringLiteral("Текст резолюции\r\nвторая строка"));
        ins.setParam("BIN", bin);
        ins.execute(tr);
        QCOMPARE(ins.affectedRows(), 1);
        tr.commit();

        Transaction rd(m_att, Transaction::Kind::Read);
        Statement sel(m_att, "SELECT S, B, M, D, TS, C, V, TXT, BIN, OCTET_LENGTH(V) VL, OCTET_LENGTH(TXT) TL "
                             "FROM T WHERE ID = :ID");
        sel.setParam("ID", id);
        sel.execute(rd);
        QVERIFY(sel.fetch());
        QCOMPARE(sel.value("S").toInt(), -7);
        QCOMPARE(sel.value("B").toLongLong(), Q_INT64_C(9000000000));
        QCOMPARE(sel.value("M").toDouble(), 1234567.89);
        QCOMPARE(sel.value("D").toDate(), QDate(2026, 12, 17));
        QCOMPARE(sel.value("TS").toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 600)));
        QCOMPARE(sel.value("C").toString(), QString("ab"));
        QCOMPARE(sel.value("V").toString(), QStringLiteral("Ёжик №1 «в»"));
        QCOMPARE(sel.value("TXT").toString(), QStringLiteral("Текст резолюции\r\nвторая строка"));
        QCOMPARE(sel.value("BIN").toByteArray(), bin);
        // Stored as WIN1251: one byte per character, in the column and in the text blob.
        QCOMPARE(sel.value("VL").toInt(), 11);
        QCOMPARE(sel.value("TL").toInt(), QStringLiteral("Текст резолюции\r\nвторая строка").size());
        QVERIFY(!sel.fetch());
        rd.commit();
    }

    void textOutsideWin1251IsRefused()
    {
        Transaction tr(m_att, Transaction::Kind::Update);
        Statement ins(m_att, "INSERT INTO T (ID, V) VALUES (-1, :V)");
        ins.setParam("V", QStringLiteral("日本"));
        try {
            ins.execute(tr);
            QFAIL("expected a transliteration error");
        } catch (const kv::fb::Error &e) {
            QVERIFY(e.serverCode() != 0);
            QVERIFY(!e.connectionLost());
            QVERIFY2(e.message().contains("transliterat", Qt::CaseInsensitive) ||
                         e.message().contains("Cannot", Qt::CaseInsensitive),
                     qPrintable(e.message()));
        }
        tr.rollback();
        Transaction rd(m_att, Transaction::Kind::Read);
        Statement cnt(m_att, "SELECT COUNT(*) FROM T WHERE ID = -1");
        cnt.execute(rd);
        QVERIFY(cnt.fetch());
        QCOMPARE(cnt.value(0).toInt(), 0);
    }

    void transactionsAndErrors()
    {
        // A write in the read transaction is refused by the server.
        Transaction rd(m_att, Transaction::Kind::Read);
        Statement ins(m_att, "INSERT INTO T (ID) VALUES (:ID)");
        ins.setParam("ID", 100);
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, ins.execute(rd));
        rd.rollback();

        // Commit retaining keeps the transaction; rollback undoes the rest.
        Transaction up(m_att, Transaction::Kind::Update);
        ins.execute(up);
        up.commitRetaining();
        QVERIFY(up.isActive());
        ins.setParam("ID", 101);
        ins.execute(up);
        up.rollback();
        QVERIFY(!up.isActive());

        Transaction check(m_att, Transaction::Kind::Read);
        Statement sel(m_att, "SELECT COUNT(*) FROM T WHERE ID IN (100, 101)");
        sel.execute(check);
        QVERIFY(sel.fetch());
        QCOMPARE(sel.value(0).toInt(), 1);

        // A unique violation carries the server's codes.
        Transaction up2(m_att, Transaction::Kind::Update);
        ins.setParam("ID", 100);
        try {
            ins.execute(up2);
            QFAIL("expected a violation");
        } catch (const kv::fb::Error &e) {
            QCOMPARE(e.sqlCode(), -803);
            QCOMPARE(e.serverCode(), 335544665L); // unique key violation
        }
    }

    void unknownParameterAndNulls()
    {
        Statement s(m_att, "SELECT COUNT(*) FROM T WHERE (:V IS NULL OR V = :V)");
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, s.setParam("NOPE", 1));
        Transaction rd(m_att, Transaction::Kind::Read);
        s.setParam("V", QVariant());
        s.execute(rd);
        QVERIFY(s.fetch());
        QVERIFY(s.value(0).toInt() >= 2);
        s.setParam("V", QStringLiteral("Ёжик №1 «в»"));
        s.execute(rd);
        QVERIFY(s.fetch());
        QCOMPARE(s.value(0).toInt(), 1);
    }

    void cleanupTestCase() { m_att.detach(); }
};

QTEST_GUILESS_MAIN(TestFb)
#include "test_fb.moc"
