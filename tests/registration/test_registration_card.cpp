// The registration card on a real database, driven offscreen as a user would: new
// documents registered with the number read back, stored ones opened by key, changed
// and saved with the movement and resolution entries the change implies, the card
// keeping its own document whatever the list does, the failures that stop a save,
// the counters and the general card index that opens the card.
#include "book_combo.h"
#include "card_index.h"
#include "core/data_module.h"
#include "counter_dialog.h"
#include "data_grid.h"
#include "date_edit.h"
#include "fb/fb_statement.h"
#include "main_window.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using kv::data::Dataset;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

const QString kAuthorA = "Аксёнова Ольга";
const QString kAuthorB = "Борисов Иван";

template <class T>
void whenModal(std::function<void(T &)> fn)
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

// Waits until the card of the slot is gone.
bool cardClosed()
{
    for (int i = 0; i < 50 && registrationCardSlot; ++i)
        QTest::qWait(10);
    return !registrationCardSlot;
}

struct MoveCounts {
    int registered = 0, control = 0, responsible = 0, resolution = 0, history = 0;
    bool operator==(const MoveCounts &) const = default;
};

} // namespace

namespace QTest {
template <>
char *toString(const MoveCounts &c)
{
    return qstrdup(QString("8:%1 11:%2 1:%3 9:%4 history:%5")
                       .arg(c.registered).arg(c.control).arg(c.responsible).arg(c.resolution).arg(c.history)
                       .toUtf8());
}
} // namespace QTest

Q_DECLARE_METATYPE(MoveCounts)

class TestRegistrationCard : public QObject {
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
    QVariant scalar(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        const QVariant v = s.fetch() ? s.value(0) : QVariant();
        s.close();
        m_dm->readTr().commit();
        return v;
    }
    int count(const QString &table, const QString &where = "1=1")
    {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).toInt();
    }
    MoveCounts moves(int idReg)
    {
        const QString vx = QString("ID_VXOD = (SELECT ID FROM VXOD WHERE ID_REG = %1)").arg(idReg);
        MoveCounts c;
        c.registered = count("MOVE_VXOD", vx + " AND ID_ST_DOC = 8");
        c.control = count("MOVE_VXOD", vx + " AND ID_ST_DOC = 11");
        c.responsible = count("MOVE_VXOD", vx + " AND ID_ST_DOC = 1");
        c.resolution = count("MOVE_VXOD", vx + " AND ID_ST_DOC = 9");
        c.history = count("RESOLUCY_HISTORY", vx);
        return c;
    }
    static MoveCounts minus(const MoveCounts &a, const MoveCounts &b)
    {
        return {a.registered - b.registered, a.control - b.control, a.responsible - b.responsible,
                a.resolution - b.resolution, a.history - b.history};
    }

    // A new card with the first page filled for an incoming (0) or outgoing (1) document.
    RegistrationCard *newCard(int kind)
    {
        RegistrationCard *card = registration::newDocument(nullptr);
        card->m_correspondenceKind->setText("Почта");
        card->m_documentClass->setCurrentIndex(kind);
        card->m_documentKind->setText("Письмо");
        return card;
    }

    // Registers an incoming document through "Далее..." and leaves the card on it.
    int registerIncoming(RegistrationCard *card, const QString &author, const QString &resolution,
                         const QDate &control)
    {
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Присвоен регистрационный номер № ");
        card->m_goOn->click();
        if (!msgs.clean())
            qWarning() << msgs.report();
        card->m_summary->setText("Исходный документ");
        card->m_resolutionAuthor->setText(author);
        card->m_resolution->setText(resolution);
        card->m_controlDate->setValue(control);
        ScriptedMessages none;
        card->save();
        if (!none.clean())
            qWarning() << none.report();
        return card->documentKey();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO VID_POST (ID, NAIM) VALUES (901, 'Почта')");
        exec("INSERT INTO VID_POST (ID, NAIM) VALUES (902, 'Почта России')");
        exec("INSERT INTO VID_DOC (ID, NAIM) VALUES (901, 'Письмо')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (12, 'Аксёнова', 'Ольга')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (15, 'Борисов', 'Иван')");
        m_dm->openDatasets();
        m_dm->userEmployeeId = 12;
        m_dm->dsSpisok_all_post->setParam("Cnt_Grid", 500);
        m_dm->dsSpisok_all_post->open();
    }
    void cleanup()
    {
        if (registrationCardSlot)
            delete registrationCardSlot.data();
    }

    // A new incoming document saved from the first page: its number and one movement entry.
    void newIncomingFromFirstPage()
    {
        const int next = m_dm->Curent_Ndoc(0) + 1;
        RegistrationCard *card = newCard(0);
        QVERIFY(card->m_inserted);
        QCOMPARE(card->m_passedForResolution->value(), QDate::currentDate());
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information,
                    "Регистрация входящего документа успешна завершена! Присвоен регистрационный номер № " +
                        QString::number(next));
        card->m_save->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(cardClosed());
        const int id = scalar(QString("SELECT ID FROM REGISTR WHERE HARDOC = 0 AND NDOC = %1").arg(next)).toInt();
        QVERIFY(id > 0);
        QCOMPARE(scalar(QString("SELECT VID_POST FROM REGISTR WHERE ID = %1").arg(id)).toInt(), 901); // whole name first
        QCOMPARE(moves(id), (MoveCounts{1, 0, 0, 0, 0}));
        QCOMPARE(count("MOVE_VXOD", QString("ID_VXOD = (SELECT ID FROM VXOD WHERE ID_REG = %1) AND ID_SP_ISPOLN = 12 "
                                            "AND DAT_PER = CURRENT_DATE").arg(id)),
                 1);
        QCOMPARE(scalar(QString("SELECT DAT_POL FROM VXOD WHERE ID_REG = %1").arg(id)).toDate(), QDate::currentDate());
        // The list stands on the new document.
        QCOMPARE(m_dm->dsSpisok_all_post->fieldValue("ID").toInt(), id);
    }

    // "Далее..." registers, the card goes on with the stored document; a change is saved
    // and read back by a new card.
    void goOnChangeAndReopen()
    {
        RegistrationCard *card = newCard(0);
        card->m_senderNumber->setText("должен пропасть");
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Присвоен регистрационный номер № ");
        card->m_goOn->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        const int id = card->documentKey();
        QVERIFY(id > 0);
        QVERIFY(card->m_edited && !card->m_inserted);
        QCOMPARE(card->m_pages->currentIndex(), 1);
        QVERIFY(!card->m_goOn->isEnabled());
        QVERIFY(!card->m_documentClass->isEnabled());
        QCOMPARE(card->m_incomingNumber->text(), scalar(QString("SELECT NDOC FROM REGISTR WHERE ID = %1").arg(id)).toString());
        card->m_summary->setText("О поставке бумаги");
        card->m_senderNumber->setText("15-к");
        card->m_incomingNote->setPlainText("Примечание");
        ScriptedMessages none;
        card->m_save->trigger();
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QVERIFY(cardClosed());
        QCOMPARE(scalar(QString("SELECT SODERG FROM REGISTR WHERE ID = %1").arg(id)).toString(), QString("О поставке бумаги"));
        RegistrationCard *again = registration::openDocument(nullptr, id);
        QVERIFY(again);
        QCOMPARE(again->documentKey(), id);
        QCOMPARE(again->m_summary->text(), QString("О поставке бумаги"));
        QCOMPARE(again->m_senderNumber->text(), QString("15-к"));
        QCOMPARE(again->m_incomingNote->toPlainText(), QString("Примечание"));
        QCOMPARE(again->m_correspondenceKind->text(), QString("Почта"));
        QVERIFY(again->m_pages->isTabVisible(1));
        QVERIFY(!again->m_pages->isTabVisible(2));
    }

    void changeDetection_data()
    {
        QTest::addColumn<QString>("storedResolution");
        QTest::addColumn<QString>("change");
        QTest::addColumn<MoveCounts>("written");
        QTest::newRow("control date only") << "" << "control" << MoveCounts{0, 1, 0, 0, 0};
        QTest::newRow("same control date again") << "" << "none" << MoveCounts{0, 0, 0, 0, 0};
        QTest::newRow("resolution date") << "Исполнить" << "resolutionDate" << MoveCounts{0, 0, 0, 1, 1};
        QTest::newRow("author with stored resolution") << "Исполнить" << "author" << MoveCounts{0, 0, 1, 1, 1};
        QTest::newRow("author without resolution") << "" << "author" << MoveCounts{0, 0, 1, 0, 0};
    }
    void changeDetection()
    {
        QFETCH(QString, storedResolution);
        QFETCH(QString, change);
        QFETCH(MoveCounts, written);
        const QDate control = QDate::currentDate().addDays(10);
        const int id = registerIncoming(newCard(0), kAuthorA, storedResolution, control);
        QVERIFY(id > 0);
        delete registrationCardSlot.data();
        const MoveCounts before = moves(id);
        RegistrationCard *card = registration::openDocument(nullptr, id);
        QCOMPARE(card->m_controlDate->value(), control);
        QCOMPARE(card->m_resolutionAuthor->text(), kAuthorA);
        if (change == "control")
            card->m_controlDate->setValue(control.addDays(5));
        else if (change == "resolutionDate")
            card->m_resolutionDate->setValue(QDate::currentDate().addDays(-1));
        else if (change == "author")
            card->m_resolutionAuthor->setText(kAuthorB);
        ScriptedMessages none;
        QVERIFY(card->save());
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QCOMPARE(minus(moves(id), before), written);
    }

    // The card keeps its document: the list moving elsewhere changes nothing it saves;
    // the record navigator reloads it whole; a vanished document cannot be saved.
    void keepsItsDocument()
    {
        const int a = registerIncoming(newCard(0), kAuthorA, "", {});
        delete registrationCardSlot.data();
        RegistrationCard *out = newCard(1);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Регистрация исходящего документа успешна завершена! Присвоен регистрационный номер № ");
        out->m_goOn->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        const int b = out->documentKey();
        out->m_outgoingSummary->setText("Ответ");
        QVERIFY(out->save());
        delete registrationCardSlot.data();

        RegistrationCard *card = registration::openDocument(nullptr, a);
        QVERIFY(m_dm->dsSpisok_all_post->locate("ID", b)); // the list moves on
        card->m_summary->setText("Изменено в карточке");
        QVERIFY(card->save());
        QCOMPARE(scalar(QString("SELECT SODERG FROM REGISTR WHERE ID = %1").arg(a)).toString(), QString("Изменено в карточке"));
        QCOMPARE(scalar(QString("SELECT SODERG FROM REGISTR WHERE ID = %1").arg(b)).toString(), QString("Ответ"));

        // Following the list to the outgoing document: nothing of the incoming one stays.
        card->m_senderNumber->setText("старое");
        card->followDocument(b);
        QCOMPARE(card->documentKey(), b);
        QCOMPARE(card->m_documentClass->currentIndex(), 1);
        QVERIFY(card->m_senderNumber->text().isEmpty());
        QVERIFY(card->m_summary->text().isEmpty());
        QCOMPARE(card->m_outgoingSummary->text(), QString("Ответ"));
        QVERIFY(card->m_pages->isTabVisible(2) && !card->m_pages->isTabVisible(1));

        // A key that no longer exists empties the card and disables saving.
        card->followDocument(999999);
        QCOMPARE(card->documentKey(), 0);
        QVERIFY(!card->m_save->isEnabled());
        QVERIFY(card->m_outgoingSummary->text().isEmpty());
    }

    // A reused card starts a new document empty.
    void newDocumentInReusedCard()
    {
        const int a = registerIncoming(newCard(0), kAuthorA, "Исполнить", QDate::currentDate().addDays(3));
        RegistrationCard *card = registrationCardSlot.data();
        card->m_incomingCaseNumber->setText("01-05");
        card->m_primaryDocument->setText("1");
        QVERIFY(card->save());
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, "Окно регистрации нового документа уже открыто!");
        QCOMPARE(registration::newDocument(nullptr), card);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(card->m_inserted && !card->m_edited);
        QCOMPARE(card->documentKey(), 0);
        for (QLineEdit *e : {card->m_senderNumber, card->m_summary, card->m_incomingCaseNumber, card->m_resolution,
                             card->m_incomingNumber, card->m_primaryDocument, card->m_addressee})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->text()));
        QVERIFY(card->m_controlDate->isEmpty());
        QVERIFY(card->m_resolutionAuthor->text().isEmpty());
        QVERIFY(card->m_correspondenceKind->text().isEmpty());
        QCOMPARE(card->m_documentDate->value(), QDate::currentDate());
        // Registering from here makes a second document and leaves the first alone.
        card->m_correspondenceKind->setText("Почта");
        card->m_documentClass->setCurrentIndex(0);
        ScriptedMessages reg;
        reg.expect(Messages::Kind::Information, "Присвоен регистрационный номер");
        QVERIFY(card->save());
        QVERIFY(card->documentKey() != a);
        QCOMPARE(scalar(QString("SELECT N_DELO FROM REGISTR WHERE ID = %1").arg(card->documentKey())), QVariant());
        QCOMPARE(scalar(QString("SELECT N_DELO FROM REGISTR WHERE ID = %1").arg(a)).toString(), QString("01-05"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored"); // the save went on
        QTest::newRow("name not found") << "name" << 0 << "Внимание! Выбранный вид документа не найден!" << true;
        QTest::newRow("malformed price") << "price" << 1 << "не является правильной ценой" << false;
        QTest::newRow("text outside the code page") << "codepage" << 0 << "WIN1251" << false;
        QTest::newRow("note longer than its column") << "long" << 1 << "длиннее 2048" << false;
    }
    void failures()
    {
        QFETCH(QString, failure);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        const int before = count("REGISTR");
        RegistrationCard *card = newCard(kind);
        ScriptedMessages msgs;
        if (failure == "name") {
            card->m_documentKind->setText("Такого вида нет");
            msgs.expect(Messages::Kind::Warning, message);
            msgs.expect(Messages::Kind::Information, "Присвоен регистрационный номер");
        } else {
            if (failure == "price")
                card->m_envelopePrice->setText("1,2,3");
            else if (failure == "codepage")
                card->m_summary->setText("Договор 合同");
            else
                card->m_outgoingNote->setPlainText(QString(2049, u'я'));
            msgs.expect(Messages::Kind::Error, message);
        }
        card->m_save->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(count("REGISTR"), before + (stored ? 1 : 0));
        if (stored) {
            QVERIFY(cardClosed());
            QCOMPARE(scalar("SELECT VID_DOC FROM REGISTR ORDER BY ID DESC ROWS 1"), QVariant());
        } else {
            QVERIFY(registrationCardSlot);
            QVERIFY(card->m_inserted);
        }
    }

    // A server error keeps the card open with its flags.
    void serverErrorKeepsCard()
    {
        const int id = registerIncoming(newCard(0), kAuthorA, "", {});
        RegistrationCard *card = registrationCardSlot.data();
        exec(QString("DELETE FROM REGISTR WHERE ID = %1").arg(id));
        card->m_summary->setText("после удаления");
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "Документ не найден в базе данных");
        card->m_save->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QTest::qWait(20);
        QVERIFY(registrationCardSlot);
        QVERIFY(card->m_edited && !card->m_inserted);
        QCOMPARE(card->documentKey(), id);
        QVERIFY(!m_dm->updateTransaction.isActive());
    }

    // An outgoing document: its own counter, prices and people stored and shown again.
    void outgoingDocument()
    {
        const int incoming = m_dm->Curent_Ndoc(0);
        const int next = m_dm->Curent_Ndoc(1) + 1;
        RegistrationCard *card = newCard(1);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Присвоен регистрационный номер № " + QString::number(next));
        card->m_goOn->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(m_dm->Curent_Ndoc(0), incoming);
        QCOMPARE(card->m_pages->currentIndex(), 2);
        const int id = card->documentKey();
        card->m_approver->setText(kAuthorB);
        card->m_author->setText(kAuthorA);
        card->m_envelopePrice->setText("12,5");
        card->m_recipient->setText("ООО Альфа");
        ScriptedMessages none;
        QVERIFY(card->save());
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QCOMPARE(scalar(QString("SELECT ISPOLN FROM REGISTR WHERE ID = %1").arg(id)).toInt(), 15);
        QCOMPARE(scalar(QString("SELECT ID_ISPOLN FROM ISXOD WHERE ID_REG = %1").arg(id)).toInt(), 12);
        QCOMPARE(scalar(QString("SELECT CENA_KONV FROM ISXOD WHERE ID_REG = %1").arg(id)).toDouble(), 12.5);
        delete card;
        card = registration::openDocument(nullptr, id);
        QCOMPARE(card->m_envelopePrice->text(), QString("12,5"));
        QCOMPARE(card->m_approver->text(), kAuthorB);
        QCOMPARE(card->m_outgoingNumber->text(), QString::number(next));
    }

    // Setting a counter: the administrator's, in the update transaction.
    void counters()
    {
        m_dm->roleName = "Secretar";
        m_dm->userName = "SECR";
        {
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Warning, "только администратор");
            registration::editRegistrationCounter(0, nullptr);
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
        m_dm->roleName = "Admin";
        const int outgoing = m_dm->Curent_Ndoc(1);
        whenModal<RegistrationCounterDialog>([](RegistrationCounterDialog &d) {
            QCOMPARE(d.windowTitle(), QString("Входящие документы"));
            d.m_number->setValue(700);
            d.accept();
        });
        ScriptedMessages none;
        registration::editRegistrationCounter(0, nullptr);
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QCOMPARE(m_dm->Curent_Ndoc(0), 700);
        QCOMPARE(m_dm->Curent_Ndoc(1), outgoing);
        RegistrationCard *card = newCard(0);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Присвоен регистрационный номер № 701");
        QVERIFY(card->save());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        m_dm->roleName = "SYSDBA";
        m_dm->userName = "SYSDBA";
    }

    // The same sender's number and date found again: asked, then listed.
    void duplicates()
    {
        const QDate sent(2026, 3, 4);
        for (int i = 0; i < 2; ++i) {
            RegistrationCard *card = newCard(0);
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Information, "Присвоен регистрационный номер");
            card->m_goOn->click();
            card->m_senderNumber->setText("77/1");
            card->m_senderDate->setValue(sent);
            QVERIFY(card->save());
            delete card;
        }
        RegistrationCard *card = newCard(0);
        card->m_senderNumber->setText("77/1");
        card->m_senderDate->setValue(sent);
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::Yes, "Внимание! Найдены документы с данными исходящим номером и датой создания.");
        int rows = -1;
        whenModal<QDialog>([&rows](QDialog &d) {
            if (auto *t = d.findChild<QTableWidget *>())
                rows = t->rowCount();
            d.reject();
        });
        card->m_findDuplicates->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(rows, 2);
    }

    // The general card index: Insert, Enter and the popup by the row.
    void cardIndex()
    {
        MainWindow frame;
        frame.show();
        ListWindow *w = frame.openCardIndex();
        auto *index = qobject_cast<CardIndex *>(w);
        QVERIFY(index);
        Dataset *ds = index->dataset();
        QVERIFY(ds->isActive() && !ds->isEmpty());
        QTableView *view = index->m_grid->view();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Insert);
        QVERIFY(registrationCardSlot);
        QVERIFY(registrationCardSlot->m_inserted);
        delete registrationCardSlot.data();

        const int out = scalar("SELECT MAX(ID) FROM REGISTR WHERE HARDOC = 1").toInt();
        const int in = scalar("SELECT MAX(ID) FROM REGISTR WHERE HARDOC = 0").toInt();
        QVERIFY(ds->locate("ID", in));
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(registrationCardSlot);
        QCOMPARE(registrationCardSlot->documentKey(), in);
        QVERIFY(registrationCardSlot->m_printForms->isVisible() || !registrationCardSlot->isVisible());

        // The record navigator brings the card along to another document.
        QVERIFY(ds->locate("ID", out));
        const int row = ds->currentRow();
        QVERIFY(ds->setCurrentRow(row > 0 ? row - 1 : row + 1));
        index->m_next->trigger();
        if (row > 0)
            QCOMPARE(registrationCardSlot->documentKey(), out);
        delete registrationCardSlot.data();

        QVERIFY(ds->locate("ID", out));
        index->updateCommands();
        QVERIFY(!index->m_movement->isEnabled());
        QVERIFY(!index->m_executors->isEnabled());
        QVERIFY(!index->m_cancelRemoval->isEnabled());
        QVERIFY(ds->locate("ID", in));
        index->updateCommands();
        QVERIFY(index->m_movement->isEnabled());
        QVERIFY(index->m_executors->isEnabled());
        QVERIFY(!index->m_cancelRemoval->isEnabled());

        // Removed from control: the card shows it, the index offers only the cancelling.
        exec(QString("UPDATE VXOD SET DAT_ISPOLN = CURRENT_DATE, DAT_SN_KONTR = CURRENT_DATE WHERE ID_REG = %1").arg(in));
        RegistrationCard *card = registration::openDocument(nullptr, in);
        QVERIFY(!card->m_cancelRemoval->isHidden());
        QVERIFY(!card->m_controlDate->isEnabled());
        delete card;
        index->updateCommands();
        QVERIFY(index->m_cancelRemoval->isEnabled());
        QVERIFY(!index->m_executors->isEnabled());
        QVERIFY(!index->m_intermediateControl->isEnabled());
        const MoveCounts before = moves(in);
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::Yes, QString("Отменить снятие с контроля выбранный документ (ID=%1)").arg(in));
        msgs.expect(Messages::Kind::Information, "Снятие с контроля документа отменено!");
        index->m_cancelRemoval->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(scalar(QString("SELECT DAT_SN_KONTR FROM VXOD WHERE ID_REG = %1").arg(in)), QVariant());
        QCOMPARE(count("MOVE_VXOD", QString("ID_VXOD = (SELECT ID FROM VXOD WHERE ID_REG = %1) AND ID_ST_DOC = 7").arg(in)), 1);
        QCOMPARE(moves(in), before);
    }
};

QTEST_MAIN(TestRegistrationCard)
#include "test_registration_card.moc"
