// korvest-bench-audit: what the journal of changes costs and how fast it is read, on a
// private copy of a demo database (the database given is only copied, never changed).
//
//   build/bench/korvest-bench-audit [--db PATH] [--documents N] [--count N] [--rounds N] [--samples N]
//
// 1. Registrations through the card's save path (registration and its movement entry)
//    with the journal's triggers active against the same with them inactive (ALTER
//    TRIGGER … INACTIVE on the copy). The two alternate for several rounds and each
//    side's median is taken, of the process's CPU time (user and system): the embedded
//    engine works in this process, so the journal's work and the writing of its pages
//    are counted while the commit's wait for the disk, which varies far more from one
//    commit to the next than that work, is not. The wall time is printed beside it.
// 2. A document's history as the list of changes asks for it (the stored default of the
//    list with the document's conditions, the navigator's statement), every row fetched
//    into a dataset, mean over documents spread over the database.
// 3. The whole journal newest first, the list's default statement, one screen of rows
//    (read along the key's descending index).
// Without --db a temporary demo database of N documents (20,000 unless given) is made.
#include "bench_environment.h"
#include "change_history_list.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "navigator/condition_grid.h"
#include "navigator/statement_builder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

using kv::data::Dataset;
using kv::data::DataModule;
using namespace kv::fb;

namespace {

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

registration::DocumentValues sampleDocument(int i)
{
    registration::DocumentValues v;
    v.kind = 0;
    v.documentDate = QDate::currentDate();
    v.summary = QStringLiteral("Письмо о согласовании графика поставок № %1").arg(i);
    v.addressee = QStringLiteral("ООО \"Поставщик\"");
    v.senderNumber = QStringLiteral("ИСХ-%1").arg(i);
    v.senderDate = QDate::currentDate().addDays(-2);
    v.sheets = 2;
    return v;
}

// Every journal trigger of a table (not the journal's own two) on or off.
void setJournalTriggers(Attachment &att, bool active)
{
    Transaction tr(att, Transaction::Kind::Update);
    Statement s(att,
                QStringLiteral("EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN "
                               "FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
                               "WHERE RDB$TRIGGER_NAME STARTING WITH 'AUDIT_' AND RDB$RELATION_NAME <> 'AUDIT_LOG' "
                               "INTO :T DO EXECUTE STATEMENT 'ALTER TRIGGER \"' || T || '\" %1'; END")
                    .arg(active ? "ACTIVE" : "INACTIVE"),
                Statement::Params::Raw);
    s.execute(tr);
    tr.commit();
}

qint64 scalar(DataModule &dm, const QString &sql, const QVariantMap &params = {})
{
    Statement s(dm.db, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        s.setParam(it.key(), it.value());
    s.execute(dm.readTr());
    const qint64 v = s.fetch() ? s.value(0).toLongLong() : 0;
    s.close();
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir tmp;
    usePrivateEnvironment(tmp);
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"db", "demo database, copied first (the copy gets the journal's upgrade)", "path"});
    cl.addOption({"documents", "documents of a temporary demo database", "n", "20000"});
    cl.addOption({"count", "registrations per round", "n", "100"});
    cl.addOption({"rounds", "rounds of each side (triggers active, inactive)", "n", "7"});
    cl.addOption({"samples", "documents whose history is read", "n", "50"});
    cl.process(app);
    kv::data::ensurePrivateLockFolder();
    const int count = qMax(10, cl.value("count").toInt());
    const int rounds = qMax(1, cl.value("rounds").toInt());
    const int samples = qMax(2, cl.value("samples").toInt());

    const QString path = tmp.path() + "/audit.fdb";
    try {
        ConnectParams p;
        p.database = path;
        p.user = "SYSDBA";
        if (cl.isSet("db")) {
            const QString source = QFileInfo(cl.value("db")).absoluteFilePath();
            if (!QFile::copy(source, path)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
                return 1;
            }
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            Attachment att;
            att.attach(p);
            kv::data::runScriptFile(att, QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_audit.sql"));
        } else {
            kv::data::createDatabase(p);
            Attachment att;
            att.attach(p);
            kv::data::fillDemoData(att, cl.value("documents").toInt(), 1);
        }
        DataModule dm;
        dm.setDatabaseName(path);
        dm.connectDb();
        dm.openDatasets();
        std::printf("korvest-bench-audit: %lld documents, %lld journal rows (embedded Firebird 3, private copy)\n\n",
                    scalar(dm, "SELECT COUNT(*) FROM REGISTR"), scalar(dm, "SELECT COUNT(*) FROM AUDIT_LOG"));
        std::fflush(stdout);

        // 1. Registrations, journal triggers active against inactive.
        QList<double> cpu[2], wall[2];
        qint64 journalRows = 0;
        int serial = 0;
        const auto registerSome = [&](int n) {
            for (int i = 0; i < n; ++i) {
                const registration::DocumentValues v = sampleDocument(++serial);
                const registration::Registration r = registration::registerDocument(v);
                registration::writeRegistrationEntries(r.id, v, 0, [](const QString &) {});
            }
        };
        // Round -1 warms the cache on both sides and is not counted. After each switch a
        // few registrations, not counted either, compile what the switch made the server
        // compile again.
        for (int round = -1; round < rounds; ++round) {
            for (int side : {(round + 2) % 2, 1 - (round + 2) % 2}) { // 0 active, 1 inactive; the first alternates
                setJournalTriggers(dm.db, side == 0);
                registerSome(5);
                const qint64 journalBefore = scalar(dm, "SELECT GEN_ID(GEN_AUDIT_LOG_ID, 0) FROM RDB$DATABASE");
                QElapsedTimer t;
                t.start();
                const double cpu0 = processCpuMs();
                registerSome(count);
                if (round < 0)
                    continue;
                cpu[side] << (processCpuMs() - cpu0) / count;
                wall[side] << msSince(t) / count;
                const qint64 written =
                    scalar(dm, "SELECT GEN_ID(GEN_AUDIT_LOG_ID, 0) FROM RDB$DATABASE") - journalBefore;
                if (side == 0)
                    journalRows += written;
                if ((side == 0) != (written > 0)) {
                    std::fprintf(stderr, "journal triggers %s, yet %lld journal rows written\n",
                                 side == 0 ? "active" : "inactive", written);
                    return 1;
                }
            }
        }
        setJournalTriggers(dm.db, true);
        char what[200];
        std::snprintf(what, sizeof what,
                      "registration, journal on (%.1f rows) vs off: CPU, median of %d rounds of %d (wall %.2f vs %.2f ms)",
                      double(journalRows) / (rounds * count), rounds, count, median(wall[0]), median(wall[1]));
        std::printf("%-100s %.2f vs %.2f ms  ratio=%.2f goal<=1.3\n", what, median(cpu[0]), median(cpu[1]),
                    median(cpu[0]) / median(cpu[1]));
        std::fflush(stdout);

        // The list of changes as stored (SET_NAV row 20): its source, grid and fields.
        kv::nav::ConditionGrid grid;
        NavFieldSettings prop;
        QString from;
        {
            Statement s(dm.db, "SELECT NAME, NASTR_GRID, GR FROM SET_NAV WHERE ID = 20");
            s.execute(dm.readTr());
            if (!s.fetch())
                throw Error::client("SET_NAV has no row 20 (the list of changes)");
            from = s.value(0).toString().trimmed();
            if (const auto failure = kv::nav::loadStoredDefault(s.value(1).toByteArray(), s.value(2).toByteArray(),
                                                                grid, prop))
                throw Error::client(*failure);
            s.close();
        }
        const int limit = dm.RecordLimit;
        const auto openList = [&](Dataset &ds, const QString &sql) {
            ds.close();
            ds.setSelectSql(sql);
            if (ds.hasParam("Cnt_Grid"))
                ds.setParam("Cnt_Grid", limit);
            ds.open();
            ds.fetchRest();
            return ds.recordCount();
        };
        const auto planOf = [&](const QString &sql) {
            Statement s(dm.db, sql);
            s.prepare(dm.readTr());
            return s.plan();
        };

        // 2. A document's history: documents spread evenly over the keys.
        const qint64 low = scalar(dm, "SELECT MIN(ID) FROM REGISTR"), high = scalar(dm, "SELECT MAX(ID) FROM REGISTR");
        QList<int> docs;
        for (int i = 0; i < samples; ++i) {
            const qint64 at = low + (high - low) * i / (samples - 1);
            docs << int(scalar(dm, "SELECT FIRST 1 ID FROM REGISTR WHERE ID >= :X ORDER BY ID", {{"X", at}}));
        }
        Dataset history(dm, "dDocumentHistory");
        QString historySql;
        qint64 rows = 0;
        double total = 0;
        for (int round = 0; round < 2; ++round) { // the first round warms the cache
            rows = 0;
            QElapsedTimer t;
            t.start();
            for (int doc : docs) {
                ChangeHistoryList::documentConditions(grid, prop, doc);
                historySql = kv::nav::buildStatement(grid, prop, from);
                rows += openList(history, historySql);
            }
            total = msSince(t);
        }
        std::printf("  plan: %s\n", qPrintable(planOf(historySql)));
        std::snprintf(what, sizeof what, "a document's history, every row (mean of %d documents, %.1f rows each)",
                      int(docs.size()), double(rows) / docs.size());
        std::printf("%-100s ms=%.2f goal<=20\n", what, total / docs.size());
        std::fflush(stdout);

        // 3. The whole journal newest first: the list's stored default.
        kv::nav::ConditionGrid defaults;
        NavFieldSettings defaultProp;
        {
            Statement s(dm.db, "SELECT NASTR_GRID, GR FROM SET_NAV WHERE ID = 20");
            s.execute(dm.readTr());
            s.fetch();
            kv::nav::loadStoredDefault(s.value(0).toByteArray(), s.value(1).toByteArray(), defaults, defaultProp);
            s.close();
        }
        const QString listSql = kv::nav::buildStatement(defaults, defaultProp, from);
        Dataset list(dm, "dChangeList");
        double best = 1e300;
        int listed = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            listed = openList(list, listSql);
            best = std::min(best, msSince(t));
        }
        std::printf("  plan: %s\n", qPrintable(planOf(listSql)));
        std::snprintf(what, sizeof what, "the list of changes, newest first (%d rows, fastest of 3)", listed);
        std::printf("%-100s ms=%.1f goal<=100\n", what, best);
        history.close();
        list.close();
        dm.disconnectDb();
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
