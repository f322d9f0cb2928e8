#pragma once
// A letter as the program registers it: who sent it and when, its subject, its text and
// its attachments, read from the letter's bytes (RFC 5322 with MIME) by GMime. Real mail is
// messy: encodings, encoded words, encoded and long file names, nested parts, forwarded
// letters, HTML-only letters and missing or broken headers are all read; what is missing
// stays empty. A letter that cannot be read at all raises LetterUnreadable.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kv::mail {

struct MailAddress {
    QString name;    // the display name, decoded; may be empty
    QString address; // local@domain as written; may be empty
    // "Name <address>", the name alone or the address alone.
    QString display() const;
    bool isEmpty() const { return name.isEmpty() && address.isEmpty(); }
};

struct LetterFile {
    QString name;     // the file name the letter gives (decoded); never empty
    QString mimeType; // e.g. "application/pdf"
    QByteArray bytes; // the decoded content
};

struct Letter {
    QByteArray raw;    // the letter as read
    QString messageId; // without the angle brackets; empty when the letter has none
    MailAddress from;
    QList<MailAddress> to;
    QString subject;
    QDateTime sent;     // the Date header; invalid when missing or unreadable
    QDateTime received; // the newest Received header (or the mailbox's arrival time)
    QString text;       // the body as plain text (an HTML body without its markup)
    QList<LetterFile> attachments;

    // What identifies the letter in the register: the Message-ID when it has one that fits
    // (printable ASCII, at most 250 characters), otherwise "sha256:" and a digest of the
    // Message-ID or, without one, of the letter's bytes with line ends made uniform.
    QString key() const;
};

// The letter's bytes could not be read as a letter; the text is for the user.
class LetterUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// Reads a letter. Raises LetterUnreadable for bytes that hold no letter (empty, no header).
Letter parseLetter(const QByteArray &raw);
// Reads only a letter's header (for lists): from, to, subject, sent, message id.
Letter parseLetterHeader(const QByteArray &header);

// The text of an HTML document: what a reader sees, block elements on lines of their own,
// scripts and styles left out.
QString htmlText(const QByteArray &utf8Html);
// A MIME parameter list as a mailbox reports it (name and value pairs, RFC 2231 parts and
// encoded words allowed): the value of one parameter, decoded.
QString decodedParameter(const QList<QPair<QByteArray, QByteArray>> &params, const char *name);
// A header value with encoded words, decoded.
QString decodedHeaderText(const QByteArray &value);

} // namespace kv::mail
