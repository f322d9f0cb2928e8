#include "platform/private_files.h"

#include "platform/safe_file_name.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace kv::platform {

namespace {

// Whether path is root itself or lies below it, comparing resolved paths.
bool isInside(const QString &path, const QString &root)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString r = QFileInfo(root).canonicalFilePath();
    if (p.isEmpty() || r.isEmpty())
        return false;
    return p == r || p.startsWith(r + u'/');
}

QString writeInto(const QString &folder, const QString &name, const ContentWriter &write, bool privateFile,
                  QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QString();
    };
    const QString bare = bareFileName(name);
    if (bare.isEmpty())
        return fail(QStringLiteral("Имя файла пусто или недопустимо."));
    const QString dir = QFileInfo(folder).canonicalFilePath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return fail(QStringLiteral("Папка не найдена: ") + folder);
    if (privateFile && !isInside(dir, privateTempDir()))
        return fail(QStringLiteral("Папка вне личной временной папки: ") + folder);
    const QString path = dir + u'/' + bare;
    // A link or a folder in the file's place is never written through.
    const QFileInfo existing(path);
    if (existing.isSymLink() || existing.isDir()) {
        if (existing.isDir() || !QFile::remove(path))
            return fail(QStringLiteral("Нельзя записать файл: ") + path);
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Ошибка записи файла ") + path + QStringLiteral(": ") + file.errorString());
    QString writeError;
    if (!write(file, &writeError)) {
        file.cancelWriting();
        return fail(writeError.isEmpty() ? QString()
                                         : QStringLiteral("Ошибка записи файла ") + path + QStringLiteral(": ") + writeError);
    }
    const QFileDevice::Permissions mode = privateFile
                                              ? (QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                              : (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
    file.setPermissions(mode);
    if (!file.commit())
        return fail(QStringLiteral("Ошибка записи файла ") + path + QStringLiteral(": ") + file.errorString());
    if (privateFile)
        ::chmod(QFile::encodeName(path).constData(), 0600);
    return path;
}

} // namespace

QString privateSubDir(const QString &name)
{
    const QString root = privateTempDir();
    if (root.isEmpty() || bareFileName(name) != name)
        return {};
    const QString path = root + u'/' + name;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return path;
}

namespace {
ContentWriter bytesWriter(const QByteArray &bytes)
{
    return [&bytes](QIODevice &file, QString *error) {
        if (file.write(bytes) == bytes.size())
            return true;
        *error = file.errorString();
        return false;
    };
}
} // namespace

QString writePrivateFile(const QString &folder, const QString &name, const QByteArray &bytes, QString *error)
{
    return writeInto(folder, name, bytesWriter(bytes), true, error);
}

QString writeFileInFolder(const QString &folder, const QString &name, const QByteArray &bytes, QString *error)
{
    return writeInto(folder, name, bytesWriter(bytes), false, error);
}

QString writePrivateFile(const QString &folder, const QString &name, const ContentWriter &write, QString *error)
{
    return writeInto(folder, name, write, true, error);
}

QString writeFileInFolder(const QString &folder, const QString &name, const ContentWriter &write, QString *error)
{
    return writeInto(folder, name, write, false, error);
}

bool deleteFilesRecursive(const QString &path, const QString &mask)
{
    if (path.trimmed().isEmpty() || !isInside(path, privateTempDir()))
        return false;
    const QString pattern = (mask.isEmpty() || mask == QLatin1String("*.*")) ? QStringLiteral("*") : mask;
    bool ok = true;
    QDirIterator it(QFileInfo(path).canonicalFilePath(), {pattern},
                    QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
        ok = QFile::remove(file) && ok;
    }
    return ok;
}

} // namespace kv::platform
