// The control of execution from the main window on a real database: "Текущий контроль"
// opens the control window with its selection run; a document of the control window
// opens on the card through the card index only when the index stands on that very
// document, and a key the index does not find says so and loads nothing; the role
// menu's control and calendar commands; the calendar window for the administrator.
#include "card_index.h"
#include "control_window.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "main_window.h"
#include "menu_commands.h"
#include "navigator/condition_editing.h"
#include "navigator/query_navigator.h"
#include "non_working_days_window.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

// Each slot builds its own MainWindow on the one shared database, so windows opened by one case do
// not carry over into the next.
class TestControlCommands : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Created, connected and given its datasets once in initTestCase, then shared by every case;
    // roleMenuCommands switches its roleName and leaves it at "SYSDBA".
    std::unique_ptr<kv::data::DataModule> m_dm;

    // Registers a new incoming document (kind 0) dated 1 March 2026 with the given control date
    // and returns its key; each call adds a fresh record.
    int incoming(const QDate &control)
    {
        registration::DocumentValues v;
        v.kind = 0;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Входящий на контроле";
        v.controlDate = control;
        return registration::registerDocument(v).id;
    }

private slots:
    void initTestCase()
    {
        // An empty server name with a freshly made database file, so the cases start from the same
        // seed data.
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
    }

    void currentControlAndOpening()
    {
        // A control date three days in the past; the control window's row for this key is then
        // expected to carry "П" in srok_sokr.
        const int doc = incoming(QDate::currentDate().addDays(-3));
        MainWindow frame;
        // Has no expectations, so any message box shown while it lives makes clean() fail and
        // report() name the box.
        ScriptedMessages none;
        auto *w = qobject_cast<ControlWindow *>(frame.openControl(ControlWindow::Current));
        QVERIFY(w);
        QVERIFY(w->m_controls->isActive());
        QVERIFY(w->m_controls->locate("ID", doc));
        QCOMPARE(w->m_controls->fieldValue("srok_sokr").toString(), QString("П"));
        QVERIFY2(none.clean(), qPrintable(none.report()));

        // The document goes through the card index; afterwards the index must be gone, marked
        // kvClosing, or hidden, and any of the three is accepted.
        QVERIFY(frame.openDocumentFromControl(doc));
        QVERIFY(registrationCardSlot);
        QCOMPARE(registrationCardSlot->documentKey(), doc);
        QVERIFY(!cardIndexSlot || cardIndexSlot->property("kvClosing").toBool() || !cardIndexSlot->isVisible());
        QVERIFY2(none.clean(), qPrintable(none.report()));
        registrationCardSlot->close();
        // Deleting the card, not just closing it, nulls registrationCardSlot, and processEvents
        // lets pending deletions finish before the next open.
        delete registrationCardSlot.data();
        QCoreApplication::processEvents();

        // The user has dragged the key's condition row elsewhere: the key still goes to it.
        const int other = incoming(QDate::currentDate().addDays(-2));
        {
            ListWindow *index = frame.openCardIndex();
            QVERIFY(index && index->m_navigator);
            auto &prop = index->m_navigator->propQuery();
            const int keyRow = prop.indexOfExpression("ID");
            QVERIFY(keyRow >= 0);
            // Moves the ID condition row three places down; the next open must still find the key
            // by the row's expression, not by its old position.
            kv::nav::moveGridRow(*index->m_navigator->conditionGrid(), prop, keyRow, keyRow + 3);
            QCOMPARE(prop.indexOfExpression("ID"), keyRow + 3);
        }
        QVERIFY(frame.openDocumentFromControl(other));
        QCOMPARE(registrationCardSlot->documentKey(), other);
        QVERIFY2(none.clean(), qPrintable(none.report()));
        registrationCardSlot->close();
        delete registrationCardSlot.data();
        QCoreApplication::processEvents();

        // A new scripted instance that expects exactly this one error box; 987654 is a key no case
        // registers.
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "Внимание!!! ошибка нахождения записи из БД Registr");
        QVERIFY(!frame.openDocumentFromControl(987654));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // A key that is not found loads no card at all.
        QVERIFY(!registrationCardSlot);
    }

    void roleMenuCommands()
    {
        MainWindow frame;
        // With the "SYSDBA" role the calendar opens editable and with its day rows loaded; 234 is
        // only a lower bound on the rows the fresh database holds.
        m_dm->roleName = "SYSDBA";
        QCOMPARE(kv::app::runMenuCommand(frame, "Производственный календарь"), kv::app::CommandOutcome::Ran);
        QVERIFY(kv::admin::nonWorkingDaysWindowSlot);
        QVERIFY(kv::admin::nonWorkingDaysWindowSlot->mayEdit());
        QVERIFY(kv::admin::nonWorkingDaysWindowSlot->m_days->recordCount() >= 234);
        // The same command under "USER" is refused with a warning and leaves the outcome Refused.
        m_dm->roleName = "USER";
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, "только администратору");
        QCOMPARE(kv::app::runMenuCommand(frame, "Производственный календарь"), kv::app::CommandOutcome::Refused);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // The role is set back before the control command, so the case ends with the role it
        // started with.
        m_dm->roleName = "SYSDBA";
        ScriptedMessages none;
        QCOMPARE(kv::app::runMenuCommand(frame, "Контроль за исполнением входящих документов"),
                 kv::app::CommandOutcome::Ran);
        QVERIFY(controlWindowSlot);
        QVERIFY(controlWindowSlot->m_controls->isActive());
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }
};

QTEST_MAIN(TestControlCommands)
#include "test_control_commands.moc"
