/*
 * Wraps a Firebird attachment and its transactions. buildDpb turns ConnectParams into a parameter
 * block for create or attach, adding a cache size for local files. Attachment owns the IAttachment
 * handle, and Transaction starts, commits or rolls back an ITransaction on it. API calls run
 * through guarded, so failures arrive as Error. When the connection is lost, handles are released
 * instead of kept.
 */
#include "fb_connection.h"
#include "fb_api.h"
#include "fb_statement.h"

#include <QFileInfo>

#include <algorithm>
#include <ibase.h>

using namespace Firebird;

namespace kv::fb {
using detail::guarded;
using detail::master;
using detail::status;
using detail::util;

namespace {

// Returns a builder that the caller must dispose. A create gets no cache line but gets the page
// size and the database character set.
IXpbBuilder *buildDpb(const ConnectParams &p, bool forCreate, int pageSize, const QString &dbCharset)
{
    auto &st = status();
    IXpbBuilder *dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    if (!p.user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    if (!p.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, p.dialect);
    dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.toUtf8().constData());
    // Names and passwords travel as UTF-8.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    // An explicit cacheBuffers wins. Otherwise a local file gets a size worked out from its
    // length, and a remote database gets none.
    const int buffers = forCreate ? 0 : p.cacheBuffers > 0 ? p.cacheBuffers : embeddedCacheBuffers(p.database);
    // The engine in this process takes its cache size from its configuration, not
    // from isc_dpb_num_buffers; the attachment's own configuration lines set it.
    if (buffers > 0)
        dpb->insertString(&st, isc_dpb_config, QStringLiteral("DefaultDbCachePages = %1").arg(buffers).toUtf8().constData());
    if (forCreate) {
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        dpb->insertString(&st, isc_dpb_set_db_charset, dbCharset.toUtf8().constData());
    }
    return dpb;
}

} // namespace

int embeddedCacheBuffers(const QString &database)
{
    constexpr int kDefaultPages = 2048;
    constexpr int kMostPages = 8192;
    // "host:path" and "host/port:path" go to a server; a plain path is opened here.
    if (database.contains(QLatin1Char(':')))
        return 0;
    const QFileInfo file(database);
    if (!file.exists())
        return 0;
    // One cache page for every 16 pages of 8 KB in the file.
    const qint64 pages = file.size() / (8192 * 16);
    // Example: a 100 MB file gives 800 pages and is raised to 2048; a 2 GB file gives 16384 and is
    // cut to 8192.
    return int(std::clamp<qint64>(pages, kDefaultPages, kMostPages));
}

Attachment::~Attachment()
{
    try {
        // Errors are caught here, since a destructor must not throw.
        detach();
    } catch (...) {
        abandon();
    }
}

void Attachment::create(const ConnectParams &p, int pageSize, const QString &defaultCharset)
{
    // Any earlier attachment is dropped first. m_params changes only if the new one succeeds,
    // because a failure throws out of guarded.
    detach();
    guarded([&] {
        IXpbBuilder *dpb = buildDpb(p, true, pageSize, defaultCharset);
        auto &st = status();
        IProvider *prov = master()->getDispatcher();
        // The provider and the builder are released on both paths, and the error goes on to
        // guarded for translation.
        try {
            m_att = prov->createDatabase(&st, p.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                         dpb->getBuffer(&st));
        } catch (...) {
            prov->release();
            dpb->dispose();
            throw;
        }
        prov->release();
        dpb->dispose();
    });
    m_params = p;
}

void Attachment::attach(const ConnectParams &p)
{
    detach();
    guarded([&] {
        IXpbBuilder *dpb = buildDpb(p, false, 0, {});
        auto &st = status();
        IProvider *prov = master()->getDispatcher();
        try {
            m_att = prov->attachDatabase(&st, p.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                         dpb->getBuffer(&st));
        } catch (...) {
            prov->release();
            dpb->dispose();
            throw;
        }
        prov->release();
        dpb->dispose();
    });
    m_params = p;
}

bool Attachment::cancelOperation()
{
    // Works on a copy of the handle; fb_cancel_raise makes the call in progress on this attachment
    // fail. False means it was not attached or the cancel itself failed.
    IAttachment *a = m_att;
    if (!a)
        return false;
    try {
        guarded([&] { a->cancelOperation(&status(), fb_cancel_raise); });
        return true;
    } catch (const Error &) {
        return false;
    }
}

void Attachment::detach()
{
    if (!m_att)
        return;
    IAttachment *a = m_att;
    // The member is cleared before the call, so the object counts as detached whatever happens
    // next. A lost connection is not treated as an error; other failures are thrown after the
    // handle is released.
    m_att = nullptr;
    try {
        guarded([&] { a->detach(&status()); });
    } catch (const Error &e) {
        a->release();
        if (!e.connectionLost())
            throw;
    }
}

void Attachment::abandon()
{
    if (m_att) {
        // Releases the local handle without telling the server.
        m_att->release();
        m_att = nullptr;
    }
}

bool Attachment::ping()
{
    if (!m_att)
        return false;
    try {
        guarded([&] { m_att->ping(&status()); });
        return true;
    } catch (const Error &) {
        return false;
    }
}

QString Attachment::currentRole()
{
    // Uses its own short read transaction. No row gives an empty role, and padding spaces are
    // trimmed.
    Transaction tr(*this, Transaction::Kind::Read);
    tr.start();
    Statement q(*this, QStringLiteral("SELECT CURRENT_ROLE FROM RDB$DATABASE"));
    q.execute(tr);
    const QString role = q.fetch() ? q.value(0).toString().trimmed() : QString();
    tr.commit();
    return role;
}

// ---------------------------------------------------------------------------

Transaction::~Transaction()
{
    if (!m_tra)
        return;
    try {
        // A transaction still running at destruction is rolled back; if that fails, the handle is
        // only released.
        rollback();
    } catch (...) {
        abandon();
    }
}

void Transaction::start()
{
    if (m_tra)
        throw Error::client(QStringLiteral("Транзакция уже запущена"));
    if (!m_att.isAttached())
        throw Error::client(QStringLiteral("Нет соединения с БД"));
    // Read transactions see committed changes as they happen and cannot write, while update
    // transactions work on a snapshot. Neither waits on locks, so a conflict fails at once.
    static const unsigned char readTpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                            isc_tpb_nowait, isc_tpb_read};
    static const unsigned char updateTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_nowait,
                                              isc_tpb_concurrency};
    const bool read = m_kind == Kind::Read;
    guarded([&] {
        m_tra = m_att.handle()->startTransaction(&status(), read ? sizeof readTpb : sizeof updateTpb,
                                                 read ? readTpb : updateTpb);
    });
}

namespace {
template <class F>
void finish(ITransaction *&tra, F &&f)
{
    if (!tra)
        throw Error::client(QStringLiteral("Транзакция не запущена"));
    try {
        guarded([&] { f(tra); });
    } catch (const Error &e) {
        // Only a lost connection drops the handle. After other errors it stays, so the caller can
        // still roll back, and the destructor does so.
        if (e.connectionLost()) {
            tra->release();
            tra = nullptr;
        }
        throw;
    }
}
} // namespace

void Transaction::commit()
{
    finish(m_tra, [](ITransaction *t) { t->commit(&status()); });
    // Cleared only after success; the retaining variants keep the same handle running.
    m_tra = nullptr;
}

void Transaction::commitRetaining()
{
    finish(m_tra, [](ITransaction *t) { t->commitRetaining(&status()); });
}

void Transaction::rollback()
{
    finish(m_tra, [](ITransaction *t) { t->rollback(&status()); });
    m_tra = nullptr;
}

void Transaction::rollbackRetaining()
{
    finish(m_tra, [](ITransaction *t) { t->rollbackRetaining(&status()); });
}

void Transaction::abandon()
{
    if (m_tra) {
        m_tra->release();
        m_tra = nullptr;
    }
}

} // namespace kv::fb
