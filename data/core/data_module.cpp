/*
 * Owns the program's single database attachment and its read and update transactions. It connects
 * with parameters taken from the workstation settings and a replaceable before-connect handler,
 * and turns database errors into DbError through handleError. A lost link starts an outage:
 * beginOutage records the open datasets with their current ID, drops both transactions and emits
 * connectionLost, which queues lostConnectionFlow. That flow asks the user to retry, reattaches
 * with restoreConnection, reopens the datasets and calls endOutage. Calls on other threads that
 * fail during the outage block on m_outageEnded until endOutage bumps m_outagesEnded. UnitOfWork
 * wraps one change in updateTransaction and rolls it back unless it was marked done.
 */
#include "data_module.h"

#include "platform/messages.h"
#include "stored_text.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

namespace kv::data {

namespace {
// Set by the constructor and cleared by the destructor only when it still names the object being
// destroyed, so instance() is null before the first module and after the last.
DataModule *g_instance = nullptr;

// The journal of changes names the workstation by this host name. Without it the
// journal still has the client's address, so a failure here fails no connection.
void announceWorkstation(fb::Attachment &att)
try {
    // A short read transaction of its own, committed after the single fetch; any fb::Error,
    // including one from the commit, ends in the function's empty catch.
    fb::Transaction tr(att, fb::Transaction::Kind::Read);
    fb::Statement s(att, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'WORKSTATION', "
                                        "CAST(:HOST AS VARCHAR(255))) FROM RDB$DATABASE"));
    // Host names longer than 255 characters are cut to fit the VARCHAR(255) cast; the USER_SESSION
    // context belongs to one attachment, which is why restoreConnection calls this again after
    // reattaching.
    s.setParam(QStringLiteral("HOST"), QSysInfo::machineHostName().left(255));
    s.execute(tr);
    s.fetch();
    tr.commit();
} catch (const fb::Error &) {
}
} // namespace

DataModule::DataModule(QObject *parent) : QObject(parent)
{
    // The most recently constructed module becomes the instance, replacing any earlier one.
    g_instance = this;
    ensurePrivateLockFolder();
    m_settings = WorkstationSettings::load();
    DataPath = m_settings.dataPath;
    RunPath = m_settings.runPath;
    LocalDataPath = m_settings.localDataPath;
    DataBasePath = m_settings.dataBasePath;
    m_params.database = m_settings.databaseName();
    // Every attach uses UTF8 and SQL dialect 3, whichever handler later sets the user, password
    // and role.
    m_params.charset = QStringLiteral("UTF8");
    m_params.dialect = 3;
    // Installs the default handler, so connectDb has one even if no login dialog replaces it.
    resetBeforeConnect();
    createCatalogue(*this);
    // Queued, so the flow runs from the event loop after the failing command has unwound;
    // beginOutage returns before the question appears.
    connect(this, &DataModule::connectionLost, this, &DataModule::lostConnectionFlow, Qt::QueuedConnection);
}

DataModule::~DataModule()
{
    // Nobody is left to restore the link: calls waiting for it give up.
    endOutage();
    // A failing disconnect must not escape the destructor; the catch falls back to abandoning both
    // transactions and the attachment.
    try {
        disconnectDb();
    } catch (...) {
        readTransaction.abandon();
        updateTransaction.abandon();
        db.abandon();
    }
    if (g_instance == this)
        g_instance = nullptr;
}

DataModule *DataModule::instance() { return g_instance; }

void DataModule::setBeforeConnect(BeforeConnect handler) { m_beforeConnect = std::move(handler); }

void DataModule::resetBeforeConnect()
{
    // The default logs in as SYSDBA with no role and the start-up password; a problem reading the
    // credentials is shown as a warning, but the connect is still attempted.
    m_beforeConnect = [](DataModule &dm) {
        dm.userName = QStringLiteral("SYSDBA");
        dm.roleName = QStringLiteral("SYSDBA");
        const StartupCredentials c = StartupCredentials::load();
        if (!c.problem.isEmpty())
            platform::Messages::warning(c.problem);
        dm.m_params.user = QStringLiteral("SYSDBA");
        dm.m_params.password = c.password;
        dm.m_params.role.clear();
    };
}

void DataModule::connectDb()
{
    // Already attached: returns without running the before-connect handler, so the login values
    // stay as they are.
    if (connected())
        return;
    if (m_beforeConnect)
        m_beforeConnect(*this);
    try {
        db.attach(m_params);
        const QString role = m_params.role.trimmed();
        // Role-less logins skip the check, and so does SYSDBA, matched after trimming and in any
        // case.
        if (!role.isEmpty() && m_params.user.trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0) {
            // A quoted role keeps its case; any other is folded to upper case.
            const bool quoted = role.startsWith(QLatin1Char('"'));
            // Example: a role given as "Clerk" with quotes is expected back as Clerk; clerk
            // without quotes is expected back as CLERK.
            const QString expected = quoted ? role.mid(1, role.size() - 2) : role.toUpper();
            QString current;
            try {
                // If reading the role fails, the attachment is abandoned before the error reaches
                // the outer catch, so nothing stays connected.
                current = db.currentRole().trimmed();
            } catch (const fb::Error &) {
                db.abandon();
                throw;
            }
            // On a mismatch the attachment is detached, or abandoned if detaching fails, and a
            // DbError carrying the refusal text is thrown; the outer catch passes it on unchanged.
            if (current != expected) {
                try {
                    db.detach();
                } catch (const fb::Error &) {
                    db.abandon();
                }
                throw DbError(0, 0, roleRefusedText(m_params.user.trimmed(), role), false);
            }
        }
        announceWorkstation(db);
    } catch (const DbError &) {
        // DbError is rethrown as it is, so the refusal text is not rewritten into the three-line
        // server form.
        throw;
    } catch (const fb::Error &e) {
        // Nothing was connected, so nothing was lost: an unreachable server is an error
        // like any other, in the same words, and no restore flow starts.
        throw DbError(e.sqlCode(), e.serverCode(), errorText(e), false);
    }
}

QString DataModule::roleRefusedText(const QString &user, const QString &role)
{
    return QStringLiteral("Пользователю ") + user + QStringLiteral(" не предоставлена роль ") + role +
           QStringLiteral(".\r\nВход с этой ролью невозможен. Выберите свою роль или обратитесь к администратору!!!");
}

void DataModule::disconnectDb()
{
    // Datasets and the cached PARAMS statement are dropped before the attachment they depend on;
    // pending updates are rolled back, while reads are committed.
    closeDatasets();
    m_findParams.reset();
    if (updateTransaction.isActive())
        updateTransaction.rollback();
    if (readTransaction.isActive())
        readTransaction.commit();
    db.detach();
}

fb::Transaction &DataModule::readTr()
{
    // Started lazily, so the first read after a connect or an outage opens a fresh read
    // transaction.
    readTransaction.ensureStarted();
    return readTransaction;
}

QString DataModule::programParameter(const QString &name)
{
    return guarded([&] {
        // Prepared once and reused; disconnectDb and the lost-connection flow drop it, because it
        // belongs to the attachment.
        if (!m_findParams)
            m_findParams = std::make_unique<fb::Statement>(
                db, QStringLiteral("SELECT VALUE_PARAM FROM PARAMS WHERE NAME = :P_NAME"));
        fb::Transaction &tr = readTr();
        m_findParams->setParam(QStringLiteral("P_NAME"), name);
        m_findParams->execute(tr);
        QString value;
        if (m_findParams->fetch())
            value = m_findParams->value(0).toString();
        m_findParams->close();
        // Commit retaining commits the read but keeps the transaction open for the next lookup.
        tr.commitRetaining();
        return value;
    });
}

bool DataModule::needsUpdate(const QString &storedVersion)
{
    // Lexicographic comparison by code unit: against stored "3.4.4" the result is true; against
    // "3.10" it is also true, since '4' sorts above '1'; an equal or greater string gives false.
    return QString::compare(QLatin1String(RequiredVersion), storedVersion, Qt::CaseSensitive) > 0;
}

QString DataModule::errorText(const fb::Error &e)
{
    // Three CRLF-terminated lines: the SQL code, the server code and the engine's message.
    return QStringLiteral("SQL код ошибки - ") + QString::number(e.sqlCode()) + QStringLiteral("\r\n") +
           QStringLiteral("Server error code - ") + QString::number(e.serverCode()) + QStringLiteral("\r\n") +
           QStringLiteral("Содержание ошибки - ") + e.message() + QStringLiteral("\r\n");
}

DbError DataModule::handleError(const fb::Error &e)
{
    if (QThread::currentThread() != thread()) {
        // Another thread: an error while the link is down belongs to the outage. The flow
        // runs on the main thread; this call waits for its outcome.
        QMutexLocker lock(&m_outageLock);
        // On a worker thread, any error during an outage is treated as part of it, even one that
        // is not a connection error.
        if (e.connectionLost() || m_outage) {
            if (!m_outage) {
                m_outage = true;
                // beginOutage is queued to the module's thread, so the walk over child datasets
                // and the signal both happen there.
                QMetaObject::invokeMethod(this, &DataModule::beginOutage, Qt::QueuedConnection);
            }
            // Snapshot of the counter: the worker waits until endOutage increments it, which makes
            // spurious wakeups harmless; the error returned afterwards is always marked
            // lost-connection, even if the link came back.
            const quint64 ended = m_outagesEnded;
            while (m_outagesEnded == ended)
                m_outageEnded.wait(&m_outageLock);
            return DbError(e.sqlCode(), e.serverCode(), e.message(), true);
        }
    } else if (e.connectionLost() || (inOutage() && !db.isAttached())) {
        // The first lost link starts the outage; later failures, including calls that
        // find the connection already dropped by the flow, join it silently.
        bool first = false;
        {
            QMutexLocker lock(&m_outageLock);
            // Only the call that flips m_outage from false runs beginOutage, and it does so after
            // the lock is released.
            first = !m_outage;
            m_outage = true;
        }
        if (first)
            beginOutage();
        return DbError(e.sqlCode(), e.serverCode(), e.message(), true);
    }
    // Every error outside the lost-link cases rolls back a running update transaction; a failing
    // rollback falls back to abandoning it.
    if (updateTransaction.isActive()) {
        try {
            updateTransaction.rollback();
        } catch (const fb::Error &) {
            updateTransaction.abandon();
        }
    }
    // Text the code page cannot hold: the clerk is told which way to mend it; the engine's
    // own words go to the log.
    if (isUnstorableTextError(e)) {
        qWarning("%s", qPrintable(errorText(e)));
        return DbError(e.sqlCode(), e.serverCode(), unstorableTextMessage({}, {}), false);
    }
    return DbError(e.sqlCode(), e.serverCode(), errorText(e), false);
}

bool DataModule::inOutage() const
{
    QMutexLocker lock(&m_outageLock);
    return m_outage;
}

void DataModule::beginOutage()
{
    // Only direct children are recorded; the current row's ID is kept when there is a current row
    // and a field named ID, otherwise the key stays invalid and that dataset is not repositioned
    // later.
    m_openAtOutage.clear();
    for (Dataset *ds : findChildren<Dataset *>(Qt::FindDirectChildrenOnly)) {
        if (!ds->isActive())
            continue;
        QVariant key;
        if (ds->currentRow() >= 0 && ds->fieldIndex(QStringLiteral("ID")) >= 0)
            key = ds->fieldValue(QStringLiteral("ID"));
        m_openAtOutage.push_back({ds, key});
    }
    // Both transactions are abandoned at once, so no later call tries to finish them on the broken
    // attachment.
    readTransaction.abandon();
    updateTransaction.abandon();
    emit connectionLost();
}

void DataModule::endOutage()
{
    // Runs on every exit of the flow and from the destructor; the re-entry flag is cleared before
    // the lock is taken.
    m_inLostFlow = false;
    QMutexLocker lock(&m_outageLock);
    m_outage = false;
    // Waiting workers test the counter, not m_outage, so a new outage that starts before they wake
    // does not keep them waiting on the old one.
    ++m_outagesEnded;
    m_outageEnded.wakeAll();
}

UnitOfWork::UnitOfWork(DataModule &dm) : m_dm(dm)
{
    // Starting goes through the handler, so a dead link throws DbError out of the constructor, and
    // then the destructor never runs.
    m_dm.guarded([&] { m_dm.updateTransaction.ensureStarted(); });
}

UnitOfWork::~UnitOfWork()
{
    // Rolls back only when neither commit nor keepOpen marked the unit done; a failing rollback is
    // absorbed by abandoning, so the destructor does not throw.
    if (!m_done && m_dm.updateTransaction.isActive()) {
        try {
            m_dm.updateTransaction.rollback();
        } catch (...) {
            m_dm.updateTransaction.abandon();
        }
    }
}

void UnitOfWork::exec(fb::Statement &st)
{
    m_dm.guarded([&] {
        // Started again here, since an error handled between statements may have rolled back or
        // abandoned the transaction.
        m_dm.updateTransaction.ensureStarted();
        st.execute(m_dm.updateTransaction);
    });
}

void UnitOfWork::commit()
{
    m_dm.guarded([&] {
        if (m_dm.updateTransaction.isActive())
            m_dm.updateTransaction.commit();
    });
    // Set only after the commit succeeded; a throwing commit leaves m_done false, and the
    // destructor then rolls back if the transaction is still active.
    m_done = true;
}

} // namespace kv::data

namespace kv::data {

void DataModule::showError(const std::exception &e)
{
    // Also catches DbError. A lost link is left to the flow; other database errors show their
    // message, which for DbError is the three-line text.
    if (const auto *db = dynamic_cast<const fb::Error *>(&e)) {
        if (db->connectionLost())
            return;
        platform::Messages::error(db->message());
        return;
    }
    platform::Messages::error(QString::fromUtf8(e.what()));
}

bool DataModule::restoreConnection()
{
    // With the defaults of 10 tries, 1000 ms apart, that is up to nine pauses; events other than
    // user input are handled between tries.
    for (int i = 0; i < restoreAttempts; ++i) {
        if (i > 0) {
            QThread::msleep(static_cast<unsigned long>(restoreIntervalMs));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        try {
            db.attach(m_params);
            announceWorkstation(db);
            return true;
        } catch (const fb::Error &) {
            // A failed attach is abandoned, so the next try starts from a detached state.
            db.abandon();
        }
    }
    return false;
}

void DataModule::reopenAfterOutage(const std::vector<OpenDataset> &open)
{
    // The shared datasets reopen first, in their fixed order; the recorded ones open afterwards,
    // but only if they are still closed.
    openDatasets();
    // Datasets without a master first: a detail whose master reopens follows it by itself.
    for (bool details : {false, true}) {
        for (const OpenDataset &o : open) {
            Dataset *ds = o.dataset;
            // QPointer turns a dataset deleted during the outage into null, and it is skipped; the
            // first pass opens datasets without a master, the second those with one.
            if (ds && !ds->isActive() && (ds->master() != nullptr) == details)
                ds->open();
        }
    }
    // Repositions each reopened dataset on the ID its current row had when the link broke.
    for (const OpenDataset &o : open)
        if (o.dataset && o.dataset->isActive() && o.key.isValid() && !o.key.isNull())
            o.dataset->locate(QStringLiteral("ID"), o.key);
}

void DataModule::lostConnectionFlow()
{
    // Ignores a second queued signal while the flow is running, and any signal that arrives after
    // the outage has ended.
    if (m_inLostFlow || !inOutage())
        return;
    m_inLostFlow = true;
    // Cleared explicitly, because a moved-from vector is only valid with an unspecified state.
    const std::vector<OpenDataset> open = std::move(m_openAtOutage);
    m_openAtOutage.clear();
    // The old statements and transactions belong to the dead attachment.
    readTransaction.abandon();
    updateTransaction.abandon();
    m_findParams.reset();
    closeDatasets();
    // Abandoned last, after the statements, transactions and datasets tied to it were dropped.
    db.abandon();
    for (;;) {
        // Answering No ends the outage first, so waiting workers return, then asks the application
        // to quit from the event loop once this slot has returned.
        if (platform::Messages::warningQuestion(QStringLiteral("Отсутствует соединение с БД! Повторить?")) ==
            platform::Messages::Answer::No) {
            endOutage();
            emit terminateRequested();
            if (QCoreApplication::instance())
                QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            return;
        }
        // A failed round of tries asks the question again; the loop ends only on a restored link
        // or on No.
        if (restoreConnection())
            break;
    }
    platform::Messages::information(QStringLiteral("Соединение восстановлено."));
    // An error while reopening still ends the outage and goes through showError, which stays
    // silent if it is another lost link.
    try {
        reopenAfterOutage(open);
    } catch (const std::exception &e) {
        endOutage();
        showError(e);
        return;
    }
    endOutage();
}

} // namespace kv::data
