// The journals and the specialised lists on a real database: the state colours, a
// document opened from a journal on the card by way of the card index, the detail lists
// embedded under a row, the document commands' detail datasets, the electronic copies
// written to disk, and the journals the notification balloons open.
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "document_commands.h"
#include "document_requests.h"
#include "electronic_copies_list.h"
#include "embedded_detail.h"
#include "fb/fb_statement.h"
#include "incoming_extra_control_list.h"
#include "incoming_journal.h"
#include "incoming_list.h"
#include "journal_states.h"
#include "main_window.h"
#include "navigator/query_navigator.h"
#include "notifications.h"
#include "outgoing_journal.h"
#include "platform/safe_file_name.h"
#include "platform/scripted_messages.h"
#include "card_index.h"
#include "registration_card.h"
#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QtTest>

using kv::data::Dataset;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// The error text expected whenever a key is looked up in a journal of the wrong kind or is
// missing.
const QString kNotFound = QStringLiteral("Внимание!!! ошибка нахождения записи из БД Registr");

// Returns false for a null or inactive dataset instead of calling locate on it, so a QVERIFY on
// the result fails cleanly.
bool locate(Dataset *ds, int id)
{
    return ds && ds->isActive() && ds->locate(QStringLiteral("ID"), id);
}

// Collects the field from every row in dataset order as ints, keeping duplicates; for a null or
// inactive dataset it returns an empty list. For example, the two control dates of 9101 give
// {9101, 9101}.
QList<int> keys(Dataset *ds, const QString &field = QStringLiteral("ID"))
{
    QList<int> out;
    if (!ds || !ds->isActive())
        return out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->value(r, field).toInt();
    return out;
}

} // namespace

// initTestCase seeds the documents 9101, 9102 and 9201, the control dates 9301 and 9302, and the
// stored files 9401 to 9404; every later case relies on these keys.
class TestJournals : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    // Runs one statement in its own unit of work and commits it straight away, so each seeded row
    // is already committed when the windows open their datasets.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Marks the card with kvClosing before destroying it, then deletes its MDI subwindow when it
    // has one, or else the card itself; either way registrationCardSlot must end up null.
    static void closeCard()
    {
        if (registrationCardSlot) {
            registrationCardSlot->setProperty("kvClosing", true);
            if (QMdiSubWindow *sub = registrationCardSlot->subWindow())
                delete sub;
            else
                delete registrationCardSlot.data();
        }
        QVERIFY(!registrationCardSlot);
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
        // Executor 77 carries the user name LINKOVA, which init sets as the current user.
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, USER_NAME) VALUES (77, 'Линкова', 'Анна', 'LINKOVA')");
        // Incoming 9101 under control with two intermediate dates (one answered by the
        // outgoing 9201), incoming 9102 without control, outgoing 9201 answering 9101.
        exec("INSERT INTO REGISTR (ID, HARDOC, NDOC, ISPOLN, SODERG) VALUES (9101, 0, 15, 77, 'Запрос')");
        // 9101 has a due date five days ahead.
        exec("INSERT INTO VXOD (ID, ID_REG, DAT_ISPOLN) VALUES (9101, 9101, CURRENT_DATE + 5)");
        exec("INSERT INTO REGISTR (ID, HARDOC, NDOC, ISPOLN, SODERG) VALUES (9102, 0, 16, 77, 'Письмо')");
        // 9102 gets no DAT_ISPOLN, so it is the incoming document without control.
        exec("INSERT INTO VXOD (ID, ID_REG) VALUES (9102, 9102)");
        // 9301 and 9302 are the two intermediate control dates of 9101; only 9302 has SVAZ_DOC
        // set, linking it to the outgoing 9201.
        exec("INSERT INTO KONTROL (ID, ID_REG, DAT_KONTROL) VALUES (9301, 9101, CURRENT_DATE + 1)");
        exec("INSERT INTO KONTROL (ID, ID_REG, DAT_KONTROL, SVAZ_DOC) VALUES (9302, 9101, CURRENT_DATE + 2, 9201)");
        exec("INSERT INTO REGISTR (ID, HARDOC, NDOC, ISPOLN, SODERG) VALUES (9201, 1, 4, 77, 'Ответ')");
        // ID_SN_KONTROL 9101 ties the outgoing document back to the incoming one, and
        // VID_KONTROL_VXOD 0 is read back later as VID_KONTROL 0 in the outgoing journal's detail.
        exec("INSERT INTO ISXOD (ID, ID_REG, ID_ISPOLN, PR_UTVERGDEN, VID_KONTROL_VXOD, ID_SN_KONTROL) "
             "VALUES (9201, 9201, 77, 1, 0, 9101)");
        // The stored names try to leave the target folder: a parent step, a nested parent step, a
        // bare "..", and an absolute path. copiesStayInTheirFolder checks where each one lands.
        exec("INSERT INTO FILE_DOC (ID, ID_REG, NAME, \"FILE\") VALUES (9401, 9101, '../x', 'one')");
        exec("INSERT INTO FILE_DOC (ID, ID_REG, NAME, \"FILE\") VALUES (9402, 9101, 'a/../../b', 'two')");
        exec("INSERT INTO FILE_DOC (ID, ID_REG, NAME, \"FILE\") VALUES (9403, 9101, '..', 'three')");
        exec("INSERT INTO FILE_DOC (ID, ID_REG, NAME, \"FILE\") VALUES (9404, 9101, '/etc/passwd', 'four')");
    }
    // Sets the same user and role before every case.
    void init()
    {
        m_dm->userName = "LINKOVA";
        m_dm->roleName = "User";
    }

    // One row per field and code. drawn says whether a look is expected at all; for rows with
    // drawn set to false the colours and caption are left empty and never compared.
    void stateColours_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QString>("caption");
        const QColor yellow(Qt::yellow), lime(0, 255, 0), grey(128, 128, 128), red(Qt::red), black(Qt::black),
            white(Qt::white);
        QTest::newRow("ACQUAINT 0") << "ACQUAINT" << QVariant(0) << true << yellow << black << "не ознакомлен";
        QTest::newRow("ACQUAINT 1") << "ACQUAINT" << QVariant(1) << true << lime << black << "ознакомился";
        QTest::newRow("ACQUAINT 2") << "ACQUAINT" << QVariant(2) << true << lime << black << "Резолюция";
        // A code outside 0–2 gets no look.
        QTest::newRow("ACQUAINT 3") << "ACQUAINT" << QVariant(3) << false << QColor() << QColor() << "";
        QTest::newRow("PR_KONTROL 0") << "PR_KONTROL" << QVariant(0) << true << grey << black << "";
        QTest::newRow("PR_KONTROL 1") << "PR_KONTROL" << QVariant(1) << true << lime << black << "исполнен";
        QTest::newRow("PR_KONTROL 2") << "PR_KONTROL" << QVariant(2) << true << yellow << black << "контроль";
        QTest::newRow("PR_KONTROL 3") << "PR_KONTROL" << QVariant(3) << true << red << white << "не исполнен!";
        // A null PR_KONTROL is not drawn, while a null PR_UTVERGDEN is drawn the same as 0.
        QTest::newRow("PR_KONTROL null") << "PR_KONTROL" << QVariant() << false << QColor() << QColor() << "";
        QTest::newRow("PR_UTVERGDEN null") << "PR_UTVERGDEN" << QVariant() << true << yellow << black << "не утвержден";
        QTest::newRow("PR_UTVERGDEN 0") << "PR_UTVERGDEN" << QVariant(0) << true << yellow << black << "не утвержден";
        QTest::newRow("PR_UTVERGDEN 1") << "PR_UTVERGDEN" << QVariant(1) << true << lime << black << "утвержден";
        QTest::newRow("PR_UTVERGDEN -1") << "PR_UTVERGDEN" << QVariant(-1) << true << red << black << "отклонен!";
        QTest::newRow("PR_UTVERGDEN 2") << "PR_UTVERGDEN" << QVariant(2) << false << QColor() << QColor() << "";
        // A column with no state mapping gets no look, whatever its value.
        QTest::newRow("other column") << "NDOC" << QVariant(1) << false << QColor() << QColor() << "";
    }
    void stateColours()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, code);
        QFETCH(bool, drawn);
        const std::optional<StateCellLook> look = journalStateLook(field, code);
        QCOMPARE(look.has_value(), drawn);
        // The colours and caption are fetched and compared only when a look is expected.
        if (!drawn)
            return;
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(QString, caption);
        QCOMPARE(look->background, background);
        QCOMPARE(look->text, text);
        QCOMPARE(look->caption, caption);
    }

    // Opening from each journal positions the card index on the document by its ID row,
    // closes it, and shows the document on the card for viewing.
    void openFromJournals_data()
    {
        // kind 0 means incoming and 1 outgoing; page is the card tab expected after opening, 1 for
        // incoming and 2 for outgoing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("page");
        QTest::newRow("incoming") << 0 << 9102 << 1;
        QTest::newRow("outgoing") << 1 << 9201 << 2;
    }
    void openFromJournals()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, page);
        MainWindow f;
        f.show();
        ScriptedMessages messages;
        // The static casts follow kind: incoming journal for 0, outgoing journal for 1.
        ListWindow *journal = kind == 0 ? f.openIncomingJournal() : f.openOutgoingJournal();
        QVERIFY(locate(journal->dataset(), id));
        if (kind == 0)
            static_cast<IncomingJournal *>(journal)->openDocument();
        else
            static_cast<OutgoingJournal *>(journal)->openDocument();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(registrationCardSlot);
        QCOMPARE(registrationCardSlot->documentKey(), id);
        // The card opens for viewing: Save is hidden and Cancel is shown.
        QVERIFY(!registrationCardSlot->m_save->isVisible());
        QVERIFY(registrationCardSlot->m_cancel->isVisible());
        QCOMPARE(registrationCardSlot->m_pages->currentIndex(), page);
        // The card index served its turn and is closed.
        QTRY_VERIFY(!cardIndexSlot);
        closeCard();

        // A key of the other kind is not found: the error box, no card.
        messages.expect(Messages::Kind::Error, kNotFound);
        // Sends each key with the other kind, 9201 as incoming and 9102 as outgoing, which yields
        // the not-found error and no card.
        emit DocumentRequests::instance().openDocument(kind == 0 ? 9201 : 9102, kind);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(!registrationCardSlot);
    }

    void acquaintanceJournalOpens()
    {
        MainWindow f;
        f.show();
        ScriptedMessages messages;
        ListWindow *w = f.openAcquaintanceJournal();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Контроль за ознакомлением с документами"));
        QVERIFY(w->m_navigator);
        QVERIFY(w->dataset()->isActive());
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    // One embedded window serves every row of the host, filtered to that row, with its
    // two-line titles; a row without a linked outgoing document shows an empty journal.
    void embeddedDetail()
    {
        MainWindow f;
        f.show();
        ScriptedMessages messages;
        auto *journal = static_cast<IncomingJournal *>(f.openIncomingJournal());
        QVERIFY(journal->m_grid->detailPanelEnabled());
        QVERIFY(locate(journal->dataset(), 9101));
        // The embedded window appears only after the row change has been handled, so the check
        // polls.
        QTRY_VERIFY(journal->m_detail->window());
        QPointer<ListWindow> detail = journal->m_detail->window();
        QCOMPARE(detail->parentWidget(), journal->m_grid->panel1());
        // The detail has its own dataset rather than the data module's dSpisok_Vxod_Post3; its
        // rows are the two control dates of 9101, and both report ID 9101.
        QVERIFY(detail->dataset() != m_dm->dSpisok_Vxod_Post3); // its own rows
        QCOMPARE(keys(detail->dataset()), (QList<int>{9101, 9101}));
        const int dateColumn = detail->m_grid->columnOfField("DAT_ISPOLN");
        QVERIFY(dateColumn >= 0);
        // The '|' separates the two lines of the column title.
        QCOMPARE(detail->m_grid->columnTitle(dateColumn), QString("Дополнительный контроль|Дата контроля документа"));
        // Each of its two lines is read whole: the column is as wide as the longer one.
        const QFontMetrics titleFont = detail->m_grid->view()->horizontalHeader()->fontMetrics();
        QVERIFY(detail->m_grid->columnWidth(dateColumn) > titleFont.horizontalAdvance("Дополнительный контроль"));
        QVERIFY(!detail->m_toolBar->isVisible());
        // Dates shown as in every list.
        const QString shownDate = detail->m_grid->view()->model()->index(0, dateColumn).data().toString();
        QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(shownDate).hasMatch(), qPrintable(shownDate));

        // Moving the host to 9102 reuses the same embedded window, now filtered to an empty but
        // active dataset.
        QVERIFY(locate(journal->dataset(), 9102));
        QCOMPARE(journal->m_detail->window(), detail.data());
        QCOMPARE(embeddedExtraControlListSlot.data(), detail.data());
        QVERIFY(detail->dataset()->isActive());
        QVERIFY(detail->dataset()->isEmpty());

        // The second level: the outgoing document answering the focused date, or none.
        QVERIFY(locate(journal->dataset(), 9101));
        auto *dates = qobject_cast<IncomingExtraControlList *>(detail.data());
        QVERIFY(dates && dates->m_detail);
        Dataset *dateRows = dates->dataset();
        // Locating SVAZ_DOC 9201 selects the 9302 row, whose second-level detail shows only the
        // outgoing 9201.
        QVERIFY(dateRows->locate("SVAZ_DOC", 9201));
        QTRY_VERIFY(dates->m_detail->window());
        ListWindow *outgoing = dates->m_detail->window();
        QCOMPARE(keys(outgoing->dataset()), QList<int>{9201});
        // Moves to the date row without an answer (9301, or the last such row if there were
        // several); the same second-level window stays and becomes empty.
        for (int r = 0; r < dateRows->recordCount(); ++r)
            if (dateRows->value(r, "SVAZ_DOC").isNull())
                dateRows->setCurrentRow(r);
        QVERIFY(dateRows->fieldValue("SVAZ_DOC").isNull());
        QCOMPARE(dates->m_detail->window(), outgoing);
        QVERIFY(outgoing->dataset()->isActive());
        QVERIFY(outgoing->dataset()->isEmpty());

        // The outgoing journal shows the control its document answers.
        auto *outgoingJournal = static_cast<OutgoingJournal *>(f.openOutgoingJournal());
        QVERIFY(locate(outgoingJournal->dataset(), 9201));
        QTRY_VERIFY(outgoingJournal->m_detail->window());
        Dataset *controls = outgoingJournal->m_detail->window()->dataset();
        QVERIFY(!controls->isEmpty());
        QCOMPARE(keys(controls), QList<int>{9101});
        QCOMPARE(keys(controls, "VID_KONTROL"), QList<int>{0});
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    // The command's detail dataset follows the list while the window is open and gets
    // its usual master back however the window ends.
    void documentCommandsRestoreMasters()
    {
        MainWindow f;
        f.show();
        ScriptedMessages messages;
        auto *list = static_cast<IncomingExtraControlList *>(f.openIncomingExtraControlList());
        // Runs the query so the list has rows to locate.
        list->m_navigator->runQuery();
        QVERIFY(locate(list->dataset(), 9101));
        Dataset *seenMaster = nullptr;
        QVariant seenKey;
        // Replaces the executors window opener with a stub that records the master and key it sees
        // and then throws, which stands for a window that fails to open.
        setDocumentWindowOpener(DocumentWindow::Executors, [&](QWidget *, int id) {
            seenMaster = m_dm->dsIspoln_Doc->master();
            seenKey = id;
            throw kv::fb::Error::client("the window failed");
        });
        list->m_executors->trigger();
        // While the opener runs, dsIspoln_Doc follows the list's dataset and the key is that of
        // row 9101; after the throw its master is dsRegistr again.
        QCOMPARE(seenMaster, list->dataset());
        QCOMPARE(seenKey.toInt(), 9101);
        QCOMPARE(m_dm->dsIspoln_Doc->master(), m_dm->dsRegistr);
        // The only box shown is the error box raised by the thrown failure.
        QCOMPARE(messages.shown().size(), 1); // the failure's error box
        // Puts back the default opener so later cases are not affected by the stub.
        setDocumentWindowOpener(DocumentWindow::Executors, {});
    }

    // Stored names never lead outside the folder written to.
    void copiesStayInTheirFolder()
    {
        MainWindow f;
        f.show();
        ScriptedMessages messages;
        auto *copies = static_cast<ElectronicCopiesList *>(f.openElectronicCopiesList());
        copies->m_navigator->runQuery();
        QStringList opened;
        // Records the path instead of launching anything and reports success.
        copies->m_openFile = [&](const QString &path) {
            opened << path;
            return true;
        };
        Dataset *ds = copies->dataset();
        // '../x' is written into the private temp folder under the name "x".
        QVERIFY(ds->locate("ID", 9401));
        const QString written = copies->openCopy();
        QCOMPARE(opened, QStringList{written});
        QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(kv::platform::privateTempDir()).absoluteFilePath());
        QCOMPARE(QFileInfo(written).fileName(), QString("x"));
        QFile::remove(written);
        // '..' leaves no usable file name, so a warning is shown and the path returned is empty.
        QVERIFY(ds->locate("ID", 9403));
        messages.expect(Messages::Kind::Warning, "..");
        QVERIFY(copies->openCopy().isEmpty());

        // The target sits inside a temporary root so the check can see whether anything was
        // written beside it.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir("target"));
        const QString target = root.path() + "/target";
        for (int row = 0; row < ds->recordCount(); ++row)
            copies->m_grid->selectRow(row, true);
        // The folder chooser is answered with the target, and the warning then reports the files
        // that could not be written.
        messages.expectPath(Messages::Kind::ExistingDirectory, target);
        messages.expect(Messages::Kind::Warning, "Не записаны файлы");
        copies->saveToDisk();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        // Every name is cut down to its last part ('a/../../b' to "b", the absolute path to
        // "passwd"), and the bare '..' is left out.
        QCOMPARE(QDir(target).entryList(QDir::Files), (QStringList{"b", "passwd", "x"}));
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"target"});
        // The selection is cleared after saving.
        QCOMPARE(copies->m_grid->selectedCount(), 0);
    }

    void newOutgoingAnswersIncoming()
    {
        MainWindow f;
        f.show();
        ScriptedMessages messages;
        OutgoingAnswer answer;
        answer.controlKind = 1;
        answer.controlKey = 9301;
        answer.incomingKey = 9101;
        answer.incomingNumber = "15";
        // An answer to the control 9301 of incoming 9101 opens a new card set up for approval. The
        // linked number and the document class are filled in and locked, with the class at 1 for
        // outgoing.
        emit DocumentRequests::instance().answerIncoming(answer);
        QVERIFY(registrationCardSlot);
        RegistrationCard *card = registrationCardSlot.data();
        QVERIFY(card->m_forApproval);
        QCOMPARE(card->m_controlKind.toInt(), 1);
        QCOMPARE(card->m_controlKey.toInt(), 9301);
        QCOMPARE(card->m_linkedIncoming.toInt(), 9101);
        QCOMPARE(card->m_linkedIncomingNumber->text(), QString("15"));
        QVERIFY(!card->m_linkedIncomingNumber->isEnabled());
        QCOMPARE(card->m_documentClass->currentIndex(), 1);
        QVERIFY(!card->m_documentClass->isEnabled());
        QVERIFY(card->m_sendForApproval->isVisible());
        closeCard();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    // A balloon's click opens the journal its title names.
    void balloonOpensJournal()
    {
        MainWindow f;
        f.show();
        ScriptedMessages messages;
        // Each journal kind named in the request opens its own journal window.
        emit f.m_notifications->journalRequested(DocumentNotifications::Journal::Outgoing);
        QVERIFY(outgoingJournalSlot);
        QVERIFY(outgoingJournalSlot->dataset()->isActive());
        emit f.m_notifications->journalRequested(DocumentNotifications::Journal::Incoming);
        QVERIFY(incomingJournalSlot);
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }
};

QTEST_MAIN(TestJournals)
#include "test_journals.moc"
