// The journal of changes from the main window on a real database: a document's history
// from the card index shows the rows of that document only (registration, then a change
// with its old and new values), with one query taken by the document's index and not the
// whole journal's query first; the whole journal opens from the role menu, read along a
// descending index without sorting it; and both are refused to a login that is not an
// administrator.
#include "card_index.h"
#include "change_history_list.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "fb/fb_statement.h"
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

    // The server's plan of a statement the list ran.
    QString planOf(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql);
        s.prepare(m_dm->readTr());
        return s.plan();
    }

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
        QStringList opened;
        const QMetaObject::Connection counting = connect(m_dm->dAudit_Log, &kv::data::Dataset::afterOpen, this,
                                                         [&] { opened << m_dm->dAudit_Log->selectSql(); });
        frame.openDocumentHistory(doc);
        disconnect(counting);
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QVERIFY(changeHistoryListSlot);
        // One query, the document's, taken by its index; no walk along the journal's key.
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened[0].contains(QString::number(doc)), qPrintable(opened[0]));
        const QString plan = planOf(opened[0]);
        QVERIFY2(plan.contains("IDX_AUDIT_LOG_ID_REG") && !plan.contains("PK_AUDIT_LOG"), qPrintable(plan));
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
        // Newest first.
        QVERIFY(ds->first());
        qint64 previous = ds->fieldValue("ID").toLongLong();
        while (ds->next()) {
            QVERIFY(ds->fieldValue("ID").toLongLong() < previous);
            previous = ds->fieldValue("ID").toLongLong();
        }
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
        // The whole journal newest first is read along its key's descending index, not sorted.
        const QString plan = planOf(changeHistoryListSlot->dataset()->selectSql());
        QVERIFY2(plan.contains("ORDER PK_AUDIT_LOG") && !plan.contains("SORT"), qPrintable(plan));
    }
};

QTEST_MAIN(TestChangeHistory)
#include "test_change_history.moc"
