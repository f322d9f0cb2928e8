#pragma once
// Ini files with the Windows profile semantics: sections and keys found without regard to
// case, values trimmed, and writes that merge into the file, keeping every other line,
// comment and the order as they are. Not QSettings, which escapes and reorders.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::platform {

class IniFile {
public:
    // Detect: each text is read as UTF-8 when its bytes are UTF-8 and as WIN1251 otherwise
    // (a file written by a workstation in the Windows code page), and written back in the
    // encoding it had; a new, empty or ASCII-only text is UTF-8.
    enum class Encoding { Utf8, Win1251, Detect };
    // Line ending of a file that has none yet; an existing file keeps its own.
    // ByEncoding: CRLF for WIN1251 (files shared with Windows programs), LF for UTF-8.
    enum class LineEnding { ByEncoding, Lf, CrLf };

    // A file on disk. Like the profile routines, every call works on the file as it is now
    // (reads read it, writes read, merge and replace it atomically), so two objects over
    // one file never lose each other's writes. A missing file reads as empty.
    explicit IniFile(const QString &path, Encoding encoding = Encoding::Detect,
                     LineEnding newFileEnding = LineEnding::ByEncoding);

    // Ini text held in memory, e.g. a database blob; writes change only this object.
    static IniFile fromBytes(const QByteArray &bytes, Encoding encoding,
                             LineEnding newFileEnding = LineEnding::ByEncoding);
    // The text as bytes in the object's encoding and line ending; for a file, its current
    // content. *ok is false when some character does not fit the encoding.
    QByteArray toBytes(bool *ok = nullptr) const;

    QString path() const { return m_path; }
    Encoding encoding() const { return m_encoding; }
    // The encoding the text is in now (for Detect, the one found): Utf8 or Win1251.
    Encoding textEncoding() const;

    // The trimmed value; the default only when the key is missing (an empty value is "").
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    // An integer is true when not zero ("-1" and "1" are true, "0" is false);
    // also true/false, yes/no, on/off in any case. Anything else gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // Names as spelt in the file, in file order, each once.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Replaces the value in place, or appends the key at the end of its section, or the
    // section at the end of the file. Line breaks in the value become spaces.
    // False when nothing was written: a name that cannot be stored (empty, or holding
    // '=', ']' or a line break), text the encoding cannot hold, or a file error.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    // Writes "1" or "0".
    bool writeBool(const QString &section, const QString &key, bool value);
    // Removes the section with all its lines (every section of that name).
    bool eraseSection(const QString &section);
    bool deleteKey(const QString &section, const QString &key);

private:
    struct Line {
        enum Kind { Other, Section, Key };
        Kind kind = Other;
        QString text; // the line as it is stored, without its line ending
        QString name; // section or key name, trimmed
        QString value; // key value, trimmed
    };
    struct Document {
        QList<Line> lines;
        Encoding encoding = Encoding::Utf8; // Utf8 or Win1251, never Detect
        bool crlf = false;
        bool bom = false;
    };

    // Lines [header, end) of the first section of a name; header is -1 when there is none.
    struct Range {
        qsizetype header = -1;
        qsizetype end = -1;
    };

    IniFile(Encoding encoding, LineEnding newFileEnding);

    static Range findSection(const Document &doc, const QString &section);
    static qsizetype findKey(const Document &doc, Range range, const QString &key);

    bool defaultCrlf(Encoding encoding) const;
    Document parse(const QByteArray &bytes) const;
    QByteArray serialise(const Document &doc, bool *ok) const;
    std::optional<Document> load() const;
    Document current() const;
    std::optional<Document> currentForChange() const;
    bool commit(const Document &doc);
    static bool canStore(Encoding encoding, const QString &text);

    QString m_path; // empty for an in-memory object
    Encoding m_encoding;
    LineEnding m_newFileEnding;
    Document m_memory;
};

} // namespace kv::platform
