#pragma once
// The input rules of the postal price fields: at most nine digits before the decimal
// separator, at most two after it, "," or "." typed as the workstation's separator.
// The rules look at the whole text, not at the caret. Paste goes through the same rules
// one character at a time; the context menu and drops are off.
#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;

namespace registration {

// What one typed character becomes: the character to insert (a separator for "," and
// "." or for a tenth digit), or nothing when it is dropped.
std::optional<QChar> priceKey(const QString &text, QChar typed, QChar separator);

// The workstation's decimal separator.
QChar decimalSeparator();

// Puts the rules on a line editor.
void installPriceRules(QLineEdit *editor);

// The price for the server: null when empty; raises when the text is not a number.
QVariant priceValue(const QString &text, const QString &fieldLabel);

} // namespace registration
