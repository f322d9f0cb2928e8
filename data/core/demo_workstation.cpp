/*
 * Sets up a user's workstation: it chooses where local data lives, tells whether setup.ini already
 * names a database, and writes setup.ini together with the user value LocalDataPath. On a first
 * start, makeDemoWorkstation builds a demo database with the embedded engine under a .part name
 * and renames it only when it is complete. It then calls writeWorkstationSettings, and failures
 * are thrown as client fb::Error values.
 */
#include "demo_workstation.h"

#include "fb/fb_error.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv::data {

namespace {
const QString kBaseSetting = QStringLiteral("BaseSetting");
const QString kDataBasePath = QStringLiteral("DataBasePath");
const QString kLocalDataPath = QStringLiteral("LocalDataPath");

// Parameters for the embedded engine: a plain file path and the user SYSDBA, with no server and no
// password set.
fb::ConnectParams embedded(const QString &path)
{
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    return p;
}
} // namespace

QString defaultLocalDataFolder()
{
    // XDG_DATA_HOME is used when set and non-empty, otherwise ~/.local/share; for example, a home
    // of /home/a gives /home/a/.local/share/korvest.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(home).filePath(QStringLiteral("korvest"));
}

QString firstStartFolder()
{
    const QString local = platform::readUserValue(kLocalDataPath);
    return local.isEmpty() ? defaultLocalDataFolder() : local;
}

bool hasWorkstationSettings()
{
    const QString local = platform::readUserValue(kLocalDataPath);
    if (local.isEmpty())
        return false;
    const platform::IniFile ini(WorkstationSettings::setupIniPath(local));
    // A setup.ini whose DataBasePath is blank or only spaces counts as having no settings.
    return !ini.readString(kBaseSetting, kDataBasePath).trimmed().isEmpty();
}

bool writeWorkstationSettings(const QString &folder, const QString &server, const QString &databasePath)
{
    // Made absolute, so the folder stored as LocalDataPath does not depend on the current
    // directory.
    const QString dir = QFileInfo(folder).absoluteFilePath();
    if (!QDir().mkpath(dir))
        return false;
    platform::IniFile ini(WorkstationSettings::setupIniPath(dir));
    if (!ini.writeString(kBaseSetting, QStringLiteral("Server"), server) ||
        !ini.writeString(kBaseSetting, kDataBasePath, databasePath))
        return false;
    if (!platform::writeUserValue(kLocalDataPath, dir))
        return false;
    // Its result is not checked; only the ini writes and the user-value write decide the return
    // value.
    installReports(dir);
    return true;
}

QString makeDemoWorkstation(const QString &folder, int documents, const ProgressLog &log)
{
    const QString dir = QFileInfo(folder).absoluteFilePath();
    const QString path = QDir(dir).filePath(QStringLiteral("demo.fdb"));
    // An existing demo.fdb is kept as it is, and only the settings are rewritten.
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(dir))
            throw fb::Error::client(QStringLiteral("Не удалось создать папку %1").arg(dir));
        // Made under another name and renamed when complete: an interrupted first start
        // leaves no database that looks finished.
        const QString part = path + QStringLiteral(".part");
        // Removes a leftover .part from an interrupted start before creating the database again.
        QFile::remove(part);
        {
            fb::Attachment att;
            createDatabase(embedded(part), log);
            att.attach(embedded(part));
            fillDemoData(att, documents, 1, log);
            att.detach();
        }
        // Owner read and write only; the result is not checked.
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!QFile::rename(part, path))
            throw fb::Error::client(QStringLiteral("Не удалось переименовать %1 в %2").arg(part, path));
    }
    // The server is written empty, so the settings point at the embedded file path.
    if (!writeWorkstationSettings(dir, QString(), path))
        throw fb::Error::client(QStringLiteral("Не удалось записать настройки рабочего места в %1").arg(dir));
    return path;
}

} // namespace kv::data
