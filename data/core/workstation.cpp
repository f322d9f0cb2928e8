#include "workstation.h"

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

StartupCredentials StartupCredentials::load()
{
    StartupCredentials c;
    const QByteArray env = qgetenv("ISC_PASSWORD");
    if (!env.isEmpty()) {
        c.password = QString::fromUtf8(env);
        return c;
    }
    for (const QString &dir : platform::machineValueDirs()) {
        const QString path = QDir(dir).filePath(QStringLiteral("credentials"));
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 || st.st_uid != ::getuid()) {
            c.problem = QStringLiteral("файл %1 доступен не только владельцу; пароль из него не взят").arg(path);
            return c;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            c.problem = f.errorString();
            return c;
        }
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (QByteArray line : lines) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            if (line.startsWith("user="))
                c.user = QString::fromUtf8(line.mid(5)).trimmed();
            else if (line.startsWith("password="))
                c.password = QString::fromUtf8(line.mid(9));
            else if (!line.contains('='))
                c.password = QString::fromUtf8(line);
        }
        return c;
    }
    return c;
}

void ensurePrivateLockFolder()
{
    if (!qgetenv("FIREBIRD_LOCK").isEmpty())
        return;
    const QString runtime = platform::SingleInstance::runtimeDir();
    if (runtime.isEmpty())
        return;
    const QString lock = QDir(runtime).filePath(QStringLiteral("korvest-firebird"));
    QDir().mkpath(lock);
    ::chmod(QFile::encodeName(lock).constData(), 0700);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

} // namespace kv::data
