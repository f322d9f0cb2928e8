// korvest-bench: how the data grid of the lists behaves on a long list. Builds a temporary
// embedded database with one table of N rows (100,000 unless given), then times the first
// painted screen of the grid, a local sort, the filter row and the footers, each as a
// ratio to fetching the same rows bare. Prints numbers; passes or fails nothing.
//
//   build/bench/korvest-bench [rows]
#include "bench_environment.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using kv::data::Dataset;
using kv::data::DataModule;

namespace {

constexpr int kRuns = 5;
const char *const kSelect = "SELECT ID, NAIM, D, SUMMA, KOL, NOTE FROM LIST ORDER BY ID";
enum Col { cID, cNAIM, cD, cSUMMA, cKOL, cNOTE };

// Milliseconds of the fastest of a few runs; `prepare` runs before each, untimed.
double best(const std::function<void()> &prepare, const std::function<void()> &work)
{
    double least = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        least = std::min(least, t.nsecsElapsed() / 1e6);
    }
    return least;
}

// Notes when the watched widget has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void exec(DataModule &dm, const QString &sql)
{
    kv::data::UnitOfWork uow(dm);
    kv::fb::Statement s(dm.db, sql, kv::fb::Statement::Params::Raw);
    uow.exec(s);
    uow.commit();
}

void createList(DataModule &dm, int rows)
{
    exec(dm, "CREATE TABLE LIST (ID INTEGER NOT NULL PRIMARY KEY, NAIM VARCHAR(80), D DATE, "
             "SUMMA NUMERIC(18,2), KOL INTEGER, NOTE VARCHAR(40))");
    exec(dm, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO LIST VALUES (:I, 'Корреспондент ' || MOD(:I * 7919, 100003), "
                            "DATE '2020-01-01' + MOD(:I, 2500), MOD(:I * 31, 100000) / 100.0, MOD(:I, 97), "
                            "IIF(MOD(:I, 3) = 0, NULL, 'примечание ' || :I)); I = I + 1; END END")
                 .arg(rows));
}

// Opens the list and shows it in a grid until its first screen is painted.
void openAndPaint(DataGrid &grid, Dataset &ds)
{
    PaintWatch watch;
    grid.view()->viewport()->installEventFilter(&watch);
    ds.open();
    grid.setDataset(&ds);
    grid.show();
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    grid.view()->viewport()->removeEventFilter(&watch);
}

// Scrolls a grid over rows fetched on demand to its end, a fetch at a time, painting each
// step; returns the number of steps.
int scrollToEnd(DataGrid &grid, Dataset &ds)
{
    QTableView *view = grid.view();
    int steps = 0;
    while (ds.canFetchMore()) {
        const int before = ds.recordCount();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        while (ds.recordCount() == before && ds.canFetchMore())
            QApplication::processEvents();
        view->viewport()->repaint();
        ++steps;
    }
    return steps;
}

// The offscreen platform warns about every window it shows; nothing to report here.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.contains(QLatin1String("propagateSizeHints")))
        qt_message_output(type, context, text);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and engine locks of our own: the user's workstation values stay untouched.
    QTemporaryDir dir;
    usePrivateEnvironment(dir);
    qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, QString(argv[1]).toInt()) : 100000;

    const QString path = dir.path() + "/bench.fdb";
    {
        kv::fb::ConnectParams p;
        p.database = path;
        p.user = "SYSDBA";
        kv::fb::Attachment att;
        att.create(p);
    }
    DataModule dm;
    dm.setDatabaseName(path);
    dm.connectDb();
    createList(dm, rows);

    // Baselines: the rows fetched bare, and fetched into a dataset.
    const double loop = best({}, [&] {
        kv::fb::Statement st(dm.db, kSelect);
        st.execute(dm.readTr());
        qint64 sink = 0;
        while (st.fetch())
            for (int i = 0; i < st.columnCount(); ++i)
                sink += st.value(i).isNull() ? 0 : 1;
        st.close();
        if (sink < 0)
            std::puts("");
    });
    Dataset ds(dm, "dList");
    ds.setSelectSql(kSelect);
    ds.setCaseInsensitiveFilters(true);
    const double open = best([&] { ds.close(); }, [&] { ds.open(); });

    std::printf("korvest-bench: the data grid over %d rows of 6 columns (embedded Firebird 3, %s platform)\n",
                rows, qPrintable(QGuiApplication::platformName()));
    std::printf("fastest of %d runs; ratio= is to the statement fetch loop unless a goal says otherwise\n\n", kRuns);
    const auto line = [&](const char *what, double ms) {
        std::printf("%-44s %9.1f ms  %7.3f x open  ratio=%.3f\n", what, ms, ms / open, ms / loop);
    };
    line("statement fetch loop (baseline)", loop);
    line("dataset open, every row fetched", open);

    // Baseline of the first screen: the rows fetched bare into a QStandardItemModel shown
    // by a plain QTableView.
    double plainScreen = 0;
    {
        std::unique_ptr<QTableView> view;
        std::unique_ptr<QStandardItemModel> model;
        plainScreen = best(
            [&] {
                view = std::make_unique<QTableView>();
                view->resize(1000, 700);
                model.reset();
            },
            [&] {
                PaintWatch watch;
                view->viewport()->installEventFilter(&watch);
                kv::fb::Statement st(dm.db, kSelect);
                st.execute(dm.readTr());
                model = std::make_unique<QStandardItemModel>(0, st.columnCount());
                while (st.fetch()) {
                    QList<QStandardItem *> items;
                    for (int i = 0; i < st.columnCount(); ++i)
                        items.append(new QStandardItem(st.value(i).toString()));
                    model->appendRow(items);
                }
                st.close();
                view->setModel(model.get());
                view->show();
                while (!watch.painted)
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                view->viewport()->removeEventFilter(&watch);
            });
    }
    line("bare fetch in a QTableView over QStandardItemModel", plainScreen);

    // The first screen: rows on demand (how the lists open), and every row fetched first.
    for (const bool all : {false, true}) {
        std::unique_ptr<DataGrid> grid;
        const double ms = best(
            [&] {
                ds.close();
                ds.setFetchAll(all);
                grid = std::make_unique<DataGrid>();
                grid->resize(1000, 700);
            },
            [&] { openAndPaint(*grid, ds); });
        std::printf("%-44s %9.1f ms  against the plain table view  ratio=%.3f goal<=1.2\n",
                    all ? "open to first screen, every row fetched" : "open to first screen, rows on demand", ms,
                    ms / plainScreen);
    }

    // Scrolling down a list that fetches as it goes.
    {
        std::unique_ptr<DataGrid> grid;
        int steps = 0;
        const double ms = best(
            [&] {
                ds.close();
                ds.setFetchAll(false);
                grid = std::make_unique<DataGrid>();
                grid->resize(1000, 700);
                openAndPaint(*grid, ds);
            },
            [&] { steps = scrollToEnd(*grid, ds); });
        char what[80];
        std::snprintf(what, sizeof what, "scroll to the end: %d fetches, each painted", steps);
        line(what, ms);
        std::printf("%-44s %9.1f ms\n", "  one step (fetch and paint)", ms / std::max(1, steps));
    }

    // Work on every fetched row in a shown grid.
    ds.close();
    ds.setFetchAll(true);
    DataGrid grid;
    grid.resize(1000, 700);
    openAndPaint(grid, ds);
    const auto settle = [] { QApplication::processEvents(); };
    line("one screen repainted", best({}, [&] { grid.view()->viewport()->repaint(); }));
    line("local sort, text column", best([&] { grid.setColumnSortState(cNAIM, 0); settle(); },
                                         [&] { grid.setColumnSortState(cNAIM, 1); settle(); }));
    line("local sort, date then money column", best([&] { ds.setSort({}); settle(); }, [&] {
             grid.setColumnSortState(cD, -1);
             grid.setColumnSortState(cSUMMA, 1);
             settle();
         }));
    ds.setSort({});
    grid.setFilterRowVisible(true);
    line("filter row, text column (\"КОРРЕСПОНДЕНТ 12\")",
         best([&] { grid.clearFilterValues(); settle(); },
              [&] { grid.setFilterValue(cNAIM, "КОРРЕСПОНДЕНТ 12"); settle(); }));
    line("filter row, date column (\"2021\")", best([&] { grid.clearFilterValues(); settle(); },
                                                   [&] { grid.setFilterValue(cD, "2021"); settle(); }));
    grid.clearFilterValues();
    grid.setFooterVisible(true);
    line("footers, counts and sums of every column", best([&] { grid.setSumListActive(false); grid.setSumListActive(true); },
                                                         [&] {
                                                             for (int c = 0; c < grid.columnCount(); ++c)
                                                                 grid.footerText(c);
                                                         }));
    line("select all rows", best([&] { grid.clearSelection(); }, [&] { grid.selectAll(); }));
    line("one screen repainted, every row selected", best({}, [&] { grid.view()->viewport()->repaint(); }));
    return 0;
}
