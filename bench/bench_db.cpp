// korvest-bench-db: the shared datasets, the notification counts and the journals on a
// demo database, each against the same work done bare through the Firebird OO API in
// this process. One line per measure, ending "ms=T goal<=G" or "ratio=R goal<=G".
//
//   build/bench/korvest-bench-db [--db PATH] [--documents N] [--script FILE] [--plans]
//
// Without --db a temporary demo database of N documents (20,000 unless given) is made.
// --plans prints the plan of every catalogue statement and marks the ones that walk a
// whole index for their order while a foreign key would select the rows.
#include "bench_environment.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "dataset/dataset.h"
#include "dataset/dataset_model.h"
#include "fb/fb_api.h"
#include "fb/fb_params.h"
#include "fb/fb_statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

using kv::data::Dataset;
using kv::data::DataModule;

namespace {

// Nanoseconds to milliseconds; 2,500,000 ns elapsed reads as 2.5 ms.
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Milliseconds of the fastest of `runs` runs; `prepare` runs before each, untimed.
double best(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    // Starts above any real time so the first run always replaces it. A runs value of 0 would
    // return 1e300 unchanged.
    double least = 1e300;
    for (int i = 0; i < runs; ++i) {
        // An empty std::function means there is nothing to prepare, and it is skipped.
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        // Only the fastest run counts: runs of 12.0, 9.5 and 9.8 ms give 9.5.
        least = std::min(least, msSince(t));
    }
    return least;
}

void measureMs(const char *what, double ms, double goal, double baseline = -1)
{
    // A negative baseline, the default, prints no bare figure. A baseline of 0 is still printed.
    if (baseline >= 0)
        std::printf("%-70s bare %8.1f ms  ms=%.1f goal<=%g\n", what, baseline, ms, goal);
    else
        std::printf("%-70s ms=%.1f goal<=%g\n", what, ms, goal);
    std::fflush(stdout);
}

void measureRatio(const char *what, double value, double baseline, double goal, const char *unit = "ms")
{
    // The ratio is value over baseline: 26 ms against 20 ms prints ratio=1.30.
    std::printf("%-70s %.1f %s vs %.1f %s  ratio=%.2f goal<=%g\n", what, value, unit, baseline, unit,
                value / baseline, goal);
    std::fflush(stdout);
}

// A statement run bare: every row fetched and every value read.
qint64 bareFetch(DataModule &dm, const QString &sql, const QVariantMap &params = {}, int limit = -1)
{
    kv::fb::Statement st(dm.db, sql);
    // Parameters the statement does not declare are skipped, so one map can carry names for
    // several statements.
    for (auto it = params.begin(); it != params.end(); ++it)
        if (st.hasParam(it.key()))
            st.setParam(it.key(), it.value());
    st.execute(dm.readTr());
    qint64 rows = 0;
    qint64 sink = 0;
    // A negative limit fetches every row. A limit of 10 stops after ten rows without fetching an
    // eleventh.
    while ((limit < 0 || rows < limit) && st.fetch()) {
        for (int i = 0; i < st.columnCount(); ++i)
            sink += st.value(i).isNull() ? 0 : 1;
        ++rows;
    }
    st.close();
    // sink never goes negative, so the row count is always returned. The test only ties the result
    // to the values read.
    return sink >= 0 ? rows : -1;
}

// The plan the server chooses for a statement, through the OO API.
QString planOf(DataModule &dm, const QString &sql)
{
    using namespace Firebird;
    // The named parameters are parsed out first, and the text that parsing yields is what the
    // server prepares.
    const QByteArray text = kv::fb::parseNamedParams(sql).sql.toUtf8();
    return kv::fb::detail::guarded([&] {
        ThrowStatusWrapper &st = kv::fb::detail::status();
        // The statement is only prepared, on a transaction of its own, to read its plan. It is
        // never executed.
        ITransaction *tr = dm.db.handle()->startTransaction(&st, 0, nullptr);
        IStatement *stmt = dm.db.handle()->prepare(&st, tr, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_DETAILED_PLAN);
        const QString plan = QString::fromUtf8(stmt->getPlan(&st, false)).trimmed();
        stmt->free(&st);
        tr->commit(&st);
        return plan;
    });
}

void printPlans(DataModule &dm)
{
    std::printf("\nPlans of the catalogue statements:\n");
    int marked = 0;
    for (Dataset *ds : dm.datasets()) {
        // Datasets with no select text have no plan and are passed over.
        const QString sql = ds->selectSql();
        if (sql.isEmpty())
            continue;
        QString plan;
        // A statement the server rejects prints its error in place of a plan, and the loop goes
        // on.
        try {
            plan = planOf(dm, sql);
        } catch (const kv::fb::Error &e) {
            plan = "error: " + e.message();
        }
        // A detail (a master key in WHERE) whose rows come in the order of a whole index.
        const bool walks = ds->master() && plan.contains(QLatin1String("Index \"PK_")) &&
                           plan.contains(QLatin1String("Full Scan")) == false &&
                           plan.contains(QLatin1String("Navigate"));
        if (walks)
            ++marked;
        // Marked statements start with "!! ", and every line of a plan is indented two spaces
        // under its dataset's name.
        std::printf("%s%s\n  %s\n", walks ? "!! " : "", qPrintable(ds->objectName()),
                    qPrintable(QString(plan).replace('\n', QLatin1String("\n  "))));
    }
    std::printf("statements walking a whole index for a detail: %d\n\n", marked);
}

// Bytes the C library handed out, for the memory of the fetched rows.
size_t heapInUse()
{
    // Counts glibc bytes in use, from ordinary chunks plus mmapped blocks. Callers use only the
    // difference between two samples.
    malloc_trim(0);
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

} // namespace

int main(int argc, char **argv)
{
    // QTemporaryDir removes its folder, and the demo database made in it when no --db is given,
    // once main returns.
    QTemporaryDir tmp;
    usePrivateEnvironment(tmp);
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"db", "demo database", "path"});
    cl.addOption({"documents", "documents of a temporary demo database", "n", "20000"});
    cl.addOption({"plans", "print the plans of the catalogue statements"});
    cl.addOption({"script", "a script to run on the database first (an upgrade)", "path"});
    cl.process(app);
    kv::data::ensurePrivateLockFolder();

    QString path = cl.value("db");
    try {
        // With no --db, a fresh database is created and filled with the --documents count of demo
        // documents on an attachment of its own, before any measure.
        if (path.isEmpty()) {
            path = tmp.path() + "/demo.fdb";
            kv::fb::ConnectParams p;
            p.database = path;
            p.user = "SYSDBA";
            kv::data::createDatabase(p);
            kv::fb::Attachment att;
            att.attach(p);
            kv::data::fillDemoData(att, cl.value("documents").toInt(), 1);
        }
        // The path is made absolute so the QIBASE connection further down gets the same file as
        // the data module.
        path = QFileInfo(path).absoluteFilePath();
        // Each --script runs in the order given, on its own attachment, before the data module
        // opens anything, so every measure sees the upgraded database.
        for (const QString &script : cl.values("script")) {
            kv::fb::ConnectParams p;
            p.database = path;
            p.user = "SYSDBA";
            kv::fb::Attachment att;
            att.attach(p);
            kv::data::runScriptFile(att, script);
        }

        // Start-up: the connection and the shared datasets the main window needs (the
        // fastest of three, the first one warming the engine's cache).
        std::unique_ptr<DataModule> dm;
        QElapsedTimer t;
        // The reset runs untimed before each of the three runs, so the old module's teardown is
        // never measured. After the last run, dm keeps its module for every later measure.
        const double startup = best(
            3, [&] { dm.reset(); },
            [&] {
                dm = std::make_unique<DataModule>();
                dm->setDatabaseName(path);
                dm->connectDb();
                dm->openDatasets();
            });

        qint64 docs = 0;
        int emp = 0;
        int buffers = 0;
        {
            // The figures for the header line are read on the module's read transaction. emp is
            // the ISPOLN value with the most documents, or 0 if REGISTR is empty.
            kv::fb::Statement s(dm->db, "SELECT COUNT(*) FROM REGISTR");
            s.execute(dm->readTr());
            s.fetch();
            docs = s.value(0).toLongLong();
            s.close();
            kv::fb::Statement e(dm->db, "SELECT FIRST 1 ISPOLN, COUNT(*) FROM REGISTR GROUP BY ISPOLN ORDER BY 2 DESC");
            e.execute(dm->readTr());
            if (e.fetch())
                emp = e.value(0).toInt();
            e.close();
            kv::fb::Statement b(dm->db, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE");
            b.execute(dm->readTr());
            if (b.fetch())
                buffers = b.value(0).toInt();
            b.close();
        }
        std::printf("korvest-bench-db: %lld documents, busiest employee %d, %d cache pages (embedded Firebird 3)\n\n",
                    docs, emp, buffers);
        if (cl.isSet("plans"))
            printPlans(*dm);

        measureMs("start-up: connect and open the shared datasets", startup, 300);

        // Moving in the card index with every detail following.
        Dataset *card = dm->dsSpisok_all_post;
        // moveOpens counts each time the movement detail opens, to show how often a step through
        // the card index reopens it.
        int moveOpens = 0;
        QObject::connect(dm->dMove_Vxod, &Dataset::afterOpen, [&] { ++moveOpens; });
        // Capped at 40 steps and at one less than the rows. With 25 rows it takes 24 steps; with
        // no rows it takes none, and the max(1, …) below keeps the average from dividing by zero.
        const int moves = std::min(40, card->recordCount() - 1);
        card->first();
        t.restart();
        for (int i = 0; i < moves; ++i)
            card->next();
        const double move = msSince(t) / std::max(1, moves);
        // Bare: the statements of the details for the same rows.
        const QStringList detailSql{dm->dsRegistr->selectSql(), dm->dsVxod->selectSql(), dm->dsIsxod->selectSql(),
                                    dm->dsIspoln_Doc->selectSql(), dm->dAcquaint_Doc->selectSql(),
                                    dm->dIsxod_dop_Adress->selectSql(), dm->dKontrol->selectSql(),
                                    dm->dFile_Doc->selectSql()};
        double bareMove = 0;
        {
            card->first();
            QElapsedTimer b;
            b.start();
            for (int i = 1; i <= moves; ++i) {
                const QVariant id = card->value(i, "ID");
                for (const QString &sql : detailSql)
                    bareFetch(*dm, sql, {{"ID", id}, {"MAS_ID", id}});
            }
            bareMove = msSince(b) / std::max(1, moves);
        }
        measureMs("card index: one row down, details following", move, 20, bareMove);

        // The card's save step: the list reopened and the row found again.
        // An incoming document, so that the movement detail has rows to follow.
        card->first();
        // Steps down until the incoming detail has rows, or stops on the last row if none has any.
        while (dm->dsVxod->isEmpty() && card->next()) {
        }
        // Reset so that only the openings caused by the five refreshes count. For example, 10
        // openings give "opened 2.0 times".
        moveOpens = 0;
        const int reopens = 5;
        t.restart();
        for (int i = 0; i < reopens; ++i)
            card->refresh();
        const double reopen = msSince(t) / reopens;
        char what[160];
        std::snprintf(what, sizeof what, "card index: reopen and locate the row (movement detail opened %.1f times)",
                      double(moveOpens) / reopens);
        measureMs(what, reopen, 50);

        // Notification counts and journals for the busiest employee.
        const struct {
            const char *what;
            QString sql;
            QVariantMap params;
        } reads[] = {
            {"GET_NEW_DOC_USER, busiest employee", "SELECT * FROM GET_NEW_DOC_USER(:U)", {{"U", QString::number(emp)}}},
            {"GET_INFO_DOC_KONTROL, busiest employee", "SELECT * FROM GET_INFO_DOC_KONTROL(:U)", {{"U", QString::number(emp)}}},
            {"GET_DOC_FOR_UTVERGDEN_RESOL, busiest employee", "SELECT * FROM GET_DOC_FOR_UTVERGDEN_RESOL(:U)", {{"U", QString::number(emp)}}},
            {"incoming journal, first 500 rows", "SELECT FIRST 500 * FROM GET_JURNAL_VXOD(:E)", {{"E", emp}}},
            {"outgoing journal, first 500 rows", "SELECT FIRST 500 * FROM GET_JURNAL_ISXOD(:E)", {{"E", emp}}},
            {"acquaintance journal, first 500 rows", "SELECT FIRST 500 * FROM GET_JURNAL_AQCUAINT(:T)", {{"T", "10"}}},
        };
        // Each read is the fastest of three runs with nothing prepared between them. The three
        // notification procedures take the employee as text, the journals as a number.
        for (const auto &r : reads) {
            const double ms = best(3, {}, [&] { bareFetch(*dm, r.sql, r.params); });
            measureMs(r.what, ms, 20);
        }

        // 100,000 card-index rows: into a dataset and its model, and their memory.
        const QString bulk = "SELECT FIRST 100000 * FROM SPISOK_ALL_POST ORDER BY ID DESC";
        qint64 rowBytes = 0;
        // The bare side also sizes the row data: a non-null text counts as its UTF-8 bytes, any
        // other non-null value as 8 bytes, a null as nothing. A row holding six Cyrillic letters,
        // an integer and a null counts 12 + 8 = 20 bytes.
        const double bare = best(3, {}, [&] {
            kv::fb::Statement st(dm->db, bulk);
            st.execute(dm->readTr());
            qint64 bytes = 0;
            while (st.fetch())
                for (int i = 0; i < st.columnCount(); ++i) {
                    const QVariant v = st.value(i);
                    if (v.isNull())
                        continue;
                    bytes += v.metaType().id() == QMetaType::QString ? v.toString().toUtf8().size() : 8;
                }
            st.close();
            rowBytes = bytes;
        });
        Dataset rows(*dm, "dBulk");
        rows.setSelectSql(bulk);
        std::unique_ptr<kv::data::DatasetModel> model;
        size_t heap = 0;
        // Before each run the model is dropped, the dataset closed and the heap sampled. After the
        // last run, heap is therefore the sample taken just before it, and the growth measured
        // below is what that run's open rows and model still hold.
        const double loaded = best(
            3, [&] { model.reset(); rows.close(); heap = heapInUse(); },
            [&] {
                rows.open();
                model = std::make_unique<kv::data::DatasetModel>(&rows);
            });
        const size_t used = heapInUse() - heap;
        measureRatio("100,000 card-index rows into a dataset and model, against a bare fetch", loaded, bare, 1.3);
        measureRatio("memory of those rows against the bytes of the row data", double(used) / 1048576.0,
                     double(rowBytes) / 1048576.0, 2, "MiB");

        // The same rows through QSqlQuery over Qt's Firebird driver, every value read.
        if (QSqlDatabase::isDriverAvailable("QIBASE")) {
            double viaQt = 0;
            QString failure;
            {
                QSqlDatabase qdb = QSqlDatabase::addDatabase("QIBASE", "bench");
                qdb.setDatabaseName(path);
                qdb.setUserName("SYSDBA");
                qdb.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
                if (!qdb.open()) {
                    failure = qdb.lastError().text();
                } else {
                    viaQt = best(3, {}, [&] {
                        QSqlQuery q(qdb);
                        // Forward-only, so the driver need not keep the rows already passed.
                        q.setForwardOnly(true);
                        if (!q.exec(bulk)) {
                            failure = q.lastError().text();
                            // A failed run records the error and returns early. The ratio is then
                            // not printed, even though best still took that run's time.
                            return;
                        }
                        const int columns = q.record().count();
                        qint64 sink = 0;
                        while (q.next())
                            for (int i = 0; i < columns; ++i)
                                sink += q.value(i).isNull() ? 0 : 1;
                        // The test on sink keeps the values read from being unused.
                        if (sink < 0)
                            std::puts("");
                    });
                    qdb.close();
                }
            }
            QSqlDatabase::removeDatabase("bench");
            if (failure.isEmpty())
                measureRatio("100,000 card-index rows into a dataset and model, against QSqlQuery (QIBASE)", loaded,
                             viaQt, 0.8);
            else
                std::printf("QSqlQuery over QIBASE failed: %s\n", qPrintable(failure));
        } else {
            std::printf("QSqlQuery over QIBASE: no driver (package libqt6sql6-ibase, scripts/install-deps.sh)\n");
        }
        // The model goes before the dataset it was built on is closed.
        model.reset();
        rows.close();
        dm->disconnectDb();
    } catch (const kv::fb::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
