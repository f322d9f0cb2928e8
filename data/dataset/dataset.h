#pragma once
// A dataset: a select statement with named parameters, the rows it fetched, a
// current row and an edit state, client-side filters and sorting, locate,
// bookmarks, master-detail links, lookup and computed fields, and the statements
// that write its changes through the update transaction.
#include "field.h"
#include "fb/fb_statement.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace kv::data {

class DataModule;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class GeneratorWhen { OnNewRecord, BeforePost };
    using LocateOptions = kv::data::LocateOptions;
    using Bookmark = qint64;
    using Filter = std::function<bool(const Dataset &, int row)>;

    Dataset(DataModule &dm, const QString &name, QObject *parent = nullptr);
    ~Dataset() override;

    DataModule &dm() const { return m_dm; }

    // ---- definition
    void setSelectSql(const QString &sql);
    const QString &selectSql() const { return m_selectSql; }
    // Writes: statements with :FIELD (new values), :OLD_FIELD (values before the
    // change) and the dataset's own parameters. Procedures are called by
    // "EXECUTE PROCEDURE NAME(:A, :B)".
    void setInsertSql(const QString &sql) { m_insertSql = sql; }
    void setUpdateSql(const QString &sql) { m_updateSql = sql; }
    void setDeleteSql(const QString &sql) { m_deleteSql = sql; }
    // Re-reads one row after it was posted (by :ID or other fields).
    void setRefreshSql(const QString &sql) { m_refreshSql = sql; }
    const QString &insertSql() const { return m_insertSql; }
    const QString &updateSql() const { return m_updateSql; }
    const QString &deleteSql() const { return m_deleteSql; }
    void setGenerator(const QString &generator, GeneratorWhen when = GeneratorWhen::OnNewRecord,
                      const QString &keyField = QStringLiteral("ID"));
    const QString &generator() const { return m_generator; }
    void setFetchAll(bool on) { m_fetchAll = on; }
    bool fetchAll() const { return m_fetchAll; }
    void setCaseInsensitiveFilters(bool on) { m_caseInsensitiveFilters = on; }
    bool caseInsensitiveFilters() const { return m_caseInsensitiveFilters; }
    void setAllowedChanges(bool insert, bool modify, bool remove);
    bool canInsert() const { return m_canInsert && !m_insertSql.isEmpty(); }
    bool canModify() const { return m_canModify && !m_updateSql.isEmpty(); }
    bool canDelete() const { return m_canDelete && !m_deleteSql.isEmpty(); }
    // Commit the update transaction after each post and delete.
    void setAutoCommit(bool on) { m_autoCommit = on; }

    // Field appearance, kept across opens (set before or after open).
    Field &fieldDef(const QString &name);
    Field &addLookupField(const QString &name, Dataset *lookup, const QString &keyField,
                          const QString &lookupKeyField, const QString &resultField, int size = 0);
    Field &addCalcField(const QString &name, FieldType type, int size,
                        std::function<QVariant(const Dataset &, int row)> compute);

    // ---- parameters
    QStringList paramNames() const;
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    bool hasParam(const QString &name) const;

    // ---- master-detail
    // The detail's parameter `param` follows `masterField` of the master's current row:
    // the detail reopens when that key changes (a closed detail opens on a key), and
    // closes without a query when the master has no current row or a null key.
    // detailField, when given, is the detail's own column that a new row fills with the key.
    void setMaster(Dataset *master, const QString &masterField = QStringLiteral("ID"),
                   const QString &param = QStringLiteral("ID"), const QString &detailField = {});
    Dataset *master() const { return m_master; }
    // While a master's details are held (nested holds count), its moves and reopens
    // leave the details as they are; when the last hold ends, each detail whose key
    // changed, or whose master was reopened meanwhile, reopens once.
    void holdDetails();
    void releaseDetails();
    bool detailsHeld() const { return m_detailHolds > 0; }
    class DetailsHold {
    public:
        explicit DetailsHold(Dataset &master) : m_master(&master) { master.holdDetails(); }
        ~DetailsHold()
        {
            if (m_master)
                m_master->releaseDetails();
        }
        DetailsHold(const DetailsHold &) = delete;
        DetailsHold &operator=(const DetailsHold &) = delete;

    private:
        QPointer<Dataset> m_master;
    };
    // Points the detail at another master for a scope and gives it its own back after.
    class MasterGuard {
    public:
        MasterGuard(Dataset &detail, Dataset *otherMaster, const QString &masterField = QStringLiteral("ID"),
                    const QString &param = QStringLiteral("ID"));
        ~MasterGuard();
        MasterGuard(const MasterGuard &) = delete;
        MasterGuard &operator=(const MasterGuard &) = delete;

    private:
        Dataset &m_detail;
        QPointer<Dataset> m_master;
        QString m_field, m_param, m_link;
    };

    // ---- open and close
    // Runs the engine's part of open() (the statement, then its first rows), which may
    // take long; by default right here. A runner may run it in another thread while it
    // shows progress and offers to stop it (Attachment::cancelOperation); the work
    // touches no Qt object, and what it throws the runner throws on.
    using WorkRunner = std::function<void(const std::function<void()> &work)>;
    void setWorkRunner(WorkRunner runner) { m_workRunner = std::move(runner); }
    void open();
    void close();
    void reopen();
    // Closes and forgets the prepared statement (its attachment is gone).
    void unprepare();
    // Re-reads the rows and goes back to the same row (by key) where it still exists.
    void refresh(const QString &keyField = QStringLiteral("ID"));
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool canFetchMore() const;
    int fetchMore(int rows = 256);
    void fetchRest();

    // ---- fields and rows
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const Field &field(int i) const { return m_fields.at(static_cast<size_t>(i)); }
    Field &field(int i) { return m_fields.at(static_cast<size_t>(i)); }
    int fieldIndex(const QString &name) const; // -1 when absent, any letter case
    const Field *findField(const QString &name) const;

    // Visible rows (after filter and sort).
    int recordCount() const { return static_cast<int>(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    // The value on a visible row (a data, lookup or computed field).
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    // Binary blobs are read when asked for.
    QByteArray blob(int row, int field) const;
    // Storage index of a visible row, for computed fields.
    int storageRow(int row) const { return m_view.at(static_cast<size_t>(row)); }
    QVariant storedValue(int storageRow, int field) const;

    // ---- current row
    int currentRow() const { return m_cur; }
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(0); }
    bool last();
    bool next();
    bool prior();
    bool eof() const { return m_view.empty() || m_cur >= recordCount() - 1; }
    // The current row's value; in edit and insert state the edited value.
    QVariant fieldValue(const QString &name) const;
    QVariant fieldValue(int field) const;

    Bookmark bookmark() const;
    // The bookmark of any visible row (0 for none), and the visible row of a bookmark (-1).
    Bookmark bookmarkOf(int row) const;
    int rowOf(Bookmark b) const;
    bool gotoBookmark(Bookmark b);
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {})
    {
        return locate(QStringList{field}, QVariantList{value}, options);
    }

    // ---- filters and sorting (local to the fetched rows)
    void setFilter(Filter f);
    void clearFilter() { setFilter({}); }
    bool filtered() const { return static_cast<bool>(m_filter); }
    // Case-sensitivity of text comparisons follows caseInsensitiveFilters().
    bool textMatches(const QString &value, const QString &pattern) const;
    void setSort(const QList<QPair<int, Qt::SortOrder>> &fields);
    const QList<QPair<int, Qt::SortOrder>> &sort() const { return m_sort; }

    // ---- changes
    void append(); // a new row at the end
    void insert(); // a new row at the current position
    void edit();
    void setFieldValue(const QString &name, const QVariant &value);
    void setFieldValue(int field, const QVariant &value);
    bool modified() const { return m_modified; }
    // Writes the new or changed row through updateTransaction; on an error the dataset
    // stays in its edit state with the values entered.
    void post();
    void cancel();
    // Deletes the current row.
    void remove();

signals:
    void stateChanged(kv::data::Dataset::State state);
    void currentChanged(int row);
    // The rows were replaced (open, close, filter, sort, refresh).
    void reset();
    void rowsFetched(int first, int last);
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void afterOpen();
    void afterPost();
    // The last hold on the details ended (see holdDetails).
    void detailsReleased();

private:
    // The stored values of one data field, one entry per stored row. Texts live as UTF-8
    // in one block per column; a cell holds where its bytes start and how many there are,
    // and becomes a QString only when it is read.
    struct Column {
        std::vector<qint64> ints; // integers, scaled fixed point, dates (julian day), timestamps (ms)
        std::vector<double> reals;
        std::vector<quint64> texts; // see textRef()
        std::vector<char> textBytes;
        std::vector<fb::BlobId> blobs;
        std::vector<quint8> nulls;

        // A reference to bytes added to textBytes: offset << 24 | length; a length of
        // 0xFFFFFF or more is written as 8 bytes before the text.
        quint64 textRef(const char *data, qsizetype size);
        QString text(size_t row) const;
        void shrink();
    };
    enum class Storage { Int, Real, Text, Blob };
    static Storage storageOf(FieldType t);
    // How a data field is taken from the fetched row buffer, worked out once per open.
    struct RowReader {
        enum Kind : quint8 { Short, Long, Int64, Float, Double, Date, Timestamp, Boolean, Varying, Char, BlobId, Other };
        Kind kind = Other;
        unsigned offset = 0, nullOffset = 0, length = 0;
    };

    void buildFields();
    void buildReaders();
    void readRow();
    void setStored(int srow, int field, const QVariant &v);
    void insertStorageRow(int at);
    void removeStorageRow(int at);
    void rebuildView(bool keepCurrent);
    void setState(State s);
    void masterMoved(bool reopened);
    void followMaster(bool force);
    int fetchRows(int rows);
    // The same without the error handler: what the engine throws passes as it is.
    int readRows(int rows);
    QVariant lookupValue(int srow, const Field &f) const;
    void bindWriteParams(fb::Statement &st, const std::vector<QVariant> &newValues, int oldStorageRow);
    std::vector<QVariant> rowValues(int srow) const;
    void startEdit(State s, int at);
    qint64 nextGeneratorValue();

    DataModule &m_dm;
    QString m_selectSql, m_insertSql, m_updateSql, m_deleteSql, m_refreshSql;
    QString m_generator, m_keyField = QStringLiteral("ID");
    GeneratorWhen m_genWhen = GeneratorWhen::OnNewRecord;
    bool m_fetchAll = true;
    WorkRunner m_workRunner;
    bool m_opening = false; // open() is reading through the runner
    bool m_caseInsensitiveFilters = false;
    bool m_canInsert = true, m_canModify = true, m_canDelete = true;
    bool m_autoCommit = true;

    std::unique_ptr<fb::Statement> m_select;
    bool m_cursorOpen = false;
    std::vector<Field> m_fields;        // data fields first, then lookup and computed
    std::vector<Field> m_fieldOverrides; // appearance set before the fields were known
    int m_dataFields = 0;
    std::vector<Column> m_columns;       // one per data field
    std::vector<RowReader> m_readers;    // one per data field
    std::vector<qint64> m_rowIds;        // bookmarks of stored rows
    qint64 m_nextRowId = 1;
    std::vector<int> m_view;             // visible rows as storage indexes
    int m_cur = -1;
    State m_state = State::Inactive;
    QHash<QString, QVariant> m_params;
    Filter m_filter;
    QList<QPair<int, Qt::SortOrder>> m_sort;

    // Edit buffer
    std::vector<QVariant> m_buffer;
    int m_editStorageRow = -1; // the row being edited; insert: where the row goes
    bool m_modified = false;

    QPointer<Dataset> m_master;
    QString m_masterField, m_masterParam, m_detailField;
    QMetaObject::Connection m_masterConn1, m_masterConn2, m_masterConn3, m_masterConn4;
    bool m_masterPending = false;  // the master moved while its details were held
    bool m_masterReopened = false; // ... and was reopened meanwhile
    int m_detailHolds = 0;
    mutable QHash<QString, QHash<QString, int>> m_lookupIndex;
};

} // namespace kv::data
