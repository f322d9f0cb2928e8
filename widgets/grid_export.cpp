/*
 * Writes a dataset to an .xlsx file with libxlsxwriter and hands the file to the desktop.
 * writeExcel and writeOfficeSheet fetch all rows and pass a filling lambda to writeWorkbook.
 * writeWorkbook creates a unique file in exportFolder, fills it through the Workbook wrapper and
 * removes the file if anything throws. The export commands run that writer inside writeAndOpen,
 * which shows the wait cursor, turns exceptions into messages, opens the result or falls back to a
 * save dialog. FirstRowOnExit returns the dataset to its first row on every exit path.
 */
#include "widgets/grid_export.h"

#include "dataset/dataset.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "widgets/wait_cursor.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>

using kv::data::Dataset;
using kv::data::Field;
using kv::data::FieldType;
using kv::platform::Messages;

namespace kv::widgets {

namespace {

constexpr int kMaxCellText = 32767;   // the longest text a cell holds
constexpr int kMaxHeaderFooter = 255; // the longest header or footer, codes included

// Puts the dataset's current row on its first row when the scope ends, however it ends.
class FirstRowOnExit {
public:
    explicit FirstRowOnExit(Dataset &ds) : m_ds(ds) {}
    // Exceptions from first() are swallowed because a destructor also runs during unwinding, where
    // a second throw would terminate the program.
    ~FirstRowOnExit()
    {
        try {
            m_ds.first();
        } catch (...) {
            // an unposted edit that fails again has already been reported
        }
    }
    FirstRowOnExit(const FirstRowOnExit &) = delete;
    FirstRowOnExit &operator=(const FirstRowOnExit &) = delete;

private:
    Dataset &m_ds;
};

// One workbook being written to a file; freed unwritten when not closed.
class Workbook {
public:
    // The encoded path and folder are kept as members so the pointers handed to the library stay
    // valid for the workbook's life.
    Workbook(const QString &path, const QString &tmpDir)
        : m_path(path), m_file(QFile::encodeName(path)), m_tmp(QFile::encodeName(tmpDir))
    {
        lxw_workbook_options options{};
        // The library's temporary files go to the same private export folder rather than the
        // system default.
        options.tmpdir = m_tmp.data();
        m_wb = workbook_new_opt(m_file.constData(), &options);
        if (!m_wb)
            throw ExportError(QStringLiteral("Ошибка создания файла ") + path);
        // The date, date-time and bold formats are made once per workbook and reused for every
        // cell.
        m_date = format("dd.mm.yyyy");
        m_dateTime = format("dd.mm.yyyy hh:mm:ss");
        m_bold = workbook_add_format(m_wb);
        format_set_bold(m_bold);
    }
    ~Workbook()
    {
        if (m_wb)
            lxw_workbook_free(m_wb);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_worksheet *addSheet(const QString &name)
    {
        const QByteArray n = name.toUtf8();
        // An empty name passes null so the library chooses its default sheet name.
        lxw_worksheet *ws = workbook_add_worksheet(m_wb, name.isEmpty() ? nullptr : n.constData());
        if (!ws)
            throw ExportError(QStringLiteral("Ошибка создания листа в файле ") + m_path);
        return ws;
    }

    // The number format of a money field: as many decimals as the field has.
    lxw_format *decimals(int scale)
    {
        // A scale of zero or less gets no format, leaving the number in the general format.
        if (scale <= 0)
            return nullptr;
        // Formats are cached per scale: scale 2 creates "0.00" once and every later scale-2 field
        // reuses it. Scales above 15 share the 15-decimal slot, hence 16 slots.
        lxw_format *&f = m_decimals[std::min(scale, 15)];
        if (!f)
            f = format(QByteArray("0.") + QByteArray(std::min(scale, 15), '0'));
        return f;
    }

    void text(lxw_worksheet *ws, int row, int col, const QString &s, lxw_format *f = nullptr)
    {
        // Empty text writes no cell, leaving it blank instead of holding an empty string.
        if (s.isEmpty())
            return;
        // A longer text keeps its first kMaxCellText UTF-16 code units, e.g. a 40000-character
        // memo is cut to 32767.
        const QByteArray u = (s.size() > kMaxCellText ? s.left(kMaxCellText) : s).toUtf8();
        check(worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), u.constData(), f));
    }

    // A value as its field holds it: numbers as numbers, dates as dates, the rest as text.
    void value(lxw_worksheet *ws, int row, int col, const Field &field, const QVariant &v)
    {
        // Null and invalid values leave the cell empty.
        if (!v.isValid() || v.isNull())
            return;
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(col);
        switch (field.type) {
        case FieldType::ftSmallint:
        case FieldType::ftInteger:
        case FieldType::ftLargeint:
        case FieldType::ftBCD:
        case FieldType::ftFloat: {
            bool ok = false;
            // A numeric value that does not convert falls through to the display text at the end.
            const double d = v.toDouble(&ok);
            if (ok) {
                check(worksheet_write_number(ws, r, c, d,
                                             field.type == FieldType::ftBCD ? decimals(field.scale) : nullptr));
                return;
            }
            break;
        }
        case FieldType::ftDate:
        case FieldType::ftDateTime: {
            // A plain QDate becomes midnight of that day, so both date types take one path.
            const QDateTime dt = v.metaType().id() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            // Dates before 1900 fall through to display text, since spreadsheet date serials start
            // in 1900.
            if (dt.isValid() && dt.date().year() >= 1900) {
                const QTime t = dt.time();
                lxw_datetime x{dt.date().year(), dt.date().month(), dt.date().day(), t.hour(), t.minute(),
                               t.second() + t.msec() / 1000.0};
                check(worksheet_write_datetime(ws, r, c, &x,
                                               field.type == FieldType::ftDate ? m_date : m_dateTime));
                return;
            }
            break;
        }
        case FieldType::ftBoolean:
            check(worksheet_write_boolean(ws, r, c, v.toBool(), nullptr));
            return;
        case FieldType::ftBlob:
            return; // binary data has no text
        case FieldType::ftString:
        case FieldType::ftMemo:
            text(ws, row, col, v.toString());
            return;
        default:
            break;
        }
        // Other types, and numbers or dates not written natively, go in as the field's display
        // text.
        text(ws, row, col, field.displayText(v));
    }

    lxw_format *bold() const { return m_bold; }

    // Any library error becomes an ExportError naming the file and carrying the library's own
    // message.
    void check(lxw_error e) const
    {
        if (e != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("Ошибка записи файла %1: %2").arg(m_path, QString::fromUtf8(lxw_strerror(e))));
    }

    void close()
    {
        const lxw_error e = workbook_close(m_wb);
        // workbook_close also frees the workbook, so the handle is cleared before the check to
        // keep the destructor from freeing it again.
        m_wb = nullptr;
        check(e);
    }

private:
    lxw_format *format(const QByteArray &numFormat)
    {
        lxw_format *f = workbook_add_format(m_wb);
        format_set_num_format(f, numFormat.constData());
        return f;
    }

    QString m_path;
    QByteArray m_file, m_tmp;
    lxw_workbook *m_wb = nullptr;
    lxw_format *m_date = nullptr, *m_dateTime = nullptr, *m_bold = nullptr;
    lxw_format *m_decimals[16] = {};
};

// A new, empty file of a unique name in the export folder.
QString newFilePath(const QString &folder)
{
    // QTemporaryFile fills the XXXXXX with unique characters and creates the file; auto-removal is
    // off so the empty file outlives f and is then written by the workbook.
    QTemporaryFile f(folder + QStringLiteral("/export-XXXXXX.xlsx"));
    f.setAutoRemove(false);
    if (!f.open())
        throw ExportError(QStringLiteral("Ошибка создания файла в папке ") + folder);
    return f.fileName();
}

// Writes a workbook into a new file; the file is removed again when writing fails.
template <typename Fill>
QString writeWorkbook(Fill fill)
{
    const QString folder = GridExport::exportFolder();
    if (folder.isEmpty())
        throw ExportError(QStringLiteral("Нет папки для временных файлов"));
    const QString path = newFilePath(folder);
    try {
        // The Workbook lives inside the try so it is destroyed, freeing an unclosed workbook,
        // before the file is removed.
        Workbook wb(path, folder);
        fill(wb);
        wb.close();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

// Header and footer texts with '&' kept literal, cut to the length a sheet allows.
QByteArray headerFooter(const QString &code, const QString &text)
{
    QString t = text;
    // A single '&' starts a control code, so literal ones are doubled; the code argument keeps its
    // own single '&'.
    t.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QString s = code + t;
    // Length counts code points; characters are dropped from the end until the whole string fits.
    while (s.toUcs4().size() > kMaxHeaderFooter)
        s.chop(1);
    qsizetype amps = 0; // a cut must not leave half of a "&&"
    // An odd run of trailing '&'s means a doubled pair was split, e.g. "ab&&&&" cut to "ab&&&"
    // loses one more to "ab&&".
    while (amps < s.size() && s[s.size() - 1 - amps] == QLatin1Char('&'))
        ++amps;
    if (amps % 2)
        s.chop(1);
    return s.toUtf8();
}

// Column width in characters for a field.
double columnWidth(const Field &f)
{
    // A set displayWidth wins; otherwise dates get 10 or 19 characters, numbers 12, other fields
    // their size or 20.
    int chars = f.displayWidth;
    if (chars <= 0) {
        if (kv::data::isDateType(f.type))
            chars = f.type == FieldType::ftDate ? 10 : 19;
        else if (kv::data::isNumericType(f.type))
            chars = 12;
        else
            chars = f.size > 0 ? f.size : 20;
    }
    // Never narrower than the title, then clamped to 6..60 plus one: a 100-character field with a
    // short title gives 61.
    chars = std::max<int>(chars, static_cast<int>(f.label().size()));
    return std::clamp(chars, 6, 60) + 1.0;
}

bool openFile(const QString &path, const GridExport::Opener &open)
{
    // A caller's Opener replaces the desktop handler.
    return open ? open(path) : kv::platform::openWithDesktop(path);
}

// Copies the file over whatever the target was, all or nothing.
bool copyInto(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    // The fallback lets the copy proceed where no temporary file can be made beside the target,
    // writing it directly instead.
    target.setDirectWriteFallback(true);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // A short write cancels, so a partial copy is not committed.
    if (target.write(bytes) != bytes.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

// Nothing opens the sheet: the user may keep it where he chooses; the temporary file goes.
bool offerToSave(const QString &path)
{
    const QString target = Messages::saveFileName(
        GridExport::noHandlerCaption(), GridExport::savingFolder() + QStringLiteral("/Результат запроса.xlsx"),
        QStringLiteral("Книга Excel (*.xlsx)"), QStringLiteral("xlsx"));
    bool saved = false;
    // An empty name saves nothing; the temporary file is removed in every case.
    if (!target.isEmpty()) {
        saved = copyInto(path, target);
        if (!saved)
            Messages::error(QStringLiteral("Ошибка сохранения файла ") + target);
    }
    QFile::remove(path);
    return saved;
}

// Writes, then opens; what goes wrong is shown.
template <typename Write>
bool writeAndOpen(Dataset &ds, const GridExport::Opener &open, Write write)
{
    // Declared first so it is destroyed last, after the message, open or save, whichever way the
    // function returns.
    FirstRowOnExit firstRow(ds);
    QString path;
    try {
        // The wait cursor lasts only while writing and is gone before any message or the open and
        // save steps.
        WaitCursor wait;
        path = write();
    } catch (const ExportError &e) {
        Messages::error(e.text());
        return false;
    } catch (const std::exception &e) {
        Messages::error(QString::fromUtf8(e.what()));
        return false;
    }
    // Only a file the opener cannot open is offered for saving; short-circuiting skips the dialog
    // otherwise.
    return openFile(path, open) || offerToSave(path);
}

} // namespace

QString GridExport::exportFolder()
{
    const QString runtime = kv::platform::SingleInstance::runtimeDir();
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/export");
    // mkpath also succeeds on an existing folder; owner-only permissions are reapplied on every
    // call.
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString GridExport::noHandlerCaption()
{
    return QStringLiteral("Не найдена программа для открытия таблицы. Сохранить таблицу в файл");
}

QString GridExport::savingFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to home when the documents location is unknown or missing on disk.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString GridExport::writeExcel(Dataset &ds, const ExcelTexts &texts, const QList<int> &columns)
{
    // Every row is fetched first so recordCount covers the whole result, not only the rows loaded
    // so far.
    ds.fetchRest();
    QList<int> cols;
    // Out-of-range indexes are dropped: columns {2, 99, 0} on a 5-field dataset give {2, 0}.
    for (int f : columns)
        if (f >= 0 && f < ds.fieldCount())
            cols.append(f);
    // Visible fields are used only when no columns were asked for at all.
    if (columns.isEmpty()) {
        for (int f = 0; f < ds.fieldCount(); ++f)
            if (ds.field(f).visible)
                cols.append(f);
    }
    return writeWorkbook([&](Workbook &wb) {
        lxw_worksheet *ws = wb.addSheet(QStringLiteral("Результат запроса"));
        worksheet_set_page_view(ws);
        // &R aligns right, &P and &N are the page number and count; the footer passes through
        // headerFooter so its '&'s stay literal.
        wb.check(worksheet_set_header(ws, "&RСтраница  &P из &N"));
        wb.check(worksheet_set_footer(
            ws, headerFooter(QStringLiteral("&R"), texts.outDocTitle + QStringLiteral(", версия ") + texts.version)
                    .constData()));
        wb.text(ws, 0, 0, texts.settingName);
        for (int c = 0; c < cols.size(); ++c) {
            const Field &f = ds.field(cols[c]);
            wb.check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columnWidth(f), nullptr));
            wb.text(ws, 1, c, f.label(), wb.bold());
        }
        // Data starts on the third sheet row, below the setting name in A1 and the bold titles.
        for (int r = 0; r < ds.recordCount(); ++r)
            for (int c = 0; c < cols.size(); ++c)
                wb.value(ws, r + 2, c, ds.field(cols[c]), ds.value(r, cols[c]));
    });
}

QString GridExport::writeOfficeSheet(Dataset &ds)
{
    ds.fetchRest();
    return writeWorkbook([&](Workbook &wb) {
        lxw_worksheet *ws = wb.addSheet({});
        // Fields are taken straight from the dataset with no visibility check.
        for (int r = 0; r < ds.recordCount(); ++r)
            for (int f = 0; f < ds.fieldCount(); ++f)
                wb.value(ws, r + 1, f + 1, ds.field(f), ds.value(r, f));
    });
}

bool GridExport::exportToExcel(Dataset &ds, const ExcelTexts &texts, const QList<int> &columns, const Opener &open)
{
    // writeExcel runs inside writeAndOpen's try, so its ExportError becomes a message.
    return writeAndOpen(ds, open, [&] { return writeExcel(ds, texts, columns); });
}

bool GridExport::exportToOfficeSheet(Dataset &ds, const Opener &open)
{
    return writeAndOpen(ds, open, [&] { return writeOfficeSheet(ds); });
}

} // namespace kv::widgets
