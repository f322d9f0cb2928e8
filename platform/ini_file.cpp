#include "platform/ini_file.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace kv::platform {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool sameName(const QString &a, const QString &b)
{
    // Qt folds case per character, Cyrillic included.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

std::optional<int> parseInteger(const QString &raw)
{
    QString s = raw.trimmed();
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    bool ok = false;
    int value = 0;
    if (s.startsWith(u'$') || s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = s.mid(s.startsWith(u'$') ? 1 : 2);
        // Hexadecimal is a bit pattern: "$FFFFFFFF" is -1.
        value = static_cast<int>(digits.toUInt(&ok, 16));
    } else if (!s.isEmpty() && s.at(0).isDigit()) {
        const qlonglong v = s.toLongLong(&ok, 10);
        const qlonglong signedV = negative ? -v : v;
        ok = ok && signedV >= std::numeric_limits<int>::min() && signedV <= std::numeric_limits<int>::max();
        return ok ? std::optional<int>(int(signedV)) : std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

IniFile::IniFile(const QString &path, Encoding encoding, LineEnding newFileEnding)
    : m_path(path), m_encoding(encoding), m_newFileEnding(newFileEnding)
{
}

IniFile::IniFile(Encoding encoding, LineEnding newFileEnding)
    : m_encoding(encoding), m_newFileEnding(newFileEnding)
{
}

IniFile IniFile::fromBytes(const QByteArray &bytes, Encoding encoding, LineEnding newFileEnding)
{
    IniFile ini(encoding, newFileEnding);
    ini.m_memory = ini.parse(bytes);
    return ini;
}

QByteArray IniFile::toBytes(bool *ok) const
{
    return serialise(current(), ok);
}

IniFile::Encoding IniFile::textEncoding() const
{
    return current().encoding;
}

bool IniFile::defaultCrlf(Encoding encoding) const
{
    switch (m_newFileEnding) {
    case LineEnding::Lf:
        return false;
    case LineEnding::CrLf:
        return true;
    case LineEnding::ByEncoding:
        break;
    }
    return encoding == Encoding::Win1251;
}

IniFile::Document IniFile::parse(const QByteArray &raw) const
{
    Document doc;
    QByteArray bytes = raw;
    if (m_encoding != Encoding::Win1251 && bytes.startsWith(kUtf8Bom)) {
        doc.bom = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    QString text;
    switch (m_encoding) {
    case Encoding::Utf8:
        doc.encoding = Encoding::Utf8;
        text = QString::fromUtf8(bytes);
        break;
    case Encoding::Win1251:
        doc.encoding = Encoding::Win1251;
        text = fromWin1251(bytes);
        break;
    case Encoding::Detect: {
        bool utf8 = true;
        text = doc.bom ? QString::fromUtf8(bytes) : fromUtf8OrWin1251(bytes, &utf8);
        doc.encoding = utf8 ? Encoding::Utf8 : Encoding::Win1251;
        break;
    }
    }

    const qsizetype firstBreak = text.indexOf(u'\n');
    doc.crlf = firstBreak < 0 ? defaultCrlf(doc.encoding) : firstBreak > 0 && text.at(firstBreak - 1) == u'\r';

    QStringList rows = text.split(u'\n');
    if (rows.last().isEmpty())
        rows.removeLast(); // the break after the last line, or an empty text
    doc.lines.reserve(rows.size());
    for (QString &row : rows) {
        if (row.endsWith(u'\r'))
            row.chop(1);
        Line line;
        line.text = row;
        const QString t = row.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            if (close > 0) {
                line.kind = Line::Section;
                line.name = t.mid(1, close - 1).trimmed();
            }
        } else if (!t.startsWith(u';')) {
            const qsizetype eq = t.indexOf(u'=');
            const QString key = eq > 0 ? t.left(eq).trimmed() : QString();
            if (!key.isEmpty()) {
                line.kind = Line::Key;
                line.name = key;
                line.value = t.mid(eq + 1).trimmed();
            }
        }
        doc.lines.append(line);
    }
    return doc;
}

QByteArray IniFile::serialise(const Document &doc, bool *ok) const
{
    const QString eol = doc.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const Line &line : doc.lines)
        text += line.text + eol;
    if (doc.encoding == Encoding::Win1251)
        return toWin1251(text, ok);
    if (ok)
        *ok = true;
    return doc.bom ? kUtf8Bom + text.toUtf8() : text.toUtf8();
}

std::optional<IniFile::Document> IniFile::load() const
{
    QFile file(m_path);
    if (!file.exists())
        return parse({});
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll());
}

IniFile::Document IniFile::current() const
{
    if (m_path.isEmpty())
        return m_memory;
    return load().value_or(parse({}));
}

std::optional<IniFile::Document> IniFile::currentForChange() const
{
    // A file that exists but cannot be read is never replaced.
    return m_path.isEmpty() ? std::optional<Document>(m_memory) : load();
}

bool IniFile::commit(const Document &doc)
{
    if (m_path.isEmpty()) {
        m_memory = doc;
        return true;
    }
    bool ok = false;
    const QByteArray bytes = serialise(doc, &ok);
    if (!ok)
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool IniFile::canStore(Encoding encoding, const QString &text)
{
    return encoding != Encoding::Win1251 || fitsWin1251(text);
}

IniFile::Range IniFile::findSection(const Document &doc, const QString &section)
{
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == Line::Section && sameName(doc.lines[i].name, wanted)) {
            qsizetype end = i + 1;
            while (end < doc.lines.size() && doc.lines[end].kind != Line::Section)
                ++end;
            return {i, end};
        }
    }
    return {};
}

qsizetype IniFile::findKey(const Document &doc, Range range, const QString &key)
{
    const QString wanted = key.trimmed();
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        if (doc.lines[i].kind == Line::Key && sameName(doc.lines[i].name, wanted))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Document doc = current();
    const qsizetype at = findKey(doc, findSection(doc, section), key);
    return at < 0 ? defaultValue : doc.lines[at].value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return parseInteger(readString(section, key)).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    const QString value = readString(section, key);
    if (const auto number = parseInteger(value))
        return *number != 0;
    for (const char *word : {"true", "yes", "on"}) {
        if (sameName(value, QLatin1String(word)))
            return true;
    }
    for (const char *word : {"false", "no", "off"}) {
        if (sameName(value, QLatin1String(word)))
            return false;
    }
    return defaultValue;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(current(), section).header >= 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Document doc = current();
    return findKey(doc, findSection(doc, section), key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : current().lines) {
        if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const Document doc = current();
    const Range range = findSection(doc, section);
    QStringList names;
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const Line &line = doc.lines[i];
        if (line.kind == Line::Key && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    QString stored = value.trimmed();
    stored.replace(u'\r', u' ').replace(u'\n', u' ');
    const auto hasBreak = [](const QString &s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (hasBreak(sectionName) || sectionName.contains(u']') || keyName.isEmpty() || hasBreak(keyName)
        || keyName.contains(u'=') || keyName.startsWith(u'[') || keyName.startsWith(u';'))
        return false;
    const std::optional<Document> loaded = currentForChange();
    if (!loaded || !canStore(loaded->encoding, sectionName + keyName + stored))
        return false;
    Document doc = *loaded;

    Line keyLine;
    keyLine.kind = Line::Key;
    keyLine.name = keyName;
    keyLine.value = stored;
    keyLine.text = keyName + u'=' + stored;

    const Range range = findSection(doc, sectionName);
    if (range.header < 0) {
        if (!doc.lines.isEmpty() && !isBlank(doc.lines.last().text))
            doc.lines.append(Line{});
        Line header;
        header.kind = Line::Section;
        header.name = sectionName;
        header.text = u'[' + sectionName + u']';
        doc.lines.append(header);
        doc.lines.append(keyLine);
    } else if (const qsizetype at = findKey(doc, range, keyName); at >= 0) {
        Line &line = doc.lines[at];
        if (line.value != stored) { // keep the line as it is when nothing changes
            line.value = stored;
            line.text = line.name + u'=' + stored;
        }
    } else {
        // After the section's last non-blank line, so a blank separator stays a separator.
        qsizetype pos = range.end;
        while (pos - 1 > range.header && isBlank(doc.lines[pos - 1].text))
            --pos;
        doc.lines.insert(pos, keyLine);
    }
    return commit(doc);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::eraseSection(const QString &section)
{
    const std::optional<Document> loaded = currentForChange();
    if (!loaded)
        return false;
    Document doc = *loaded;
    bool changed = false;
    for (Range r = findSection(doc, section); r.header >= 0; r = findSection(doc, section)) {
        doc.lines.remove(r.header, r.end - r.header);
        changed = true;
    }
    return !changed || commit(doc);
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    const std::optional<Document> loaded = currentForChange();
    if (!loaded)
        return false;
    Document doc = *loaded;
    bool changed = false;
    for (;;) {
        const qsizetype at = findKey(doc, findSection(doc, section), key);
        if (at < 0)
            break;
        doc.lines.removeAt(at);
        changed = true;
    }
    return !changed || commit(doc);
}

} // namespace kv::platform
