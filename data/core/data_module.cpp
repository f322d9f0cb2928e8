#include "data_module.h"

#include "platform/messages.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace kv::data {

namespace {
DataModule *g_instance = nullptr;
}

DataModule::DataModule(QObject *parent) : QObject(parent)
{
    g_instance = this;
    ensurePrivateLockFolder();
    m_settings = WorkstationSettings::load();
    DataPath = m_settings.dataPath;
    RunPath = m_settings.runPath;
    LocalDataPath = m_settings.localDataPath;
    DataBasePath = m_settings.dataBasePath;
    m_params.database = m_settings.databaseName();
    m_params.charset = QStringLiteral("UTF8");
    m_params.dialect = 3;
    resetBeforeConnect();
    createCatalogue(*this);
    connect(this, &DataModule::connectionLost, this, &DataModule::lostConnectionFlow, Qt::QueuedConnection);
}

DataModule::~DataModule()
{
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
    if (connected())
        return;
    if (m_beforeConnect)
        m_beforeConnect(*this);
    guarded([&] { db.attach(m_params); });
}

void DataModule::disconnectDb()
{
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
    readTransaction.ensureStarted();
    return readTransaction;
}

QString DataModule::programParameter(const QString &name)
{
    return guarded([&] {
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
        tr.commitRetaining();
        return value;
    });
}

bool DataModule::needsUpdate(const QString &storedVersion)
{
    return QString::compare(QLatin1String(RequiredVersion), storedVersion, Qt::CaseSensitive) > 0;
}

QString DataModule::errorText(const fb::Error &e)
{
    return QStringLiteral("SQL код ошибки - ") + QString::number(e.sqlCode()) + QStringLiteral("\r\n") +
           QStringLiteral("Server error code - ") + QString::number(e.serverCode()) + QStringLiteral("\r\n") +
           QStringLiteral("Содержание ошибки - ") + e.message() + QStringLiteral("\r\n");
}

DbError DataModule::handleError(const fb::Error &e)
{
    if (e.connectionLost()) {
        readTransaction.abandon();
        updateTransaction.abandon();
        if (!m_inLostFlow)
            emit connectionLost();
        return DbError(e.sqlCode(), e.serverCode(), e.message(), true);
    }
    if (updateTransaction.isActive()) {
        try {
            updateTransaction.rollback();
        } catch (const fb::Error &) {
            updateTransaction.abandon();
        }
    }
    return DbError(e.sqlCode(), e.serverCode(), errorText(e), false);
}

UnitOfWork::UnitOfWork(DataModule &dm) : m_dm(dm)
{
    m_dm.guarded([&] { m_dm.updateTransaction.ensureStarted(); });
}

UnitOfWork::~UnitOfWork()
{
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
    m_done = true;
}

} // namespace kv::data

namespace kv::data {

void DataModule::showError(const std::exception &e)
{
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
    for (int i = 0; i < restoreAttempts; ++i) {
        if (i > 0) {
            QThread::msleep(static_cast<unsigned long>(restoreIntervalMs));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        try {
            db.attach(m_params);
            return true;
        } catch (const fb::Error &) {
            db.abandon();
        }
    }
    return false;
}

void DataModule::lostConnectionFlow()
{
    if (m_inLostFlow)
        return;
    m_inLostFlow = true;
    // The old statements belong to the dead attachment.
    m_findParams.reset();
    for (Dataset *ds : findChildren<Dataset *>(Qt::FindDirectChildrenOnly))
        ds->unprepare();
    readTransaction.abandon();
    updateTransaction.abandon();
    db.abandon();
    for (;;) {
        if (platform::Messages::warningQuestion(QStringLiteral("Отсутствует соединение с БД! Повторить?")) ==
            platform::Messages::Answer::No) {
            m_inLostFlow = false;
            emit terminateRequested();
            if (QCoreApplication::instance())
                QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            return;
        }
        if (restoreConnection())
            break;
    }
    platform::Messages::information(QStringLiteral("Соединение восстановлено."));
    try {
        closeDatasets();
        openDatasets();
    } catch (const std::exception &e) {
        m_inLostFlow = false;
        showError(e);
        return;
    }
    m_inLostFlow = false;
}

} // namespace kv::data
