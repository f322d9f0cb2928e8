#pragma once
// File names that come from stored data (a document's electronic copies) and the
// folder they are written to when a user opens one.
#include <QString>

namespace kv::platform {

// The bare file name of a stored name: the part after the last slash or backslash,
// with no drive, no folder and no way out of the folder it is written into. Empty when
// nothing usable is left ("", ".", "..", a name of spaces or dots, control characters,
// a name ending in a separator). The caller writes folder + "/" + the result only when
// the result is not empty.
QString bareFileName(const QString &storedName);

// A folder of the current user's own under the system's temporary folder, made on first
// use with access for the user alone (0700). Empty when it cannot be made or is not the
// user's own private folder.
QString privateTempDir();

// Writes the bytes into folder + "/" + bareFileName(storedName), replacing a file of that
// name, readable and writable by the user alone (0600). Returns the path written, or an
// empty string when the name is unusable or the file cannot be written.
QString writeFileInto(const QString &folder, const QString &storedName, const QByteArray &bytes);

} // namespace kv::platform
