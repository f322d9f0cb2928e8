#pragma once
// The navigator's saved settings on the workstation: the list's folder under
// QBE, the names kept in NavSubmenuItem.ini, and the .nav transfer files that carry
// a setting's files from one workstation to another.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kv::nav {

// A failure of the navigator's own work; what() is the message in UTF-8.
class NavError : public std::runtime_error {
public:
    explicit NavError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Whether a name may name a saved setting: it becomes a file name in the list's folder
// and a line of NavSubmenuItem.ini, and travels in WIN1251 inside .nav files. Refused:
// empty, blanks at either end, "." and "..", either slash, control characters, characters
// WIN1251 cannot hold, and more than MaxSettingName characters.
constexpr int MaxSettingName = 100;
bool isSafeSettingName(const QString &name);

// One file carried by a transfer file: its name without folder and its contents.
struct NavEntry {
    QString name;
    QByteArray data;
};

// Limits on what a transfer file may claim; anything above is refused as corrupt. A saved
// setting is a few kilobytes: the contents of all entries together may not exceed
// MaxNavTotalSize once inflated.
constexpr quint32 MaxNavEntries = 64;
constexpr quint32 MaxNavNameBytes = 255;
constexpr quint32 MaxNavTotalSize = 4 * 1024 * 1024;
constexpr quint32 MaxNavEntrySize = MaxNavTotalSize;

// The bytes of a transfer file: count, then per entry the name's length and WIN1251 bytes,
// the contents' length and the contents as one zlib stream at level 9 (32-bit little-endian
// integers; the compressed length is not stored).
QByteArray encodeNav(const QList<NavEntry> &entries);
// Reads transfer-file bytes. Each stream is inflated until its own end and must give exactly
// the stated size; counts and sizes are checked against the limits. Throws NavError for a
// file with no entries, a truncated or corrupt stream, a count or size out of bounds, more
// than MaxNavTotalSize inflated in all, or bytes after the last stream.
QList<NavEntry> decodeNav(const QByteArray &bytes);

// The saved settings of one list: files under <local data>/QBE/<key>/ and the list's section
// of <local data>/QBE/NavSubmenuItem.ini. Paths are absolute; the current folder is never
// changed.
class NavSettingsStore {
public:
    // key is the list's navigator key ("1001\"; the trailing backslash is dropped).
    NavSettingsStore(const QString &localDataPath, const QString &key, const QString &section);

    QString qbeFolder() const;
    // The list's own folder; empty when the key cannot name a folder.
    QString folder() const;
    QString datPath(const QString &name) const;
    QString pqrPath(const QString &name) const;
    QString namesIniPath() const;
    QString errorQueryPath() const;
    QString errorPropQueryPath() const;
    const QString &section() const { return m_section; }

    // Creates the list's folder when it is missing; false when it cannot be made.
    bool ensureFolder() const;

    // The names kept for this list, in order (entries that are not safe names are skipped).
    QStringList loadNames() const;
    // Replaces this list's names in NavSubmenuItem.ini.
    void storeNames(const QStringList &names) const;

    // Deletes the .pqr and then the .dat of a setting; false when a file stays.
    bool removeFiles(const QString &name) const;

    // Writes a transfer file holding these files (named without folder), in order.
    void exportFiles(const QString &navPath, const QStringList &files) const;
    // Reads a transfer file and writes its files into the list's folder, replacing files of
    // the same name. Everything is checked before anything is written: the file must hold
    // exactly one whole setting, its ".dat" and its ".pqr" under one safe name, both readable,
    // with as many grid rows as field records, and no expression that moves a generator.
    // Returns the setting's name.
    QString importFile(const QString &navPath) const;

private:
    QString m_local;
    QString m_key;
    QString m_section;
};

} // namespace kv::nav
