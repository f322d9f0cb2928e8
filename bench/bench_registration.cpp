// korvest-bench-registration: registering an incoming document through the card's save
// path (registration with the number read back, its movement entry, the document read
// back as the card shows it) against the same procedure calls made bare through the
// Firebird OO API with statements prepared once, in one process, embedded. Then opening
// a stored document by key against the bare query it runs.
//
//   build/bench/korvest-bench-registration [--db PATH] [--documents N] [--count N]
#include "bench_environment.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "document_store.h"
#include "fb/fb_statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using kv::data::DataModule;
using namespace kv::fb;

namespace {

// Converts the elapsed nanoseconds to fractional milliseconds.
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The summary and sender number carry i, so each document differs. The sender date is two days
// before today.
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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir tmp;
    usePrivateEnvironment(tmp);
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    // With --db, documents are added to that file in place. Without it, a temporary demo database
    // is filled with --documents documents.
    cl.addOption({"db", "demo database (a copy is not made: documents are added to it)", "path"});
    cl.addOption({"documents", "documents of a temporary demo database", "n", "2000"});
    cl.addOption({"count", "registrations per measure", "n", "300"});
    cl.process(app);
    kv::data::ensurePrivateLockFolder();
    // Fewer than 10 registrations are raised to 10.
    const int count = qMax(10, cl.value("count").toInt());

    QString path = cl.value("db");
    try {
        if (path.isEmpty()) {
            path = tmp.path() + "/demo.fdb";
            ConnectParams p;
            p.database = path;
            p.user = "SYSDBA";
            kv::data::createDatabase(p);
            Attachment att;
            att.attach(p);
            kv::data::fillDemoData(att, cl.value("documents").toInt(), 1);
        }
        // The path is made absolute before the DataModule opens it.
        path = QFileInfo(path).absoluteFilePath();
        DataModule dm;
        dm.setDatabaseName(path);
        dm.connectDb();
        dm.openDatasets();

        // Bare: the same calls, each statement prepared once.
        Statement add(dm.db, "EXECUTE PROCEDURE ADDVXOD(:DAT_DOC, :N_DELO, :HARDOC, :VID_DOC, :VID_POST, :ISPOLN, "
                             ":SODERG, :ADRESAT, :KOL_LST, :KOL_LST_PRIL, :PRIM, :P_PRN, :OTMET, :N_ISX, :DAT_ISX, "
                             ":DAT_POL, :DAT_ISPOLN, :PRIZN_ISP, :DAT_SN_KONTR, :N_NMK, :XOD_ISPOLN, :SVAZ_DOC, "
                             ":RESOLUCY, :DAT_RESOLUCY, :PARENT_ID_REG)");
        // The movement procedure takes the VXOD key, not the registration key, so the key is
        // looked up after each registration.
        Statement findVxod(dm.db, "SELECT ID FROM VXOD WHERE ID_REG = :ID");
        Statement move(dm.db, "EXECUTE PROCEDURE ADD_MOVE_VXOD(:ID_VXOD, :ID_ST_DOC, :ID_SP_ISPOLN, :DAT_PER)");
        // Only the first row is fetched, mirroring a read of one document by its key.
        Statement read(dm.db, "SELECT r.*, v.* FROM REGISTR r LEFT JOIN VXOD v ON v.ID_REG = r.ID "
                              "LEFT JOIN ISXOD i ON i.ID_REG = r.ID WHERE r.ID = :ID");
        QList<int> ids;
        QElapsedTimer t;
        t.start();
        // Each document runs the add in its own committed transaction, the lookup in the read
        // transaction, the movement in a second update transaction, and then the read.
        for (int i = 0; i < count; ++i) {
            const registration::DocumentValues v = sampleDocument(i);
            Transaction tr(dm.db, Transaction::Kind::Update);
            tr.start();
            add.setParam("DAT_DOC", v.documentDate);
            add.setParam("HARDOC", 0);
            add.setParam("SODERG", v.summary);
            add.setParam("ADRESAT", v.addressee);
            add.setParam("KOL_LST", v.sheets);
            add.setParam("KOL_LST_PRIL", 0);
            add.setParam("N_ISX", v.senderNumber);
            add.setParam("DAT_ISX", v.senderDate);
            add.execute(tr);
            // The procedure returns its new registration key as P_ID_REG in a row that must be
            // fetched, and the statement is closed before the commit.
            add.fetch();
            const int id = add.value("P_ID_REG").toInt();
            add.close();
            tr.commit();
            findVxod.setParam("ID", id);
            findVxod.execute(dm.readTr());
            findVxod.fetch();
            const QVariant vxod = findVxod.value(0);
            findVxod.close();
            Transaction tr2(dm.db, Transaction::Kind::Update);
            tr2.start();
            move.setParam("ID_VXOD", vxod);
            // The movement uses status 8 and executor 0, dated today.
            move.setParam("ID_ST_DOC", 8);
            move.setParam("ID_SP_ISPOLN", 0);
            move.setParam("DAT_PER", QDate::currentDate());
            move.execute(tr2);
            tr2.commit();
            read.setParam("ID", id);
            read.execute(dm.readTr());
            read.fetch();
            read.close();
            // The keys are kept so the read measure opens exactly these documents.
            ids << id;
        }
        const double bare = msSince(t);

        // The card's save path.
        t.restart();
        for (int i = 0; i < count; ++i) {
            // Using count+i keeps these documents' numbers distinct from the bare loop's.
            const registration::DocumentValues v = sampleDocument(count + i);
            const registration::Registration r = registration::registerDocument(v);
            // The callback discards any messages from writing the entries.
            registration::writeRegistrationEntries(r.id, v, 0, [](const QString &) {});
            registration::readDocument(r.id);
        }
        const double card = msSince(t);
        // In the next lines, for example, 300 bare registrations in 600 ms give 2.0 ms each. A
        // card time of 900 ms gives a ratio of 1.5 and a rate of about 333 per second.
        std::printf("%-70s bare %8.1f ms  ratio=%.2f goal<=2\n", "registration through the card's save path, per document",
                    bare / count, card / bare);
        std::printf("%-70s rate=%.0f/s goal>=200\n", "registrations through the card's save path", count * 1000.0 / card);

        // Opening a stored document: the card's read by key against the bare query.
        double bareRead = 0, cardRead = 0;
        // Each round overwrites both averages, so only the second round is reported and the first
        // acts as a warm-up.
        for (int round = 0; round < 2; ++round) {
            t.restart();
            for (int id : ids) {
                read.setParam("ID", id);
                read.execute(dm.readTr());
                read.fetch();
                read.close();
            }
            // This is the average per document, in milliseconds.
            bareRead = msSince(t) / ids.size();
            t.restart();
            for (int id : ids)
                registration::readDocument(id);
            cardRead = msSince(t) / ids.size();
        }
        // What is printed is the card's extra time per document over the bare query, not a ratio.
        std::printf("%-70s bare %8.3f ms  ms=%.3f goal<=50\n", "opening a stored document, beyond the bare query",
                    bareRead, cardRead - bareRead);
        dm.disconnectDb();
    } catch (const std::exception &e) {
        // Any std::exception ends the run with its message and exit code 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
