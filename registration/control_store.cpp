#include "control_store.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "movement_writer.h"
#include "name_keys.h"

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

QVariant textOrNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Runs one procedure call in a unit of its own; any failure but a lost connection
// becomes the caller's message.
void runAlone(const QString &sql, const std::function<void(Statement &)> &bind, const QString &failure)
{
    DataModule &dm = module();
    try {
        UnitOfWork uow(dm);
        Statement st(dm.db, sql);
        bind(st);
        uow.exec(st);
        uow.commit();
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(failure);
    }
}

} // namespace

std::optional<ControlRow> findControlRow(int document, int kind, const QDate &deadline)
{
    DataModule &dm = module();
    QString sql = QStringLiteral("SELECT A.ID, A.ID_VXOD, A.VID_KONTROL, A.DAT_ISPOLN, A.NDOC, A.DAT_DOC, A.ID_ISPOLN, "
                                 "A.FAM FROM SPISOK_KONTR_ISPOLN A WHERE A.ID = :ID");
    if (kind >= 0)
        sql += QStringLiteral(" AND A.VID_KONTROL = :KIND");
    if (deadline.isValid())
        sql += QStringLiteral(" AND A.DAT_ISPOLN = :DEADLINE");
    sql += QStringLiteral(" ORDER BY A.VID_KONTROL, A.DAT_ISPOLN");
    return dm.guarded([&]() -> std::optional<ControlRow> {
        Statement st(dm.db, sql);
        st.setParam(QStringLiteral("ID"), document);
        if (kind >= 0)
            st.setParam(QStringLiteral("KIND"), kind);
        if (deadline.isValid())
            st.setParam(QStringLiteral("DEADLINE"), deadline);
        st.execute(dm.readTr());
        std::optional<ControlRow> row;
        if (st.fetch()) {
            ControlRow r;
            r.document = st.value(0).toInt();
            r.incomingRow = st.value(1);
            r.kind = st.value(2).toInt();
            r.deadline = st.value(3).toDate();
            r.number = st.value(4);
            r.documentDate = st.value(5).toDate();
            r.responsible = st.value(6);
            r.responsibleName = st.value(7).toString();
            row = r;
        }
        st.close();
        return row;
    });
}

QVariant removalState(bool mainControl)
{
    return books::keyByName(QStringLiteral("SP_ST_DOC"), QStringLiteral("NAIM"),
                            mainControl ? kExecutedState : kExecutedIntermediateState);
}

void removeFromControl(const Removal &r, const Warn &warn)
{
    const bool main = r.row.kind == 0;
    const QString answer = r.answer.trimmed();
    const QVariant answerKey = answer.isEmpty() ? QVariant() : QVariant(answer.toInt());
    if (main) {
        runAlone(QStringLiteral("EXECUTE PROCEDURE SN_KONTROL (:ID, :XOD_ISPOLN, :SVAZ_DOC, :DAT_SN_KONTR, :N_NMK)"),
                 [&](Statement &st) {
                     st.setParam(QStringLiteral("ID"), r.row.document);
                     st.setParam(QStringLiteral("XOD_ISPOLN"), textOrNull(r.course));
                     st.setParam(QStringLiteral("SVAZ_DOC"), answerKey);
                     st.setParam(QStringLiteral("DAT_SN_KONTR"), r.date);
                     st.setParam(QStringLiteral("N_NMK"), textOrNull(r.caseNumber));
                 },
                 kRemovalFailed);
    } else {
        runAlone(QStringLiteral("EXECUTE PROCEDURE SN_DOP_KONTROL (:ID, :DAT_ISPOLN, :XOD_ISPOLN, :SVAZ_DOC, "
                                ":DAT_SN_KONTROL, :N_NMK)"),
                 [&](Statement &st) {
                     st.setParam(QStringLiteral("ID"), r.row.document);
                     st.setParam(QStringLiteral("DAT_ISPOLN"), r.row.deadline);
                     st.setParam(QStringLiteral("XOD_ISPOLN"), textOrNull(r.course));
                     st.setParam(QStringLiteral("SVAZ_DOC"), answerKey);
                     st.setParam(QStringLiteral("DAT_SN_KONTROL"), r.date);
                     st.setParam(QStringLiteral("N_NMK"), textOrNull(r.caseNumber));
                 },
                 kIntermediateRemovalFailed);
    }
    // The removal stands; its movement entry follows in a unit of its own.
    const QVariant state = removalState(main);
    if (state.isNull() && warn)
        warn(kStateNotFound);
    QVariant employee = r.row.responsible;
    if (!r.executor.trimmed().isEmpty()) {
        employee = books::keyByName(QStringLiteral("SP_ISPOLN"), QStringLiteral("FIO"), r.executor);
        if (employee.isNull() && warn)
            warn(kExecutorNotFound);
    }
    QVariant incoming = r.row.incomingRow;
    if (incoming.isNull())
        incoming = incomingRowOf(r.row.document);
    if (incoming.isNull())
        return;
    writeMovementOfIncoming(incoming, state, employee, r.date);
}

bool cancelMainRemoval(int document)
{
    runAlone(QStringLiteral("EXECUTE PROCEDURE UN_SN_KONTROL(:P_ID)"),
             [&](Statement &st) { st.setParam(QStringLiteral("P_ID"), document); }, kCancelFailed);
    const QVariant incoming = incomingRowOf(document);
    if (incoming.isNull())
        return false;
    try {
        writeMovementOfIncoming(incoming, kStateMainRemovalCancelled, 0, QDate::currentDate());
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(kCancelMovementFailed);
    }
    return true;
}

IntermediateCancel cancelIntermediateRemoval(int document, int controlRow)
{
    DataModule &dm = module();
    // The row as it is stored now, not as a grid last showed it.
    QDate controlDate, removed;
    dm.guarded([&] {
        Statement st(dm.db, QStringLiteral("SELECT DAT_KONTROL, DAT_SN_KONTROL FROM KONTROL WHERE ID = :ID AND ID_REG = :DOC"));
        st.setParam(QStringLiteral("ID"), controlRow);
        st.setParam(QStringLiteral("DOC"), document);
        st.execute(dm.readTr());
        if (st.fetch()) {
            controlDate = st.value(0).toDate();
            removed = st.value(1).toDate();
        }
        st.close();
    });
    if (!controlDate.isValid() || !removed.isValid())
        return IntermediateCancel::NotRemoved;
    runAlone(QStringLiteral("EXECUTE PROCEDURE UN_SN_DOP_KONTROL(:P_ID, :P_DAT_KONTROL)"),
             [&](Statement &st) {
                 st.setParam(QStringLiteral("P_ID"), document);
                 st.setParam(QStringLiteral("P_DAT_KONTROL"), controlDate);
             },
             kCancelFailed);
    const QVariant incoming = incomingRowOf(document);
    if (incoming.isNull())
        return IntermediateCancel::NoIncomingRow;
    try {
        writeMovementOfIncoming(incoming, kStateIntermediateRemovalCancelled, 0, QDate::currentDate());
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(kCancelMovementFailed);
    }
    return IntermediateCancel::Cancelled;
}

void addIntermediateControl(int document, const QDate &day, const QVariant &employee, const Warn &warn)
{
    DataModule &dm = module();
    try {
        UnitOfWork uow(dm);
        Statement st(dm.db, QStringLiteral("EXECUTE PROCEDURE ADD_KONTROL(:ID_REG, :DAT_KONTROL, :DAT_SN_KONTR)"));
        st.setParam(QStringLiteral("ID_REG"), document);
        st.setParam(QStringLiteral("DAT_KONTROL"), day);
        st.setParam(QStringLiteral("DAT_SN_KONTR"), QVariant());
        uow.exec(st);
        const QVariant incoming = incomingRowOf(document, &uow);
        if (incoming.isNull()) {
            if (warn)
                warn(kIncomingNotFound);
        } else {
            writeMovementOfIncoming(incoming, kStateIntermediateAdded, employee, day, &uow);
        }
        uow.commit();
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(kAddFailed);
    }
}

void deleteIntermediateControl(int controlRow)
{
    runAlone(QStringLiteral("EXECUTE PROCEDURE DELETE_KONTROL(:ID)"),
             [&](Statement &st) { st.setParam(QStringLiteral("ID"), controlRow); }, kDeleteFailed);
}

} // namespace registration
