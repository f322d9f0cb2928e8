#include "movement_writer.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

const QString kFindIncomingRow = QStringLiteral("SELECT ID FROM VXOD WHERE ID_REG = :P_ID_REG");

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

void insertEntry(DataModule &dm, UnitOfWork &unit, const QVariant &incomingRow, const QVariant &state,
                 const QVariant &employee, const QDate &date)
{
    Statement st(dm.db, dm.writeSql(dm.dMove_Vxod).insert);
    const QVariant who = employee.isNull() ? QVariant(0) : employee;
    const QDate when = date.isValid() ? date : QDate::currentDate();
    for (const QString &name : st.paramNames()) {
        const QString n = name.toUpper();
        if (n == QLatin1String("ID_VXOD"))
            st.setParam(name, incomingRow);
        else if (n == QLatin1String("ID_ST_DOC"))
            st.setParam(name, state);
        else if (n == QLatin1String("ID_SP_ISPOLN"))
            st.setParam(name, who);
        else if (n == QLatin1String("DAT_PER"))
            st.setParam(name, when);
        else
            st.setParam(name, QVariant());
    }
    unit.exec(st);
}

} // namespace

QVariant incomingRowOf(int registrationKey, UnitOfWork *unit)
{
    DataModule &dm = module();
    return dm.guarded([&] {
        Statement st(dm.db, kFindIncomingRow);
        st.setParam(QStringLiteral("P_ID_REG"), registrationKey);
        st.execute(unit ? unit->tr() : dm.readTr());
        const QVariant id = st.fetch() ? st.value(0) : QVariant();
        st.close();
        return id;
    });
}

void writeMovementOfIncoming(const QVariant &incomingRow, const QVariant &state, const QVariant &employee,
                             const QDate &date, UnitOfWork *unit)
{
    DataModule &dm = module();
    if (unit) {
        insertEntry(dm, *unit, incomingRow, state, employee, date);
        return;
    }
    UnitOfWork own(dm);
    insertEntry(dm, own, incomingRow, state, employee, date);
    try {
        own.commit();
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(kMovementAddFailed);
    }
}

bool writeMovement(int registrationKey, const QVariant &state, const QVariant &employee, const QDate &date,
                   UnitOfWork *unit)
{
    const QVariant row = incomingRowOf(registrationKey, unit);
    if (row.isNull())
        return false;
    writeMovementOfIncoming(row, state, employee, date, unit);
    return true;
}

} // namespace registration
