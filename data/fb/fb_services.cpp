#include "fb_services.h"
#include "fb_api.h"

#include <ibase.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>
#include <vector>

using namespace Firebird;

namespace kv::fb {
using detail::guarded;
using detail::master;
using detail::status;
using detail::util;

namespace {

// Room for one answer of the service; lines and user records are far shorter.
constexpr unsigned AnswerSize = 32 * 1024;

unsigned readLength(const unsigned char *p, int bytes)
{
    return static_cast<unsigned>(isc_portable_integer(p, static_cast<short>(bytes)));
}

// An XPB builder that is disposed of however the scope is left.
class Xpb {
public:
    explicit Xpb(unsigned kind) : m_b(util()->getXpbBuilder(&status(), kind, nullptr, 0)) {}
    ~Xpb() { m_b->dispose(); }
    Xpb(const Xpb &) = delete;
    Xpb &operator=(const Xpb &) = delete;
    IXpbBuilder *operator->() const { return m_b; }
    void putString(unsigned char tag, const QString &value)
    {
        m_b->insertString(&status(), tag, value.toUtf8().constData());
    }

private:
    IXpbBuilder *m_b;
};

} // namespace

ServiceManager::~ServiceManager()
{
    try {
        detach();
    } catch (...) {
        // The attachment is gone in any case.
    }
}

QString ServiceManager::serviceName(const QString &server)
{
    const QString s = server.trimmed();
    return s.isEmpty() ? QStringLiteral("service_mgr") : s + QStringLiteral(":service_mgr");
}

void ServiceManager::attach(const QString &service, const QString &user, const QString &password)
{
    detach();
    guarded([&] {
        Xpb spb(IXpbBuilder::SPB_ATTACH);
        if (!user.isEmpty())
            spb.putString(isc_spb_user_name, user);
        if (!password.isEmpty())
            spb.putString(isc_spb_password, password);
        // Every name and text in the service blocks travels as UTF-8 (Cyrillic user names too).
        spb->insertTag(&status(), isc_spb_utf8_filename);
        IProvider *prov = master()->getDispatcher();
        try {
            m_svc = prov->attachServiceManager(&status(), service.toUtf8().constData(),
                                               spb->getBufferLength(&status()), spb->getBuffer(&status()));
        } catch (...) {
            prov->release();
            throw;
        }
        prov->release();
    });
}

void ServiceManager::detach()
{
    if (!m_svc)
        return;
    IService *s = m_svc;
    m_svc = nullptr;
    try {
        guarded([&] { s->detach(&status()); });
    } catch (const Error &) {
        s->release();
        throw;
    }
}

IService *ServiceManager::handle() const
{
    if (!m_svc)
        throw Error::client(QStringLiteral("Нет соединения с менеджером сервисов"));
    return m_svc;
}

namespace {
// How long an action waits for the previous one of the same attachment to end. The
// server refuses to start an action while the last one has not finished ("Service is
// currently busy"): its thread may still be writing the security database after its
// result was read (seconds on a disk busy with other work), or stopped because the
// output nobody reads any more filled its buffer.
constexpr qint64 BusyWaitMs = 30000;

bool isBusy(const Error &e)
{
    return e.serverCode() == isc_svc_in_use || e.message().contains(QLatin1String("currently busy"), Qt::CaseInsensitive);
}
} // namespace

template <class Build>
void ServiceManager::start(Build &&build)
{
    IService *svc = handle();
    QElapsedTimer waited;
    waited.start();
    unsigned pauseMs = 10;
    for (;;) {
        try {
            guarded([&] {
                Xpb spb(IXpbBuilder::SPB_START);
                build(spb);
                svc->start(&status(), spb->getBufferLength(&status()), spb->getBuffer(&status()));
            });
            return;
        } catch (const Error &e) {
            if (!isBusy(e) || waited.elapsed() > BusyWaitMs)
                throw;
        }
        drainOutput();
        QThread::msleep(pauseMs);
        pauseMs = qMin(pauseMs * 2, 500u);
    }
}

void ServiceManager::drainOutput()
{
    // A second's wait at most per call, so the caller's bound holds.
    static const unsigned char timeout[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};
    static const unsigned char items[] = {isc_info_svc_to_eof};
    std::vector<unsigned char> buf(AnswerSize);
    try {
        guarded([&] {
            m_svc->query(&status(), sizeof timeout, timeout, sizeof items, items, static_cast<unsigned>(buf.size()),
                         buf.data());
        });
    } catch (const Error &) {
        // The previous action's own error: its caller has had it already.
    }
}

void ServiceManager::readLines(const LineCallback &onLine)
{
    IService *svc = handle();
    static const unsigned char items[] = {isc_info_svc_line};
    std::vector<unsigned char> buf(AnswerSize);
    for (;;) {
        guarded([&] {
            svc->query(&status(), 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
        });
        const unsigned char *p = buf.data();
        if (*p == isc_info_data_not_ready)
            continue;
        if (*p != isc_info_svc_line)
            throw Error::client(QStringLiteral("Неожиданный ответ менеджера сервисов: %1").arg(*p));
        const unsigned len = readLength(p + 1, 2);
        // An empty line is the end only when the service says nothing more follows.
        const unsigned char after = p[3 + len];
        if (len == 0) {
            if (after == isc_info_data_not_ready || after == isc_info_svc_timeout)
                continue;
            return; // the service has finished
        }
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(p + 3), qsizetype(len));
        if (onLine && !onLine(line))
            return;
    }
}

void ServiceManager::backup(const QString &database, const QString &backupFile, const LineCallback &onLine)
{
    start([&](Xpb &spb) {
        spb->insertTag(&status(), isc_action_svc_backup);
        spb.putString(isc_spb_dbname, database);
        spb.putString(isc_spb_bkp_file, backupFile);
        if (onLine)
            spb->insertTag(&status(), isc_spb_verbose);
    });
    // Reading to the end waits for the service and brings its error, if any.
    readLines(onLine);
}

void ServiceManager::restore(const QString &backupFile, const QString &database, int pageSize, bool replace,
                             const LineCallback &onLine)
{
    start([&](Xpb &spb) {
        spb->insertTag(&status(), isc_action_svc_restore);
        spb.putString(isc_spb_bkp_file, backupFile);
        spb.putString(isc_spb_dbname, database);
        if (pageSize > 0)
            spb->insertInt(&status(), isc_spb_res_page_size, pageSize);
        spb->insertInt(&status(), isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
        if (onLine)
            spb->insertTag(&status(), isc_spb_verbose);
    });
    readLines(onLine);
}

void ServiceManager::userAction(unsigned char action, const ServiceUser &user, const QString &password)
{
    start([&](Xpb &spb) {
        spb->insertTag(&status(), action);
        spb.putString(isc_spb_sec_username, user.name);
        if (action == isc_action_svc_delete_user)
            return;
        if (!password.isEmpty())
            spb.putString(isc_spb_sec_password, password);
        spb.putString(isc_spb_sec_firstname, user.firstName);
        spb.putString(isc_spb_sec_middlename, user.middleName);
        spb.putString(isc_spb_sec_lastname, user.lastName);
    });
    // The action reports its error when its (empty) output is read.
    readLines({});
}

void ServiceManager::addUser(const ServiceUser &user, const QString &password)
{
    userAction(isc_action_svc_add_user, user, password);
}

void ServiceManager::modifyUser(const ServiceUser &user, const QString &password)
{
    userAction(isc_action_svc_modify_user, user, password);
}

void ServiceManager::deleteUser(const QString &name)
{
    userAction(isc_action_svc_delete_user, ServiceUser{name, {}, {}, {}}, {});
}

QList<ServiceUser> ServiceManager::readUsers()
{
    IService *svc = handle();
    static const unsigned char items[] = {isc_info_svc_get_users};
    std::vector<unsigned char> buf(AnswerSize);
    // The records may come in several answers; an empty one ends them.
    QByteArray data;
    for (bool more = true; more;) {
        guarded([&] {
            svc->query(&status(), 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
        });
        more = false;
        for (const unsigned char *p = buf.data(); p < buf.data() + buf.size() && *p != isc_info_end;) {
            if (*p == isc_info_truncated || *p == isc_info_data_not_ready) {
                more = true;
                ++p;
            } else if (*p == isc_info_svc_get_users) {
                const unsigned len = readLength(p + 1, 2);
                data.append(reinterpret_cast<const char *>(p + 3), qsizetype(len));
                more = more || len > 0;
                p += 3 + len;
            } else {
                throw Error::client(QStringLiteral("Неожиданный ответ менеджера сервисов: %1").arg(*p));
            }
        }
    }

    QList<ServiceUser> users;
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *end = p + data.size();
    auto text = [&](QString &out) {
        const unsigned len = readLength(p, 2);
        out = QString::fromUtf8(reinterpret_cast<const char *>(p + 2), qsizetype(len));
        p += 2 + len;
    };
    while (p < end) {
        const unsigned char tag = *p++;
        QString ignored;
        switch (tag) {
        case isc_spb_sec_username:
            users.append(ServiceUser{});
            text(users.last().name);
            break;
        case isc_spb_sec_firstname:
        case isc_spb_sec_middlename:
        case isc_spb_sec_lastname: {
            if (users.isEmpty())
                throw Error::client(QStringLiteral("Неожиданный ответ менеджера сервисов"));
            ServiceUser &u = users.last();
            text(tag == isc_spb_sec_firstname ? u.firstName
                 : tag == isc_spb_sec_middlename ? u.middleName
                                                 : u.lastName);
            break;
        }
        case isc_spb_sec_groupname:
            text(ignored);
            break;
        case isc_spb_sec_userid:
        case isc_spb_sec_groupid:
        case isc_spb_sec_admin:
            p += 4;
            break;
        default:
            throw Error::client(QStringLiteral("Неожиданный ответ менеджера сервисов: %1").arg(tag));
        }
    }
    return users;
}

QList<ServiceUser> ServiceManager::listUsers()
{
    start([](Xpb &spb) { spb->insertTag(&status(), isc_action_svc_display_user); });
    return readUsers();
}

bool ServiceManager::findUser(const QString &name, ServiceUser *user)
{
    start([&](Xpb &spb) {
        spb->insertTag(&status(), isc_action_svc_display_user);
        spb.putString(isc_spb_sec_username, name);
    });
    const QList<ServiceUser> found = readUsers();
    if (found.isEmpty())
        return false;
    if (user)
        *user = found.first();
    return true;
}

} // namespace kv::fb
