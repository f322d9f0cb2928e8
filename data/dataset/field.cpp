/*
 * Names field types, classifies them as numeric or date, and turns a field's value into grid text.
 * displayText picks a formatting path from the field type and displayFormat. Numbers and dates go
 * through one shared Russian locale, and Windows-style date patterns are translated into Qt's
 * before use.
 */
#include "field.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace kv::data {

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::ftSmallint: return QStringLiteral("ftSmallint");
    case FieldType::ftInteger: return QStringLiteral("ftInteger");
    case FieldType::ftLargeint: return QStringLiteral("ftLargeint");
    case FieldType::ftBCD: return QStringLiteral("ftBCD");
    case FieldType::ftFloat: return QStringLiteral("ftFloat");
    case FieldType::ftDate: return QStringLiteral("ftDate");
    case FieldType::ftDateTime: return QStringLiteral("ftDateTime");
    case FieldType::ftTime: return QStringLiteral("ftTime");
    case FieldType::ftString: return QStringLiteral("ftString");
    case FieldType::ftMemo: return QStringLiteral("ftMemo");
    case FieldType::ftBlob: return QStringLiteral("ftBlob");
    case FieldType::ftBoolean: return QStringLiteral("ftBoolean");
    case FieldType::ftUnknown: break;
    }
    return QStringLiteral("ftUnknown");
}

bool isNumericType(FieldType t)
{
    return t == FieldType::ftSmallint || t == FieldType::ftInteger || t == FieldType::ftLargeint ||
           t == FieldType::ftBCD || t == FieldType::ftFloat;
}

bool isDateType(FieldType t)
{
    return t == FieldType::ftDate || t == FieldType::ftDateTime;
}

namespace {
const QLocale &russian()
{
    // Built once on first use and shared by every later call.
    static const QLocale l(QLocale::Russian, QLocale::Russia);
    return l;
}

// Formats written the Windows way ("dd.mm.yyyy", "hh:nn") into Qt's.
QString qtDateFormat(const QString &f)
{
    if (f.contains(u'M') || f.contains(u'\''))
        return f; // already Qt's form
    QString r = f;
    r.replace(QLatin1String("mm"), QLatin1String("MM"));
    // The order matters: minutes may become mm only after months became MM. This way "dd.mm.yyyy
    // hh:nn" ends as "dd.MM.yyyy hh:mm" instead of turning both parts into months.
    r.replace(QLatin1String("nn"), QLatin1String("mm"));
    return r;
}
} // namespace

QString Field::displayText(const QVariant &v) const
{
    // Invalid and null values show as empty text for every type.
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case FieldType::ftDate: {
        const QDate d = v.toDate();
        return russian().toString(d, qtDateFormat(displayFormat.isEmpty() ? QStringLiteral("d MMMM yyyy 'г.'")
                                                                           : displayFormat));
    }
    case FieldType::ftDateTime: {
        const QDateTime dt = v.toDateTime();
        if (displayFormat.isEmpty())
            return russian().toString(dt, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        return russian().toString(dt, qtDateFormat(displayFormat));
    }
    case FieldType::ftBCD:
    case FieldType::ftFloat: {
        const double d = v.toDouble();
        // Fixed decimals apply to the money pattern (2 digits) and to ftBCD without a format (its
        // scale digits), so 1234.5 with scale 2 shows as 1234.50 in the locale's separators. Any
        // other format, and ftFloat without one, falls back to up to 15 significant digits.
        if (displayFormat == QLatin1String("#,##0.00") || (displayFormat.isEmpty() && type == FieldType::ftBCD))
            return russian().toString(d, 'f', displayFormat.isEmpty() ? scale : 2);
        return russian().toString(d, 'g', 15);
    }
    case FieldType::ftBlob:
        // Blob contents are never read for display; a fixed marker is shown instead.
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

} // namespace kv::data
