/*
 * Runs a private Dovecot IMAP server for tests. start writes a passwd file, a config and, for TLS,
 * a self-signed certificate into m_dir, then forks dovecot in the foreground and polls until its
 * loopback ports accept connections. m_pid links start, stop and the destructor: stop terminates
 * the child and clears m_pid, so a repeated call does nothing. On failure start returns false with
 * the reason in m_error. m_port, m_tlsPort and m_caFile are set anew on each start.
 */
#include "mail_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

namespace {

// Binds to port 0, since the zero-initialized address leaves sin_port at 0, so the kernel picks a
// free loopback port. The function reads that port back and closes the socket, leaving the number
// for dovecot to bind.
int freeLoopbackPort()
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

// A successful connect means something already accepts on the port, which is how start knows
// dovecot is ready.
bool listening(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

PrivateMailServer::PrivateMailServer()
{
    // A fresh random 32-bit number in hex per server, so each instance has its own password, for
    // example "mail-1a2b3c4d".
    m_password = QStringLiteral("mail-%1").arg(QRandomGenerator::global()->generate(), 0, 16);
}

PrivateMailServer::~PrivateMailServer()
{
    stop();
}

bool PrivateMailServer::start(bool tls)
{
    const QString bin = QStringLiteral("/usr/sbin/dovecot");
    if (!QFile::exists(bin)) {
        m_error = QStringLiteral("dovecot is not installed");
        return false;
    }
    const QString r = m_dir.path();
    for (const char *d : {"run", "state", "mail"})
        QDir(r).mkpath(QString::fromLatin1(d));
    // Dovecot's login processes never run as root: a root test gives the server "nobody".
    const bool root = ::geteuid() == 0;
    // A non-root run uses its own account, so the maildir and the processes share one owner
    // without any chown.
    const passwd *pw = root ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    if (!pw) {
        m_error = QStringLiteral("no account for the server's processes");
        return false;
    }
    const group *gr = ::getgrgid(pw->pw_gid);
    const QString user = QString::fromLocal8Bit(pw->pw_name);
    // When the gid has no group entry, the user name is used as the group name.
    const QString groupName = gr ? QString::fromLocal8Bit(gr->gr_name) : user;
    if (root) {
        ::chmod(QFile::encodeName(r).constData(), 0755);
        if (::chown(QFile::encodeName(r + "/mail").constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_error = QStringLiteral("cannot give the maildir to the server's account");
            return false;
        }
    }
    m_port = freeLoopbackPort();
    m_tlsPort = 0;
    m_caFile.clear();
    QString ssl = QStringLiteral("ssl = no\n");
    if (tls) {
        m_tlsPort = freeLoopbackPort();
        const QString cert = r + "/cert.pem", key = r + "/key.pem";
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl could not make a certificate: ") +
                      QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        if (root)
            ::chmod(QFile::encodeName(key).constData(), 0644);
        m_caFile = cert;
        ssl = QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n").arg(cert, key);
    }
    // The passwd-file line reads user:{PLAIN}password:uid:gid::home::, with the home directory at
    // r/mail/user.
    const QString passwdLine = QStringLiteral("%1:{PLAIN}%2:%3:%4::%5/mail/%1::\n")
                                   .arg(this->user(), m_password)
                                   .arg(pw->pw_uid)
                                   .arg(pw->pw_gid)
                                   .arg(r);
    // %1 to %4 are filled by one arg call, then the ports and the imaps ssl line. Dovecot's own %u
    // is not a numbered marker, so QString::arg leaves it for dovecot. Without TLS the imaps
    // listener gets port 0.
    const QString conf =
        QStringLiteral("base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n"
                       "protocols = imap\nlisten = 127.0.0.1\n%2disable_plaintext_auth = no\n"
                       "auth_mechanisms = plain login\n"
                       "default_internal_user = %3\ndefault_internal_group = %4\ndefault_login_user = %3\n"
                       "first_valid_uid = 0\nfirst_valid_gid = 0\n"
                       "mail_location = maildir:%1/mail/%u\nmail_fsync = never\n"
                       "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/passwd\n}\n"
                       "userdb {\n  driver = passwd-file\n  args = username_format=%u %1/passwd\n}\n"
                       "service imap-login {\n  chroot =\n"
                       "  inet_listener imap {\n    address = 127.0.0.1\n    port = %5\n  }\n"
                       "  inet_listener imaps {\n    address = 127.0.0.1\n    port = %6\n%7  }\n}\n"
                       "service anvil {\n  chroot =\n}\n"
                       "service auth {\n  user = %3\n}\nservice auth-worker {\n  user = %3\n}\n")
            .arg(r, ssl, user, groupName)
            .arg(m_port)
            .arg(m_tlsPort)
            .arg(tls ? QStringLiteral("    ssl = yes\n") : QString());
    if (!writeFile(r + "/passwd", passwdLine.toUtf8()) || !writeFile(r + "/dovecot.conf", conf.toUtf8())) {
        m_error = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    const QByteArray confPath = QFile::encodeName(r + "/dovecot.conf");
    // The child starts its own session, asks for SIGTERM when the parent dies, and replaces itself
    // with dovecot -F, which stays in the foreground so its pid stays the server's. 127 marks a
    // failed exec.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        // A test that crashes must not leave its server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::execl("/usr/sbin/dovecot", "dovecot", "-F", "-c", confPath.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    m_pid = pid;
    // Polls up to 200 times at 25 ms, about 5 s in all. If the child has already exited, its log
    // becomes the error.
    for (int i = 0; i < 200; ++i) {
        if (listening(m_port) && (!tls || listening(m_tlsPort)))
            return true;
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            m_pid = 0;
            QFile log(r + "/dovecot.log");
            log.open(QIODevice::ReadOnly);
            m_error = QStringLiteral("dovecot ended at once: ") + QString::fromLocal8Bit(log.readAll());
            return false;
        }
        QThread::msleep(25);
    }
    m_error = QStringLiteral("dovecot did not listen");
    // On a timeout the server that is still running is stopped before start returns false.
    stop();
    return false;
}

void PrivateMailServer::stop()
{
    // SIGTERM first, then up to 100 waits of 50 ms, about 5 s. After that, SIGKILL and a blocking
    // wait, so the child is always reaped and m_pid ends at 0.
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    int st = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_t(m_pid), &st, WNOHANG) == m_pid) {
            m_pid = 0;
            return;
        }
        QThread::msleep(50);
    }
    ::kill(pid_t(m_pid), SIGKILL);
    ::waitpid(pid_t(m_pid), &st, 0);
    m_pid = 0;
}

} // namespace kvtest
