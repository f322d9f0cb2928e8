// The About window: the program's icon, the maker's line and the contact lines whose
// links go to the desktop's browser or mail program, and the linked employee.
#include "about_window.h"
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QDesktopServices>
#include <QLabel>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

// Stands for the desktop's browser and mail program.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Each URL handed to the catcher, in order, so the test can compare the exact sequence.
    QList<QUrl> opened;
public slots:
    // Must be a slot named open, because setUrlHandler calls the handler by that name with the
    // URL.
    void open(const QUrl &url) { opened << url; }
};

// Every test slot uses the data module and database that initTestCase sets up.
class TestAboutWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    // Runs one raw statement in its own unit of work and commits it, so later reads see the row.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        // The department goes in first because employee 81 refers to it through ID_PODRAZDELEN.
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (501, 'Отдел кадров')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, USER_NAME, ID_PODRAZDELEN) "
             "VALUES (81, 'Иванов', 'И.И.', 'IVANOV', 501)");
        m_dm->openDatasets();
    }

    void pictureMakerAndContacts()
    {
        AboutWindow about;
        QVERIFY(!about.m_icon->pixmap().isNull());
        QVERIFY(!about.windowIcon().isNull());
        QVERIFY(!about.m_maker->text().isEmpty());
        QVERIFY(about.m_site->text().contains(AboutWindow::kSiteLink));
        QVERIFY(about.m_mail->text().contains(AboutWindow::kMailLink));
        // The label must not open links itself; activation has to go through the window's own
        // handling, which the next test catches.
        QVERIFY(!about.m_site->openExternalLinks());
    }

    void linksOpenWithTheDesktop()
    {
        LinkCatcher catcher;
        // Both schemes are caught, and unset before the compare, so a failing check cannot leave
        // the local catcher registered.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        ScriptedMessages messages;
        AboutWindow about;
        // Emitting linkActivated directly stands in for a click on the label.
        emit about.m_site->linkActivated(AboutWindow::kSiteLink);
        emit about.m_mail->linkActivated(AboutWindow::kMailLink);
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("mailto");
        QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(AboutWindow::kSiteLink), QUrl(AboutWindow::kMailLink)}));
        // No message was expected, so any warning on the way fails here.
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    void aLinkNothingOpensIsReported()
    {
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Warning, "Не удалось открыть");
        // No handler exists for this scheme, so opening fails and the expected warning must
        // appear.
        AboutWindow::openLink("nosuchscheme-kv:somewhere");
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    void theLinkedEmployee()
    {
        // Set directly, without reconnecting; the employee is found by USER_NAME IVANOV, and shown
        // with the department name in parentheses.
        m_dm->userName = "IVANOV";
        m_dm->roleName = "Secretar";
        AboutWindow about;
        QCOMPARE(about.m_userName->text(), QString("IVANOV"));
        QCOMPARE(about.m_role->text(), QString("Secretar"));
        QCOMPARE(about.m_userEmployee->text(), QString("Иванов И.И. (Отдел кадров)"));
    }

    void cleanupTestCase() { m_dm.reset(); }
};

QTEST_MAIN(TestAboutWindow)
#include "test_about_window.moc"
