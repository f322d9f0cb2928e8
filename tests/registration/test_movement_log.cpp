// The movement log of an incoming document on a real database, driven offscreen: entries
// added from the editor's texts (no date: today; a state or surname that matches nothing
// warns and stores no state and nobody), delete of one entry by key with its question,
// nothing asked on an empty log, the print preview with the document's number, and the
// log embedded in the registration card with its refresh hidden.
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "movement_log.h"
#include "movement_writer.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QTableView>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

// All tests share one database and data module set up once in initTestCase, so entries accumulate
// from test to test in declaration order; deletesOneEntryByKey counts on the entries left by the
// tests before it.
class TestMovementLog : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Created only after the setup file is written; connectDb must come before openDatasets.
    std::unique_ptr<kv::data::DataModule> m_dm;
    // Keys returned by registerDocument for a kind-0 and a kind-1 document; the movement log and
    // the writer treat only the first as incoming.
    int m_incoming = 0, m_outgoing = 0;

    // Runs one raw statement through the module's unit of work and commits it, so the rows are
    // visible to the datasets opened afterwards.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // ID, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER of the document's entries in key order.
    QList<QVariantList> rows(int idReg)
    {
        // Entries are reached through VXOD, so idReg is the registration key that register_
        // returns, not a MOVE_VXOD or VXOD key.
        kv::fb::Statement s(m_dm->db,
                            QString("SELECT m.ID, m.ID_ST_DOC, m.ID_SP_ISPOLN, m.DAT_PER FROM MOVE_VXOD m JOIN VXOD v "
                                    "ON v.ID = m.ID_VXOD WHERE v.ID_REG = %1 ORDER BY m.ID")
                                .arg(idReg),
                            kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        QList<QVariantList> out;
        while (s.fetch())
            out.append({s.value(0), s.value(1), s.value(2), s.value(3)});
        s.close();
        // Committing the module's read transaction after each read lets the next call see entries
        // committed since.
        m_dm->readTr().commit();
        return out;
    }
    // Every document gets the same fixed date and summary; only the kind differs.
    int register_(int kind)
    {
        registration::DocumentValues v;
        v.kind = kind;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Документ";
        return registration::registerDocument(v).id;
    }

private slots:
    void initTestCase()
    {
        // Sets the default for every QLocale built afterwards, before any dataset or widget
        // exists.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        // Two employees whose surnames differ only in the last letter: "Аксёнов" must resolve to
        // 15 and "Аксёнова" to 12, so the lookup cannot simply take the first surname that starts
        // with the text.
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (12, 'Аксёнова', 'Ольга')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (15, 'Аксёнов', 'Пётр')");
        // Datasets are opened after the employees are inserted, so the lookups can see them.
        m_dm->openDatasets();
        m_incoming = register_(0);
        m_outgoing = register_(1);
    }

    // The state texts are expected to resolve to the ids in the storedState column. In the second
    // row "Наложена" is only the start of a state name and still resolves to 9, and a missing date
    // is stored as today.
    void addsEntriesFromTexts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QVariant>("storedState");
        QTest::addColumn<int>("storedEmployee");
        QTest::addColumn<QDate>("storedDate");
        const QDate today = QDate::currentDate();
        const QDate given(2026, 3, 5);
        QTest::newRow("whole names") << given << "Аксёнов" << "Зарегистрирован" << QStringList{} << QVariant(8) << 15
                                     << given;
        QTest::newRow("prefixes, no date: today")
            << QDate() << "Аксёнова" << "Наложена" << QStringList{} << QVariant(9) << 12 << today;
        // Neither text resolves, so both warnings appear, the state one first; the entry is still
        // added, with a null state and employee 0.
        QTest::newRow("nothing matches: null and 0")
            << given << "Петров" << "Потерян"
            << QStringList{"Внимание! Выбранное состояние документа не найдено!",
                           "Внимание! Выбранный исполнитель не найден!"}
            << QVariant() << 0 << given;
        // Empty texts are not lookups that failed: no warning, and the same null and 0 as above.
        QTest::newRow("empty texts: null and 0, no warning")
            << QDate() << "" << "" << QStringList{} << QVariant() << 0 << today;
    }
    void addsEntriesFromTexts()
    {
        QFETCH(QDate, date);
        QFETCH(QString, employee);
        QFETCH(QString, state);
        QFETCH(QStringList, warnings);
        QFETCH(QVariant, storedState);
        QFETCH(int, storedEmployee);
        QFETCH(QDate, storedDate);
        // An earlier entry with a state and an employee must not leak into this one.
        QVERIFY(registration::writeMovement(m_incoming, 11, 12, QDate(2026, 1, 1)));
        MovementLog log;
        log.showDocument(m_incoming);
        const int before = log.m_entries->recordCount();
        // Each expected warning is queued in order; clean() is false if any queued message is left
        // unshown or any message came unqueued, and report() says which.
        ScriptedMessages msgs;
        for (const QString &w : warnings)
            msgs.expect(Messages::Kind::Warning, w);
        QVERIFY(log.addEntry(date, employee, state));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // The log reloads its own dataset after adding, so the count it shows must grow by exactly
        // one.
        QCOMPARE(log.m_entries->recordCount(), before + 1);
        const QVariantList last = rows(m_incoming).last();
        // Null is compared on its own because a null state converts to 0 with toInt, which would
        // hide the difference between null and 0.
        QCOMPARE(last[1].isNull(), storedState.isNull());
        if (!storedState.isNull())
            QCOMPARE(last[1].toInt(), storedState.toInt());
        QCOMPARE(last[2].toInt(), storedEmployee);
        QCOMPARE(last[3].toDate(), storedDate);
    }

    // Adds one entry so the document has at least two. Grid row 0 is expected to be the entry with
    // the smallest ID, the first of rows(), which orders by ID.
    void deletesOneEntryByKey()
    {
        QVERIFY(registration::writeMovement(m_incoming, 8, 12, QDate()));
        MovementLog log;
        log.showDocument(m_incoming);
        QList<QVariantList> before = rows(m_incoming);
        QVERIFY(before.size() >= 2);
        log.m_entries->setCurrentRow(0);
        const QString id = before.first()[0].toString();
        {
            ScriptedMessages msgs;
            // Answering No leaves every entry in place; the question quotes the key of the current
            // entry.
            msgs.expectQuestion(Messages::Answer::No, "Удалить текущее состояние документа (ID=" + id + ")");
            log.deleteEntry();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(rows(m_incoming).size(), before.size());
        }
        ScriptedMessages msgs;
        // Answering Yes removes exactly the first entry; the rest stay unchanged and in the same
        // order.
        msgs.expectQuestion(Messages::Answer::Yes, "Удалить текущее состояние документа (ID=" + id + ")");
        log.deleteEntry();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        before.removeFirst();
        QCOMPARE(rows(m_incoming), before);
        QCOMPARE(log.m_entries->recordCount(), before.size());
    }

    // A fresh document has no entries, so delete returns without asking anything; an unexpected
    // question would make clean() fail.
    void deleteOnEmptyLogAsksNothing()
    {
        const int fresh = register_(0);
        MovementLog log;
        log.showDocument(fresh);
        QVERIFY(log.m_entries->isEmpty());
        ScriptedMessages msgs; // nothing expected
        log.deleteEntry();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // An outgoing document has no incoming row: the log shows nothing, addEntry returns false and
    // no entry is written.
    void outgoingHasNoLog()
    {
        MovementLog log;
        log.showDocument(m_outgoing);
        QVERIFY(log.incomingRow().isNull());
        QVERIFY(log.m_entries->isEmpty());
        QVERIFY(!log.addEntry(QDate(), "Аксёнова", "Зарегистрирован"));
        QVERIFY(rows(m_outgoing).isEmpty());
    }

    void printsWithTheDocumentNumber()
    {
        MovementLog log;
        log.showDocument(m_incoming);
        const QString number = registration::readDocument(m_incoming)->number.toString();
        // The heading starts with two empty lines, then the fixed text and the document number as
        // readDocument returns it.
        QCOMPARE(log.printHeading(), "\n\nСведения о движении входящего документа №" + number);
        bool shown = false;
        // The zero-delay timer runs only once an event loop turns, which happens inside the modal
        // preview that trigger() opens. It rejects the dialog so trigger() returns; if no dialog
        // is shown, the timer has not run yet and shown stays false.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (dialog)
                dialog->reject();
        });
        log.m_print->trigger();
        QVERIFY(shown);
    }

    void embeddedInTheCard()
    {
        // The log is created only when its section is chosen: none exists after loading, and one
        // does after row 5 is selected.
        RegistrationCard card(nullptr, false);
        QVERIFY(card.loadDocument(m_incoming));
        QVERIFY(!card.findChild<MovementLog *>());
        card.m_incomingSections->setCurrentRow(5);
        auto *log = card.findChild<MovementLog *>();
        QVERIFY(log);
        QVERIFY(log->isEmbedded());
        QVERIFY(!log->m_refresh->isVisible());
        // No "Закрыть" that could do nothing; Escape leaves the log in its panel.
        QVERIFY(!log->m_close->isVisible());
        // Escape on the grid must not hide the log from its panel.
        QTest::keyClick(static_cast<QWidget *>(log->m_grid->view()), Qt::Key_Escape);
        QVERIFY(!log->isHidden());
        QCOMPARE(log->documentKey(), m_incoming);
        QCOMPARE(log->m_entries->recordCount(), rows(m_incoming).size());
        // Another document in the card: the log follows it.
        const int other = register_(0);
        // Loading another document retargets the same log rather than creating a new one; the
        // fresh document has no entries.
        QVERIFY(card.loadDocument(other));
        QCOMPARE(log->documentKey(), other);
        QCOMPARE(log->m_entries->recordCount(), 0);
    }
};

// Widgets need a full application object, unlike the GUI-less entry points of the other tests.
QTEST_MAIN(TestMovementLog)
#include "test_movement_log.moc"
