// The start-up sequence: version check, splash, datasets, main window, single
// instance and the text of an error that escapes the start.
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "login_dialog.h"
#include "main_window.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "platform/single_instance.h"
#include "startup.h"
#include "test_support.h"

#include <QMainWindow>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

class TestStartup : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

    void setVersion(const QString &db, const QVariant &version)
    {
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(db));
        kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
        if (version.isValid()) {
            kv::fb::Statement s(att, "UPDATE PARAMS SET VALUE_PARAM = :V WHERE NAME = 'Ver_DB'");
            s.setParam("V", version);
            s.execute(tr);
        } else {
            kv::fb::Statement s(att, "DELETE FROM PARAMS WHERE NAME = 'Ver_DB'");
            s.execute(tr);
        }
        tr.commit();
    }

    static int closedPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    QProcessEnvironment programEnv() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KV_MESSAGES", "stderr");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

private slots:
    // Whatever the system's language, dates, numbers and Qt's own texts are Russian.
    void programSpeaksRussian()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(kv::app::useRussianLanguage());
        QVERIFY(kv::app::useRussianLanguage()); // a second call changes nothing
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QCOMPARE(QLocale().decimalPoint(), QString(","));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                                 QDialogButtonBox::No);
        const auto caption = [&buttons](QDialogButtonBox::StandardButton b) {
            return buttons.button(b)->text().remove(u'&');
        };
        QCOMPARE(caption(QDialogButtonBox::Cancel), QString("Отмена"));
        QCOMPARE(caption(QDialogButtonBox::Yes), QString("Да"));
        QCOMPARE(caption(QDialogButtonBox::No), QString("Нет"));
        QCalendarWidget calendar;
        calendar.setCurrentPage(2026, 3);
        auto *month = calendar.findChild<QToolButton *>("qt_calendar_monthbutton");
        QVERIFY(month);
        QCOMPARE(month->text().toLower(), QString("март"));
        QLineEdit edit("текст");
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text();
        QVERIFY2(items.join(' ').contains("Копировать"), qPrintable(items.join(' ')));
        // The kind of a folder in file dialogs, which Qt's translation lacks.
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QString("Папка"));
    }

    void versionCheck_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("update");
        QTest::newRow("equal") << QVariant("3.4.5") << false;
        QTest::newRow("3.4.6") << QVariant("3.4.6") << false;
        QTest::newRow("3.5") << QVariant("3.5") << false;
        QTest::newRow("3.4.4") << QVariant("3.4.4") << true;
        QTest::newRow("3.10") << QVariant("3.10") << true;
        QTest::newRow("empty") << QVariant("") << true;
        QTest::newRow("missing row") << QVariant() << true;
    }
    void versionCheck()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, update);
        const QString db = kvtest::freshDatabase(m_env.root());
        setVersion(db, stored);
        m_env.writeSetup("", db);

        ScriptedMessages msgs;
        if (update)
            msgs.expect(Messages::Kind::Error, "Внимание! Требуется обновление БД до версии 3.4.5");
        int runnerShown = 0;
        QString caption;
        kv::app::StartupHooks hooks;
        hooks.runLoop = false;
        hooks.showUpdateRunner = [&] {
            ++runnerShown;
            QVERIFY(!kv::data::DataModule::instance()); // the data module is gone before the runner
        };
        hooks.mainWindowShown = [&](QMainWindow *w) { caption = w->windowTitle(); };
        kv::app::StartupTrace trace;
        QCOMPARE(kv::app::runStartup(hooks, &trace), 0);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(trace.updateDemanded, update);
        QCOMPARE(runnerShown, update ? 1 : 0);
        QCOMPARE(trace.mainWindowCreated, !update);
        if (update) {
            const QString v = stored.toString();
            QCOMPARE(msgs.shown().first().text, "Текущая версия БД - " + v + ". \n\rВнимание! Требуется обновление БД до версии 3.4.5");
        } else {
            QVERIFY(trace.splashMs >= 1000);
            QCOMPARE(caption, QString("Корвест (Lite version)"));
        }
    }

    void openDsFailureStillOpensMainWindow()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "Ошибка открытия таблицы БД! Обратитесь к администратору");
        kv::app::StartupHooks hooks;
        hooks.runLoop = false;
        hooks.openDs = [] { throw kv::fb::Error::client("broken"); };
        kv::app::StartupTrace trace;
        QCOMPARE(kv::app::runStartup(hooks, &trace), 0);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(trace.openDsFailed);
        QVERIFY(trace.mainWindowCreated);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void connectionErrorBecomesStartupError_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::newRow("absent database") << QString() << m_env.path("no-such-folder/none.fdb");
        // Nothing listens on a port just given up: the server cannot be reached.
        QTest::newRow("unreachable server") << "127.0.0.1/" + QString::number(closedPort()) << "/srv/base.fdb";
    }
    void connectionErrorBecomesStartupError()
    {
        QFETCH(QString, server);
        QFETCH(QString, path);
        m_env.writeSetup(server, path);
        // A server and no start-up credentials: the user logs in first.
        int asked = 0;
        LoginDialog::setExecHook([&asked](LoginDialog &d) {
            ++asked;
            d.m_login->setText("CLERK");
            d.m_password->setText("pw");
            d.m_role->setCurrentIndex(0);
            d.accept();
            return d.result();
        });
        const auto noHook = qScopeGuard([] { LoginDialog::setExecHook({}); });
        ScriptedMessages msgs;
        try {
            kv::app::runStartup();
            QFAIL("expected a start-up error");
        } catch (const kv::app::StartupError &e) {
            QVERIFY2(e.text().startsWith("Ошибка EFBError\r\n код ошибки - SQL код ошибки - "), qPrintable(e.text()));
            QVERIFY(e.text().contains("\r\nServer error code - "));
            QVERIFY(e.text().contains("\r\nСодержание ошибки - "));
        }
        // No lost-connection question: nothing was connected.
        QCoreApplication::processEvents();
        QVERIFY(msgs.shown().isEmpty());
        QCOMPARE(asked, server.isEmpty() ? 0 : 1);
    }

    void secondInstanceIsRefused()
    {
        // This process holds the name; a program started with the same Sema stops at once.
        QVERIFY(kv::platform::SingleInstance::acquire("SemaOfTest"));
        m_env.writeSetup("", m_env.path("absent.fdb"), "[Programm]\nSema=SemaOfTest\n");
        QProcess p;
        p.setProcessEnvironment(programEnv());
        p.start(KV_PROGRAM, {});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .contains("Программа уже запущена! Возможно она свернута и находится на панели задач."));

        // Another name runs: here it goes on to connect and fails on the absent database.
        m_env.writeSetup("", m_env.path("absent.fdb"), "[Programm]\nSema=OtherSema\n");
        p.start(KV_PROGRAM, {});
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY(!err.contains("Программа уже запущена"));
        QVERIFY2(err.contains("Ошибка EFBError"), qPrintable(err));
        QCOMPARE(p.exitCode(), 1);
    }

    // The update runner waits for the user; a termination request ends it all the same.
    void terminationRequestEndsTheUpdateRunner()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        setVersion(db, "3.4.4");
        m_env.writeSetup("", db, "[Programm]\nSema=TermRunnerTest\n");
        QProcess p;
        p.setProcessEnvironment(programEnv());
        p.start(KV_PROGRAM, {});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QElapsedTimer waited;
        waited.start();
        while (!QString::fromUtf8(err).contains("Требуется обновление БД") && waited.elapsed() < 30000) {
            p.waitForReadyRead(500);
            err += p.readAllStandardError();
        }
        QVERIFY2(QString::fromUtf8(err).contains("Требуется обновление БД"), err.constData());
        QTest::qWait(1000); // the runner is on screen
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        const bool finished = p.waitForFinished(20000);
        if (!finished)
            p.kill();
        QVERIFY(finished);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    void terminationRequestClosesTheProgramOrderly()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db, "[Programm]\nSema=TermTest\n");
        QProcess p;
        p.setProcessEnvironment(programEnv());
        p.start(KV_PROGRAM, {});
        QVERIFY(p.waitForStarted());
        // Past the connection and the splash, also on a loaded machine: the main window runs.
#if defined(__SANITIZE_ADDRESS__)
        QTest::qWait(20000); // a sanitized build starts several times slower
#else
        QTest::qWait(5000);
#endif
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // The main window's close handling ran: its section is written.
        QVERIFY(kv::platform::IniFile(m_env.localData() + "/setup.ini").hasSection("MainMenu"));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
