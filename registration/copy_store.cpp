#include "copy_store.h"

#include "core/data_module.h"
#include "fb/fb_connection.h"
#include "fb/fb_statement.h"
#include "platform/codepage.h"
#include "platform/private_files.h"
#include "platform/safe_file_name.h"

#include <QBuffer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

const QString kAddCopy = QStringLiteral("EXECUTE PROCEDURE ADD_FILE_DOC(:ID_REG, :ICONFILE, :NAME, :FILE)");
// Within the unit of work's snapshot no copy of another transaction can carry a higher key
// than the one just added: a visible row was committed before the snapshot, so its key was
// taken earlier.
const QString kNewCopyKey = QStringLiteral("SELECT MAX(ID) FROM FILE_DOC WHERE ID_REG = :ID_REG");

QByteArray encodeIcon(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    const bool ico = QImageWriter::supportedImageFormats().contains("ico");
    QImageWriter writer(&buffer, ico ? "ico" : "png");
    if (!writer.write(image))
        return {};
    return out;
}

// A page with the extension on it, for types the desktop gives no icon.
QImage plainPageIcon(const QString &suffix)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(Qt::white);
    p.drawRect(2, 0, 11, 15);
    QFont f = p.font();
    f.setPixelSize(6);
    p.setFont(f);
    p.setPen(QColor(0x20, 0x40, 0xA0));
    p.drawText(QRect(2, 4, 12, 10), Qt::AlignCenter, suffix.left(3).toUpper());
    return img;
}

// Whether the text of the file is read after it is stored: a PDF's text layer or a
// picture's printed text (text_recognition.h); told by the file's first bytes.
bool hasRecognisableText(QFile &file)
{
    if (file.peek(4) == "%PDF")
        return true;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const bool picture = reader.canRead();
    file.seek(0);
    return picture;
}

// The blob of a copy's content and its length, on the read transaction.
struct CopyBlob {
    kv::fb::BlobId id;
    qint64 size = 0;
    bool found = false;
};
CopyBlob copyBlob(DataModule &dm, int copyId)
{
    return dm.guarded([&] {
        Statement st(dm.db, QStringLiteral("SELECT \"FILE\", OCTET_LENGTH(\"FILE\") FROM FILE_DOC WHERE ID = :ID"));
        st.setParam(QStringLiteral("ID"), copyId);
        st.execute(dm.readTr());
        CopyBlob b;
        if (st.fetch()) {
            b.found = true;
            if (!st.isNull(0)) {
                b.id = st.blobId(0); // the content itself is not read here
                b.size = st.value(1).toLongLong();
            }
        }
        st.close();
        return b;
    });
}

// Writes the copy's content into file, segment by segment.
kv::platform::ContentWriter copyWriter(int copyId, const CopyProgress &progress)
{
    return [copyId, progress](QIODevice &file, QString *error) {
        DataModule *dm = DataModule::instance();
        const CopyBlob blob = copyBlob(*dm, copyId);
        if (!blob.found) {
            *error = QStringLiteral("Электронная копия не найдена в базе данных.");
            return false;
        }
        return dm->guarded([&] {
            return kv::fb::Statement::readBlob(dm->readTr(), blob.id, file, [&](qint64 done) {
                return !progress || progress(done, blob.size);
            });
        });
    };
}

} // namespace

QString storedCopyName(const QString &fileName)
{
    const QString bare = kv::platform::bareFileName(fileName);
    QString name;
    name.reserve(bare.size());
    for (qsizetype i = 0; i < bare.size(); ++i) {
        // A character outside the BMP (two code units) is one character, one '_'.
        if (bare[i].isHighSurrogate() && i + 1 < bare.size() && bare[i + 1].isLowSurrogate()) {
            name.append(u'_');
            ++i;
        } else {
            name.append(kv::platform::fitsWin1251(QString(bare[i])) ? bare[i] : QChar(u'_'));
        }
    }
    if (name.size() > kCopyNameLength) {
        const QString suffix = QFileInfo(name).suffix();
        const qsizetype keep = suffix.isEmpty() || suffix.size() > 20 ? 0 : suffix.size() + 1;
        name = name.left(kCopyNameLength - keep) + (keep ? u'.' + suffix : QString());
    }
    return name.trimmed();
}

QByteArray fileTypeIcon(const QString &fileName)
{
    QIcon icon;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (mime.isValid())
        icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    QImage image;
    if (!icon.isNull())
        image = icon.pixmap(16, 16).toImage();
    if (image.isNull())
        image = plainPageIcon(QFileInfo(fileName).suffix());
    return encodeIcon(image.convertToFormat(QImage::Format_ARGB32));
}

QImage storedIcon(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

qint64 copySizeLimit()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return 0;
    bool ok = false;
    const double mb = dm->programParameter(kMaxCopySizeParam).trimmed().replace(u',', u'.').toDouble(&ok);
    return ok && mb > 0 ? qint64(mb * 1024 * 1024) : 0;
}

StoredCopy addCopyFromFile(int docId, const QString &path, const CopyProgress &progress)
{
    const QFileInfo info(path);
    const QString name = storedCopyName(info.fileName());
    if (name.isEmpty())
        throw CopyRefused(QStringLiteral("Имя файла «%1» недопустимо: файл не добавлен.").arg(path).toStdString());
    if (!info.isFile())
        throw CopyRefused(QStringLiteral("Файл «%1» не найден.").arg(path).toStdString());
    const qint64 limit = copySizeLimit();
    if (limit > 0 && info.size() > limit)
        throw CopyRefused(QStringLiteral("Файл «%1» (%2 МБ) больше допустимого размера электронной копии (%3 МБ) "
                                         "и не добавлен.")
                              .arg(info.fileName(), QString::number(info.size() / 1048576.0, 'f', 1),
                                   QString::number(limit / 1048576.0, 'f', 1))
                              .toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CopyRefused(QStringLiteral("Ошибка открытия файла! %1: %2").arg(path, file.errorString()).toStdString());
    const bool readText = hasRecognisableText(file);
    const QByteArray icon = fileTypeIcon(path);

    DataModule *dm = DataModule::instance();
    UnitOfWork uow(*dm);
    kv::fb::BlobId content;
    const qint64 total = info.size();
    bool whole = false;
    try {
        whole = Statement::writeBlob(uow.tr(), file, &content, [&](qint64 done) {
            return !progress || progress(done, total);
        });
    } catch (const kv::fb::Error &e) {
        // The file could not be read: said as such; the database's errors pass the handler.
        if (!e.connectionLost() && e.sqlCode() == 0 && e.serverCode() == 0)
            throw CopyRefused(e.message().toStdString());
        throw dm->handleError(e);
    }
    if (!whole)
        throw CopyCancelled();
    Statement add(dm->db, kAddCopy);
    add.setParam(QStringLiteral("ID_REG"), docId);
    add.setParam(QStringLiteral("ICONFILE"), icon.isEmpty() ? QVariant() : QVariant(icon));
    add.setParam(QStringLiteral("NAME"), name);
    add.setParam(QStringLiteral("FILE"), QVariant::fromValue(content));
    uow.exec(add);
    Statement key(dm->db, kNewCopyKey);
    key.setParam(QStringLiteral("ID_REG"), docId);
    uow.exec(key);
    const int id = key.fetch() ? key.value(0).toInt() : 0;
    key.close();
    uow.commit();

    StoredCopy copy{id, name, {}};
    // The text is read from the file on the recognition's worker: its one copy in memory.
    if (readText && file.seek(0))
        copy.bytes = file.readAll();
    return copy;
}

StoredCopy addCopy(int docId, const QString &name, const QByteArray &bytes, const QByteArray &icon)
{
    UnitOfWork uow(*DataModule::instance());
    StoredCopy copy = addCopy(uow, docId, name, bytes, icon);
    uow.commit();
    return copy;
}

StoredCopy addCopy(UnitOfWork &uow, int docId, const QString &name, const QByteArray &bytes, const QByteArray &icon)
{
    DataModule *dm = DataModule::instance();
    const QString stored = storedCopyName(name);
    if (stored.isEmpty())
        throw CopyRefused(QStringLiteral("Имя файла недопустимо: файл не добавлен.").toStdString());
    const qint64 limit = copySizeLimit();
    if (limit > 0 && bytes.size() > limit)
        throw CopyRefused(QStringLiteral("Файл «%1» больше допустимого размера электронной копии (%2 МБ) и не добавлен.")
                              .arg(stored, QString::number(limit / 1048576.0, 'f', 1))
                              .toStdString());
    Statement add(dm->db, kAddCopy);
    add.setParam(QStringLiteral("ID_REG"), docId);
    add.setParam(QStringLiteral("ICONFILE"), icon.isEmpty() ? QVariant() : QVariant(icon));
    add.setParam(QStringLiteral("NAME"), stored);
    // An empty file is an empty value, not a missing one.
    add.setParam(QStringLiteral("FILE"), QVariant(bytes.isNull() ? QByteArray("") : bytes));
    uow.exec(add);
    Statement key(dm->db, kNewCopyKey);
    key.setParam(QStringLiteral("ID_REG"), docId);
    uow.exec(key);
    const int id = key.fetch() ? key.value(0).toInt() : 0;
    key.close();
    return {id, stored, bytes};
}

QByteArray copyContent(int copyId)
{
    DataModule *dm = DataModule::instance();
    return dm->guarded([&] {
        Statement st(dm->db, QStringLiteral("SELECT \"FILE\" FROM FILE_DOC WHERE ID = :ID"));
        st.setParam(QStringLiteral("ID"), copyId);
        st.execute(dm->readTr());
        QByteArray bytes;
        if (st.fetch() && !st.isNull(0))
            bytes = st.value(0).toByteArray();
        st.close();
        return bytes;
    });
}

qint64 copySize(int copyId)
{
    DataModule *dm = DataModule::instance();
    return copyBlob(*dm, copyId).size;
}

QString writeCopyToPrivateFolder(int copyId, const QString &folder, const QString &name,
                                 const CopyProgress &progress, QString *error)
{
    return kv::platform::writePrivateFile(folder, name, copyWriter(copyId, progress), error);
}

QString writeCopyToFolder(int copyId, const QString &folder, const QString &name, const CopyProgress &progress,
                          QString *error)
{
    return kv::platform::writeFileInFolder(folder, name, copyWriter(copyId, progress), error);
}

QString copyName(int copyId)
{
    DataModule *dm = DataModule::instance();
    return dm->guarded([&] {
        Statement st(dm->db, QStringLiteral("SELECT NAME FROM FILE_DOC WHERE ID = :ID"));
        st.setParam(QStringLiteral("ID"), copyId);
        st.execute(dm->readTr());
        const QString name = st.fetch() ? st.value(0).toString() : QString();
        st.close();
        return name;
    });
}

bool deleteCopies(const QList<int> &copyIds)
{
    DataModule *dm = DataModule::instance();
    try {
        UnitOfWork uow(*dm);
        Statement del(dm->db, QStringLiteral("EXECUTE PROCEDURE DELETE_FILE_DOC(:ID)"));
        for (int id : copyIds) {
            del.setParam(QStringLiteral("ID"), id);
            uow.exec(del);
        }
        uow.commit();
        return true;
    } catch (const std::exception &e) {
        // The handler rolled back and reports server errors itself.
        DataModule::showError(e);
        return false;
    }
}

bool storeCopyText(int copyId, const QString &text)
{
    DataModule *dm = DataModule::instance();
    if (!dm || !dm->connected())
        return false;
    try {
        kv::fb::Transaction tr(dm->db, kv::fb::Transaction::Kind::Update);
        tr.start();
        Statement st(dm->db, QStringLiteral("EXECUTE PROCEDURE SET_FILE_DOC_TEXT(:ID, :COPY_TEXT)"));
        st.setParam(QStringLiteral("ID"), copyId);
        st.setParam(QStringLiteral("COPY_TEXT"), text);
        st.execute(tr);
        tr.commit();
        return true;
    } catch (const std::exception &e) {
        qWarning("Text of copy %d not stored: %s", copyId, e.what());
        return false;
    }
}

} // namespace registration
