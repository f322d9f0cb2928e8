#pragma once
// A mail server of our own for tests and benchmarks: Dovecot's IMAP service with a private
// configuration in a temporary folder, one passwd-file user with a maildir, listening on
// free loopback ports (plain IMAP and, with TLS, IMAPS with a certificate made for the run);
// started and stopped by its process id.
#include <QString>
#include <QTemporaryDir>

namespace kvtest {

class PrivateMailServer {
public:
    PrivateMailServer();
    ~PrivateMailServer();
    // False when Dovecot is missing or did not come up (lastError says why).
    bool start(bool tls = false);
    void stop();
    bool running() const { return m_pid > 0; }
    int port() const { return m_port; }        // plain IMAP
    int tlsPort() const { return m_tlsPort; }  // IMAPS; 0 without TLS
    QString caFile() const { return m_caFile; } // the certificate to trust; empty without TLS
    QString user() const { return QStringLiteral("clerk"); }
    QString password() const { return m_password; }
    QString root() const { return m_dir.path(); }
    QString lastError() const { return m_error; }

private:
    QTemporaryDir m_dir;
    int m_port = 0, m_tlsPort = 0;
    long m_pid = 0;
    QString m_password, m_caFile, m_error;
};

} // namespace kvtest
