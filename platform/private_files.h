#pragma once
// Files the program writes for a moment (a copy opened for viewing, copies dragged out, a
// scanned page before it is stored): only inside the user's private folder, readable by
// the user alone, never executable, and removed by a sweep that cannot leave that folder.
#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace kv::platform {

// A subfolder of the private folder (created 0700); "" when it cannot be had or the name
// is not a bare name.
QString privateSubDir(const QString &name);

// Writes bytes as folder/bareFileName(name), replacing a file of that name, mode 0600.
// The folder must lie inside privateTempDir(). Returns the path; "" on failure (a name
// with nothing usable, a folder outside, a write error) with *error set.
QString writePrivateFile(const QString &folder, const QString &name, const QByteArray &bytes,
                         QString *error = nullptr);

// Writes bytes as folder/bareFileName(name) in any folder the user chose (saving copies to
// disk), replacing a file of that name; never follows a name out of that folder.
QString writeFileInFolder(const QString &folder, const QString &name, const QByteArray &bytes,
                          QString *error = nullptr);

// The same, with the content written by write into the open file (a large copy streamed
// from the database); write returns false, with *error set when it failed, to give the
// file up: nothing then replaces a file of that name.
using ContentWriter = std::function<bool(QIODevice &file, QString *error)>;
QString writePrivateFile(const QString &folder, const QString &name, const ContentWriter &write,
                         QString *error = nullptr);
QString writeFileInFolder(const QString &folder, const QString &name, const ContentWriter &write,
                          QString *error = nullptr);

// Deletes every file matching mask ("*.*" or "*" for all) in path and its subfolders;
// folders stay. Refuses (returns false, deletes nothing) an empty path or one that is not
// the private folder or inside it. Links are removed, never followed.
bool deleteFilesRecursive(const QString &path, const QString &mask = QStringLiteral("*"));

} // namespace kv::platform
