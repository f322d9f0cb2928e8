#include "acquaintance_store.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "movement_writer.h"
#include "name_keys.h"

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

const QString kAdd = QStringLiteral("EXECUTE PROCEDURE ADD_ACQUAINT_DOC(:ID_REG, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)");
const QString kEdit = QStringLiteral("EXECUTE PROCEDURE EDIT_ACQUAINT_DOC(:ID, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)");
const QString kDelete = QStringLiteral("EXECUTE PROCEDURE DELETE_ACQUAINT_DOC(:ID)");
const QString kDepartment = QStringLiteral("SELECT ID_PODRAZDELEN FROM SP_ISPOLN WHERE ID = :ID");
const QString kRows = QStringLiteral("SELECT ID, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH FROM ACQUAINT_DOC WHERE ID_REG = :ID "
                                     "ORDER BY ID");
const QString kAwaits = QStringLiteral("EXECUTE PROCEDURE GET_ACQUAINT_DOC(:P_ID_REG, :P_ID_ISPOLN)");
const QString kConfirm = QStringLiteral("EXECUTE PROCEDURE SET_ACQUAINT_DOC(:P_ID_REG, :P_ID_ISPOLN)");

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

struct Row {
    QVariant id, employee, department, date;
};

// Runs work and commits; any failure but a lost connection becomes failure.
template <class Work>
void inUnit(DataModule &dm, const QString &failure, Work &&work)
{
    UnitOfWork uow(dm);
    try {
        work(uow);
        uow.commit();
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(failure);
    }
}

void edit(DataModule &dm, UnitOfWork &uow, const QVariant &id, const Row &from)
{
    Statement st(dm.db, kEdit);
    st.setParam(QStringLiteral("ID"), id);
    st.setParam(QStringLiteral("ISPOLN"), from.employee);
    // The department goes with its employee: sent as stored, never left for the server
    // to look up again.
    st.setParam(QStringLiteral("ID_PODRAZDELEN"), from.department);
    st.setParam(QStringLiteral("DAT_POLUCH"), from.date);
    uow.exec(st);
}

} // namespace

AcquaintanceAdded addAcquaintance(int idReg, const QString &name, const QDate &date,
                                  const std::function<void(const QString &)> &warn)
{
    DataModule &dm = module();
    const QVariant employee = books::keyByName(QStringLiteral("SP_ISPOLN"), QStringLiteral("FIO"), name);
    // Checked before any transaction starts: a refusal leaves nothing behind.
    if (!employee.isNull() && !date.isValid())
        return AcquaintanceAdded::EmptyDate;
    if (!employee.isNull()) {
        UnitOfWork uow(dm);
        const QVariant department = dm.guarded([&] {
            Statement st(dm.db, kDepartment);
            st.setParam(QStringLiteral("ID"), employee);
            st.execute(uow.tr());
            const QVariant v = st.fetch() ? st.value(0) : QVariant();
            st.close();
            return v;
        });
        Statement st(dm.db, kAdd);
        st.setParam(QStringLiteral("ID_REG"), idReg);
        st.setParam(QStringLiteral("ISPOLN"), employee);
        st.setParam(QStringLiteral("ID_PODRAZDELEN"), department);
        st.setParam(QStringLiteral("DAT_POLUCH"), date);
        uow.exec(st);
        try {
            uow.commit();
        } catch (const kv::fb::Error &e) {
            if (e.connectionLost())
                throw;
            throw kv::fb::Error::client(kAcquaintanceAddFailed);
        }
    } else if (!name.trimmed().isEmpty()) {
        warn(QStringLiteral("Внимание! Выбранный исполнитель не найден!"));
    }
    if (!incomingRowOf(idReg).isNull()) {
        const QVariant state = books::keyByName(QStringLiteral("SP_ST_DOC"), QStringLiteral("NAIM"), kOnControl);
        if (state.isNull())
            warn(QStringLiteral("Внимание! Выбранное состояние документа не найдено!"));
        writeMovement(idReg, state, employee, date);
    }
    return employee.isNull() ? AcquaintanceAdded::NoEmployee : AcquaintanceAdded::Added;
}

void deleteAcquaintance(int rowKey)
{
    DataModule &dm = module();
    inUnit(dm, kAcquaintanceDeleteFailed, [&](UnitOfWork &uow) {
        Statement st(dm.db, kDelete);
        st.setParam(QStringLiteral("ID"), rowKey);
        uow.exec(st);
    });
}

int moveAcquaintance(int idReg, int rowKey, bool up)
{
    DataModule &dm = module();
    UnitOfWork uow(dm);
    const QList<Row> rows = dm.guarded([&] {
        Statement st(dm.db, kRows);
        st.setParam(QStringLiteral("ID"), idReg);
        st.execute(uow.tr());
        QList<Row> out;
        while (st.fetch())
            out.append({st.value(0), st.value(1), st.value(2), st.value(3)});
        st.close();
        return out;
    });
    int at = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id.toInt() == rowKey)
            at = i;
    const int other = up ? at - 1 : at + 1;
    if (at < 0 || other < 0 || other >= rows.size())
        return 0;
    try {
        edit(dm, uow, rows[other].id, rows[at]);
        edit(dm, uow, rows[at].id, rows[other]);
        uow.commit();
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(kAcquaintanceMoveFailed);
    }
    return rows[other].id.toInt();
}

bool awaitsAcquaintance(int idReg, int employee)
{
    DataModule *dm = DataModule::instance();
    if (!dm || idReg <= 0 || employee <= 0)
        return false;
    try {
        return dm->guarded([&] {
            Statement st(dm->db, kAwaits);
            st.setParam(QStringLiteral("P_ID_REG"), idReg);
            st.setParam(QStringLiteral("P_ID_ISPOLN"), employee);
            st.execute(dm->readTr());
            const QVariant acquaint = st.fetch() ? st.value(0) : QVariant();
            st.close();
            return !acquaint.isNull() && acquaint.toInt() == 0;
        });
    } catch (const std::exception &) {
        // Whether to offer the confirmation is no reason to stop opening the document.
        return false;
    }
}

void confirmAcquaintance(int idReg, int employee)
{
    DataModule &dm = module();
    UnitOfWork uow(dm);
    Statement st(dm.db, kConfirm);
    st.setParam(QStringLiteral("P_ID_REG"), idReg);
    st.setParam(QStringLiteral("P_ID_ISPOLN"), employee);
    uow.exec(st);
    uow.commit();
}

} // namespace registration
