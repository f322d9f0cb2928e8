// The program as a user or an administrator starts it from a terminal: --help and
// --version with no display at all, --version naming the database it opened (and only
// then its version), the first start of a user without settings making the demo database
// (but not when the command line names a database), and no internal word on the login
// dialog.
#include "core/data_module.h"
#include "core/demo_workstation.h"
#include "fb/fb_statement.h"
#include "login_dialog.h"
#include "platform/registry.h"
#include "test_support.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QtTest>

class TestFirstStart : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

    struct Run {
        int code = -1;
        QString out, err;
    };
    // The program in this test's folders; display: whether it gets a window system.
    static Run program(const QStringList &args, bool display, const QStringList &extraEnv = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KV_DEMO_DOCUMENTS"})
            env.remove(v);
        if (display)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KV_MESSAGES", "stderr");
        for (const QString &e : extraEnv)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(KV_PROGRAM, args);
        if (!p.waitForFinished(180000))
            p.kill();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    static QString demoFolder() { return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("korvest"); }

private slots:
    // Every case starts as a user who has never run the program.
    void init()
    {
        QFile::remove(QDir(kv::platform::userValueDir()).filePath("LocalDataPath"));
        QFile::remove(m_env.localData() + "/setup.ini");
        QDir(demoFolder()).removeRecursively();
    }

    // No window system, as over ssh: answered all the same, and nothing is made.
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--database" << "";
        QTest::newRow("help names --parse-mail") << QStringList{"--help"} << 0 << "--parse-mail <файл.eml>" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << "Корвест 3.4.5\nБаза данных не открывалась: у пользователя нет настроек рабочего места."
                                 << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 1 << "" << "Неизвестный параметр: --frobnicate";
        QTest::newRow("letter without a file")
            << QStringList{"--parse-mail"} << 1 << "" << "Не указано значение параметра --parse-mail";
        QTest::newRow("no arguments") << QStringList{} << 1 << "" << "нужен графический сеанс";
    }
    void answersWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run r = program(args, false);
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(demoFolder()));
    }

    // The version of the database is the version read from the database named.
    void versionNamesTheDatabaseItOpened()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        {
            kv::fb::Attachment att;
            att.attach(kvtest::embedded(db));
            kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
            kv::fb::Statement s(att, "UPDATE PARAMS SET VALUE_PARAM = '3.4.4' WHERE NAME = 'Ver_DB'");
            s.execute(tr);
            tr.commit();
        }
        m_env.writeSetup("", db);
        Run r = program({"--version"}, false);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("Корвест 3.4.5\nБаза данных %1: версия 3.4.4\n").arg(db));

        // --database for this run names another file, which is missing.
        const QString absent = m_env.path("absent.fdb");
        r = program({"--server", "", "--database", absent, "--version"}, false);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("Корвест 3.4.5\nБаза данных %1 не найдена.\n").arg(absent));
        QVERIFY(!QFileInfo::exists(absent));
    }

    // A user with no settings starts the program: the demo database is made, the settings
    // point at it, the main window opens; the next start uses it as it is.
    void firstStartMakesTheDemo()
    {
        QVERIFY(kv::platform::readUserValue("LocalDataPath").isEmpty());
        Run r = program({}, true, {"KV_SMOKE_TEST=1", "KV_DEMO_DOCUMENTS=20"});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains("Корвест (Lite version)"), qPrintable(r.out)); // the main window's title
        const QString db = QDir(demoFolder()).filePath("demo.fdb");
        QVERIFY(QFileInfo::exists(db));
        QVERIFY(!QFileInfo::exists(db + ".part"));
        QCOMPARE(kv::platform::readUserValue("LocalDataPath"), demoFolder());
        QVERIFY(kv::data::hasWorkstationSettings());
        QVERIFY(QFileInfo::exists(QDir(demoFolder()).filePath("reports/reg_card.html")));
        {
            kv::fb::Attachment att;
            att.attach(kvtest::embedded(db));
            kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
            kv::fb::Statement s(att, "SELECT (SELECT COUNT(*) FROM REGISTR), (SELECT COUNT(*) FROM VID_DOC) FROM RDB$DATABASE");
            s.execute(tr);
            QVERIFY(s.fetch());
            QCOMPARE(s.value(0).toInt(), 20);
            QVERIFY(s.value(1).toInt() > 0);
        }

        r = program({}, true, {"KV_SMOKE_TEST=1"});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(!r.out.contains("Первый запуск"), qPrintable(r.out));
    }

    // The command line names the database: it is used, and no demo is made.
    void databaseOnTheCommandLineSkipsTheDemo()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        const Run r = program({"--server", "", "--database", db}, true, {"KV_SMOKE_TEST=1"});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains("Корвест (Lite version)"), qPrintable(r.out));
        QVERIFY(!QFileInfo::exists(demoFolder()));
        QVERIFY(kv::platform::readUserValue("LocalDataPath").isEmpty());
    }

    // The login dialog's header shows the product, never the connection object's name.
    void loginShowsNoInternalWord()
    {
        m_env.writeSetup("localhost", "/srv/base.fdb");
        kv::data::DataModule dm;
        LoginDialog dialog(dm);
        QStringList texts{dialog.windowTitle()};
        for (const QLabel *l : dialog.findChildren<QLabel *>())
            texts << l->text();
        QVERIFY(texts.join('|').contains("Корвест"));
        for (const QString &t : texts) {
            QVERIFY2(!t.contains("Долмар", Qt::CaseInsensitive), qPrintable(t));
            QVERIFY2(!t.contains("Dolmar", Qt::CaseInsensitive), qPrintable(t));
        }
    }
};

QTEST_MAIN(TestFirstStart)
#include "test_first_start.moc"
