// What an outgoing or incoming document is linked to, on the card over a real database:
// further addressees added, changed and removed through their window and dialog; the
// primary document of an incoming one chosen, stored and shown again; the control an
// outgoing document answers, where a control without a date or already removed changes
// nothing; and the addressee picker of F4.
#include "addressee_picker.h"
#include "book_combo.h"
#include "core/data_module.h"
#include "document_rows_dialog.h"
#include "extra_addressees_window.h"
#include "fb/fb_statement.h"
#include "linked_documents.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// Runs fn on the next modal window of type T once it is shown.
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

} // namespace

class TestLinkedDocuments : public QObject {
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
    int registerDocument(int kind, const QString &summary, const QDate &control = {})
    {
        registration::DocumentValues v;
        v.kind = kind;
        v.documentDate = QDate::currentDate();
        v.summary = summary;
        v.controlDate = control;
        return registration::registerDocument(v).id;
    }
    QStringList addressees(int id)
    {
        QStringList out;
        for (const registration::ExtraAddressee &a : registration::readExtraAddressees(id))
            out << a.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_ADRESAT (ID, ADR) VALUES (901, 'ООО Альфа')");
        exec("INSERT INTO SP_ADRESAT (ID, ADR) VALUES (902, 'ООО Бета')");
        exec("INSERT INTO SP_ADRESAT (ID, ADR) VALUES (903, 'ЗАО Гамма')");
        m_dm->openDatasets();
        m_dm->dsSpisok_all_post->setParam("Cnt_Grid", 500);
        m_dm->dsSpisok_all_post->open();
    }
    void cleanup()
    {
        if (registrationCardSlot)
            delete registrationCardSlot.data();
    }

    // Add, change and remove through the window's buttons and the dialog; removing asks nothing.
    void extraAddressees()
    {
        const int id = registerDocument(1, "Письмо многим");
        RegistrationCard *card = registration::openDocument(nullptr, id);
        QVERIFY(card);
        card->m_pages->setCurrentIndex(2);
        auto *window = card->findChild<ExtraAddresseesWindow *>();
        QVERIFY(window);
        window->reread();
        QVERIFY(window->m_add->isEnabled());
        QVERIFY(!window->m_remove->isEnabled());

        ScriptedMessages msgs; // nothing may be asked or said
        whenModal<ExtraAddresseeDialog>([](ExtraAddresseeDialog &d) {
            d.m_text->setPlainText("ООО Дельта\nг. Тверь");
            d.accept();
        });
        window->m_add->click();
        whenModal<ExtraAddresseeDialog>([](ExtraAddresseeDialog &d) {
            d.m_text->setPlainText("ООО Эпсилон");
            d.accept();
        });
        window->m_add->click();
        // A blank text and a cancel add nothing.
        whenModal<ExtraAddresseeDialog>([](ExtraAddresseeDialog &d) {
            d.m_text->setPlainText("   ");
            d.accept();
        });
        window->m_add->click();
        whenModal<ExtraAddresseeDialog>([](ExtraAddresseeDialog &d) {
            d.m_text->setPlainText("Не нужен");
            d.reject();
        });
        window->m_add->click();
        QCOMPARE(addressees(id), (QStringList{"ООО Дельта\nг. Тверь", "ООО Эпсилон"}));
        QCOMPARE(window->m_grid->rowCount(), 2);
        QVERIFY(card->m_approver->combo()->hasFocus() || !card->isActiveWindow());

        // Change the first row: the dialog opens with its text.
        window->m_grid->setCurrentCell(0, 0);
        QString offered;
        whenModal<ExtraAddresseeDialog>([&offered](ExtraAddresseeDialog &d) {
            offered = d.text();
            d.m_text->setPlainText("ООО Дельта-2");
            d.accept();
        });
        window->m_change->click();
        QCOMPARE(offered, QString("ООО Дельта\nг. Тверь"));
        QCOMPARE(addressees(id), (QStringList{"ООО Дельта-2", "ООО Эпсилон"}));

        // Remove the second at once.
        window->m_grid->setCurrentCell(1, 0);
        window->m_remove->click();
        QCOMPARE(addressees(id), QStringList{"ООО Дельта-2"});
        QCOMPARE(window->m_grid->rowCount(), 1);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));

        // Another document shows its own rows (none).
        const int other = registerDocument(1, "Другое письмо");
        card->loadDocument(other);
        card->m_pages->setCurrentIndex(2);
        window->reread();
        QCOMPARE(window->m_grid->rowCount(), 0);
        QVERIFY(!window->m_change->isEnabled());
    }

    // The primary document: chosen among earlier incoming documents, stored by saving, shown
    // again with its label; cleared by its button.
    void primaryDocument()
    {
        const int first = registerDocument(0, "Первичное письмо");
        const int repeat = registerDocument(0, "Повторное письмо");
        const int number = scalar(QString("SELECT NDOC FROM REGISTR WHERE ID = %1").arg(first)).toInt();
        RegistrationCard *card = registration::openDocument(nullptr, repeat);
        QVERIFY(card);
        // Only earlier incoming documents are offered.
        whenModal<registration::DocumentRowsDialog>([&](registration::DocumentRowsDialog &d) {
            QTableWidget *grid = d.m_grids.first();
            int found = -1;
            for (int r = 0; r < grid->rowCount(); ++r) {
                QVERIFY(grid->item(r, 0)->text().toInt() < repeat);
                if (grid->item(r, 0)->text().toInt() == first)
                    found = r;
            }
            QVERIFY(found >= 0);
            grid->setCurrentCell(found, 0);
            d.m_choose->click();
        });
        card->findChild<QToolButton *>("choosePrimaryDocument")->click();
        QCOMPARE(card->m_primaryDocument->text(), QString::number(first));
        const QString label = "Рег. №" + QString::number(number) + " от " + QDate::currentDate().toString("dd.MM.yyyy");
        QCOMPARE(card->m_primaryDocumentLabel->text(), label);
        ScriptedMessages msgs;
        QVERIFY(card->save());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(scalar(QString("SELECT PARENT_ID_REG FROM VXOD WHERE ID_REG = %1").arg(repeat)).toInt(), first);

        card->loadDocument(first);
        QVERIFY(card->m_primaryDocumentLabel->text().isEmpty());
        card->loadDocument(repeat);
        QCOMPARE(card->m_primaryDocumentLabel->text(), label);
        card->findChild<QToolButton *>("clearPrimaryDocument")->click();
        QVERIFY(card->m_primaryDocument->text().isEmpty());
        QVERIFY(card->m_primaryDocumentLabel->text().isEmpty());
        QVERIFY(card->save());
        QVERIFY(scalar(QString("SELECT PARENT_ID_REG FROM VXOD WHERE ID_REG = %1").arg(repeat)).isNull());
    }

    // The answered control: a valid main or intermediate control fills the card; a row
    // without a control date, or one already removed, changes nothing.
    void answeredControl_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("due");
        QTest::addColumn<QVariant>("removed");
        QTest::addColumn<bool>("taken");
        const QVariant day(QDate(2026, 12, 28)), none;
        QTest::newRow("main control") << 0 << day << none << true;
        QTest::newRow("intermediate control") << 1 << day << none << true;
        QTest::newRow("no control date") << 0 << none << none << false;
        QTest::newRow("already removed") << 0 << day << QVariant(QDate(2026, 12, 1)) << false;
        QTest::newRow("intermediate, removed") << 1 << day << QVariant(QDate(2026, 12, 1)) << false;
    }
    void answeredControl()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, due);
        QFETCH(QVariant, removed);
        QFETCH(bool, taken);
        RegistrationCard *card = registration::newDocument(nullptr);
        // What the card showed before: an earlier choice.
        QVERIFY(registration::applyControlChoice(card, {41, "17", 0, 41, QDate(2026, 11, 30), {}}));
        const QString info = card->m_controlInfo->text();
        QCOMPARE(info, QString("Основной контроль (30.11.2026)"));
        const bool result = registration::applyControlChoice(card, {55, "23", kind, kind == 0 ? 55 : 7, due, removed});
        QCOMPARE(result, taken);
        if (taken) {
            QCOMPARE(card->m_linkedIncomingNumber->text(), QString("23"));
            QCOMPARE(card->m_controlKind.toInt(), kind);
            QCOMPARE(card->m_controlKey.toInt(), kind == 0 ? 55 : 7);
            QCOMPARE(card->m_linkedIncoming.toInt(), 55);
            QCOMPARE(card->m_controlInfo->text(),
                     QString(kind == 0 ? "Основной контроль (28.12.2026)" : "Дополнительный контроль (28.12.2026)"));
            QCOMPARE(card->m_executionState->text(), QString("не исполнен!"));
        } else {
            QCOMPARE(card->m_controlInfo->text(), info);
            QCOMPARE(card->m_linkedIncomingNumber->text(), QString("17"));
            QCOMPARE(card->m_linkedIncoming.toInt(), 41);
        }
    }

    // The chooser offers open controls of both kinds; the choice is stored with the
    // outgoing document.
    void chooseControlOnCard()
    {
        const int incoming = registerDocument(0, "Запрос с контролем", QDate::currentDate().addDays(5));
        const int number = scalar(QString("SELECT NDOC FROM REGISTR WHERE ID = %1").arg(incoming)).toInt();
        const int outgoing = registerDocument(1, "Ответ");
        RegistrationCard *card = registration::openDocument(nullptr, outgoing);
        whenModal<registration::DocumentRowsDialog>([&](registration::DocumentRowsDialog &d) {
            QCOMPARE(d.m_grids.size(), 2);
            QTableWidget *grid = d.m_grids.first();
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 0)->text().toInt() == number)
                    grid->setCurrentCell(r, 0);
            d.m_choose->click();
        });
        card->findChild<QToolButton *>("chooseAnsweredControl")->click();
        QCOMPARE(card->m_linkedIncomingNumber->text(), QString::number(number));
        QCOMPARE(card->m_controlKind.toInt(), 0);
        QCOMPARE(card->m_controlKey.toInt(), incoming);
        QCOMPARE(card->m_executionState->text(), QString("не исполнен!"));
        ScriptedMessages msgs;
        // Saving the answer offers the removal of the answered document; not now.
        msgs.expectQuestion(Messages::Answer::No, "Снять с контроля документ с рег. №=");
        QVERIFY(card->save());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(scalar(QString("SELECT ID_SN_KONTROL FROM ISXOD WHERE ID_REG = %1").arg(outgoing)).toInt(), incoming);
        QCOMPARE(scalar(QString("SELECT VID_KONTROL_VXOD FROM ISXOD WHERE ID_REG = %1").arg(outgoing)).toInt(), 0);
    }

    // F4's picker: the addressee goes to the page shown; on the first page nowhere.
    void addresseePicker()
    {
        RegistrationCard *card = registration::newDocument(nullptr);
        AddresseePicker picker(card);
        QCOMPARE(picker.m_grid->rowCount(), 3);
        QCOMPARE(picker.currentAddressee(), QString("ЗАО Гамма")); // the first row, by name
        picker.m_grid->setCurrentCell(1, 0);
        QCOMPARE(picker.currentAddressee(), QString("ООО Альфа"));

        card->m_pages->setCurrentIndex(0);
        registration::putAddressee(card, "ООО Альфа");
        QVERIFY(card->m_addressee->text().isEmpty());
        QVERIFY(card->m_recipient->text().isEmpty());
        card->m_pages->setTabVisible(1, true);
        card->m_pages->setCurrentIndex(1);
        registration::putAddressee(card, "ООО Альфа");
        QCOMPARE(card->m_addressee->text(), QString("ООО Альфа"));
        card->m_pages->setTabVisible(2, true);
        card->m_pages->setCurrentIndex(2);
        whenModal<AddresseePicker>([](AddresseePicker &p) {
            p.m_grid->setCurrentCell(2, 0);
            p.accept();
        });
        registration::pickAddressee(card, card->m_recipient);
        QCOMPARE(card->m_recipient->text(), QString("ООО Бета"));
        QCOMPARE(card->m_addressee->text(), QString("ООО Альфа"));
    }
};

QTEST_MAIN(TestLinkedDocuments)
#include "test_linked_documents.moc"
