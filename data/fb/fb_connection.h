#pragma once
// One attachment to a Firebird database and the transactions started on it.
#include <QString>
#include <memory>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace kv::fb {

struct ConnectParams {
    // "host:path", "host/port:path", or a plain path, which the embedded engine opens.
    QString database;
    QString user;
    QString password;
    QString role;
    QString charset = QStringLiteral("UTF8");
    int dialect = 3;
    // Page buffers of the engine's cache for this database; 0 sizes it by
    // embeddedCacheBuffers(). Only the first attachment to a database sets it.
    int cacheBuffers = 0;
};

// Page buffers for a database the embedded engine opens: the default 2048 pages
// (16 MB) for a small file, growing with the file to 8192 pages (64 MB), so that
// the pages a list, a journal or a count walks stay in memory on a large
// database. 0 for a database on a server, whose configuration decides.
int embeddedCacheBuffers(const QString &database);

class Attachment {
public:
    Attachment() = default;
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // Creates a database (dialect 3, default character set WIN1251) and stays attached.
    void create(const ConnectParams &p, int pageSize = 8192,
                const QString &defaultCharset = QStringLiteral("WIN1251"));
    void attach(const ConnectParams &p);
    void detach();
    // Drops the attachment without talking to the server (after the link is lost).
    void abandon();
    bool isAttached() const { return m_att != nullptr; }
    // Asks the server whether the link is alive.
    bool ping();
    // From another thread: stops the statement this attachment is running; that call
    // fails with an error whose cancelled() is true. A request that comes when nothing
    // runs is dropped by the engine and stops nothing later. False when it failed.
    bool cancelOperation();
    // The role the server actually granted (NONE when the asked role was refused).
    QString currentRole();
    const ConnectParams &params() const { return m_params; }

    Firebird::IAttachment *handle() const { return m_att; }

private:
    Firebird::IAttachment *m_att = nullptr;
    ConnectParams m_params;
};

class Transaction {
public:
    enum class Kind {
        Read,   // read_committed rec_version nowait read
        Update  // write nowait concurrency
    };

    Transaction(Attachment &att, Kind kind) : m_att(att), m_kind(kind) {}
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();
    // Starts the transaction unless it is already running.
    void ensureStarted()
    {
        if (!isActive())
            start();
    }
    bool isActive() const { return m_tra != nullptr; }
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // Forgets the transaction without a server call (after the link is lost).
    void abandon();

    Kind kind() const { return m_kind; }
    Attachment &attachment() const { return m_att; }
    Firebird::ITransaction *handle() const { return m_tra; }

private:
    Attachment &m_att;
    Kind m_kind;
    Firebird::ITransaction *m_tra = nullptr;
};

} // namespace kv::fb
