// korvest-bench-demo: the demo generator (DEMO_FILL of data/schema/demo/demo_data.sql)
// against a bare loop inserting the same rows through the Firebird OO API, in one
// process, embedded.
//
//   build/bench/korvest-bench-demo [--documents N] [--seed S] [--runs R] [--order document|table] [--async]
//
// One database is made with the schema, the generator's procedures and its reference
// books (DEMO_FILL(0, S) fills the books and registers nothing), and copied for every
// measure. On one copy DEMO_FILL(N, S) registers N documents; the rows it leaves in the
// document tables are read into memory. On another copy the same rows are inserted from
// here, one INSERT per table prepared once and executed row by row, the row buffer of the
// select passed straight in. Each side is one transaction, its commit inside the measure;
// the tables' triggers (the audit journal) are active on both and the cache is the same.
// The rows go in document by document (a document's row, then its satellites), as the
// generator writes them, or with --order table table by table. The fastest of R runs of
// each side counts. The generator also changes an incoming document when its answer is
// registered (the audit rows beyond the bare loop's); the bare loop inserts the rows as
// they end up. The inserted rows are compared with the generator's, value by value,
// and every other table with its row count. The databases keep forced writes on, as the
// demo tool makes them; --async switches them off on both sides, which leaves the
// engine's own work without the disk's.
#include "bench_environment.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "fb/fb_api.h"
#include "fb/fb_statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <ibase.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using namespace Firebird;
using kv::fb::detail::guarded;
using kv::fb::detail::status;

namespace {

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall-clock and processor time of a measure; the engine runs in this process, so the
// processor time is its work, whatever else the machine runs.
struct Span {
    double wall = 1e300;
    double cpu = 0;
};

class Stopwatch {
public:
    Stopwatch() : m_cpu(processCpuMs()) { m_wall.start(); }
    Span span() const { return {msSince(m_wall), processCpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

// The tables DEMO_FILL writes documents into, in the order their keys allow. The audit
// journal is left out: its triggers write it again on both sides.
const char *const kDocumentTables[] = {"REGISTR",         "VXOD",         "ISXOD",   "ISXOD_DOP_ADRESS",
                                       "ISPOLN_DOC",      "ACQUAINT_DOC", "KONTROL", "MARK",
                                       "RESOLUCY_HISTORY", "MOVE_VXOD"};

// The rows of one table as fetched from the generator's database: each a message of
// `meta`, in which every text column is only as long as its longest value needs, `stride`
// bytes apart.
struct TableRows {
    std::string name;
    std::string columns;
    unsigned columnCount = 0;
    IMessageMetadata *meta = nullptr;
    unsigned stride = 0;
    std::vector<unsigned char> data;
    size_t count = 0;

    TableRows() = default;
    TableRows(const TableRows &) = delete;
    TableRows &operator=(const TableRows &) = delete;
    TableRows(TableRows &&o) noexcept
        : name(std::move(o.name)), columns(std::move(o.columns)), columnCount(o.columnCount), meta(o.meta),
          stride(o.stride), data(std::move(o.data)), count(o.count)
    {
        o.meta = nullptr;
    }
    ~TableRows()
    {
        if (meta)
            meta->release();
    }
    const unsigned char *row(size_t i) const { return data.data() + i * stride; }
    std::string selectSql() const { return "SELECT " + columns + " FROM " + name + " ORDER BY ID"; }
    std::string insertSql() const
    {
        std::string marks;
        for (unsigned i = 0; i < columnCount; ++i)
            marks += i ? ", ?" : "?";
        return "INSERT INTO " + name + " (" + columns + ") VALUES (" + marks + ")";
    }
    // An INTEGER column of a row; 0 for null.
    int intValue(size_t i, unsigned field) const
    {
        auto &st = status();
        const unsigned char *r = row(i);
        short null = 0;
        std::memcpy(&null, r + meta->getNullOffset(&st, field), sizeof null);
        int v = 0;
        if (!null)
            std::memcpy(&v, r + meta->getOffset(&st, field), sizeof v);
        return v;
    }
    int fieldIndex(const char *column) const
    {
        auto &st = status();
        for (unsigned i = 0; i < columnCount; ++i)
            if (std::strcmp(meta->getField(&st, i), column) == 0)
                return int(i);
        return -1;
    }
};

kv::fb::ConnectParams embedded(const QString &path, int cacheBuffers)
{
    kv::fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    p.cacheBuffers = cacheBuffers;
    return p;
}

qint64 scalar(kv::fb::Attachment &att, const QString &sql)
{
    kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
    tr.start();
    kv::fb::Statement s(att, sql);
    s.execute(tr);
    const qint64 v = s.fetch() ? s.value(0).toLongLong() : -1;
    s.close();
    tr.commit();
    return v;
}

// The stored (not computed) columns of a table in their order.
std::string storedColumns(kv::fb::Attachment &att, const char *table, unsigned *count)
{
    kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
    tr.start();
    kv::fb::Statement s(att, QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf "
                                            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                            "WHERE rf.RDB$RELATION_NAME = :T AND f.RDB$COMPUTED_BLR IS NULL "
                                            "ORDER BY rf.RDB$FIELD_POSITION"));
    s.setParam(QStringLiteral("T"), QString::fromLatin1(table));
    s.execute(tr);
    std::string columns;
    *count = 0;
    while (s.fetch()) {
        if (s.value(1).toInt() == 261)
            throw kv::fb::Error::client(QStringLiteral("%1 has a blob column; its id cannot be copied").arg(table));
        columns += (columns.empty() ? "" : ", ") + s.value(0).toString().toStdString();
        ++*count;
    }
    s.close();
    tr.commit();
    return columns;
}

// Reads a table's rows into memory: a first pass finds the longest value (in characters)
// of every text column, the second fetches into messages of those lengths.
TableRows readTable(kv::fb::Attachment &att, const char *table)
{
    TableRows t;
    t.name = table;
    t.columns = storedColumns(att, table, &t.columnCount);
    const std::string sql = t.selectSql();
    guarded([&] {
        auto &st = status();
        ITransaction *tr = att.handle()->startTransaction(&st, 0, nullptr);
        IStatement *sel = att.handle()->prepare(&st, tr, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *full = sel->getOutputMetadata(&st);
        const unsigned n = full->getCount(&st);
        std::vector<unsigned> longest(n, 1);
        std::vector<unsigned char> buf(full->getMessageLength(&st));
        IResultSet *rs = sel->openCursor(&st, tr, nullptr, nullptr, full, 0);
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            for (unsigned i = 0; i < n; ++i) {
                if ((full->getType(&st, i) & ~1u) != SQL_VARYING)
                    continue;
                short null = 0;
                std::memcpy(&null, buf.data() + full->getNullOffset(&st, i), sizeof null);
                if (null)
                    continue;
                const unsigned char *at = buf.data() + full->getOffset(&st, i);
                unsigned short len = 0;
                std::memcpy(&len, at, sizeof len);
                unsigned chars = 0;
                for (unsigned b = 0; b < len; ++b)
                    chars += (at[2 + b] & 0xC0) != 0x80;
                longest[i] = std::max(longest[i], chars);
            }
        }
        rs->close(&st);
        // The engine allows a text its length in bytes over the largest character of the
        // connection's character set (UTF-8, four bytes).
        IMetadataBuilder *builder = full->getBuilder(&st);
        for (unsigned i = 0; i < n; ++i)
            if ((full->getType(&st, i) & ~1u) == SQL_VARYING)
                builder->setLength(&st, i, std::min(full->getLength(&st, i), longest[i] * 4));
        t.meta = builder->getMetadata(&st);
        builder->release();
        full->release();
        // Rows 8 bytes apart, as a message buffer of its own would be aligned.
        t.stride = (t.meta->getMessageLength(&st) + 7) & ~7u;
        std::vector<unsigned char> row(t.stride);
        rs = sel->openCursor(&st, tr, nullptr, nullptr, t.meta, 0);
        while (rs->fetchNext(&st, row.data()) == IStatus::RESULT_OK) {
            t.data.insert(t.data.end(), row.begin(), row.end());
            ++t.count;
        }
        rs->close(&st);
        sel->free(&st);
        tr->commit(&st);
    });
    return t;
}

// Whether the table holds in `att` the same rows as `t`, value by value; the first
// difference goes to stderr.
bool sameRows(kv::fb::Attachment &att, const TableRows &t)
{
    const std::string sql = t.selectSql();
    return guarded([&] {
        auto &st = status();
        ITransaction *tr = att.handle()->startTransaction(&st, 0, nullptr);
        IStatement *sel = att.handle()->prepare(&st, tr, 0, sql.c_str(), 3, 0);
        std::vector<unsigned char> row(t.stride);
        IResultSet *rs = sel->openCursor(&st, tr, nullptr, nullptr, t.meta, 0);
        size_t i = 0;
        bool same = true;
        for (; same && rs->fetchNext(&st, row.data()) == IStatus::RESULT_OK; ++i) {
            if (i >= t.count) {
                same = false;
                break;
            }
            for (unsigned f = 0; f < t.columnCount && same; ++f) {
                const unsigned nullAt = t.meta->getNullOffset(&st, f);
                const unsigned at = t.meta->getOffset(&st, f);
                short a = 0, b = 0;
                std::memcpy(&a, t.row(i) + nullAt, sizeof a);
                std::memcpy(&b, row.data() + nullAt, sizeof b);
                if (a != b) {
                    same = false;
                } else if (!a) {
                    unsigned len = t.meta->getLength(&st, f);
                    if ((t.meta->getType(&st, f) & ~1u) == SQL_VARYING) {
                        unsigned short va = 0;
                        std::memcpy(&va, t.row(i) + at, sizeof va);
                        len = 2u + va;
                    }
                    same = std::memcmp(t.row(i) + at, row.data() + at, len) == 0;
                }
                if (!same)
                    std::fprintf(stderr, "%s: row %zu differs in %s\n", t.name.c_str(), i,
                                 t.meta->getField(&st, f));
            }
        }
        rs->close(&st);
        sel->free(&st);
        tr->commit(&st);
        if (same && i != t.count) {
            std::fprintf(stderr, "%s: %zu rows instead of %zu\n", t.name.c_str(), i, t.count);
            same = false;
        }
        return same;
    });
}

// Row counts of every table of the database but the audit journal.
std::map<QString, qint64> tableCounts(kv::fb::Attachment &att)
{
    std::map<QString, qint64> counts;
    QStringList tables;
    {
        kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
        tr.start();
        kv::fb::Statement s(att, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                                "AND COALESCE(RDB$RELATION_TYPE, 0) = 0 AND RDB$RELATION_NAME <> 'AUDIT_LOG'"));
        s.execute(tr);
        while (s.fetch())
            tables << s.value(0).toString();
        tr.commit();
    }
    for (const QString &t : tables)
        counts[t] = scalar(att, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t));
    return counts;
}

struct Step {
    unsigned table;
    unsigned row;
};

// The order of the inserts: table by table, or document by document (the document's
// row, then the rows of the tables after it that belong to it, each table's in key order).
std::vector<Step> insertOrder(const std::vector<TableRows> &tables, bool byDocument)
{
    std::vector<Step> steps;
    for (unsigned t = 0; t < tables.size(); ++t)
        for (size_t i = 0; i < tables[t].count; ++i)
            steps.push_back({t, unsigned(i)});
    if (!byDocument)
        return steps;
    // The document of a movement or a resolution is the one of its incoming document.
    std::map<int, int> documentOfIncoming;
    for (const TableRows &t : tables)
        if (t.name == "VXOD") {
            const int id = t.fieldIndex("ID"), reg = t.fieldIndex("ID_REG");
            for (size_t i = 0; i < t.count; ++i)
                documentOfIncoming[t.intValue(i, unsigned(id))] = t.intValue(i, unsigned(reg));
        }
    std::vector<int> document(steps.size());
    std::vector<int> keyField(tables.size());
    for (unsigned t = 0; t < tables.size(); ++t)
        keyField[t] = tables[t].name == "REGISTR"        ? tables[t].fieldIndex("ID")
                      : tables[t].fieldIndex("ID_REG") >= 0 ? tables[t].fieldIndex("ID_REG")
                                                          : tables[t].fieldIndex("ID_VXOD");
    for (size_t s = 0; s < steps.size(); ++s) {
        const TableRows &t = tables[steps[s].table];
        const int key = t.intValue(steps[s].row, unsigned(keyField[steps[s].table]));
        document[s] = t.name == "MOVE_VXOD" || t.name == "RESOLUCY_HISTORY" ? documentOfIncoming[key] : key;
    }
    std::vector<size_t> index(steps.size());
    for (size_t s = 0; s < index.size(); ++s)
        index[s] = s;
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) { return document[a] < document[b]; });
    std::vector<Step> ordered;
    ordered.reserve(steps.size());
    for (size_t s : index)
        ordered.push_back(steps[s]);
    return ordered;
}

// Switches a database's forced writes off, as gfix -write async does.
void setAsyncWrites(const QString &path)
{
    guarded([&] {
        auto &st = status();
        IXpbBuilder *dpb = kv::fb::detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&st, isc_dpb_force_write, 0);
        IProvider *provider = kv::fb::detail::master()->getDispatcher();
        IAttachment *att = provider->attachDatabase(&st, path.toUtf8().constData(), dpb->getBufferLength(&st),
                                                    dpb->getBuffer(&st));
        att->detach(&st);
        provider->release();
        dpb->dispose();
    });
}

// The generator: DEMO_FILL(N, S) in one transaction, committed. Milliseconds.
Span runGenerator(const kv::fb::ConnectParams &p, int documents, int seed)
{
    kv::fb::Attachment att;
    att.attach(p);
    const std::string sql = "EXECUTE PROCEDURE DEMO_FILL(" + std::to_string(documents) + ", " + std::to_string(seed) + ")";
    const Stopwatch t;
    kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
    tr.start();
    guarded([&] {
        att.handle()->execute(&status(), tr.handle(), 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    });
    tr.commit();
    return t.span();
}

// The bare loop: one INSERT per table prepared once, executed row by row with the row
// buffer as it was fetched, in one transaction, committed. Milliseconds.
Span runBareInserts(kv::fb::Attachment &att, const std::vector<TableRows> &tables, const std::vector<Step> &steps)
{
    std::vector<std::string> sql;
    for (const TableRows &t : tables)
        sql.push_back(t.insertSql());
    const Stopwatch t;
    kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
    tr.start();
    guarded([&] {
        auto &st = status();
        std::vector<IStatement *> inserts;
        for (const std::string &s : sql)
            inserts.push_back(att.handle()->prepare(&st, tr.handle(), 0, s.c_str(), 3, 0));
        for (const Step &s : steps) {
            const TableRows &rows = tables[s.table];
            inserts[s.table]->execute(&st, tr.handle(), rows.meta, const_cast<unsigned char *>(rows.row(s.row)),
                                      nullptr, nullptr);
        }
        for (IStatement *s : inserts)
            s->free(&st);
    });
    tr.commit();
    return t.span();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir tmp;
    usePrivateEnvironment(tmp);
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"documents", "documents the generator registers", "n", "20000"});
    cl.addOption({"seed", "the generator's seed", "n", "1"});
    cl.addOption({"runs", "runs of each side; the fastest counts", "n", "2"});
    cl.addOption({"order", "order of the bare inserts: document or table", "order", "document"});
    cl.addOption({"async", "forced writes off on both sides (gfix -write async)"});
    cl.process(app);
    kv::data::ensurePrivateLockFolder();
    const int documents = std::max(1, cl.value("documents").toInt());
    const int seed = cl.value("seed").toInt();
    const int runs = std::max(1, cl.value("runs").toInt());
    const bool byDocument = cl.value("order") != QLatin1String("table");

    try {
        // The schema, the generator's procedures and the reference books.
        const QString books = tmp.path() + "/books.fdb";
        kv::data::createDatabase(embedded(books, 0));
        const int cache = kv::fb::embeddedCacheBuffers(books);
        double booksMs = 0;
        bool forcedWrites = false;
        {
            kv::fb::Attachment att;
            att.attach(embedded(books, cache));
            kv::data::runScriptFile(att, kv::data::startingBooksScript());
            kv::data::runScriptFile(att, QDir(kv::data::schemaDir()).filePath(QStringLiteral("demo/demo_data.sql")));
            QElapsedTimer t;
            t.start();
            kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
            tr.start();
            kv::fb::Statement fill(att, QStringLiteral("EXECUTE PROCEDURE DEMO_FILL(0, %1)").arg(seed));
            fill.execute(tr);
            tr.commit();
            booksMs = msSince(t);
        }
        if (cl.isSet("async"))
            setAsyncWrites(books);
        {
            kv::fb::Attachment att;
            att.attach(embedded(books, cache));
            forcedWrites = scalar(att, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")) == 1;
        }

        Span generator, bare;
        std::vector<TableRows> tables;
        std::vector<Step> steps;
        size_t rows = 0, bytes = 0;
        qint64 auditGenerator = 0, auditBare = 0;
        bool same = true;
        std::map<QString, qint64> generatorCounts;
        for (int run = 0; run < runs; ++run) {
            const QString genPath = tmp.path() + "/generator.fdb";
            const QString barePath = tmp.path() + "/bare.fdb";
            QFile::remove(genPath);
            QFile::remove(barePath);
            if (!QFile::copy(books, genPath) || !QFile::copy(books, barePath))
                throw kv::fb::Error::client(QStringLiteral("cannot copy %1").arg(books));

            const Span g = runGenerator(embedded(genPath, cache), documents, seed);
            if (g.wall < generator.wall)
                generator = g;
            if (run == 0) {
                kv::fb::Attachment att;
                att.attach(embedded(genPath, cache));
                for (const char *name : kDocumentTables)
                    tables.push_back(readTable(att, name));
                for (const TableRows &t : tables) {
                    rows += t.count;
                    bytes += t.data.size();
                }
                steps = insertOrder(tables, byDocument);
                auditGenerator = scalar(att, QStringLiteral("SELECT COUNT(*) FROM AUDIT_LOG"));
                generatorCounts = tableCounts(att);
            }
            QFile::remove(genPath);

            kv::fb::Attachment att;
            att.attach(embedded(barePath, cache));
            const Span b = runBareInserts(att, tables, steps);
            if (b.wall < bare.wall)
                bare = b;
            if (run == 0) {
                for (const TableRows &t : tables)
                    same = sameRows(att, t) && same;
                const std::map<QString, qint64> counts = tableCounts(att);
                for (const auto &[table, count] : generatorCounts)
                    if (counts.at(table) != count) {
                        std::fprintf(stderr, "%s: %lld rows after the generator, %lld after the bare loop\n",
                                     qPrintable(table), count, counts.at(table));
                        same = false;
                    }
                auditBare = scalar(att, QStringLiteral("SELECT COUNT(*) FROM AUDIT_LOG"));
            }
            att.detach();
            QFile::remove(barePath);
        }

        std::printf("korvest-bench-demo: %d documents (seed %d), %zu rows in %zu tables (%.0f MB in memory), "
                    "%d cache pages, forced writes %s (embedded Firebird 3)\n",
                    documents, seed, rows, tables.size(), double(bytes) / 1048576.0, cache,
                    forcedWrites ? "on" : "off");
        std::printf("  reference books, DEMO_FILL(0, %d): %.0f ms (in neither measure)\n", seed, booksMs);
        std::printf("  generator DEMO_FILL(%d, %d): %.0f ms (processor %.0f ms), %.0f documents/s, %lld audit rows\n",
                    documents, seed, generator.wall, generator.cpu, documents * 1000.0 / generator.wall, auditGenerator);
        std::printf("  bare inserts of the same rows, %s, by %s: %.0f ms (processor %.0f ms), %.0f documents/s, "
                    "%.0f rows/s, %lld audit rows\n",
                    same ? "compared equal" : "DIFFERENT", byDocument ? "document" : "table", bare.wall, bare.cpu,
                    documents * 1000.0 / bare.wall, double(rows) * 1000.0 / bare.wall, auditBare);
        // A ratio against other rows would measure nothing.
        if (same)
            std::printf("%-70s %.1f ms vs %.1f ms  ratio=%.2f goal<=1.5\n",
                        "demo generator against bare inserts of its rows", generator.wall, bare.wall,
                        generator.wall / bare.wall);
        std::fflush(stdout);
        return same ? 0 : 1;
    } catch (const kv::fb::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
