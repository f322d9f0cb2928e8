#include "money.h"

#include <limits>

namespace kv::data {

QString moneyUnitsSql(const QString &column)
{
    return QStringLiteral("CAST(") + column + QStringLiteral(" * 10000 AS BIGINT)");
}

std::optional<qint64> parseMoney(QStringView text, QChar separator)
{
    if (text.isEmpty())
        return std::nullopt;
    // The whole part is kept small enough for the units and four decimals to fit.
    constexpr quint64 maxWhole = (quint64(std::numeric_limits<qint64>::max()) - 9999) / quint64(kMoneyUnits);
    quint64 whole = 0;
    int fraction = 0, fractionDigits = 0;
    bool point = false, digits = false;
    for (QChar c : text) {
        if (c == separator && !point) {
            point = true;
            continue;
        }
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        const int d = c.unicode() - u'0';
        digits = true;
        if (point) {
            if (++fractionDigits > 4)
                return std::nullopt;
            fraction = fraction * 10 + d;
        } else {
            if (whole > (maxWhole - quint64(d)) / 10)
                return std::nullopt;
            whole = whole * 10 + quint64(d);
        }
    }
    if (!digits)
        return std::nullopt;
    for (int i = fractionDigits; i < 4; ++i)
        fraction *= 10;
    return qint64(whole) * kMoneyUnits + fraction;
}

QString moneyText(qint64 units, QChar separator, int minDecimals)
{
    const bool negative = units < 0;
    // The magnitude as unsigned: the lowest 64-bit value has no positive twin.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString text = QString::number(magnitude / quint64(kMoneyUnits));
    QString fraction = QString::number(magnitude % quint64(kMoneyUnits)).rightJustified(4, u'0');
    while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += separator + fraction;
    return negative ? u'-' + text : text;
}

QString moneyParam(qint64 units) { return moneyText(units, u'.'); }

} // namespace kv::data
