#include "executor_store.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "movement_writer.h"
#include "name_keys.h"

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

const QString kAdd = QStringLiteral("EXECUTE PROCEDURE ADD_ISPOLN_DOC(:ID_REG, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)");
const QString kEdit = QStringLiteral("EXECUTE PROCEDURE EDIT_ISPOLN_DOC(:ID, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)");
const QString kDepartment = QStringLiteral("SELECT ID_PODRAZDELEN FROM SP_ISPOLN WHERE ID = :ID");
const QString kRows = QStringLiteral("SELECT ID, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH FROM ISPOLN_DOC WHERE ID_REG = :ID "
                                     "ORDER BY ID");
const QString kResponsible = QStringLiteral(
    "SELECT FIRST 1 i.FIO, p.NAIM FROM ISPOLN_DOC d LEFT JOIN SP_ISPOLN i ON i.ID = d.ISPOLN "
    "LEFT JOIN SP_PODRAZDELEN p ON p.ID = d.ID_PODRAZDELEN WHERE d.ID_REG = :ID ORDER BY d.ID");

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

struct Row {
    QVariant id, executor, department, date;
};

void commitOr(UnitOfWork &uow, const QString &failure)
{
    try {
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
    st.setParam(QStringLiteral("ISPOLN"), from.executor);
    st.setParam(QStringLiteral("ID_PODRAZDELEN"), from.department);
    st.setParam(QStringLiteral("DAT_POLUCH"), from.date);
    uow.exec(st);
}

} // namespace

ExecutorAdded addExecutor(int idReg, const QString &name, const QDate &date,
                          const std::function<void(const QString &)> &warn)
{
    DataModule &dm = module();
    const QVariant employee = books::keyByName(QStringLiteral("SP_ISPOLN"), QStringLiteral("FIO"), name);
    if (!employee.isNull()) {
        if (!date.isValid())
            return ExecutorAdded::EmptyDate;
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
        commitOr(uow, kExecutorAddFailed);
    } else if (!name.trimmed().isEmpty()) {
        warn(QStringLiteral("Внимание! Выбранный исполнитель не найден!"));
    }
    if (!incomingRowOf(idReg).isNull()) {
        const QVariant state = books::keyByName(QStringLiteral("SP_ST_DOC"), QStringLiteral("NAIM"), kOnExecution);
        if (state.isNull())
            warn(QStringLiteral("Внимание! Выбранное состояние документа не найдено!"));
        writeMovement(idReg, state, employee, date);
    }
    return employee.isNull() ? ExecutorAdded::NoEmployee : ExecutorAdded::Added;
}

bool changeExecutor(int rowKey, const QString &name, const QDate &date)
{
    DataModule &dm = module();
    const QVariant employee = books::keyByName(QStringLiteral("SP_ISPOLN"), QStringLiteral("FIO"), name);
    if (employee.isNull())
        return false;
    UnitOfWork uow(dm);
    const QVariant department = dm.guarded([&] {
        Statement st(dm.db, kDepartment);
        st.setParam(QStringLiteral("ID"), employee);
        st.execute(uow.tr());
        const QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        return v;
    });
    edit(dm, uow, rowKey, {rowKey, employee, department, date.isValid() ? QVariant(date) : QVariant()});
    commitOr(uow, kExecutorAddFailed);
    return true;
}

int moveExecutor(int idReg, int rowKey, bool up)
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
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(kExecutorMoveFailed);
    }
    commitOr(uow, kExecutorMoveFailed);
    return rows[other].id.toInt();
}

QString responsibleExecutor(int idReg)
{
    DataModule &dm = module();
    return dm.guarded([&] {
        Statement st(dm.db, kResponsible);
        st.setParam(QStringLiteral("ID"), idReg);
        st.execute(dm.readTr());
        QString text;
        if (st.fetch() && !st.value(1).isNull())
            text = QStringLiteral("Ответственный исполнитель - ") + st.value(0).toString() + QStringLiteral(" (") +
                   st.value(1).toString() + QStringLiteral(")");
        st.close();
        return text;
    });
}

} // namespace registration
