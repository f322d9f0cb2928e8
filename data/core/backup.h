#pragma once
// The data module's server backup and restore: a file dialog, the server login,
// the service run with its verbose output shown line by line.
#include <QDate>
#include <QString>
#include <QStringList>

namespace kv::data {

class DataModule;

// What the server login dialog gives a service. The password lives only as long as
// the service call needs it; it is never logged or written anywhere.
struct ServerLogin {
    QString server; // host, or host/port
    QString protocol = QStringLiteral("TCP"); // one of protocols()
    QString userName;
    QString password;

    static QStringList protocols(); // "Local", "NamedPipe", "SPX", "TCP"
    // "Local" or no server: the embedded engine's "service_mgr"; otherwise
    // "server:service_mgr". Named pipes and SPX do not exist on this platform, so
    // those choices reach the server over TCP.
    QString serviceName() const;
};

// Asks for the server login; false when the user cancels. Fields already filled in
// login are the presets.
struct ServiceLoginProvider {
    virtual ~ServiceLoginProvider() = default;
    virtual bool ask(ServerLogin &login) = 0;
};

// Where a running service's output goes (the progress window).
struct ServiceProgress {
    virtual ~ServiceProgress() = default;
    // The service runs: show the output and the wait cursor. canStop tells whether the
    // user may stop the run. A backup or restore is never offered a stop: the server
    // goes on with either to its end when the client stops reading or detaches (a
    // restore with replace keeps the database refused as shut down until it is done).
    virtual void begin(bool canStop) = 0;
    // One output line; false when the user wants the run stopped (only asked when it can be).
    virtual bool line(const QString &text) = 0;
    // Called after begin() in every case, also when the service failed.
    virtual void end() = 0;
};

// Hooks the two operations need from the user interface.
struct ServiceUi {
    ServiceLoginProvider &login;
    ServiceProgress &progress;
};

// The backup file dialog's settings.
inline constexpr const char *BackupFilter = "(*.fbk) FireBird Database Backup file|*.fbk|(*.*) All Files|*.*";
inline constexpr const char *BackupSuffix = "*.fbk";
// Page size of a restored database.
inline constexpr int RestorePageSize = 4096;

// "korvest" + day (no leading zero) + two-digit month + four-digit year: the program's
// name, as the scheduled backups' files carry it.
QString proposedBackupName(const QDate &day);

// Backs up dm.DataBasePath to a file the user chooses, on the server the user logs
// in to. Returns true when the backup ran to its end (it cannot be stopped). Cancelling the file dialog or
// the login changes nothing. A service error is thrown as fb::Error after the
// progress is ended. dm.RunPath (when set) is the current directory afterwards in
// every case.
bool BackupDB(DataModule &dm, ServiceUi ui);

// Restores a chosen backup file over dm.DataBasePath (replace, page size 4096). The
// restore cannot be stopped: it runs to the end of the service's output.
// The caller closes the connection before and reconnects after; if the data
// module is still connected when the restore is about to start, it is disconnected
// completely first (a database in use cannot be replaced). Cancelling leaves the
// connection as it was. Errors and RunPath as for BackupDB.
bool RestoreDB(DataModule &dm, ServiceUi ui);

} // namespace kv::data
