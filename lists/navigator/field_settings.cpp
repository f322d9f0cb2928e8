/*
 * Holds the navigator's field records as owned NavField pointers, any of which may be null, and
 * converts them to and from INI text. resize, append and loading cap the count at kMaxRecords.
 * Writing starts from any existing INI bytes and writes every record's keys over them through
 * IniFile in Win1251 with CRLF line ends; saveToFile first reads the old file and then replaces it
 * through QSaveFile. Reading builds a whole new list before swapping it in, and type codes map to
 * names through a fixed table.
 */
#include "navigator/field_settings.h"

#include "platform/ini_file.h"
#include "platform/messages.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>

using kv::platform::IniFile;

namespace {

// Names by type code; code 0 has none.
constexpr std::array<const char *, 35> kTypeNames = {
    "",           "ftString",     "ftSmallint",  "ftInteger",    "ftWord",       "ftBoolean",
    "ftFloat",    "ftCurrency",   "ftBCD",       "ftDate",       "ftTime",       "ftDateTime",
    "ftBytes",    "ftVarBytes",   "ftAutoInc",   "ftBlob",       "ftMemo",       "ftGraphic",
    "ftFmtMemo",  "ftParadoxOle", "ftDBaseOle",  "ftTypedBinary", "ftCursor",    "ftFixedChar",
    "ftWideString", "ftLargeInt", "ftADT",       "ftArray",      "ftReference",  "ftDataSet",
    "ftOraBlob",  "ftOraClob",    "ftVariant",   "ftInterface",  "ftIDispatch",
};

const QString kCountSection = QStringLiteral("CountRec");
const QString kCountKey = QStringLiteral("cnt");
const QString kNaimSection = QStringLiteral("NaimRec");
const QString kTipSection = QStringLiteral("TipRec");
const QString kTitleSection = QStringLiteral("TitleRec");
const QString kColumnSection = QStringLiteral("vgrColumnRec");
const QString kWidthSection = QStringLiteral("vgrColumnWidthRec");
const QString kNavSection = QStringLiteral("vgrColumnOwnerNav");

// Builds per-record keys; for example, key("Title", 3) gives "Title3".
QString key(const char *name, int i)
{
    return QLatin1String(name) + QString::number(i);
}

} // namespace

NavFieldSettings::NavFieldSettings(const NavFieldSettings &other)
{
    *this = other;
}

NavFieldSettings &NavFieldSettings::operator=(const NavFieldSettings &other)
{
    if (this == &other)
        return *this;
    // The copy is built completely before it is moved in, so the old records are freed only after
    // the new list exists.
    std::vector<std::unique_ptr<NavField>> copy;
    copy.reserve(other.m_recs.size());
    for (const auto &r : other.m_recs)
        copy.push_back(r ? std::make_unique<NavField>(*r) : nullptr);
    m_recs = std::move(copy);
    return *this;
}

void NavFieldSettings::clear()
{
    m_recs.clear();
}

void NavFieldSettings::resize(int count)
{
    // A negative count gives an empty list and a count over kMaxRecords is cut. New slots are null
    // until filled.
    m_recs.resize(std::size_t(std::clamp(count, 0, kMaxRecords)));
}

NavField *NavFieldSettings::rec(int i)
{
    // Returns null both for an out-of-range index and for an empty slot.
    return i >= 0 && i < count() ? m_recs[std::size_t(i)].get() : nullptr;
}

const NavField *NavFieldSettings::rec(int i) const
{
    return i >= 0 && i < count() ? m_recs[std::size_t(i)].get() : nullptr;
}

void NavFieldSettings::addColumn(const QString &expression, StoredFieldType type, const QString &title, bool added,
                             qint32 width, qint32 picker)
{
    Q_UNUSED(added) // records made here are always added rows
    if (m_recs.empty())
        return;
    auto r = std::make_unique<NavField>();
    r->expression = expression;
    r->type = type;
    r->title = title;
    r->added = true;
    r->width = width;
    r->picker = picker;
    m_recs.back() = std::move(r);
}

void NavFieldSettings::append(const NavField &r)
{
    // At kMaxRecords the record is not appended and nothing reports it.
    if (count() < kMaxRecords)
        m_recs.push_back(std::make_unique<NavField>(r));
}

void NavFieldSettings::moveRecord(int from, int to)
{
    if (from < 0 || to < 0 || from >= count() || to >= count() || from == to)
        return;
    const auto source = m_recs.begin() + from;
    const auto target = m_recs.begin() + to;
    // Rotation shifts the records in between by one, like removing and reinserting. For example,
    // moving 1 to 3 in A B C D gives A C D B, and moving 3 to 1 gives A D B C.
    if (source < target)
        std::rotate(source, source + 1, target + 1);
    else
        std::rotate(target, source, source + 1);
}

QString NavFieldSettings::typeName(StoredFieldType type)
{
    const auto code = std::size_t(type);
    // Code 0 and codes past the table both give an empty name.
    return code < kTypeNames.size() ? QString::fromLatin1(kTypeNames[code]) : QString();
}

StoredFieldType NavFieldSettings::typeFromName(const QString &name)
{
    if (name.isEmpty())
        return StoredFieldType::ftUnknown;
    // Starts at 1 so that the empty name at code 0 is never matched; unmatched names give
    // ftUnknown.
    for (std::size_t code = 1; code < kTypeNames.size(); ++code) {
        if (name == QLatin1String(kTypeNames[code]))
            return StoredFieldType(code);
    }
    return StoredFieldType::ftUnknown;
}

QString NavFieldSettings::expressionOfTitle(const QString &title) const
{
    // Searches from the end, so with duplicate titles the last record wins; returns empty when
    // nothing matches.
    for (int i = count() - 1; i >= 0; --i) {
        if (rec(i) && rec(i)->title == title)
            return rec(i)->expression;
    }
    return {};
}

int NavFieldSettings::indexOfExpression(const QString &expression) const
{
    // Searches from the end, so with duplicate expressions the last index wins; returns -1 when
    // nothing matches.
    for (int i = count() - 1; i >= 0; --i) {
        if (rec(i) && rec(i)->expression == expression)
            return i;
    }
    return -1;
}

QByteArray NavFieldSettings::mergeIntoIniBytes(const QByteArray &existing, bool *ok) const
{
    IniFile ini = IniFile::fromBytes(existing, IniFile::Encoding::Win1251, IniFile::LineEnding::CrLf);
    bool written = ini.writeInteger(kCountSection, kCountKey, count());
    for (int i = 0; i < count(); ++i) {
        const NavField empty;
        // A null slot is written with a default NavField's values, so every index up to the count
        // gets keys.
        const NavField &r = rec(i) ? *rec(i) : empty;
        // The write comes before &&, so every key is still written after an earlier failure, while
        // a single failure keeps written false.
        written = ini.writeString(kNaimSection, key("Naim", i), r.expression) && written;
        written = ini.writeString(kTipSection, key("Tip", i), typeName(r.type)) && written;
        written = ini.writeString(kTitleSection, key("Title", i), r.title) && written;
        written = ini.writeBool(kColumnSection, key("grColumn", i), r.added) && written;
        written = ini.writeInteger(kWidthSection, key("grColumnWidth", i), r.width) && written;
        written = ini.writeInteger(kNavSection, key("grColumnNav", i), r.picker) && written;
    }
    bool encoded = true;
    const QByteArray bytes = ini.toBytes(&encoded);
    // ok is false when any key failed or when toBytes reports failure through its flag.
    if (ok)
        *ok = written && encoded;
    return bytes;
}

QByteArray NavFieldSettings::toIniBytes(bool *ok) const
{
    return mergeIntoIniBytes({}, ok);
}

bool NavFieldSettings::loadFromIniBytes(const QByteArray &bytes)
{
    const IniFile ini = IniFile::fromBytes(bytes, IniFile::Encoding::Win1251);
    // The count is clamped, so a missing, negative or oversized value gives between 0 and
    // kMaxRecords records. A missing key falls back to empty, false or -1.
    const int n = std::clamp(ini.readInteger(kCountSection, QStringLiteral("Cnt"), 0), 0, kMaxRecords);
    std::vector<std::unique_ptr<NavField>> recs;
    recs.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<NavField>();
        r->expression = ini.readString(kNaimSection, key("Naim", i));
        // An empty expression shows an error for that record, but loading continues and the
        // function still returns true.
        if (r->expression.isEmpty())
            kv::platform::Messages::error(QStringLiteral("Ошибка загрузки поля Naim") + QString::number(i));
        r->type = typeFromName(ini.readString(kTipSection, key("Tip", i)));
        r->title = ini.readString(kTitleSection, key("Title", i));
        r->added = ini.readBool(kColumnSection, key("grColumn", i), false);
        r->width = ini.readInteger(kWidthSection, key("grColumnWidth", i), -1);
        const int nav = ini.readInteger(kNavSection, key("grColumnNav", i), -1);
        r->picker = nav >= 0 && nav < kPickerCount ? nav : -1; // a position we do not have is none
        r->savedType = StoredFieldType::ftUnknown;
        recs.push_back(std::move(r));
    }
    // The old list is replaced only after every record has been read.
    m_recs = std::move(recs);
    return true;
}

bool NavFieldSettings::saveToFile(const QString &fileName) const
{
    QByteArray existing;
    QFile in(fileName);
    // An existing file is read first so its contents are the base of the merge; if it exists but
    // cannot be opened, nothing is written.
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        existing = in.readAll();
        in.close();
    }
    bool ok = true;
    const QByteArray bytes = mergeIntoIniBytes(existing, &ok);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file in place.
    // The result is false after a failed key write even if the file was replaced.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    return out.commit() && ok;
}

bool NavFieldSettings::loadFromFile(const QString &fileName)
{
    QFile in(fileName);
    // Returns false only when the file cannot be opened; otherwise it returns loadFromIniBytes's
    // result.
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return loadFromIniBytes(in.readAll());
}
