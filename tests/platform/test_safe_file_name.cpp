// Stored file names written into a folder: whatever a stored name holds, nothing is
// written outside the folder; the private temporary folder is the user's alone.
#include "platform/safe_file_name.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::platform;

class TestSafeFileName : public QObject {
    Q_OBJECT
private slots:
    void bareNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("bare");
        QTest::newRow("plain") << "Письмо.docx" << "Письмо.docx";
        QTest::newRow("posix parent") << "../x" << "x";
        QTest::newRow("windows parent") << "..\\x" << "x";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        QTest::newRow("nested climb") << "a/../../b" << "b";
        QTest::newRow("windows path") << "C:\\Temp\\scan 1.pdf" << "scan 1.pdf";
        QTest::newRow("drive relative") << "C:report.txt" << "report.txt";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("dot dot") << ".." << "";
        QTest::newRow("trailing separator") << "folder/" << "";
        QTest::newRow("trailing dots and spaces") << "a. ." << "a";
        QTest::newRow("dots and spaces only") << ". . ." << "";
        QTest::newRow("control character") << QString("a\nb") << "";
        QTest::newRow("stream name") << "a.txt:hidden" << "";
        QTest::newRow("device") << "NUL.txt" << "";
        QTest::newRow("device port") << "com1" << "";
        QTest::newRow("not a device") << "console.log" << "console.log";
    }
    void bareNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, bare);
        QCOMPARE(bareFileName(stored), bare);
    }

    // Hostile names either land directly in the target folder or are refused; the folder
    // around it stays untouched.
    void hostileNamesStayInTheFolder()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("target")));
        const QString target = QDir(root.path()).filePath(QStringLiteral("target"));
        const QStringList names = {QStringLiteral("../x"),      QStringLiteral("..\\x"), QStringLiteral("/etc/passwd"),
                                   QStringLiteral("a/../../b"), QString(),               QStringLiteral("."),
                                   QStringLiteral(".."),        QStringLiteral("../../../../tmp/escape")};
        for (const QString &name : names) {
            const QString written = writeFileInto(target, name, QByteArray("data"));
            if (written.isEmpty())
                continue;
            QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(target).absoluteFilePath());
            QCOMPARE(QFileInfo(written).fileName(), bareFileName(name));
        }
        // Only the target folder and the files in it exist under the root.
        QStringList outside;
        QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            if (fi.absoluteFilePath() != QFileInfo(target).absoluteFilePath() &&
                fi.absolutePath() != QFileInfo(target).absoluteFilePath())
                outside << fi.absoluteFilePath();
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u',')));
        QCOMPARE(QDir(target).entryList(QDir::Files), QStringList({QStringLiteral("b"), QStringLiteral("escape"),
                                                                   QStringLiteral("passwd"), QStringLiteral("x")}));
    }

    void replacesAnExistingFile()
    {
        QTemporaryDir dir;
        QVERIFY(!writeFileInto(dir.path(), QStringLiteral("a.txt"), QByteArray("first")).isEmpty());
        const QString path = writeFileInto(dir.path(), QStringLiteral("sub/a.txt"), QByteArray("second"));
        QCOMPARE(path, QDir(dir.path()).filePath(QStringLiteral("a.txt")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("second"));
    }

    void privateFolderIsTheUsers()
    {
        const QString dir = privateTempDir();
        QVERIFY(!dir.isEmpty());
        QCOMPARE(privateTempDir(), dir);
        QCOMPARE(QFileInfo(dir).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        const QString file = writeFileInto(dir, QStringLiteral("../../copy.txt"), QByteArray("x"));
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(dir).absoluteFilePath());
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QFile::remove(file);
    }
};

QTEST_GUILESS_MAIN(TestSafeFileName)
#include "test_safe_file_name.moc"
