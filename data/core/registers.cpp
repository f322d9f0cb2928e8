#include "registers.h"

#include "data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"

namespace kv::data::registers {

namespace {

const QString kIncomingColumns = QStringLiteral(
    "SELECT ID, NDOC, DAT_DOC, ADRESAT, SODERG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN, DAT_SN_KONTR, FAM, P_PRN "
    "FROM PRINT_VXOD p WHERE ");
const QString kOutgoingColumns = QStringLiteral(
    "SELECT ID, NDOC, DAT_DOC, ADRESAT, SODERG, FAM, ISPOLN, REG_NOM_BLANK, CENA_KONV, CENA_KART_UVED, CENA_MRK, "
    "P_PRN FROM PRINT_ISXOD WHERE ");

QString dateText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// One row of the employee matching name, by the statement's condition; false when none.
bool readExecutor(DataModule &dm, const QString &condition, const QString &name, RegisterExecutor &executor)
{
    fb::Statement st(dm.db, QStringLiteral("SELECT FIRST 1 i.ID, i.FIO, i.NAIM_PODRAZDELEN, "
                                           "(SELECT FIRST 1 pp.PN_PRN FROM PRN_POLUCH pp WHERE pp.ID_ISPOLN = i.ID "
                                           "ORDER BY pp.ID) FROM VIEW_SP_ISPOLN i WHERE i.FIO ") +
                            condition + QStringLiteral(" ORDER BY i.ID"));
    st.setParam(QStringLiteral("N"), name);
    st.execute(dm.readTr());
    const bool found = st.fetch();
    if (found) {
        executor.id = st.value(0).toInt();
        executor.fio = st.value(1).toString();
        executor.department = st.value(2).toString();
        executor.startNumber = st.value(3).toInt();
    }
    st.close();
    return found;
}

} // namespace

bool findExecutor(DataModule &dm, const QString &name, RegisterExecutor &executor)
{
    if (name.trimmed().isEmpty())
        return false;
    // The whole name first, so that "Иванов И.И." is not taken for "Иванов И.И.-Петров".
    return dm.guarded([&] {
        return readExecutor(dm, QStringLiteral("= :N"), name, executor) ||
               readExecutor(dm, QStringLiteral("STARTING WITH :N"), name, executor);
    });
}

RegisterStatement statement(const RegisterOptions &options, const RegisterExecutor *executor)
{
    RegisterStatement s;
    QStringList where;
    if (options.range) {
        where << QStringLiteral("DAT_DOC BETWEEN :D1 AND :D2");
        s.params.insert(QStringLiteral("D1"), options.from);
        s.params.insert(QStringLiteral("D2"), options.to);
    } else {
        where << QStringLiteral("DAT_DOC = :D1");
        s.params.insert(QStringLiteral("D1"), options.from);
    }
    QString order = QStringLiteral(" ORDER BY NDOC");
    if (options.kind == RegisterKind::Outgoing) {
        if (!options.reprint)
            where << QStringLiteral("P_PRN IS NULL");
        s.sql = kOutgoingColumns + where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ID");
        return s;
    }
    if (executor) {
        // The executor's register goes on from the number his last one ended with.
        if (!options.reprint) {
            where.prepend(QStringLiteral("NDOC >= :PN_PRN"));
            s.params.insert(QStringLiteral("PN_PRN"), executor->startNumber);
        }
        where << QStringLiteral("(FAM = :FIO OR EXISTS (SELECT 1 FROM ISPOLN_DOC d WHERE d.ID_REG = p.ID "
                                "AND d.ISPOLN = :ISPOLN))");
        s.params.insert(QStringLiteral("FIO"), executor->fio);
        s.params.insert(QStringLiteral("ISPOLN"), executor->id);
    } else {
        if (!options.reprint)
            where << QStringLiteral("P_PRN IS NULL");
        if (!options.range)
            order = QStringLiteral(" ORDER BY ID");
    }
    s.sql = kIncomingColumns + where.join(QStringLiteral(" AND ")) + order;
    return s;
}

Dataset *select(DataModule &dm, const RegisterOptions &options, RegisterExecutor *executorOut)
{
    const bool incoming = options.kind == RegisterKind::Incoming;
    Dataset *ds = incoming ? dm.dsPrint_Vxod : dm.dsPrint_Isxod;
    if (!options.from.isValid() || (options.range && !options.to.isValid()))
        throw RegisterError(kOpenFailedText);
    try {
        ds->close();
        RegisterExecutor executor;
        bool withExecutor = false;
        bool nobody = false;
        if (incoming && !options.executorName.trimmed().isEmpty()) {
            withExecutor = findExecutor(dm, options.executorName, executor);
            nobody = !withExecutor;
        }
        if (executorOut)
            *executorOut = withExecutor ? executor : RegisterExecutor{};
        RegisterStatement st = statement(options, withExecutor ? &executor : nullptr);
        // A name nobody bears selects nothing rather than all mail.
        if (nobody)
            st.sql.replace(QStringLiteral(" WHERE "), QStringLiteral(" WHERE 1 = 0 AND "));
        ds->setSelectSql(st.sql);
        for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
            ds->setParam(it.key(), it.value());
        ds->open();
        ds->fetchRest();
        return ds;
    } catch (const RegisterError &) {
        throw;
    } catch (const fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw RegisterError(kOpenFailedText);
    }
}

QString dateLine(const RegisterOptions &options)
{
    if (options.range)
        return QStringLiteral(" за период с ") + dateText(options.from) + QStringLiteral(" по ") + dateText(options.to);
    return QStringLiteral("на ") + dateText(options.from);
}

QString executorLine(const RegisterExecutor *executor)
{
    if (!executor || executor->id == 0)
        return {};
    return QStringLiteral("(Выборочный на исполнителя: ") + executor->fio + QStringLiteral(", ") +
           executor->department + u')';
}

PrintedRegister printedRows(const Dataset &ds, const RegisterExecutor *executor)
{
    PrintedRegister p;
    const int id = ds.fieldIndex(QStringLiteral("ID"));
    const int ndoc = ds.fieldIndex(QStringLiteral("NDOC"));
    p.keys.reserve(ds.recordCount());
    for (int row = 0; row < ds.recordCount(); ++row) {
        p.keys << ds.value(row, id).toInt();
        bool ok = false;
        const int n = ds.value(row, ndoc).toInt(&ok);
        if (ok && n > p.highestNumber)
            p.highestNumber = n;
    }
    if (executor && executor->id != 0) {
        p.hasExecutor = true;
        p.executorId = executor->id;
    }
    return p;
}

void markPrinted(DataModule &dm, const PrintedRegister &printed)
{
    UnitOfWork work(dm);
    try {
        fb::Statement mark(dm.db, QStringLiteral("EXECUTE PROCEDURE EDIT_REG_P_PRN(:P_ID)"));
        for (int key : printed.keys) {
            mark.setParam(QStringLiteral("P_ID"), key);
            work.exec(mark);
        }
    } catch (const fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw RegisterError(kMarkFailedText);
    }
    if (printed.hasExecutor && !printed.keys.isEmpty()) {
        try {
            // Written by the executor's key, whatever row the employees' list stands on.
            fb::Statement store(dm.db, QStringLiteral("UPDATE OR INSERT INTO PRN_POLUCH (ID_ISPOLN, PN_PRN) "
                                                      "VALUES (:ID_ISPOLN, :PN_PRN) MATCHING (ID_ISPOLN)"));
            store.setParam(QStringLiteral("ID_ISPOLN"), printed.executorId);
            store.setParam(QStringLiteral("PN_PRN"), printed.highestNumber + 1);
            work.exec(store);
        } catch (const fb::Error &e) {
            if (e.connectionLost())
                throw;
            throw RegisterError(kStartNumberFailedText);
        }
    }
    try {
        work.commit();
    } catch (const fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw RegisterError(kMarkFailedText);
    }
}

} // namespace kv::data::registers
