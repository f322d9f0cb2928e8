// The script engine: splitting, SET TERM, comments, quoted text, CONNECT and errors.
#include "fb/fb_statement.h"
#include "script/script_engine.h"
#include "test_support.h"

#include <QtTest>

using namespace kv::data;

class TestScriptEngine : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

    // Opens its own embedded attachment and read transaction on db, runs sql and returns the first
    // column of the first fetched row as an int, so the tests check what a script left behind
    // without going through the engine.
    static int count(const QString &db, const QString &sql)
    {
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(db));
        kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
        kv::fb::Statement s(att, sql);
        s.execute(tr);
        s.fetch();
        return s.value(0).toInt();
    }

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // Each row pairs a script with the statement texts splitScript must yield; a terminator
        // inside single quotes does not split, and the terminator itself is not part of the text.
        QTest::newRow("terminator in string") << "insert into t values ('a;b');\nselect 1 from x;"
                                              << QStringList{"insert into t values ('a;b')", "select 1 from x"};
        // Line and block comments are dropped even when they hold a terminator or an unclosed
        // quote, so only the select survives.
        QTest::newRow("comments") << "-- one; two\n/* three; 'four */ select ';' from y; -- tail"
                                  << QStringList{"select ';' from y"};
        // After SET TERM ^ the semicolons in the procedure body stay inside one statement; the SET
        // TERM lines are returned as statements too, without their trailing terminator.
        QTest::newRow("set term block")
            << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nCOMMIT;"
            << QStringList{"SET TERM ^", "CREATE PROCEDURE P AS BEGIN EXIT; END", "SET TERM ;", "COMMIT"};
        QTest::newRow("quoted identifier") << "select \"a;b\" from t;" << QStringList{"select \"a;b\" from t"};
        // The last statement is kept even when no terminator follows it.
        QTest::newRow("no final terminator") << "select 1 from t" << QStringList{"select 1 from t"};
    }
    void split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QStringList got;
        // Only each statement's text is compared; nothing else in ScriptStatement is checked here.
        for (const ScriptStatement &s : splitScript(script))
            got << s.text;
        QCOMPARE(got, statements);
    }

    void runsWholeScriptAndLogsFailures()
    {
        const QString db = m_env.path("engine.fdb");
        const QString script = QString(
            "SET SQL DIALECT 3;\n"
            "SET NAMES WIN1251;\n"
            "CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;\n"
            "CREATE TABLE T (ID INTEGER, S VARCHAR(20));\n"
            "INSERT INTO T VALUES (1, 'a;b -- c');\n"
            "INSERT INTO NO_SUCH_TABLE VALUES (2);\n"
            "SET TERM ^ ;\n"
            "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\n"
            "SET TERM ; ^\n"
            "/* a comment; with a terminator */\n"
            "INSERT INTO T VALUES (3, 'Ёлка');\n"
            "COMMIT;\n").arg(db);
        ScriptEngine engine;
        QStringList before, errors;
        QList<bool> after;
        ScriptEngine::Callbacks cb;
        // Collects each statement's text; before.size() below counts every statement the engine
        // offered, SET statements included.
        cb.before = [&](int, const QString &s) { before << s; return 0; };
        // Returns 1 for a failed statement, yet the checks below show later statements still ran
        // and changed the database.
        cb.after = [&](int, bool ok) { after << ok; return ok ? 0 : 1; };
        cb.error = [&](const QString &s, const QString &e) { errors << s + " => " + e; return 0; };
        engine.setCallbacks(cb);
        const auto r = engine.run(script);
        QCOMPARE(r.failed, 1);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith("INSERT INTO NO_SUCH_TABLE"));
        // 11 = two SET lines, CREATE DATABASE, CREATE TABLE, three INSERTs, two SET TERM lines,
        // CREATE PROCEDURE and COMMIT; the block comment is not a statement.
        QCOMPARE(before.size(), 11);
        QCOMPARE(after.count(false), 1);
        // Rows 1 and 3; the insert into the missing table added nothing.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM T"), 2);
        // The WIN1251 text survives the round trip through the database's character set.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM T WHERE S = 'Ёлка'"), 1);
        QCOMPARE(count(db, "SELECT N FROM P"), 1);
    }

    void connectTakesDefaultCredentialsAndStatementsNeedAConnection()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        {
            ScriptEngine engine;
            QStringList errors;
            ScriptEngine::Callbacks cb;
            cb.error = [&](const QString &, const QString &e) { errors << e; return 0; };
            engine.setCallbacks(cb);
            // No CONNECT and no CREATE DATABASE came first, so the statement fails and the error
            // names CONNECT.
            engine.run("CREATE TABLE X (ID INTEGER);");
            QCOMPARE(errors.size(), 1);
            QVERIFY(errors[0].contains("CONNECT"));
        }
        ScriptEngine engine;
        // The empty password set here is what CONNECT uses, since the script names only the user.
        engine.setDefaultCredentials("SYSDBA", QString());
        const auto r = engine.run(QString("CONNECT \"%1\" user 'SYSDBA';\nCREATE TABLE X (ID INTEGER);\n"
                                          "INSERT INTO X VALUES (5);").arg(db));
        QCOMPARE(r.failed, 0);
        QCOMPARE(count(db, "SELECT SUM(ID) FROM X"), 5);
    }
};

QTEST_GUILESS_MAIN(TestScriptEngine)
#include "test_script_engine.moc"
