#include "workstation.h"

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::data {

using platform::IniFile;

namespace {
QString g_serverOverride;
QString g_pathOverride;
} // namespace

void WorkstationSettings::overrideConnection(const QString &server, const QString &dataBasePath)
{
    g_serverOverride = server;
    g_pathOverride = dataBasePath;
}

WorkstationSettings WorkstationSettings::load()
{
    WorkstationSettings s;
    s.dataPath = platform::readMachineValue(QStringLiteral("DataPath"));
    s.runPath = platform::readMachineValue(QStringLiteral("RunPath"));
    s.localDataPath = platform::readUserValue(QStringLiteral("LocalDataPath"));
    const IniFile ini(s.setupIniPath());
    s.server = ini.readString(QStringLiteral("BaseSetting"), QStringLiteral("Server"), s.server);
    s.dataBasePath = ini.readString(QStringLiteral("BaseSetting"), QStringLiteral("DataBasePath"), s.dataBasePath);
    s.recordLimit = ini.readInteger(QStringLiteral("BaseSetting"), QStringLiteral("RecordLimit"), s.recordLimit);
    s.sema = ini.readString(QStringLiteral("Programm"), QStringLiteral("Sema"), s.sema);
    if (!g_serverOverride.isNull())
        s.server = g_serverOverride;
    if (!g_pathOverride.isNull())
        s.dataBasePath = g_pathOverride;
    return s;
}

QString WorkstationSettings::setupIniPath(const QString &localDataPath)
{
    return QDir(localDataPath.isEmpty() ? QStringLiteral(".") : localDataPath).filePath(QStringLiteral("setup.ini"));
}

QString WorkstationSettings::databaseName(const QString &server, const QString &path)
{
    if (server.trimmed().isEmpty())
        return path;
    return server + u':' + path;
}

QString StartupCredentials::credentialsFilePath()
{
    const QStringList dirs = platform::machineValueDirs();
    return dirs.isEmpty() ? QString() : QDir(dirs.first()).filePath(QStringLiteral("credentials"));
}

namespace {

// The credentials file at path, refused unless it and its folder are the user's alone.
// Returns false when there is no file; *problem says why an existing file was refused.
// The line key=... gives the value; for the key "password" a line without '=' does too.
bool readCredentialsFile(const QString &path, const QByteArray &key, QString *password, QString *problem)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(file.constData(), &st) != 0)
        return false;
    const uid_t uid = ::getuid();
    const auto refuse = [&](const QString &why) {
        *problem = QStringLiteral("Файл пароля администратора %1 не принят: %2").arg(path, why);
        return true;
    };
    if (S_ISLNK(st.st_mode))
        return refuse(QStringLiteral("это символическая ссылка"));
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat dir {};
    if (::lstat(folder.constData(), &dir) != 0 || !S_ISDIR(dir.st_mode))
        return refuse(QStringLiteral("его папка не является обычной папкой"));
    if ((dir.st_uid != uid && dir.st_uid != 0) || (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refuse(QStringLiteral("в его папку могут писать другие пользователи"));

    // O_NOFOLLOW and fstat: the file checked is the file read.
    const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(f.errorString());
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(QStringLiteral("это не обычный файл"));
    if (st.st_uid != uid)
        return refuse(QStringLiteral("он принадлежит другому пользователю"));
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return refuse(QStringLiteral("он доступен не только владельцу (нужно chmod 600)"));

    const QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith(key + '='))
            *password = QString::fromUtf8(line.mid(key.size() + 1));
        else if (key == "password" && !line.contains('='))
            *password = QString::fromUtf8(line);
    }
    return true;
}

} // namespace

StartupCredentials StartupCredentials::load()
{
    // The environment's password, once read, lives only in this process.
    static QString fromEnvironment;
    StartupCredentials c;
    const QByteArray env = qgetenv("ISC_PASSWORD");
    if (!env.isEmpty()) {
        fromEnvironment = QString::fromUtf8(env);
        qunsetenv("ISC_PASSWORD");
    }
    if (!fromEnvironment.isEmpty()) {
        c.password = fromEnvironment;
        return c;
    }
    for (const QString &dir : platform::machineValueDirs()) {
        if (readCredentialsFile(QDir(dir).filePath(QStringLiteral("credentials")), "password", &c.password, &c.problem))
            break;
    }
    if (!c.problem.isEmpty()) {
        c.password.clear();
        qWarning("%s", qPrintable(c.problem));
    }
    return c;
}

QString credentialsFileValue(const QByteArray &key, QString *problem)
{
    QString value, why;
    for (const QString &dir : platform::machineValueDirs()) {
        if (readCredentialsFile(QDir(dir).filePath(QStringLiteral("credentials")), key, &value, &why))
            break;
    }
    if (!why.isEmpty()) {
        qWarning("%s", qPrintable(why));
        value.clear();
    }
    if (problem)
        *problem = why;
    return value;
}

void ensurePrivateLockFolder()
{
    if (!qgetenv("FIREBIRD_LOCK").isEmpty())
        return;
    // The same folder however the program was started, as the single-instance lock's:
    // every copy of the engine of this user shares its lock files.
    const QString own = platform::SingleInstance::lockDir();
    if (own.isEmpty())
        return;
    const QString lock = QDir(own).filePath(QStringLiteral("firebird"));
    QDir().mkpath(lock);
    ::chmod(QFile::encodeName(lock).constData(), 0700);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

} // namespace kv::data
