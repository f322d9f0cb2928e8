#pragma once
// The mailbox letters are registered from: one folder of an IMAP account (libetpan speaks
// the protocol; TLS certificates are checked with GnuTLS against the system's authorities,
// or those of a file the parameters name). A letter waits until it is registered; then it
// gets a keyword, and is moved to another folder when the parameters name one, so that no
// workstation offers it again. Every call blocks until the server answers or the timeout
// passes.
#include "letter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kv::mail {

// PARAMS rows of the account.
inline constexpr const char *kMailHostParam = "Mail_Host";
inline constexpr const char *kMailPortParam = "Mail_Port";
inline constexpr const char *kMailTlsParam = "Mail_TLS";
inline constexpr const char *kMailLoginParam = "Mail_Login";
inline constexpr const char *kMailFolderParam = "Mail_Folder";
inline constexpr const char *kMailDoneKeywordParam = "Mail_Done_Keyword";
inline constexpr const char *kMailDoneFolderParam = "Mail_Done_Folder";
inline constexpr const char *kMailCaFileParam = "Mail_CA_File";
// The password's place in the environment (cleared once read) and in the credentials file.
inline constexpr const char *kMailPasswordVariable = "KV_MAIL_PASSWORD";
inline constexpr const char *kMailPasswordKey = "mail_password";

struct MailboxSettings {
    enum class Security { None, Tls, StartTls };
    QString host;
    int port = 0; // 0: 993 with TLS, 143 otherwise
    Security security = Security::Tls;
    QString login, password;
    QString folder = QStringLiteral("INBOX");
    QString keyword = QStringLiteral("Registered"); // marks a registered letter
    QString doneFolder;                             // where a registered letter goes; empty: stays
    QString caFile;                                 // authorities to trust; empty: the system's
    int timeoutSeconds = 30;

    int effectivePort() const { return port > 0 ? port : (security == Security::Tls ? 993 : 143); }
    // From the program parameters (a getter of PARAMS values by name) and the password
    // from the installation's secrets.
    static MailboxSettings fromParameters(const std::function<QString(const QString &)> &parameter,
                                          const QString &password);
};

// What the list of letters shows of one letter.
struct LetterSummary {
    quint32 uid = 0;
    MailAddress from;
    QString subject;
    QDateTime sent, received;
    qint64 size = 0;
    QStringList attachments;
    QString messageId;
};

// A failure talking to the mailbox; the text is for the user (the server's own words go to
// the log).
class MailboxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

class Mailbox {
public:
    explicit Mailbox(MailboxSettings settings);
    ~Mailbox();
    Mailbox(const Mailbox &) = delete;
    Mailbox &operator=(const Mailbox &) = delete;

    // Connects, secures the connection, logs in and opens the folder (done by the calls
    // below when needed).
    void open();
    void close();
    bool isOpen() const;

    // The letters of the folder not marked registered, oldest first.
    QList<LetterSummary> waitingLetters();
    // The whole letter; its arrival time is taken as received when it has no Received header.
    Letter fetchLetter(quint32 uid);
    // Marks the letter registered and, when the settings name a folder, moves it there.
    void markRegistered(quint32 uid);
    // Puts a letter into the folder (or another one).
    void append(const QByteArray &letter, const QString &folder = {});
    // Creates a folder when it does not exist.
    void createFolder(const QString &folder);

    const MailboxSettings &settings() const { return m_settings; }

private:
    struct Session;
    MailboxSettings m_settings;
    std::unique_ptr<Session> m_session;
};

// The mailbox password of this installation: KV_MAIL_PASSWORD (cleared from the environment
// once read, kept for this process) or the line mail_password= of the credentials file
// (refused unless it is the user's alone; the reason goes to *problem).
QString mailPassword(QString *problem = nullptr);

} // namespace kv::mail
