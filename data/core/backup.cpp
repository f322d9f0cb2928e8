#include "backup.h"

#include "data_module.h"
#include "fb/fb_services.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

namespace kv::data {

using platform::Messages;

namespace {

// Makes RunPath the current directory however the operation ends (the file dialog
// may have changed it).
class RunPathGuard {
public:
    explicit RunPathGuard(QString path) : m_path(std::move(path)) {}
    ~RunPathGuard()
    {
        if (!m_path.isEmpty())
            QDir::setCurrent(m_path);
    }
    RunPathGuard(const RunPathGuard &) = delete;
    RunPathGuard &operator=(const RunPathGuard &) = delete;

private:
    QString m_path;
};

// Asks for the login and attaches the service with it. False on cancel. The login,
// password included, lives only in this scope.
bool attachService(fb::ServiceManager &svc, ServiceLoginProvider &provider)
{
    ServerLogin login;
    if (!provider.ask(login))
        return false;
    svc.attach(login.serviceName(), login.userName, login.password);
    return true;
}

// Runs the service with its output in the progress window; false when the user
// stopped it (only where canStop, which neither backup nor restore is). The service is detached before the progress ends,
// also on error.
template <class Run>
bool runWithProgress(fb::ServiceManager &svc, ServiceProgress &progress, bool canStop, Run &&run)
{
    bool stopped = false;
    const fb::ServiceManager::LineCallback onLine = [&](const QString &text) {
        const bool goOn = progress.line(text);
        stopped = canStop && !goOn;
        return !stopped;
    };
    progress.begin(canStop);
    try {
        run(onLine);
        svc.detach();
    } catch (...) {
        try {
            svc.detach();
        } catch (...) {
            // The service's own error is the one to report.
        }
        progress.end();
        throw;
    }
    progress.end();
    return !stopped;
}

// A backup holds every document of the organisation: its file is its owner's alone
// (0600). The embedded engine writes it in this process, under the file mask set here
// for the run; a server writes it as its own account, and a file that this user owns
// afterwards (a server on this machine under the same account) is closed to others.
// A server's own files are the server's to protect: its backup folder is closed to
// other users (README).
class PrivateFileMask {
public:
    PrivateFileMask() : m_previous(::umask(077)) {}
    ~PrivateFileMask() { ::umask(m_previous); }
    PrivateFileMask(const PrivateFileMask &) = delete;
    PrivateFileMask &operator=(const PrivateFileMask &) = delete;

private:
    mode_t m_previous;
};

void closeToOthers(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(path.constData(), st.st_mode & 0700);
}

// Closes the datasets and the connection; a connection that fails to close is dropped,
// so nothing is left half open.
void disconnectCompletely(DataModule &dm)
{
    try {
        dm.disconnectDb();
    } catch (const fb::Error &) {
        dm.readTransaction.abandon();
        dm.updateTransaction.abandon();
        dm.db.abandon();
    }
}

} // namespace

QStringList ServerLogin::protocols()
{
    return {QStringLiteral("Local"), QStringLiteral("NamedPipe"), QStringLiteral("SPX"), QStringLiteral("TCP")};
}

QString ServerLogin::serviceName() const
{
    if (protocol == QLatin1String("Local"))
        return fb::ServiceManager::serviceName({});
    return fb::ServiceManager::serviceName(server);
}

QString proposedBackupName(const QDate &day)
{
    return QStringLiteral("korvest") + day.toString(QStringLiteral("dMMyyyy"));
}

bool BackupDB(DataModule &dm, ServiceUi ui)
{
    const RunPathGuard runPath(dm.RunPath);
    const QString file = Messages::saveFileName({}, proposedBackupName(QDate::currentDate()),
                                                QLatin1String(BackupFilter), QLatin1String(BackupSuffix));
    if (file.isEmpty())
        return false;
    fb::ServiceManager svc;
    if (!attachService(svc, ui.login))
        return false;
    // Detached from, the server still writes the backup to its end: the run is watched
    // to its end, never stopped.
    const PrivateFileMask mask;
    const auto close = qScopeGuard([&] { closeToOthers(file); });
    return runWithProgress(svc, ui.progress, false, [&](const fb::ServiceManager::LineCallback &onLine) {
        svc.backup(dm.DataBasePath, file, onLine);
    });
}

bool RestoreDB(DataModule &dm, ServiceUi ui)
{
    const RunPathGuard runPath(dm.RunPath);
    const QString file = Messages::openFileName({}, {}, QLatin1String(BackupFilter), QLatin1String(BackupSuffix));
    if (file.isEmpty())
        return false;
    fb::ServiceManager svc;
    if (!attachService(svc, ui.login))
        return false;
    if (dm.connected())
        disconnectCompletely(dm);
    // The server goes on restoring, with replace, when the client stops reading or
    // detaches, and refuses the database until it has finished: the run is watched to
    // its end, never stopped.
    return runWithProgress(svc, ui.progress, false, [&](const fb::ServiceManager::LineCallback &onLine) {
        svc.restore(file, dm.DataBasePath, RestorePageSize, true, onLine);
    });
}

} // namespace kv::data
