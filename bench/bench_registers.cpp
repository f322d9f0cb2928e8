// korvest-bench-registers: the incoming register of 5,000 and of 50,000 documents of one
// day, from the selection to a PDF file, on a temporary embedded database. For each it
// prints the selection's fetch (against the same statement fetched bare), the render of
// the template, the layout of the pages, the PDF and the pages per second; then the
// layout of 50,000 rows against 5,000 (goal: at most 12 times, the rows being 10 times
// as many) and the time until the preview's first page of 50,000 rows against laying out
// the whole register of 5,000.
//
//   build/bench/korvest-bench-registers [--small N] [--large N]
#include "bench_environment.h"
#include "core/data_module.h"
#include "core/registers.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "report_pages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

using kv::data::DataModule;
using namespace kv::fb;
namespace registers = kv::data::registers;

namespace {

// Converts the elapsed nanoseconds to fractional milliseconds, so sub-millisecond fetches keep
// their precision.
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// count incoming documents registered on day, numbers from firstNumber; every third has
// an executor besides the responsible one.
void addDocuments(Attachment &att, int firstId, int count, const QDate &day)
{
    // All rows of one call go into a single update transaction that is committed at the end. An
    // insert that throws leaves the batch uncommitted.
    Transaction tr(att, Transaction::Kind::Update);
    tr.start();
    // VXOD and ISPOLN_DOC rows reuse the registration key both as their own ID and as ID_REG. This
    // requires the key ranges of separate calls not to overlap.
    Statement reg(att, "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
                       "VALUES (:ID, :NDOC, :DAT_DOC, 0, :ISPOLN, :SODERG, :ADRESAT)");
    Statement vxod(att, "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN) "
                        "VALUES (:ID, :ID, :N_ISX, :DAT_ISX, :DAT_POL, :DAT_ISPOLN)");
    Statement executor(att, "INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, DAT_POLUCH) VALUES (:ID, :ID, :ISPOLN, :D)");
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        reg.setParam("ID", id);
        reg.setParam("NDOC", id);
        reg.setParam("DAT_DOC", day);
        // The responsible executor cycles through 1, 2 and 3, the three SP_ISPOLN rows that main
        // inserts; for example, i=4 gives 2.
        reg.setParam("ISPOLN", 1 + i % 3);
        reg.setParam("SODERG", QStringLiteral("О согласовании графика поставок материалов, письмо № %1").arg(id));
        // Only 97 distinct addressee names repeat across the documents.
        reg.setParam("ADRESAT", QStringLiteral("ООО \"Поставщик %1\"").arg(i % 97));
        reg.execute(tr);
        vxod.setParam("ID", id);
        vxod.setParam("N_ISX", QStringLiteral("ИСХ-%1").arg(id));
        vxod.setParam("DAT_ISX", day.addDays(-2));
        vxod.setParam("DAT_POL", day);
        vxod.setParam("DAT_ISPOLN", day.addDays(14));
        vxod.execute(tr);
        // Because i is a multiple of 3 here, these documents always have responsible executor 1
        // and an extra executor 2; for example, i=3 gives 1+3%3=1 and 1+4%3=2.
        if (i % 3 == 0) {
            executor.setParam("ID", id);
            executor.setParam("ISPOLN", 1 + (i + 1) % 3);
            executor.setParam("D", day);
            executor.execute(tr);
        }
    }
    tr.commit();
}

// Times are in milliseconds. rows and pages are the counts of the register measured.
struct Measure {
    int rows = 0;
    double fetch = 0, bareFetch = 0, render = 0, layout = 0, pdf = 0, firstPage = 0;
    int pages = 0;
};

Measure measure(DataModule &dm, const QDate &day, const QString &pdfPath)
{
    Measure m;
    kv::data::RegisterOptions o;
    // A one-day range is used, so each register selects only the documents of its own day.
    o.from = o.to = day;
    o.reprint = true;
    // The same SQL and parameters feed both the bare fetch and the dataset, so the fetch ratio
    // shows only the dataset's own overhead.
    const kv::data::RegisterStatement st = registers::statement(o, nullptr);
    {
        QElapsedTimer t;
        t.start();
        // Reading every column of every row and discarding it matches the work of a dataset that
        // materialises each field. The row count n is only a tally.
        Statement bare(dm.db, st.sql);
        for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
            bare.setParam(it.key(), it.value());
        bare.execute(dm.readTr());
        int n = 0;
        while (bare.fetch()) {
            for (int c = 0; c < bare.columnCount(); ++c)
                bare.value(c);
            ++n;
        }
        bare.close();
        m.bareFetch = msSince(t);
    }
    QElapsedTimer t;
    t.start();
    // This time covers executing the statement and filling the dataset. ds is not freed here.
    kv::data::Dataset *ds = registers::select(dm, o);
    m.fetch = msSince(t);
    m.rows = ds->recordCount();

    // The template pulls its data through the resolver into dm's data sources, and Memo14 receives
    // the date line of the chosen range.
    dm.report.loadFromFile(kv::data::reportsDir() + "/reestr_vxod.html");
    dm.report.setSourceResolver([&dm](const QString &name) { return dm.reportDataSource(name); });
    dm.report.memos.insert("Memo14", registers::dateLine(o));
    t.restart();
    const QString html = dm.report.renderHtml();
    m.render = msSince(t);

    // Every ReportPages below gets the same A4 landscape layout with 5 mm margins and a 9 pt font,
    // so their times compare.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    {
        // What the preview waits for: its first part.
        t.restart();
        // Here construction is inside the timed span, unlike the full layout below, because the
        // preview waits for construction plus one layoutNext.
        ReportPages first(html, printer.pageLayout(), font);
        first.layoutNext();
        m.firstPage = msSince(t);
    }
    {
        ReportPages pages(html, printer.pageLayout(), font);
        t.restart();
        pages.layoutAll();
        m.layout = msSince(t);
        m.pages = pages.pageCount();
    }
    // The PDF as "Сохранить в PDF" writes it from a fresh report: each part laid out once
    // and drawn.
    ReportPages pages(html, printer.pageLayout(), font);
    // PDF output is switched on only after the two layout measures. Printing a fresh ReportPages
    // times layout and drawing together.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    t.restart();
    pages.print(&printer);
    m.pdf = msSince(t);
    return m;
}

void report(const Measure &m)
{
    const QString what = QStringLiteral("incoming register of %L1 rows").arg(m.rows);
    // Divisors are clamped to 0.001 ms to avoid division by zero. In the next lines, for example,
    // 400 pages in a 20,000 ms PDF give 20 pages per second.
    std::printf("%-66s fetch %8.1f ms  bare %8.1f ms  ratio=%.2f goal<=3\n", qPrintable(what + ", selection"), m.fetch,
                m.bareFetch, m.fetch / std::max(m.bareFetch, 0.001));
    std::printf("%-66s render %7.0f ms  layout %7.0f ms  pdf %7.0f ms  pages %d\n", qPrintable(what + ", report"),
                m.render, m.layout, m.pdf, m.pages);
    std::printf("%-66s rate=%.1f/s goal>=10\n", qPrintable(what + ", PDF pages per second"),
                m.pages * 1000.0 / std::max(m.pdf, 0.001));
}

} // namespace

int main(int argc, char **argv)
{
    // Line buffering makes each result line appear as soon as it is printed, even when output is
    // piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir tmp;
    usePrivateEnvironment(tmp);
    // The platform must be set before QApplication exists, so that layout and PDF work without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"small", "documents of the small register", "n", "5000"});
    cl.addOption({"large", "documents of the large register", "n", "50000"});
    cl.process(app);
    kv::data::ensurePrivateLockFolder();
    // small is at least 100 and large at least small; for example, --small 50 --large 20 gives 100
    // and 100.
    const int small = qMax(100, cl.value("small").toInt());
    const int large = qMax(small, cl.value("large").toInt());
    // Different days keep the two registers apart in a single database.
    const QDate smallDay(2026, 3, 2), largeDay(2026, 3, 3);
    try {
        ConnectParams p;
        p.database = tmp.path() + "/registers.fdb";
        p.user = "SYSDBA";
        kv::data::createDatabase(p);
        {
            Attachment att;
            att.attach(p);
            Transaction tr(att, Transaction::Kind::Update);
            tr.start();
            // These are the three executors that the ISPOLN values of the documents refer to.
            Statement emp(att, "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH) VALUES (:ID, :F, 'Иван', 'Петрович')");
            for (int i = 1; i <= 3; ++i) {
                emp.setParam("ID", i);
                emp.setParam("F", QStringLiteral("Сотрудник%1").arg(i));
                emp.execute(tr);
            }
            tr.commit();
            // Keys run from 1 to small, then from small+1 to small+large, so the reused VXOD and
            // ISPOLN_DOC ids never collide.
            addDocuments(att, 1, small, smallDay);
            addDocuments(att, 1 + small, large, largeDay);
        }
        // The DataModule opens its own connection after the seeding attachment has gone out of
        // scope.
        DataModule dm;
        dm.setDatabaseName(p.database);
        dm.connectDb();
        dm.openDatasets();

        const Measure s = measure(dm, smallDay, tmp.path() + "/small.pdf");
        report(s);
        const Measure l = measure(dm, largeDay, tmp.path() + "/large.pdf");
        report(l);
        // The large register has 10 times the rows, so the goal allows layout time to grow up to
        // 12 times.
        std::printf("%-66s ratio=%.2f goal<=12\n",
                    qPrintable(QStringLiteral("layout of %L1 rows against %L2 rows").arg(l.rows).arg(s.rows)),
                    l.layout / std::max(s.layout, 0.001));
        // A ratio at or below 1 means the first preview page of the large register appears no
        // later than the whole small register is laid out.
        std::printf("%-66s ratio=%.3f goal<=1\n",
                    qPrintable(QStringLiteral("first preview page of %L1 rows against laying out %L2").arg(l.rows).arg(s.rows)),
                    l.firstPage / std::max(s.layout, 0.001));
        dm.disconnectDb();
    } catch (const std::exception &e) {
        // Any std::exception from the database or the report ends the run with its message and
        // exit code 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
