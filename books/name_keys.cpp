#include "name_keys.h"

#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"

using kv::data::DataModule;

namespace books {

QStringList columnValues(kv::data::Dataset *book, const QString &column)
{
    QStringList values;
    if (!book)
        return values;
    if (!book->isActive())
        book->open();
    book->fetchRest();
    values.reserve(book->recordCount());
    for (int row = 0; row < book->recordCount(); ++row)
        values << book->value(row, column).toString();
    return values;
}

namespace {
QVariant firstKey(DataModule &dm, const QString &sql, const QString &name)
{
    return dm.guarded([&] {
        kv::fb::Statement st(dm.db, sql);
        st.setParam(QStringLiteral("N"), name);
        st.execute(dm.readTr());
        const QVariant key = st.fetch() ? st.value(0) : QVariant();
        st.close();
        return key;
    });
}
} // namespace

QVariant keyByName(const QString &table, const QString &nameColumn, const QString &name)
{
    DataModule *dm = DataModule::instance();
    if (!dm || name.trimmed().isEmpty())
        return {};
    // Table and column are fixed names of this program; the name is only a parameter.
    const QString head = QStringLiteral("SELECT FIRST 1 ID FROM ") + table + QStringLiteral(" WHERE ") + nameColumn;
    QVariant key = firstKey(*dm, head + QStringLiteral(" = :N ORDER BY ID"), name);
    if (key.isNull())
        key = firstKey(*dm, head + QStringLiteral(" STARTING WITH :N ORDER BY ID"), name);
    return key;
}

QVariant keyByExactName(const QString &table, const QString &nameColumn, const QString &name)
{
    DataModule *dm = DataModule::instance();
    // A blank name would equal an empty one in the database (trailing blanks do not count).
    if (!dm || name.trimmed().isEmpty())
        return {};
    return firstKey(*dm, QStringLiteral("SELECT FIRST 1 ID FROM ") + table + QStringLiteral(" WHERE ") + nameColumn +
                             QStringLiteral(" = :N ORDER BY ID"),
                    name);
}

QString nameByKey(const QString &table, const QString &nameColumn, const QVariant &key)
{
    DataModule *dm = DataModule::instance();
    if (!dm || key.isNull())
        return {};
    return dm->guarded([&] {
        kv::fb::Statement st(dm->db, QStringLiteral("SELECT ") + nameColumn + QStringLiteral(" FROM ") + table +
                                         QStringLiteral(" WHERE ID = :ID"));
        st.setParam(QStringLiteral("ID"), key);
        st.execute(dm->readTr());
        const QString name = st.fetch() ? st.value(0).toString() : QString();
        st.close();
        return name;
    });
}

} // namespace books
