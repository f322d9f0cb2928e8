/*
 * Connects to one IMAP folder through libetpan, set up from program parameters, to list letters
 * waiting for registration, fetch one for parseLetter and mark it done. open connects with TLS or
 * STARTTLS (plain only to a loopback host), checks the certificate with GnuTLS, logs in and
 * selects the folder; the Session is kept only after that. Every operation calls open first, and a
 * failed command mostly drops the session so the next call reconnects. A letter waits while it
 * lacks the settings' keyword: markRegistered sets it, then moves the letter to the done folder if
 * one is set.
 */
#include "mailbox.h"

#include "core/workstation.h"

#include <libetpan/libetpan.h>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv::mail {

namespace {

// A malloc'd copy, because the libetpan object built from it takes the string over; it is not
// freed here.
char *dup(const QByteArray &s)
{
    return ::strdup(s.constData());
}

// Folder names travel in IMAP's own form of UTF-7 (RFC 3501, 5.1.3): printable ASCII as
// itself ("&" as "&-"), anything else as UTF-16 in base64 with "," for "/", between "&" and "-".
QByteArray folderName(const QString &folder)
{
    // Example: "A&B" becomes "A&-B", and "é" (UTF-16 00 E9) becomes "&AOk-", base64 without
    // padding. A character beyond the BMP arrives as two UTF-16 units and joins the same run.
    QByteArray out;
    QByteArray run; // UTF-16 big-endian bytes waiting for their base64
    // flush runs before each ASCII character and at the end, so consecutive non-ASCII characters
    // share one "&...-" block.
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        QByteArray b64 = run.toBase64(QByteArray::OmitTrailingEquals);
        b64.replace('/', ',');
        out += '&' + b64 + '-';
        run.clear();
    };
    for (QChar c : folder) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u <= 0x7e) {
            flush();
            out += u == '&' ? QByteArray("&-") : QByteArray(1, char(u));
        } else {
            run += char(u >> 8);
            run += char(u & 0xff);
        }
    }
    flush();
    return out;
}

QDateTime fromImapDate(const mailimap_date_time *d)
{
    if (!d)
        return {};
    // Zones are signed hhmm numbers. +0300 is 300, giving 3*3600 = 10800 seconds. -0530 is -530,
    // giving -(5*3600 + 30*60) = -19800.
    const int sign = d->dt_zone < 0 ? -1 : 1;
    const int zone = std::abs(d->dt_zone);
    const int offset = sign * ((zone / 100) * 3600 + (zone % 100) * 60);
    return QDateTime(QDate(d->dt_year, d->dt_month, d->dt_day), QTime(d->dt_hour, d->dt_min, d->dt_sec),
                     QTimeZone(offset));
}

// Copies libetpan's parameter list into name/value pairs in server order; a missing list gives
// none.
QList<QPair<QByteArray, QByteArray>> params(const mailimap_body_fld_param *p)
{
    QList<QPair<QByteArray, QByteArray>> out;
    if (!p || !p->pa_list)
        return out;
    for (clistiter *it = clist_begin(p->pa_list); it; it = clist_next(it)) {
        auto *param = static_cast<mailimap_single_body_fld_param *>(clist_content(it));
        out.append({QByteArray(param->pa_name), QByteArray(param->pa_value)});
    }
    return out;
}

// The file names of a letter's structure, by the same rule as the letter's reading: a part
// with the disposition "attachment" or with a file name, a forwarded letter, a non-text part.
void attachmentNames(const mailimap_body *body, QStringList &names)
{
    // Walks the BODYSTRUCTURE depth-first and appends one name per file in part order. A numbered
    // name takes its N from the names collected so far.
    if (!body)
        return;
    if (body->bd_type == MAILIMAP_BODY_MPART) {
        const mailimap_body_type_mpart *m = body->bd_data.bd_body_mpart;
        for (clistiter *it = clist_begin(m->bd_list); it; it = clist_next(it))
            attachmentNames(static_cast<mailimap_body *>(clist_content(it)), names);
        return;
    }
    const mailimap_body_type_1part *one = body->bd_data.bd_body_1part;
    const mailimap_body_fields *fields = nullptr;
    bool text = false, message = false;
    switch (one->bd_type) {
    case MAILIMAP_BODY_TYPE_1PART_BASIC:
        fields = one->bd_data.bd_type_basic->bd_fields;
        break;
    case MAILIMAP_BODY_TYPE_1PART_MSG:
        fields = one->bd_data.bd_type_msg->bd_fields;
        message = true;
        break;
    case MAILIMAP_BODY_TYPE_1PART_TEXT:
        fields = one->bd_data.bd_type_text->bd_fields;
        text = true;
        break;
    }
    // The disposition type is compared without case. Its filename is decoded, RFC 2231 parts and
    // encoded words included, and the type's name is the fallback. Unnamed text, and an unnamed
    // part with a Content-ID, are then skipped; an unnamed image without one is listed.
    QString name;
    bool attachment = false;
    if (one->bd_ext_1part && one->bd_ext_1part->bd_disposition) {
        const mailimap_body_fld_dsp *d = one->bd_ext_1part->bd_disposition;
        attachment = d->dsp_type && qstricmp(d->dsp_type, "attachment") == 0;
        name = decodedParameter(params(d->dsp_attributes), "filename");
    }
    if (name.isEmpty() && fields)
        name = decodedParameter(params(fields->bd_parameter), "name");
    // The same rule as a letter's reading: unnamed text is the body, an unnamed part with a
    // Content-ID is a picture the body shows.
    if (!attachment && name.isEmpty() && (text || (fields && fields->bd_id)))
        return;
    // Example: an unnamed forwarded letter with the subject "Report" is listed as "Report.eml".
    // With no subject and two names already collected, it is "Вложение 3.eml".
    if (name.isEmpty() && message) {
        // A forwarded letter is named by its subject, as when the letter is read.
        const mailimap_envelope *env = one->bd_data.bd_type_msg->bd_envelope;
        const QString subject = env && env->env_subject ? decodedHeaderText(env->env_subject).simplified() : QString();
        name = subject.isEmpty() ? QStringLiteral("Вложение %1.eml").arg(names.size() + 1) : subject + QStringLiteral(".eml");
    }
    if (name.isEmpty())
        name = QStringLiteral("Вложение %1").arg(names.size() + 1);
    names.append(name);
}

// Sends the host name as SNI during libetpan's TLS setup. data points at the session's host bytes,
// which live as long as the session.
void sniCallback(struct mailstream_ssl_context *context, void *data)
{
    mailstream_ssl_set_server_name(context, static_cast<char *>(data));
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray h = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, h.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, h.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

} // namespace

// Each parameter is trimmed. An empty or non-numeric port gives 0. Security "0" is none, "2" is
// STARTTLS, and anything else, empty included, is TLS. An empty folder or keyword keeps the
// member's default; doneFolder and caFile are taken as given.
MailboxSettings MailboxSettings::fromParameters(const std::function<QString(const QString &)> &parameter,
                                                const QString &password)
{
    MailboxSettings s;
    const auto value = [&](const char *name) { return parameter(QString::fromLatin1(name)).trimmed(); };
    s.host = value(kMailHostParam);
    s.port = value(kMailPortParam).toInt();
    const QString tls = value(kMailTlsParam);
    s.security = tls == QLatin1String("0")   ? Security::None
                 : tls == QLatin1String("2") ? Security::StartTls
                                             : Security::Tls;
    s.login = value(kMailLoginParam);
    s.password = password;
    if (const QString folder = value(kMailFolderParam); !folder.isEmpty())
        s.folder = folder;
    if (const QString keyword = value(kMailDoneKeywordParam); !keyword.isEmpty())
        s.keyword = keyword;
    s.doneFolder = value(kMailDoneFolderParam);
    s.caFile = value(kMailCaFileParam);
    return s;
}

// Destroying a Session logs out if still connected and frees libetpan's object, so resetting
// m_session or leaving an unfinished local Session closes the link.
struct Mailbox::Session {
    mailimap *imap = nullptr;
    QByteArray host;
    bool selected = false;

    ~Session()
    {
        if (imap) {
            if (imap->imap_state != MAILIMAP_STATE_DISCONNECTED)
                mailimap_logout(imap);
            mailimap_free(imap);
        }
    }
    // The text of the server's last response, used only for the log.
    QByteArray serverWords() const
    {
        return imap && imap->imap_response ? QByteArray(imap->imap_response) : QByteArray();
    }
};

namespace {

// Logs the libetpan code and the server's words, then throws MailboxError with only the user text.
[[noreturn]] void fail(const QString &text, int code, const QByteArray &serverWords)
{
    qWarning("Mailbox: %s (libetpan code %d; server: %s)", qPrintable(text), code, serverWords.constData());
    throw MailboxError(text.toStdString());
}

// The server's certificate chain against the trusted authorities and the host's name.
void verifyCertificate(mailstream *stream, const MailboxSettings &s)
{
    const QString refused = QStringLiteral("Сертификат почтового сервера %1 не подтвержден: соединение не установлено.")
                                .arg(s.host);
    // An absent or empty chain fails at once; the chain is freed before fail throws.
    carray *chain = mailstream_get_certificate_chain(stream);
    if (!chain || carray_count(chain) == 0) {
        if (chain)
            mailstream_certificate_chain_free(chain);
        fail(refused, 0, "no certificate");
    }
    std::vector<gnutls_x509_crt_t> certs;
    // Certificates are imported from DER. One that does not import is left out, and the rest are
    // still verified.
    for (unsigned i = 0; i < carray_count(chain); ++i) {
        auto *der = static_cast<MMAPString *>(carray_get(chain, i));
        gnutls_x509_crt_t crt = nullptr;
        gnutls_datum_t datum{reinterpret_cast<unsigned char *>(der->str), unsigned(der->len)};
        if (gnutls_x509_crt_init(&crt) == 0 && gnutls_x509_crt_import(crt, &datum, GNUTLS_X509_FMT_DER) == 0)
            certs.push_back(crt);
        else if (crt)
            gnutls_x509_crt_deinit(crt);
    }
    mailstream_certificate_chain_free(chain);
    gnutls_x509_trust_list_t trust = nullptr;
    gnutls_x509_trust_list_init(&trust, 0);
    int loaded = 0;
    // With caFile set, only its PEM certificates are trusted; otherwise the system authorities
    // are. loaded counts the certificates added, so an unreadable or empty file gives 0 or less.
    if (!s.caFile.isEmpty())
        loaded = gnutls_x509_trust_list_add_trust_file(trust, QFile::encodeName(s.caFile).constData(), nullptr,
                                                      GNUTLS_X509_FMT_PEM, 0, 0);
    else
        loaded = gnutls_x509_trust_list_add_system_trust(trust, 0, 0);
    unsigned status = 0;
    int result = -1;
    const QByteArray host = s.host.toUtf8();
    // Checks the chain against the trust list, the host name and the TLS server purpose. This runs
    // only if trust loaded and a certificate imported; otherwise result stays -1.
    if (loaded > 0 && !certs.empty()) {
        gnutls_typed_vdata_st data[2] = {
            {GNUTLS_DT_DNS_HOSTNAME, reinterpret_cast<unsigned char *>(const_cast<char *>(host.constData())), 0},
            {GNUTLS_DT_KEY_PURPOSE_OID,
             reinterpret_cast<unsigned char *>(const_cast<char *>(GNUTLS_KP_TLS_WWW_SERVER)), 0}};
        result = gnutls_x509_trust_list_verify_crt2(trust, certs.data(), unsigned(certs.size()), data, 2, 0,
                                                    &status, nullptr);
    }
    // Everything is freed before the checks, because fail throws.
    for (gnutls_x509_crt_t c : certs)
        gnutls_x509_crt_deinit(c);
    gnutls_x509_trust_list_deinit(trust, 1);
    if (loaded <= 0)
        fail(QStringLiteral("Файл сертификатов «%1» не прочитан: соединение с почтовым сервером не установлено.")
                 .arg(s.caFile.isEmpty() ? QStringLiteral("системные сертификаты") : s.caFile),
             loaded, "trust list");
    // A nonzero status rejects the chain even when the call itself returned success.
    if (result < 0 || status != 0)
        fail(refused, result, QByteArray("verification status ") + QByteArray::number(status));
}

} // namespace

Mailbox::Mailbox(MailboxSettings settings) : m_settings(std::move(settings)) {}

Mailbox::~Mailbox() = default;

bool Mailbox::isOpen() const
{
    return m_session && m_session->selected;
}

void Mailbox::close()
{
    m_session.reset();
}

// Returns at once while a selected session exists; any half-built session is dropped. The settings
// are checked before any network use.
void Mailbox::open()
{
    if (isOpen())
        return;
    m_session.reset();
    const MailboxSettings &s = m_settings;
    if (s.host.isEmpty())
        throw MailboxError("Не указан почтовый сервер: задайте параметр программы «Почта: сервер IMAP».");
    // A connection without TLS is refused unless the host is loopback, because LOGIN would send
    // the password in clear.
    if (s.security == MailboxSettings::Security::None && !isLoopback(s.host))
        throw MailboxError(QStringLiteral("Соединение с почтовым сервером %1 без защиты не разрешено: пароль ушел бы "
                                          "по сети открытым текстом. Укажите в параметре «Почта: защита» 1 (SSL/TLS) "
                                          "или 2 (STARTTLS).")
                               .arg(s.host)
                               .toStdString());
    if (s.password.isEmpty())
        throw MailboxError("Не задан пароль почтового ящика: его задает администратор в переменной окружения "
                           "KV_MAIL_PASSWORD или строкой mail_password= файла паролей установки.");
    auto session = std::make_unique<Session>();
    session->host = s.host.toUtf8();
    session->imap = mailimap_new(0, nullptr);
    mailimap *imap = session->imap;
    mailimap_set_timeout(imap, time_t(s.timeoutSeconds));
    const uint16_t port = uint16_t(s.effectivePort());
    // Tls negotiates TLS with SNI from the first byte. StartTls and None connect in plain, and
    // StartTls upgrades the connection below.
    int r = s.security == MailboxSettings::Security::Tls
                ? mailimap_ssl_connect_with_callback(imap, session->host.constData(), port, sniCallback,
                                                     session->host.data())
                : mailimap_socket_connect(imap, session->host.constData(), port);
    const QString unreachable = QStringLiteral("Нет связи с почтовым сервером %1 (порт %2).").arg(s.host).arg(port);
    // libetpan reports a successful greeting with any of these three codes. On failure the local
    // Session's destructor closes the link, and m_session stays empty.
    if (r != MAILIMAP_NO_ERROR && r != MAILIMAP_NO_ERROR_AUTHENTICATED && r != MAILIMAP_NO_ERROR_NON_AUTHENTICATED)
        fail(r == MAILIMAP_ERROR_SSL ? QStringLiteral("Защищенное соединение с почтовым сервером %1 не установлено.")
                                           .arg(s.host)
                                     : unreachable,
             r, session->serverWords());
    if (s.security == MailboxSettings::Security::StartTls) {
        r = mailimap_socket_starttls_with_callback(imap, sniCallback, session->host.data());
        if (r != MAILIMAP_NO_ERROR)
            fail(QStringLiteral("Почтовый сервер %1 не установил защищенное соединение (STARTTLS).").arg(s.host), r,
                 session->serverWords());
    }
    // The certificate is checked after the handshake and before LOGIN sends the password.
    if (s.security != MailboxSettings::Security::None)
        verifyCertificate(imap->imap_stream, s);
    r = mailimap_login(imap, s.login.toUtf8().constData(), s.password.toUtf8().constData());
    // Only a refused login blames the user name or password; any other login error is reported as
    // no connection.
    if (r != MAILIMAP_NO_ERROR)
        fail(r == MAILIMAP_ERROR_LOGIN
                 ? QStringLiteral("Почтовый сервер не принял имя пользователя «%1» или пароль.").arg(s.login)
                 : unreachable,
             r, session->serverWords());
    r = mailimap_select(imap, folderName(s.folder).constData());
    if (r != MAILIMAP_NO_ERROR)
        fail(QStringLiteral("Папка «%1» не найдена на почтовом сервере.").arg(s.folder), r, session->serverWords());
    // Kept only now, so isOpen is true only once a folder was selected.
    session->selected = true;
    m_session = std::move(session);
}

// UID SEARCH UNKEYWORD finds the waiting letters, and one UID FETCH reads their summaries. An
// empty search returns an empty list without fetching.
QList<LetterSummary> Mailbox::waitingLetters()
{
    open();
    mailimap *imap = m_session->imap;
    mailimap_search_key *key = mailimap_search_key_new_unkeyword(dup(m_settings.keyword.toUtf8()));
    clist *found = nullptr;
    int r = mailimap_uid_search(imap, nullptr, key, &found);
    mailimap_search_key_free(key);
    const QString listFailed = QStringLiteral("Не удалось прочитать список писем папки «%1».").arg(m_settings.folder);
    if (r != MAILIMAP_NO_ERROR) {
        // The server's words are copied before the reset, because the reset frees the object they
        // live in.
        const QByteArray words = m_session->serverWords();
        m_session.reset();
        fail(listFailed, r, words);
    }
    mailimap_set *set = mailimap_set_new_empty();
    int count = 0;
    // count lets the fetch be skipped when nothing was found, and sizes the list otherwise.
    for (clistiter *it = clist_begin(found); it; it = clist_next(it), ++count)
        mailimap_set_add_single(set, *static_cast<uint32_t *>(clist_content(it)));
    mailimap_search_result_free(found);
    QList<LetterSummary> letters;
    if (count == 0) {
        mailimap_set_free(set);
        return letters;
    }
    mailimap_fetch_type *what = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(what, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(what, mailimap_fetch_att_new_rfc822_size());
    mailimap_fetch_type_new_fetch_att_list_add(what, mailimap_fetch_att_new_internaldate());
    mailimap_fetch_type_new_fetch_att_list_add(what, mailimap_fetch_att_new_bodystructure());
    clist *headers = clist_new();
    // strdup copies, because the header list takes the strings over; they are not freed here.
    for (const char *h : {"From", "Sender", "To", "Subject", "Date", "Message-ID"})
        clist_append(headers, ::strdup(h));
    // BODY.PEEK reads only these header fields and leaves the letter's \Seen flag as it was.
    mailimap_fetch_type_new_fetch_att_list_add(
        what, mailimap_fetch_att_new_body_peek_section(mailimap_section_new_header_fields(mailimap_header_list_new(headers))));
    clist *result = nullptr;
    r = mailimap_uid_fetch(imap, set, what, &result);
    mailimap_fetch_type_free(what);
    mailimap_set_free(set);
    if (r != MAILIMAP_NO_ERROR) {
        const QByteArray words = m_session->serverWords();
        m_session.reset();
        fail(listFailed, r, words);
    }
    letters.reserve(count);
    for (clistiter *it = clist_begin(result); it; it = clist_next(it)) {
        auto *att = static_cast<mailimap_msg_att *>(clist_content(it));
        LetterSummary s;
        for (clistiter *i = clist_begin(att->att_list); i; i = clist_next(i)) {
            auto *item = static_cast<mailimap_msg_att_item *>(clist_content(i));
            if (item->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC)
                continue;
            const mailimap_msg_att_static *st = item->att_data.att_static;
            switch (st->att_type) {
            case MAILIMAP_MSG_ATT_UID:
                s.uid = st->att_data.att_uid;
                break;
            case MAILIMAP_MSG_ATT_RFC822_SIZE:
                s.size = st->att_data.att_rfc822_size;
                break;
            case MAILIMAP_MSG_ATT_INTERNALDATE:
                s.received = fromImapDate(st->att_data.att_internal_date);
                break;
            case MAILIMAP_MSG_ATT_BODYSTRUCTURE:
                attachmentNames(st->att_data.att_bodystructure, s.attachments);
                break;
            // The fetched header fields go through parseLetterHeader, so the list shows the same
            // decoded sender, subject, date and id as a full reading.
            case MAILIMAP_MSG_ATT_BODY_SECTION: {
                const mailimap_msg_att_body_section *sec = st->att_data.att_body_section;
                if (sec && sec->sec_body_part) {
                    const Letter header =
                        parseLetterHeader(QByteArray(sec->sec_body_part, qsizetype(sec->sec_length)));
                    s.from = header.from;
                    s.subject = header.subject;
                    s.sent = header.sent;
                    s.messageId = header.messageId;
                }
                break;
            }
            default:
                break;
            }
        }
        // An entry without a nonzero UID is left out.
        if (s.uid)
            letters.append(s);
    }
    mailimap_fetch_list_free(result);
    // In IMAP, ascending UID follows the order letters were added to the folder, so older arrivals
    // come first.
    std::sort(letters.begin(), letters.end(),
              [](const LetterSummary &a, const LetterSummary &b) { return a.uid < b.uid; });
    return letters;
}

// Fetches the internal date and the whole letter with BODY.PEEK[], so reading does not set \Seen.
// parseLetter may then throw LetterUnreadable.
Letter Mailbox::fetchLetter(quint32 uid)
{
    open();
    mailimap *imap = m_session->imap;
    mailimap_set *set = mailimap_set_new_single(uid);
    mailimap_fetch_type *what = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(what, mailimap_fetch_att_new_internaldate());
    mailimap_fetch_type_new_fetch_att_list_add(what, mailimap_fetch_att_new_body_peek_section(mailimap_section_new(nullptr)));
    clist *result = nullptr;
    const int r = mailimap_uid_fetch(imap, set, what, &result);
    mailimap_fetch_type_free(what);
    mailimap_set_free(set);
    if (r != MAILIMAP_NO_ERROR) {
        const QByteArray words = m_session->serverWords();
        m_session.reset();
        fail(QStringLiteral("Письмо не получено с почтового сервера."), r, words);
    }
    QByteArray bytes;
    QDateTime arrived;
    bool got = false;
    for (clistiter *it = clist_begin(result); it; it = clist_next(it)) {
        auto *att = static_cast<mailimap_msg_att *>(clist_content(it));
        for (clistiter *i = clist_begin(att->att_list); i; i = clist_next(i)) {
            auto *item = static_cast<mailimap_msg_att_item *>(clist_content(i));
            if (item->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC)
                continue;
            const mailimap_msg_att_static *st = item->att_data.att_static;
            if (st->att_type == MAILIMAP_MSG_ATT_INTERNALDATE) {
                arrived = fromImapDate(st->att_data.att_internal_date);
            } else if (st->att_type == MAILIMAP_MSG_ATT_BODY_SECTION && st->att_data.att_body_section &&
                       st->att_data.att_body_section->sec_body_part) {
                bytes = QByteArray(st->att_data.att_body_section->sec_body_part,
                                   qsizetype(st->att_data.att_body_section->sec_length));
                got = true;
            }
        }
    }
    mailimap_fetch_list_free(result);
    // A UID the server no longer holds brings no body section rather than an error, so a missing
    // body means the letter is gone.
    if (!got)
        throw MailboxError("Письмо не найдено на почтовом сервере: возможно, его уже зарегистрировали на другом "
                           "рабочем месте. Обновите список писем.");
    Letter letter = parseLetter(bytes);
    // The server's arrival time stands in when the letter has no readable Received date.
    if (!letter.received.isValid())
        letter.received = arrived;
    return letter;
}

// The keyword is added first, silently, so the server sends no flags back. From then on
// waitingLetters no longer lists the letter, even if the move below fails.
void Mailbox::markRegistered(quint32 uid)
{
    open();
    mailimap *imap = m_session->imap;
    const QString failed = QStringLiteral("Письмо не отмечено на почтовом сервере как зарегистрированное.");
    mailimap_flag_list *flags = mailimap_flag_list_new_empty();
    mailimap_flag_list_add(flags, mailimap_flag_new_flag_keyword(dup(m_settings.keyword.toUtf8())));
    mailimap_store_att_flags *store = mailimap_store_att_flags_new_add_flags_silent(flags);
    mailimap_set *set = mailimap_set_new_single(uid);
    int r = mailimap_uid_store(imap, set, store);
    mailimap_store_att_flags_free(store);
    if (r != MAILIMAP_NO_ERROR) {
        // Each failure path frees set itself, because fail throws past the free at the end.
        mailimap_set_free(set);
        const QByteArray words = m_session->serverWords();
        m_session.reset();
        fail(failed, r, words);
    }
    if (!m_settings.doneFolder.isEmpty()) {
        const QByteArray target = folderName(m_settings.doneFolder);
        // With MOVE the letter moves in one command. Otherwise it is copied and flagged \Deleted,
        // then expunged by UID only where UIDPLUS exists. Without UIDPLUS it stays in the folder,
        // flagged deleted.
        if (mailimap_has_extension(imap, const_cast<char *>("MOVE"))) {
            r = mailimap_uid_move(imap, set, target.constData());
        } else {
            r = mailimap_uid_copy(imap, set, target.constData());
            if (r == MAILIMAP_NO_ERROR) {
                mailimap_flag_list *deleted = mailimap_flag_list_new_empty();
                mailimap_flag_list_add(deleted, mailimap_flag_new_deleted());
                mailimap_store_att_flags *del = mailimap_store_att_flags_new_add_flags_silent(deleted);
                r = mailimap_uid_store(imap, set, del);
                mailimap_store_att_flags_free(del);
                // Only this letter goes: other letters marked deleted stay for their owners.
                if (r == MAILIMAP_NO_ERROR && mailimap_has_extension(imap, const_cast<char *>("UIDPLUS")))
                    r = mailimap_uid_expunge(imap, set);
            }
        }
        if (r != MAILIMAP_NO_ERROR) {
            mailimap_set_free(set);
            const QByteArray words = m_session->serverWords();
            m_session.reset();
            fail(QStringLiteral("Письмо отмечено как зарегистрированное, но не перенесено в папку «%1».")
                     .arg(m_settings.doneFolder),
                 r, words);
        }
    }
    mailimap_set_free(set);
}

// An empty folder means the folder from the settings. No flags and no internal date are sent with
// the letter.
void Mailbox::append(const QByteArray &letter, const QString &folder)
{
    open();
    const QByteArray target = folderName(folder.isEmpty() ? m_settings.folder : folder);
    const int r = mailimap_append(m_session->imap, target.constData(), nullptr, nullptr, letter.constData(),
                                  size_t(letter.size()));
    // A failed append keeps the session open.
    if (r != MAILIMAP_NO_ERROR)
        fail(QStringLiteral("Письмо не помещено в папку «%1».").arg(folder.isEmpty() ? m_settings.folder : folder),
             r, m_session->serverWords());
}

void Mailbox::createFolder(const QString &folder)
{
    open();
    const int r = mailimap_create(m_session->imap, folderName(folder).constData());
    // An existing folder is refused with NO; that is what was wanted.
    if (r != MAILIMAP_NO_ERROR && r != MAILIMAP_ERROR_CREATE)
        fail(QStringLiteral("Папка «%1» не создана на почтовом сервере.").arg(folder), r, m_session->serverWords());
}

// Reads the environment variable once, removes it so processes started later do not inherit it,
// and keeps the value in a static for later calls. Without it the credentials file is read, with
// problem passed through.
QString mailPassword(QString *problem)
{
    static QString fromEnvironment;
    const QByteArray env = qgetenv(kMailPasswordVariable);
    if (!env.isEmpty()) {
        fromEnvironment = QString::fromUtf8(env);
        qunsetenv(kMailPasswordVariable);
    }
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return data::credentialsFileValue(kMailPasswordKey, problem);
}

} // namespace kv::mail
