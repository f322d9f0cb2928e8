#pragma once
// Text as the database stores it: how long each text column is, which characters its
// code page (WIN1251) cannot hold, and the one wording of both refusals.
#include <QString>

namespace kv::fb {
class Error;
}

namespace kv::data {

// The length in characters of a CHAR or VARCHAR column of a table, read from the
// database's catalogue once per connection; 0 when it is no such column or no database
// is connected.
int textColumnLength(const QString &table, const QString &column);

// The characters of a text that the database's code page cannot hold, each once.
QString unstorableCharacters(const QString &text);

// The refusals, naming the field when one is given. "Stored" texts were typed and are
// refused at saving; "inserted" ones were being typed or pasted and are not taken.
QString unstorableTextMessage(const QString &field, const QString &characters);
QString unstorableInsertMessage(const QString &field, const QString &characters);
QString tooLongTextMessage(const QString &field, int maxLength);

// Throws a client error with the message above when the text cannot be stored in a
// field of that length (0: any length).
void checkStoredText(const QString &field, const QString &text, int maxLength = 0);

// Whether an engine error is the refusal of text that the code page cannot hold.
bool isUnstorableTextError(const fb::Error &e);

} // namespace kv::data
