// Our Firebird layer against a real embedded database.
#include "fb/fb_connection.h"
#include "fb/fb_params.h"
#include "fb/fb_statement.h"

#include <QDate>
#include <limits>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv::fb;

// One database file in m_dir, created by initTestCase, is shared by every slot through m_att. Rows
// committed by earlier slots stay visible to later ones, and unknownParameterAndNulls counts on
// them.
class TestFb : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Attachment m_att;

private slots:
    void initTestCase()
    {
        // FIREBIRD_LOCK moves the embedded engine's lock files into the temporary directory. It
        // must be set before the first attachment.
        qputenv("FIREBIRD_LOCK", (m_dir.path() + "/lock").toUtf8());
        ConnectParams p;
        p.database = m_dir.path() + "/fb.fdb";
        p.user = "SYSDBA";
        // create() makes a new database file. Both DDL statements run in one update transaction
        // that is committed once at the end.
        m_att.create(p);
        Transaction tr(m_att, Transaction::Kind::Update);
        tr.start();
        // Table T has a column for each type the round trip and the value rows cover. P is a
        // longer VARCHAR(2048) used to check a second length limit.
        for (const char *ddl : {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, "
                                "M NUMERIC(18,2), D DATE, TS TIMESTAMP, C CHAR(5), V VARCHAR(20), "
                                "TXT BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0, P VARCHAR(2048))",
                                "CREATE SEQUENCE GEN_T_ID"}) {
            // Params::Raw passes the text as it is, without scanning it for named parameters.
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
        // Each row gives the input SQL, the SQL with every :name turned into ?, and the names in
        // order of appearance, upper-cased, one entry per occurrence. That is why :A and :a give
        // "A" twice.
        QTest::newRow("repeated, any case") << "select * from t where a=:A or b=:a" << "select * from t where a=? or b=?"
                                            << QStringList{"A", "A"};
        // Colons inside string literals are left alone, including one after a doubled quote, which
        // stays inside the literal.
        QTest::newRow("literal") << "select ':A', 'it''s :B' from t where x=:x"
                                 << "select ':A', 'it''s :B' from t where x=?" << QStringList{"X"};
        // A double-quoted identifier containing a colon is not a parameter.
        QTest::newRow("quoted identifier") << "select \"X:Y\" from t where id=:Id"
                                           << "select \"X:Y\" from t where id=?" << QStringList{"ID"};
        // Colons inside line and block comments are skipped.
        QTest::newRow("comments") << "select 1 -- :no\n from t /* :nor */ where a=:yes"
                                  << "select 1 -- :no\n from t /* :nor */ where a=?" << QStringList{"YES"};
        QTest::newRow("time literal") << "select '12:30' from t" << "select '12:30' from t" << QStringList{};
        // In a q'{...}' literal the closing brace and quote end the text. The colon and the lone
        // quote inside belong to the literal, so only :b becomes a parameter.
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
        // The blob is 3 MiB plus 17 bytes whose values depend on their index. A segment lost,
        // repeated or shifted in transfer would change the bytes compared after the read.
        const QByteArray bin = [] {
            QByteArray b(3 * 1024 * 1024 + 17, Qt::Uninitialized);
            for (int i = 0; i < b.size(); ++i)
                b[i] = char((i * 7 + i / 251) & 0xFF);
            return b;
        }();
        // generatorValue takes the next value of GEN_T_ID inside tr, giving this row an ID no
        // other slot uses.
        const qint64 id = generatorValue(tr, "GEN_T_ID");
        // The lower-case "id" binds :ID, because names are matched regardless of case.
        ins.setParam("id", id);
        ins.setParam("S", -7);
        ins.setParam("B", Q_INT64_C(9000000000));
        // A double for NUMERIC(18,2). 1234567.89 has two decimals, so it reads back equal.
        ins.setParam("M", 1234567.89);
        ins.setParam("D", QDate(2026, 12, 17));
        ins.setParam("TS", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 600)));
        // "ab" goes into CHAR(5). The read below expects "ab" without the padding blanks.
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
        // One fetch returns the row, and the second fetch at the end must find nothing more.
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
        // The text is 30 characters, counting CR and LF, and must take exactly 30 bytes.
        QCOMPARE(sel.value("TL").toInt(), QStringLiteral("Текст резолюции\r\nвторая строка").size());
        QVERIFY(!sel.fetch());
        rd.commit();
    }

    void textOutsideWin1251IsRefused()
    {
        Transaction tr(m_att, Transaction::Kind::Update);
        Statement ins(m_att, "INSERT INTO T (ID, V) VALUES (-1, :V)");
        // These characters have no WIN1251 form. The refusal is expected from the server (non-zero
        // server code) while the connection stays usable.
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
        // Rolling back after the failed execute, then counting in a fresh read transaction, shows
        // that no row with ID -1 was stored.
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
        // A Read transaction cannot write, so the insert throws and rd is rolled back.
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, ins.execute(rd));
        rd.rollback();

        // Commit retaining keeps the transaction; rollback undoes the rest.
        Transaction up(m_att, Transaction::Kind::Update);
        // ID 100 is inserted in up. commitRetaining commits it but keeps up active, so the insert
        // of 101 runs in the same transaction and is the only thing the rollback undoes. The count
        // over 100 and 101 is therefore 1.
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
        // ID 100 is now committed, so inserting it again in a new transaction violates the key.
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
        // A name absent from the SQL is refused by setParam itself, before any execute.
        QVERIFY_THROWS_EXCEPTION(kv::fb::Error, s.setParam("NOPE", 1));
        Transaction rd(m_att, Transaction::Kind::Read);
        // A null QVariant binds SQL NULL. Then :V IS NULL holds for every row, and the rows left
        // by earlier slots make at least two.
        s.setParam("V", QVariant());
        s.execute(rd);
        QVERIFY(s.fetch());
        QVERIFY(s.value(0).toInt() >= 2);
        // The same statement is executed again with a new value. Only the row from typedRoundTrip
        // holds this text.
        s.setParam("V", QStringLiteral("Ёжик №1 «в»"));
        s.execute(rd);
        QVERIFY(s.fetch());
        QCOMPARE(s.value(0).toInt(), 1);
    }

    // Values of parameters are stored exactly or refused with our own error naming the
    // parameter; a refused value stores nothing. Stored values are read back as text.
    void parameterValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored"); // a null string: refused
        QTest::addColumn<QString>("message"); // a part of the refusal's text
        // A default-constructed QString is null, unlike "". This lets the stored column mark
        // refusal rows and still allow an expected value.
        const QString refused;
        const QString x20(20, u'x');
        const QString cyr2048(2048, QChar(0x0416)); // Ж

        // text against the column's length, in characters
        QTest::newRow("text fits") << "V" << QVariant(x20) << x20 << "";
        // V is VARCHAR(20). Twenty-one characters are refused by the client layer with the length
        // message.
        QTest::newRow("text one over") << "V" << QVariant(x20 + "y") << refused << "не помещается";
        QTest::newRow("text 64 KiB") << "V" << QVariant(QString(65536, u'x')) << refused << "не помещается";
        // Lengths of 65536 and 65546 are refused too. Cut to 16 bits they would read as 0 and 10,
        // which would fit.
        QTest::newRow("text 64 KiB + 10") << "V" << QVariant(QString(65546, u'x')) << refused << "не помещается";
        // 32768 two-byte characters make 65536 bytes in UTF-8, another size that a 16-bit byte
        // count would wrap to 0.
        QTest::newRow("cyrillic 32768") << "V" << QVariant(QString(32768, QChar(0x0416))) << refused << "не помещается";
        // Trailing blanks beyond the limit are dropped rather than refused: 20 x's followed by
        // 70000 spaces store as the 20 x's.
        QTest::newRow("trailing blanks dropped") << "V" << QVariant(x20 + QString(70000, u' ')) << x20 << "";
        // The limit counts characters: 2048 Cyrillic characters fill P, one byte each in WIN1251,
        // and one more is refused.
        QTest::newRow("long column fits") << "P" << QVariant(cyr2048) << cyr2048 << "";
        QTest::newRow("long column 64 KiB") << "P" << QVariant(QString(65536, u'x')) << refused << "не помещается";
        QTest::newRow("long column cyrillic over") << "P" << QVariant(cyr2048 + QChar(0x0416)) << refused
                                                   << "не помещается";
        // CHAR(5) takes exactly five characters and refuses six.
        QTest::newRow("char fits") << "C" << QVariant("abcde") << "abcde" << "";
        QTest::newRow("char over") << "C" << QVariant("abcdef") << refused << "не помещается";

        // NUMERIC(18,2): decimal digits converted exactly, rounded half away from zero
        QTest::newRow("numeric 16+2 digits") << "M" << QVariant("1234567890123456.78") << "1234567890123456.78" << "";
        // The range is a signed 64-bit integer scaled by 100: 9223372036854775807 units read as
        // 92233720368547758.07, and the negative end is .08.
        QTest::newRow("numeric largest") << "M" << QVariant("92233720368547758.07") << "92233720368547758.07" << "";
        QTest::newRow("numeric smallest") << "M" << QVariant("-92233720368547758.08") << "-92233720368547758.08"
                                          << "";
        QTest::newRow("numeric comma, blanks") << "M" << QVariant(QStringLiteral(" 1 234\u00A0567,5 ")) << "1234567.50"
                                               << "";
        // Text is converted from its decimal digits, so 1.005 rounds half away from zero to 1.01
        // and -1.005 to -1.01.
        QTest::newRow("numeric rounds up") << "M" << QVariant("1.005") << "1.01" << "";
        QTest::newRow("numeric rounds negative") << "M" << QVariant("-1.005") << "-1.01" << "";
        QTest::newRow("numeric rounds down") << "M" << QVariant("0.0049") << "0.00" << "";
        // An exponent is applied before scaling: 1.5e3 stores 1500.00.
        QTest::newRow("numeric exponent") << "M" << QVariant("1.5e3") << "1500.00" << "";
        QTest::newRow("numeric double") << "M" << QVariant(1234567.89) << "1234567.89" << "";
        // 10^16 as an integer becomes 10^18 hundredths, inside the range. The 10^17 row below
        // would need 10^19 and is refused.
        QTest::newRow("numeric integer") << "M" << QVariant(Q_INT64_C(10000000000000000)) << "10000000000000000.00"
                                         << "";
        // One hundredth above the largest value is refused, as are twenty nines.
        QTest::newRow("numeric one over") << "M" << QVariant("92233720368547758.08") << refused << "число";
        QTest::newRow("numeric 20 nines") << "M" << QVariant("99999999999999999999") << refused << "число";
        // NaN and infinity, given as text or as a double, and 1e300 are refused with the number
        // message instead of being stored.
        QTest::newRow("numeric nan") << "M" << QVariant("nan") << refused << "число";
        QTest::newRow("numeric inf") << "M" << QVariant("inf") << refused << "число";
        QTest::newRow("numeric double inf") << "M" << QVariant(std::numeric_limits<double>::infinity()) << refused
                                            << "число";
        QTest::newRow("numeric double 1e300") << "M" << QVariant(1e300) << refused << "число";
        QTest::newRow("numeric integer 10^17") << "M" << QVariant(Q_INT64_C(100000000000000000)) << refused << "число";
        // The largest unsigned 64-bit value does not fit a signed 64-bit one even before scaling.
        QTest::newRow("numeric unsigned max") << "M" << QVariant(std::numeric_limits<quint64>::max()) << refused
                                              << "число";
        // The whole text must be a number: trailing letters or a second point are refused.
        QTest::newRow("numeric letters") << "M" << QVariant("12a") << refused << "число";
        QTest::newRow("numeric two points") << "M" << QVariant("1.2.3") << refused << "число";
        // BIGINT takes the full signed range up to 2^63-1, and one more is refused.
        QTest::newRow("bigint largest") << "B" << QVariant("9223372036854775807") << "9223372036854775807" << "";
        QTest::newRow("bigint one over") << "B" << QVariant("9223372036854775808") << refused << "число";
        // 40000 lies above the SMALLINT range, whose top is 32767.
        QTest::newRow("smallint over") << "S" << QVariant(40000) << refused << "SMALLINT";

        // dates: an invalid one is no date at all
        QTest::newRow("date") << "D" << QVariant(QDate(2026, 12, 17)) << "2026-12-17" << "";
        // An invalid date, one taken from an invalid date-time, and year 10000 are refused rather
        // than stored as NULL or as some other date.
        QTest::newRow("date invalid") << "D" << QVariant(QDate()) << refused << "дата";
        QTest::newRow("date of invalid date-time") << "D" << QVariant(QDateTime()) << refused << "дата";
        QTest::newRow("date year 10000") << "D" << QVariant(QDate(10000, 1, 1)) << refused << "дата";
        // Text in dd.MM.yyyy form is parsed: 31.12.2025 stores 2025-12-31, while 31.02.2025 names
        // no day and is refused.
        QTest::newRow("date text") << "D" << QVariant("31.12.2025") << "2025-12-31" << "";
        QTest::newRow("date text invalid") << "D" << QVariant("31.02.2025") << refused << "дата";
        QTest::newRow("timestamp invalid") << "TS" << QVariant(QDateTime()) << refused << "дата";
        QTest::newRow("timestamp of invalid date") << "TS" << QVariant(QDate()) << refused << "дата";
        // A null QVariant stores NULL, which the read-back COALESCE turns into "<null>".
        QTest::newRow("null stays null") << "D" << QVariant() << "<null>" << "";
    }
    void parameterValues()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        Transaction tr(m_att, Transaction::Kind::Update);
        // Each row takes a new ID, so the read-back finds only the row written here, or none.
        const qint64 id = generatorValue(tr, "GEN_T_ID");
        // The column name is spliced into the text while the value is always bound as :X. That is
        // why refusal messages must name X.
        Statement ins(m_att, QStringLiteral("INSERT INTO T (ID, %1) VALUES (:ID, :X)").arg(column));
        ins.setParam("ID", id);
        ins.setParam("X", value);
        if (stored.isNull()) {
            try {
                ins.execute(tr);
                QFAIL("the value was taken");
            } catch (const kv::fb::Error &e) {
                // A server code of 0 marks an error raised by the client layer before the value
                // reaches the server.
                QCOMPARE(e.serverCode(), 0L);
                QVERIFY2(e.message().contains("X") && e.message().contains(message), qPrintable(e.message()));
            }
        } else {
            ins.execute(tr);
        }
        // The commit runs even after a refusal, so the read-back can confirm the refused execute
        // stored nothing.
        tr.commit();

        Transaction rd(m_att, Transaction::Kind::Read);
        // Casting to VARCHAR(2048) reads every column type back as text in the server's own
        // format, such as 2026-12-17 for a DATE and two decimals for NUMERIC(18,2).
        Statement sel(m_att, QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(2048)), '<null>') FROM T WHERE ID = :ID")
                                 .arg(column));
        sel.setParam("ID", id);
        sel.execute(rd);
        if (stored.isNull()) {
            QVERIFY(!sel.fetch());
        } else {
            QVERIFY(sel.fetch());
            QCOMPARE(sel.value(0).toString(), stored);
        }
    }

    // A parameter the server cannot type (? IS NULL) still has the longest VARCHAR as its limit.
    void untypedTextParameterIsLimited()
    {
        Statement s(m_att, "SELECT COUNT(*) FROM RDB$DATABASE WHERE :V IS NULL");
        Transaction rd(m_att, Transaction::Kind::Read);
        // 30000 characters are accepted. Since the value is not null, the count is 0.
        s.setParam("V", QString(30000, u'x'));
        s.execute(rd);
        QVERIFY(s.fetch());
        QCOMPARE(s.value(0).toInt(), 0);
        s.setParam("V", QString(65536, u'x'));
        try {
            s.execute(rd);
            QFAIL("a text longer than any VARCHAR was taken");
        } catch (const kv::fb::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("не помещается")), qPrintable(e.message()));
        }
    }

    // The embedded engine's cache grows with the database file, within its bounds, and
    // the attachment really gets it; a server's database is left to the server.
    void cacheGrowsWithTheDatabase()
    {
        // A name with a server part, whether "localhost:" or host/port, gives 0, and so does a
        // file that does not exist.
        QCOMPARE(embeddedCacheBuffers("localhost:" + m_dir.path() + "/fb.fdb"), 0);
        QCOMPARE(embeddedCacheBuffers("127.0.0.1/3050:employee"), 0);
        QCOMPARE(embeddedCacheBuffers(m_dir.path() + "/missing.fdb"), 0);
        // The small test database gets 2048 buffers. The 512 MiB file gets 4096 and the 5 GiB file
        // 8192.
        QCOMPARE(embeddedCacheBuffers(m_dir.path() + "/fb.fdb"), 2048);
        // resize sets big.fdb to each size in turn without writing content. The same file is
        // reused for both sizes.
        for (const auto &[bytes, pages] : {std::pair<qint64, int>{qint64(512) << 20, 4096},
                                           std::pair<qint64, int>{qint64(5) << 30, 8192}}) {
            QFile sparse(m_dir.path() + "/big.fdb");
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(bytes));
            sparse.close();
            QCOMPARE(embeddedCacheBuffers(sparse.fileName()), pages);
        }

        // A second database opened in this process takes the size it was given.
        ConnectParams p;
        p.database = m_dir.path() + "/cache.fdb";
        p.user = "SYSDBA";
        {
            // The scope detaches the creating attachment, so the attach below opens cache.fdb
            // again with cacheBuffers set to 3000.
            Attachment made;
            made.create(p);
        }
        p.cacheBuffers = 3000;
        Attachment att;
        att.attach(p);
        Transaction rd(att, Transaction::Kind::Read);
        // MON$PAGE_BUFFERS reports the buffers the open database really has, not the value that
        // was asked for.
        Statement s(att, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE");
        s.execute(rd);
        QVERIFY(s.fetch());
        QCOMPARE(s.value(0).toInt(), 3000);
    }

    // Detaches the shared attachment after the last slot.
    void cleanupTestCase() { m_att.detach(); }
};

QTEST_GUILESS_MAIN(TestFb)
#include "test_fb.moc"
