// File names from stored data and the private temporary folder: bare names, the folder's
// and files' modes, hostile names that never write outside, and the sweep that refuses an
// empty path or one outside the private folder.
#include "platform/private_files.h"
#include "platform/safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kv::platform;

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    }

    void bareNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("bare");
        QTest::newRow("plain") << "Договор.pdf" << "Договор.pdf";
        QTest::newRow("parent dirs") << "../../evil.sh" << "evil.sh";
        QTest::newRow("windows path") << "C:\\Users\\x\\скан 1.jpg" << "скан 1.jpg";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        // A stored name with control characters is refused, not patched into another name.
        QTest::newRow("control chars") << QString("a\nb\tc\x01.txt") << "";
        QTest::newRow("blanks") << "  name.txt  " << "name.txt";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot dot") << "a/.." << "";
        QTest::newRow("trailing slash") << "folder/" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only control") << QString("\x02\x03") << "";
    }
    void bareNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, bare);
        QCOMPARE(bareFileName(stored), bare);
    }

    void privateFolderAndFiles()
    {
        const QString dir = privateTempDir();
        QVERIFY(!dir.isEmpty());
        QVERIFY(dir.startsWith(m_tmp.path()));
        QCOMPARE(modeOf(dir), 0700);
        // A looser mode is tightened again.
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0755) == 0);
        QCOMPARE(privateTempDir(), dir);
        QCOMPARE(modeOf(dir), 0700);

        const QString sub = privateSubDir("view");
        QVERIFY(sub.startsWith(dir + "/"));
        QVERIFY(privateSubDir("../x").isEmpty());
        const QByteArray bytes("#!/bin/sh\necho hi\n");
        const QString path = writePrivateFile(sub, "run.sh", bytes);
        QCOMPARE(path, sub + "/run.sh");
        QCOMPARE(modeOf(path), 0600); // readable by the user alone, not executable
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);

        // Outside the private folder nothing is written.
        QString error;
        QVERIFY(writePrivateFile(m_tmp.path(), "x.txt", "x", &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(m_tmp.path() + "/x.txt"));
    }

    void hostileNamesStayInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("parent") << "../../outside.txt" << "outside.txt";
        QTest::newRow("absolute") << "/tmp/abs.txt" << "abs.txt";
        QTest::newRow("backslashes") << "..\\..\\win.txt" << "win.txt";
        QTest::newRow("nothing usable") << ".." << "";
    }
    void hostileNamesStayInside()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir chosen;
        const QString inner = chosen.path() + "/inner";
        QVERIFY(QDir().mkpath(inner));
        const QString path = writeFileInFolder(inner, name, "data");
        QCOMPARE(path.isEmpty(), written.isEmpty());
        if (!written.isEmpty())
            QCOMPARE(path, QFileInfo(inner).canonicalFilePath() + "/" + written);
        QCOMPARE(QDir(chosen.path()).entryList(QDir::Files).size(), 0);
        const QString priv = privateSubDir("hostile");
        const QString p2 = writePrivateFile(priv, name, "data");
        if (!written.isEmpty())
            QCOMPARE(p2, priv + "/" + written);
        QCOMPARE(QDir(privateTempDir()).entryList(QDir::Files).size(), 0);
    }

    void linkInPlaceIsNotFollowed()
    {
        QTemporaryDir outside;
        const QString victim = outside.path() + "/victim.txt";
        { QFile v(victim); QVERIFY(v.open(QIODevice::WriteOnly)); v.write("keep"); }
        const QString sub = privateSubDir("links");
        QVERIFY(QFile::link(victim, sub + "/copy.txt"));
        QVERIFY(!writePrivateFile(sub, "copy.txt", "new").isEmpty());
        QFile v(victim);
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("keep"));
    }

    void sweepRefusesEmptyAndOutside()
    {
        QTemporaryDir outside;
        const QString keep = outside.path() + "/keep.txt";
        { QFile k(keep); QVERIFY(k.open(QIODevice::WriteOnly)); }
        QVERIFY(!deleteFilesRecursive(QString()));
        QVERIFY(!deleteFilesRecursive("   "));
        QVERIFY(!deleteFilesRecursive(outside.path()));
        QVERIFY(!deleteFilesRecursive(privateTempDir() + "/../.."));
        QVERIFY(QFile::exists(keep));

        // Inside: every file in the folder and below goes, folders stay, links are removed
        // without touching what they point to.
        const QString sub = privateSubDir("sweep");
        QVERIFY(QDir().mkpath(sub + "/deeper"));
        QVERIFY(!writePrivateFile(sub, "a.txt", "a").isEmpty());
        QVERIFY(!writePrivateFile(sub + "/deeper", "b.bin", "b").isEmpty());
        QVERIFY(QFile::link(outside.path(), sub + "/to-outside"));
        QVERIFY(deleteFilesRecursive(sub, "*.*"));
        QVERIFY(!QFile::exists(sub + "/a.txt"));
        QVERIFY(!QFile::exists(sub + "/deeper/b.bin"));
        QVERIFY(QDir(sub + "/deeper").exists());
        QVERIFY(QFile::exists(keep));
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "test_private_files.moc"
