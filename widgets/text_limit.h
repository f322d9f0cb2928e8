#pragma once
// Text editors that take only what the database can store: no more characters than the
// column holds, and only characters of the database's code page. Nothing is cut silently.
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kv::widgets {

// Limits an editor to maxLength characters (0: no limit) of the database's code page.
// A key that would go past the limit is refused with a tip at the editor; a pasted or
// dropped text that would go past it, or any text with characters the code page cannot
// hold, is refused whole with a message naming the field. The editor's tooltip tells its
// limit. Texts set by the program are not checked here (the save checks what it writes).
void limitText(QLineEdit *edit, int maxLength, const QString &field);
void limitText(QPlainTextEdit *edit, int maxLength, const QString &field);
// The same with the length of a table's column (read from the database once per connection).
void limitText(QLineEdit *edit, const QString &table, const QString &column, const QString &field);
void limitText(QPlainTextEdit *edit, const QString &table, const QString &column, const QString &field);

// The limit given to an editor; 0 when none.
int textLimit(const QWidget *edit);

// The messages of a refused insertion.
QString tooLongInsertMessage(const QString &field, int maxLength, int wouldBe);
QString limitTip(int maxLength);

} // namespace kv::widgets
