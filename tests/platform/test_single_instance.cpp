// The single-instance lock across real processes: this binary starts copies of itself
// that only try the lock ("--try NAME", exit 0 when taken, 3 when refused) or take it
// and wait to be killed ("--hold NAME"). The lock folder is a temporary one
// (KORVEST_LOCK_DIR) except where the user's own folder is the subject.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv::platform;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRefused = 3;

int runChild(const char *mode, const char *name)
{
    const bool taken = SingleInstance::acquire(QString::fromUtf8(name));
    if (std::strcmp(mode, "--try") == 0)
        return taken ? 0 : kRefused;
    std::puts(taken ? "held" : "refused");
    std::fflush(stdout);
    std::getchar(); // waits until killed
    return 0;
}

int tryInChild(const QString &name, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {u"--try"_s, name});
    if (!p.waitForFinished(10000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondProcessIsRefused();
    void freeAgainWhenTheHolderDies();
    void emptyNameNamesNothing();
    void lockFileNames_data();
    void lockFileNames();
    void privateFolderWithoutRuntimeDir();
    void sameLockFolderInEveryEnvironment();
    void lockFolderIsChecked();

private:
    QTemporaryDir m_runtime;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8()); // children inherit it
    qputenv("KORVEST_LOCK_DIR", m_runtime.path().toUtf8());
}

void TestSingleInstance::secondProcessIsRefused()
{
    QVERIFY(SingleInstance::acquire(u"Dolmar"_s));
    QVERIFY(SingleInstance::acquire(u"Dolmar"_s)); // this process holds it already
    QCOMPARE(tryInChild(u"Dolmar"_s), kRefused);
    QCOMPARE(tryInChild(u"Other"_s), 0);
    QCOMPARE(tryInChild(u"dolmar"_s), 0); // names are exact, as named objects are
    QVERIFY(QFileInfo::exists(SingleInstance::lockPath(u"Dolmar"_s)));
}

void TestSingleInstance::freeAgainWhenTheHolderDies()
{
    const QString name = u"Корвест 2"_s;
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {u"--hold"_s, name});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    QVERIFY(!SingleInstance::acquire(name));
    QCOMPARE(tryInChild(name), kRefused);

    holder.kill(); // no clean-up code runs: the kernel must drop the lock
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(SingleInstance::acquire(name));
    QCOMPARE(tryInChild(name), kRefused); // and now this process holds it
}

void TestSingleInstance::emptyNameNamesNothing()
{
    QVERIFY(SingleInstance::acquire(QString()));
    QCOMPARE(tryInChild(QString()), 0);
}

void TestSingleInstance::lockFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << u"Dolmar"_s << u"korvest-Dolmar.lock"_s;
    QTest::newRow("underscore") << u"a_b"_s << u"korvest-a_b.lock"_s;
    QTest::newRow("slash") << u"a/b"_s << u"korvest-a%2Fb.lock"_s;
    QTest::newRow("percent") << u"a%2Fb"_s << u"korvest-a%252Fb.lock"_s;
    QTest::newRow("parent") << u"../../etc/x"_s << u"korvest-%2E%2E%2F%2E%2E%2Fetc%2Fx.lock"_s;
    QTest::newRow("dot dot") << u".."_s << u"korvest-%2E%2E.lock"_s;
    QTest::newRow("Cyrillic and blank") << u"Корвест 2"_s << u"korvest-Корвест%202.lock"_s;
    const QString longName(300, u'x');
    QTest::newRow("too long") << longName
                              << u"korvest-sha1-%1.lock"_s.arg(QString::fromLatin1(
                                     QCryptographicHash::hash(longName.toUtf8(), QCryptographicHash::Sha1).toHex()));
}

void TestSingleInstance::lockFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    const QString path = SingleInstance::lockPath(name);
    QCOMPARE(path, m_runtime.path() + u'/' + fileName);
}

void TestSingleInstance::privateFolderWithoutRuntimeDir()
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString dir = SingleInstance::runtimeDir();
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    QCOMPARE(dir, u"/tmp/korvest-%1"_s.arg(::geteuid()));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(dir).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

// Started from a desktop session, from su, ssh or cron: the runtime folder and HOME
// differ or are missing, the lock folder does not, and a second copy is refused.
void TestSingleInstance::sameLockFolderInEveryEnvironment()
{
    const QByteArray chosen = qgetenv("KORVEST_LOCK_DIR");
    const QByteArray home = qgetenv("HOME");
    qunsetenv("KORVEST_LOCK_DIR");
    const struct passwd *pw = ::getpwuid(::geteuid());
    QVERIFY(pw && pw->pw_dir);
    const QString own = QString::fromLocal8Bit(pw->pw_dir) + u"/.local/state/korvest"_s;
    QTemporaryDir elsewhere;
    QStringList seen;
    for (const bool runtime : {true, false})
        for (const bool otherHome : {false, true}) {
            if (runtime)
                qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
            else
                qunsetenv("XDG_RUNTIME_DIR");
            qputenv("HOME", otherHome ? elsewhere.path().toUtf8() : home);
            seen << SingleInstance::lockDir();
        }
    qputenv("HOME", home);
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    QCOMPARE(seen, QStringList(4, own));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(own).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_mode & 0777, mode_t(0700));

    // A copy held from the desktop session refuses one started the way su or cron do.
    const QString name = u"test-%1"_s.arg(QCoreApplication::applicationPid());
    QVERIFY(SingleInstance::acquire(name));
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    bare.remove(u"XDG_RUNTIME_DIR"_s);
    bare.remove(u"KORVEST_LOCK_DIR"_s);
    bare.insert(u"HOME"_s, elsewhere.path());
    QCOMPARE(tryInChild(name, bare), kRefused);
    QFile::remove(SingleInstance::lockPath(name));
    qputenv("KORVEST_LOCK_DIR", chosen);
}

void TestSingleInstance::lockFolderIsChecked()
{
    QTemporaryDir base;
    // A folder others may enter is made private.
    const QString open = base.path() + u"/open"_s;
    QVERIFY(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    qputenv("KORVEST_LOCK_DIR", open.toUtf8());
    QCOMPARE(SingleInstance::lockDir(), open);
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(open).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    // A missing folder is made with its parents.
    const QString deep = base.path() + u"/a/b/locks"_s;
    qputenv("KORVEST_LOCK_DIR", deep.toUtf8());
    QCOMPARE(SingleInstance::lockDir(), deep);
    // A symbolic link, a file and a relative path are refused.
    const QString link = base.path() + u"/link"_s;
    QVERIFY(QFile::link(open, link));
    const QString file = base.path() + u"/file"_s;
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QString &bad : {link, file, u"relative/locks"_s}) {
        qputenv("KORVEST_LOCK_DIR", bad.toUtf8());
        QCOMPARE(SingleInstance::lockDir(), QString());
        QCOMPARE(SingleInstance::lockPath(u"Dolmar"_s), QString());
    }
    qputenv("KORVEST_LOCK_DIR", m_runtime.path().toUtf8());
}

int main(int argc, char **argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "--try") == 0 || std::strcmp(argv[1], "--hold") == 0))
        return runChild(argv[1], argv[2]);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_single_instance.moc"
