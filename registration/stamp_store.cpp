#include "stamp_store.h"

#include "core/data_module.h"
#include "core/money.h"
#include "fb/fb_statement.h"

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

const QString kAdd = QStringLiteral("EXECUTE PROCEDURE ADD_MARK(:ID_REG, :ID_MARK, :SUMM, :KOL)");
const QString kSetQuantity = QStringLiteral("UPDATE MARK SET KOL = :KOL WHERE ID = :ID");
const QString kDelete = QStringLiteral("DELETE FROM MARK WHERE ID = :ID");

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

// Runs work and commits in one unit; any failure but a lost connection becomes failure.
template <class Work>
void inUnit(const QString &failure, Work &&work)
{
    DataModule &dm = module();
    UnitOfWork uow(dm);
    try {
        work(dm, uow);
        uow.commit();
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(failure);
    }
}

} // namespace

void addStamps(int idReg, const QList<int> &kinds)
{
    if (kinds.isEmpty())
        return;
    inUnit(kStampsAddFailed, [&](DataModule &dm, UnitOfWork &uow) {
        // The value is read as units and written back as its exact decimal text.
        const QString valueSql = QStringLiteral("SELECT ") + kv::data::moneyUnitsSql(QStringLiteral("SUMM")) +
                                 QStringLiteral(" FROM SP_MARK WHERE ID = :ID");
        for (int kind : kinds) {
            const auto [found, units] = dm.guarded([&] {
                Statement value(dm.db, valueSql);
                value.setParam(QStringLiteral("ID"), kind);
                value.execute(uow.tr());
                const bool f = value.fetch();
                const QVariant v = f ? value.value(0) : QVariant();
                value.close();
                return std::pair<bool, QVariant>(f, v);
            });
            if (!found)
                continue;
            Statement st(dm.db, kAdd);
            st.setParam(QStringLiteral("ID_REG"), idReg);
            st.setParam(QStringLiteral("ID_MARK"), kind);
            st.setParam(QStringLiteral("SUMM"),
                        units.isNull() ? QVariant() : QVariant(kv::data::moneyParam(units.toLongLong())));
            st.setParam(QStringLiteral("KOL"), 1);
            uow.exec(st);
        }
    });
}

void deleteStamps(const QList<int> &rowKeys)
{
    if (rowKeys.isEmpty())
        return;
    inUnit(kStampsDeleteFailed, [&](DataModule &dm, UnitOfWork &uow) {
        for (int key : rowKeys) {
            Statement st(dm.db, kDelete);
            st.setParam(QStringLiteral("ID"), key);
            uow.exec(st);
        }
    });
}

int stampQuantity(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > kMaxStampQuantity)
        throw kv::fb::Error::client(QStringLiteral("«") + text.trimmed() +
                                    QStringLiteral("» не является правильным количеством марок (целое число от 1 до ") +
                                    QString::number(kMaxStampQuantity) + QStringLiteral(")."));
    return n;
}

void setStampQuantity(int rowKey, int quantity)
{
    inUnit(kStampQuantityFailed, [&](DataModule &dm, UnitOfWork &uow) {
        Statement st(dm.db, kSetQuantity);
        st.setParam(QStringLiteral("KOL"), quantity);
        st.setParam(QStringLiteral("ID"), rowKey);
        uow.exec(st);
    });
}

qint64 stampsTotal(int idReg)
{
    DataModule &dm = module();
    return dm.guarded([&] {
        Statement st(dm.db, QStringLiteral("SELECT COALESCE(KOL, 1), ") +
                                kv::data::moneyUnitsSql(QStringLiteral("COALESCE(SUMM, 0)")) +
                                QStringLiteral(" FROM MARK WHERE ID_REG = :ID"));
        st.setParam(QStringLiteral("ID"), idReg);
        st.execute(dm.readTr());
        qint64 total = 0;
        bool overflow = false;
        while (st.fetch()) {
            qint64 line = 0;
            overflow = overflow || __builtin_mul_overflow(st.value(0).toLongLong(), st.value(1).toLongLong(), &line) ||
                       __builtin_add_overflow(total, line, &total);
        }
        st.close();
        if (overflow)
            throw kv::fb::Error::client(QStringLiteral("Сумма марок документа слишком велика."));
        return total;
    });
}

} // namespace registration
