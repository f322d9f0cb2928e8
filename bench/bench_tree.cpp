// korvest-bench-trees: how the tree windows' view behaves on a large tree. Builds a
// temporary embedded database with one tree table of N nodes (10,000 unless given: roots
// holding numbers holding case files), then times opening the tree (dataset open, the
// tree built from its rows, the first screen painted) and a find that runs through the
// whole tree, as ratios to fetching the same rows bare. Prints numbers; passes or fails
// nothing.
//
//   build/bench/korvest-bench-trees [nodes]
#include "bench_environment.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "widgets/tree_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using kv::data::Dataset;
using kv::data::DataModule;

namespace {

constexpr int kRuns = 5;
const char *const kSelect = "SELECT ID, ID_PARENT, IMAGE_INDEX, NAIM_COMMENT, NAIM FROM TREE ORDER BY ID";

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

// Every tenth node a number below a root (one root per hundred nodes), the rest case
// files below the number before them.
void createTree(DataModule &dm, int nodes)
{
    exec(dm, "CREATE TABLE TREE (ID INTEGER NOT NULL PRIMARY KEY, ID_PARENT INTEGER, IMAGE_INDEX INTEGER, "
             "NAIM_COMMENT VARCHAR(300), NAIM VARCHAR(20))");
    exec(dm, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO TREE VALUES (:I, "
                            "IIF(MOD(:I - 1, 100) = 0, NULL, IIF(MOD(:I - 1, 10) = 0, :I - MOD(:I - 1, 100), "
                            ":I - MOD(:I - 1, 10))), IIF(MOD(:I - 1, 10) = 0, 10, 5), "
                            "'Номер ' || :I || ' (Отдел учёта ' || MOD(:I * 7919, 1009) || ')', 'N' || :I); "
                            "I = I + 1; END END")
                 .arg(nodes));
}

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
    QTemporaryDir dir;
    usePrivateEnvironment(dir);
    qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    const int nodes = argc > 1 ? std::max(100, QString(argv[1]).toInt()) : 10000;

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
    createTree(dm, nodes);

    // Baseline: the rows fetched bare.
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

    Dataset ds(dm, "dTree");
    ds.setSelectSql(kSelect);
    ds.setFetchAll(false);
    kv::widgets::TreeColumns columns;
    columns.text = "NAIM_COMMENT";
    columns.name = "NAIM";

    std::printf("korvest-bench-trees: the tree view over %d nodes (embedded Firebird 3, %s platform)\n", nodes,
                qPrintable(QGuiApplication::platformName()));
    std::printf("fastest of %d runs; ratios to the statement fetch loop (%.1f ms)\n\n", kRuns, loop);

    std::unique_ptr<kv::widgets::TreeView> view;
    const double open = best(
        [&] {
            ds.close();
            view = std::make_unique<kv::widgets::TreeView>();
            view->resize(700, 600);
        },
        [&] {
            PaintWatch watch;
            view->viewport()->installEventFilter(&watch);
            ds.open();
            view->reload(ds, columns);
            view->show();
            while (!watch.painted)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            view->viewport()->removeEventFilter(&watch);
        });
    std::printf("%-52s %9.1f ms  ratio=%.3f goal<=1.5\n", "tree open to first screen", open, open / loop);

    // A find from the first node that matches nothing: the whole tree in display order.
    const double find = best([&] { view->selectKey(1); }, [&] { view->findNext(QStringLiteral("нет такого")); });
    std::printf("%-52s %9.1f ms  ratio=%.3f goal<=1.5\n", "find through every node", find, find / loop);

    // Reload staying on a deep node (the tree windows after every change).
    const double reload = best([&] { view->selectKey(nodes - 1); }, [&] {
        ds.reopen();
        view->reload(ds, columns);
    });
    std::printf("%-52s %9.1f ms  ratio=%.3f goal<=1.5\n", "reload back to the same node", reload, reload / loop);
    return 0;
}
