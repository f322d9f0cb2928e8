#include "document_store.h"
#include "movement_writer.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"

#include <QHash>

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

// The card's calls, parameters in the order the procedures declare them.
const QString kADDVXOD = QStringLiteral(
    "EXECUTE PROCEDURE ADDVXOD(:DAT_DOC, :N_DELO, :HARDOC, :VID_DOC, :VID_POST, :ISPOLN, :SODERG, :ADRESAT, "
    ":KOL_LST, :KOL_LST_PRIL, :PRIM, :P_PRN, :OTMET, :N_ISX, :DAT_ISX, :DAT_POL, :DAT_ISPOLN, :PRIZN_ISP, "
    ":DAT_SN_KONTR, :N_NMK, :XOD_ISPOLN, :SVAZ_DOC, :RESOLUCY, :DAT_RESOLUCY, :PARENT_ID_REG)");
const QString kEDIT_VXOD = QStringLiteral(
    "EXECUTE PROCEDURE EDIT_VXOD(:ID_REG, :DAT_DOC, :N_DELO, :VID_DOC, :VID_POST, :ISPOLN, :SODERG, :ADRESAT, "
    ":KOL_LST, :KOL_LST_PRIL, :PRIM, :N_ISX, :DAT_ISX, :DAT_POL, :DAT_ISPOLN, :RESOLUCY, :DAT_RESOLUCY, "
    ":PARENT_ID_REG)");
const QString kADDISXOD = QStringLiteral(
    "EXECUTE PROCEDURE ADDISXOD(:DAT_DOC, :N_DELO, :HARDOC, :VID_DOC, :VID_POST, :ISPOLN, :SODERG, :ADRESAT, "
    ":KOL_LST, :KOL_LST_PRIL, :PRIM, :P_PRN, :OTMET, :REG_NOM_BLANK, :NDOC_DOP, :NID_VXOD, :CENA_KONV, :CENA_MRK, "
    ":CENA_KART_UVED, :AUTOR, :ID_PODRAZDELEN, :VID_KONTROL_VXOD, :ID_SN_KONTROL)");
const QString kEDIT_ISXOD = QStringLiteral(
    "EXECUTE PROCEDURE EDIT_ISXOD(:ID_REG, :DAT_DOC, :N_DELO, :VID_DOC, :VID_POST, :ISPOLN, :SODERG, :ADRESAT, "
    ":KOL_LST, :KOL_LST_PRIL, :PRIM, :REG_NOM_BLANK, :NDOC_DOP, :NID_VXOD, :CENA_KONV, :CENA_MRK, :CENA_KART_UVED, "
    ":AUTOR, :ID_PODRAZDELEN, :VID_KONTROL_VXOD, :ID_SN_KONTROL)");
const QString kReadDocument = QStringLiteral(
    "SELECT r.ID, r.NDOC, r.DAT_DOC, r.HARDOC, r.VID_DOC, r.VID_POST, r.ISPOLN, r.SODERG, r.ADRESAT, r.KOL_LST, "
    "r.KOL_LST_PRIL, r.PRIM, r.N_DELO, v.ID AS VXOD_ID, v.N_ISX, v.DAT_ISX, v.DAT_POL, v.DAT_ISPOLN, v.DAT_SN_KONTR, "
    "v.RESOLUCY, v.DAT_RESOLUCY, v.PARENT_ID_REG, i.NDOC_DOP, i.REG_NOM_BLANK, i.CENA_KONV, i.CENA_MRK, "
    "i.CENA_KART_UVED, i.ID_VXOD, i.ID_ISPOLN AS AUTOR, i.PR_UTVERGDEN, i.VID_KONTROL_VXOD, i.ID_SN_KONTROL "
    "FROM REGISTR r LEFT JOIN VXOD v ON v.ID_REG = r.ID LEFT JOIN ISXOD i ON i.ID_REG = r.ID WHERE r.ID = :ID");
const QString kFindVxod = QStringLiteral("SELECT ID FROM VXOD WHERE ID_REG = :P_ID_REG");
const QString kFindSameSender =
    QStringLiteral("SELECT ID_REG FROM VXOD WHERE N_ISX = :P_N_ISX AND DAT_ISX = :P_DAT_ISX ORDER BY ID_REG");

const QString kAddFailed = QStringLiteral("Ошибка, ошибка добавления записи!!! Обратитесь к администратору!!!");
const QString kEditFailed = QStringLiteral("Ошибка, ошибка изменения записи!!! Обратитесь к администратору!!!");
const QString kVxodMissing = QStringLiteral("Внимание! входящий документ не найден!");

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

QVariant date(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Sets every parameter of the statement: the named values, null for the rest.
void bind(Statement &st, const QHash<QString, QVariant> &values)
{
    for (const QString &name : st.paramNames())
        st.setParam(name, values.value(name.toUpper()));
}

QHash<QString, QVariant> commonValues(const DocumentValues &v)
{
    return {{"DAT_DOC", date(v.documentDate)},
            {"N_DELO", v.caseNumber},
            {"HARDOC", v.kind},
            {"VID_DOC", v.documentKind},
            {"VID_POST", v.correspondence},
            {"ISPOLN", v.responsible},
            {"SODERG", v.summary},
            {"ADRESAT", v.addressee},
            {"KOL_LST", v.sheets},
            {"KOL_LST_PRIL", v.appendixSheets},
            {"PRIM", v.note}};
}

QHash<QString, QVariant> callValues(const DocumentValues &v)
{
    QHash<QString, QVariant> values = commonValues(v);
    if (v.kind == 0) {
        values.insert({{"N_ISX", v.senderNumber},
                       {"DAT_ISX", date(v.senderDate)},
                       {"DAT_POL", date(v.passedForResolution)},
                       {"DAT_ISPOLN", date(v.controlDate)},
                       {"RESOLUCY", v.resolution},
                       {"DAT_RESOLUCY", date(v.resolutionDate)},
                       {"PARENT_ID_REG", v.parentRegistration}});
    } else {
        values.insert({{"REG_NOM_BLANK", v.blankNumber},
                       {"NDOC_DOP", v.linkedIncomingNumber},
                       {"NID_VXOD", v.linkedIncoming},
                       {"CENA_KONV", v.envelopePrice},
                       {"CENA_MRK", v.stampPrice},
                       {"CENA_KART_UVED", v.noticeCardPrice},
                       {"AUTOR", v.author},
                       {"ID_PODRAZDELEN", v.department},
                       {"VID_KONTROL_VXOD", v.controlKind},
                       {"ID_SN_KONTROL", v.controlKey}});
    }
    return values;
}

QVariant findIncomingRow(DataModule &dm, kv::fb::Transaction &tr, int idReg)
{
    return dm.guarded([&] {
        Statement st(dm.db, kFindVxod);
        st.setParam(QStringLiteral("P_ID_REG"), idReg);
        st.execute(tr);
        const QVariant id = st.fetch() ? st.value(0) : QVariant();
        st.close();
        return id;
    });
}

void addMove(DataModule &, UnitOfWork &uow, const QVariant &vxodId, int state, const QVariant &employee,
             const QDate &when)
{
    writeMovementOfIncoming(vxodId, state, employee, when, &uow);
}

void addResolution(DataModule &dm, UnitOfWork &uow, const QVariant &vxodId, const DocumentValues &v)
{
    Statement st(dm.db, dm.writeSql(dm.dResolucy_History).insert);
    const QDate when = v.resolutionDate.isValid() ? v.resolutionDate : QDate::currentDate();
    bind(st, {{"ID_VXOD", vxodId}, {"ID_ISPOLN", v.responsible}, {"NAIM", v.resolution}, {"DAT_RESOLUCY", when}});
    uow.exec(st);
    addMove(dm, uow, vxodId, ResolutionRecorded, v.responsible, v.resolutionDate);
}

// Commits the unit; a failure other than a lost connection becomes the given text.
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

QDate dateOf(const Statement &st, const char *column)
{
    const QVariant v = st.value(QLatin1String(column));
    return v.isNull() ? QDate() : v.toDate();
}

} // namespace

std::optional<StoredDocument> readDocument(int id)
{
    DataModule &dm = module();
    return dm.guarded([&]() -> std::optional<StoredDocument> {
        Statement st(dm.db, kReadDocument);
        st.setParam(QStringLiteral("ID"), id);
        st.execute(dm.readTr());
        if (!st.fetch()) {
            st.close();
            return std::nullopt;
        }
        auto text = [&st](const char *c) { return st.value(QLatin1String(c)).toString(); };
        StoredDocument d;
        d.id = st.value(QStringLiteral("ID")).toInt();
        d.kind = st.value(QStringLiteral("HARDOC")).toInt();
        d.number = st.value(QStringLiteral("NDOC"));
        d.documentDate = dateOf(st, "DAT_DOC");
        d.documentKind = st.value(QStringLiteral("VID_DOC"));
        d.correspondence = st.value(QStringLiteral("VID_POST"));
        d.responsible = st.value(QStringLiteral("ISPOLN"));
        d.summary = text("SODERG");
        d.addressee = text("ADRESAT");
        d.note = text("PRIM");
        d.caseNumber = text("N_DELO");
        d.sheets = st.value(QStringLiteral("KOL_LST")).toInt();
        d.appendixSheets = st.value(QStringLiteral("KOL_LST_PRIL")).toInt();
        d.incomingId = st.value(QStringLiteral("VXOD_ID"));
        d.senderNumber = text("N_ISX");
        d.senderDate = dateOf(st, "DAT_ISX");
        d.passedForResolution = dateOf(st, "DAT_POL");
        d.controlDate = dateOf(st, "DAT_ISPOLN");
        d.removedFromControl = dateOf(st, "DAT_SN_KONTR");
        d.resolution = text("RESOLUCY");
        d.resolutionDate = dateOf(st, "DAT_RESOLUCY");
        d.parentRegistration = st.value(QStringLiteral("PARENT_ID_REG"));
        d.linkedIncomingNumber = text("NDOC_DOP");
        d.blankNumber = text("REG_NOM_BLANK");
        d.envelopePrice = st.value(QStringLiteral("CENA_KONV"));
        d.stampPrice = st.value(QStringLiteral("CENA_MRK"));
        d.noticeCardPrice = st.value(QStringLiteral("CENA_KART_UVED"));
        d.linkedIncoming = st.value(QStringLiteral("ID_VXOD"));
        d.author = st.value(QStringLiteral("AUTOR"));
        d.approval = st.value(QStringLiteral("PR_UTVERGDEN"));
        d.controlKind = st.value(QStringLiteral("VID_KONTROL_VXOD"));
        d.controlKey = st.value(QStringLiteral("ID_SN_KONTROL"));
        st.close();
        return d;
    });
}

Registration registerDocument(const DocumentValues &values)
{
    DataModule &dm = module();
    Registration r;
    {
        UnitOfWork uow(dm);
        Statement st(dm.db, values.kind == 0 ? kADDVXOD : kADDISXOD);
        bind(st, callValues(values));
        uow.exec(st);
        dm.guarded([&] {
            if (st.fetch()) {
                r.number = st.value(QStringLiteral("P_NDOC")).toInt();
                r.id = st.value(QStringLiteral("P_ID_REG")).toInt();
            }
            st.close();
        });
        commitOr(uow, kAddFailed);
    }
    return r;
}

void writeRegistrationEntries(int id, const DocumentValues &values, int userEmployee, const Warn &warn)
{
    DataModule &dm = module();
    auto withIncomingRow = [&](const std::function<void(const QVariant &)> &write) {
        const QVariant vxodId = findIncomingRow(dm, dm.readTr(), id);
        if (vxodId.isNull()) {
            warn(kVxodMissing);
            return;
        }
        write(vxodId);
    };
    auto move = [&](int state, const QVariant &employee, const QDate &when) {
        withIncomingRow([&](const QVariant &vxodId) {
            UnitOfWork uow(dm);
            addMove(dm, uow, vxodId, state, employee, when);
            commitOr(uow, kAddFailed);
        });
    };
    move(Registered, userEmployee, QDate::currentDate());
    if (values.controlDate.isValid())
        move(ControlDateSet, userEmployee, values.controlDate);
    if (!values.responsible.isNull())
        move(ResponsibleSet, values.responsible, values.passedForResolution);
    if (!values.resolution.isEmpty()) {
        withIncomingRow([&](const QVariant &vxodId) {
            UnitOfWork uow(dm);
            addResolution(dm, uow, vxodId, values);
            commitOr(uow, kEditFailed);
        });
    }
}

void updateDocument(int id, const DocumentValues &values, int userEmployee, const Warn &warn)
{
    DataModule &dm = module();
    // What the change is measured against: the row as stored now.
    const std::optional<StoredDocument> stored = readDocument(id);
    UnitOfWork uow(dm);
    Statement st(dm.db, values.kind == 0 ? kEDIT_VXOD : kEDIT_ISXOD);
    QHash<QString, QVariant> params = callValues(values);
    params.insert(QStringLiteral("ID_REG"), id);
    bind(st, params);
    if (values.kind != 0) {
        try {
            uow.exec(st);
        } catch (const kv::fb::Error &e) {
            if (e.connectionLost())
                throw;
            throw kv::fb::Error::client(kAddFailed);
        }
        commitOr(uow, kAddFailed);
        return;
    }
    uow.exec(st);

    const QDate storedControl = stored ? stored->controlDate : QDate();
    const QVariant storedAuthor = stored ? stored->responsible : QVariant();
    const QString storedResolution = stored ? stored->resolution : QString();
    const QDate storedResolutionDate = stored ? stored->resolutionDate : QDate();
    QVariant vxodId;
    auto incomingRow = [&]() -> QVariant {
        if (vxodId.isNull())
            vxodId = findIncomingRow(dm, uow.tr(), id);
        return vxodId;
    };

    if (values.controlDate.isValid() && values.controlDate != storedControl) {
        if (incomingRow().isNull())
            warn(kVxodMissing);
        else
            addMove(dm, uow, vxodId, ControlDateSet, userEmployee, values.controlDate);
    }
    const bool authorChanged =
        !values.responsible.isNull() && (storedAuthor.isNull() || storedAuthor.toInt() != values.responsible.toInt());
    if (authorChanged && !incomingRow().isNull())
        addMove(dm, uow, vxodId, ResponsibleSet, values.responsible, values.passedForResolution);
    const bool resolutionChanged = values.resolution != storedResolution ||
                                   (values.resolutionDate.isValid() && values.resolutionDate != storedResolutionDate) ||
                                   (authorChanged && !storedResolution.isEmpty());
    if (resolutionChanged && !incomingRow().isNull())
        addResolution(dm, uow, vxodId, values);
    commitOr(uow, kEditFailed);
}

QList<int> findSameSenderNumber(const QString &senderNumber, const QDate &senderDate)
{
    DataModule &dm = module();
    return dm.guarded([&] {
        Statement st(dm.db, kFindSameSender);
        st.setParam(QStringLiteral("P_N_ISX"), senderNumber);
        st.setParam(QStringLiteral("P_DAT_ISX"), date(senderDate));
        st.execute(dm.readTr());
        QList<int> keys;
        while (st.fetch())
            keys.append(st.value(0).toInt());
        st.close();
        return keys;
    });
}

} // namespace registration
