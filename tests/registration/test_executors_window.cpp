// The executors window on a real database, offscreen: adding two executors with the
// responsible one in the status line, the empty date refused with its error, moving the
// second up, delete on an empty list asking nothing, and the window embedded in the card.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "executors_window.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

class TestExecutorsWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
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
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (12, 'Аксёнова', 'Ольга', 901)");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (15, 'Борисов', 'Иван', 901)");
        m_dm->openDatasets();
    }

    void addTwoAndSwap()
    {
        const int doc = register_(0);
        ExecutorsWindow w;
        w.showDocument(doc);
        {
            ScriptedMessages msgs; // the list is empty: nothing to ask about
            w.deleteExecutor();
            w.moveUp();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
        {
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Error, "Дата резолюции документа не может быть пустой!");
            QVERIFY(!w.addExecutor("Борисов", QDate()));
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QVERIFY(w.m_executors->isEmpty());
        }
        ScriptedMessages none;
        QVERIFY(w.addExecutor("Аксёнова", QDate(2026, 3, 2)));
        QVERIFY(w.addExecutor("Борисов", QDate(2026, 3, 3)));
        QCOMPARE(w.m_executors->recordCount(), 2);
        QCOMPARE(w.m_responsible->text(), "Ответственный исполнитель - Аксёнова Ольга (Канцелярия)");
        w.m_executors->setCurrentRow(1);
        w.m_up->trigger();
        QCOMPARE(w.m_responsible->text(), "Ответственный исполнитель - Борисов Иван (Канцелярия)");
        QCOMPARE(w.m_executors->currentRow(), 0);
        QCOMPARE(w.m_executors->fieldValue("ISPOLN").toInt(), 15);
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    void embeddedInTheCard()
    {
        const int doc = register_(0);
        RegistrationCard card(nullptr, false);
        QVERIFY(card.loadDocument(doc));
        card.m_incomingSections->setCurrentRow(4);
        auto *w = card.findChild<ExecutorsWindow *>();
        QVERIFY(w);
        QVERIFY(w->isEmbedded());
        QVERIFY(!w->m_close->isVisible());
        QCOMPARE(w->documentKey(), doc);
    }
};

QTEST_MAIN(TestExecutorsWindow)
#include "test_executors_window.moc"
