#include "dataset.h"

#include "core/data_module.h"
#include "fb/fb_params.h"

#include <ibase.h>

#include <QDateTime>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::data {

namespace {

FieldType typeOf(const fb::Column &c)
{
    switch (c.type) {
    case SQL_SHORT: return c.scale ? FieldType::ftBCD : FieldType::ftSmallint;
    case SQL_LONG: return c.scale ? FieldType::ftBCD : FieldType::ftInteger;
    case SQL_INT64: return c.scale ? FieldType::ftBCD : FieldType::ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::ftFloat;
    case SQL_TYPE_DATE: return FieldType::ftDate;
    case SQL_TIMESTAMP: return FieldType::ftDateTime;
    case SQL_TYPE_TIME: return FieldType::ftTime;
    case SQL_TEXT:
    case SQL_VARYING: return FieldType::ftString;
    case SQL_BLOB: return c.subType == 1 ? FieldType::ftMemo : FieldType::ftBlob;
    case SQL_BOOLEAN: return FieldType::ftBoolean;
    default: return FieldType::ftUnknown;
    }
}

qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

const QDate kEpoch(1970, 1, 1);
// Firebird counts days from 17 November 1858 and times of day in 1/10000 s.
constexpr qint64 kFbEpochJulianDay = 2400001;
constexpr qint64 kFbEpochToUnixDays = 40587;
constexpr quint64 kLongText = 0xFFFFFF;

template <typename T> T readAt(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString) {
        const int c = QString::localeAwareCompare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
}

} // namespace

Dataset::Dataset(DataModule &dm, const QString &name, QObject *parent) : QObject(parent), m_dm(dm)
{
    setObjectName(name);
}

Dataset::~Dataset()
{
    m_select.reset();
}

Dataset::Storage Dataset::storageOf(FieldType t)
{
    switch (t) {
    case FieldType::ftFloat: return Storage::Real;
    case FieldType::ftString:
    case FieldType::ftMemo:
    case FieldType::ftTime:
    case FieldType::ftUnknown: return Storage::Text;
    case FieldType::ftBlob: return Storage::Blob;
    default: return Storage::Int;
    }
}

quint64 Dataset::Column::textRef(const char *data, qsizetype size)
{
    const auto offset = static_cast<quint64>(textBytes.size());
    const auto n = static_cast<quint64>(size);
    if (n >= kLongText) {
        const qint64 len = size;
        const char *p = reinterpret_cast<const char *>(&len);
        textBytes.insert(textBytes.end(), p, p + sizeof len);
    }
    textBytes.insert(textBytes.end(), data, data + size);
    return offset << 24 | std::min(n, kLongText);
}

QString Dataset::Column::text(size_t row) const
{
    const quint64 ref = texts[row];
    quint64 offset = ref >> 24;
    qint64 n = static_cast<qint64>(ref & kLongText);
    if (n == static_cast<qint64>(kLongText)) {
        n = readAt<qint64>(textBytes.data() + offset);
        offset += sizeof(qint64);
    }
    return QString::fromUtf8(textBytes.data() + offset, n);
}

void Dataset::Column::shrink()
{
    ints.shrink_to_fit();
    reals.shrink_to_fit();
    texts.shrink_to_fit();
    textBytes.shrink_to_fit();
    blobs.shrink_to_fit();
    nulls.shrink_to_fit();
}

void Dataset::setSelectSql(const QString &sql)
{
    if (sql == m_selectSql)
        return;
    const QHash<QString, QVariant> keep = m_params;
    close();
    m_selectSql = sql;
    m_select.reset();
    m_params.clear();
    for (const QString &p : fb::parseNamedParams(sql).names)
        m_params.insert(p, keep.value(p));
}

void Dataset::setGenerator(const QString &generator, GeneratorWhen when, const QString &keyField)
{
    m_generator = generator;
    m_genWhen = when;
    m_keyField = keyField.toUpper();
}

void Dataset::setAllowedChanges(bool insert, bool modify, bool remove)
{
    m_canInsert = insert;
    m_canModify = modify;
    m_canDelete = remove;
}

Field &Dataset::fieldDef(const QString &name)
{
    for (Field &f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    for (Field &f : m_fieldOverrides)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    Field f;
    f.name = name.toUpper();
    m_fieldOverrides.push_back(f);
    return m_fieldOverrides.back();
}

Field &Dataset::addLookupField(const QString &name, Dataset *lookup, const QString &keyField,
                               const QString &lookupKeyField, const QString &resultField, int size)
{
    Field f;
    f.name = name;
    f.kind = Field::Kind::Lookup;
    f.type = FieldType::ftString;
    f.size = size;
    f.lookupDataset = lookup;
    f.keyField = keyField;
    f.lookupKeyField = lookupKeyField;
    f.lookupResultField = resultField;
    auto drop = [this] { m_lookupIndex.clear(); };
    connect(lookup, &Dataset::reset, this, drop);
    connect(lookup, &Dataset::rowChanged, this, drop);
    connect(lookup, &Dataset::rowInserted, this, drop);
    connect(lookup, &Dataset::rowRemoved, this, drop);
    m_fieldOverrides.push_back(f);
    if (!m_fields.empty())
        m_fields.push_back(f);
    return fieldDef(name);
}

Field &Dataset::addCalcField(const QString &name, FieldType type, int size,
                             std::function<QVariant(const Dataset &, int)> compute)
{
    Field f;
    f.name = name;
    f.kind = Field::Kind::Calculated;
    f.type = type;
    f.size = size;
    f.compute = std::move(compute);
    m_fieldOverrides.push_back(f);
    if (!m_fields.empty())
        m_fields.push_back(f);
    return fieldDef(name);
}

QStringList Dataset::paramNames() const
{
    QStringList r;
    for (const QString &p : fb::parseNamedParams(m_selectSql).names)
        if (!r.contains(p))
            r.append(p);
    return r;
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

bool Dataset::hasParam(const QString &name) const
{
    return m_params.contains(name.toUpper());
}

// ---------------------------------------------------------------------------
// master-detail

void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &param,
                        const QString &detailField)
{
    m_detailField = detailField;
    disconnect(m_masterConn1);
    disconnect(m_masterConn2);
    disconnect(m_masterConn3);
    disconnect(m_masterConn4);
    m_master = master;
    m_masterField = masterField;
    m_masterParam = param.toUpper();
    m_masterPending = m_masterReopened = false;
    if (master) {
        m_masterConn1 = connect(master, &Dataset::currentChanged, this, [this] { masterMoved(false); });
        m_masterConn2 = connect(master, &Dataset::reset, this, [this] { masterMoved(false); });
        m_masterConn3 = connect(master, &Dataset::afterOpen, this, [this] { masterMoved(true); });
        m_masterConn4 = connect(master, &Dataset::detailsReleased, this, [this] {
            if (!m_masterPending)
                return;
            const bool reopened = m_masterReopened;
            m_masterPending = m_masterReopened = false;
            followMaster(reopened);
        });
    }
}

void Dataset::holdDetails()
{
    ++m_detailHolds;
}

void Dataset::releaseDetails()
{
    if (m_detailHolds > 0 && --m_detailHolds == 0)
        emit detailsReleased();
}

void Dataset::masterMoved(bool reopened)
{
    if (!m_master)
        return;
    if (m_master->detailsHeld()) {
        m_masterPending = true;
        m_masterReopened = m_masterReopened || reopened;
        return;
    }
    followMaster(false);
}

void Dataset::followMaster(bool force)
{
    if (!m_master)
        return;
    QVariant key;
    if (m_master->isActive() && m_master->currentRow() >= 0)
        key = m_master->fieldValue(m_masterField);
    if (!key.isValid() || key.isNull()) {
        // No master row: nothing to show, and no query to ask for it.
        setParam(m_masterParam, QVariant());
        if (m_state == State::Edit || m_state == State::Insert)
            cancel();
        close();
        return;
    }
    if (!force && isActive() && m_params.value(m_masterParam) == key)
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    setParam(m_masterParam, key);
    // A detail follows its master even when it was closed.
    try {
        reopen();
    } catch (const std::exception &e) {
        close();
        DataModule::showError(e);
    }
}

Dataset::MasterGuard::MasterGuard(Dataset &detail, Dataset *otherMaster, const QString &masterField,
                                  const QString &param)
    : m_detail(detail), m_master(detail.m_master), m_field(detail.m_masterField), m_param(detail.m_masterParam),
      m_link(detail.m_detailField)
{
    detail.setMaster(otherMaster, masterField, param, detail.m_detailField);
    detail.followMaster(false);
}

Dataset::MasterGuard::~MasterGuard()
{
    m_detail.setMaster(m_master, m_field, m_param, m_link);
    try {
        m_detail.followMaster(false);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// open and close

void Dataset::buildFields()
{
    // What was set on the fields of the last open is the appearance to keep.
    if (!m_fields.empty())
        m_fieldOverrides = m_fields;
    std::vector<Field> fields;
    if (m_select) {
        for (int i = 0; i < m_select->columnCount(); ++i) {
            const fb::Column &c = m_select->column(i);
            Field f;
            f.name = c.name.toUpper();
            f.type = typeOf(c);
            f.scale = -c.scale;
            f.size = c.isText() ? static_cast<int>(c.length) / (c.charset == 4 ? 4 : 1) : 0;
            if (f.type == FieldType::ftDate)
                f.displayFormat = QString();
            if (f.type == FieldType::ftBCD && f.scale == 2)
                f.editFormat = QStringLiteral("0.00");
            fields.push_back(f);
        }
    }
    m_dataFields = static_cast<int>(fields.size());
    // Appearance set by name, and the lookup and computed fields.
    for (const Field &o : m_fieldOverrides) {
        auto it = std::find_if(fields.begin(), fields.end(),
                               [&](const Field &f) { return f.name.compare(o.name, Qt::CaseInsensitive) == 0; });
        if (o.kind != Field::Kind::Data) {
            if (it == fields.end())
                fields.push_back(o);
            continue;
        }
        if (it == fields.end())
            continue;
        if (!o.displayLabel.isEmpty())
            it->displayLabel = o.displayLabel;
        if (o.displayWidth)
            it->displayWidth = o.displayWidth;
        it->visible = o.visible;
        if (!o.displayFormat.isEmpty())
            it->displayFormat = o.displayFormat;
        if (!o.editFormat.isEmpty())
            it->editFormat = o.editFormat;
    }
    // Keep the overrides as the place where appearance lives from now on.
    m_fields = std::move(fields);
    m_fieldOverrides.clear();
    for (const Field &f : m_fields)
        m_fieldOverrides.push_back(f);
    m_lookupIndex.clear();
}

void Dataset::open()
{
    if (isActive())
        return;
    // The engine's work runs through the runner, if any, and its errors meet the
    // application's handler here on this thread; a stopped statement passes as it is.
    const auto run = [this](const std::function<void()> &work) {
        try {
            if (m_workRunner) {
                // The runner keeps this thread's events going while the work reads into
                // the storage: a view asking for more rows meanwhile gets none.
                m_opening = true;
                const auto opened = qScopeGuard([this] { m_opening = false; });
                m_workRunner(work);
            } else {
                work();
            }
        } catch (const DbError &) {
            throw;
        } catch (const fb::Error &e) {
            if (e.cancelled())
                throw;
            throw m_dm.handleError(e);
        }
    };
    fb::Transaction &tr = m_dm.guarded([&]() -> fb::Transaction & {
        if (!m_select)
            m_select = std::make_unique<fb::Statement>(m_dm.db, m_selectSql);
        return m_dm.readTr();
    });
    run([&] {
        for (const QString &p : m_select->paramNames())
            m_select->setParam(p, m_params.value(p));
        m_select->execute(tr);
        m_cursorOpen = true;
    });
    buildFields();
    buildReaders();
    m_columns.assign(static_cast<size_t>(m_dataFields), Column());
    m_rowIds.clear();
    m_view.clear();
    m_cur = -1;
    setState(State::Browse);
    // The rows are read first and announced once, as one reset.
    run([&] {
        if (m_fetchAll) {
            while (m_cursorOpen)
                readRows(4096);
        } else {
            readRows(256);
        }
    });
    rebuildView(false);
    if (!m_view.empty())
        m_cur = 0;
    emit reset();
    emit afterOpen();
    emit currentChanged(m_cur);
}

void Dataset::close()
{
    if (!isActive())
        return;
    if (m_select && m_cursorOpen) {
        try {
            m_select->close();
        } catch (const fb::Error &) {
        }
    }
    m_cursorOpen = false;
    m_columns.clear();
    m_columns.shrink_to_fit();
    m_rowIds.clear();
    m_rowIds.shrink_to_fit();
    m_view.shrink_to_fit();
    m_view.clear();
    m_buffer.clear();
    m_cur = -1;
    m_lookupIndex.clear();
    setState(State::Inactive);
    emit reset();
    emit currentChanged(-1);
}

void Dataset::unprepare()
{
    m_cursorOpen = false;
    close();
    m_select.reset();
}

void Dataset::reopen()
{
    close();
    open();
}

void Dataset::refresh(const QString &keyField)
{
    const QVariant key = isActive() && m_cur >= 0 ? fieldValue(keyField) : QVariant();
    // The details follow the row found, not the rows passed on the way to it.
    DetailsHold hold(*this);
    reopen();
    if (key.isValid())
        locate(keyField, key);
}

bool Dataset::canFetchMore() const
{
    return m_cursorOpen && !m_opening;
}

int Dataset::fetchRows(int rows)
{
    if (m_opening)
        return 0;
    return m_dm.guarded([&] { return readRows(rows); });
}

int Dataset::readRows(int rows)
{
    if (!m_cursorOpen)
        return 0;
    int n = 0;
    while (n < rows) {
        if (!m_select->fetch()) {
            m_cursorOpen = false;
            // Every row is in: the storage gives back what it reserved for more.
            for (Column &col : m_columns)
                col.shrink();
            m_rowIds.shrink_to_fit();
            break;
        }
        readRow();
        ++n;
    }
    return n;
}

int Dataset::fetchMore(int rows)
{
    if (!m_cursorOpen || m_opening)
        return 0;
    const int first = static_cast<int>(m_rowIds.size());
    const int n = fetchRows(rows);
    if (n > 0 && !m_view.empty() && !m_filter && m_sort.isEmpty()) {
        for (int i = first; i < first + n; ++i)
            m_view.push_back(i);
        emit rowsFetched(static_cast<int>(m_view.size()) - n, static_cast<int>(m_view.size()) - 1);
    } else if (n > 0) {
        rebuildView(true);
        emit reset();
    }
    return n;
}

void Dataset::fetchRest()
{
    while (m_cursorOpen)
        fetchMore(4096);
}

void Dataset::buildReaders()
{
    m_readers.assign(static_cast<size_t>(m_dataFields), RowReader());
    for (int i = 0; i < m_dataFields; ++i) {
        const fb::Column &c = m_select->column(i);
        const FieldType t = m_fields[static_cast<size_t>(i)].type;
        RowReader &r = m_readers[static_cast<size_t>(i)];
        r.offset = c.offset;
        r.nullOffset = c.nullOffset;
        r.length = c.length;
        const bool octets = c.charset == 1;
        switch (c.type) {
        case SQL_SHORT: r.kind = RowReader::Short; break;
        case SQL_LONG: r.kind = RowReader::Long; break;
        case SQL_INT64: r.kind = RowReader::Int64; break;
        case SQL_FLOAT: r.kind = RowReader::Float; break;
        case SQL_DOUBLE: r.kind = RowReader::Double; break;
        case SQL_TYPE_DATE: r.kind = RowReader::Date; break;
        case SQL_TIMESTAMP: r.kind = RowReader::Timestamp; break;
        case SQL_BOOLEAN: r.kind = RowReader::Boolean; break;
        case SQL_VARYING: r.kind = octets ? RowReader::Other : RowReader::Varying; break;
        case SQL_TEXT: r.kind = octets ? RowReader::Other : RowReader::Char; break;
        case SQL_BLOB: r.kind = t == FieldType::ftBlob ? RowReader::BlobId : RowReader::Other; break;
        default: r.kind = RowReader::Other; break;
        }
        // Integers of a field taken for another type go the general way.
        if ((r.kind == RowReader::Short || r.kind == RowReader::Long || r.kind == RowReader::Int64) &&
            storageOf(t) != Storage::Int)
            r.kind = RowReader::Other;
    }
}

void Dataset::readRow()
{
    // Straight from the row buffer into the columns, by offsets worked out once per open.
    const char *row = m_select->rowData();
    for (int i = 0; i < m_dataFields; ++i) {
        Column &col = m_columns[static_cast<size_t>(i)];
        const RowReader &rd = m_readers[static_cast<size_t>(i)];
        const bool null = readAt<short>(row + rd.nullOffset) != 0;
        col.nulls.push_back(null ? 1 : 0);
        const char *p = row + rd.offset;
        switch (rd.kind) {
        case RowReader::Short: col.ints.push_back(null ? 0 : readAt<qint16>(p)); continue;
        case RowReader::Long: col.ints.push_back(null ? 0 : readAt<qint32>(p)); continue;
        case RowReader::Int64: col.ints.push_back(null ? 0 : readAt<qint64>(p)); continue;
        case RowReader::Float: col.reals.push_back(null ? 0.0 : double(readAt<float>(p))); continue;
        case RowReader::Double: col.reals.push_back(null ? 0.0 : readAt<double>(p)); continue;
        case RowReader::Date: col.ints.push_back(null ? 0 : readAt<ISC_DATE>(p) + kFbEpochJulianDay); continue;
        case RowReader::Timestamp: {
            qint64 ms = 0;
            if (!null) {
                const auto ts = readAt<ISC_TIMESTAMP>(p);
                ms = (qint64(ts.timestamp_date) - kFbEpochToUnixDays) * 86400000LL + qint64(ts.timestamp_time / 10);
            }
            col.ints.push_back(ms);
            continue;
        }
        case RowReader::Boolean: col.ints.push_back(null ? 0 : (readAt<FB_BOOLEAN>(p) != 0 ? 1 : 0)); continue;
        case RowReader::Varying:
            col.texts.push_back(null ? 0 : col.textRef(p + sizeof(quint16), readAt<quint16>(p)));
            continue;
        case RowReader::Char: {
            qsizetype n = rd.length;
            while (n > 0 && p[n - 1] == ' ')
                --n;
            col.texts.push_back(null ? 0 : col.textRef(p, n));
            continue;
        }
        case RowReader::BlobId: col.blobs.push_back(m_select->blobId(i)); continue;
        case RowReader::Other: break;
        }
        const Field &f = m_fields[static_cast<size_t>(i)];
        switch (storageOf(f.type)) {
        case Storage::Int: {
            qint64 x = 0;
            if (!null) {
                const QVariant v = m_select->value(i);
                if (f.type == FieldType::ftDate)
                    x = v.toDate().toJulianDay();
                else if (f.type == FieldType::ftDateTime)
                    x = kEpoch.daysTo(v.toDateTime().date()) * 86400000LL + v.toDateTime().time().msecsSinceStartOfDay();
                else if (f.type == FieldType::ftBCD)
                    x = std::llround(v.toDouble() * double(pow10(f.scale)));
                else if (f.type == FieldType::ftBoolean)
                    x = v.toBool() ? 1 : 0;
                else
                    x = v.toLongLong();
            }
            col.ints.push_back(x);
            break;
        }
        case Storage::Real:
            col.reals.push_back(null ? 0.0 : m_select->value(i).toDouble());
            break;
        case Storage::Text: {
            const QByteArray utf8 = null ? QByteArray() : m_select->value(i).toString().toUtf8();
            col.texts.push_back(null ? 0 : col.textRef(utf8.constData(), utf8.size()));
            break;
        }
        case Storage::Blob:
            col.blobs.push_back(m_select->blobId(i));
            break;
        }
    }
    m_rowIds.push_back(m_nextRowId++);
}

QVariant Dataset::storedValue(int srow, int fi) const
{
    const Field &f = m_fields.at(static_cast<size_t>(fi));
    if (f.kind == Field::Kind::Lookup)
        return lookupValue(srow, f);
    if (f.kind == Field::Kind::Calculated)
        return f.compute ? f.compute(*this, srow) : QVariant();
    const Column &col = m_columns.at(static_cast<size_t>(fi));
    const auto r = static_cast<size_t>(srow);
    if (col.nulls.at(r))
        return QVariant();
    switch (f.type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger: return static_cast<int>(col.ints[r]);
    case FieldType::ftLargeint: return static_cast<qlonglong>(col.ints[r]);
    case FieldType::ftBCD: return double(col.ints[r]) / double(pow10(f.scale));
    case FieldType::ftBoolean: return col.ints[r] != 0;
    case FieldType::ftDate: return QDate::fromJulianDay(col.ints[r]);
    case FieldType::ftDateTime: {
        const qint64 ms = col.ints[r];
        const qint64 days = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
        return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms - days * 86400000LL)));
    }
    case FieldType::ftFloat: return col.reals[r];
    case FieldType::ftBlob: return QVariant::fromValue(col.blobs[r].isNull() ? 0 : 1);
    default: return col.text(r);
    }
}

QVariant Dataset::lookupValue(int srow, const Field &f) const
{
    Dataset *ld = f.lookupDataset;
    if (!ld || !ld->isActive())
        return QVariant();
    const int keyIdx = fieldIndex(f.keyField);
    if (keyIdx < 0)
        return QVariant();
    const QVariant key = storedValue(srow, keyIdx);
    if (!key.isValid() || key.isNull())
        return QVariant();
    const int lkIdx = ld->fieldIndex(f.lookupKeyField);
    const int lrIdx = ld->fieldIndex(f.lookupResultField);
    if (lkIdx < 0 || lrIdx < 0)
        return QVariant();
    auto &index = m_lookupIndex[f.name];
    if (index.isEmpty()) {
        for (size_t r = 0; r < ld->m_rowIds.size(); ++r) {
            const QVariant k = ld->storedValue(static_cast<int>(r), lkIdx);
            if (k.isValid() && !index.contains(k.toString()))
                index.insert(k.toString(), static_cast<int>(r));
        }
    }
    const auto it = index.constFind(key.toString());
    if (it == index.constEnd())
        return QVariant();
    return ld->storedValue(*it, lrIdx);
}

int Dataset::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

const Field *Dataset::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &m_fields[static_cast<size_t>(i)];
}

QVariant Dataset::value(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        return QVariant();
    if (row == m_cur && (m_state == State::Edit || m_state == State::Insert) && field < m_dataFields)
        return m_buffer.at(static_cast<size_t>(field));
    return storedValue(m_view[static_cast<size_t>(row)], field);
}

QVariant Dataset::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QByteArray Dataset::blob(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= m_dataFields)
        return {};
    if (row == m_cur && (m_state == State::Edit || m_state == State::Insert)) {
        const QVariant &b = m_buffer.at(static_cast<size_t>(field));
        if (b.metaType().id() == QMetaType::QByteArray)
            return b.toByteArray();
    }
    const Column &col = m_columns.at(static_cast<size_t>(field));
    const auto r = static_cast<size_t>(m_view[static_cast<size_t>(row)]);
    if (r >= col.blobs.size() || col.blobs[r].isNull())
        return {};
    return m_dm.guarded([&] { return fb::Statement::readBlob(m_dm.readTr(), col.blobs[r]); });
}

// ---------------------------------------------------------------------------
// current row

bool Dataset::setCurrentRow(int row)
{
    if (row < 0 || row >= recordCount())
        return false;
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (row == m_cur)
        return true;
    m_cur = row;
    emit currentChanged(m_cur);
    return true;
}

bool Dataset::last()
{
    fetchRest();
    return setCurrentRow(recordCount() - 1);
}

bool Dataset::next()
{
    if (m_cur + 1 >= recordCount() && canFetchMore())
        fetchMore();
    return setCurrentRow(m_cur + 1);
}

bool Dataset::prior() { return setCurrentRow(m_cur - 1); }

QVariant Dataset::fieldValue(const QString &name) const
{
    return fieldValue(fieldIndex(name));
}

QVariant Dataset::fieldValue(int field) const
{
    if (field < 0)
        return QVariant();
    if ((m_state == State::Edit || m_state == State::Insert) && field < m_dataFields)
        return m_buffer.at(static_cast<size_t>(field));
    return value(m_cur, field);
}

Dataset::Bookmark Dataset::bookmark() const
{
    if (m_cur < 0)
        return 0;
    return m_rowIds[static_cast<size_t>(m_view[static_cast<size_t>(m_cur)])];
}

Dataset::Bookmark Dataset::bookmarkOf(int row) const
{
    if (row < 0 || row >= recordCount())
        return 0;
    return m_rowIds[static_cast<size_t>(m_view[static_cast<size_t>(row)])];
}

int Dataset::rowOf(Bookmark b) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_rowIds[static_cast<size_t>(m_view[i])] == b)
            return static_cast<int>(i);
    return -1;
}

bool Dataset::gotoBookmark(Bookmark b)
{
    const int row = rowOf(b);
    return row >= 0 && setCurrentRow(row);
}

bool Dataset::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    if (!isActive() || fields.size() != values.size())
        return false;
    fetchRest();
    std::vector<int> idx;
    for (const QString &f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            return false;
        idx.push_back(i);
    }
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < recordCount(); ++row) {
        bool all = true;
        for (size_t k = 0; k < idx.size() && all; ++k) {
            const QVariant v = storedValue(m_view[static_cast<size_t>(row)], idx[k]);
            const QVariant &want = values[static_cast<qsizetype>(k)];
            if (!want.isValid() || want.isNull()) {
                all = !v.isValid() || v.isNull();
            } else if (!v.isValid() || v.isNull()) {
                all = false;
            } else if (v.metaType().id() == QMetaType::QString || options.partialKey || options.caseInsensitive) {
                const QString s = v.toString(), w = want.toString();
                all = options.partialKey ? s.startsWith(w, cs) : s.compare(w, cs) == 0;
            } else {
                all = compareValues(v, want) == 0;
            }
        }
        if (all)
            return setCurrentRow(row);
    }
    return false;
}

// ---------------------------------------------------------------------------
// filters and sort

bool Dataset::textMatches(const QString &value, const QString &pattern) const
{
    return value.contains(pattern, m_caseInsensitiveFilters ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

void Dataset::setFilter(Filter f)
{
    m_filter = std::move(f);
    if (!isActive())
        return;
    rebuildView(true);
    emit reset();
    emit currentChanged(m_cur);
}

void Dataset::setSort(const QList<QPair<int, Qt::SortOrder>> &fields)
{
    m_sort = fields;
    if (!isActive())
        return;
    rebuildView(true);
    emit reset();
    emit currentChanged(m_cur);
}

void Dataset::rebuildView(bool keepCurrent)
{
    const Bookmark keep = keepCurrent ? bookmark() : 0;
    m_view.clear();
    const int n = static_cast<int>(m_rowIds.size());
    m_view.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        if (!m_filter || m_filter(*this, r))
            m_view.push_back(r);
    if (!m_sort.isEmpty()) {
        // Each sort value is read once per row, not once per comparison.
        std::vector<std::vector<QVariant>> keys(static_cast<size_t>(m_sort.size()));
        for (qsizetype k = 0; k < m_sort.size(); ++k) {
            std::vector<QVariant> &column = keys[static_cast<size_t>(k)];
            column.resize(static_cast<size_t>(n));
            for (const int r : m_view)
                column[static_cast<size_t>(r)] = storedValue(r, m_sort[k].first);
        }
        std::stable_sort(m_view.begin(), m_view.end(), [this, &keys](int a, int b) {
            for (qsizetype k = 0; k < m_sort.size(); ++k) {
                const std::vector<QVariant> &column = keys[static_cast<size_t>(k)];
                const int c = compareValues(column[static_cast<size_t>(a)], column[static_cast<size_t>(b)]);
                if (c != 0)
                    return m_sort[k].second == Qt::AscendingOrder ? c < 0 : c > 0;
            }
            return false;
        });
    }
    m_cur = m_view.empty() ? -1 : 0;
    if (keep) {
        for (size_t i = 0; i < m_view.size(); ++i)
            if (m_rowIds[static_cast<size_t>(m_view[i])] == keep) {
                m_cur = static_cast<int>(i);
                break;
            }
    }
}

// ---------------------------------------------------------------------------
// changes

void Dataset::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateChanged(s);
}

qint64 Dataset::nextGeneratorValue()
{
    return m_dm.guarded([&] { return fb::generatorValue(m_dm.readTr(), m_generator); });
}

std::vector<QVariant> Dataset::rowValues(int srow) const
{
    std::vector<QVariant> v(static_cast<size_t>(m_dataFields));
    if (srow >= 0)
        for (int i = 0; i < m_dataFields; ++i)
            v[static_cast<size_t>(i)] = storedValue(srow, i);
    return v;
}

void Dataset::startEdit(State s, int at)
{
    if (!isActive())
        throw fb::Error::client(QStringLiteral("Набор данных %1 закрыт").arg(objectName()));
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (s == State::Insert && !canInsert())
        throw fb::Error::client(QStringLiteral("Добавление записей в %1 не разрешено").arg(objectName()));
    m_modified = false;
    if (s == State::Insert) {
        m_buffer = rowValues(-1);
        // Give the new row the master's key in its link column.
        if (m_master && !m_detailField.isEmpty()) {
            const int fi = fieldIndex(m_detailField);
            if (fi >= 0 && fi < m_dataFields)
                m_buffer[static_cast<size_t>(fi)] = m_params.value(m_masterParam);
        }
        if (!m_generator.isEmpty() && m_genWhen == GeneratorWhen::OnNewRecord) {
            const int ki = fieldIndex(m_keyField);
            if (ki >= 0 && ki < m_dataFields)
                m_buffer[static_cast<size_t>(ki)] = nextGeneratorValue();
        }
        // The new row is shown at its place at once.
        insertStorageRow(static_cast<int>(m_rowIds.size()));
        const int srow = static_cast<int>(m_rowIds.size()) - 1;
        const int vpos = std::clamp(at, 0, recordCount());
        m_view.insert(m_view.begin() + vpos, srow);
        m_cur = vpos;
        m_editStorageRow = srow;
        setState(State::Insert);
        emit rowInserted(vpos);
        emit currentChanged(m_cur);
    } else {
        if (m_cur < 0)
            throw fb::Error::client(QStringLiteral("Нет текущей записи"));
        if (!canModify())
            throw fb::Error::client(QStringLiteral("Изменение записей в %1 не разрешено").arg(objectName()));
        m_editStorageRow = m_view[static_cast<size_t>(m_cur)];
        m_buffer = rowValues(m_editStorageRow);
        setState(State::Edit);
    }
}

void Dataset::append() { startEdit(State::Insert, recordCount()); }

void Dataset::insert() { startEdit(State::Insert, m_cur < 0 ? 0 : m_cur); }

void Dataset::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    startEdit(State::Edit, m_cur);
}

void Dataset::setFieldValue(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw fb::Error::client(QStringLiteral("Поле %1 не найдено в %2").arg(name, objectName()));
    setFieldValue(i, value);
}

void Dataset::setFieldValue(int field, const QVariant &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        edit();
    if (field < 0 || field >= m_dataFields)
        throw fb::Error::client(QStringLiteral("Поле только для чтения"));
    m_buffer[static_cast<size_t>(field)] = value;
    m_modified = true;
    emit rowChanged(m_cur);
}

void Dataset::bindWriteParams(fb::Statement &st, const std::vector<QVariant> &newValues, int oldStorageRow)
{
    for (const QString &p : st.paramNames()) {
        QVariant v;
        if (p.startsWith(QLatin1String("OLD_"))) {
            const int fi = fieldIndex(p.mid(4));
            if (fi >= 0 && fi < m_dataFields && oldStorageRow >= 0)
                v = storedValue(oldStorageRow, fi);
            else if (fi >= 0 && fi < m_dataFields)
                v = newValues[static_cast<size_t>(fi)];
        } else {
            const int fi = fieldIndex(p);
            if (fi >= 0 && fi < m_dataFields)
                v = newValues[static_cast<size_t>(fi)];
            else
                v = m_params.value(p);
        }
        // Binary contents not touched keep their stored bytes.
        if (const int fi = fieldIndex(p); fi >= 0 && fi < m_dataFields && m_fields[static_cast<size_t>(fi)].type == FieldType::ftBlob &&
                                           v.metaType().id() != QMetaType::QByteArray && oldStorageRow >= 0) {
            const Column &col = m_columns[static_cast<size_t>(fi)];
            v = m_dm.guarded([&] {
                return fb::Statement::readBlob(m_dm.readTr(), col.blobs[static_cast<size_t>(oldStorageRow)]);
            });
        }
        st.setParam(p, v);
    }
}

void Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool inserting = m_state == State::Insert;
    if (inserting && !m_generator.isEmpty() && m_genWhen == GeneratorWhen::BeforePost) {
        const int ki = fieldIndex(m_keyField);
        if (ki >= 0 && ki < m_dataFields && m_buffer[static_cast<size_t>(ki)].isNull())
            m_buffer[static_cast<size_t>(ki)] = nextGeneratorValue();
    }
    const QString &sql = inserting ? m_insertSql : m_updateSql;
    if (sql.isEmpty())
        throw fb::Error::client(QStringLiteral("Запись в %1 не предусмотрена").arg(objectName()));
    const int srow = m_editStorageRow;
    {
        UnitOfWork uow(m_dm);
        fb::Statement st(m_dm.db, sql);
        bindWriteParams(st, m_buffer, inserting ? -1 : srow);
        uow.exec(st);
        if (m_autoCommit)
            uow.commit();
        else
            uow.keepOpen();
    }
    // The row now holds what was written; a refresh statement brings server-side values.
    for (int i = 0; i < m_dataFields; ++i)
        setStored(srow, i, m_buffer[static_cast<size_t>(i)]);
    if (!m_refreshSql.isEmpty()) {
        m_dm.guarded([&] {
            fb::Statement rs(m_dm.db, m_refreshSql);
            bindWriteParams(rs, m_buffer, -1);
            rs.execute(m_dm.readTr());
            if (rs.fetch()) {
                for (int c = 0; c < rs.columnCount(); ++c) {
                    const int fi = fieldIndex(rs.column(c).name);
                    if (fi >= 0 && fi < m_dataFields)
                        setStored(srow, fi, rs.value(c));
                }
            }
            rs.close();
        });
    }
    m_buffer.clear();
    m_modified = false;
    m_editStorageRow = -1;
    m_lookupIndex.clear();
    setState(State::Browse);
    emit rowChanged(m_cur);
    emit afterPost();
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        const int srow = m_editStorageRow;
        const int vpos = m_cur;
        m_view.erase(m_view.begin() + vpos);
        removeStorageRow(srow);
        m_buffer.clear();
        m_editStorageRow = -1;
        m_modified = false;
        m_cur = std::min(vpos, recordCount() - 1);
        setState(State::Browse);
        emit rowRemoved(vpos);
        emit currentChanged(m_cur);
    } else if (m_state == State::Edit) {
        m_buffer.clear();
        m_editStorageRow = -1;
        m_modified = false;
        setState(State::Browse);
        emit rowChanged(m_cur);
    }
}

void Dataset::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_cur < 0)
        return;
    if (!canDelete())
        throw fb::Error::client(QStringLiteral("Удаление записей из %1 не разрешено").arg(objectName()));
    const int srow = m_view[static_cast<size_t>(m_cur)];
    {
        UnitOfWork uow(m_dm);
        fb::Statement st(m_dm.db, m_deleteSql);
        bindWriteParams(st, rowValues(srow), srow);
        uow.exec(st);
        if (m_autoCommit)
            uow.commit();
        else
            uow.keepOpen();
    }
    const int vpos = m_cur;
    m_view.erase(m_view.begin() + vpos);
    removeStorageRow(srow);
    m_lookupIndex.clear();
    m_cur = std::min(vpos, recordCount() - 1);
    emit rowRemoved(vpos);
    emit currentChanged(m_cur);
}

void Dataset::setStored(int srow, int fi, const QVariant &v)
{
    Column &col = m_columns[static_cast<size_t>(fi)];
    const Field &f = m_fields[static_cast<size_t>(fi)];
    const auto r = static_cast<size_t>(srow);
    const bool null = !v.isValid() || v.isNull() || (f.type != FieldType::ftString && f.type != FieldType::ftMemo && v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
    col.nulls[r] = null ? 1 : 0;
    switch (storageOf(f.type)) {
    case Storage::Int:
        if (null)
            col.ints[r] = 0;
        else if (f.type == FieldType::ftDate)
            col.ints[r] = v.toDate().toJulianDay();
        else if (f.type == FieldType::ftDateTime)
            col.ints[r] = kEpoch.daysTo(v.toDateTime().date()) * 86400000LL + v.toDateTime().time().msecsSinceStartOfDay();
        else if (f.type == FieldType::ftBCD)
            col.ints[r] = std::llround(QString(v.toString()).replace(u',', u'.').toDouble() * double(pow10(f.scale)));
        else if (f.type == FieldType::ftBoolean)
            col.ints[r] = v.toBool() ? 1 : 0;
        else
            col.ints[r] = v.toLongLong();
        break;
    case Storage::Real:
        col.reals[r] = null ? 0.0 : v.toDouble();
        break;
    case Storage::Text: {
        const QByteArray utf8 = null ? QByteArray() : v.toString().toUtf8();
        col.texts[r] = null ? 0 : col.textRef(utf8.constData(), utf8.size());
        break;
    }
    case Storage::Blob:
        // The bytes were written; the row keeps no id of them until it is read again.
        col.blobs[r] = fb::BlobId();
        col.nulls[r] = null ? 1 : 0;
        break;
    }
}

void Dataset::insertStorageRow(int at)
{
    const auto pos = static_cast<size_t>(at);
    for (int i = 0; i < m_dataFields; ++i) {
        Column &col = m_columns[static_cast<size_t>(i)];
        col.nulls.insert(col.nulls.begin() + pos, 1);
        switch (storageOf(m_fields[static_cast<size_t>(i)].type)) {
        case Storage::Int: col.ints.insert(col.ints.begin() + pos, 0); break;
        case Storage::Real: col.reals.insert(col.reals.begin() + pos, 0.0); break;
        case Storage::Text: col.texts.insert(col.texts.begin() + pos, 0); break;
        case Storage::Blob: col.blobs.insert(col.blobs.begin() + pos, fb::BlobId()); break;
        }
    }
    m_rowIds.insert(m_rowIds.begin() + pos, m_nextRowId++);
}

void Dataset::removeStorageRow(int at)
{
    const auto pos = static_cast<size_t>(at);
    for (int i = 0; i < m_dataFields; ++i) {
        Column &col = m_columns[static_cast<size_t>(i)];
        col.nulls.erase(col.nulls.begin() + pos);
        switch (storageOf(m_fields[static_cast<size_t>(i)].type)) {
        case Storage::Int: col.ints.erase(col.ints.begin() + pos); break;
        case Storage::Real: col.reals.erase(col.reals.begin() + pos); break;
        case Storage::Text: col.texts.erase(col.texts.begin() + pos); break;
        case Storage::Blob: col.blobs.erase(col.blobs.begin() + pos); break;
        }
    }
    m_rowIds.erase(m_rowIds.begin() + pos);
    for (int &v : m_view)
        if (v > at)
            --v;
}

} // namespace kv::data
