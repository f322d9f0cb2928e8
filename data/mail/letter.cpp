// GLib names a member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
#include <libxml/HTMLparser.h>

#include "letter.h"

#include <QCryptographicHash>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QTimeZone>

#include <memory>
#include <mutex>

namespace kv::mail {

namespace {

// Starts GMime and libxml2 once per process, whichever thread calls first. options, htmlText,
// decodedParameter and decodedHeaderText all go through it before their first library call.
void initMime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        xmlInitParser();
    });
}

// Deleter for GMime's GObject types. A null pointer is skipped, so a GPtr holding a constructor's
// null result can still be destroyed.
template <class T> struct GUnref {
    void operator()(T *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
// Holds one GObject reference and releases it on scope exit, so early returns and exceptions still
// drop the streams, parsers and messages built here.
template <class T> using GPtr = std::unique_ptr<T, GUnref<T>>;

struct GFree {
    void operator()(void *p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFree>;

// The options every letter is read with: lenient about what real mail gets wrong, and text
// in 8-bit headers without a declared charset read as UTF-8, else as windows-1251.
GMimeParserOptions *options()
{
    // Built on the first call and kept for the life of the process; it is never freed, and every
    // parse and decode here shares this one object.
    static GMimeParserOptions *opts = [] {
        initMime();
        GMimeParserOptions *o = g_mime_parser_options_new();
        static const char *fallback[] = {"utf-8", "windows-1251", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        return o;
    }();
    return opts;
}

// Null becomes an empty string. Trimming makes a name of only blanks empty, which
// MailAddress::isEmpty then sees.
QString fromUtf8(const char *s)
{
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// Takes over the reference it is given and releases it, so a caller holding only a borrowed
// GDateTime adds a reference first. Null gives an invalid QDateTime.
QDateTime fromGDateTime(GDateTime *dt)
{
    if (!dt)
        return {};
    const qint64 secs = g_date_time_to_unix(dt);
    // GTimeSpan counts microseconds: +03:00 is 10800000000, and dividing by G_TIME_SPAN_SECOND
    // gives 10800 seconds.
    const int offset = int(g_date_time_get_utc_offset(dt) / G_TIME_SPAN_SECOND);
    g_date_time_unref(dt);
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(offset));
}

// Bytes in a declared charset (or none) as text: a charset Qt does not know, or none, is
// taken as UTF-8 when the bytes are valid UTF-8 and as windows-1251 otherwise.
QString decodeText(const QByteArray &bytes, const QByteArray &charset)
{
    // Names are compared in lower case, and three spellings of windows-1251 become the name Qt's
    // decoder knows. Example: "CP1251" becomes "cp1251", then "windows-1251".
    QByteArray name = charset.trimmed().toLower();
    if (name == "cp1251" || name == "win-1251" || name == "x-cp1251")
        name = "windows-1251";
    // A declared US-ASCII falls through to the UTF-8 attempt, which reads pure ASCII the same way.
    // So does a known charset whose decoding reports an error.
    if (!name.isEmpty() && name != "us-ascii" && name != "ascii") {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    // Valid UTF-8 wins. Otherwise the bytes are read as windows-1251 with no error check. Example:
    // a lone byte 0xC0 is invalid UTF-8, so it takes the windows-1251 path.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QStringDecoder("windows-1251").decode(bytes);
}

// The part's content with its transfer encoding, such as base64, removed. It is written into a
// memory stream and copied out. A part with no content gives empty bytes.
QByteArray contentOf(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, out.get());
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    // The memory stream owns its byte array, so the bytes are copied into the QByteArray before
    // the GPtr releases the stream.
    return QByteArray(reinterpret_cast<const char *>(array->data), qsizetype(array->len));
}

// The whole object as GMime writes it, headers included, with default format options. A forwarded
// letter is kept as an .eml file this way.
QByteArray objectBytes(GMimeObject *object)
{
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, nullptr, out.get());
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QByteArray(reinterpret_cast<const char *>(array->data), qsizetype(array->len));
}

// The result is lower-cased, so "Text/HTML" matches the literals. A part with no content type
// counts as text/plain.
QString mimeTypeOf(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!type)
        return QStringLiteral("text/plain");
    GString_ s(g_mime_content_type_get_mime_type(type));
    return QString::fromUtf8(s.get()).toLower();
}

// Takes the first mailbox in list order, going into groups depth-first. A group that yields
// nothing is passed over for the next entry, and null gives an empty address.
MailAddress firstMailbox(InternetAddressList *list)
{
    if (!list)
        return {};
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            return {fromUtf8(internet_address_get_name(a)),
                    fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)))};
        }
        if (INTERNET_ADDRESS_IS_GROUP(a)) {
            const MailAddress m = firstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)));
            if (!m.isEmpty())
                return m;
        }
    }
    return {};
}

// Returns every mailbox in order, with a group's members spliced in where the group stands. A
// group adds no entry of its own.
QList<MailAddress> mailboxes(InternetAddressList *list)
{
    QList<MailAddress> out;
    if (!list)
        return out;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            out.append({fromUtf8(internet_address_get_name(a)),
                        fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)))});
        else if (INTERNET_ADDRESS_IS_GROUP(a))
            out.append(mailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a))));
    }
    return out;
}

// The newest Received header is the first one; its date follows the last ';'.
QDateTime receivedDate(GMimeObject *message)
{
    // Headers are scanned in the order they stand, and the first Received header decides. If it
    // has no ';', the result is invalid and older Received headers are not consulted.
    GMimeHeaderList *headers = g_mime_object_get_header_list(message);
    const int n = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < n; ++i) {
        GMimeHeader *h = g_mime_header_list_get_header_at(headers, i);
        if (g_ascii_strcasecmp(g_mime_header_get_name(h), "Received") != 0)
            continue;
        const QByteArray value(g_mime_header_get_raw_value(h));
        const qsizetype semicolon = value.lastIndexOf(';');
        if (semicolon < 0)
            return {};
        // GMime's date parser gets the trimmed text after the last ';' and returns a new
        // GDateTime, which fromGDateTime then releases. An unreadable date gives null, so the
        // result is invalid.
        return fromGDateTime(g_mime_utils_header_decode_date(value.mid(semicolon + 1).trimmed().constData()));
    }
    return {};
}

// A name for a file the letter does not name: "Вложение N" with the type's usual suffix.
QString unnamedFile(int number, const QString &mimeType)
{
    // message/rfc822 gets "eml" directly. Other types take the MIME database's preferred suffix,
    // and an unknown type gets none. Example: 2 and "application/pdf" give "Вложение 2.pdf".
    QString suffix;
    if (mimeType == QLatin1String("message/rfc822"))
        suffix = QStringLiteral("eml");
    else {
        const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
        if (type.isValid())
            suffix = type.preferredSuffix();
    }
    return QStringLiteral("Вложение %1").arg(number) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

// What one pass of walk gathers from a letter's MIME tree, in document order.
struct Walk {
    QStringList plain; // text/plain body parts
    QStringList html;  // text/html body parts
    // Files are kept in part order; an unnamed file's N is its position here.
    QList<LetterFile> files;
};

// A part is a file when its disposition is attachment, or when it carries a non-empty file name
// even with an inline disposition.
bool isAttachment(GMimeObject *object, const char *fileName)
{
    GMimeContentDisposition *d = g_mime_object_get_content_disposition(object);
    return (d && g_mime_content_disposition_is_attachment(d)) || (fileName && *fileName);
}

// Depth-first over the MIME tree. A multipart recurses into its children in order, a message part
// becomes one file, and a leaf part becomes body text or a file. Other object kinds are ignored.
void walk(GMimeObject *object, Walk &w, bool inAlternative)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multi = GMIME_MULTIPART(object);
        const bool alternative = mimeTypeOf(object) == QLatin1String("multipart/alternative");
        for (int i = 0; i < g_mime_multipart_get_count(multi); ++i)
            walk(g_mime_multipart_get_part(multi, i), w, alternative || inAlternative);
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        // A forwarded letter is one file, the letter itself.
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        // The name comes from the disposition's filename first, then the content type's name, then
        // the inner subject plus ".eml", then a numbered name.
        LetterFile f;
        const char *name = nullptr;
        if (GMimeContentDisposition *d = g_mime_object_get_content_disposition(object))
            name = g_mime_content_disposition_get_parameter(d, "filename");
        if (!name)
            name = g_mime_object_get_content_type_parameter(object, "name");
        f.mimeType = QStringLiteral("message/rfc822");
        if (name && *name)
            f.name = fromUtf8(name);
        else if (inner && g_mime_message_get_subject(inner) && *g_mime_message_get_subject(inner))
            f.name = fromUtf8(g_mime_message_get_subject(inner)) + QStringLiteral(".eml");
        else
            f.name = unnamedFile(int(w.files.size()) + 1, f.mimeType);
        // The file holds the inner letter written out by objectBytes; with no inner message its
        // bytes are empty.
        f.bytes = inner ? objectBytes(GMIME_OBJECT(inner)) : QByteArray();
        w.files.append(f);
        return;
    }
    if (!GMIME_IS_PART(object))
        return;
    GMimePart *part = GMIME_PART(object);
    const char *fileName = g_mime_part_get_filename(part);
    const QString type = mimeTypeOf(object);
    const bool text = type == QLatin1String("text/plain") || type == QLatin1String("text/html");
    // Text is body only when it is not an attachment and has no file name, so a named text/plain
    // part becomes a file. Plain and HTML bodies are both kept, and parseLetter chooses between
    // them.
    if (text && !isAttachment(object, fileName)) {
        // A missing charset parameter gives empty bytes, which sends decodeText to its UTF-8 then
        // windows-1251 fallback.
        const QByteArray charset(g_mime_object_get_content_type_parameter(object, "charset"));
        const QString body = decodeText(contentOf(part), charset);
        (type == QLatin1String("text/html") ? w.html : w.plain).append(body);
        return;
    }
    if (!isAttachment(object, fileName)) {
        // Pictures an HTML body shows by reference belong to the body; other inline parts
        // without a name (calendars, signatures' text) carry nothing to register.
        const char *contentId = g_mime_object_get_content_id(object);
        // Example: an inline image/png with a Content-ID is skipped. Without a Content-ID it is
        // kept and named "Вложение N.png". An unnamed inline text/calendar fails the type test and
        // is skipped.
        if ((contentId && *contentId) ||
            !(type.startsWith(QLatin1String("image/")) || type.startsWith(QLatin1String("application/")) ||
              type.startsWith(QLatin1String("audio/")) || type.startsWith(QLatin1String("video/"))))
            return;
    }
    LetterFile f;
    f.mimeType = type;
    // N is the count of files found so far plus one, so the third file gets 3 whether or not the
    // first two were named.
    f.name = fileName && *fileName ? fromUtf8(fileName) : unnamedFile(int(w.files.size()) + 1, type);
    f.bytes = contentOf(part);
    w.files.append(f);
}

// Parses raw as a single message with the shared lenient options. The stream and parser are
// released at return, and the caller owns the message. Null means GMime built none.
GPtr<GMimeMessage> construct(const QByteArray &raw)
{
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return GPtr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), options()));
}

// Fills only the header fields; missing headers leave empty strings and invalid dates.
void readHeader(GMimeMessage *message, Letter &letter)
{
    letter.messageId = fromUtf8(g_mime_message_get_message_id(message));
    letter.from = firstMailbox(g_mime_message_get_from(message));
    if (letter.from.isEmpty())
        letter.from = firstMailbox(g_mime_message_get_sender(message));
    letter.to = mailboxes(g_mime_message_get_to(message));
    // simplified collapses folded and repeated white space, so a subject folded over two lines
    // reads as one.
    letter.subject = fromUtf8(g_mime_message_get_subject(message)).simplified();
    // The message keeps its own date, so a reference is added before fromGDateTime releases one.
    if (GDateTime *date = g_mime_message_get_date(message))
        letter.sent = fromGDateTime(g_date_time_ref(date));
    letter.received = receivedDate(GMIME_OBJECT(message));
}

const QString kUnreadable = QStringLiteral("Файл не является письмом или письмо повреждено: заголовок письма не найден.");

// A letter with zero header fields is treated as unreadable, even when GMime did build a message
// from the bytes.
bool hasHeader(GMimeMessage *message)
{
    GMimeHeaderList *headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    return headers && g_mime_header_list_get_count(headers) > 0;
}

// Whether the bytes begin as a header does: a field name and a colon on the first line.
bool startsWithHeader(const QByteArray &raw)
{
    qsizetype i = 0;
    while (i < raw.size() && (raw[i] == '\r' || raw[i] == '\n'))
        ++i;
    const qsizetype start = i;
    // A field name runs over printable ASCII other than ':'. Example: "Subject: hi" stops at ':'
    // and passes. "Hello world" stops at the blank and fails, unless the text starts with "From ".
    while (i < raw.size() && raw[i] > 32 && raw[i] < 127 && raw[i] != ':')
        ++i;
    // "From " of an mbox file is a header line too.
    return (i > start && i < raw.size() && raw[i] == ':') || raw.mid(start, 5) == "From ";
}

} // namespace

// Example: name N and address A give "N <A>"; when only one is set, that one is returned alone.
QString MailAddress::display() const
{
    if (name.isEmpty())
        return address;
    if (address.isEmpty())
        return name;
    return name + QStringLiteral(" <") + address + u'>';
}

// The trimmed id is used as is only when it passes the test below; any other id, and a missing
// one, is hashed.
QString Letter::key() const
{
    const QString id = messageId.trimmed();
    // Example: an id of 251 characters, or one with a blank or a non-ASCII letter, fails this
    // test.
    bool plain = !id.isEmpty() && id.size() <= 250;
    for (QChar c : id)
        plain = plain && c.unicode() > 32 && c.unicode() < 127;
    if (plain)
        return id;
    QByteArray digest;
    if (!id.isEmpty()) {
        digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256);
    } else {
        QByteArray uniform = raw;
        // CRLF becomes LF and outer white space is trimmed. So the same letter saved with either
        // line end, or with an extra trailing newline, gets the same key.
        uniform.replace("\r\n", "\n");
        digest = QCryptographicHash::hash(uniform.trimmed(), QCryptographicHash::Sha256);
    }
    // The 32-byte digest is written as 64 hex digits after the prefix.
    return QStringLiteral("sha256:") + QString::fromLatin1(digest.toHex());
}

Letter parseLetter(const QByteArray &raw)
{
    // First gate: a cheap check of the first line. Second gate: GMime's parse must yield at least
    // one header field. Both failures throw the same user text.
    if (raw.trimmed().isEmpty() || !startsWithHeader(raw))
        throw LetterUnreadable(kUnreadable.toStdString());
    GPtr<GMimeMessage> message = construct(raw);
    if (!message || !hasHeader(message.get()))
        throw LetterUnreadable(kUnreadable.toStdString());
    Letter letter;
    letter.raw = raw;
    readHeader(message.get(), letter);
    // A letter without a MIME part keeps empty text and no attachments.
    if (GMimeObject *body = g_mime_message_get_mime_part(message.get())) {
        Walk w;
        walk(body, w, false);
        // Plain-text parts win, and HTML is converted only when the letter has no text/plain body.
        // Several parts are joined with one empty line between them.
        if (!w.plain.isEmpty()) {
            letter.text = w.plain.join(QStringLiteral("\n\n"));
        } else {
            // The HTML was already decoded by its declared charset, so it is handed on as UTF-8,
            // which htmlText is told to expect.
            QStringList texts;
            for (const QString &html : w.html)
                texts.append(htmlText(html.toUtf8()));
            letter.text = texts.join(QStringLiteral("\n\n"));
        }
        // Line ends become LF whichever path produced the text.
        letter.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        letter.attachments = w.files;
    }
    return letter;
}

// Reading for lists: no header check and no exception. Empty or unparsable input gives an empty
// Letter.
Letter parseLetterHeader(const QByteArray &header)
{
    Letter letter;
    if (header.trimmed().isEmpty())
        return letter;
    QByteArray whole = header;
    // A block that does not end in an empty line gets one more line end, so the header section is
    // closed. Example: "Subject: x\r\n" becomes "Subject: x\r\n\r\n".
    if (!whole.endsWith("\n\n") && !whole.endsWith("\r\n\r\n"))
        whole += "\r\n";
    GPtr<GMimeMessage> message = construct(whole);
    if (message)
        readHeader(message.get(), letter);
    return letter;
}

namespace {

// Matched case-insensitively, so "<BR>" counts as well.
bool isBlock(const char *name)
{
    static const char *blocks[] = {"p", "div", "br", "tr", "li", "h1", "h2", "h3", "h4", "h5", "h6", "table",
                                   "ul", "ol", "blockquote", "pre", "hr", "address", "dt", "dd", "section",
                                   "article", "header", "footer", "title"};
    for (const char *b : blocks)
        if (g_ascii_strcasecmp(name, b) == 0)
            return true;
    return false;
}

// Walks siblings in order and recurses into children. The white-space state carries across nodes
// through the last character of out.
void collectText(xmlNode *node, QString &out)
{
    for (xmlNode *n = node; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            const QString t = QString::fromUtf8(reinterpret_cast<const char *>(n->content));
            // Runs of white space in HTML show as one blank.
            QString squeezed;
            squeezed.reserve(t.size());
            // A text node that follows a blank already in out drops its own leading blanks.
            bool space = !out.isEmpty() && (out.back().isSpace());
            for (QChar c : t) {
                // Each no-break space becomes an ordinary blank that is never squeezed. Example:
                // "a \t\n b" gives "a b", while "a", two no-break spaces and "b" give "a  b".
                if (c.isSpace() && c != QChar(0xA0)) {
                    if (!space)
                        squeezed.append(u' ');
                    space = true;
                } else {
                    squeezed.append(c == QChar(0xA0) ? QChar(u' ') : c);
                    space = false;
                }
            }
            out.append(squeezed);
        } else if (n->type == XML_ELEMENT_NODE) {
            const char *name = reinterpret_cast<const char *>(n->name);
            // These elements add nothing, children included.
            if (g_ascii_strcasecmp(name, "script") == 0 || g_ascii_strcasecmp(name, "style") == 0 ||
                g_ascii_strcasecmp(name, "head") == 0)
                continue;
            // Table cells stand apart on their line.
            if ((g_ascii_strcasecmp(name, "td") == 0 || g_ascii_strcasecmp(name, "th") == 0) && !out.isEmpty() &&
                !out.back().isSpace())
                out.append(u' ');
            // A block starts on a fresh line and ends with a line end, and blanks before each
            // added line end are chopped. Example: "<p>a</p><p>b</p>" gives "a\nb\n", and "a<br>b"
            // gives "a\nb".
            const bool block = isBlock(name);
            if (block && !out.isEmpty() && !out.endsWith(u'\n')) {
                while (out.endsWith(u' '))
                    out.chop(1);
                out.append(u'\n');
            }
            collectText(n->children, out);
            if (block && !out.endsWith(u'\n')) {
                while (out.endsWith(u' '))
                    out.chop(1);
                out.append(u'\n');
            }
        }
    }
}

} // namespace

// libxml2 parses in recovering mode with errors, warnings and network access off, so broken markup
// still yields text. An unparsable document gives an empty string.
QString htmlText(const QByteArray &utf8Html)
{
    initMime();
    htmlDocPtr doc = htmlReadMemory(utf8Html.constData(), int(utf8Html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET);
    if (!doc)
        return {};
    QString out;
    collectText(xmlDocGetRootElement(doc), out);
    xmlFreeDoc(doc);
    // At most one empty line between paragraphs; no blanks at line ends.
    QStringList lines = out.split(u'\n');
    QStringList kept;
    for (QString &line : lines) {
        line = line.trimmed();
        if (line.isEmpty() && (kept.isEmpty() || kept.back().isEmpty()))
            continue;
        kept.append(line);
    }
    while (!kept.isEmpty() && kept.back().isEmpty())
        kept.removeLast();
    return kept.join(u'\n');
}

// Rebuilds the pairs as one Content-Disposition value for GMime to parse, then looks up name. A
// missing parameter or unparsable text gives an empty string.
QString decodedParameter(const QList<QPair<QByteArray, QByteArray>> &params, const char *name)
{
    initMime();
    // The parameters as a Content-Disposition value, read back by GMime, which joins RFC 2231
    // parts and decodes their charsets and encoded words.
    QByteArray value = "attachment";
    for (const auto &[key, v] : params) {
        QByteArray quoted = v;
        // Backslashes and quotes are escaped so each value stays one quoted string. Example:
        // (filename*0, "a") and (filename*1, "b.pdf") become attachment; filename*0="a";
        // filename*1="b.pdf".
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        value += "; " + key + "=\"" + quoted + '"';
    }
    GPtr<GMimeContentDisposition> d(g_mime_content_disposition_parse(options(), value.constData()));
    if (!d)
        return {};
    return fromUtf8(g_mime_content_disposition_get_parameter(d.get(), name));
}

// Decodes with the shared options, fallback charsets included, and trims the result.
QString decodedHeaderText(const QByteArray &value)
{
    initMime();
    GString_ text(g_mime_utils_header_decode_text(options(), value.constData()));
    return fromUtf8(text.get());
}

} // namespace kv::mail
