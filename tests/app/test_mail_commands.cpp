// Where letters come in: `korvest --parse-mail FILE.eml` with no display and no database,
// "Файл" → "Регистрация из письма…" and "Почта" of the main window, and letter files
// dropped on the card index.
#include "card_index.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "fb/fb_statement.h"
#include "mail_registration.h"
#include "mail_window.h"
#include "main_window.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// Builds an absolute path to a sample letter in the source tree, so the tests find their files
// whatever the working directory is.
QString samplePath(const QString &name)
{
    return QStringLiteral(KV_SOURCE_ROOT) + "/tests/registration/letters/" + name;
}

// Looks only in the top-level "Файл" entry that has a submenu, and returns the first action whose
// text matches exactly. It returns nullptr when there is none, but several callers dereference the
// result directly and so assume the item exists, even when it is hidden.
QAction *fileMenuItem(MainWindow &frame, const QString &text)
{
    for (QAction *menu : frame.menuBar()->actions())
        if (menu->text() == "Файл" && menu->menu())
            for (QAction *a : menu->menu()->actions())
                if (a->text() == text)
                    return a;
    return nullptr;
}

} // namespace

// All test functions share one data module. It is connected once in initTestCase and points at a
// fresh database under the test environment's root.
class TestMailCommands : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    // Runs one raw SQL statement in its own unit of work and commits it, so the change is in the
    // database before any dataset is reopened.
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
        // The setup naming the fresh database is written before the data module is created, so
        // connecting uses that database.
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
        // The sender is in the book: no chooser.
        exec("EXECUTE PROCEDURE ADD_SP_ADRESAT('Министерство', '')");
        // Reopened so the dataset holds the addressee that was just added by the procedure.
        m_dm->dsSp_Adresat->reopen();
    }
    void cleanup()
    {
        // Deletes a card left open by the previous test. Several tests check that the slot is
        // empty, and deleting the card clears the guarded slot.
        if (registrationCardSlot)
            delete registrationCardSlot.data();
    }

    // One field a line, the copies with their sizes; no database, no settings, and none
    // made (a user's first start would make the demo database); with a display or without.
    void parseMail_data()
    {
        QTest::addColumn<bool>("display");
        QTest::newRow("no display") << false;
        QTest::newRow("display") << true;
    }
    void parseMail()
    {
        QFETCH(bool, display);
        // The child process starts from the system environment with the display and XDG variables
        // removed. In the "display" row only the offscreen platform is put back.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            env.remove(name);
        if (display)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        const QString config = m_env.path(display ? "no-config-display" : "no-config");
        const QString data = m_env.path(display ? "no-data-display" : "no-data");
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_DATA_HOME", data);
        env.insert("KV_MESSAGES", "stderr");
        p.setProcessEnvironment(env);
        p.start(KV_PROGRAM, {"--parse-mail", samplePath("nested_multipart.eml")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // Output is compared line by line as whole strings, and empty lines are dropped.
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // On failure, the whole output is printed to help show which field differs.
        QVERIFY2(lines.contains("Вид корреспонденции: Электронная почта"), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains("Классификация корреспонденции: Входящий"));
        QVERIFY(lines.contains("Адресат: Министерство"));
        QVERIFY(lines.contains("Адрес электронной почты: min@ministry.example"));
        QVERIFY(lines.contains("Наименование документа: Приказ о проведении совещания"));
        QVERIFY(lines.contains("Ключ письма: nested-0005@ministry.example"));
        // The letter itself is kept as one copy named "Письмо.eml", with its size in bytes next to
        // each copy's name.
        QVERIFY(lines.contains("Электронная копия: Письмо.eml (1314 байт)"));
        QVERIFY(lines.contains("Электронная копия: prikaz.doc (22 байт)"));

        // The same QProcess and environment are reused. A file that is not a letter ends with exit
        // code 1, writes nothing to standard output and puts its reason on standard error.
        p.start(KV_PROGRAM, {"--parse-mail", samplePath("not_a_letter.eml")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("не прочитано"));
        // Neither run may create the program's data or config directory inside the XDG paths it
        // was given.
        QVERIFY(!QFileInfo::exists(data + "/korvest"));
        QVERIFY(!QFileInfo::exists(config + "/Vestrel_Lite"));
    }

    // A login that does not register incoming documents is offered neither item, and a
    // letter it opens is refused with the reason.
    void onlyRegistrarsRegisterLetters()
    {
        const QString role = m_dm->roleName;
        // The guard puts the role back even when a QVERIFY returns early.
        const auto back = qScopeGuard([&] { m_dm->roleName = role; });
        m_dm->roleName = "User";
        MainWindow frame;
        QVERIFY(!fileMenuItem(frame, "Регистрация из письма…")->isVisible());
        QVERIFY(!fileMenuItem(frame, "Почта")->isVisible());
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Warning, "Эта функция доступна только администратору и делопроизводителю.");
        QVERIFY(!registration::registerLetterFile(&frame, samplePath("nested_multipart.eml")));
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(!registrationCardSlot);
    }

    // "Регистрация из письма…" asks for a file and opens the card filled from it.
    void registerFromFileMenu()
    {
        MainWindow frame;
        QAction *item = fileMenuItem(frame, "Регистрация из письма…");
        QVERIFY(item);
        QVERIFY(fileMenuItem(frame, "Почта"));
        ScriptedMessages messages;
        // Scripts the answer to the open-file dialog, so triggering the item picks the sample
        // letter without showing a real dialog.
        messages.expectPath(Messages::Kind::OpenFile, samplePath("nested_multipart.eml"));
        item->trigger();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(registrationCardSlot);
        // The card was opened for a new record. Its summary and addressee come from the letter.
        QVERIFY(registrationCardSlot->m_inserted);
        QCOMPARE(registrationCardSlot->m_summary->text(), QStringLiteral("Приказ о проведении совещания"));
        QCOMPARE(registrationCardSlot->m_addressee->text(), QStringLiteral("Министерство"));
    }

    // "Почта" without a mail server set: the window says what is missing.
    void mailWindowWithoutAccount()
    {
        MainWindow frame;
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Error, "Не указан почтовый сервер");
        fileMenuItem(frame, "Почта")->trigger();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(mailWindowSlot);
        // With no server set, the grid stays empty. This window is deleted here because cleanup
        // only handles the card slot.
        QCOMPARE(mailWindowSlot->m_grid->rowCount(), 0);
        delete mailWindowSlot.data();
    }

    // Letter files dropped on the card index: the first opens on the card; other files are
    // not taken for letters.
    void dropLettersOnCardIndex()
    {
        MainWindow frame;
        auto *index = qobject_cast<CardIndex *>(frame.openCardIndex());
        QVERIFY(index);
        // Drag events are sent to the grid view's viewport, because that is the widget that
        // receives them in an item view.
        QWidget *viewport = index->m_grid->view()->viewport();
        // Sends a drag-enter and then a drop at the same point, both synchronously, and returns
        // whether the enter event was accepted. The drop is sent even when the enter was refused.
        // The mime data outlives both events because they are built inside the lambda.
        const auto drop = [&](const QList<QUrl> &urls) {
            QMimeData data;
            data.setUrls(urls);
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            const bool accepted = enter.isAccepted();
            QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &dropEvent);
            return accepted;
        };
        // A plain text file is refused at drag-enter and opens no card.
        QVERIFY(!drop({QUrl::fromLocalFile(m_env.path("setup.txt"))}));
        QVERIFY(!registrationCardSlot);

        ScriptedMessages messages;
        messages.expect(Messages::Kind::Warning, "Открывается первое письмо: «nested_multipart.eml»");
        QVERIFY(drop({QUrl::fromLocalFile(samplePath("nested_multipart.eml")),
                      QUrl::fromLocalFile(samplePath("html_only.eml"))}));
        QVERIFY2(messages.shown().size() == 1 && messages.clean(), qPrintable(messages.report()));
        QVERIFY(registrationCardSlot);
        QCOMPARE(registrationCardSlot->m_summary->text(), QStringLiteral("Приказ о проведении совещания"));
    }
};

QTEST_MAIN(TestMailCommands)
#include "test_mail_commands.moc"
