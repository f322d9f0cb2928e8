/*
 * Keeps named navigator settings under QBE/<key>. Each setting is a pair of files: name.dat for
 * the condition grid and name.pqr for the field settings. The list of names is kept in one section
 * of NavSubmenuItem.ini. The key and every name must pass isSafeSettingName before they become
 * part of a path. Export packs files into one transfer file. Import decodes it with bounds-checked
 * reads and size limits, requires exactly one readable pair, and only then writes both files.
 */
#include "navigator/nav_settings.h"

#include "navigator/condition_grid.h"
#include "navigator/field_settings.h"
#include "navigator/statement_builder.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

namespace kv::nav {

namespace {

// The property path under which the list of saved names is kept.
const QString NamesKey = QStringLiteral("TBXDock1.TBXToolbar1.TBXSubmenuItem1.TBXStringList1.<P>.Strings");

// Every decoding failure gets the same "navigator settings file is damaged" prefix.
QString corrupt(const QString &why)
{
    return QStringLiteral("Файл настроек навигатора повреждён: ") + why;
}

// Values are written little-endian whatever the host order, which matches what Reader::u32 reads.
void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Reads the transfer file's fields in order; every read is bounds-checked.
class Reader {
public:
    // The Reader keeps a reference, so the bytes must outlive it; decodeNav's argument does.
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    quint32 u32(const char *what)
    {
        // The remaining byte count is checked first, so a cut-off file throws instead of reading
        // past its end.
        if (m_bytes.size() - m_pos < 4)
            throw NavError(corrupt(QStringLiteral("файл обрывается (%1)").arg(QString::fromUtf8(what))));
        const quint32 v = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    QByteArray take(qsizetype n)
    {
        if (m_bytes.size() - m_pos < n)
            throw NavError(corrupt(QStringLiteral("файл обрывается (имя файла)")));
        const QByteArray v = m_bytes.mid(m_pos, n);
        m_pos += n;
        return v;
    }
    // Inflates one zlib stream from here to its own end; it must give exactly size bytes.
    QByteArray inflateStream(quint32 size)
    {
        // The buffer has one spare byte, so a stream that unpacks to more than size makes produced
        // differ from size and is rejected. For size 0, the spare byte also keeps avail_out above
        // zero.
        QByteArray out(static_cast<qsizetype>(size) + 1, Qt::Uninitialized);
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            throw NavError(corrupt(QStringLiteral("распаковка не началась")));
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_bytes.constData() + m_pos));
        zs.avail_in = static_cast<uInt>(m_bytes.size() - m_pos);
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        int rc = Z_OK;
        // The loop runs while inflate makes progress and stops at Z_STREAM_END or at an error such
        // as Z_BUF_ERROR, which inflate returns when it cannot go on.
        while (rc == Z_OK)
            rc = inflate(&zs, Z_NO_FLUSH);
        const uLong produced = zs.total_out;
        const uLong consumed = zs.total_in;
        inflateEnd(&zs);
        // Z_BUF_ERROR with no input left means the data stopped before the stream's end.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            throw NavError(corrupt(QStringLiteral("сжатые данные обрываются")));
        if (rc != Z_STREAM_END || produced != size)
            throw NavError(corrupt(QStringLiteral("сжатые данные испорчены")));
        // No compressed length is stored, so the next field starts exactly where inflate stopped
        // reading.
        m_pos += static_cast<qsizetype>(consumed);
        out.truncate(static_cast<qsizetype>(size));
        return out;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

bool isSettingFile(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".dat")) || fileName.endsWith(QLatin1String(".pqr"));
}

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw NavError(QStringLiteral("Ошибка записи файла ") + QDir::toNativeSeparators(path));
}

} // namespace

bool isSafeSettingName(const QString &name)
{
    // A name is refused when it is empty, longer than MaxSettingName, or has leading or trailing
    // white space, e.g. " a".
    if (name.isEmpty() || name.size() > MaxSettingName || name != name.trimmed())
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Refusing "." and "..", slashes, backslashes and control or format characters keeps the name
    // one path component inside the folder.
    for (const QChar ch : name) {
        if (ch == u'/' || ch == u'\\' || ch.unicode() < 0x20 || ch.unicode() == 0x7f ||
            ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format)
            return false;
    }
    // The name must also convert to WIN1251, the code page that the ini and transfer files use.
    return platform::fitsWin1251(name);
}

QByteArray encodeNav(const QList<NavEntry> &entries)
{
    QByteArray out;
    // Each entry is written as a u32 name length, the name bytes, a u32 unpacked size and then the
    // zlib stream. For example, "a.dat" holding 10 bytes gives a 13-byte header after the 4-byte
    // count.
    putU32(out, static_cast<quint32>(entries.size()));
    for (const NavEntry &e : entries) {
        const QByteArray name = platform::toWin1251(e.name);
        putU32(out, static_cast<quint32>(name.size()));
        out.append(name);
        putU32(out, static_cast<quint32>(e.data.size()));
        // compressBound gives the worst-case size, and compress2 then lowers packedSize to the
        // real length, which is all that gets appended.
        uLongf packedSize = compressBound(static_cast<uLong>(e.data.size()));
        QByteArray packed(static_cast<qsizetype>(packedSize), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef *>(e.data.constData()), static_cast<uLong>(e.data.size()),
                      Z_BEST_COMPRESSION) != Z_OK)
            throw NavError(QStringLiteral("Ошибка сжатия файла ") + e.name);
        out.append(packed.constData(), static_cast<qsizetype>(packedSize));
    }
    return out;
}

QList<NavEntry> decodeNav(const QByteArray &bytes)
{
    Reader r(bytes);
    const quint32 count = r.u32("число файлов");
    // A file with no entries is refused rather than read as an empty setting.
    if (count == 0)
        throw NavError(corrupt(QStringLiteral("в нём нет ни одного файла")));
    if (count > MaxNavEntries)
        throw NavError(corrupt(QStringLiteral("слишком много файлов (%1)").arg(count)));
    QList<NavEntry> entries;
    // The total is 64-bit, so adding many 32-bit sizes cannot wrap before the MaxNavTotalSize
    // check.
    quint64 total = 0;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 nameLen = r.u32("длина имени");
        if (nameLen == 0 || nameLen > MaxNavNameBytes)
            throw NavError(corrupt(QStringLiteral("недопустимая длина имени (%1)").arg(nameLen)));
        NavEntry e;
        e.name = platform::fromWin1251(r.take(nameLen));
        const quint32 size = r.u32("размер");
        if (size > MaxNavEntrySize)
            throw NavError(corrupt(QStringLiteral("слишком большой файл (%1 байт)").arg(size)));
        total += size;
        if (total > MaxNavTotalSize)
            throw NavError(corrupt(QStringLiteral("распакованные файлы больше %1 байт").arg(MaxNavTotalSize)));
        e.data = r.inflateStream(size);
        entries << e;
    }
    if (!r.atEnd())
        throw NavError(corrupt(QStringLiteral("после последнего файла есть лишние данные")));
    return entries;
}

NavSettingsStore::NavSettingsStore(const QString &localDataPath, const QString &key, const QString &section)
    : m_local(localDataPath), m_key(key), m_section(section)
{
    // A trailing separator is cut, so a key such as "Orders\" still passes isSafeSettingName,
    // which refuses slashes.
    while (m_key.endsWith(u'\\') || m_key.endsWith(u'/'))
        m_key.chop(1);
}

QString NavSettingsStore::qbeFolder() const
{
    return QDir(m_local).filePath(QStringLiteral("QBE"));
}

QString NavSettingsStore::folder() const
{
    // A key that fails the name check yields an empty folder. That makes datPath, pqrPath and
    // ensureFolder fail too.
    if (!isSafeSettingName(m_key))
        return {};
    return QDir(qbeFolder()).filePath(m_key);
}

QString NavSettingsStore::datPath(const QString &name) const
{
    const QString dir = folder();
    return dir.isEmpty() || !isSafeSettingName(name) ? QString() : QDir(dir).filePath(name + QStringLiteral(".dat"));
}

QString NavSettingsStore::pqrPath(const QString &name) const
{
    const QString dir = folder();
    return dir.isEmpty() || !isSafeSettingName(name) ? QString() : QDir(dir).filePath(name + QStringLiteral(".pqr"));
}

QString NavSettingsStore::namesIniPath() const
{
    return QDir(qbeFolder()).filePath(QStringLiteral("NavSubmenuItem.ini"));
}

QString NavSettingsStore::errorQueryPath() const
{
    return QDir(qbeFolder()).filePath(QStringLiteral("error_query.err"));
}

QString NavSettingsStore::errorPropQueryPath() const
{
    return QDir(qbeFolder()).filePath(QStringLiteral("error_PropQuery.err"));
}

bool NavSettingsStore::ensureFolder() const
{
    const QString dir = folder();
    return !dir.isEmpty() && QDir().mkpath(dir);
}

QStringList NavSettingsStore::loadNames() const
{
    const platform::IniFile ini(namesIniPath(), platform::IniFile::Encoding::Win1251);
    const int n = ini.readInteger(m_section, NamesKey + QStringLiteral(".Count"), 0);
    QStringList names;
    // The loop reads Item0, Item1 and so on up to Count, capped at 10000. Names that fail the
    // check are skipped, so the names after them move up.
    for (int i = 0; i < n && i < 10000; ++i) {
        const QString name = ini.readString(m_section, NamesKey + QStringLiteral(".Item") + QString::number(i));
        if (isSafeSettingName(name))
            names << name;
    }
    return names;
}

void NavSettingsStore::storeNames(const QStringList &names) const
{
    QDir().mkpath(qbeFolder());
    platform::IniFile ini(namesIniPath(), platform::IniFile::Encoding::Win1251);
    // Erasing the section first removes Item keys left over from a longer earlier list.
    ini.eraseSection(m_section);
    bool ok = ini.writeInteger(m_section, NamesKey + QStringLiteral(".Count"), static_cast<int>(names.size()));
    for (int i = 0; i < names.size(); ++i)
        ok = ini.writeString(m_section, NamesKey + QStringLiteral(".Item") + QString::number(i), names[i]) && ok;
    if (!ok)
        throw NavError(QStringLiteral("Ошибка записи файла ") + QDir::toNativeSeparators(namesIniPath()));
}

bool NavSettingsStore::removeFiles(const QString &name) const
{
    const QString pqr = pqrPath(name), dat = datPath(name);
    if (pqr.isEmpty() || dat.isEmpty())
        return false;
    // The .pqr is removed first, and if that fails the .dat is kept. A file that does not exist
    // counts as removed.
    if (QFile::exists(pqr) && !QFile::remove(pqr))
        return false;
    return !QFile::exists(dat) || QFile::remove(dat);
}

void NavSettingsStore::exportFiles(const QString &navPath, const QStringList &files) const
{
    QList<NavEntry> entries;
    for (const QString &path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw NavError(QStringLiteral("Ошибка чтения файла ") + QDir::toNativeSeparators(path));
        // Only the file name is stored, so import places the file in the setting folder. Every
        // file is read before anything is written.
        entries << NavEntry{QFileInfo(path).fileName(), f.readAll()};
    }
    writeFileAtomically(navPath, encodeNav(entries));
}

QString NavSettingsStore::importFile(const QString &navPath) const
{
    QFile f(navPath);
    if (!f.open(QIODevice::ReadOnly))
        throw NavError(QStringLiteral("Ошибка открытия файла!"));
    // zlib never grows data by more than a little: a bigger file cannot hold a valid setting.
    if (f.size() > qint64(MaxNavTotalSize) + qint64(MaxNavEntries) * (MaxNavNameBytes + 64) + 4)
        throw NavError(corrupt(QStringLiteral("слишком большой файл")));
    const QList<NavEntry> entries = decodeNav(f.readAll());
    QString last;
    const NavEntry *dat = nullptr;
    const NavEntry *pqr = nullptr;
    for (const NavEntry &e : entries) {
        // The base name drops the four-character extension, so "Monthly.pqr" gives "Monthly". Both
        // the full name and the base must pass the check.
        const QString base = e.name.left(e.name.size() - 4);
        if (!isSafeSettingName(e.name) || !isSettingFile(e.name) || !isSafeSettingName(base))
            throw NavError(corrupt(QStringLiteral("недопустимое имя файла \"%1\"").arg(e.name)));
        if (!last.isEmpty() && base != last)
            throw NavError(corrupt(QStringLiteral("в нём файлы разных настроек")));
        // slot refers to the dat or pqr pointer itself. A second file with the same extension is
        // refused, so at most two entries get through.
        const NavEntry *&slot = e.name.endsWith(QLatin1String(".dat")) ? dat : pqr;
        if (slot)
            throw NavError(corrupt(QStringLiteral("файл \"%1\" повторяется").arg(e.name)));
        slot = &e;
        last = base;
    }
    if (!dat || !pqr)
        throw NavError(corrupt(QStringLiteral("настройка неполная: нужны файлы \"%1.dat\" и \"%1.pqr\"").arg(last)));
    ConditionGrid grid;
    NavFieldSettings prop;
    // The contents must parse before anything is written: the grid must load, and the field
    // settings need one record per grid row.
    if (!grid.fromBytes(dat->data))
        throw NavError(corrupt(QStringLiteral("файл \"%1\" не читается").arg(dat->name)));
    if (!prop.loadFromIniBytes(pqr->data) || prop.count() != grid.rows())
        throw NavError(corrupt(QStringLiteral("файл \"%1\" не читается или не подходит к \"%2\"")
                                   .arg(pqr->name, dat->name)));
    if (movesSequences(prop))
        throw NavError(kSequenceRefusal);
    if (!ensureFolder())
        throw NavError(QStringLiteral("Ошибка создания папки ") + QDir::toNativeSeparators(folder()));
    // No file is written until every check has passed, and the shared base name is returned.
    for (const NavEntry &e : entries)
        writeFileAtomically(QDir(folder()).filePath(e.name), e.data);
    return last;
}

} // namespace kv::nav
