#include "dm.h"

namespace kv::data {

namespace {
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
    m_params.charset = QStringLiteral("UTF8");
    m_params.dialect = 3;
    resetBeforeConnect();
    createCatalogue(*this);
}

TDM::~TDM()
{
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
    if (connected())
        return;
    if (m_beforeConnect)
        m_beforeConnect(*this);
    guarded([&] { dbDolmar.attach(m_params); });
}

void TDM::disconnectDb()
{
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
        tr.commitRetaining();
        return value;
    });
}

bool TDM::needsUpdate(const QString &storedVersion)
{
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
    if (e.connectionLost()) {
        transactionDolmar.abandon();
        tr_update_Arm.abandon();
        emit connectionLost();
        return DbError(e.sqlCode(), e.serverCode(), e.message(), true);
    }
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
    m_dm.guarded([&] { m_dm.tr_update_Arm.ensureStarted(); });
}

UnitOfWork::~UnitOfWork()
{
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
    m_done = true;
}

} // namespace kv::data
