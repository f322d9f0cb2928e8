#pragma once
// The workstation's settings: the installation's folder values and setup.ini of
// the user's local data folder, with their defaults.
#include <QString>

namespace kv::data {

struct WorkstationSettings {
    QString dataPath;       // machine value DataPath
    QString runPath;        // machine value RunPath
    QString localDataPath;  // user value LocalDataPath
    QString server = QStringLiteral("localhost");
    QString dataBasePath = QStringLiteral("\\.");
    int recordLimit = 500;
    QString sema = QStringLiteral("Dolmar");

    static WorkstationSettings load();
    // For one run (the command line's --server and --database): replaces what setup.ini
    // says in every later load(); nothing is written back. A null string keeps setup.ini's.
    static void overrideConnection(const QString &server, const QString &dataBasePath);
    // setup.ini of the local data folder (it may not exist).
    static QString setupIniPath(const QString &localDataPath);
    QString setupIniPath() const { return setupIniPath(localDataPath); }
    // An empty server opens the file through the embedded engine; otherwise server:path.
    QString databaseName() const { return databaseName(server, dataBasePath); }
    static QString databaseName(const QString &server, const QString &path);
};

// The administrator password of the start-up connection: never part of the program.
// Taken from the environment (ISC_PASSWORD), which is then cleared so that programs
// started from this one do not inherit it (the value is kept for this process), or
// from the installation's credentials file. The file is refused, with the reason in
// `problem` (also logged), when it is a symbolic link or not a plain file, does not
// belong to the user, others may read or write it, or others may write its folder.
// The account is always SYSDBA: the file holds the password only.
struct StartupCredentials {
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString problem; // why the file was refused; empty when it was read or is missing

    static StartupCredentials load();
    // <first machine value folder>/credentials: a line "password=..." (or the password alone).
    static QString credentialsFilePath();
};

// Another secret of the installation's credentials file (a line key=...), read under the
// same checks as the administrator password; empty when missing or refused (the reason in
// *problem).
QString credentialsFileValue(const QByteArray &key, QString *problem = nullptr);

// Gives the embedded engine a lock folder of this user's own (the default /tmp/firebird
// may belong to another user), <single-instance lock folder>/firebird, unless
// FIREBIRD_LOCK is already set. Call before the first database call.
void ensurePrivateLockFolder();

} // namespace kv::data
