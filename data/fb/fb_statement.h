#pragma once
// A prepared statement with named parameters, typed input and output, and
// blobs streamed in segments.
#include "fb_connection.h"
#include "fb_error.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QIODevice;

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace kv::fb {

// Column and parameter types as the server describes them (SQL_* codes of ibase.h).
struct Column {
    QString name;      // alias, as the select names it
    QString field;     // underlying column
    QString relation;  // underlying table or view
    unsigned type = 0;
    int subType = 0;   // blobs: 0 binary, 1 text
    int scale = 0;     // fixed point: digits after the point, negative
    unsigned length = 0;
    unsigned charset = 0;
    bool nullable = true;
    // Output columns: where the value and its null indicator sit in the row buffer.
    unsigned offset = 0, nullOffset = 0;
    bool isText() const;
    bool isBlob() const;
    bool isTextBlob() const { return isBlob() && subType == 1; }
};

// A blob id as it travels in messages. A blob written on its own (writeBlob) goes into
// a statement as a parameter value: QVariant::fromValue(id).
struct BlobId {
    quint32 high = 0, low = 0;
    bool isNull() const { return !high && !low; }
};

// How far a streamed blob has come, in bytes; return false to stop it.
using BlobProgress = std::function<bool(qint64 done)>;

class Statement {
public:
    enum class Params {
        Named, // :NAME parameters are found and matched by name
        Raw    // the text goes to the server unchanged (scripts, PSQL blocks)
    };

    Statement(Attachment &att, const QString &sql, Params mode = Params::Named);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &sql() const { return m_sourceSql; }
    // Prepares once; later executions reuse the prepared statement.
    void prepare(Transaction &tr);
    bool isPrepared() const { return m_stmt != nullptr; }

    // Unique parameter names in order of first appearance.
    QStringList paramNames() const;
    bool hasParam(const QString &name) const;
    int paramCount() const;
    // Sets every occurrence of the named parameter; throws for an unknown name.
    void setParam(const QString &name, const QVariant &value);
    void setParam(int index, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams();

    // Executes in tr. A statement that returns rows opens a cursor (read with fetch());
    // EXECUTE PROCEDURE with outputs yields one row.
    void execute(Transaction &tr);
    bool fetch();
    void close();
    bool hasCursor() const;

    int columnCount() const;
    const Column &column(int i) const;
    int columnIndex(const QString &name) const; // -1 when absent; case-insensitive
    bool isNull(int i) const;
    // Values: integers as int/qlonglong, NUMERIC with a scale as double, DATE as QDate,
    // TIMESTAMP as QDateTime, text as QString, text blobs as QString, binary blobs as
    // QByteArray; null as an invalid QVariant.
    QVariant value(int i) const;
    QVariant value(const QString &name) const;
    BlobId blobId(int i) const;
    // The fetched row as the server wrote it (values at Column::offset, null indicators
    // as shorts at Column::nullOffset); null when there is no current row.
    const char *rowData() const { return m_rowValid ? m_outBuf.constData() : nullptr; }
    qint64 affectedRows() const;
    // isc_info_sql_stmt_* code of the prepared statement.
    unsigned type() const;
    // The server's plan of the prepared statement ("PLAN ..."; the tree form when
    // detailed); empty before prepare().
    QString plan(bool detailed = false) const;

    Attachment &attachment() const { return m_att; }

    static QByteArray readBlob(Transaction &tr, BlobId id);
    static BlobId writeBlob(Transaction &tr, const QByteArray &data, bool text);
    // Streamed in segments, never held whole: a binary blob from source (to its end),
    // and a blob into sink. False when progress stopped it (the blob written so far is
    // cancelled; the sink keeps what it got). Read and write errors of the device throw.
    static bool writeBlob(Transaction &tr, QIODevice &source, BlobId *id, const BlobProgress &progress = {});
    static bool readBlob(Transaction &tr, BlobId id, QIODevice &sink, const BlobProgress &progress = {});

private:
    void buildInput();
    void fillInput(Transaction &tr);
    QVariant decode(int i) const;

    Attachment &m_att;
    QString m_sourceSql;
    QString m_serverSql;
    QStringList m_positionNames;
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    std::vector<Column> m_inCols;
    std::vector<Column> m_outCols;
    std::vector<QVariant> m_values;
    QByteArray m_inBuf;
    QByteArray m_outBuf;
    Transaction *m_lastTr = nullptr;
    bool m_singleRowPending = false;
    bool m_rowValid = false;
};

// Next value of a generator (sequence); step 0 reads the current value.
qint64 generatorValue(Transaction &tr, const QString &generator, qint64 step = 1);

} // namespace kv::fb

Q_DECLARE_METATYPE(kv::fb::BlobId)
