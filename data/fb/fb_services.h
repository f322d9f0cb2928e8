#pragma once
// The server's service manager: backup, restore and the users of the security
// database. One object holds one service attachment.
#include "fb_error.h"

#include <QList>
#include <QString>
#include <functional>

namespace Firebird {
class IService;
} // namespace Firebird

namespace kv::fb {

// A user of the security database as the user service lists it.
struct ServiceUser {
    QString name; // as the server keeps it (unquoted names upper-cased)
    QString firstName;
    QString middleName;
    QString lastName;
};

class ServiceManager {
public:
    // Gets one line of verbose output; returning false stops reading (a cancel).
    using LineCallback = std::function<bool(const QString &line)>;

    ServiceManager() = default;
    ~ServiceManager();
    ServiceManager(const ServiceManager &) = delete;
    ServiceManager &operator=(const ServiceManager &) = delete;

    // "service_mgr" for the embedded engine when the server is empty, otherwise
    // "server:service_mgr" (the server may carry "/port").
    static QString serviceName(const QString &server);

    // service is "service_mgr" or "host[/port]:service_mgr". The embedded engine
    // trusts the user name and ignores the password.
    void attach(const QString &service, const QString &user, const QString &password);
    void detach();
    bool isAttached() const { return m_svc != nullptr; }

    // Both run to the end of the service's output unless onLine returns false; an error
    // of the service arrives as Error. With onLine the output is verbose. The files are
    // opened by the server process, so paths are the server's.
    void backup(const QString &database, const QString &backupFile, const LineCallback &onLine = {});
    // replace: overwrite an existing database; otherwise the file must not exist.
    void restore(const QString &backupFile, const QString &database, int pageSize, bool replace,
                 const LineCallback &onLine = {});

    void addUser(const ServiceUser &user, const QString &password);
    // An empty password leaves the password as it is; the names are always set
    // (empty ones are cleared).
    void modifyUser(const ServiceUser &user, const QString &password = {});
    void deleteUser(const QString &name);
    // Every user, in the order the server gives them.
    QList<ServiceUser> listUsers();
    // One user; false when there is none of that name.
    bool findUser(const QString &name, ServiceUser *user);

private:
    Firebird::IService *handle() const;
    // Starts an action built by build() on an SPB_START builder. While the previous action
    // of this attachment has not ended, its unread output is drained and the start tried
    // again, for a bounded time; then the server's "busy" error is thrown.
    template <class Build>
    void start(Build &&build);
    // Reads and drops what the previous action still has to say (a second at most).
    void drainOutput();
    // Reads isc_info_svc_line until the empty line that ends the output.
    void readLines(const LineCallback &onLine);
    // Reads the whole isc_info_svc_get_users answer.
    QList<ServiceUser> readUsers();
    void userAction(unsigned char action, const ServiceUser &user, const QString &password);

    Firebird::IService *m_svc = nullptr;
};

} // namespace kv::fb
