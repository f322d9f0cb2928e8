#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kv::platform {
namespace {

const QString kFolder = QStringLiteral("Vestrel_Lite");

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(0));
}

// Relative entries are ignored, as the base directory rules say.
QString absoluteOrEmpty(const QString &path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

QString readValue(const QString &dir, const QString &name)
{
    QFile file(dir + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

bool writeValue(const QString &dir, const QString &name, const QString &value)
{
    if (!isPlainName(name) || dir.isEmpty() || !QDir().mkpath(dir))
        return false;
    QSaveFile file(dir + u'/' + name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(value.toUtf8() + '\n');
    return file.commit();
}

} // namespace

QStringList machineValueDirs()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("XDG_CONFIG_DIRS");
    for (const QString &entry : env.split(u':', Qt::SkipEmptyParts)) {
        const QString base = absoluteOrEmpty(entry);
        if (!base.isEmpty())
            dirs.append(base + u'/' + kFolder);
    }
    if (dirs.isEmpty())
        dirs.append(QStringLiteral("/etc/xdg/") + kFolder);
    return dirs;
}

QString userValueDir()
{
    QString base = absoluteOrEmpty(qEnvironmentVariable("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + u'/' + kFolder;
}

QString readMachineValue(const QString &name)
{
    if (!isPlainName(name))
        return {};
    for (const QString &dir : machineValueDirs()) {
        if (QFile::exists(dir + u'/' + name))
            return readValue(dir, name);
    }
    return {};
}

QString readUserValue(const QString &name)
{
    return isPlainName(name) ? readValue(userValueDir(), name) : QString();
}

bool writeMachineValue(const QString &name, const QString &value)
{
    return writeValue(machineValueDirs().constFirst(), name, value);
}

bool writeUserValue(const QString &name, const QString &value)
{
    return writeValue(userValueDir(), name, value);
}

} // namespace kv::platform
