#pragma once
// Money as whole units of 1/10,000: read from the database, added and multiplied as
// integers, turned into text for a person or for a statement. Never a floating-point
// number on the way.
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace kv::data {

// Units in one: 1.00 is 10000.
inline constexpr qint64 kMoneyUnits = 10000;

// The SQL expression that reads a money column as units (a BIGINT), exactly.
QString moneyUnitsSql(const QString &column);

// Units of a decimal text with the given separator ("12,5" → 125000): digits, at most
// one separator, at most four digits after it, nothing else (no sign, no spaces). Nothing
// when the text is not such a number or is beyond 64 bits.
std::optional<qint64> parseMoney(QStringView text, QChar separator);

// The text of an amount with the given separator and no trailing zeros beyond
// minDecimals: 382500 → "38,25", 36000 → "3,6", 120000 → "12", 0 → "0"; with
// minDecimals 2, 36000 → "3,60".
QString moneyText(qint64 units, QChar separator, int minDecimals = 0);

// The exact decimal text of an amount for a statement's NUMERIC parameter ("38.25").
QString moneyParam(qint64 units);

} // namespace kv::data
