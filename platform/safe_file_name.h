#pragma once
// File names that come from stored data (a copy's NAME, a name typed in a dialog) made safe
// to join to a folder, and the per-user private folder for temporary files.
#include <QString>

namespace kv::platform {

// The last path component of a stored name with control characters removed and blanks
// trimmed: "..\\..\\x.txt" and "/etc/x.txt" give "x.txt". "" when nothing usable remains
// (empty, ".", "..", only separators or control characters).
QString bareFileName(const QString &storedName);

// The user's private folder for temporary files (mode 0700, owned by the user, not a link),
// created when needed. "" when it cannot be had.
QString privateTempDir();

} // namespace kv::platform
