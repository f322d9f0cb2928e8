#pragma once
// The input rules of the money fields (the card's postal prices, a stamp's value): at
// most nine digits before the decimal separator, at most two after it, "," or "." typed
// as the workstation's separator.
// The rules look at the whole text, not at the caret. Paste goes through the same rules
// one character at a time; the context menu and drops are off.
#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;

namespace kv::widgets {

// What one typed character becomes: the character to insert (a separator for "," and
// "." or for a tenth digit), or nothing when it is dropped.
std::optional<QChar> priceKey(const QString &text, QChar typed, QChar separator);

// The workstation's decimal separator.
QChar decimalSeparator();

// Puts the rules on a line editor.
void installPriceRules(QLineEdit *editor);

// The price for the server: null when empty, otherwise its exact decimal text; raises
// when the text is not an amount.
QVariant priceValue(const QString &text, const QString &fieldLabel);

// The amount of a money field in units of 1/10,000 (kv::data::parseMoney with the
// workstation's separator); raises the conversion error naming the field when the text
// is empty or not an amount.
qint64 moneyValue(const QString &text, const QString &fieldLabel);

} // namespace kv::widgets
