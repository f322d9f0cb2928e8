// Spreadsheet exports of a list on a real database, read back from the .xlsx files:
// the Excel layout (sheet name, setting name, titles, typed cells, header and footer)
// and the office-suite layout (every field from B2), the commands around them.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "test_support.h"
#include "widgets/grid_export.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv::data;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;
using kv::widgets::GridExport;

namespace {

// One part of a zip file, through unzip or, without it, Python's zipfile.
QByteArray zipPart(const QString &zip, const QString &part)
{
    // Runs unzip -p, which writes the one part to standard output; when unzip is not on PATH, a
    // python3 one-liner does the same with zipfile, taking the zip and the part as argv[1] and
    // argv[2].
    QProcess p;
    if (!QStandardPaths::findExecutable("unzip").isEmpty())
        p.start("unzip", {"-p", zip, part});
    else
        p.start("python3", {"-c", "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
                            zip, part});
    // A 30 s timeout, a missing part or any non-zero exit gives an empty array, which the XML
    // readers below see as a document with no elements.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// The first sheet of a workbook as the tests look at it.
struct Sheet {
    // name is the first sheet's name from workbook.xml; view is the sheetView's view attribute,
    // such as pageLayout.
    QString name;
    QMap<QString, QString> cells;  // "B2" -> value (shared strings resolved)
    QMap<QString, QString> styles; // "B2" -> style index
    // header and footer keep the raw odd-page text with its & codes, such as &R, undecoded.
    QString header, footer, view;
};

QStringList sharedStrings(const QByteArray &xml)
{
    // One shared-string item may be split into several runs, each with its own t element, so all t
    // texts inside one si are joined; an item's place in the list is its shared-string index.
    QStringList out;
    QXmlStreamReader r(xml);
    QString cur;
    bool inSi = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") {
            inSi = true;
            cur.clear();
        } else if (r.isStartElement() && r.name() == u"t" && inSi) {
            cur += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"si") {
            out << cur;
            inSi = false;
        }
    }
    return out;
}

Sheet readSheet(const QString &path)
{
    Sheet s;
    // Only the first sheet element is read, which matches the sheet1.xml part read below.
    QXmlStreamReader wb(zipPart(path, "xl/workbook.xml"));
    while (!wb.atEnd())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet") {
            s.name = wb.attributes().value("name").toString();
            break;
        }
    // Without a sharedStrings part the list is empty, and value() then gives an empty string for
    // any index.
    const QStringList strings = sharedStrings(zipPart(path, "xl/sharedStrings.xml"));
    QXmlStreamReader r(zipPart(path, "xl/worksheets/sheet1.xml"));
    // ref and type are set by a c element and used by the v or t inside it, which come later in
    // document order.
    QString ref, type;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"sheetView") {
            s.view = r.attributes().value("view").toString();
        } else if (r.name() == u"c") {
            ref = r.attributes().value("r").toString();
            type = r.attributes().value("t").toString();
            if (r.attributes().hasAttribute("s"))
                s.styles[ref] = r.attributes().value("s").toString();
        } else if (r.name() == u"v") {
            const QString v = r.readElementText();
            // Type s means the value is an index into the shared strings; any other value, such as
            // a number or a date serial, is kept as written; a cell with no v or t gets no entry,
            // so a NULL leaves its cell missing from the map.
            s.cells[ref] = type == "s" ? strings.value(v.toInt()) : v;
        } else if (r.name() == u"t") { // inline string
            // Inline text is appended, since an inline string can hold several runs.
            s.cells[ref] += r.readElementText();
        } else if (r.name() == u"oddHeader") {
            s.header = r.readElementText();
        } else if (r.name() == u"oddFooter") {
            s.footer = r.readElementText();
        }
    }
    return s;
}

// The number format of a cell's style, from styles.xml.
QString numberFormat(const QString &path, const QString &styleIndex)
{
    QXmlStreamReader r(zipPart(path, "xl/styles.xml"));
    QMap<QString, QString> formats;
    // xf counts only the xf elements inside cellXfs, because cellStyleXfs holds xf elements too
    // and a cell's s attribute indexes cellXfs; style 2 is the third xf there.
    int xf = -1;
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        // Custom formats are collected by id as they are read; a built-in id with no numFmt entry
        // yields an empty string.
        if (r.isStartElement() && r.name() == u"numFmt")
            formats[r.attributes().value("numFmtId").toString()] = r.attributes().value("formatCode").toString();
        else if (r.isStartElement() && r.name() == u"cellXfs")
            inCellXfs = true;
        else if (r.isEndElement() && r.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && r.isStartElement() && r.name() == u"xf" && ++xf == styleIndex.toInt())
            return formats.value(r.attributes().value("numFmtId").toString());
    }
    // Also empty when the index lies past the last xf.
    return {};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening WriteOnly truncates an existing file; a failed open fails the current test.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString excelSerial(const QDate &d)
{
    // Dates are stored as Excel serial day numbers counted from 1899-12-30, so 1900-01-01 gives 2.
    return QString::number(QDate(1899, 12, 30).daysTo(d));
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Created in initTestCase once the setup file exists, and shared by every test; m_env gives
    // paths in the test folder and writes the setup.
    std::unique_ptr<DataModule> m_dm;

    void exec(const QString &sql)
    {
        // Each statement runs in its own unit of work and is committed at once, so the CREATE
        // TABLE is committed before the INSERTs that use it.
        UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }

    // Two letters: ID (hidden in the grid), NAIM, D, PAY.
    std::unique_ptr<Dataset> letters(const QString &where = {})
    {
        // The where text is spliced into the select before ORDER BY, and an empty one reads both
        // rows; the display labels set here are what the Excel layout writes as column titles, and
        // the hidden ID is left out of it.
        auto ds = std::make_unique<Dataset>(*m_dm, "dList");
        ds->setSelectSql("SELECT ID, NAIM, D, PAY FROM LST " + where + " ORDER BY ID");
        ds->fieldDef("ID").visible = false;
        ds->fieldDef("NAIM").displayLabel = "Наименование";
        ds->fieldDef("D").displayLabel = "Дата";
        ds->fieldDef("PAY").displayLabel = "Сумма";
        ds->open();
        return ds;
    }

private slots:
    void initTestCase()
    {
        const QString db = m_env.path("export.fdb");
        {
            // The attachment lives only in this block, so it is gone before DataModule connects to
            // the same file through the written setup.
            kv::fb::Attachment att;
            att.create(kvtest::embedded(db));
        }
        m_env.writeSetup("", db);
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        exec("CREATE TABLE LST (ID INTEGER NOT NULL PRIMARY KEY, NAIM VARCHAR(100), D DATE, PAY NUMERIC(18,2))");
        // Row 7 carries an ampersand and guillemets to test escaping, a date and a fraction; row 9
        // has a NULL date and a negative amount.
        exec("INSERT INTO LST VALUES (7, 'Письмо в управление & «кавычки»', DATE '2026-03-05', 1234.5)");
        exec("INSERT INTO LST VALUES (9, 'Ответ', NULL, -2)");
    }

    void excelLayout()
    {
        auto ds = letters();
        // Row 1 is current before writing, and the check after the call expects writeExcel to
        // leave it there.
        ds->setCurrentRow(1);
        // The three strings are the title, the setting name and the version, as the expected A1
        // and footer show.
        const QString path = GridExport::writeExcel(*ds, {"Входящие за март", "Учёт документов", "3.4.5"});
        QCOMPARE(ds->currentRow(), 1); // writing leaves the current row alone
        QVERIFY(path.endsWith(".xlsx"));
        // For the folder's permissions, Qt reports the current user's bits as 0x0700 next to the
        // owner's 0x7000; the mask drops them and keeps owner, group (0x0070) and others (0x0007).
        QCOMPARE(QFileInfo(path).absolutePath(), GridExport::exportFolder());
        // owner only: rwx for the owner, nothing for the group and others
        QCOMPARE(int(QFileInfo(GridExport::exportFolder()).permissions() & 0x7077), 0x7000);

        const Sheet s = readSheet(path);
        QCOMPARE(s.name, QString("Результат запроса"));
        QCOMPARE(s.view, QString("pageLayout"));
        QCOMPARE(s.header, QString("&RСтраница  &P из &N"));
        QCOMPARE(s.footer, QString("&RУчёт документов, версия 3.4.5"));
        // Row 1 holds the title, row 2 the labels, and data starts at row 3 in grid order without
        // the hidden ID; B4 is absent because row 9's date is NULL, and amounts are plain numbers.
        QMap<QString, QString> want{
            {"A1", "Входящие за март"},
            {"A2", "Наименование"}, {"B2", "Дата"}, {"C2", "Сумма"},
            {"A3", "Письмо в управление & «кавычки»"}, {"B3", excelSerial(QDate(2026, 3, 5))}, {"C3", "1234.5"},
            {"A4", "Ответ"}, {"C4", "-2"},
        };
        QCOMPARE(s.cells, want);
        // The date and amount cells must carry these custom number formats, so they show as dates
        // and two-decimal sums.
        QCOMPARE(numberFormat(path, s.styles.value("B3")), QString("dd.mm.yyyy"));
        QCOMPARE(numberFormat(path, s.styles.value("C3")), QString("0.00"));

        // An office suite reads the file back, where one is installed.
        const QString office = QStandardPaths::findExecutable("soffice");
        if (!office.isEmpty()) {
            QTemporaryDir out;
            QProcess p;
            // soffice converts the workbook headless to a CSV named after the file's base name in
            // a temporary folder; finding 05.03.2026 there shows that the serial in B3 reads back
            // as a date.
            p.start(office, {"--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                             out.path(), path});
            // The wait allows 120 s; if the CSV cannot be opened, soffice's error output is the
            // failure message.
            QVERIFY(p.waitForFinished(120000));
            QFile csv(out.path() + "/" + QFileInfo(path).completeBaseName() + ".csv");
            QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(p.readAllStandardError())));
            const QString text = QString::fromUtf8(csv.readAll());
            QVERIFY2(text.contains("Входящие за март") && text.contains("Наименование") && text.contains("05.03.2026"),
                     qPrintable(text));
        }
    }

    void excelColumnsInGridOrderAndAmpersandInFooter()
    {
        auto ds = letters();
        const int pay = ds->fieldIndex("PAY"), naim = ds->fieldIndex("NAIM");
        // Passing column indexes picks and orders the columns: PAY first, then NAIM, and D is not
        // written; an empty title leaves A1 out.
        const QString path = GridExport::writeExcel(*ds, {"", "А&Б", "1"}, {pay, naim});
        const Sheet s = readSheet(path);
        // The & in the setting name is doubled in the footer so that it is not read as a code.
        QCOMPARE(s.footer, QString("&RА&&Б, версия 1"));
        QVERIFY(!s.cells.contains("A1"));
        QCOMPARE(s.cells.value("A2"), QString("Сумма"));
        QCOMPARE(s.cells.value("B2"), QString("Наименование"));
        QCOMPARE(s.cells.value("B4"), QString("Ответ"));
        QVERIFY(!s.cells.contains("C2"));
        // Writing again gives a different path, so one export never overwrites another.
        QVERIFY(GridExport::writeExcel(*ds, {}) != path); // a new file every time
        // A footer longer than a sheet allows is cut, never half of a "&&".
        const Sheet longFooter = readSheet(GridExport::writeExcel(*ds, {"", QString(252, u'Я') + "&Б", "1"}));
        // Header and footer text is limited to 255 characters: &R plus 252 letters is 254, and the
        // doubled && would make it 256, so the whole pair and the text after it are cut instead of
        // leaving a lone &.
        QCOMPARE(longFooter.footer, "&R" + QString(252, u'Я'));
    }

    void officeLayoutFromB2()
    {
        auto ds = std::make_unique<Dataset>(*m_dm, "dList");
        ds->setSelectSql("SELECT ID, NAIM, D FROM LST ORDER BY ID");
        ds->fieldDef("ID").visible = false; // hidden fields are written too
        ds->open();
        // The office layout writes every field, the hidden ID included, from B2 with no titles;
        // row 9's NULL date leaves D3 absent, and no header is set.
        const Sheet s = readSheet(GridExport::writeOfficeSheet(*ds));
        QMap<QString, QString> want{
            {"B2", "7"}, {"C2", "Письмо в управление & «кавычки»"}, {"D2", excelSerial(QDate(2026, 3, 5))},
            {"B3", "9"}, {"C3", "Ответ"},
        };
        QCOMPARE(s.cells, want);
        QVERIFY(s.header.isEmpty());
    }

    void emptyListGivesEmptySheet()
    {
        // A where clause that matches no row gives an open, empty list.
        auto ds = letters("WHERE ID < 0");
        QCOMPARE(ds->recordCount(), 0);
        const QString path = GridExport::writeOfficeSheet(*ds);
        // The sheet part must still exist even though no cell is written to it.
        QVERIFY(!zipPart(path, "xl/worksheets/sheet1.xml").isEmpty());
        QVERIFY(readSheet(path).cells.isEmpty());
        // The Excel layout of an empty list still has the setting name and the titles.
        const Sheet x = readSheet(GridExport::writeExcel(*ds, {"Пусто", "", ""}));
        // QMap keys come back sorted, so this is the title cell and the three labels, with no data
        // rows.
        QCOMPARE(x.cells.keys(), QStringList({"A1", "A2", "B2", "C2"}));
    }

    void exportOpensAndGoesToFirstRow()
    {
        auto ds = letters();
        ScriptedMessages msgs;
        QStringList opened;
        ds->setCurrentRow(1);
        // The opener callback gets the written path and reports whether it opened it; here it also
        // checks that the file really exists.
        QVERIFY(GridExport::exportToExcel(*ds, {"Н", "Т", "1"}, {}, [&](const QString &p) {
            opened << p;
            return QFileInfo::exists(p);
        }));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(readSheet(opened[0]).cells.value("A1"), QString("Н"));
        // After an export the first row is expected to be current, although row 1 was current
        // before.
        QCOMPARE(ds->currentRow(), 0);

        ds->setCurrentRow(1);
        // The office export hands its path to the opener the same way; C3 is row 9's NAIM in the
        // layout that starts at B2.
        QVERIFY(GridExport::exportToOfficeSheet(*ds, [&](const QString &p) {
            opened << p;
            return true;
        }));
        QCOMPARE(readSheet(opened[1]).cells.value("C3"), QString("Ответ"));
        QCOMPARE(ds->currentRow(), 0);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // No message may have been shown, and any override cursor set during the export must be
        // restored.
        QVERIFY(!QApplication::overrideCursor());
    }

    // The desktop's opener starts but finds no program for the sheet (xdg-open's exit code
    // 3): the export offers to save it as when there is no opener at all; an opener that
    // succeeds is taken at its word.
    void failingDesktopOpenerOffersToSave_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no program for the file") << 3 << true;
        QTest::newRow("opened") << 0 << false;
    }
    void failingDesktopOpenerOffersToSave()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, offered);
        QTemporaryDir bin;
        // A fake xdg-open script writes its argument to a file named opened and exits with the
        // row's code; placed first on PATH, it is found before any real opener.
        const QString opener = bin.filePath("xdg-open");
        writeFile(opener, QString("#!/bin/sh\necho \"$1\" > \"%1/opened\"\nexit %2\n").arg(bin.path()).arg(exitCode).toUtf8());
        // The script is made executable for the owner, or the shell could not run it.
        QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ":" + oldPath);
        // The guard restores PATH when the function returns, including an early return from a
        // failed check.
        auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });

        auto ds = letters();
        ScriptedMessages msgs;
        // An empty path answers the save dialog as cancelled, so the export then returns false.
        if (offered)
            msgs.expectPath(Messages::Kind::SaveFile, QString()); // cancelled
        QCOMPARE(GridExport::exportToExcel(*ds, {"Н", "Т", "1"}, {}), !offered);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // The file proves that the script ran in both rows.
        QVERIFY(QFile::exists(bin.filePath("opened")));
        if (offered)
            QCOMPARE(msgs.shown().at(0).caption, GridExport::noHandlerCaption());
    }

    // Nothing opens the sheet: a save dialog starting in the documents folder offers to
    // keep it; the temporary file goes whatever the answer.
    void noHandlerOffersToSave_data()
    {
        QTest::addColumn<bool>("documentsFolder"); // the home folder has "Documents"
        QTest::addColumn<QString>("answer");       // relative to the home folder; "" cancels
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("error");
        QTest::newRow("saved in the documents folder") << true << "Documents/Письма.xlsx" << true << false;
        QTest::newRow("no documents folder: starts at home") << false << "Письма.xlsx" << true << false;
        QTest::newRow("over an existing file") << true << "Documents/old.xlsx" << true << false;
        QTest::newRow("cancelled") << true << "" << false << false;
        QTest::newRow("folder that does not exist") << true << "missing/Письма.xlsx" << false << true;
    }
    void noHandlerOffersToSave()
    {
        QFETCH(bool, documentsFolder);
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QFETCH(bool, error);
        // HOME points at a temporary folder, so savingFolder() sees only what the row creates; the
        // guard restores HOME afterwards.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        if (documentsFolder)
            QVERIFY(QDir(home.path()).mkdir("Documents"));
        const QString start = home.path() + (documentsFolder ? "/Documents" : "");
        // The dialog starts in Documents when that folder exists, and in the home folder
        // otherwise.
        QCOMPARE(GridExport::savingFolder(), start);
        const QString target = answer.isEmpty() ? QString() : home.filePath(answer);
        // The overwrite row puts an old file at the target first; a successful save must replace
        // it with a real workbook.
        if (answer.endsWith("old.xlsx"))
            writeFile(target, "old");

        auto ds = letters();
        ScriptedMessages msgs;
        msgs.expectPath(Messages::Kind::SaveFile, target);
        // A target in a folder that does not exist is expected to give this error text after the
        // dialog.
        if (error)
            msgs.expect(Messages::Kind::Error, "Ошибка сохранения файла " + target);
        QString path;
        ds->setCurrentRow(1);
        // The opener always fails here, so every row reaches the save dialog; the return value
        // tells whether the sheet was saved.
        QCOMPARE(GridExport::exportToOfficeSheet(*ds, [&](const QString &p) {
            path = p;
            return false;
        }), saved);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(msgs.shown().at(0).caption, GridExport::noHandlerCaption());
        // The dialog proposes the sheet's name as the file name inside the start folder.
        QCOMPARE(msgs.shown().at(0).text, start + "/Результат запроса.xlsx");
        QVERIFY(!path.isEmpty());
        // The written temporary file must be gone whether the answer was to save, to cancel or an
        // error.
        QVERIFY(!QFile::exists(path)); // nothing left in the runtime folder
        QCOMPARE(QFile::exists(target), saved);
        if (saved)
            QCOMPARE(readSheet(target).cells.value("C3"), QString("Ответ"));
        QCOMPARE(ds->currentRow(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    void unwritableFolderIsAnErrorAndCursorComesBack()
    {
        auto ds = letters();
        const QString folder = GridExport::exportFolder();
        // The export folder is removed and a plain file takes its name, so creating the folder or
        // writing into it fails.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ScriptedMessages msgs;
        // Any error text is accepted; only the kind of message is checked.
        msgs.expect(Messages::Kind::Error);
        bool opened = false;
        ds->setCurrentRow(1);
        // The callback would set opened, and the export must fail before calling it.
        QVERIFY(!GridExport::exportToExcel(*ds, {}, {}, [&](const QString &) { return opened = true; }));
        QVERIFY(!opened);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(ds->currentRow(), 0);
        QVERIFY(!QApplication::overrideCursor());
        // Removing the blocker frees the folder's name for later tests; exportFolder() must still
        // give a path afterwards.
        QVERIFY(QFile::remove(folder));
        QVERIFY(!GridExport::exportFolder().isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order, initTestCase
// first.
QTEST_MAIN(TestGridExport)
#include "test_grid_export.moc"
