/*
 * Turns failures reported through the Firebird status interface into kv::fb::Error exceptions, and
 * holds the process-wide master and util interfaces plus one throwing status wrapper per thread.
 * rethrow formats the status vector as readable text, takes the first server code as the error's
 * code, scans every code for a broken link, and throws Error with the SQL code the client library
 * derives. Error::client builds errors of this layer with both codes zero, so cancelled() and
 * connectionLost() are false for them.
 */
#include "fb_error.h"
#include "fb_api.h"

#include <ibase.h>
#include <iberror.h>

#include <QStringList>

namespace kv::fb {

Error::Error(int sqlCode, long serverCode, const QString &message, bool connectionLost)
    : std::runtime_error(message.toStdString()), m_sqlCode(sqlCode), m_serverCode(serverCode),
      m_message(message), m_connectionLost(connectionLost)
{
}

Error Error::client(const QString &message)
{
    return Error(0, 0, message, false);
}

bool isConnectionLostCode(long code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_shutdown:
    case isc_att_shutdown:
    case isc_conn_lost:
        return true;
    default:
        return false;
    }
}

namespace detail {

Firebird::IMaster *master()
{
    // The function-local static fetches the interface once, on first use, and its initialisation
    // is thread-safe.
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Firebird::ThrowStatusWrapper &status()
{
    struct Holder {
        Firebird::IStatus *raw = master()->getStatus();
        Firebird::ThrowStatusWrapper wrapper{raw};
        ~Holder() { raw->dispose(); }
    };
    // Each thread gets its own status object, so calls on different threads never overwrite each
    // other's errors; Holder's destructor disposes of it when the thread ends.
    thread_local Holder h;
    // Clears whatever the previous call left, so a stale error never shows up in the next call.
    h.wrapper.init();
    return h.wrapper;
}

void rethrow(const Firebird::FbException &e)
{
    Firebird::IStatus *st = e.getStatus();
    const ISC_STATUS *v = st->getErrors();
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, st);
    QString text = QString::fromUtf8(buf).trimmed();
    // Continuation lines of the formatted status begin with '-'; dropping that sign after each
    // newline leaves plain lines.
    text.replace(QLatin1String("\n-"), QLatin1String("\n"));
    long code = 0;
    bool lost = false;
    // The first gds code names the error; a lost link may show up further down the vector.
    for (const ISC_STATUS *p = v; p && *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds) {
            if (!code)
                code = static_cast<long>(p[1]);
            if (isConnectionLostCode(static_cast<long>(p[1])))
                lost = true;
            // Each entry is a tag followed by its arguments: a cstring entry takes three words
            // (tag, length, pointer), every other tag two.
            p += 2;
        } else if (p[0] == isc_arg_cstring) {
            p += 3;
        } else {
            p += 2;
        }
    }
    const int sqlCode = static_cast<int>(isc_sqlcode(v));
    throw Error(sqlCode, code, text, lost);
}

} // namespace detail

bool Error::cancelled() const
{
    return m_serverCode == isc_cancelled;
}

} // namespace kv::fb
