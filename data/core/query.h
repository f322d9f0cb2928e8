#pragma once
// A single-row query or a stored-procedure wrapper of the data module: one
// statement with named parameters, bound to the read or the update transaction,
// and the rows it returned.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace kv::fb {
class Statement;
}

namespace kv::data {

class DataModule;

class Query {
public:
    enum class On {
        Read,  // readTransaction: commit retaining after a run, roll back retaining after a failure
        Update // updateTransaction: a unit of work
    };

    Query(DataModule &dm, const QString &name, const QString &sql, On on);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &name() const { return m_name; }
    const QString &sql() const { return m_sql; }
    On on() const { return m_on; }
    // A statement holder whose text is set at run time; parameters set before are dropped.
    void setSql(const QString &sql);

    // Values stay until they are set again, so a caller may leave one as it was.
    QStringList paramNames() const { return m_paramNames; }
    void setParam(const QString &name, const QVariant &value); // any letter case; unknown names throw
    QVariant param(const QString &name) const;

    // Runs the statement and keeps every row it returned. Errors pass the data module's
    // handler and are thrown as DbError; the rows of the previous run then stay.
    // Update: inside a running updateTransaction the work joins it and its owner commits;
    // otherwise the run is a unit of work of its own that commits.
    void exec();
    // Prepares without running, so a wrong name fails here.
    void prepare();
    // Forgets the prepared statement (the connection was closed or lost).
    void unprepare();

    bool isEmpty() const { return m_rows.empty(); }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QStringList fieldNames() const { return m_fields; }
    // An output column of a row, by name in any letter case; invalid when absent or null.
    QVariant value(const QString &field, int row = 0) const;
    QVariant value(int field, int row = 0) const;

private:
    fb::Statement &statement();
    void runIn(bool update);

    DataModule &m_dm;
    QString m_name, m_sql;
    On m_on;
    QStringList m_paramNames;
    QHash<QString, QVariant> m_params;
    std::unique_ptr<fb::Statement> m_stmt;
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
};

} // namespace kv::data
