// The windows of the server services: the server login dialog and the progress
// window, alone and driving a real backup and restore on the embedded engine.
#include "core/backup.h"
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "server_login_dialog.h"
#include "test_support.h"
#include "service_output_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using kv::data::ServerLogin;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// Fills the login dialog once it is up and closes it with OK or Cancel.
void answerLoginDialog(bool ok, const QString &protocol, const QString &password)
{
    // The zero timer runs once the caller has entered the dialog's modal loop. A failed check
    // returns from the lambda only, so the dialog stays open.
    QTimer::singleShot(0, [=] {
        auto *d = qobject_cast<ServerLoginDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        d->m_protocol->setCurrentText(protocol);
        // The password is typed as key events into the field.
        QTest::keyClicks(d->m_password, password);
        (ok ? d->m_ok : d->m_cancel)->click();
    });
}

} // namespace

class TestServiceWindows : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

private slots:
    void loginDialogDefaults_data()
    {
        QTest::addColumn<bool>("withSetup");
        QTest::addColumn<QString>("server");
        QTest::newRow("server from setup.ini") << true << "dbhost/3051";
        QTest::newRow("no setup.ini") << false << "localhost";
    }
    void loginDialogDefaults()
    {
        QFETCH(bool, withSetup);
        QFETCH(QString, server);
        // The setup is always written, then removed for the second row, so the dialog falls back
        // to localhost.
        m_env.writeSetup("dbhost/3051", "/srv/base.fdb");
        if (!withSetup)
            QFile::remove(m_env.localData() + "/setup.ini");

        ServerLoginDialog d;
        QCOMPARE(d.windowTitle(), QString("Server login information"));
        QCOMPARE(d.m_server->text(), server);
        QStringList items;
        for (int i = 0; i < d.m_protocol->count(); ++i)
            items << d.m_protocol->itemText(i);
        // The protocols come in this order, TCP is preselected, and the user defaults to
        // lower-case "sysdba".
        QCOMPARE(items, QStringList({"Local", "NamedPipe", "SPX", "TCP"}));
        QCOMPARE(d.m_protocol->currentText(), QString("TCP"));
        QCOMPARE(d.m_user->text(), QString("sysdba"));
        QVERIFY(d.m_password->text().isEmpty());
        QCOMPARE(d.m_password->echoMode(), QLineEdit::Password);
        QCOMPARE(d.m_ok->text(), QString("&Ok"));
        QCOMPARE(d.m_cancel->text(), QString("&Cancel"));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Once the dialog is active, focus starts on the password field.
        QCOMPARE(QApplication::focusWidget(), d.m_password);
    }

    void loginDialogIsCentredOnTheMainWindow()
    {
        QMainWindow main;
        main.setGeometry(100, 120, 900, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ServerLoginDialog d(&main);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // A distance of up to 4 pixels between the centres is accepted.
        const QPoint diff = d.frameGeometry().center() - main.frameGeometry().center();
        QVERIFY2(diff.manhattanLength() <= 4, qPrintable(QString("%1,%2").arg(diff.x()).arg(diff.y())));
    }

    void loginProviderFillsTheLogin_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void loginProviderFillsTheLogin()
    {
        QFETCH(bool, ok);
        m_env.writeSetup("dbhost", "/srv/base.fdb");
        DialogServiceLogin provider;
        ServerLogin login;
        // The preset user name survives both answers. On OK the server comes from setup.ini
        // ("dbhost") and the protocol and password from the dialog; on Cancel the password stays
        // empty.
        login.userName = "SYSDBA"; // a preset, as the users window gives it
        answerLoginDialog(ok, "Local", "pa55word");
        QCOMPARE(provider.ask(login), ok);
        if (ok) {
            QCOMPARE(login.server, QString("dbhost"));
            QCOMPARE(login.protocol, QString("Local"));
            QCOMPARE(login.userName, QString("SYSDBA"));
            QCOMPARE(login.password, QString("pa55word"));
        } else {
            QCOMPARE(login.userName, QString("SYSDBA"));
            QVERIFY(login.password.isEmpty());
        }
    }

    void verboseWindowShowsLinesAndStopsWhenClosed()
    {
        ServiceOutputWindow w;
        QCOMPARE(w.windowTitle(), QString("Выполнение процесса"));
        QVERIFY(w.m_statusBar);
        // begin(true) starts a run that can be stopped: it shows the window, sets an override
        // cursor and shows the stop hint.
        w.begin(true);
        QVERIFY(w.isVisible());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(w.m_statusBar->currentMessage(), ServiceOutputWindow::StopHint);
        // line() returns true while the run has not been asked to stop; the text is appended as
        // plain text, so the markup stays in toPlainText.
        QVERIFY(w.line("gbak: <b>first</b>"));
        QVERIFY(w.line("gbak: second"));
        QCOMPARE(w.m_output->toPlainText(), QString("gbak: <b>first</b>\ngbak: second"));
        w.close(); // while running: asks the run to stop, the window stays until end()
        QVERIFY(w.isVisible());
        QCOMPARE(w.m_statusBar->currentMessage(), ServiceOutputWindow::Stopping);
        // After close() line() returns false, which is how the running operation learns it should
        // stop.
        QVERIFY(!w.line("gbak: third"));
        // end() hides the window and removes the override cursor.
        w.end();
        QVERIFY(!w.isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A run that cannot be stopped (a restore) keeps its window: closing it changes nothing.
    void verboseWindowOfARunThatCannotStop()
    {
        ServiceOutputWindow w;
        w.begin(false);
        // begin(false) shows the no-stop hint; close() and Escape both leave the window, its hint
        // and line() unchanged.
        QCOMPARE(w.m_statusBar->currentMessage(), ServiceOutputWindow::NoStopHint);
        QVERIFY(w.line("gbak: first"));
        w.close();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(w.m_statusBar->currentMessage(), ServiceOutputWindow::NoStopHint);
        QVERIFY(w.line("gbak: second"));
        w.end();
        QVERIFY(!w.isVisible());
    }

    // The windows wired to the data module's operations on the embedded engine.
    void backupAndRestoreThroughTheWindows()
    {
        // Creates a database with one table and commits; the attachment ends with its scope,
        // before the data module connects.
        const QString db = m_env.path("win.fdb"), fbk = m_env.path("win.fbk");
        {
            kv::fb::Attachment att;
            att.create(kvtest::embedded(db));
            kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
            kv::fb::Statement(att, "CREATE TABLE T (S VARCHAR(20))", kv::fb::Statement::Params::Raw).execute(tr);
            tr.commit();
        }
        m_env.writeSetup("", db);
        kv::data::DataModule dm;
        dm.RunPath = m_env.root();
        ScriptedMessages msgs;
        // Answers are used in order: SaveFile for the backup and OpenFile for the restore, both
        // the same .fbk path.
        msgs.expectPath(Messages::Kind::SaveFile, fbk).expectPath(Messages::Kind::OpenFile, fbk);
        DialogServiceLogin login;
        ServiceOutputWindow verbose;

        // Each operation asks for the server login, so each gets its own answer, here with an
        // empty password.
        answerLoginDialog(true, "Local", "");
        // After a successful backup the window holds gbak lines, is hidden again, and the .fbk
        // file exists.
        QVERIFY(kv::data::BackupDB(dm, {login, verbose}));
        QVERIFY(verbose.m_output->toPlainText().contains("gbak:"));
        QVERIFY(!verbose.isVisible());
        QVERIFY(QFile::exists(fbk));

        answerLoginDialog(true, "Local", "");
        QVERIFY(kv::data::RestoreDB(dm, {login, verbose}));
        QVERIFY(verbose.m_output->toPlainText().contains("gbak:"));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // Connecting after the restore shows the restored database opens.
        dm.connectDb();
        QVERIFY(dm.connected());
        dm.disconnectDb();
    }
};

QTEST_MAIN(TestServiceWindows)
#include "test_service_windows.moc"
