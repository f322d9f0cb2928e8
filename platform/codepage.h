#pragma once
// The 8-bit Cyrillic code page (WIN1251) of the database and of the navigator's files,
// by our own table so that no conversion library decides what a byte means.
#include <QByteArray>
#include <QString>

namespace kv::platform {

// Encodes text as WIN1251 bytes. A character the code page cannot hold becomes '?' and
// sets *ok to false (one '?' per character, also for characters outside the BMP).
QByteArray toWin1251(const QString &text, bool *ok = nullptr);

// Decodes WIN1251 bytes. Every byte has a character (0x98, unused by the code page, maps
// to U+0098 as on Windows), so decoding and encoding again gives the same bytes.
QString fromWin1251(const QByteArray &bytes);

// Whether every character of the text has a WIN1251 byte.
bool fitsWin1251(const QString &text);

// Whether the bytes are well-formed UTF-8 (no stray, overlong or surrogate sequences).
// Pure ASCII is; text in WIN1251 with Cyrillic letters practically never is.
bool isUtf8(const QByteArray &bytes);

// Text from a file that may come from either side: UTF-8 when the bytes are UTF-8,
// WIN1251 otherwise. *utf8 tells which it was.
QString fromUtf8OrWin1251(const QByteArray &bytes, bool *utf8 = nullptr);

} // namespace kv::platform
