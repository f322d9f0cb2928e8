// korvest-bench-control: the control window's first screen (the current-control
// selection opened, its first rows read with their deadline states by the working-day
// calendar, the grid painted) against a bare fetch of the same rows with the same
// statement through the Firebird OO API, in one process, embedded.
//
//   build/bench/korvest-bench-control [--db PATH] [--documents N] [--runs N]
#include "bench_environment.h"
#include "control_window.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using kv::data::DataModule;
using namespace kv::fb;

namespace {
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir tmp;
    usePrivateEnvironment(tmp);
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"db", "demo database (upgraded with the calendar when it lacks it)", "path"});
    cl.addOption({"documents", "documents of a temporary demo database", "n", "20000"});
    cl.addOption({"runs", "measures of each side (the median is taken)", "n", "7"});
    cl.process(app);
    kv::data::ensurePrivateLockFolder();
    const int runs = qMax(3, cl.value("runs").toInt());

    QString path = cl.value("db");
    try {
        ConnectParams p;
        p.user = "SYSDBA";
        if (path.isEmpty()) {
            path = tmp.path() + "/demo.fdb";
            p.database = path;
            kv::data::createDatabase(p);
            Attachment att;
            att.attach(p);
            kv::data::fillDemoData(att, cl.value("documents").toInt(), 1);
        } else {
            p.database = QFileInfo(path).absoluteFilePath();
            Attachment att;
            att.attach(p);
            Transaction tr(att, Transaction::Kind::Read);
            tr.start();
            Statement has(att, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NON_WORKING_DAYS'");
            has.execute(tr);
            const bool known = has.fetch() && has.value(0).toInt() > 0;
            has.close();
            tr.commit();
            if (!known) {
                kv::data::runScriptFile(att, QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_calendar.sql"));
                kv::data::loadNonWorkingDays(att);
            }
        }
        path = QFileInfo(path).absoluteFilePath();
        DataModule dm;
        dm.setDatabaseName(path);
        dm.connectDb();
        dm.openDatasets();

        ControlWindow::Selection selection;
        selection.kind = ControlWindow::Current;
        selection.reference = QDate::currentDate();
        const ControlWindow::Statement statement = ControlWindow::buildStatement(selection);

        std::vector<double> window, bare;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            ControlWindow w(nullptr, false);
            w.resize(1100, 700);
            w.show();
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            w.openWithKind(ControlWindow::Current);
            w.m_grid->view()->viewport()->repaint();
            window.push_back(msSince(t));
            rows = w.m_controls->recordCount();
        }
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            Transaction tr(dm.db, Transaction::Kind::Read);
            tr.start();
            Statement st(dm.db, statement.sql);
            for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
                st.setParam(it.key(), it.value());
            st.execute(tr);
            int n = 0;
            qint64 sink = 0;
            while (n < rows && st.fetch()) {
                for (int c = 0; c < st.columnCount(); ++c)
                    sink += st.value(c).toString().size();
                ++n;
            }
            st.close();
            tr.commit();
            bare.push_back(msSince(t));
            if (sink < 0)
                std::puts("");
        }
        const double w = median(window), b = median(bare);
        std::printf("control window first screen (%d rows): window %.1f ms, bare fetch %.1f ms ratio=%.2f goal<=1.2\n",
                    rows, w, b, b > 0 ? w / b : 0.0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
