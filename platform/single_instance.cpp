#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {
namespace {

// Every ASCII byte but letters, digits, '-' and '_' is percent-encoded ('/', '.', '%'
// included), so the file stays in the folder and different names never share a file.
QString fileNamePart(const QString &name)
{
    QByteArray out;
    for (const char c : name.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '-' || u == '_')
            out.append(c);
        else
            out.append('%').append(QByteArray::number(u, 16).rightJustified(2, '0').toUpper());
    }
    // File names are limited to 255 bytes.
    if (out.size() > 200)
        out = "sha1-" + QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromUtf8(out);
}

QString privateTmpDir()
{
    const uid_t uid = ::geteuid();
    const QByteArray path = "/tmp/korvest-" + QByteArray::number(uid);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else may have made the folder first: use it only if it is ours and private.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return {};
    return QString::fromLocal8Bit(path);
}

// The folder at path, made with mode 0700 when missing (its parents as needed), if it
// is a real folder owned by this user; access by others is taken away.
QString privateFolder(const QByteArray &path)
{
    const uid_t uid = ::geteuid();
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (errno != ENOENT || !QDir().mkpath(QFile::decodeName(path)))
            return {};
        ::chmod(path.constData(), 0700);
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return {};
    return QFile::decodeName(path);
}

void warn(const char *what, const QString &path)
{
    qWarning("Single-instance lock not taken (%s%s%s): the program runs without it", what,
             path.isEmpty() ? "" : ": ", qPrintable(path));
}

} // namespace

QString SingleInstance::runtimeDir()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(xdg) && QFileInfo(xdg).isDir())
        return QDir::cleanPath(xdg);
    return privateTmpDir();
}

QString SingleInstance::lockDir()
{
    const QByteArray chosen = qgetenv("KORVEST_LOCK_DIR");
    if (!chosen.isEmpty())
        return chosen.startsWith('/') ? privateFolder(chosen) : QString();
    const struct passwd *pw = ::getpwuid(::geteuid());
    if (!pw || !pw->pw_dir || pw->pw_dir[0] != '/')
        return {};
    return privateFolder(QByteArray(pw->pw_dir) + "/.local/state/korvest");
}

QString SingleInstance::lockPath(const QString &name)
{
    const QString dir = lockDir();
    if (dir.isEmpty())
        return {};
    return dir + QStringLiteral("/korvest-") + fileNamePart(name) + QStringLiteral(".lock");
}

bool SingleInstance::acquire(const QString &name)
{
    static QSet<QString> held; // locks this process already holds
    if (name.isEmpty())
        return true;
    const QString path = lockPath(name);
    if (path.isEmpty()) {
        warn("no usable lock folder", {});
        return true;
    }
    if (held.contains(path))
        return true;

    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        warn(std::strerror(errno), path);
        return true;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        // The descriptor stays open until the process ends; the kernel then drops the lock.
        held.insert(path);
        return true;
    }
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
        return false;
    warn(std::strerror(err), path);
    return true;
}

} // namespace kv::platform
