#pragma once
// The data module: the one connection of the program, its two transactions, the
// login values every window reads, the program parameters and the database error
// handler. The shared datasets hang on it.
#include "data_catalogue.h"
#include "fb/fb_connection.h"
#include "fb/fb_statement.h"
#include "report.h"
#include "workstation.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWaitCondition>
#include <functional>
#include <memory>

namespace kv::data {

// A database error after the data module's handler: the text is the three-line
// form the windows show; the codes are the server's.
class DbError : public fb::Error {
public:
    using fb::Error::Error;
};

// The login was cancelled where no earlier connection's parameters can stand in for it
// (the program's first connection): nothing was connected.
class LoginCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "login cancelled"; }
};

class DataModule : public QObject, public DataCatalogue {
    Q_OBJECT
public:
    static constexpr const char *RequiredVersion = "3.4.5";

    explicit DataModule(QObject *parent = nullptr);
    ~DataModule() override;

    // The one instance, while it lives.
    static DataModule *instance();
    // Whether a login role is an administrator's: "Admin" or "SYSDBA", in any case.
    static bool isAdministratorRole(const QString &role)
    {
        const QString r = role.trimmed();
        return r.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0 ||
               r.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
    }

    // Login and workstation values.
    QString DataPath, LocalDataPath, RunPath, DataBasePath;
    QString userName, roleName;
    int RecordLimit = 500;
    int userEmployeeId = 0;

    fb::Attachment db;
    fb::Transaction readTransaction{db, fb::Transaction::Kind::Read};
    fb::Transaction updateTransaction{db, fb::Transaction::Kind::Update};

    const WorkstationSettings &settings() const { return m_settings; }
    // The connection's database name (server:path, or a plain path for the embedded engine).
    QString databaseName() const { return m_params.database; }
    void setDatabaseName(const QString &name) { m_params.database = name; }
    fb::ConnectParams &connectParams() { return m_params; }

    // Before-connect handling. The default sets userName and roleName to "SYSDBA"
    // and takes the start-up credentials; the login dialog replaces it.
    using BeforeConnect = std::function<void(DataModule &)>;
    void setBeforeConnect(BeforeConnect handler);
    void resetBeforeConnect();
    const BeforeConnect &beforeConnect() const { return m_beforeConnect; }

    // The refusal of a login whose role the server did not grant: the server connects
    // such a login without a role, so the role is read back after every connect.
    static QString roleRefusedText(const QString &user, const QString &role);

    // Connects unless connected; database errors come back through the handler. A login
    // with a role (other than SYSDBA) is refused, and nothing stays connected, when the
    // server's CURRENT_ROLE is not that role. LoginCancelled passes from the handler.
    void connectDb();
    bool connected() const { return db.isAttached(); }
    // Closes the datasets and the connection.
    void disconnectDb();

    // The program parameter of that name; an absent row or null reads as "".
    QString programParameter(const QString &name);
    // Whether a database of this version must be updated before the program works on it:
    // plain code-unit comparison with the required version, so "3.10" sorts below "3.4.5".
    static bool needsUpdate(const QString &storedVersion);

    // Opens the shared datasets in their fixed order. Errors go to the caller.
    void openDatasets();
    // Rolls back the update transaction and closes every dataset.
    void closeDatasets();

    // The application-wide error handler: rolls back updateTransaction when it is active and
    // returns the error with the three-line text. A lost connection is reported through
    // connectionLost() and returned as it is.
    DbError handleError(const fb::Error &e);
    static QString errorText(const fb::Error &e);

    // Runs f; a database error passes the handler and is thrown as DbError.
    template <class F>
    auto guarded(F &&f) -> decltype(f())
    {
        try {
            return f();
        } catch (const DbError &) {
            throw;
        } catch (const fb::Error &e) {
            throw handleError(e);
        }
    }

    // The report engine and its loading: the template named by a parameter, with the
    // heading objects filled.
    Report report;
    bool loadReport(const QString &templateParam);

    // Reads on the read transaction (started if needed).
    fb::Transaction &readTr();

    // What a window does with an error raised by one of its commands: a lost
    // connection has its own flow and is not shown; anything else gets the error box.
    static void showError(const std::exception &e);

    // The lost-connection flow: asks "Отсутствует соединение с БД! Повторить?"; Yes
    // tries to restore the connection (restoreAttempts tries, restoreIntervalMs apart)
    // and, once restored, says so, reopens the shared datasets and then every other
    // dataset that was open when the link broke; No ends the program.
    // One outage runs the flow once: it starts once the command that met the broken link
    // has unwound, and every call that fails from then until the flow ends belongs to
    // that outage. Such a call gets the silent lost-connection error at once on the main
    // thread (the flow's question is already on screen); another thread waits for the
    // flow's outcome first, so it must not hold a lock the main thread may wait for.
    int restoreAttempts = 10;

    // Set while a statement runs on another thread and this thread waits for it with its
    // events going (a long query that can be stopped): periodic work on the connection,
    // such as the notification counts, waits for its next turn.
    int backgroundWork = 0;
    int restoreIntervalMs = 1000;
    bool restoreConnection();
    // From the first lost-connection error until the flow has ended.
    bool inOutage() const;

signals:
    void connectionLost();
    // The user chose to end the program after the connection was lost.
    void terminateRequested();

private:
    WorkstationSettings m_settings;
    fb::ConnectParams m_params;
    BeforeConnect m_beforeConnect;
    std::unique_ptr<fb::Statement> m_findParams;

    // The outage: set by the first lost-connection error, cleared when the flow ends.
    mutable QMutex m_outageLock;
    QWaitCondition m_outageEnded;
    bool m_outage = false;
    quint64 m_outagesEnded = 0;
    bool m_inLostFlow = false;
    // The datasets open when the link broke, with the key of their current row.
    struct OpenDataset {
        QPointer<Dataset> dataset;
        QVariant key;
    };
    std::vector<OpenDataset> m_openAtOutage;
    // Main thread: notes the datasets still open and queues the flow.
    void beginOutage();
    void endOutage();
    void reopenAfterOutage(const std::vector<OpenDataset> &open);
    void lostConnectionFlow();
};

// One change to the database: starts updateTransaction unless it runs already, commits
// on commit(), and rolls back when it goes out of scope uncommitted.
class UnitOfWork {
public:
    explicit UnitOfWork(DataModule &dm);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    fb::Transaction &tr() { return m_dm.updateTransaction; }
    // Executes a statement in the unit; errors pass the data module's handler.
    void exec(fb::Statement &st);
    void commit();
    // Leaves the work uncommitted in the running transaction for a later commit.
    void keepOpen() { m_done = true; }

private:
    DataModule &m_dm;
    bool m_done = false;
};

} // namespace kv::data
