#pragma once
// Database errors as the rest of the program sees them: SQL code, server error
// code, the server's text, and whether the connection itself is gone.
#include <QString>
#include <stdexcept>

namespace kv::fb {

class Error : public std::runtime_error {
public:
    Error(int sqlCode, long serverCode, const QString &message, bool connectionLost = false);
    // An error raised by our own layer (bad argument, unknown parameter ...).
    static Error client(const QString &message);

    int sqlCode() const { return m_sqlCode; }
    long serverCode() const { return m_serverCode; }
    const QString &message() const { return m_message; }
    bool connectionLost() const { return m_connectionLost; }
    // The statement was stopped on request (Attachment::cancelOperation).
    bool cancelled() const;

private:
    int m_sqlCode;
    long m_serverCode;
    QString m_message;
    bool m_connectionLost;
};

// True for the server error codes that mean the link to the database is broken.
bool isConnectionLostCode(long serverCode);

} // namespace kv::fb
