// Electronic copies on a real database and real widgets, offscreen: byte-exact round trips,
// names, the size limit, three files in one dialog, dropped files, opening, saving and
// dragging out with hostile stored names, deleting with its questions, the selection
// commands, the icon column, and the window embedded in both pages of the card.
#include "copies_window.h"
#include "copy_store.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "icon_cell_delegate.h"
#include "platform/safe_file_name.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QDropEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QToolButton>
#include "dataset/dataset_model.h"
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// Fills whole 32-bit words from a generator seeded with the given value, then the remaining tail
// bytes one at a time, so the same size and seed always give the same content. For size 65537 that
// is 16384 words (65536 bytes) plus one tail byte; sizes 0 to 3 take only the tail loop.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), size / 4);
    for (qsizetype i = (size / 4) * 4; i < size; ++i)
        b[i] = char(gen.generate());
    // The bytes a text conversion would touch are there for sure.
    if (size > 2) {
        b[0] = '\0';
        b[1] = char(0x98);
    }
    return b;
}

// Returns the path only when the file opened and every byte was written, and an empty string
// otherwise, so callers check the result with isEmpty.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Uses lstat so a symbolic link is reported as itself rather than followed, and keeps only the
// permission bits; a 0600 file gives 384 decimal, which the tests compare against the octal
// literal 0600, and a missing path gives -1.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// Slots run in declaration order, so initTestCase prepares the environment, database and limit
// before any test. Each test registers its own document so that counts start at zero.
class TestCopiesWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Created and connected in initTestCase; every helper below runs its statements through its
    // database handle and read transaction.
    std::unique_ptr<kv::data::DataModule> m_dm;

    // Runs one statement in its own unit of work and commits it, binding each map entry as a named
    // parameter.
    void exec(const QString &sql, const QVariantMap &params = {})
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            s.setParam(it.key(), it.value());
        uow.exec(s);
        uow.commit();
    }
    // Registers a document of the given kind with a fixed date and summary and returns its key.
    int register_(int kind)
    {
        registration::DocumentValues v;
        v.kind = kind;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Документ";
        return registration::registerDocument(v).id;
    }
    // Counts the stored rows for a document through the read transaction; -1 means no row could be
    // fetched.
    int copyCount(int doc)
    {
        kv::fb::Statement st(m_dm->db, "SELECT COUNT(*) FROM FILE_DOC WHERE ID_REG = :R");
        st.setParam("R", doc);
        st.execute(m_dm->readTr());
        const int n = st.fetch() ? st.value(0).toInt() : -1;
        st.close();
        return n;
    }
    // A copy with a stored name as another program might have left it.
    int rawCopy(int doc, const QString &name, const QByteArray &bytes)
    {
        // Inserts directly into the table, bypassing the name cleanup that adding a copy from a
        // file applies, so names with path parts can be stored as they are.
        exec("INSERT INTO FILE_DOC (ID_REG, NAME, \"FILE\") VALUES (:R, :N, :F)", {{"R", doc}, {"N", name}, {"F", bytes}});
        // The newest key is taken as the key of the row just inserted.
        kv::fb::Statement st(m_dm->db, "SELECT MAX(ID) FROM FILE_DOC");
        st.execute(m_dm->readTr());
        const int id = st.fetch() ? st.value(0).toInt() : 0;
        st.close();
        // Commits the read transaction while keeping it open, so that later reads through it see
        // the row committed above.
        m_dm->readTr().commitRetaining();
        return id;
    }

private slots:
    void initTestCase()
    {
        // Russian locale, so the size and message texts the tests compare come out in the expected
        // form.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QDir().mkpath(m_env.path("tmp"));
        // Points TMPDIR into the test environment, so the private temporary folders used for
        // opening and dragging are created there.
        qputenv("TMPDIR", QFile::encodeName(m_env.path("tmp")));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
        // A new database limits a copy to 50 MB; the round trips go past it.
        QCOMPARE(m_dm->programParameter(registration::kMaxCopySizeParam), QString("50"));
        // Clears the limit so the "over 100 MB" row is accepted; every test that sets a limit puts
        // this empty value back at its end.
        exec("UPDATE PARAMS SET VALUE_PARAM = '' WHERE NAME = 'Max_Size_File_Doc'");
    }

    // Sizes 65535, 65536 and 65537 sit on either side of a 64 KiB boundary, and storedName is what
    // the name must read after storing.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("empty") << "empty.bin" << qint64(0) << "empty.bin";
        QTest::newRow("1 byte") << "one.bin" << qint64(1) << "one.bin";
        QTest::newRow("65535") << "a.bin" << qint64(65535) << "a.bin";
        QTest::newRow("65536") << "b.bin" << qint64(65536) << "b.bin";
        QTest::newRow("65537") << "c.bin" << qint64(65537) << "c.bin";
        QTest::newRow("5 MB random") << "random.dat" << qint64(5 * 1024 * 1024) << "random.dat";
        QTest::newRow("over 100 MB") << "big.dat" << qint64(100 * 1024 * 1024 + 17) << "big.dat";
        QTest::newRow("cyrillic name") << "Договор №5 (копия).txt" << qint64(300) << "Договор №5 (копия).txt";
        // A character the database's code page has not becomes '_'.
        QTest::newRow("outside WIN1251") << "отчёт 日本 😀.txt" << qint64(10) << "отчёт __ _.txt";
    }
    void roundTrip()
    {
        QFETCH(QString, fileName);
        QFETCH(qint64, size);
        QFETCH(QString, storedName);
        const int doc = register_(0);
        // Seeding with the size makes each row's content reproducible.
        const QByteArray bytes = randomBytes(size, quint32(size));
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(fileName), bytes);
        QVERIFY(!path.isEmpty());
        const registration::StoredCopy copy = registration::addCopyFromFile(doc, path);
        QVERIFY(copy.id > 0);
        // The name is checked both as returned and as read back from the database, then the
        // content byte for byte.
        QCOMPARE(copy.name, storedName);
        QCOMPARE(registration::copyName(copy.id), storedName);
        const QByteArray back = registration::copyContent(copy.id);
        QCOMPARE(back.size(), bytes.size());
        QVERIFY(back == bytes);
        QCOMPARE(copyCount(doc), 1);
    }

    // The default limit: a file over 50 MB is refused before anything of it is read.
    void defaultLimitIsFiftyMegabytes()
    {
        exec("UPDATE PARAMS SET VALUE_PARAM = '50' WHERE NAME = 'Max_Size_File_Doc'");
        const int doc = register_(0);
        QTemporaryDir dir;
        QFile f(dir.filePath("film.avi"));
        // Resizing gives a sparse file one byte over 50 MiB without writing its contents.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(50 * 1024 * 1024 + 1)); // sparse
        f.close();
        try {
            registration::addCopyFromFile(doc, f.fileName());
            QFAIL("a file over the limit must be refused");
        } catch (const registration::CopyRefused &e) {
            // The refusal text must name the limit as "(50.0 МБ)".
            QVERIFY2(e.text().contains("(50.0 МБ)"), qPrintable(e.text()));
        }
        QCOMPARE(copyCount(doc), 0);
        exec("UPDATE PARAMS SET VALUE_PARAM = '' WHERE NAME = 'Max_Size_File_Doc'");
    }

    // A copy goes into the database and out of it in segments, its progress told as it
    // goes; stopped, a store leaves no copy and a write-out no file.
    void progressAndStop()
    {
        const int doc = register_(0);
        QTemporaryDir dir;
        const qint64 size = 3 * 1024 * 1024 + 5;
        const QByteArray bytes = randomBytes(size, 11);
        const QString path = writeFile(dir.filePath("scan.tif"), bytes);
        QList<qint64> seen;
        // Records each reported amount and keeps going only while the reported total equals the
        // file size, so a wrong total would stop the store.
        const auto record = [&](qint64 done, qint64 total) {
            seen << done;
            return total == size;
        };
        const registration::StoredCopy copy = registration::addCopyFromFile(doc, path, record);
        // For 3 MiB + 5 bytes, at least 48 reports holds when each segment is at most 64 KiB,
        // since 3 MiB / 64 KiB = 48.
        QVERIFY(seen.size() >= 48);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.last(), size);
        QVERIFY(copy.bytes.isEmpty()); // nothing in it for the text recognition
        QCOMPARE(registration::copySize(copy.id), size);

        int calls = 0;
        // Returns true on the first two calls and false on the third, which is what stops the
        // operation.
        const auto stopAtThird = [&](qint64, qint64) { return ++calls < 3; };
        QVERIFY_THROWS_EXCEPTION(registration::CopyCancelled, registration::addCopyFromFile(doc, path, stopAtThird));
        // The stopped store left no second row, and no update transaction stays open after it.
        QCOMPARE(copyCount(doc), 1);
        QVERIFY(!m_dm->updateTransaction.isActive());

        QString error;
        seen.clear();
        // The folder is given once with a trailing slash here and once without below; both must
        // resolve to a file directly inside it.
        const QString out = registration::writeCopyToFolder(copy.id, dir.path() + "/", "back.tif", record, &error);
        QCOMPARE(out, QDir(dir.path()).filePath("back.tif"));
        QVERIFY(readFile(out) == bytes);
        QCOMPARE(seen.last(), size);
        calls = 0;
        QCOMPARE(registration::writeCopyToFolder(copy.id, dir.path(), "stopped.tif", stopAtThird, &error), QString());
        // A stopped write-out returns an empty path but sets no error text, since stopping is not
        // a failure.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!QFile::exists(dir.filePath("stopped.tif")));
    }

    // The window shows the progress of a large copy with "Отмена", which stops it: the
    // file under way and the ones after it are not stored, and nothing is said.
    void windowStopsALargeCopy()
    {
        const int doc = register_(0);
        QTemporaryDir dir;
        const QString small = writeFile(dir.filePath("small.txt"), "A");
        const QString large = writeFile(dir.filePath("large.bin"), randomBytes(8 * 1024 * 1024, 5));
        const QString after = writeFile(dir.filePath("after.txt"), "B");
        CopiesWindow w;
        w.showDocument(doc);
        // A zero delay makes the progress dialog appear at once instead of after a pause.
        w.m_progressDelayMs = 0;
        QString shown;
        QTimer watch;
        // A zero-interval timer fires while the store processes events, and cancels only once the
        // dialog is showing progress for the large file.
        connect(&watch, &QTimer::timeout, &w, [&] {
            if (w.m_progress && w.m_progress->labelText().contains("large.bin") && w.m_progress->value() > 0) {
                shown = w.m_progress->labelText();
                w.m_progress->cancel();
            }
        });
        watch.start(0);
        // With nothing scripted, any message the window shows makes clean() false.
        ScriptedMessages none;
        // Only the small file is stored: the large one is stopped mid-way and the file after it is
        // never started.
        QCOMPARE(w.storeFiles({small, large, after}), 1);
        watch.stop();
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QCOMPARE(shown, QString("Сохранение файла «large.bin» в базе данных..."));
        // The progress dialog is gone once storing ends.
        QVERIFY(!w.m_progress);
        QCOMPARE(copyCount(doc), 1);
        QCOMPARE(w.m_copies->recordCount(), 1);
    }

    void longNameKeepsItsExtension()
    {
        // A 105-character name is cut to the stored name length while its ".docx" extension is
        // kept at the end.
        const QString name = registration::storedCopyName(QString(100, u'я') + ".docx");
        QCOMPARE(name.size(), registration::kCopyNameLength);
        QVERIFY(name.endsWith(".docx"));
        // A name made only of path parts leaves nothing to store.
        QCOMPARE(registration::storedCopyName("../../"), QString());
    }

    void sizeLimitRefusedBeforeReading()
    {
        // A limit of one megabyte: the 1000-byte file fits, while 1 MiB + 1 byte is over it.
        exec("UPDATE PARAMS SET VALUE_PARAM = '1' WHERE NAME = 'Max_Size_File_Doc'");
        const int doc = register_(0);
        QTemporaryDir dir;
        const QString small = writeFile(dir.filePath("small.bin"), randomBytes(1000, 1));
        const QString big = writeFile(dir.filePath("big.bin"), randomBytes(1024 * 1024 + 1, 2));
        CopiesWindow w;
        w.showDocument(doc);
        {
            ScriptedMessages msgs;
            // The scripted open dialog returns both paths joined by a newline, as for a multiple
            // choice.
            msgs.expectPath(Messages::Kind::OpenFiles, small + "\n" + big);
            msgs.expect(Messages::Kind::Warning, "больше допустимого размера электронной копии (1.0 МБ)");
            // The small file is still stored after the warning about the big one, and success is
            // reported once.
            msgs.expect(Messages::Kind::Information, "Электронная копия документа успешно сохранена!");
            w.addFiles();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
        QCOMPARE(copyCount(doc), 1);
        exec("UPDATE PARAMS SET VALUE_PARAM = '' WHERE NAME = 'Max_Size_File_Doc'");
    }

    // Three files from one dialog produce a single success message, and each stored row gets a
    // 16×16 icon in ICONFILE.
    void threeFilesOneMessage()
    {
        const int doc = register_(1);
        QTemporaryDir dir;
        const QStringList paths{writeFile(dir.filePath("письмо.pdf"), "%PDF-1.4 x"),
                                writeFile(dir.filePath("table.xlsx"), "PK\x03\x04"),
                                writeFile(dir.filePath("notes.txt"), "text")};
        CopiesWindow w;
        w.showDocument(doc);
        ScriptedMessages msgs;
        msgs.expectPath(Messages::Kind::OpenFiles, paths.join("\n"));
        msgs.expect(Messages::Kind::Information, "Электронная копия документа успешно сохранена!");
        // Triggering the action must reach the same dialog flow as calling addFiles directly.
        w.m_add->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(w.m_copies->recordCount(), 3);
        QStringList names;
        for (int row = 0; row < 3; ++row) {
            names << w.m_copies->value(row, "NAME").toString();
            const QImage icon = registration::storedIcon(w.m_copies->blob(row, w.m_copies->fieldIndex("ICONFILE")));
            QVERIFY(!icon.isNull());
            QCOMPARE(icon.size(), QSize(16, 16));
        }
        // Rows keep the order in which the files were chosen.
        QCOMPARE(names, (QStringList{"письмо.pdf", "table.xlsx", "notes.txt"}));

        // The icon column draws the stored icon at the top of a white cell.
        const int col = w.m_grid->columnOfField("ICONFILE");
        auto *delegate = qobject_cast<kv::widgets::IconCellDelegate *>(w.m_grid->view()->itemDelegateForColumn(col));
        QVERIFY(delegate);
        // The cell starts red, so white corners after painting show the delegate filled the whole
        // cell and the icon covers neither corner.
        QImage cell(60, 24, QImage::Format_ARGB32);
        cell.fill(Qt::red);
        {
            QPainter p(&cell);
            QStyleOptionViewItem option;
            option.rect = cell.rect();
            delegate->paint(&p, option, w.m_grid->model()->index(0, col));
        }
        QCOMPARE(cell.pixelColor(59, 23), QColor(Qt::white));
        QCOMPARE(cell.pixelColor(0, 0), QColor(Qt::white));

        // A cancelled dialog adds nothing and says nothing.
        ScriptedMessages cancel;
        // An empty path stands for a cancelled dialog.
        cancel.expectPath(Messages::Kind::OpenFiles, QString());
        w.addFiles();
        QVERIFY2(cancel.clean(), qPrintable(cancel.report()));
        QCOMPARE(w.m_copies->recordCount(), 3);
        // The dialog opened in the folder the files were taken from.
        QCOMPARE(cancel.shown().at(0).text, dir.path());
    }

    void droppedFilesAreStored()
    {
        const int doc = register_(0);
        QTemporaryDir dir;
        const QString a = writeFile(dir.filePath("a.txt"), "A"), b = writeFile(dir.filePath("b.txt"), "BB");
        CopiesWindow w;
        w.showDocument(doc);
        w.show();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        QWidget *viewport = w.m_grid->view()->viewport();
        ScriptedMessages none;
        // The drag must be accepted on entering the viewport, or the drop would not be delivered.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QCOMPARE(w.m_copies->recordCount(), 2);
        // The second row holds "BB", so the dropped files are stored in the order given.
        QCOMPARE(registration::copyContent(w.m_copies->value(1, "ID").toInt()), QByteArray("BB"));
    }

    void hostileNamesNeverWriteOutside()
    {
        const int doc = register_(0);
        const QString tmp = m_env.path("tmp");
        // Stored names with parent steps, an absolute path and backslash separators.
        rawCopy(doc, "../../../escape.txt", "one");
        rawCopy(doc, "/tmp/absolute.txt", "two");
        rawCopy(doc, "..\\..\\windows.txt", "three");
        CopiesWindow w;
        w.showDocument(doc);
        QCOMPARE(w.m_copies->recordCount(), 3);

        // Opening: a private 0600 file, opened by the desktop's program.
        QString opened;
        // Replaces the desktop launch with a stub that records the path; it is set back to a plain
        // always-true stub at the end of the test.
        CopiesWindow::desktopOpener() = [&](const QString &p) { opened = p; return true; };
        ScriptedMessages none;
        w.m_copies->setCurrentRow(0);
        w.openCurrent();
        // Only the bare name is used, inside the private view folder, whatever path parts the
        // stored name holds.
        QCOMPARE(opened, kv::platform::privateTempDir() + "/view/escape.txt");
        QCOMPARE(readFile(opened), QByteArray("one"));
        QCOMPARE(modeOf(opened), 0600);
        // Opening again writes it again with the copy's content.
        QFile::remove(opened);
        w.openCurrent();
        QCOMPARE(readFile(opened), QByteArray("one"));

        // Saving the selection into a chosen folder: bare names inside it.
        QTemporaryDir chosen;
        const QString folder = chosen.path() + "/in";
        QDir().mkpath(folder);
        // The three rows are added to the selection one by one; the save below works on the
        // selection and clears it afterwards.
        w.m_grid->selectRow(0, true);
        w.m_grid->selectRow(1, true);
        w.m_grid->selectRow(2, true);
        ScriptedMessages save;
        // The scripted folder dialog answers with the chosen subfolder.
        save.expectPath(Messages::Kind::ExistingDirectory, folder);
        w.m_save->trigger();
        QVERIFY2(save.clean(), qPrintable(save.report()));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"absolute.txt", "escape.txt", "windows.txt"}));
        // Nothing is written into the parent of the chosen folder.
        QCOMPARE(QDir(chosen.path()).entryList(QDir::Files).size(), 0);
        QCOMPARE(w.m_grid->selectedCount(), 0);
        QCOMPARE(readFile(folder + "/windows.txt"), QByteArray("three"));

        // Dragging out: into the private drag folder only.
        w.m_grid->selectRow(0, true);
        w.m_grid->selectRow(2, true);
        // Writes the selected copies into the private drag folder and returns their paths, one for
        // each selected row.
        const QStringList dragged = w.prepareDragOut();
        QCOMPARE(dragged.size(), 2);
        for (const QString &p : dragged) {
            QVERIFY(p.startsWith(w.dragFolder() + "/"));
            QCOMPARE(modeOf(p), 0600);
        }
        // The caller owns the returned mime data, which carries one URL for each prepared file.
        std::unique_ptr<QMimeData> data(w.dragData(dragged));
        QCOMPARE(data->urls().size(), 2);
        QCOMPARE(w.m_grid->selectedCount(), 0);
        QVERIFY2(none.clean(), qPrintable(none.report()));
        // A file at /tmp/absolute.txt may exist for other reasons, so only its content is checked.
        QVERIFY(!QFile::exists("/tmp/absolute.txt") || readFile("/tmp/absolute.txt") != "two");
        QVERIFY(!QFile::exists(tmp + "/escape.txt"));
        CopiesWindow::desktopOpener() = [](const QString &) { return true; };
    }

    void dragFilesStayUntilNextDragOrClose()
    {
        const int doc = register_(0);
        rawCopy(doc, "first.txt", "1");
        rawCopy(doc, "second.txt", "2");
        // Allocated on the heap with delete-on-close, so closing destroys the window and its
        // cleanup can be observed.
        auto *w = new CopiesWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->showDocument(doc);
        w->show();
        w->m_grid->selectRow(0, true);
        const QStringList first = w->prepareDragOut();
        QCOMPARE(first.size(), 1);
        QVERIFY(QFile::exists(first[0])); // the drop target may still be reading it
        w->m_grid->selectRow(1, true);
        const QStringList second = w->prepareDragOut();
        // Preparing a new drag removes the files of the previous one.
        QVERIFY(!QFile::exists(first[0]));
        QVERIFY(QFile::exists(second[0]));
        // The guard becomes null once the window is deleted; deletion is deferred, so QTRY_VERIFY
        // waits for it.
        QPointer<CopiesWindow> guard(w);
        w->close();
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!QFile::exists(second[0]));
    }

    void deleteAsksItsQuestions()
    {
        const int doc = register_(0);
        for (const char *n : {"1.txt", "2.txt", "3.txt"})
            rawCopy(doc, n, n);
        CopiesWindow w;
        w.showDocument(doc);
        {
            ScriptedMessages msgs;
            // With nothing selected the question names one file; answering No keeps all three
            // rows.
            msgs.expectQuestion(Messages::Answer::No, "Удалить файл из списка?");
            w.m_delete->trigger();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(w.m_copies->recordCount(), 3);
        }
        {
            ScriptedMessages msgs;
            msgs.expectQuestion(Messages::Answer::Yes, "Удалить файл из списка?");
            w.m_copies->setCurrentRow(1);
            w.deleteCopies();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(w.m_copies->recordCount(), 2);
        }
        {
            ScriptedMessages msgs;
            // With two rows selected the question names the selected files, and a Yes removes both
            // from the window and from the database.
            msgs.expectQuestion(Messages::Answer::Yes, "Удалить выделенные файлы из списка?");
            w.selectAllRows();
            QCOMPARE(w.m_grid->selectedCount(), 2);
            w.m_contextDelete->trigger();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(w.m_copies->recordCount(), 0);
            QCOMPARE(copyCount(doc), 0);
        }
    }

    void selectionCommands()
    {
        const int doc = register_(0);
        for (const char *n : {"1.txt", "2.txt", "3.txt"})
            rawCopy(doc, n, n);
        CopiesWindow w;
        w.showDocument(doc);
        w.m_copies->setCurrentRow(1);
        // Selecting every row leaves the current row where it was.
        w.m_selection->click();
        QCOMPARE(w.m_grid->selectedCount(), 3);
        QCOMPARE(w.m_copies->currentRow(), 1);
        w.m_clearSelection->trigger();
        QCOMPARE(w.m_grid->selectedCount(), 0);
        w.m_grid->selectRow(0, true);
        // Inverting the selection of row 0 selects the other two rows.
        w.m_invertSelection->trigger();
        QCOMPARE(w.m_grid->selectedCount(), 2);
        QVERIFY(!w.m_grid->isSelected(0));
        QCOMPARE(w.m_copies->currentRow(), 1);
    }

    void embeddedInBothPagesOfTheCard()
    {
        // Kind 0 uses the incoming page's list of sections and kind 1 the outgoing one; both must
        // host the window.
        for (int kind : {0, 1}) {
            const int doc = register_(kind);
            rawCopy(doc, "card.txt", "c");
            RegistrationCard card(nullptr, false);
            QVERIFY(card.loadDocument(doc));
            QListWidget *sections = kind == 0 ? card.m_incomingSections : card.m_outgoingSections;
            // The electronic copies section is the last entry in each list.
            sections->setCurrentRow(sections->count() - 1);
            QCOMPARE(sections->currentItem()->text(), "Электронные копии документа");
            auto *w = card.findChild<CopiesWindow *>();
            QVERIFY(w);
            // Inside the card the window runs embedded, keyed to the loaded document and showing
            // its one copy.
            QVERIFY(w->isEmbedded());
            QCOMPARE(w->documentKey(), doc);
            QCOMPARE(w->m_copies->recordCount(), 1);
        }
    }
};

// Creates the application object and runs the slots above in declaration order.
QTEST_MAIN(TestCopiesWindow)
#include "test_copies_window.moc"
