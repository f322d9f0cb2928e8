/*
 * Owns the single attachment dbDolmar with the read transaction transactionDolmar and the update
 * transaction tr_update_Arm. It loads paths and connection parameters from the workstation
 * settings and turns database errors into DbError in handleError. A lost-link error abandons both
 * transactions and emits connectionLost, which queues lostConnectionFlow. That flow drops the
 * statements, asks the user whether to retry, reattaches through restoreConnection and reopens the
 * datasets with Close_ds and OpenDs. UnitOfWork brackets one change in tr_update_Arm and rolls it
 * back on destruction unless a commit completed.
 */
#include "dm.h"

#include "platform/messages.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace kv::data {

namespace {
// Set by the constructor and cleared by the destructor only when it still names that object.
TDM *g_instance = nullptr;
}

TDM::TDM(QObject *parent) : QObject(parent)
{
    g_instance = this;
    ensurePrivateLockFolder();
    m_settings = WorkstationSettings::load();
    DataPath = m_settings.dataPath;
    RunPath = m_settings.runPath;
    LocalDataPath = m_settings.localDataPath;
    DataBasePath = m_settings.dataBasePath;
    m_params.database = m_settings.databaseName();
    // Each attach uses UTF8 and dialect 3; the user, password and role come from the
    // before-connect handler.
    m_params.charset = QStringLiteral("UTF8");
    m_params.dialect = 3;
    resetBeforeConnect();
    createCatalogue(*this);
    // Queued, so the flow runs from the event loop after the failing call has unwound.
    connect(this, &TDM::connectionLost, this, &TDM::lostConnectionFlow, Qt::QueuedConnection);
}

TDM::~TDM()
{
    // Errors while disconnecting stay inside the destructor; the catch abandons the transactions
    // and the attachment instead.
    try {
        disconnectDb();
    } catch (...) {
        transactionDolmar.abandon();
        tr_update_Arm.abandon();
        dbDolmar.abandon();
    }
    if (g_instance == this)
        g_instance = nullptr;
}

TDM *TDM::instance() { return g_instance; }

void TDM::setBeforeConnect(BeforeConnect handler) { m_beforeConnect = std::move(handler); }

void TDM::resetBeforeConnect()
{
    // The default logs in as SYSDBA with no role and the start-up password.
    m_beforeConnect = [](TDM &dm) {
        dm.Active_User = QStringLiteral("SYSDBA");
        dm.Role_User = QStringLiteral("SYSDBA");
        const StartupCredentials c = StartupCredentials::load();
        dm.m_params.user = QStringLiteral("SYSDBA");
        dm.m_params.password = c.password;
        dm.m_params.role.clear();
    };
}

void TDM::connectDb()
{
    // Already attached: the handler does not run again.
    if (connected())
        return;
    if (m_beforeConnect)
        m_beforeConnect(*this);
    guarded([&] { dbDolmar.attach(m_params); });
}

void TDM::disconnectDb()
{
    // The datasets and the cached PARAMS statement are dropped before the attachment; uncommitted
    // updates are rolled back, and reads are committed.
    Close_ds();
    m_findParams.reset();
    if (tr_update_Arm.isActive())
        tr_update_Arm.rollback();
    if (transactionDolmar.isActive())
        transactionDolmar.commit();
    dbDolmar.detach();
}

fb::Transaction &TDM::readTr()
{
    transactionDolmar.ensureStarted();
    return transactionDolmar;
}

QString TDM::qFind_Params(const QString &name)
{
    return guarded([&] {
        // Prepared once per attachment and reused; disconnectDb and the lost-connection flow drop
        // it.
        if (!m_findParams)
            m_findParams = std::make_unique<fb::Statement>(
                dbDolmar, QStringLiteral("SELECT VALUE_PARAM FROM PARAMS WHERE NAME = :P_NAME"));
        fb::Transaction &tr = readTr();
        m_findParams->setParam(QStringLiteral("P_NAME"), name);
        m_findParams->execute(tr);
        QString value;
        if (m_findParams->fetch())
            value = m_findParams->value(0).toString();
        m_findParams->close();
        // Commit retaining keeps the read transaction open for the next lookup.
        tr.commitRetaining();
        return value;
    });
}

bool TDM::needsUpdate(const QString &storedVersion)
{
    // Ordinal string comparison, not a numeric one: for example, a stored "3.10" sorts below a
    // required "3.9" and so needs an update.
    return QString::compare(QLatin1String(RequiredVersion), storedVersion, Qt::CaseSensitive) > 0;
}

QString TDM::errorText(const fb::Error &e)
{
    return QStringLiteral("SQL код ошибки - ") + QString::number(e.sqlCode()) + QStringLiteral("\r\n") +
           QStringLiteral("Server error code - ") + QString::number(e.serverCode()) + QStringLiteral("\r\n") +
           QStringLiteral("Содержание ошибки - ") + e.message() + QStringLiteral("\r\n");
}

DbError TDM::handleError(const fb::Error &e)
{
    // A lost link abandons both transactions and emits connectionLost unless the flow is already
    // running, so failures inside the flow do not queue another run.
    if (e.connectionLost()) {
        transactionDolmar.abandon();
        tr_update_Arm.abandon();
        if (!m_inLostFlow)
            emit connectionLost();
        // Lost-link errors keep the engine's bare message rather than the three-line text.
        return DbError(e.sqlCode(), e.serverCode(), e.message(), true);
    }
    // Any other error rolls back a running update transaction, abandoning it if the rollback
    // fails.
    if (tr_update_Arm.isActive()) {
        try {
            tr_update_Arm.rollback();
        } catch (const fb::Error &) {
            tr_update_Arm.abandon();
        }
    }
    return DbError(e.sqlCode(), e.serverCode(), errorText(e), false);
}

UnitOfWork::UnitOfWork(TDM &dm) : m_dm(dm)
{
    // A failure to start throws from the constructor, so no destructor runs for this unit.
    m_dm.guarded([&] { m_dm.tr_update_Arm.ensureStarted(); });
}

UnitOfWork::~UnitOfWork()
{
    // Rolls back only when no commit completed; exceptions are absorbed by abandoning, so the
    // destructor does not throw.
    if (!m_done && m_dm.tr_update_Arm.isActive()) {
        try {
            m_dm.tr_update_Arm.rollback();
        } catch (...) {
            m_dm.tr_update_Arm.abandon();
        }
    }
}

void UnitOfWork::exec(fb::Statement &st)
{
    m_dm.guarded([&] {
        // Started again for each statement, since the handler may have ended the transaction after
        // an earlier error.
        m_dm.tr_update_Arm.ensureStarted();
        st.execute(m_dm.tr_update_Arm);
    });
}

void UnitOfWork::commit()
{
    m_dm.guarded([&] {
        if (m_dm.tr_update_Arm.isActive())
            m_dm.tr_update_Arm.commit();
    });
    // Set only after a successful commit.
    m_done = true;
}

} // namespace kv::data

namespace kv::data {

void TDM::showError(const std::exception &e)
{
    // Lost-link errors are not shown, because the flow handles them; other errors show their
    // message.
    if (const auto *db = dynamic_cast<const fb::Error *>(&e)) {
        if (db->connectionLost())
            return;
        platform::Messages::error(db->message());
        return;
    }
    platform::Messages::error(QString::fromUtf8(e.what()));
}

bool TDM::restoreConnection()
{
    // Makes restoreAttempts tries, restoreIntervalMs apart, handling events other than user input
    // between them.
    for (int i = 0; i < restoreAttempts; ++i) {
        if (i > 0) {
            QThread::msleep(static_cast<unsigned long>(restoreIntervalMs));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        try {
            dbDolmar.attach(m_params);
            return true;
        } catch (const fb::Error &) {
            // Abandoning resets the attachment, so the next try can attach again.
            dbDolmar.abandon();
        }
    }
    return false;
}

void TDM::lostConnectionFlow()
{
    // A second queued signal that arrives while the flow is running does nothing.
    if (m_inLostFlow)
        return;
    m_inLostFlow = true;
    // The old statements belong to the dead attachment.
    m_findParams.reset();
    // Every direct child dataset is unprepared before the attachment is abandoned.
    for (Dataset *ds : findChildren<Dataset *>(Qt::FindDirectChildrenOnly))
        ds->unprepare();
    transactionDolmar.abandon();
    tr_update_Arm.abandon();
    dbDolmar.abandon();
    for (;;) {
        if (platform::Messages::warningQuestion(QStringLiteral("Отсутствует соединение с БД! Повторить?")) ==
            platform::Messages::Answer::No) {
            m_inLostFlow = false;
            emit terminateRequested();
            if (QCoreApplication::instance())
                QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            return;
        }
        // A failed round asks the question again; only success or No leaves the loop.
        if (restoreConnection())
            break;
    }
    platform::Messages::information(QStringLiteral("Соединение восстановлено."));
    try {
        // All datasets are closed and reopened on the new attachment; an error here is shown, and
        // the flag is still cleared.
        Close_ds();
        OpenDs();
    } catch (const std::exception &e) {
        m_inLostFlow = false;
        showError(e);
        return;
    }
    m_inLostFlow = false;
}

} // namespace kv::data
