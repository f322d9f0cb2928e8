// Installation values as files under temporary XDG folders: missing values read empty,
// the machine folders are searched in order, and names cannot leave the folder.
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::platform;
using namespace Qt::StringLiterals;

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void folders();
    void missingValuesReadEmpty();
    void writeThenRead();
    void fileContent_data();
    void fileContent();
    void machineFoldersInOrder();
    void namesStayInTheFolder_data();
    void namesStayInTheFolder();
    void defaultFolders();

private:
    QString userDir() const { return m_root.filePath(u"home/Vestrel_Lite"_s); }
    QString sysDir(int n) const { return m_root.filePath(u"sys%1/Vestrel_Lite"_s.arg(n)); }
    QTemporaryDir m_root;
};

void TestRegistry::initTestCase()
{
    QVERIFY(m_root.isValid());
    qputenv("XDG_CONFIG_HOME", m_root.filePath(u"home"_s).toUtf8());
    // A relative entry is not a base folder and is skipped.
    qputenv("XDG_CONFIG_DIRS", (m_root.filePath(u"sys1"_s) + u":relative/dir::"_s + m_root.filePath(u"sys2"_s)).toUtf8());
}

void TestRegistry::init()
{
    for (const QString &dir : {userDir(), sysDir(1), sysDir(2)})
        QVERIFY(QDir(dir).removeRecursively());
}

void TestRegistry::folders()
{
    QCOMPARE(userValueDir(), userDir());
    QCOMPARE(machineValueDirs(), (QStringList{sysDir(1), sysDir(2)}));
}

void TestRegistry::missingValuesReadEmpty()
{
    QCOMPARE(readUserValue(u"LocalDataPath"_s), QString());
    QCOMPARE(readMachineValue(u"DataPath"_s), QString());
    QVERIFY(QDir().mkpath(userDir())); // folder there, value not
    QCOMPARE(readUserValue(u"LocalDataPath"_s), QString());
}

void TestRegistry::writeThenRead()
{
    const QString local = u"/home/u/Корвест данные"_s;
    QVERIFY(writeUserValue(u"LocalDataPath"_s, local));
    QCOMPARE(readUserValue(u"LocalDataPath"_s), local);
    QFile f(userDir() + u"/LocalDataPath"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), local.toUtf8() + '\n');

    QVERIFY(writeMachineValue(u"RunPath"_s, u"/opt/korvest"_s));
    QVERIFY(QFile::exists(sysDir(1) + u"/RunPath"_s));
    QCOMPARE(readMachineValue(u"RunPath"_s), u"/opt/korvest"_s);
    // Machine and user values are apart.
    QCOMPARE(readUserValue(u"RunPath"_s), QString());
}

void TestRegistry::fileContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("value");
    QTest::newRow("line feed") << QByteArray("/opt/kv\n") << u"/opt/kv"_s;
    QTest::newRow("CR LF") << QByteArray("/opt/kv\r\n") << u"/opt/kv"_s;
    QTest::newRow("several") << QByteArray("/opt/kv\n\n") << u"/opt/kv"_s;
    QTest::newRow("none") << QByteArray("/opt/kv") << u"/opt/kv"_s;
    QTest::newRow("blanks are part of it") << QByteArray(" /opt/kv \n") << u" /opt/kv "_s;
    QTest::newRow("UTF-8") << QByteArray("/srv/\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5\n") << u"/srv/Данные"_s;
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestRegistry::fileContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, value);
    writeBytes(userDir() + u"/LocalDataPath"_s, bytes);
    writeBytes(sysDir(1) + u"/DataPath"_s, bytes);
    QCOMPARE(readUserValue(u"LocalDataPath"_s), value);
    QCOMPARE(readMachineValue(u"DataPath"_s), value);
}

void TestRegistry::machineFoldersInOrder()
{
    writeBytes(sysDir(2) + u"/DataPath"_s, "/second\n");
    QCOMPARE(readMachineValue(u"DataPath"_s), u"/second"_s);
    writeBytes(sysDir(1) + u"/DataPath"_s, "/first\n");
    QCOMPARE(readMachineValue(u"DataPath"_s), u"/first"_s);
}

void TestRegistry::namesStayInTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("parent") << u"../Secret"_s;
    QTest::newRow("slash") << u"sub/Secret"_s;
    QTest::newRow("absolute") << u"/etc/hostname"_s;
}

void TestRegistry::namesStayInTheFolder()
{
    QFETCH(QString, name);
    writeBytes(m_root.filePath(u"home/Secret"_s), "leaked\n");
    writeBytes(userDir() + u"/sub/Secret"_s, "leaked\n");
    QCOMPARE(readUserValue(name), QString());
    QCOMPARE(readMachineValue(name), QString());
    QVERIFY(!writeUserValue(name, u"x"_s));
    QVERIFY(!writeMachineValue(name, u"x"_s));
}

void TestRegistry::defaultFolders()
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("HOME", m_root.filePath(u"fakehome"_s).toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_DIRS", "");
    const QString user = userValueDir();
    const QStringList machine = machineValueDirs();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", configHome);
    qputenv("XDG_CONFIG_DIRS", configDirs);
    QCOMPARE(user, m_root.filePath(u"fakehome/.config/Vestrel_Lite"_s));
    QCOMPARE(machine, QStringList{u"/etc/xdg/Vestrel_Lite"_s});
}

QTEST_APPLESS_MAIN(TestRegistry)
#include "test_registry.moc"
