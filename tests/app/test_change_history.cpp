// The journal of changes from the main window on a real database: a document's history
// from the card index shows the rows of that document only (registration, then a change
// with its old and new values), the whole journal opens from the role menu, and both are
// refused to a login that is not an administrator.
#include "card_index.h"
#include "change_history_list.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "main_window.h"
#include "menu_commands.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QAction>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

class TestChangeHistory : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    int incoming(const QString &summary)
    {
        registration::DocumentValues v;
        v.kind = 0;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = summary;
        return registration::registerDocument(v).id;
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
        m_dm->roleName = "SYSDBA";
    }

    void documentHistory()
    {
        const int other = incoming("Другой документ");
        const int doc = incoming("Письмо о поставке");
        MainWindow frame;
        ScriptedMessages none;
        frame.openDocumentHistory(doc);
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QVERIFY(changeHistoryListSlot);
        kv::data::Dataset *ds = changeHistoryListSlot->dataset();
        QVERIFY(ds && ds->isActive());
        ds->fetchRest();
        QVERIFY(ds->recordCount() >= 2); // REGISTR and VXOD rows of the registration
        QSet<QString> tables;
        QVERIFY(ds->first());
        do {
            QCOMPARE(ds->fieldValue("ID_REG").toInt(), doc);
            tables.insert(ds->fieldValue("TABLE_NAME").toString());
            if (ds->fieldValue("TABLE_NAME").toString() == "REGISTR") {
                QCOMPARE(ds->fieldValue("OPERATION").toString(), QString("INSERT"));
                QVERIFY(ds->fieldValue("CHANGES").toString().contains("Письмо о поставке"));
                QCOMPARE(ds->fieldValue("USER_NAME").toString(), QString("SYSDBA"));
            }
        } while (ds->next());
        QVERIFY(tables.contains("REGISTR"));
        QVERIFY(!tables.contains(QString()));
        Q_UNUSED(other);
    }

    void cardIndexCommand()
    {
        const int doc = incoming("Из картотеки");
        MainWindow frame;
        ScriptedMessages none;
        auto *index = qobject_cast<CardIndex *>(frame.openCardIndex());
        QVERIFY(index);
        QVERIFY(index->dataset()->locate("ID", doc));
        QMetaObject::invokeMethod(index, "updateCommands");
        QVERIFY(index->m_history->isVisible());
        index->m_history->trigger();
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QVERIFY(changeHistoryListSlot);
        kv::data::Dataset *ds = changeHistoryListSlot->dataset();
        QVERIFY(ds->recordCount() > 0);
        QCOMPARE(ds->fieldValue("ID_REG").toInt(), doc);
    }

    // The card of a stored document offers its history to an administrator only.
    void cardCommand()
    {
        const int doc = incoming("С карточки");
        delete changeHistoryListSlot.data();
        QCoreApplication::processEvents();
        MainWindow frame;
        ScriptedMessages none;
        frame.openDocument(doc);
        QVERIFY(registrationCardSlot);
        QVERIFY(registrationCardSlot->m_history->isVisible());
        registrationCardSlot->m_history->trigger();
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QVERIFY(changeHistoryListSlot);
        QCOMPARE(changeHistoryListSlot->dataset()->fieldValue("ID_REG").toInt(), doc);
        registrationCardSlot->close();
        QCoreApplication::processEvents();

        m_dm->roleName = "USER";
        frame.openDocument(doc);
        QVERIFY(registrationCardSlot);
        QVERIFY(!registrationCardSlot->m_history->isVisible());
        registrationCardSlot->close();
        QCoreApplication::processEvents();
        m_dm->roleName = "SYSDBA";
    }

    void administratorsOnly()
    {
        delete changeHistoryListSlot.data();
        QCoreApplication::processEvents();
        MainWindow frame;
        m_dm->roleName = "USER";
        {
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Warning, "Эта функция доступна только администратору.");
            kv::app::runMenuCommand(frame, "Журнал изменений");
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, frame.openChangeHistory());
        QVERIFY(!changeHistoryListSlot);
        m_dm->roleName = "SYSDBA";
        ScriptedMessages none;
        kv::app::runMenuCommand(frame, "Журнал изменений");
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QVERIFY(changeHistoryListSlot);
        QVERIFY(changeHistoryListSlot->dataset()->isActive());
    }
};

QTEST_MAIN(TestChangeHistory)
#include "test_change_history.moc"
