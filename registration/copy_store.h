#pragma once
// Electronic copies of a document (FILE_DOC): storing a file byte for byte with its name and
// its type's icon, reading a copy back, writing copies to a folder, deleting them, and the
// text recognised in a copy. The size limit of a copy is the program parameter
// Max_Size_File_Doc (megabytes, 50 in a new database; empty or 0: none), checked before
// a file is read. A file goes into the database and back out to a file in segments,
// never whole in memory, with its progress told to the caller, who may stop it.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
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

// A store the user stopped: nothing of the file was stored.
class CopyCancelled : public std::runtime_error {
public:
    CopyCancelled() : std::runtime_error("copy cancelled") {}
};

// How far a copy being stored or written out has come: done bytes of total. False stops
// it. Called on the caller's thread after every segment (64 KiB).
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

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

// Stores the file as a copy of document docId, streamed from the file (size checked
// first: CopyRefused; stopped by progress: CopyCancelled, nothing stored). Database
// errors pass the data module's handler and are thrown. Returns the new copy; its bytes
// are the file's only when its text is read afterwards (a PDF or a picture), else empty.
StoredCopy addCopyFromFile(int docId, const QString &path, const CopyProgress &progress = {});
// Stores bytes under name (already a stored name or made one) with its icon.
StoredCopy addCopy(int docId, const QString &name, const QByteArray &bytes, const QByteArray &icon);
// The same in a unit of work the caller commits.
StoredCopy addCopy(kv::data::UnitOfWork &work, int docId, const QString &name, const QByteArray &bytes,
                   const QByteArray &icon);

QByteArray copyContent(int copyId);
QString copyName(int copyId);
// The size of a copy's content in bytes (0 when it has none).
qint64 copySize(int copyId);
// Writes copy copyId, streamed, as folder/name (the bare name): into a folder of the
// private temporary folder (viewing, dragging out, mode 0600) or into a folder the user
// chose. Returns the path; "" when it failed (*error says why) or progress stopped it
// (*error empty, no file left).
QString writeCopyToPrivateFolder(int copyId, const QString &folder, const QString &name,
                                 const CopyProgress &progress = {}, QString *error = nullptr);
QString writeCopyToFolder(int copyId, const QString &folder, const QString &name, const CopyProgress &progress = {},
                          QString *error = nullptr);
// Deletes the copies in one unit of work; false (rolled back) on failure.
bool deleteCopies(const QList<int> &copyIds);

// Writes the recognised text of a copy on a transaction of its own; failures are only
// logged (a copy is stored whether or not its text is).
bool storeCopyText(int copyId, const QString &text);

} // namespace registration
