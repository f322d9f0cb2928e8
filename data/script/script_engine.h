#pragma once
// Runs Firebird SQL scripts statement by statement: SET TERM, comments, quoted
// text, SET SQL DIALECT, SET NAMES, CONNECT, CREATE DATABASE, COMMIT, ROLLBACK.
// Each statement is reported before it runs, after it ran, and on error.
#include "fb/fb_connection.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace kv::data {

struct ScriptStatement {
    QString text; // without the terminator
    int line = 0; // 1-based line where the statement starts
};

// Splits a script into statements. SET TERM statements are returned too, and
// change the terminator for the statements after them.
QList<ScriptStatement> splitScript(const QString &script);

class ScriptEngine {
public:
    struct Callbacks {
        // The failing statement and the error text; a non-zero reply stops the script.
        std::function<int(const QString &statement, const QString &error)> error;
        std::function<int(int number, const QString &statement)> before;
        std::function<int(int number, bool ok)> after;
    };
    struct Result {
        int executed = 0;
        int failed = 0;
        bool stopped = false;
    };

    ScriptEngine() = default;
    ~ScriptEngine();

    // Runs against an attachment the caller owns, until the script connects elsewhere.
    void useAttachment(fb::Attachment *att) { m_external = att; }
    // Credentials for CONNECT and CREATE DATABASE statements that carry none. With a
    // database named, the password goes only to a statement naming exactly that database
    // (a script must not carry it to another server); the others get none.
    void setDefaultCredentials(const QString &user, const QString &password, const QString &database = {});
    void setCallbacks(Callbacks cb) { m_cb = std::move(cb); }

    Result run(const QString &script);

    // Reads a script file: UTF-8 when it is valid UTF-8, Windows-1251 otherwise.
    static QString readScriptFile(const QString &path, QString *error = nullptr);

private:
    bool runOne(int number, const ScriptStatement &st);
    fb::Attachment *current();
    void finishTransaction(bool commit);

    Callbacks m_cb;
    fb::Attachment *m_external = nullptr;
    std::unique_ptr<fb::Attachment> m_own;
    std::unique_ptr<fb::Transaction> m_tr;
    QString m_user, m_password, m_passwordDatabase, m_charset = QStringLiteral("UTF8");
    int m_dialect = 3;
};

} // namespace kv::data
