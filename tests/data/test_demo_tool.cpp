// The demo database tool as a person runs it: its numeric options are checked before
// anything is created.
#include "test_support.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

class TestDemoTool : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

    struct Run {
        int exitCode = -1;
        QString out, err;
    };

    Run run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(KV_DEMO_TOOL), args);
        if (!p.waitForFinished(120000))
            qWarning("korvest-demo did not finish");
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void badNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::newRow("documents letters") << "documents" << "abc";
        QTest::newRow("documents negative") << "documents" << "-5";
        QTest::newRow("documents beyond int") << "documents" << "99999999999";
        QTest::newRow("documents fraction") << "documents" << "1.5";
        QTest::newRow("documents empty") << "documents" << "";
        QTest::newRow("seed letters") << "seed" << "xyz";
        QTest::newRow("seed beyond int") << "seed" << "4294967296";
    }
    void badNumbersAreRefused()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        const QString db = m_env.path(QStringLiteral("bad-%1.fdb").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        const Run r = run({"--create", db, "--" + option, value});
        QVERIFY2(r.exitCode > 0, qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains("--" + option) && r.err.contains(QStringLiteral("Недопустимое значение")),
                 qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(db));
    }

    void goodNumbersFillTheDatabase()
    {
        const QString db = m_env.path(QStringLiteral("good.fdb"));
        const Run r = run({"--create", db, "--documents", "20", "--seed", "7"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Документов: 20")), qPrintable(r.out));
        QVERIFY(QFileInfo::exists(db));
    }
};

QTEST_GUILESS_MAIN(TestDemoTool)
#include "test_demo_tool.moc"
