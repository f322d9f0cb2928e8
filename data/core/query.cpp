#include "query.h"

#include "data_module.h"
#include "fb/fb_params.h"
#include "fb/fb_statement.h"

namespace kv::data {

Query::Query(DataModule &dm, const QString &name, const QString &sql, On on) : m_dm(dm), m_name(name), m_on(on)
{
    setSql(sql);
}

Query::~Query() = default;

void Query::setSql(const QString &sql)
{
    m_sql = sql;
    m_stmt.reset();
    m_params.clear();
    m_paramNames.clear();
    for (const QString &p : fb::parseNamedParams(sql).names)
        if (!m_paramNames.contains(p))
            m_paramNames.append(p);
}

void Query::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    if (!m_paramNames.contains(key))
        throw fb::Error::client(QStringLiteral("Параметр %1 не найден в запросе %2").arg(name, m_name));
    m_params.insert(key, value);
}

QVariant Query::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

fb::Statement &Query::statement()
{
    if (!m_stmt)
        m_stmt = std::make_unique<fb::Statement>(m_dm.db, m_sql);
    return *m_stmt;
}

void Query::prepare()
{
    // Preparing needs a transaction only for reading metadata; the read one will do.
    m_dm.guarded([&] { statement().prepare(m_dm.readTr()); });
}

void Query::unprepare()
{
    m_stmt.reset();
}

void Query::runIn(bool update)
{
    fb::Transaction &tr = update ? m_dm.updateTransaction : m_dm.readTr();
    fb::Statement &st = statement();
    st.prepare(tr);
    for (const QString &p : m_paramNames)
        st.setParam(p, m_params.value(p));
    st.execute(tr);
    QStringList fields;
    for (int i = 0; i < st.columnCount(); ++i)
        fields.append(st.column(i).name.toUpper());
    std::vector<std::vector<QVariant>> rows;
    while (st.fetch()) {
        std::vector<QVariant> row(static_cast<size_t>(st.columnCount()));
        for (int i = 0; i < st.columnCount(); ++i)
            row[static_cast<size_t>(i)] = st.value(i);
        rows.push_back(std::move(row));
    }
    st.close();
    // Only a complete run replaces the output: a failed one leaves the previous values.
    m_fields = fields;
    m_rows = std::move(rows);
}

void Query::exec()
{
    if (m_on == On::Read) {
        fb::Transaction &tr = m_dm.readTransaction;
        try {
            m_dm.guarded([&] {
                runIn(false);
                tr.commitRetaining();
            });
        } catch (...) {
            if (tr.isActive()) {
                try {
                    tr.rollbackRetaining();
                } catch (const fb::Error &) {
                }
            }
            throw;
        }
        return;
    }
    // A caller that started the update transaction (several calls that stand or fall
    // together) commits it; a call of its own is a unit of work.
    if (m_dm.updateTransaction.isActive()) {
        m_dm.guarded([&] { runIn(true); });
        return;
    }
    UnitOfWork uow(m_dm);
    m_dm.guarded([&] { runIn(true); });
    uow.commit();
}

QVariant Query::value(const QString &field, int row) const
{
    return value(static_cast<int>(m_fields.indexOf(field.toUpper())), row);
}

QVariant Query::value(int field, int row) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(field)];
}

} // namespace kv::data
