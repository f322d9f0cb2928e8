#include "resolution_store.h"

#include "core/data_module.h"
#include "core/query.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "name_keys.h"

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

const QString kAdd =
    QStringLiteral("EXECUTE PROCEDURE ADD_RESOLUCY_HISTORY(:ID_VXOD, :ID_ISPOLN, :NAIM, :DAT_RESOLUCY)");
const QString kEdit = QStringLiteral("EXECUTE PROCEDURE EDIT_RESOLUCY_HISTORY(:ID, :ID_ISPOLN, :NAIM, :DAT_RESOLUCY)");
const QString kDelete = QStringLiteral("EXECUTE PROCEDURE DELETE_RESOLUCY_HISTORY(:ID)");
const QString kResolRole = QStringLiteral("Resol");

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

} // namespace

QVariant resolutionAuthorKey(const QString &name)
{
    if (name.trimmed().isEmpty())
        return {};
    const QString employees = QStringLiteral("SP_ISPOLN");
    const QVariant byFullName = books::keyByExactName(employees, QStringLiteral("FIO"), name);
    if (!byFullName.isNull())
        return byFullName;
    return books::keyByName(employees, QStringLiteral("FAM"), name);
}

void storeResolutionEntry(const QVariant &incomingRow, const QVariant &entryKey, const QVariant &author,
                          const QString &text, const QDate &date)
{
    DataModule &dm = module();
    const bool editing = entryKey.isValid() && !entryKey.isNull();
    UnitOfWork uow(dm);
    Statement st(dm.db, editing ? kEdit : kAdd);
    if (editing)
        st.setParam(QStringLiteral("ID"), entryKey);
    else
        st.setParam(QStringLiteral("ID_VXOD"), incomingRow);
    st.setParam(QStringLiteral("ID_ISPOLN"), author);
    st.setParam(QStringLiteral("NAIM"), text);
    st.setParam(QStringLiteral("DAT_RESOLUCY"), date.isValid() ? date : QDate::currentDate());
    uow.exec(st);
    uow.commit();
}

void deleteResolutionEntry(const QVariant &entryKey)
{
    DataModule &dm = module();
    UnitOfWork uow(dm);
    Statement st(dm.db, kDelete);
    st.setParam(QStringLiteral("ID"), entryKey);
    uow.exec(st);
    try {
        uow.commit();
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(kResolutionDeleteFailed);
    }
}

bool mayLayResolution(const StoredDocument &d)
{
    const DataModule *dm = DataModule::instance();
    return dm && d.kind == 0 && dm->roleName == kResolRole && dm->userEmployeeId != 0 && !d.responsible.isNull() &&
           d.responsible.toInt() == dm->userEmployeeId;
}

bool acknowledgeIfNeeded(int registrationKey, int employee)
{
    DataModule &dm = module();
    kv::data::Query &ask = *dm.spGet_Acquaint_Doc;
    ask.setParam(QStringLiteral("P_ID_REG"), registrationKey);
    ask.setParam(QStringLiteral("P_ID_ISPOLN"), employee);
    ask.exec();
    const QVariant acquaint = ask.value(QStringLiteral("ACQUAINT"));
    if (acquaint.isNull() || acquaint.toInt() != 0)
        return false;
    kv::data::Query &mark = *dm.spSet_Acquaint_Doc;
    mark.setParam(QStringLiteral("P_ID_REG"), registrationKey);
    mark.setParam(QStringLiteral("P_ID_ISPOLN"), employee);
    mark.exec();
    return true;
}

} // namespace registration
