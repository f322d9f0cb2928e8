/*
 * Classifies integer grid fields by name and label as keys, counts or byte sizes, and renders byte
 * counts in Russian units. Every test first requires a whole-number type, and the count test
 * rejects what the key test accepts, so no field is both a key and a count.
 */
#include "grid_fields.h"

#include <QLocale>

using kv::data::Field;
using kv::data::FieldType;

namespace kv::widgets {

namespace {
bool isIntegerType(FieldType t)
{
    return t == FieldType::ftSmallint || t == FieldType::ftInteger || t == FieldType::ftLargeint;
}
} // namespace

bool isKeyField(const Field &f)
{
    if (!isIntegerType(f.type))
        return false;
    // Names compare upper-cased: id, Id_reg and ispoln_id are keys, while IDX is not.
    const QString n = f.name.toUpper();
    return n == QLatin1String("ID") || n.startsWith(QLatin1String("ID_")) || n.endsWith(QLatin1String("_ID"));
}

bool isCountField(const Field &f)
{
    if (!isIntegerType(f.type) || isKeyField(f))
        return false;
    const QString n = f.name.toUpper();
    // Prefixes need no separator, so KOL_LIST and KOLVO both count.
    for (const char *prefix : {"KOL", "CNT", "COUNT", "QTY"})
        if (n.startsWith(QLatin1String(prefix)))
            return true;
    for (const char *suffix : {"_KOL", "_CNT", "_COUNT"})
        if (n.endsWith(QLatin1String(suffix)))
            return true;
    const QString label = f.displayLabel.trimmed().toLower();
    // The label is trimmed and lower-cased first; "число " needs its trailing space.
    for (const char *word : {"кол-во", "количество", "число "})
        if (label.startsWith(QString::fromUtf8(word)))
            return true;
    return false;
}

bool isByteSizeField(const Field &f)
{
    if (!isIntegerType(f.type))
        return false;
    const QString n = f.name.toUpper();
    return n == QLatin1String("FILE_SIZE") || n == QLatin1String("SIZE_FILE") || n.endsWith(QLatin1String("_SIZE"));
}

QString formatByteSize(qint64 bytes)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // Below 1024 the exact count is shown.
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" байт");
    static const char *const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // Divides while at least 1024 remain, stopping at ТБ: 1610612736 bytes gives 1.5 in ГБ.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // Three significant figures at most: "1,5 КБ", "12,3 МБ", "512 КБ".
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    QString text = ru.toString(value, 'f', decimals);
    // Zeros are trimmed only when decimals were written, so "100" keeps its zeros and "2,00"
    // becomes "2".
    if (decimals > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(ru.decimalPoint()))
            text.chop(ru.decimalPoint().size());
    }
    return text + u' ' + QString::fromUtf8(units[unit]);
}

} // namespace kv::widgets
