#include "safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv::platform {

QString bareFileName(const QString &storedName)
{
    QString name = storedName;
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // "C:name" names a file in the current folder of drive C.
    if (name.size() >= 2 && name.at(1) == u':')
        name = name.mid(2);
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c == u':' || c.unicode() == 0x7f)
            return {};
    // Windows drops trailing dots and spaces: "..", ". ." and "" all name no file.
    QString trimmed = name;
    while (!trimmed.isEmpty() && (trimmed.back() == u'.' || trimmed.back() == u' '))
        trimmed.chop(1);
    if (trimmed.trimmed().isEmpty())
        return {};
    // Device names of Windows open the device, not a file, whatever the extension.
    const QString stem = trimmed.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (devices.contains(stem) ||
        (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
         stem.at(3).isDigit()))
        return {};
    return trimmed.trimmed();
}

QString privateTempDir()
{
    const QString base = QDir::tempPath();
#ifdef Q_OS_UNIX
    const QString dirName = QStringLiteral("korvest-") + QString::number(::getuid());
#else
    const QString user = bareFileName(qEnvironmentVariable("USERNAME"));
    const QString dirName = QStringLiteral("korvest-") + (user.isEmpty() ? QStringLiteral("user") : user);
#endif
    const QString path = QDir(base).filePath(dirName);
    QDir dir(path);
    if (!dir.exists() && !QDir(base).mkdir(dirName))
        return {};
#ifdef Q_OS_UNIX
    // Ours alone: a folder someone else made under that name, or a link, is refused.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return {};
#else
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
    return path;
}

QString writeFileInto(const QString &folder, const QString &storedName, const QByteArray &bytes)
{
    const QString name = bareFileName(storedName);
    if (folder.isEmpty() || name.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(name);
    // The written path lies directly in the folder, whatever the name held.
    if (QFileInfo(path).absoluteDir().absolutePath() != QDir(folder).absolutePath())
        return {};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    if (file.write(bytes) != bytes.size() || !file.commit())
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace kv::platform
