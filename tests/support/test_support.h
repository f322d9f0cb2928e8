#pragma once
// Fixtures for tests: private folders, a fresh database built from the schema
// scripts, and a private Firebird server on loopback.
#include "fb/fb_connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kvtest {

// Points the config folders (registry values), the runtime and single-instance lock
// folders and the engine's lock folder at a temporary folder of this test process.
// Create it before anything touches the database or the settings.
class TestEnv {
public:
    TestEnv();
    QString root() const { return m_dir.path(); }
    QString localData() const { return root() + "/local"; }
    QString path(const QString &name) const { return root() + "/" + name; }
    // Writes setup.ini of the local data folder and the user value LocalDataPath.
    void writeSetup(const QString &server, const QString &dataBasePath, const QString &extra = {}) const;

private:
    QTemporaryDir m_dir;
};

// A database file built from the schema scripts once per test process.
QString templateDatabase();
// A copy of the template database under dir, with a new name each call.
QString freshDatabase(const QString &dir);
// Embedded connection parameters for a file.
kv::fb::ConnectParams embedded(const QString &path);

// A Firebird server of our own: a copied server root with its own security database,
// listening on a free loopback port; stopped by its process id.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    // False when the server binary is missing or it did not come up.
    bool start();
    void stop();
    // Starts the stopped server again on the same port with the same users.
    bool restart();
    bool running() const { return m_pid > 0; }
    int port() const { return m_port; }
    QString password() const { return m_password; }
    QString root() const { return m_dir.path(); }
    // "127.0.0.1/port:path"
    QString databaseName(const QString &path) const;
    kv::fb::ConnectParams params(const QString &path, const QString &user = "SYSDBA",
                                 const QString &password = {}, const QString &role = {}) const;
    QString lastError() const { return m_error; }

private:
    QTemporaryDir m_dir;
    int m_port = 0;
    long m_pid = 0;
    QString m_password;
    QString m_error;
    bool launch();
};

} // namespace kvtest
