/*
 * Keeps the navigator's field records as an owned array of slots that may be null, and moves them
 * to and from ini text. Editing calls size the array (SetLengthRecQuery), fill its last slot
 * (AddRecQuery), append, reorder, or look records up from the end. The stored form writes the
 * count under CountRec and spreads each record over six sections, each keyed by the field name
 * plus the record's position; types are stored by their kTypeNames spelling. Saving first reads
 * the existing file and merges into it so that unrelated keys survive, then replaces the file
 * through QSaveFile. Loading builds a fresh array and swaps it in only once parsing is done.
 */
#include "navigator/rec_query.h"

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

// Section names of the ini format. Each record field lives in its own section, under a key made of
// the field name and the record's position.
const QString kCountSection = QStringLiteral("CountRec");
const QString kCountKey = QStringLiteral("cnt");
const QString kNaimSection = QStringLiteral("NaimRec");
const QString kTipSection = QStringLiteral("TipRec");
const QString kTitleSection = QStringLiteral("TitleRec");
const QString kColumnSection = QStringLiteral("vgrColumnRec");
const QString kWidthSection = QStringLiteral("vgrColumnWidthRec");
const QString kNavSection = QStringLiteral("vgrColumnOwnerNav");

// The key of record i in a section: key("Tip", 3) gives "Tip3".
QString key(const char *name, int i)
{
    return QLatin1String(name) + QString::number(i);
}

} // namespace

TPropQuery::TPropQuery(const TPropQuery &other)
{
    *this = other;
}

// This is a deep copy. Each record is cloned into a local vector and moved into m_recs only at the
// end, so a failing allocation leaves this object unchanged; empty slots stay empty.
TPropQuery &TPropQuery::operator=(const TPropQuery &other)
{
    if (this == &other)
        return *this;
    std::vector<std::unique_ptr<TRecQuery>> copy;
    copy.reserve(other.m_recs.size());
    for (const auto &r : other.m_recs)
        copy.push_back(r ? std::make_unique<TRecQuery>(*r) : nullptr);
    m_recs = std::move(copy);
    return *this;
}

void TPropQuery::Destroy()
{
    m_recs.clear();
}

void TPropQuery::SetLengthRecQuery(int Cnt)
{
    // Clamping makes -5 give 0 and 300 give 255. Shrinking destroys the trailing records, and
    // growing adds null slots.
    m_recs.resize(std::size_t(std::clamp(Cnt, 0, kMaxRecords)));
}

TRecQuery *TPropQuery::rec(int i)
{
    return i >= 0 && i < count() ? m_recs[std::size_t(i)].get() : nullptr;
}

const TRecQuery *TPropQuery::rec(int i) const
{
    return i >= 0 && i < count() ? m_recs[std::size_t(i)].get() : nullptr;
}

void TPropQuery::AddRecQuery(const QString &vNaim, TFieldType vTip, const QString &vTitle, bool vVgrColumn,
                             qint32 vGrColumnWidth, qint32 vgrColumnNav)
{
    Q_UNUSED(vVgrColumn) // records made here are always added rows
    if (m_recs.empty())
        return;
    auto r = std::make_unique<TRecQuery>();
    r->Naim = vNaim;
    r->tip = vTip;
    r->title = vTitle;
    r->grColumn = true;
    r->grColumnWidth = vGrColumnWidth;
    r->grColumnNav = vgrColumnNav;
    // This overwrites the last slot, so callers grow the array with SetLengthRecQuery before each
    // call. On an empty array the early return drops the record.
    m_recs.back() = std::move(r);
}

void TPropQuery::append(const TRecQuery &r)
{
    // Once kMaxRecords is reached, the record is dropped without notice.
    if (count() < kMaxRecords)
        m_recs.push_back(std::make_unique<TRecQuery>(r));
}

void TPropQuery::MovedRecQuery(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= count() || ToIndex >= count() || FromIndex == ToIndex)
        return;
    const auto from = m_recs.begin() + FromIndex;
    const auto to = m_recs.begin() + ToIndex;
    // Worked example on [a,b,c,d]: moving 1 to 3 rotates b..d left to give [a,c,d,b]; moving 3 to
    // 1 rotates b..d right to give [a,d,b,c].
    if (FromIndex < ToIndex)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
}

QString TPropQuery::getRecQuery_Tip(TFieldType tip)
{
    const auto code = std::size_t(tip);
    // A code past the 35 table entries gives an empty name, and so does ftUnknown, whose entry is
    // empty.
    return code < kTypeNames.size() ? QString::fromLatin1(kTypeNames[code]) : QString();
}

TFieldType TPropQuery::SetRecQuery_Tip(const QString &name)
{
    if (name.isEmpty())
        return TFieldType::ftUnknown;
    // Starting at code 1 means the empty ftUnknown entry is never matched. The comparison is
    // case-sensitive, so "ftstring" gives ftUnknown.
    for (std::size_t code = 1; code < kTypeNames.size(); ++code) {
        if (name == QLatin1String(kTypeNames[code]))
            return TFieldType(code);
    }
    return TFieldType::ftUnknown;
}

QString TPropQuery::FindRecQuery_name(const QString &title) const
{
    // Scanning from the end makes the last match win; null slots are skipped.
    for (int i = count() - 1; i >= 0; --i) {
        if (rec(i) && rec(i)->title == title)
            return rec(i)->Naim;
    }
    return {};
}

int TPropQuery::FindRecQuery_ID(const QString &Name) const
{
    for (int i = count() - 1; i >= 0; --i) {
        if (rec(i) && rec(i)->Naim == Name)
            return i;
    }
    return -1;
}

QByteArray TPropQuery::mergeIntoIniBytes(const QByteArray &existing, bool *ok) const
{
    // Parsing the existing bytes keeps every section and key that this method does not write.
    IniFile ini = IniFile::fromBytes(existing, IniFile::Encoding::Win1251, IniFile::LineEnding::CrLf);
    // Each write is evaluated before "&& written", so every key is still attempted after an
    // earlier failure. written only records whether all the writes succeeded.
    bool written = ini.writeInteger(kCountSection, kCountKey, count());
    for (int i = 0; i < count(); ++i) {
        // A null slot is written as a default record: empty name and type, grColumn false, width
        // and picker -1.
        const TRecQuery empty;
        const TRecQuery &r = rec(i) ? *rec(i) : empty;
        written = ini.writeString(kNaimSection, key("Naim", i), r.Naim) && written;
        written = ini.writeString(kTipSection, key("Tip", i), getRecQuery_Tip(r.tip)) && written;
        written = ini.writeString(kTitleSection, key("Title", i), r.title) && written;
        written = ini.writeBool(kColumnSection, key("grColumn", i), r.grColumn) && written;
        written = ini.writeInteger(kWidthSection, key("grColumnWidth", i), r.grColumnWidth) && written;
        written = ini.writeInteger(kNavSection, key("grColumnNav", i), r.grColumnNav) && written;
    }
    bool encoded = true;
    const QByteArray bytes = ini.toBytes(&encoded);
    // ok also becomes false when toBytes reports that some text did not fit WIN1251. The bytes are
    // returned either way.
    if (ok)
        *ok = written && encoded;
    return bytes;
}

QByteArray TPropQuery::toIniBytes(bool *ok) const
{
    return mergeIntoIniBytes({}, ok);
}

bool TPropQuery::loadFromIniBytes(const QByteArray &bytes)
{
    const IniFile ini = IniFile::fromBytes(bytes, IniFile::Encoding::Win1251);
    // The count is clamped to 0..kMaxRecords and defaults to 0 when the key is absent.
    const int n = std::clamp(ini.readInteger(kCountSection, QStringLiteral("Cnt"), 0), 0, kMaxRecords);
    // Records are built in a local vector and swapped in at the end, replacing every previous
    // record.
    std::vector<std::unique_ptr<TRecQuery>> recs;
    recs.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<TRecQuery>();
        r->Naim = ini.readString(kNaimSection, key("Naim", i));
        // A record with an empty Naim is reported to the user but still kept.
        if (r->Naim.isEmpty())
            kv::platform::Messages::error(QStringLiteral("Ошибка загрузки поля Naim") + QString::number(i));
        r->tip = SetRecQuery_Tip(ini.readString(kTipSection, key("Tip", i)));
        r->title = ini.readString(kTitleSection, key("Title", i));
        r->grColumn = ini.readBool(kColumnSection, key("grColumn", i), false);
        r->grColumnWidth = ini.readInteger(kWidthSection, key("grColumnWidth", i), -1);
        const int nav = ini.readInteger(kNavSection, key("grColumnNav", i), -1);
        r->grColumnNav = nav >= 0 && nav < kPickerCount ? nav : -1; // a position we do not have is none
        r->vOld_RecQuery_tip = TFieldType::ftUnknown;
        recs.push_back(std::move(r));
    }
    m_recs = std::move(recs);
    // Nothing read here can make the load fail, so the result is always true once the bytes are in
    // hand.
    return true;
}

bool TPropQuery::SaveToFileRecQuery(const QString &FileName) const
{
    QByteArray existing;
    QFile in(FileName);
    // An existing file is read first so that its other keys survive the merge. If an existing file
    // cannot be read, the method returns before anything is written.
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        existing = in.readAll();
        in.close();
    }
    bool ok = true;
    const QByteArray bytes = mergeIntoIniBytes(existing, &ok);
    QSaveFile out(FileName);
    // QSaveFile writes to a temporary file and only commit() replaces the target, so a failed
    // write leaves the old file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    // commit() runs before ok is tested. The file is therefore replaced even when some text lost
    // characters to the code page, and false is still returned.
    return out.commit() && ok;
}

bool TPropQuery::LoadFromFileRecQuery(const QString &FileName)
{
    QFile in(FileName);
    // If the file cannot be opened, the method returns false and the records are left unchanged.
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return loadFromIniBytes(in.readAll());
}
