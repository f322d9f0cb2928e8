// Approval of outgoing documents on a private Firebird server, with the users made through
// the services API and their roles granted as the users window grants them: an author
// stores a document without a number and sends it, a manager approves (or rejects) it,
// a secretary numbers it; each step through the card as that user would, and each step
// refused to a user of the role User, by the card and by the server.
#include "book_combo.h"
#include "core/data_module.h"
#include "date_edit.h"
#include "fb/fb_services.h"
#include "fb/fb_statement.h"
#include "outgoing_approval.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"
#include "user_roles.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using kv::data::DataModule;
using kv::fb::Attachment;
using kv::fb::Statement;
using kv::fb::Transaction;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

struct Login {
    QString user, password, role, fio;
    int employee = 0;
};

bool cardClosed()
{
    for (int i = 0; i < 50 && registrationCardSlot; ++i)
        QTest::qWait(10);
    return !registrationCardSlot;
}

} // namespace

class TestOutgoingApproval : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    kvtest::PrivateServer m_server;
    QString m_db;
    QMap<QString, Login> m_logins; // author, manager, secretary, outsider
    int m_incoming = 0;            // an incoming document under main control

    QVariantMap row(const QString &sql)
    {
        Attachment att;
        att.attach(m_server.params(m_db));
        Transaction tr(att, Transaction::Kind::Read);
        Statement s(att, sql, Statement::Params::Raw);
        s.execute(tr);
        QVariantMap out;
        if (s.fetch())
            for (int i = 0; i < s.columnCount(); ++i)
                out.insert(s.column(i).name.toUpper(), s.value(i));
        s.close();
        return out;
    }
    void execSys(const QString &sql)
    {
        Attachment att;
        att.attach(m_server.params(m_db));
        Transaction tr(att, Transaction::Kind::Update);
        Statement s(att, sql, Statement::Params::Raw);
        s.execute(tr);
        tr.commit();
    }
    QVariantMap state(int id)
    {
        return row(QString("SELECT r.NDOC, x.PR_UTVERGDEN, r.ISPOLN FROM REGISTR r JOIN ISXOD x ON x.ID_REG = r.ID "
                           "WHERE r.ID = %1").arg(id));
    }
    // The server's answer to a call made as the login, past the card's own checks; empty
    // when it was done (and committed).
    QString serverCall(const Login &who, const QString &sql)
    {
        try {
            Attachment att;
            att.attach(m_server.params(m_db, who.user, who.password, who.role));
            Transaction tr(att, Transaction::Kind::Update);
            Statement s(att, sql, Statement::Params::Raw);
            s.execute(tr);
            while (s.columnCount() > 0 && s.fetch()) {
            }
            tr.commit();
            return {};
        } catch (const kv::fb::Error &e) {
            return e.message();
        }
    }

    // The data module of a workstation logged in as who.
    std::unique_ptr<DataModule> loginAs(const Login &who)
    {
        auto dm = std::make_unique<DataModule>();
        dm->setBeforeConnect([who](DataModule &d) {
            d.userName = who.user;
            d.roleName = who.role.left(1) + who.role.mid(1).toLower(); // the role key, as the login stores it
            d.connectParams().user = who.user;
            d.connectParams().password = who.password;
            d.connectParams().role = who.role;
        });
        dm->connectDb();
        dm->openDatasets();
        dm->userEmployeeId = who.employee;
        dm->dsSpisok_all_post->setParam("Cnt_Grid", 500);
        dm->dsSpisok_all_post->open();
        return dm;
    }

    // The author's new document for approval, stored by "Далее..." and sent to the manager.
    int storeAndSend(bool answerControl)
    {
        const Login &author = m_logins["author"];
        auto dm = loginAs(author);
        RegistrationCard *card = answerControl
                                     ? registration::newAnswerForApproval(nullptr, m_incoming, 0, m_incoming,
                                                                          row(QString("SELECT NDOC FROM REGISTR WHERE ID = %1").arg(m_incoming)).value("NDOC").toString())
                                     : registration::newDocumentForApproval(nullptr);
        [&] {
            QVERIFY(card->m_sendForApproval->isVisible());
            QCOMPARE(card->m_documentClass->currentIndex(), 1);
            QVERIFY(!card->m_documentClass->isEnabled());
        }();
        card->m_correspondenceKind->setText("Почта");
        card->m_documentKind->setText("Письмо");
        card->m_goOn->click();
        const int id = card->documentKey();
        if (id <= 0)
            return 0;
        // Stored without a number, not sent; the card goes on with it and offers sending.
        const QVariantMap stored = state(id);
        if (!stored.value("NDOC").isNull() || !stored.value("PR_UTVERGDEN").isNull())
            return 0;
        if (!card->m_sendForApproval->isVisible() || card->m_approve->isVisible() ||
            card->m_registerOutgoing->isVisible() || !card->m_outgoingNumber->text().isEmpty())
            return 0;
        card->m_approver->setText(m_logins["manager"].fio);
        card->m_outgoingSummary->setText("Ответ на запрос");
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Исходящий документ отправлен на утверждение.");
        card->m_sendForApproval->trigger();
        if (!msgs.clean() || !cardClosed()) {
            qWarning() << msgs.report();
            return 0;
        }
        return id;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        m_db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("127.0.0.1/" + QString::number(m_server.port()), m_db);

        m_logins["author"] = {"AVTOR", "pw1", "USER", "Автор Анна"};
        m_logins["manager"] = {"RUKOVOD", "pw2", "RESOL", "Руководов Роман"};
        m_logins["secretary"] = {"SEKRETAR", "pw3", "SECRETAR", "Секретарева Светлана"};
        m_logins["outsider"] = {"POSTORON", "pw4", "USER", "Посторонний Пётр"};

        // The users, through the services API.
        kv::fb::ServiceManager svc;
        svc.attach(kv::fb::ServiceManager::serviceName("127.0.0.1/" + QString::number(m_server.port())), "SYSDBA",
                   m_server.password());
        for (const Login &l : std::as_const(m_logins))
            svc.addUser({l.user, {}, {}, {}}, l.password);
        svc.detach();

        // Their roles and employees, as the users window sets them.
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        {
            DataModule dm;
            dm.connectDb();
            int key = 700;
            for (auto it = m_logins.begin(); it != m_logins.end(); ++it) {
                Login &l = it.value();
                l.employee = ++key;
                const QStringList fio = l.fio.split(' ');
                kv::data::UnitOfWork uow(dm);
                Statement s(dm.db, QString("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (%1, '%2', '%3')")
                                       .arg(l.employee).arg(fio[0], fio[1]),
                            Statement::Params::Raw);
                uow.exec(s);
                uow.commit();
                kv::admin::setRoleGranted(dm, l.user, l.role, true);
                kv::admin::linkEmployee(dm, l.user, l.employee);
            }
            dm.disconnectDb();
        }
        qunsetenv("ISC_PASSWORD");
        execSys("INSERT INTO VID_POST (ID, NAIM) VALUES (901, 'Почта')");
        execSys("INSERT INTO VID_DOC (ID, NAIM) VALUES (901, 'Письмо')");
        // An incoming document under main control, for an answer.
        execSys(QString("EXECUTE BLOCK AS DECLARE N INTEGER; DECLARE I INTEGER; BEGIN "
                        "EXECUTE PROCEDURE ADDVXOD (CURRENT_DATE, NULL, 0, NULL, NULL, NULL, 'Запрос', NULL, 1, 0, "
                        "NULL, NULL, NULL, NULL, NULL, NULL, '%1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL) "
                        "RETURNING_VALUES :N, :I; END")
                    .arg(QDate::currentDate().addDays(10).toString("yyyy-MM-dd")));
        m_incoming = row("SELECT MAX(ID) ID FROM REGISTR WHERE HARDOC = 0").value("ID").toInt();
        QVERIFY(m_incoming > 0);
    }
    void cleanup()
    {
        if (registrationCardSlot)
            delete registrationCardSlot.data();
    }

    // Stored for approval → sent → approved by the manager → numbered by the secretary,
    // with the removal from control offered for the incoming document it answers. A user
    // of the role User is refused at each step, by the card and by the server.
    void wholeCircuit()
    {
        const int id = storeAndSend(true);
        QVERIFY(id > 0);
        QCOMPARE(state(id).value("PR_UTVERGDEN").toInt(), 0);
        QCOMPARE(state(id).value("ISPOLN").toInt(), m_logins["manager"].employee);
        QVERIFY(state(id).value("NDOC").isNull());

        const Login &outsider = m_logins["outsider"];
        {
            auto dm = loginAs(outsider);
            RegistrationCard *card = registration::openDocument(nullptr, id);
            QVERIFY(card);
            for (QAction *a : {card->m_sendForApproval, card->m_approve, card->m_reject, card->m_registerOutgoing})
                QVERIFY2(!a->isVisible(), qPrintable(a->text()));
            QVERIFY_THROWS_EXCEPTION(kv::fb::Error, registration::decideApproval(id, registration::Approved));
            QVERIFY_THROWS_EXCEPTION(kv::fb::Error, registration::numberApproved(id));
            QVERIFY_THROWS_EXCEPTION(kv::fb::Error, registration::sendForApproval(id));
        }
        const QString approve = QString("EXECUTE PROCEDURE SET_UTVERGDEN_ISXOD(%1, 1)").arg(id);
        const QString reject = QString("EXECUTE PROCEDURE SET_UTVERGDEN_ISXOD(%1, -1)").arg(id);
        const QString number = QString("EXECUTE PROCEDURE REG_ISXOD_DOC(%1, 1)").arg(id);
        for (const QString &sql : {approve, reject, number})
            QVERIFY2(serverCall(outsider, sql).contains("E_ACCESS_DENIED"), qPrintable(sql));
        QCOMPARE(state(id).value("PR_UTVERGDEN").toInt(), 0);

        // The secretary cannot number it before it is approved.
        QVERIFY(serverCall(m_logins["secretary"], number).contains("E_REG_ISXOD_STATE"));

        // Sent, its author and approver are fixed: the author's card offers neither, nor
        // its summary, and the server keeps them whatever is sent it.
        {
            auto dm = loginAs(m_logins["author"]);
            RegistrationCard *card = registration::openDocument(nullptr, id);
            QVERIFY(card);
            QVERIFY(!card->m_author->isEnabled());
            QVERIFY(!card->m_approver->isEnabled());
            QVERIFY(card->m_outgoingSummary->isReadOnly());
            delete card;
        }
        QVERIFY(serverCall(m_logins["author"],
                           QString("EXECUTE PROCEDURE EDIT_ISXOD(%1, NULL, NULL, NULL, NULL, %2, 'Ответ на запрос', NULL, "
                                   "0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, %3, NULL, NULL, NULL)")
                               .arg(id)
                               .arg(m_logins["outsider"].employee)
                               .arg(m_logins["author"].employee))
                    .contains("E_DOC_FIXED"));

        // The manager approves on the card, whatever row the list stands on.
        {
            auto dm = loginAs(m_logins["manager"]);
            RegistrationCard *card = registration::openDocument(nullptr, id);
            QVERIFY(card->m_approve->isVisible());
            QVERIFY(card->m_reject->isVisible());
            QVERIFY(!card->m_registerOutgoing->isVisible());
            dm->dsSpisok_all_post->locate("ID", m_incoming);
            ScriptedMessages msgs;
            card->m_approve->trigger();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QVERIFY(cardClosed());
        }
        QCOMPARE(state(id).value("PR_UTVERGDEN").toInt(), 1);
        QVERIFY(state(id).value("NDOC").isNull());
        QVERIFY(serverCall(outsider, number).contains("E_ACCESS_DENIED"));

        // The secretary numbers it; the removal of the answered document is offered.
        const Login &secretary = m_logins["secretary"];
        {
            auto dm = loginAs(secretary);
            const int next = dm->Curent_Ndoc(1) + 1;
            RegistrationCard *card = registration::openDocument(nullptr, id);
            QVERIFY(card->m_registerOutgoing->isVisible());
            QVERIFY(!card->m_save->isVisible());
            QVERIFY(!card->m_cancel->isVisible());
            QVERIFY(!card->m_approve->isVisible());
            QSignalSpy removal(card, &RegistrationCard::removalFromControlDue);
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Information,
                        "Регистрация исходящего документа успешна завершена! Присвоен регистрационный номер № " +
                            QString::number(next));
            // The card asks about the removal of the answered document; not now.
            msgs.expectQuestion(Messages::Answer::No, "Снять с контроля документ с рег. №=");
            card->m_registerOutgoing->trigger();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(removal.count(), 1);
            QCOMPARE(removal.first().first().toInt(), id);
            QVERIFY(cardClosed());
            QCOMPARE(state(id).value("NDOC").toInt(), next);

            // Numbering twice: refused by the card and by the server, the number stays.
            QVERIFY_THROWS_EXCEPTION(kv::fb::Error, registration::numberApproved(id));
        }
        QVERIFY(serverCall(secretary, number).contains("E_REG_ISXOD_STATE"));
        QVERIFY(serverCall(m_logins["manager"], reject).contains("E_UTVERGDEN_STATE"));
        QCOMPARE(state(id).value("PR_UTVERGDEN").toInt(), 1);
    }

    // Rejected: the state is -1, no command is offered any more, numbering is refused.
    void rejectedDocument()
    {
        const int id = storeAndSend(false);
        QVERIFY(id > 0);
        {
            auto dm = loginAs(m_logins["manager"]);
            RegistrationCard *card = registration::openDocument(nullptr, id);
            QVERIFY(card->m_reject->isVisible());
            card->m_reject->trigger();
            QVERIFY(cardClosed());
        }
        QCOMPARE(state(id).value("PR_UTVERGDEN").toInt(), -1);
        {
            auto dm = loginAs(m_logins["secretary"]);
            RegistrationCard *card = registration::openDocument(nullptr, id);
            for (QAction *a : {card->m_sendForApproval, card->m_approve, card->m_reject, card->m_registerOutgoing})
                QVERIFY2(!a->isVisible(), qPrintable(a->text()));
            QVERIFY_THROWS_EXCEPTION(kv::fb::Error, registration::numberApproved(id));
        }
        QVERIFY(serverCall(m_logins["secretary"], QString("EXECUTE PROCEDURE REG_ISXOD_DOC(%1, 1)").arg(id))
                    .contains("E_REG_ISXOD_STATE"));
        QVERIFY(state(id).value("NDOC").isNull());
    }

    // A command that fails shows the error and leaves the card open on its document, with
    // no number shown: here the document was numbered from another workstation meanwhile.
    void failureKeepsTheCard()
    {
        const int id = storeAndSend(false);
        QVERIFY(id > 0);
        QVERIFY(serverCall(m_logins["manager"], QString("EXECUTE PROCEDURE SET_UTVERGDEN_ISXOD(%1, 1)").arg(id)).isEmpty());
        auto dm = loginAs(m_logins["secretary"]);
        RegistrationCard *card = registration::openDocument(nullptr, id);
        QVERIFY(card->m_registerOutgoing->isVisible());
        QVERIFY(serverCall(m_logins["secretary"], QString("EXECUTE PROCEDURE REG_ISXOD_DOC(%1, 1)").arg(id)).isEmpty());
        const QVariant given = state(id).value("NDOC");
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "номер ему уже присвоен");
        QSignalSpy removal(card, &RegistrationCard::removalFromControlDue);
        card->m_registerOutgoing->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(registrationCardSlot);
        QCOMPARE(card->documentKey(), id);
        QVERIFY(card->m_outgoingNumber->text().isEmpty());
        QCOMPARE(removal.count(), 0);
        QCOMPARE(state(id).value("NDOC"), given);

        // Approving a document no longer awaiting approval: the same.
        msgs.clear();
        msgs.expect(Messages::Kind::Error);
        card->m_approve->trigger(); // hidden, but a stale command must not do harm
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(registrationCardSlot);
    }
};

QTEST_MAIN(TestOutgoingApproval)
#include "test_outgoing_approval.moc"
