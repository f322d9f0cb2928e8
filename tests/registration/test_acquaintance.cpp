// Acquaintance with documents on a real database, offscreen: the exchange of two rows
// keeping each acquaintance date on its row and each department with its employee, the
// ends that write nothing, the movement entry of an incoming document only, the empty
// date refused before anything is written, the list embedded in the card, and the
// card's confirmation command that goes away once used.
#include "acquaintance_store.h"
#include "acquaintance_window.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QAction>
#include <QListWidget>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

class TestAcquaintance : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;
    QStringList m_warnings;
    std::function<void(const QString &)> warn = [this](const QString &w) { m_warnings << w; };

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    QList<QVariantList> select(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        QList<QVariantList> out;
        while (s.fetch()) {
            QVariantList row;
            for (int i = 0; i < s.columnCount(); ++i)
                row << s.value(i);
            out << row;
        }
        s.close();
        m_dm->readTr().commit();
        return out;
    }
    // ID, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT in key order.
    QList<QVariantList> rows(int idReg)
    {
        return select(QString("SELECT ID, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH, DAT_ACQUAINT FROM ACQUAINT_DOC "
                              "WHERE ID_REG = %1 ORDER BY ID")
                          .arg(idReg));
    }
    // ID_ST_DOC, ID_SP_ISPOLN, DAT_PER of the document's movement entries after registration.
    QList<QVariantList> moves(int idReg)
    {
        return select(QString("SELECT m.ID_ST_DOC, m.ID_SP_ISPOLN, m.DAT_PER FROM MOVE_VXOD m JOIN VXOD v ON v.ID = "
                              "m.ID_VXOD WHERE v.ID_REG = %1 ORDER BY m.ID")
                          .arg(idReg));
    }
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
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (901, 'Канцелярия')");
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (902, 'Бухгалтерия')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (12, 'Аксёнова', 'Ольга', 901)");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (15, 'Борисов', 'Иван', 902)");
        m_dm->openDatasets();
    }
    void init() { m_warnings.clear(); }
    void cleanup()
    {
        if (registrationCardSlot)
            delete registrationCardSlot.data();
    }

    void swapKeepsTheAcquaintanceDateOnItsRow()
    {
        const int doc = register_(1);
        using registration::AcquaintanceAdded;
        QCOMPARE(registration::addAcquaintance(doc, "Аксёнова Ольга", QDate(2026, 3, 2), warn), AcquaintanceAdded::Added);
        QCOMPARE(registration::addAcquaintance(doc, "Борисов", QDate(2026, 3, 3), warn), AcquaintanceAdded::Added);
        QVERIFY(m_warnings.isEmpty());
        // A's department changes after the assignment; A has read the document.
        exec("UPDATE SP_ISPOLN SET ID_PODRAZDELEN = 902 WHERE ID = 12");
        exec(QString("UPDATE ACQUAINT_DOC SET DAT_ACQUAINT = '2026-03-04' WHERE ID_REG = %1 AND ISPOLN = 12").arg(doc));
        const QList<QVariantList> before = rows(doc);
        QCOMPARE(before[0], (QVariantList{before[0][0], 12, 901, QDate(2026, 3, 2), QDate(2026, 3, 4)}));

        // First up and last down write nothing.
        QCOMPARE(registration::moveAcquaintance(doc, before[0][0].toInt(), true), 0);
        QCOMPARE(registration::moveAcquaintance(doc, before[1][0].toInt(), false), 0);
        QCOMPARE(rows(doc), before);

        // B up: employee, department and assignment date change places; the acquaintance
        // date stays on its row; A keeps the department he had when assigned.
        QCOMPARE(registration::moveAcquaintance(doc, before[1][0].toInt(), true), before[0][0].toInt());
        const QList<QVariantList> after = rows(doc);
        QCOMPARE(after[0], (QVariantList{before[0][0], 15, 902, QDate(2026, 3, 3), QDate(2026, 3, 4)}));
        QCOMPARE(after[1].mid(0, 4), (QVariantList{before[1][0], 12, 901, QDate(2026, 3, 2)}));
        QVERIFY(after[1][4].isNull());
        exec("UPDATE SP_ISPOLN SET ID_PODRAZDELEN = 901 WHERE ID = 12");
    }

    // One movement entry "На контроль за исполнением" for an incoming document, none for
    // an outgoing one; the empty date refused before anything is written.
    void additions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("moves");
        QTest::newRow("incoming") << 0 << QDate(2026, 3, 5) << 1 << 1;
        QTest::newRow("outgoing") << 1 << QDate(2026, 3, 5) << 1 << 0;
        QTest::newRow("incoming, empty date") << 0 << QDate() << 0 << 0;
    }
    void additions()
    {
        QFETCH(int, kind);
        QFETCH(QDate, date);
        QFETCH(int, rows);
        QFETCH(int, moves);
        const int doc = register_(kind);
        const int movesBefore = this->moves(doc).size();
        AcquaintanceWindow w;
        w.showDocument(doc);
        ScriptedMessages msgs;
        if (!date.isValid())
            msgs.expect(Messages::Kind::Error, "Дата резолюции документа не может быть пустой!");
        QCOMPARE(w.addEmployee("Борисов", date), rows == 1);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        if (!date.isValid())
            QCOMPARE(msgs.shown().first().caption, QString("Ошибка!"));
        QCOMPARE(w.m_rows->recordCount(), rows);
        QCOMPARE(this->rows(doc).size(), rows);
        const QList<QVariantList> m = this->moves(doc).mid(movesBefore);
        QCOMPARE(m.size(), moves);
        if (moves)
            QCOMPARE(m[0], (QVariantList{3, 15, date}));
        QVERIFY(!m_dm->updateTransaction.isActive());
    }

    void deleteAsksAndTheCardEmbedsTheList()
    {
        const int doc = register_(0);
        RegistrationCard card(nullptr, false);
        QVERIFY(card.loadDocument(doc));
        card.m_incomingSections->setCurrentRow(3);
        auto *w = card.findChild<AcquaintanceWindow *>();
        QVERIFY(w);
        QVERIFY(w->isEmbedded());
        QVERIFY(!w->m_close->isVisible());
        QCOMPARE(w->documentKey(), doc);
        {
            ScriptedMessages none; // nothing to delete, nothing asked
            w->deleteEmployee();
            QVERIFY2(none.clean(), qPrintable(none.report()));
        }
        QVERIFY(w->addEmployee("Аксёнова", QDate(2026, 3, 6)));
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::No, "Удалить запись?");
        msgs.expectQuestion(Messages::Answer::Yes, "Удалить запись?");
        w->m_delete->trigger();
        QCOMPARE(rows(doc).size(), 1);
        w->m_delete->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(rows(doc).size(), 0);
        QVERIFY(w->m_rows->isEmpty());
    }

    // The employee on the list sees the command on whatever card opens the document;
    // using it records today, closes the card, and the next opening has no command.
    void confirmingHidesTheCommandNextTime()
    {
        const int doc = register_(0);
        QCOMPARE(registration::addAcquaintance(doc, "Борисов", QDate(2026, 3, 7), warn),
                 registration::AcquaintanceAdded::Added);
        m_dm->userEmployeeId = 12; // not on the list
        RegistrationCard *card = registration::openDocument(nullptr, doc);
        QVERIFY(!card->m_acquaint->isVisible());
        delete registrationCardSlot.data();

        m_dm->userEmployeeId = 15;
        card = registration::openDocument(nullptr, doc);
        QVERIFY(card->m_acquaint->isVisible());
        ScriptedMessages none;
        card->m_acquaint->trigger();
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QTRY_VERIFY(!registrationCardSlot);
        QCOMPARE(rows(doc)[0][4].toDate(), QDate::currentDate());

        card = registration::openDocument(nullptr, doc);
        QVERIFY(!card->m_acquaint->isVisible());
        m_dm->userEmployeeId = 0;
    }
};

QTEST_MAIN(TestAcquaintance)
#include "test_acquaintance.moc"
