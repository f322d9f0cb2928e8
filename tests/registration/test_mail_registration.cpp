// Registering letters, from a file and from a mailbox on a Dovecot server of the test's
// own (IMAPS with a certificate made for the run): the card opens filled, the registration
// stores the letter's copies, its key and the sender's address with the addressee; the
// letter is marked on the server so that another workstation no longer gets it; a letter
// registered before is refused with its number; a letter that is no letter changes nothing;
// an attachment over the copy size limit is left out with a warning; the connection is
// refused without a verified certificate and without protection to another computer. The
// workstation is a secretary's login, as those who register incoming documents register
// letters; the test's own rows go in as SYSDBA.
#include "addressee_picker.h"
#include "core/data_module.h"
#include "date_edit.h"
#include "fb/fb_statement.h"
#include "mail/mailbox.h"
#include "mail_registration.h"
#include "mail_server.h"
#include "mail_window.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>

#include "book_combo.h"

using kv::fb::Statement;
using kv::mail::Mailbox;
using kv::mail::MailboxSettings;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

QByteArray sample(const QString &name)
{
    QFile f(QStringLiteral(KV_SOURCE_ROOT) + "/tests/registration/letters/" + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("sample %s missing", qPrintable(name));
    return f.readAll();
}

QString samplePath(const QString &name)
{
    return QStringLiteral(KV_SOURCE_ROOT) + "/tests/registration/letters/" + name;
}

// A sample with another Message-ID: another letter with the same content.
QByteArray withMessageId(QByteArray letter, const QByteArray &id)
{
    const qsizetype start = letter.indexOf("Message-ID: <");
    const qsizetype end = letter.indexOf('>', start);
    return letter.replace(start, end - start + 1, "Message-ID: <" + id + ">");
}

// Answers the next modal dialog of type T.
template <class T> void whenModal(std::function<void(T &)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        fn(*w);
    });
    timer->start();
}

void chooseAddressee(const QString &name)
{
    whenModal<AddresseePicker>([name](AddresseePicker &p) {
        // The chooser names the sender.
        if (auto *sender = p.findChild<QLabel *>("letterSender"); !sender || !sender->text().contains('@')) {
            p.reject(); // the addressee stays the sender's name: the test's comparison fails
            return;
        }
        const QList<QTableWidgetItem *> found = p.m_grid->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            p.m_grid->setCurrentCell(found.first()->row(), 0);
        p.accept();
    });
}

} // namespace

class TestMailRegistration : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    kvtest::PrivateMailServer m_server;
    kv::fb::Attachment m_sys; // SYSDBA, for the test's own rows
    std::unique_ptr<kv::data::DataModule> m_dm;

    void exec(const QString &sql, const QVariantMap &params = {})
    {
        kv::fb::Transaction tr(m_sys, kv::fb::Transaction::Kind::Update);
        tr.start();
        Statement st(m_sys, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            st.setParam(it.key(), it.value());
        st.execute(tr);
        tr.commit();
    }
    QStringList rows(const QString &sql, const QVariantMap &params = {})
    {
        Statement st(m_dm->db, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            st.setParam(it.key(), it.value());
        st.execute(m_dm->readTr());
        QStringList out;
        while (st.fetch()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << st.value(i).toString();
            out << cells.join("|");
        }
        st.close();
        m_dm->readTr().commitRetaining();
        return out;
    }
    void setParam(const QString &name, const QString &value)
    {
        exec("UPDATE PARAMS SET VALUE_PARAM = :V WHERE NAME = :N", {{"V", value}, {"N", name}});
    }
    MailboxSettings account(const QString &folder = "INBOX")
    {
        MailboxSettings s;
        s.host = "127.0.0.1";
        s.port = m_server.tlsPort();
        s.security = MailboxSettings::Security::Tls;
        s.login = m_server.user();
        s.password = m_server.password();
        s.folder = folder;
        s.caFile = m_server.caFile();
        return s;
    }
    // Saves the open card as a clerk's "Сохранить" does; the number it got.
    QString saveCard(RegistrationCard *card)
    {
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Information, "Присвоен регистрационный номер");
        if (!card->save())
            return "<not saved: " + messages.report() + ">";
        if (!messages.clean())
            return "<messages: " + messages.report() + ">";
        return card->m_incomingNumber->text();
    }
    void closeCard()
    {
        if (registrationCardSlot)
            delete registrationCardSlot.data();
    }

private slots:
    void initTestCase()
    {
        if (!m_server.start(true))
            QSKIP(qPrintable("no mail server: " + m_server.lastError()));
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        m_sys.attach(kvtest::embedded(db));
        exec("EXECUTE PROCEDURE ADD_VID_POST('Электронная почта')");
        exec("EXECUTE PROCEDURE ADD_SP_ADRESAT('Петров И.И.', '')");
        exec("EXECUTE PROCEDURE ADD_SP_ADRESAT('Министерство', '')");
        exec("GRANT \"SECRETAR\" TO CLERK");
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->setBeforeConnect([](kv::data::DataModule &dm) {
            dm.userName = "CLERK";
            dm.roleName = "Secretar";
            dm.connectParams().user = "CLERK";
            dm.connectParams().password.clear();
            dm.connectParams().role = "SECRETAR";
        });
        m_dm->connectDb();
        QCOMPARE(m_dm->db.currentRole(), QString("SECRETAR"));
        m_dm->openDatasets();
        setParam("Mail_Host", "127.0.0.1");
        setParam("Mail_Port", QString::number(m_server.tlsPort()));
        setParam("Mail_TLS", "1");
        setParam("Mail_Login", m_server.user());
        setParam("Mail_CA_File", m_server.caFile());
        qputenv("KV_MAIL_PASSWORD", m_server.password().toUtf8());
    }

    void cleanup()
    {
        closeCard();
        if (mailWindowSlot)
            delete mailWindowSlot.data();
    }

    // A clerk registers a letter from a file: the sender is unknown, so the addressee is
    // chosen; the card holds the letter's values; the registration stores the copies, the
    // letter's key and the address with the chosen addressee.
    void registerFromFile()
    {
        chooseAddressee("Петров И.И.");
        RegistrationCard *card = registration::registerLetterFile(nullptr, samplePath("utf8_quoted_printable.eml"));
        QVERIFY(card);
        QVERIFY(card->m_inserted);
        QCOMPARE(card->m_correspondenceKind->text(), QStringLiteral("Электронная почта"));
        QCOMPARE(card->m_documentClass->currentIndex(), 0);
        // The date of receipt: the newest Received header's (never later than today).
        const QDate received = QDateTime(QDate(2026, 12, 15), QTime(7, 20, 30), Qt::UTC).toLocalTime().date();
        QCOMPARE(card->m_documentDate->value(), std::min(received, QDate::currentDate()));
        QCOMPARE(card->m_senderDate->value(), QDateTime(QDate(2026, 12, 14), QTime(14, 5), Qt::UTC).toLocalTime().date());
        QCOMPARE(card->m_addressee->text(), QStringLiteral("Петров И.И."));
        QCOMPARE(card->m_summary->text(), QStringLiteral("О поставке оборудования по договору № 5"));
        QVERIFY(card->m_incomingNote->toPlainText().contains("Ivan.Petrov@Example.RU"));

        const QString number = saveCard(card);
        QVERIFY2(!number.startsWith('<'), qPrintable(number));
        const int id = card->documentKey();
        QCOMPARE(rows("SELECT MESSAGE_ID FROM MAIL_DOC WHERE ID_REG = :ID", {{"ID", id}}),
                 QStringList{"utf8-qp-0001@example.ru"});
        QCOMPARE(rows("SELECT NAME FROM FILE_DOC WHERE ID_REG = :ID ORDER BY ID", {{"ID", id}}),
                 (QStringList{"Текст письма.txt", "Письмо.eml"}));
        QCOMPARE(rows("SELECT \"FILE\" FROM FILE_DOC WHERE ID_REG = :ID AND NAME = 'Письмо.eml'", {{"ID", id}}).first(),
                 QString(sample("utf8_quoted_printable.eml")));
        const QStringList text = rows("SELECT COPY_TEXT FROM FILE_DOC WHERE ID_REG = :ID AND NAME = 'Текст письма.txt'",
                                      {{"ID", id}});
        QVERIFY(text.first().contains("Тема: О поставке оборудования по договору № 5"));
        QVERIFY(text.first().contains("счёт № 17"));
        QCOMPARE(rows("SELECT a.ADR FROM SP_ADRESAT_EMAIL e JOIN SP_ADRESAT a ON a.ID = e.ID_ADRESAT "
                      "WHERE e.EMAIL = 'ivan.petrov@example.ru'"),
                 QStringList{"Петров И.И."});
        closeCard();

        // The same letter again: refused with its number, no card.
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Warning, "Письмо уже зарегистрировано: рег. № " + number + ".");
        QVERIFY(!registration::registerLetterFile(nullptr, samplePath("utf8_quoted_printable.eml")));
        QVERIFY(messages.clean());
        QVERIFY(!registrationCardSlot);

        // The next letter from the address finds its addressee without asking.
        const QByteArray next = withMessageId(sample("utf8_quoted_printable.eml"), "utf8-qp-0002@example.ru");
        card = registration::registerLetter(nullptr, kv::mail::parseLetter(next));
        QVERIFY(card);
        QCOMPARE(card->m_addressee->text(), QStringLiteral("Петров И.И."));
    }

    // The sender's name as the book has it finds the addressee too.
    void addresseeByName()
    {
        ScriptedMessages messages;
        RegistrationCard *card = registration::registerLetterFile(nullptr, samplePath("nested_multipart.eml"));
        QVERIFY(card);
        QCOMPARE(card->m_addressee->text(), QStringLiteral("Министерство"));
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
    }

    // A letter registered while another workstation held the same letter on its card is
    // refused at the save, and nothing of it is stored.
    void registeredMeanwhileIsRefused()
    {
        chooseAddressee("Министерство");
        RegistrationCard *card = registration::registerLetterFile(nullptr, samplePath("koi8r_base64.eml"));
        QVERIFY(card);
        const int before = rows("SELECT COUNT(*) FROM REGISTR").first().toInt();
        {
            const int other = registration::registerDocument([] {
                                  registration::DocumentValues v;
                                  v.documentDate = QDate::currentDate();
                                  return v;
                              }())
                                  .id;
            exec("EXECUTE PROCEDURE ADD_MAIL_DOC(:ID, 'koi8-0002@tax.example')", {{"ID", other}});
        }
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Error, "Письмо уже зарегистрировано: рег. №");
        QVERIFY(!card->save());
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QCOMPARE(rows("SELECT COUNT(*) FROM REGISTR").first().toInt(), before + 1);
    }

    // A card already open keeps the clerk's work: the letter waits.
    void openCardIsNotTaken()
    {
        RegistrationCard *card = registration::newDocument(nullptr);
        card->m_summary->setText("Начатая работа");
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Warning, "Окно регистрации нового документа уже открыто!");
        QVERIFY(!registration::registerLetterFile(nullptr, samplePath("nested_multipart.eml")));
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QCOMPARE(registrationCardSlot.data(), card);
        QCOMPARE(card->m_summary->text(), QStringLiteral("Начатая работа"));
    }

    // A file that holds no letter: a message, no card, nothing stored.
    void unreadableFileChangesNothing()
    {
        const QStringList before = rows("SELECT COUNT(*) FROM REGISTR");
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Error, "не прочитано");
        QVERIFY(!registration::registerLetterFile(nullptr, samplePath("not_a_letter.eml")));
        QVERIFY(messages.clean());
        QVERIFY(!registrationCardSlot);
        QCOMPARE(rows("SELECT COUNT(*) FROM REGISTR"), before);
    }

    // An attachment over the copy size limit is named, left out, and the rest stored whole.
    void attachmentOverTheLimit()
    {
        // The sample with its spreadsheet grown to 1.5 MB, over a limit of 1 MB.
        QByteArray letter = sample("attachments_encoded_names.eml");
        const qsizetype body = letter.indexOf("\r\n\r\n", letter.indexOf("filename=\"=?UTF-8?B?0KHRh9GR0YIt")) + 4;
        const qsizetype end = letter.indexOf("--b1--", body);
        QByteArray bytes(1536 * 1024, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 % 251);
        QByteArray lines;
        const QByteArray base64 = bytes.toBase64();
        for (qsizetype i = 0; i < base64.size(); i += 76)
            lines += base64.mid(i, 76) + "\r\n";
        letter.replace(body, end - body, lines);
        const QString path = m_env.path("attachments_grown.eml");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(letter);
        }
        setParam("Max_Size_File_Doc", "1");
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Warning, "Счёт-фактура.xlsx");
        chooseAddressee("Министерство");
        RegistrationCard *card = registration::registerLetterFile(nullptr, path);
        setParam("Max_Size_File_Doc", "");
        QVERIFY2(card, qPrintable(messages.report()));
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(messages.shown().first().text.contains("Письмо.eml"));
        QVERIFY(!saveCard(card).startsWith('<'));
        const QStringList names =
            rows("SELECT NAME FROM FILE_DOC WHERE ID_REG = :ID ORDER BY ID", {{"ID", card->documentKey()}});
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0], QStringLiteral("Текст письма.txt"));
        QVERIFY(names[1].startsWith("Приложение к договору") && names[1].endsWith(".pdf") && names[1].size() <= 80);
        // The address went with the addressee the clerk set.
        QCOMPARE(rows("SELECT a.ADR FROM SP_ADRESAT_EMAIL e JOIN SP_ADRESAT a ON a.ID = e.ID_ADRESAT "
                      "WHERE e.EMAIL = 'info@partner.example'"),
                 QStringList{"Министерство"});
    }

    // The mailbox: the window lists the letters not registered; the chosen one is registered
    // on the card, marked on the server and no longer offered to another workstation.
    void registerFromMailbox()
    {
        {
            Mailbox box(account());
            box.append(sample("cp1251_quoted_printable.eml"));
            box.append(sample("html_only.eml"));
            box.append(sample("forwarded.eml"));
        }
        auto *w = new MailWindow(nullptr, false);
        mailWindowSlot = w;
        w->show();
        {
            ScriptedMessages messages;
            w->refresh();
            QVERIFY2(messages.clean(), qPrintable(messages.report()));
        }
        QCOMPARE(w->m_grid->rowCount(), 3);
        QCOMPARE(w->m_grid->item(0, 0)->text(), QStringLiteral("Администрация города <adm@city.example>"));
        QCOMPARE(w->m_grid->item(1, 1)->text(), QStringLiteral("О переносе сроков"));
        QCOMPARE(w->m_grid->item(2, 3)->text(), QStringLiteral("Обращение гражданина.eml"));
        QVERIFY(w->m_grid->item(2, 4)->text().endsWith("КБ"));

        w->m_grid->selectRow(1);
        chooseAddressee("Министерство");
        w->registerCurrent();
        RegistrationCard *card = registrationCardSlot.data();
        QVERIFY(card);
        QCOMPARE(card->m_summary->text(), QStringLiteral("О переносе сроков"));
        QVERIFY(!saveCard(card).startsWith('<'));
        QCOMPARE(w->m_grid->rowCount(), 2);
        QCOMPARE(rows("SELECT COUNT(*) FROM MAIL_DOC WHERE MESSAGE_ID = 'html-0007@region.example'"), QStringList{"1"});

        // Another workstation: its own connection is offered the two others only.
        Mailbox other(account());
        QStringList subjects;
        for (const kv::mail::LetterSummary &l : other.waitingLetters())
            subjects << l.subject;
        QCOMPARE(subjects, (QStringList{"Запрос сведений", "Fwd: Обращение гражданина"}));
    }

    // With a folder for registered letters the letter moves there.
    void registeredLetterMoves()
    {
        {
            Mailbox box(account());
            box.createFolder("Зарегистрированные");
        }
        setParam("Mail_Done_Folder", "Зарегистрированные");
        auto *w = new MailWindow(nullptr, false);
        mailWindowSlot = w;
        w->refresh();
        QCOMPARE(w->m_grid->rowCount(), 2);
        w->m_grid->selectRow(0);
        chooseAddressee("Министерство");
        w->registerCurrent();
        QVERIFY(registrationCardSlot);
        QVERIFY(!saveCard(registrationCardSlot.data()).startsWith('<'));
        setParam("Mail_Done_Folder", "");
        MailboxSettings inbox = account();
        inbox.keyword = "NoSuchKeyword"; // everything in the folder
        QCOMPARE(Mailbox(inbox).waitingLetters().size(), 2); // the registered html letter and the forwarded one
        QList<kv::mail::LetterSummary> moved = Mailbox(account("Зарегистрированные")).waitingLetters();
        QVERIFY(moved.isEmpty()); // it carries the mark there too
        MailboxSettings done = account("Зарегистрированные");
        done.keyword = "NoSuchKeyword";
        moved = Mailbox(done).waitingLetters();
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved[0].subject, QStringLiteral("Запрос сведений"));
    }

    // A letter registered from a file and then found in the mailbox is refused with its
    // number and marked, so that it is offered no more.
    void registeredFromFileThenInMailbox()
    {
        {
            Mailbox box(account());
            box.append(sample("utf8_quoted_printable.eml"));
        }
        auto *w = new MailWindow(nullptr, false);
        mailWindowSlot = w;
        w->refresh();
        int row = -1;
        for (int r = 0; r < w->m_grid->rowCount(); ++r)
            if (w->letters()[r].messageId == "utf8-qp-0001@example.ru")
                row = r;
        QVERIFY(row >= 0);
        const int count = w->m_grid->rowCount();
        w->m_grid->selectRow(row);
        ScriptedMessages messages;
        messages.expect(Messages::Kind::Warning, "Письмо уже зарегистрировано: рег. №");
        w->registerCurrent();
        QVERIFY2(messages.clean(), qPrintable(messages.report()));
        QVERIFY(!registrationCardSlot);
        QCOMPARE(w->m_grid->rowCount(), count - 1);
        w->refresh();
        QCOMPARE(w->m_grid->rowCount(), count - 1);
    }

    void refusedConnections_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "password" << "не принял имя пользователя";
        QTest::newRow("certificate not trusted") << "ca" << "не подтвержден";
        QTest::newRow("no protection to another computer") << "plain" << "без защиты не разрешено";
        QTest::newRow("no such folder") << "folder" << "не найдена";
    }
    void refusedConnections()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        MailboxSettings s = account();
        if (what == "password")
            s.password = "wrong";
        else if (what == "ca")
            s.caFile.clear(); // the system's authorities do not know the server's certificate
        else if (what == "plain") {
            s.host = "192.0.2.10";
            s.security = MailboxSettings::Security::None;
        } else
            s.folder = "Нет такой";
        try {
            Mailbox(s).waitingLetters();
            QFAIL("connected");
        } catch (const kv::mail::MailboxError &e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
    }

    // Plain IMAP is allowed to this computer only.
    void plainOnLoopback()
    {
        MailboxSettings s = account();
        s.port = m_server.port();
        s.security = MailboxSettings::Security::None;
        QVERIFY(!Mailbox(s).waitingLetters().isEmpty());
    }
};

QTEST_MAIN(TestMailRegistration)
#include "test_mail_registration.moc"
