/*
 * Sets up a private environment for each test process, builds test databases and runs a private
 * Firebird server on loopback. TestEnv points the config, runtime and lock variables at its
 * temporary folder. templateDatabase creates one schema database per process, and freshDatabase
 * copies it under a new name for each call. PrivateServer::start builds a server root in its own
 * temporary folder and writes a firebird.conf with a free port. It then creates the security
 * database and a SYSDBA with a random password through isql, and calls launch. launch forks the
 * server and polls the port until it answers; stop ends the server by its process id, and restart
 * reuses the same root, port and users.
 */
#include "test_support.h"

#include "core/schema.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

// Each variable is set in this process's environment, so only code that reads it afterwards sees
// the temporary folders, including child processes started later.
TestEnv::TestEnv()
{
    const QString r = m_dir.path();
    for (const char *d : {"config", "xdg", "runtime", "lock", "local"})
        QDir().mkpath(r + "/" + d);
    // The XDG base directory rules ask that the runtime folder be open to its owner alone.
    QFile::setPermissions(r + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (r + "/config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (r + "/xdg").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (r + "/runtime").toUtf8());
    // The single-instance lock folder shares the runtime folder rather than having its own.
    qputenv("KORVEST_LOCK_DIR", (r + "/runtime").toUtf8());
    qputenv("FIREBIRD_LOCK", (r + "/lock").toUtf8());
    qputenv("XDG_DATA_HOME", (r + "/data").toUtf8());
    // Removed so that a password set in the calling shell does not reach connections the tests
    // make.
    qunsetenv("ISC_PASSWORD");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Truncate replaces any earlier setup.ini. extra is appended verbatim after DataBasePath, so it
// must bring its own line breaks and section headers. For example, writeSetup("", "/t/grid.fdb")
// gives an empty Server= line.
void TestEnv::writeSetup(const QString &server, const QString &dataBasePath, const QString &extra) const
{
    QFile f(localData() + "/setup.ini");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QString("[BaseSetting]\nServer=%1\nDataBasePath=%2\n%3").arg(server, dataBasePath, extra).toUtf8());
    kv::platform::writeUserValue("LocalDataPath", localData());
}

kv::fb::ConnectParams embedded(const QString &path)
{
    // The database is the bare file path with no host prefix, and the user is SYSDBA with no
    // password.
    kv::fb::ConnectParams p;
    p.database = path;
    p.user = "SYSDBA";
    return p;
}

QString templateDatabase()
{
    // Both statics live until the process exits, so the template is built on the first call only
    // and its folder stays for every later copy.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString p = dir.path() + "/template.fdb";
        kv::data::createDatabase(embedded(p));
        // path is set only after createDatabase returns, so an empty path still means "not built
        // yet" on the next call.
        path = p;
    }
    return path;
}

QString freshDatabase(const QString &dir)
{
    static int n = 0;
    const QString src = templateDatabase();
    // For example, the third call in process 4242 gives dir + "/db-4242-3.fdb"; the pid keeps
    // parallel test processes apart in a shared folder.
    const QString dst = QString("%1/db-%2-%3.fdb").arg(dir).arg(::getpid()).arg(++n);
    // QFile::copy does not overwrite an existing file, so a stale copy is removed first.
    QFile::remove(dst);
    if (!QFile::copy(src, dst))
        qFatal("cannot copy the template database to %s", qPrintable(dst));
    QFile::setPermissions(dst, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return dst;
}

// ---------------------------------------------------------------------------

namespace {
// Binding to port 0 lets the kernel choose a free port, and getsockname reads it back. The socket
// is closed so that the server can bind the number that is returned.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// A connect that succeeds means something already listens on the port; launch uses this as the
// sign that the server is ready.
bool portOpen(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}
} // namespace

PrivateServer::PrivateServer()
{
    // 64 random bits written in base 36, which gives at most 13 digits and lowercase letters.
    m_password = QString::number(QRandomGenerator::system()->generate64(), 36);
}

PrivateServer::~PrivateServer() { stop(); }

// The steps run in order: root, config, security database, then launch. Any failure leaves m_error
// set and no process running.
bool PrivateServer::start()
{
    const QString lib = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
    const QString bin = "/usr/sbin/firebird";
    if (!QFile::exists(bin)) {
        m_error = "no server binary " + bin;
        return false;
    }
    const QString r = m_dir.path();
    QDir().mkpath(r + "/intl");
    QDir().mkpath(r + "/lock");
    // Links keep the root small: plugins, libraries and messages are read from the installed
    // server.
    for (const char *x : {"plugins", "lib", "UDF", "firebird.msg", "plugins.conf"})
        QFile::link(lib + "/" + x, r + "/" + x);
    // A linked intl/ folder loses the character sets: copy it.
    QFile::copy(lib + "/intl/libfbintl.so", r + "/intl/libfbintl.so");
    QFile::copy(lib + "/intl/fbintl.conf", r + "/intl/fbintl.conf");
    // The port is chosen once here and kept by restart.
    m_port = freePort();
    QFile conf(r + "/firebird.conf");
    conf.open(QIODevice::WriteOnly);
    conf.write(QString("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2/security3.fdb\n"
                       "UdfAccess = None\nServerMode = Super\n")
                   .arg(m_port)
                   .arg(r)
                   .toUtf8());
    conf.close();

    // FIREBIRD makes isql read the private root's firebird.conf and security database path.
    // ISC_USER and ISC_PASSWORD are removed so that inherited credentials are not used.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", r);
    env.insert("FIREBIRD_LOCK", r + "/lock");
    env.remove("ISC_USER");
    env.remove("ISC_PASSWORD");
    QProcess isql;
    isql.setProcessEnvironment(env);
    isql.start("isql-fb", {"-q", "-user", "SYSDBA"});
    // Creates the security database named in firebird.conf and gives SYSDBA the generated
    // password. isql gets 30 s to finish and must exit with code 0.
    isql.write(QString("create database '%1/security3.fdb';\ncreate user SYSDBA password '%2';\ncommit;\n")
                   .arg(r, m_password)
                   .toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0) {
        m_error = "security database: " + QString::fromUtf8(isql.readAllStandardError());
        return false;
    }

    return launch();
}

// The security database stays in the root, so the same users and password work after restart.
bool PrivateServer::restart()
{
    stop();
    return launch();
}

// After the fork, the child takes the server's environment and image, and the parent waits for the
// port.
bool PrivateServer::launch()
{
    const QString bin = "/usr/sbin/firebird";
    const QString r = m_dir.path();
    const pid_t pid = ::fork();
    // In the child: _exit(127) is reached only when execl fails, and the parent's waitpid then
    // sees the child end.
    if (pid == 0) {
        ::setsid();
        // A test that crashes must not leave its server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::setenv("FIREBIRD", r.toUtf8().constData(), 1);
        ::setenv("FIREBIRD_LOCK", (r + "/lock").toUtf8().constData(), 1);
        ::execl(bin.toUtf8().constData(), "firebird", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    m_pid = pid;
    // Polls up to 200 times at 50 ms, about 10 s. An early exit is caught by waitpid, and a
    // timeout kills the process through stop.
    for (int i = 0; i < 200; ++i) {
        if (portOpen(m_port))
            return true;
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            m_pid = 0;
            m_error = "the server ended at once";
            return false;
        }
        QThread::msleep(50);
    }
    m_error = "the server did not listen";
    stop();
    return false;
}

// SIGTERM first, then up to 100 polls of 50 ms (about 5 s). If the server has not ended by then,
// it gets SIGKILL and a blocking waitpid, so no zombie stays.
void PrivateServer::stop()
{
    if (m_pid <= 0)
        return;
    ::kill(static_cast<pid_t>(m_pid), SIGTERM);
    int st = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(static_cast<pid_t>(m_pid), &st, WNOHANG) == m_pid) {
            m_pid = 0;
            return;
        }
        QThread::msleep(50);
    }
    ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(m_pid), &st, 0);
    m_pid = 0;
}

QString PrivateServer::databaseName(const QString &path) const
{
    return QString("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

kv::fb::ConnectParams PrivateServer::params(const QString &path, const QString &user, const QString &password,
                                            const QString &role) const
{
    kv::fb::ConnectParams p;
    p.database = databaseName(path);
    p.user = user;
    // The generated password is filled in only for SYSDBA in any letter case with no password
    // given. params(p, "sysdba") gets it, while params(p, "CLERK") keeps an empty password.
    p.password = password.isEmpty() && user.compare("SYSDBA", Qt::CaseInsensitive) == 0 ? m_password : password;
    p.role = role;
    return p;
}

} // namespace kvtest
