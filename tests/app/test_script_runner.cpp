// The update runner window: the connect lines, refusing an empty script, the log,
// and bringing a database of the previous version up to date.
#include "core/data_module.h"
#include "core/schema.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "script_runner_window.h"
#include "test_support.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

class TestScriptRunner : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

    // Opens its own attachment and read transaction apart from any window and returns the Ver_DB
    // value, or an empty string when the row is missing.
    static QString version(const QString &db)
    {
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(db));
        kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
        kv::fb::Statement s(att, "SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'Ver_DB'");
        s.execute(tr);
        return s.fetch() ? s.value(0).toString() : QString();
    }

private slots:
    void connectLinesGoAboveTheCaretLine()
    {
        // The database path need not exist: generating the connect lines only writes text and
        // opens nothing.
        m_env.writeSetup("", "/data/base.fdb");
        ScriptRunnerWindow w;
        w.m_script->setPlainText("first;\nsecond;\nthird;");
        // The caret goes on block 1 ("second;") at column 3, to show the lines go above the
        // caret's line without splitting it.
        QTextCursor c(w.m_script->document()->findBlockByNumber(1));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        w.m_script->setTextCursor(c);
        w.m_generateConnect->click();
        // The second click inserts a second block above the same line, so the caret stays on
        // "second;" after each insertion.
        w.m_generateConnect->click();
        const QStringList lines = w.m_script->toPlainText().split('\n');
        const QStringList block{"SET SQL DIALECT 3;", "SET NAMES WIN1251;", "connect \"/data/base.fdb\" user 'SYSDBA';"};
        const QStringList expected = QStringList{"first;"} + block + block + QStringList{"second;", "third;"};
        QCOMPARE(lines, expected);
        // The connect line names the user only; no password is written into the script.
        QVERIFY(!w.m_script->toPlainText().contains("password", Qt::CaseInsensitive));
    }

    void emptyScriptIsRefused()
    {
        ScriptRunnerWindow w;
        // A script of only spaces and line breaks counts as empty.
        w.m_script->setPlainText("  \n ");
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, "Скрипт не загружен! Для загрузки воспользуйтесь кнопкой \"Обзор...\"");
        w.m_run->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // A refused run never switches to the output page.
        QVERIFY(w.m_pages->currentWidget() != w.m_outputPage);
    }

    void failingStatementsAreLoggedAndTheRunStillEnds()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        ScriptRunnerWindow w;
        // Both statements hit missing tables; the run still reports success and logs each
        // statement with its error.
        w.m_script->setPlainText("SELECT * FROM NO_TABLE_1;\nINSERT INTO NO_TABLE_2 VALUES (1);");
        w.m_generateConnect->click();
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Скрипт успешно выполнен!");
        w.m_run->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(w.m_pages->currentWidget(), w.m_outputPage);
        const QString log = w.m_log->toPlainText();
        QCOMPARE(log.count("------- STATEMENT --------"), 2);
        QCOMPARE(log.count("-------   ERROR   --------"), 2);
        QVERIFY(log.contains("NO_TABLE_1"));
        QVERIFY(log.contains("NO_TABLE_2"));
    }

    void upgradesThePreviousVersion()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        {
            kv::fb::Attachment att;
            att.attach(kvtest::embedded(db));
            // Running make_3.4.4.sql brings the fresh database to 3.4.4; the attachment ends with
            // its scope, before version() and the window attach.
            kv::data::runScriptFile(att, QDir(kv::data::schemaDir()).filePath("upgrade/make_3.4.4.sql"));
        }
        QCOMPARE(version(db), QString("3.4.4"));
        m_env.writeSetup("", db);

        ScriptRunnerWindow w;
        ScriptedMessages msgs;
        // openScript asks for the file and gets the upgrade script, then the run ends with the
        // success message.
        msgs.expectPath(Messages::Kind::OpenFile, QDir(kv::data::schemaDir()).filePath("upgrade/3.4.4_to_3.4.5.sql"));
        msgs.expect(Messages::Kind::Information, "Скрипт успешно выполнен!");
        w.openScript();
        QVERIFY(!w.m_script->toPlainText().isEmpty());
        // With the caret at the start the connect lines go above the whole script.
        w.m_script->moveCursor(QTextCursor::Start);
        w.m_generateConnect->click();
        w.m_run->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY2(!w.m_log->toPlainText().contains("-------   ERROR   --------"), qPrintable(w.m_log->toPlainText()));
        QCOMPARE(version(db), QString("3.4.5"));
    }
};

QTEST_MAIN(TestScriptRunner)
#include "test_script_runner.moc"
