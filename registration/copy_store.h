#pragma once
// Electronic copies of a document (FILE_DOC): storing a file byte for byte with its name and
// its type's icon, reading a copy back, writing copies to a folder, deleting them, and the
// text recognised in a copy. The size limit of a copy is the program parameter
// Max_Size_File_Doc (megabytes; empty or 0: none), checked before a file is read.
#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

class QImage;

namespace kv::data {
class UnitOfWork;
}

namespace registration {

inline const QString kCopyAddFailed =
    QStringLiteral("Ошибка, ошибка добавления файла документа!!! Обратитесь к администратору!!!");
inline const QString kCopyStored = QStringLiteral("Электронная копия документа успешно сохранена!");
// PARAMS row: the largest copy in megabytes.
inline const QString kMaxCopySizeParam = QStringLiteral("Max_Size_File_Doc");
// The longest stored name (FILE_DOC.NAME).
inline constexpr int kCopyNameLength = 80;

// A file that is not stored, with the reason for the user.
class CopyRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// The name a file is stored under: its bare name, each character the database's code page
// cannot hold replaced by '_', shortened to 80 characters keeping the extension. Empty when
// nothing usable remains.
QString storedCopyName(const QString &fileName);

// The small icon of a file's type in the icon file format (PNG when no icon writer is at
// hand); a plain page with the extension when the desktop has none.
QByteArray fileTypeIcon(const QString &fileName);
// The icon stored with a copy as an image (null when none or unreadable).
QImage storedIcon(const QByteArray &bytes);

// The size limit in bytes; 0 for none.
qint64 copySizeLimit();

struct StoredCopy {
    int id = 0;
    QString name;
    QByteArray bytes; // what was stored
};

// Stores the file as a copy of document docId (size checked first: CopyRefused). Database
// errors pass the data module's handler and are thrown. Returns the new copy.
StoredCopy addCopyFromFile(int docId, const QString &path);
// Stores bytes under name (already a stored name or made one) with its icon.
StoredCopy addCopy(int docId, const QString &name, const QByteArray &bytes, const QByteArray &icon);
// The same in a unit of work the caller commits.
StoredCopy addCopy(kv::data::UnitOfWork &work, int docId, const QString &name, const QByteArray &bytes,
                   const QByteArray &icon);

QByteArray copyContent(int copyId);
QString copyName(int copyId);
// Deletes the copies in one unit of work; false (rolled back) on failure.
bool deleteCopies(const QList<int> &copyIds);

// Writes the recognised text of a copy on a transaction of its own; failures are only
// logged (a copy is stored whether or not its text is).
bool storeCopyText(int copyId, const QString &text);

} // namespace registration
