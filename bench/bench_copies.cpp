// korvest-bench-copies: storing a 20 MB electronic copy the way the copies window does
// (ADD_FILE_DOC in a unit of work with the new key read back) and reading it back, against
// the same work done with bare blob calls of our Firebird layer (one blob written, the
// procedure executed, the blob read), in one process, embedded. One line per measure,
// ending "ratio=R goal<=G". First, a large file stored from disk and written back out the
// way the window does it (streamed), measured by the memory the process grows by against
// the file's size.
//
//   build/bench/korvest-bench-copies [--mb N] [--runs N] [--file-mb N]
#include "bench_environment.h"
#include "copy_store.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "document_store.h"
#include "fb/fb_statement.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

using kv::data::DataModule;
using namespace kv::fb;

namespace {

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The most memory the process has held so far, in bytes.
qint64 peakMemory()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_maxrss) * 1024;
}

void ratio(const char *what, double bare, double ours, double goal)
{
    std::printf("%-60s bare %8.1f ms  ours %8.1f ms  ratio=%.2f goal<=%g\n", what, bare, ours, ours / bare, goal);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir tmp;
    usePrivateEnvironment(tmp);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOption({"mb", "size of the copy in megabytes", "n", "20"});
    cl.addOption({"runs", "runs of each measure (the fastest counts)", "n", "5"});
    cl.addOption({"file-mb", "size of the large file stored from disk in megabytes", "n", "150"});
    cl.process(app);
    kv::data::ensurePrivateLockFolder();
    const qsizetype size = qsizetype(std::max(1, cl.value("mb").toInt())) * 1024 * 1024;
    const int runs = std::max(1, cl.value("runs").toInt());

    try {
        const QString path = tmp.path() + "/copies.fdb";
        ConnectParams p;
        p.database = path;
        p.user = "SYSDBA";
        kv::data::createDatabase(p);
        DataModule dm;
        dm.setDatabaseName(path);
        dm.connectDb();
        dm.openDatasets();
        registration::DocumentValues v;
        v.kind = 0;
        v.documentDate = QDate::currentDate();
        v.summary = QStringLiteral("Документ с копией");
        const int doc = registration::registerDocument(v).id;

        // The large file first, while the process holds little: written to disk in
        // pieces, stored and written back out streamed; the memory the process grows by
        // against the file's size.
        {
            const qint64 fileSize = qint64(std::max(1, cl.value("file-mb").toInt())) * 1024 * 1024;
            {
                // Past the default limit of a copy (50 MB).
                kv::data::UnitOfWork uow(dm);
                Statement lift(dm.db, QStringLiteral("UPDATE PARAMS SET VALUE_PARAM = '' WHERE NAME = 'Max_Size_File_Doc'"));
                uow.exec(lift);
                uow.commit();
            }
            const QString path = tmp.path() + "/large.bin";
            {
                QFile f(path);
                if (!f.open(QIODevice::WriteOnly))
                    throw std::runtime_error("cannot write the large file");
                QByteArray piece(1024 * 1024, Qt::Uninitialized);
                QRandomGenerator gen(3);
                for (qint64 done = 0; done < fileSize; done += piece.size()) {
                    gen.fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
                    f.write(piece);
                }
            }
            const qint64 before = peakMemory();
            QElapsedTimer t;
            t.start();
            const registration::StoredCopy copy = registration::addCopyFromFile(doc, path);
            const double storeMs = msSince(t);
            const qint64 afterStore = peakMemory();
            t.restart();
            QString error;
            if (registration::writeCopyToFolder(copy.id, tmp.path(), "back.bin", {}, &error).isEmpty())
                throw std::runtime_error(error.toStdString());
            const double writeMs = msSince(t);
            const qint64 afterWrite = peakMemory();
            const double mb = double(fileSize) / 1048576.0;
            std::printf("%-60s %8.0f MB in %6.0f ms, memory +%6.1f MB  ratio=%.2f goal<=1\n",
                        QStringLiteral("store a %1 MB file from disk").arg(fileSize / 1048576).toUtf8().constData(), mb,
                        storeMs, double(afterStore - before) / 1048576.0, double(afterStore - before) / double(fileSize));
            std::printf("%-60s %8.0f MB in %6.0f ms, memory +%6.1f MB  ratio=%.2f goal<=1\n",
                        QStringLiteral("write a %1 MB copy to a file").arg(fileSize / 1048576).toUtf8().constData(), mb,
                        writeMs, double(afterWrite - afterStore) / 1048576.0,
                        double(afterWrite - afterStore) / double(fileSize));
            std::fflush(stdout);
            QFile::remove(path);
            QFile::remove(tmp.path() + "/back.bin");
        }

        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);

        double bareStore = 1e300, oursStore = 1e300, bareRead = 1e300, oursRead = 1e300;
        for (int run = 0; run < runs; ++run) {
            // Bare: the blob written and the procedure executed on a transaction of its own.
            int bareId = 0;
            {
                QElapsedTimer t;
                t.start();
                Transaction tr(dm.db, Transaction::Kind::Update);
                tr.start();
                Statement add(dm.db, QStringLiteral("EXECUTE PROCEDURE ADD_FILE_DOC(:ID_REG, :ICONFILE, :NAME, :FILE)"));
                add.setParam(QStringLiteral("ID_REG"), doc);
                add.setParam(QStringLiteral("ICONFILE"), QVariant());
                add.setParam(QStringLiteral("NAME"), QStringLiteral("bare.bin"));
                add.setParam(QStringLiteral("FILE"), bytes);
                add.execute(tr);
                Statement key(dm.db, QStringLiteral("SELECT MAX(ID) FROM FILE_DOC WHERE ID_REG = :R"));
                key.setParam(QStringLiteral("R"), doc);
                key.execute(tr);
                bareId = key.fetch() ? key.value(0).toInt() : 0;
                key.close();
                tr.commit();
                bareStore = std::min(bareStore, msSince(t));
            }
            {
                QElapsedTimer t;
                t.start();
                Transaction tr(dm.db, Transaction::Kind::Read);
                tr.start();
                Statement st(dm.db, QStringLiteral("SELECT \"FILE\" FROM FILE_DOC WHERE ID = :ID"));
                st.setParam(QStringLiteral("ID"), bareId);
                st.execute(tr);
                st.fetch();
                const QByteArray back = Statement::readBlob(tr, st.blobId(0));
                st.close();
                tr.commit();
                bareRead = std::min(bareRead, msSince(t));
                if (back.size() != size)
                    throw std::runtime_error("bare read back a different size");
            }
            // Ours: the copies store.
            registration::StoredCopy copy;
            {
                QElapsedTimer t;
                t.start();
                copy = registration::addCopy(doc, QStringLiteral("ours.bin"), bytes, registration::fileTypeIcon("ours.bin"));
                oursStore = std::min(oursStore, msSince(t));
            }
            {
                QElapsedTimer t;
                t.start();
                const QByteArray back = registration::copyContent(copy.id);
                oursRead = std::min(oursRead, msSince(t));
                if (back != bytes)
                    throw std::runtime_error("the copy read back differs");
            }
        }
        const QByteArray label = QStringLiteral("store a %1 MB copy").arg(size / 1048576).toUtf8();
        ratio(label.constData(), bareStore, oursStore, 1.5);
        const QByteArray label2 = QStringLiteral("read a %1 MB copy back").arg(size / 1048576).toUtf8();
        ratio(label2.constData(), bareRead, oursRead, 1.5);
        ratio("store and read back", bareStore + bareRead, oursStore + oursRead, 1.5);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korvest-bench-copies: %s\n", e.what());
        return 1;
    }
    return 0;
}
