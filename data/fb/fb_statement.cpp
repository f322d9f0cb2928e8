/*
 * Wraps one prepared Firebird statement that takes named or raw SQL and gives back typed QVariant
 * values. The constructor turns named parameters into ? and keeps their names. prepare describes
 * the input and output columns on first use. execute builds an input message from the stored
 * values, converting each one to the type the server described, then opens a cursor or runs the
 * statement directly. fetch fills the output buffer one row at a time, and value() decodes the
 * columns of the current row, reading blobs through the transaction of the last execute. Blobs can
 * also be read or written whole, or streamed through a QIODevice in segments.
 */
#include "fb_statement.h"
#include "fb_api.h"
#include "fb_params.h"

#include <ibase.h>

#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace Firebird;

namespace kv::fb {
using detail::guarded;
using detail::status;
using detail::util;

namespace {

// Every blob read and write moves at most this many bytes per segment call, and each segment
// buffer is allocated at this size.
constexpr unsigned kSegment = 64 * 1024 - 1; // a segment length is 16 bits
// Columns in this character set are returned as QByteArray, and their text length is counted in
// bytes.
constexpr unsigned kCharsetOctets = 1;

// Day 0 of the DATE encoding: encodeDate counts days from here, so the next day encodes as 1 and
// any earlier date as a negative number.
const QDate kFbEpoch(1858, 11, 17);

ISC_DATE encodeDate(const QDate &d) { return static_cast<ISC_DATE>(kFbEpoch.daysTo(d)); }
QDate decodeDate(ISC_DATE d) { return kFbEpoch.addDays(d); }
ISC_TIME encodeTime(const QTime &t)
{
    // ISC_TIME counts tenths of a millisecond: 1.5 seconds past midnight is 1500 ms, stored as
    // 15000. decodeTime divides by 10, so the finest digit the server may keep is dropped.
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }

// Computes 10^n by repeated multiplication; any n <= 0 gives 1. Callers pass the negated column
// scale, so scale -2 gives 100.
qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Throws a client Error that names the parameter, shows the first 100 characters of the value and
// says what was expected.
[[noreturn]] void badValue(const QString &param, const QVariant &v, const char *what)
{
    throw Error::client(QStringLiteral("Недопустимое значение параметра %1: \"%2\" (%3)")
                            .arg(param, v.toString().left(100), QString::fromUtf8(what)));
}

// Firebird keeps dates from 1 January 1 to 31 December 9999.
bool isStorableDate(const QDate &d)
{
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

// A QDate or QDateTime that is not a valid one is refused, never stored as day 0:
// a caller that means null passes a null QVariant.
QDate toDate(const QString &param, const QVariant &v)
{
    QDate d;
    if (v.metaType().id() == QMetaType::QDate) {
        d = v.toDate();
    } else if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        d = dt.isValid() ? dt.date() : QDate();
    } else {
        // Text is tried first as dd.MM.yyyy and then as ISO; the year range is checked afterwards
        // for every source.
        const QString s = v.toString().trimmed();
        d = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s, Qt::ISODate);
    }
    if (!isStorableDate(d))
        badValue(param, v, "дата");
    return d;
}

// A QDateTime must be valid as it stands, and a QDate becomes midnight of that day. Text is tried
// as "dd.MM.yyyy HH:mm:ss" and then as ISO with milliseconds. If neither parses, toDate is tried,
// so date-only text also becomes midnight, and any other text is refused there.
QDateTime toDateTime(const QString &param, const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid() || !isStorableDate(dt.date()))
            badValue(param, v, "дата и время");
        return dt;
    }
    if (v.metaType().id() == QMetaType::QDate)
        return toDate(param, v).startOfDay();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid() || !isStorableDate(dt.date()))
        return toDate(param, v).startOfDay();
    return dt;
}

// Decimal text (sign, digits, one point, an optional exponent) as an integer scaled by
// 10^digits, computed on the digits themselves; extra fraction digits are rounded half
// away from zero. Nothing when it is not such a number or does not fit in 64 bits.
std::optional<qint64> parseScaledDecimal(QStringView s, int digits)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    QVarLengthArray<char, 40> mantissa; // significant digits, leading zeros dropped
    int fraction = 0;                   // digits after the point
    bool point = false, anyDigit = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (point)
                ++fraction;
            // Leading zeros are skipped but still counted in fraction, so "0.05" gives mantissa 5
            // and fraction 2.
            if (c != u'0' || !mantissa.isEmpty())
                mantissa.append(char(c - u'0'));
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            expNegative = s[i++] == u'-';
        const qsizetype first = i;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
            exponent = std::min(exponent * 10 + (s[i].unicode() - u'0'), 100000);
        if (i == first)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    // Trailing characters of any kind make the text invalid, so "12abc" fails, and so does
    // "1.2.3", whose second point stops the digit loop.
    if (i != s.size())
        return std::nullopt;
    if (mantissa.isEmpty())
        return 0;

    // value = mantissa * 10^shift, at the wanted scale
    const int shift = exponent - fraction + digits;
    // Example: "12.345" at digits 2 gives mantissa 12345, fraction 3 and shift -1, so the 4 kept
    // digits make 1234 and the dropped 5 rounds it to 1235. "1.5e2" at digits 0 gives mantissa 15,
    // fraction 1 and shift 1, so 15 is pushed and then one 0, giving 150.
    const qsizetype kept = shift >= 0 ? mantissa.size() : mantissa.size() + shift;
    quint64 acc = 0;
    auto push = [&acc](int digit) {
        // Checked before acc*10+digit, so acc never wraps.
        if (acc > (std::numeric_limits<quint64>::max() - quint64(digit)) / 10)
            return false;
        acc = acc * 10 + quint64(digit);
        return true;
    };
    for (qsizetype k = 0; k < kept; ++k)
        if (!push(mantissa[k]))
            return std::nullopt;
    for (int k = 0; k < shift; ++k)
        if (!push(0))
            return std::nullopt;
    // Only the first dropped digit decides rounding, which is half away from zero because the sign
    // is applied last. When kept is negative every digit lies below the rounding position, so
    // "0.0004" at digits 2 has kept -1 and gives 0.
    if (kept >= 0 && kept < mantissa.size() && mantissa[kept] >= 5) {
        if (acc == std::numeric_limits<quint64>::max())
            return std::nullopt;
        ++acc;
    }
    // The magnitude may reach 2^63 only for a negative value; 0 - acc in unsigned arithmetic then
    // converts to the qint64 minimum.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    if (acc > limit)
        return std::nullopt;
    return negative ? qint64(0 - acc) : qint64(acc);
}

// An integer or a fixed-point value scaled by 10^-scale, converted exactly: text digit
// by digit, a double through its shortest decimal form.
qint64 toScaled(const QString &param, const QVariant &v, int scale)
{
    const int id = v.metaType().id();
    // A bool becomes 1 at the column's scale (100 for scale -2) or 0.
    if (id == QMetaType::Bool)
        return v.toBool() ? pow10(-scale) : 0;
    QString text;
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            badValue(param, v, "число");
        // The shortest form that reads back as the same double, so 0.1 becomes "0.1" rather than
        // its binary expansion and the scaled integer is exact.
        text = QString::number(d, 'g', QLocale::FloatingPointShortest);
    } else {
        text = v.toString().trimmed();
        // Spaces and no-break spaces used as thousands separators are removed, and a comma becomes
        // the decimal point, so "1 234,5" reads as 1234.5.
        text.remove(u' ').remove(QChar(0xA0));
        text.replace(u',', u'.');
    }
    // -scale is the number of fraction digits kept: at scale -2, "1.005" gives 100 plus the
    // rounding of the dropped 5, which is 101.
    const std::optional<qint64> r = parseScaledDecimal(text, -scale);
    if (!r)
        badValue(param, v, "не число или число вне допустимого диапазона");
    return *r;
}

// Bytes one character of a character set takes at most.
int bytesPerChar(unsigned charset)
{
    // Turns a column's byte length into the number of characters it can hold.
    switch (charset) {
    case 3: return 3; // UNICODE_FSS
    case 4: return 4; // UTF8
    default: return 1;
    }
}

// Characters of a text, a pair of surrogates being one.
qsizetype charCount(QStringView s)
{
    qsizetype n = 0;
    for (const QChar c : s)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// The capacity used when the server gave the parameter no type.
constexpr qsizetype kMaxVarchar = 32765; // bytes of the longest VARCHAR

// The bytes of a text parameter, checked against what the parameter can hold. Trailing
// blanks beyond it are dropped as the server drops them; anything else is refused.
QByteArray textParam(const QString &param, const Column &c, const QVariant &v)
{
    const bool bytes = v.metaType().id() == QMetaType::QByteArray;
    QByteArray out = bytes ? v.toByteArray() : v.toString().toUtf8();
    const bool known = c.type != SQL_NULL;
    const qsizetype capacity = known ? qsizetype(c.length) : kMaxVarchar;
    const bool countChars = known && !bytes && c.charset != kCharsetOctets;
    // In a character-counted column the byte capacity is divided by the widest character, so a
    // 40-byte UTF8 column holds 10 characters.
    const qsizetype maxLength = countChars ? capacity / bytesPerChar(c.charset) : capacity;
    auto lengthOf = [&](const QByteArray &b) { return countChars ? charCount(QString::fromUtf8(b)) : b.size(); };
    // Within maxLength bytes the text surely fits; otherwise characters are counted only when the
    // byte size still fits capacity.
    if (out.size() <= maxLength || (out.size() <= capacity && lengthOf(out) <= maxLength))
        return out;
    // Only trailing spaces may be dropped. For a single-byte column of length 3, "ab   " is cut to
    // "ab", while "abcd" is refused.
    qsizetype end = out.size();
    while (end > 0 && out[end - 1] == ' ')
        --end;
    out.truncate(end);
    const qsizetype length = lengthOf(out);
    if (length > maxLength || out.size() > capacity)
        throw Error::client(
            QStringLiteral("Значение параметра %1 не помещается в поле: длина %2, наибольшая допустимая %3")
                .arg(param)
                .arg(length)
                .arg(maxLength));
    return out;
}

bool isTextType(unsigned t) { return t == SQL_TEXT || t == SQL_VARYING; }

} // namespace

bool Column::isText() const { return isTextType(type); }
bool Column::isBlob() const { return type == SQL_BLOB; }

// Raw mode sends the text unchanged and records no names, so setParam(name) finds nothing and only
// setParam(int) can set its parameters.
Statement::Statement(Attachment &att, const QString &sql, Params mode) : m_att(att), m_sourceSql(sql)
{
    if (mode == Params::Named) {
        ParsedSql p = parseNamedParams(sql);
        m_serverSql = std::move(p.sql);
        m_positionNames = std::move(p.names);
    } else {
        m_serverSql = sql;
    }
}

Statement::~Statement()
{
    // The cursor is closed first; then the metadata and the statement are released.
    close();
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    if (m_stmt) {
        // A statement of a lost attachment cannot be freed on the server.
        try {
            // If freeing fails, as on a lost link, the handle is only released on the client.
            guarded([&] { m_stmt->free(&status()); });
        } catch (...) {
            m_stmt->release();
        }
    }
}

void Statement::prepare(Transaction &tr)
{
    // Prepares only once; a later call, even with another transaction, returns at once and keeps
    // the columns already described.
    if (m_stmt)
        return;
    if (!m_att.isAttached())
        throw Error::client(QStringLiteral("Нет соединения с БД"));
    // The transaction is started first because the prepare call is made within it.
    tr.ensureStarted();
    guarded([&] {
        auto &st = status();
        const QByteArray text = m_serverSql.toUtf8();
        m_stmt = m_att.handle()->prepare(&st, tr.handle(), static_cast<unsigned>(text.size()), text.constData(),
                                         static_cast<unsigned>(m_att.params().dialect),
                                         IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *in = m_stmt->getInputMetadata(&st);
        const unsigned nIn = in->getCount(&st);
        for (unsigned i = 0; i < nIn; ++i) {
            Column c;
            c.type = in->getType(&st, i);
            c.subType = in->getSubType(&st, i);
            c.scale = in->getScale(&st, i);
            c.length = in->getLength(&st, i);
            c.charset = in->getCharSet(&st, i);
            // Every input counts as nullable, so a null can always be sent through the indicator.
            c.nullable = true;
            // The parser lists names in the order of the ?, so input i takes the i-th name; raw
            // statements leave the name empty.
            c.name = i < static_cast<unsigned>(m_positionNames.size()) ? m_positionNames[int(i)] : QString();
            m_inCols.push_back(c);
        }
        in->release();
        // Only for named statements: when the parser counted a different number of ? than the
        // server describes, the statement is refused.
        if (m_positionNames.size() && static_cast<unsigned>(m_positionNames.size()) != nIn)
            throw Error::client(QStringLiteral("Число параметров запроса не совпадает: %1").arg(m_sourceSql));
        // Values set before prepare are kept up to the described count.
        m_values.resize(nIn);

        // Kept for the statement's life: isNull, blobId and decode read the column offsets through
        // it.
        m_outMeta = m_stmt->getOutputMetadata(&st);
        const unsigned nOut = m_outMeta->getCount(&st);
        for (unsigned i = 0; i < nOut; ++i) {
            Column c;
            c.name = QString::fromUtf8(m_outMeta->getAlias(&st, i));
            c.field = QString::fromUtf8(m_outMeta->getField(&st, i));
            c.relation = QString::fromUtf8(m_outMeta->getRelation(&st, i));
            c.type = m_outMeta->getType(&st, i);
            c.subType = m_outMeta->getSubType(&st, i);
            c.scale = m_outMeta->getScale(&st, i);
            c.length = m_outMeta->getLength(&st, i);
            c.charset = m_outMeta->getCharSet(&st, i);
            c.nullable = m_outMeta->isNullable(&st, i);
            c.offset = m_outMeta->getOffset(&st, i);
            c.nullOffset = m_outMeta->getNullOffset(&st, i);
            m_outCols.push_back(c);
        }
        // One row buffer the size of the output message; each fetch overwrites it.
        m_outBuf.resize(static_cast<qsizetype>(m_outMeta->getMessageLength(&st)));
    });
}

// Distinct names in order of first occurrence, so the names ID, NAME, ID give ID, NAME.
QStringList Statement::paramNames() const
{
    QStringList r;
    for (const QString &n : m_positionNames)
        if (!r.contains(n))
            r.append(n);
    return r;
}

bool Statement::hasParam(const QString &name) const
{
    return m_positionNames.contains(name.toUpper());
}

int Statement::paramCount() const
{
    // Before prepare, the number of ? the parser found (0 for raw SQL); after it, the number of
    // inputs the server described.
    return m_stmt ? static_cast<int>(m_inCols.size()) : static_cast<int>(m_positionNames.size());
}

void Statement::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    bool found = false;
    // Grows the values to the name count first, so names can be set before prepare.
    if (m_values.size() < static_cast<size_t>(m_positionNames.size()))
        m_values.resize(static_cast<size_t>(m_positionNames.size()));
    // Every position carrying the name gets the value, so a name used twice is set with one call.
    for (int i = 0; i < m_positionNames.size(); ++i) {
        if (m_positionNames[i] == key) {
            m_values[static_cast<size_t>(i)] = value;
            found = true;
        }
    }
    if (!found)
        throw Error::client(QStringLiteral("Параметр %1 не найден в запросе").arg(name));
}

void Statement::setParam(int index, const QVariant &value)
{
    // Positions are zero-based and are not checked against the statement here; fillInput refuses
    // values beyond the described inputs.
    if (index < 0)
        throw Error::client(QStringLiteral("Неверный номер параметра %1").arg(index));
    if (m_values.size() <= static_cast<size_t>(index))
        m_values.resize(static_cast<size_t>(index) + 1);
    m_values[static_cast<size_t>(index)] = value;
}

QVariant Statement::param(const QString &name) const
{
    const int i = m_positionNames.indexOf(name.toUpper());
    return i >= 0 && static_cast<size_t>(i) < m_values.size() ? m_values[static_cast<size_t>(i)] : QVariant();
}

void Statement::clearParams()
{
    // Keeps the positions and makes every value null.
    for (QVariant &v : m_values)
        v = QVariant();
}

void Statement::fillInput(Transaction &tr)
{
    // The input metadata is rebuilt on each execute because the text lengths depend on the current
    // values.
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    // Without parameters m_inMeta stays null, and execute passes no input message.
    if (m_inCols.empty())
        return;
    if (m_values.size() > m_inCols.size())
        throw Error::client(QStringLiteral("Лишние параметры запроса: %1").arg(m_sourceSql));
    m_values.resize(m_inCols.size());

    // Text goes as VARCHAR of the length it needs, so the server (not our buffer)
    // decides about truncation; a parameter of unknown type (? IS NULL) likewise.
    std::vector<QByteArray> texts(m_inCols.size());
    guarded([&] {
        auto &st = status();
        // Starts from the described metadata and overrides the types; adding 1 to a type code
        // marks the field as nullable, which is what lets a null indicator be sent.
        IMessageMetadata *described = m_stmt->getInputMetadata(&st);
        IMetadataBuilder *b = described->getBuilder(&st);
        described->release();
        for (size_t i = 0; i < m_inCols.size(); ++i) {
            const Column &c = m_inCols[i];
            const QVariant &v = m_values[i];
            const unsigned idx = static_cast<unsigned>(i);
            if (isTextType(c.type) || c.type == SQL_NULL) {
                if (v.isValid() && !v.isNull())
                    texts[i] = textParam(c.name.isEmpty() ? QString::number(i + 1) : c.name, c, v);
                b->setType(&st, idx, SQL_VARYING + 1);
                // At least 1 byte, so a null or empty text still gets a valid VARCHAR length.
                b->setLength(&st, idx, std::max<unsigned>(1, static_cast<unsigned>(texts[i].size())));
                // A parameter of unknown type gets UTF8, matching the toUtf8 bytes that textParam
                // produces.
                if (c.type == SQL_NULL)
                    b->setCharSet(&st, idx, 4 /* UTF8 */);
            } else {
                b->setType(&st, idx, c.type + 1);
            }
        }
        m_inMeta = b->getMetadata(&st);
        b->release();
        // Zero-filled, so padding and the fields of null values hold no bytes left from an earlier
        // execute.
        m_inBuf.fill('\0', static_cast<qsizetype>(m_inMeta->getMessageLength(&st)));
        char *buf = m_inBuf.data();
        for (size_t i = 0; i < m_inCols.size(); ++i) {
            const Column &c = m_inCols[i];
            const QVariant &v = m_values[i];
            const unsigned idx = static_cast<unsigned>(i);
            const QString pname = c.name.isEmpty() ? QString::number(i + 1) : c.name;
            // The null indicator is -1 for a null value and 0 otherwise.
            short *nullInd = reinterpret_cast<short *>(buf + m_inMeta->getNullOffset(&st, idx));
            char *data = buf + m_inMeta->getOffset(&st, idx);
            if (v.isNull() || !v.isValid()) {
                *nullInd = -1;
                continue;
            }
            *nullInd = 0;
            if (isTextType(c.type) || c.type == SQL_NULL) {
                const QByteArray &t = texts[i];
                const auto len = static_cast<unsigned short>(t.size()); // at most kMaxVarchar
                // VARCHAR layout: a 16-bit length followed by the bytes.
                std::memcpy(data, &len, sizeof len);
                std::memcpy(data + sizeof len, t.constData(), static_cast<size_t>(t.size()));
                continue;
            }
            switch (c.type) {
            case SQL_SHORT: {
                // toScaled applies the column scale before the range of the storage type is
                // checked: "327.68" at scale -2 is 32768 and is refused.
                const qint64 x = toScaled(pname, v, c.scale);
                if (x < std::numeric_limits<short>::min() || x > std::numeric_limits<short>::max())
                    badValue(pname, v, "вне диапазона SMALLINT");
                const short s = static_cast<short>(x);
                std::memcpy(data, &s, sizeof s);
                break;
            }
            case SQL_LONG: {
                const qint64 x = toScaled(pname, v, c.scale);
                if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
                    badValue(pname, v, "вне диапазона INTEGER");
                const qint32 s = static_cast<qint32>(x);
                std::memcpy(data, &s, sizeof s);
                break;
            }
            case SQL_INT64: {
                const qint64 x = toScaled(pname, v, c.scale);
                std::memcpy(data, &x, sizeof x);
                break;
            }
            case SQL_FLOAT: {
                bool ok = false;
                // The value goes through its text with the comma taken as the decimal point; text
                // that is not a number is refused.
                const float f = QString(v.toString()).replace(u',', u'.').toFloat(&ok);
                if (!ok)
                    badValue(pname, v, "число");
                std::memcpy(data, &f, sizeof f);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                bool ok = false;
                const double d = v.metaType().id() == QMetaType::QString
                                     ? QString(v.toString()).replace(u',', u'.').toDouble(&ok)
                                     : v.toDouble(&ok);
                if (!ok)
                    badValue(pname, v, "число");
                std::memcpy(data, &d, sizeof d);
                break;
            }
            case SQL_TYPE_DATE: {
                const ISC_DATE d = encodeDate(toDate(pname, v));
                std::memcpy(data, &d, sizeof d);
                break;
            }
            case SQL_TYPE_TIME: {
                // Only a QTime or ISO text is taken; anything else fails as an invalid time.
                const QTime t = v.metaType().id() == QMetaType::QTime ? v.toTime()
                                                                      : QTime::fromString(v.toString(), Qt::ISODate);
                if (!t.isValid())
                    badValue(pname, v, "время");
                const ISC_TIME x = encodeTime(t);
                std::memcpy(data, &x, sizeof x);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = toDateTime(pname, v);
                ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
                std::memcpy(data, &ts, sizeof ts);
                break;
            }
            case SQL_BOOLEAN: {
                const FB_BOOLEAN b = v.toBool() ? FB_TRUE : FB_FALSE;
                std::memcpy(data, &b, sizeof b);
                break;
            }
            case SQL_BLOB: {
                if (v.metaType() == QMetaType::fromType<BlobId>()) {
                    // Written before, streamed (writeBlob of a device).
                    const BlobId id = v.value<BlobId>();
                    std::memcpy(data, &id, sizeof id);
                    break;
                }
                // For a text blob a QByteArray keeps its own bytes and any other value is sent as
                // the UTF-8 of its string; writeBlob marks the data as text whenever the sub-type
                // is 1.
                const bool text = c.subType == 1 && v.metaType().id() != QMetaType::QByteArray;
                const QByteArray bytes = text ? v.toString().toUtf8() : v.toByteArray();
                // The blob is created in the same transaction before execute, so the statement can
                // refer to its id.
                const BlobId id = writeBlob(tr, bytes, c.subType == 1);
                std::memcpy(data, &id, sizeof id);
                break;
            }
            default:
                throw Error::client(QStringLiteral("Тип параметра %1 не поддерживается").arg(c.type));
            }
        }
    });
}

void Statement::execute(Transaction &tr)
{
    // Order matters: the old cursor is closed and the statement prepared, and the transaction is
    // started before fillInput, which may write blobs in tr.
    close();
    prepare(tr);
    tr.ensureStarted();
    fillInput(tr);
    // Remembered so that decode can read the blob columns of the rows this execution returns.
    m_lastTr = &tr;
    guarded([&] {
        auto &st = status();
        void *in = m_inMeta ? m_inBuf.data() : nullptr;
        if (m_stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) {
            m_cursor = m_stmt->openCursor(&st, tr.handle(), m_inMeta, in, m_outMeta, 0);
        } else if (!m_outCols.empty()) {
            m_stmt->execute(&st, tr.handle(), m_inMeta, in, m_outMeta, m_outBuf.data());
            // A statement that returns values without a cursor fills the row buffer at once; the
            // next fetch hands out that one row.
            m_singleRowPending = true;
        } else {
            m_stmt->execute(&st, tr.handle(), m_inMeta, in, nullptr, nullptr);
        }
    });
}

bool Statement::fetch()
{
    // Cleared first, so after a false return value() reads every column as null.
    m_rowValid = false;
    if (m_singleRowPending) {
        m_singleRowPending = false;
        m_rowValid = true;
        return true;
    }
    if (!m_cursor)
        return false;
    const int r = guarded([&] { return m_cursor->fetchNext(&status(), m_outBuf.data()); });
    if (r == IStatus::RESULT_OK) {
        m_rowValid = true;
        return true;
    }
    // At the end of the cursor it is closed, so later calls return false without a server call.
    close();
    return false;
}

void Statement::close()
{
    m_singleRowPending = false;
    if (!m_cursor)
        return;
    IResultSet *c = m_cursor;
    // Cleared before closing, so a failed close is not tried again; the handle is then released
    // instead.
    m_cursor = nullptr;
    try {
        guarded([&] { c->close(&status()); });
    } catch (...) {
        c->release();
    }
}

bool Statement::hasCursor() const { return m_cursor != nullptr; }

int Statement::columnCount() const { return static_cast<int>(m_outCols.size()); }

const Column &Statement::column(int i) const { return m_outCols.at(static_cast<size_t>(i)); }

int Statement::columnIndex(const QString &name) const
{
    // Matches the alias without regard to case; when aliases repeat the first column wins.
    for (size_t i = 0; i < m_outCols.size(); ++i)
        if (m_outCols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool Statement::isNull(int i) const
{
    // Outside a fetched row every column reads as null.
    if (!m_rowValid)
        return true;
    return guarded([&] {
        const short *ind =
            reinterpret_cast<const short *>(m_outBuf.constData() + m_outMeta->getNullOffset(&status(), unsigned(i)));
        return *ind != 0;
    });
}

BlobId Statement::blobId(int i) const
{
    BlobId id;
    // An empty BlobId for a null column or one that is not a blob.
    if (isNull(i) || column(i).type != SQL_BLOB)
        return id;
    guarded([&] {
        std::memcpy(static_cast<void *>(&id), m_outBuf.constData() + m_outMeta->getOffset(&status(), unsigned(i)), sizeof id);
    });
    return id;
}

QVariant Statement::value(int i) const
{
    if (i < 0 || i >= columnCount())
        throw Error::client(QStringLiteral("Нет поля с номером %1").arg(i));
    if (isNull(i))
        return QVariant();
    return decode(i);
}

QVariant Statement::value(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw Error::client(QStringLiteral("Поле %1 не найдено").arg(name));
    return value(i);
}

QVariant Statement::decode(int i) const
{
    const Column &c = m_outCols[static_cast<size_t>(i)];
    const char *data =
        m_outBuf.constData() + guarded([&] { return m_outMeta->getOffset(&status(), unsigned(i)); });
    switch (c.type) {
    case SQL_TEXT: {
        // CHAR is fixed-length and padded with spaces: text has its trailing spaces cut after
        // decoding, while OCTETS keep all the bytes.
        QByteArray b(data, static_cast<qsizetype>(c.length));
        if (c.charset == kCharsetOctets)
            return b;
        QString s = QString::fromUtf8(b);
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == u' ')
            --n;
        s.truncate(n);
        return s;
    }
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, data, sizeof len);
        if (c.charset == kCharsetOctets)
            return QByteArray(data + sizeof len, len);
        return QString::fromUtf8(data + sizeof len, len);
    }
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, data, sizeof v);
        // A scaled integer becomes a double, so 12345 at scale -2 gives 123.45; an unscaled one
        // stays integral.
        return c.scale ? QVariant(double(v) / double(pow10(-c.scale))) : QVariant(int(v));
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, data, sizeof v);
        return c.scale ? QVariant(double(v) / double(pow10(-c.scale))) : QVariant(int(v));
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, data, sizeof v);
        return c.scale ? QVariant(double(v) / double(pow10(-c.scale))) : QVariant(qlonglong(v));
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        return double(v);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        return decodeDate(v);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, data, sizeof v);
        return decodeTime(v);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        return QDateTime(decodeDate(v.timestamp_date), decodeTime(v.timestamp_time));
    }
    case SQL_BOOLEAN:
        return *reinterpret_cast<const FB_BOOLEAN *>(data) != 0;
    case SQL_BLOB: {
        BlobId id;
        std::memcpy(static_cast<void *>(&id), data, sizeof id);
        // Before any execute there is no transaction in which to read the blob, so the column
        // reads as null.
        if (!m_lastTr)
            return QVariant();
        const QByteArray bytes = readBlob(*m_lastTr, id);
        // Text blobs (sub-type 1) are decoded as UTF-8; others stay bytes.
        if (c.subType == 1)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    default:
        throw Error::client(QStringLiteral("Тип поля %1 не поддерживается").arg(c.type));
    }
}

qint64 Statement::affectedRows() const
{
    // 0 before prepare; afterwards the server's count for the last execution.
    if (!m_stmt)
        return 0;
    return static_cast<qint64>(guarded([&] { return m_stmt->getAffectedRecords(&status()); }));
}

unsigned Statement::type() const
{
    if (!m_stmt)
        return 0;
    return guarded([&] { return m_stmt->getType(&status()); });
}

QString Statement::plan(bool detailed) const
{
    if (!m_stmt)
        return {};
    return guarded([&] {
        const char *text = m_stmt->getPlan(&status(), detailed);
        return text ? QString::fromUtf8(text).trimmed() : QString();
    });
}

namespace {

// The blob's whole length as the server keeps it (0 when it does not say).
qint64 blobLength(IBlob *blob, ThrowStatusWrapper &st)
{
    const unsigned char items[] = {isc_info_blob_total_length};
    unsigned char buffer[32] = {};
    blob->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
    // The answer is the tag, a 2-byte length, then an integer of that length; any other first byte
    // means the server gave no total.
    if (buffer[0] != isc_info_blob_total_length)
        return 0;
    const auto len = static_cast<short>(isc_portable_integer(buffer + 1, 2));
    return isc_portable_integer(buffer + 3, len);
}

// Reads the blob segment by segment into sink(data, length).
template <class Sink>
void readSegments(Transaction &tr, BlobId id, qint64 *total, Sink &&sink)
{
    auto &st = status();
    ISC_QUAD quad;
    std::memcpy(&quad, &id, sizeof quad);
    // Opened in the given transaction, which must be able to see the blob; the handle is released
    // on any exception and closed otherwise.
    IBlob *blob = tr.attachment().handle()->openBlob(&st, tr.handle(), &quad, 0, nullptr);
    QByteArray seg(kSegment, Qt::Uninitialized);
    try {
        if (total)
            *total = blobLength(blob, st);
        for (;;) {
            unsigned got = 0;
            // Any result other than NO_DATA passes the bytes read to the sink, so a segment longer
            // than the buffer arrives in several pieces.
            const int r = blob->getSegment(&st, kSegment, seg.data(), &got);
            if (r == IStatus::RESULT_NO_DATA)
                break;
            // A sink that returns false stops reading early; the blob is still closed.
            if (!sink(seg.constData(), got)) {
                blob->close(&st);
                return;
            }
        }
        blob->close(&st);
    } catch (...) {
        blob->release();
        throw;
    }
}

} // namespace

QByteArray Statement::readBlob(Transaction &tr, BlobId id)
{
    QByteArray out;
    // A null id reads as empty without a server call.
    if (id.isNull())
        return out;
    guarded([&] {
        qint64 total = 0;
        bool reserved = false;
        readSegments(tr, id, &total, [&](const char *data, unsigned len) {
            // One allocation of the whole length: no copies while it grows.
            if (!reserved && total > 0 && total < std::numeric_limits<int>::max())
                out.reserve(static_cast<qsizetype>(total));
            // Set after the first segment whether or not reserve ran, so the check is made only
            // once.
            reserved = true;
            out.append(data, len);
            return true;
        });
    });
    return out;
}

// Returns false when progress asks to stop. A short write on the device ends reading, and the
// error is thrown once the blob is closed.
bool Statement::readBlob(Transaction &tr, BlobId id, QIODevice &sink, const BlobProgress &progress)
{
    if (id.isNull())
        return true;
    bool stopped = false;
    QString writeError;
    guarded([&] {
        qint64 done = 0;
        readSegments(tr, id, nullptr, [&](const char *data, unsigned len) {
            if (sink.write(data, len) != qint64(len)) {
                writeError = sink.errorString();
                return false;
            }
            done += len;
            stopped = progress && !progress(done);
            return !stopped;
        });
    });
    if (!writeError.isEmpty())
        throw Error::client(QStringLiteral("Ошибка записи файла: %1").arg(writeError));
    return !stopped;
}

bool Statement::writeBlob(Transaction &tr, QIODevice &source, BlobId *id, const BlobProgress &progress)
{
    *id = {};
    bool stopped = false;
    QString readError;
    guarded([&] {
        auto &st = status();
        ISC_QUAD quad{};
        IBlob *blob = tr.attachment().handle()->createBlob(&st, tr.handle(), &quad, 0, nullptr);
        QByteArray seg(kSegment, Qt::Uninitialized);
        qint64 done = 0;
        try {
            for (;;) {
                const qint64 got = source.read(seg.data(), kSegment);
                if (got < 0) {
                    readError = source.errorString();
                    break;
                }
                // A read of 0 bytes ends the loop only at the end of the device; otherwise the
                // loop reads again.
                if (got == 0 && source.atEnd())
                    break;
                if (got > 0)
                    blob->putSegment(&st, static_cast<unsigned>(got), seg.constData());
                done += got;
                if (progress && !progress(done)) {
                    stopped = true;
                    break;
                }
            }
            if (stopped || !readError.isEmpty()) {
                // Cancelling discards what was written, so no blob id is produced.
                blob->cancel(&st);
                return;
            }
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
        // The id is filled only after a successful close.
        std::memcpy(static_cast<void *>(id), &quad, sizeof *id);
    });
    if (!readError.isEmpty())
        throw Error::client(QStringLiteral("Ошибка чтения файла: %1").arg(readError));
    return !stopped;
}

BlobId Statement::writeBlob(Transaction &tr, const QByteArray &data, bool text)
{
    BlobId id;
    guarded([&] {
        auto &st = status();
        ISC_QUAD quad{};
        // Text is written as UTF-8 text so the server converts it to the column's
        // character set; binary contents are stored byte for byte.
        static const unsigned char textBpb[] = {isc_bpb_version1,
                                                isc_bpb_source_type, 1, 1,
                                                isc_bpb_source_interp, 1, 4,
                                                isc_bpb_target_type, 1, 1,
                                                isc_bpb_target_interp, 1, 4};
        IBlob *blob = tr.attachment().handle()->createBlob(&st, tr.handle(), &quad, text ? sizeof textBpb : 0,
                                                           text ? textBpb : nullptr);
        try {
            // Written in kSegment pieces; empty data makes an empty blob, which still gets an id.
            for (qsizetype pos = 0; pos < data.size(); pos += kSegment) {
                const auto len = static_cast<unsigned>(std::min<qsizetype>(kSegment, data.size() - pos));
                blob->putSegment(&st, len, data.constData() + pos);
            }
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
        std::memcpy(static_cast<void *>(&id), &quad, sizeof id);
    });
    return id;
}

qint64 generatorValue(Transaction &tr, const QString &generator, qint64 step)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    // The name is pasted into the SQL text, so only a plain identifier is accepted; quoted names
    // are refused.
    if (!ident.match(generator).hasMatch())
        throw Error::client(QStringLiteral("Недопустимое имя генератора: %1").arg(generator));
    Statement q(tr.attachment(),
                QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(step),
                Statement::Params::Raw);
    q.execute(tr);
    // RDB$DATABASE has a single row, so the one fetch returns the generator's value.
    q.fetch();
    return q.value(0).toLongLong();
}

} // namespace kv::fb
