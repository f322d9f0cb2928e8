// What an outgoing or incoming document is linked to, on the card over a real database:
// further addressees added, changed and removed through their window and dialog; the
// primary document of an incoming one chosen in the list of incoming documents with their
// states, stored and shown again; the control an outgoing document answers, chosen in the
// list of incoming documents under control, where a control without a date or already
// removed changes nothing; the control dates shown for both; and the addressee picker of F4.
#include "addressee_picker.h"
#include "book_combo.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "deadlines_list.h"
#include "embedded_detail.h"
#include "extra_addressees_window.h"
#include "fb/fb_statement.h"
#include "incoming_list.h"
#include "incoming_state_list.h"
#include "linked_documents.h"
#include "list_context.h"
#include "navigator/query_navigator.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using kv::data::Dataset;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// The keys of a list's rows, in order.
QList<int> keys(Dataset *ds, const QString &field = QStringLiteral("ID"))
{
    QList<int> out;
    for (int r = 0; ds && ds->isActive() && r < ds->recordCount(); ++r)
        out << ds->value(r, field).toInt();
    return out;
}

// Closes a modal list when the checks on it fail, so that the test goes on.
auto closeOnFailure(QDialog &w)
{
    return qScopeGuard([&w] {
        if (w.isVisible())
            w.done(QDialog::Rejected);
    });
}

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
        const int id = registration::registerDocument(v).id;
        // The movement an incoming registration writes ("registered", 8), as the card does.
        if (kind == 0)
            registration::writeRegistrationEntries(id, v, 0, [](const QString &) {});
        return id;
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
        // What the main window gives the lists' navigators: the row limit.
        static const QueryParameters rowLimit{{"Cnt_Grid", 500}};
        listContext().parameterSets[0] = &rowLimit;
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

    // The primary document: chosen in the list of incoming documents with their states,
    // which offers only documents registered earlier (state 8) in short columns; stored by
    // saving, shown again with its label, its control dates looked up; cleared by its button.
    void primaryDocument()
    {
        const int first = registerDocument(0, "Первичное письмо");
        // An incoming row without the registration state is not offered.
        const int unregistered = scalar("SELECT GEN_ID(GEN_REGISTR_ID, 1) FROM RDB$DATABASE").toInt();
        exec(QString("INSERT INTO REGISTR (ID, HARDOC, NDOC, SODERG) VALUES (%1, 0, 900, 'Без состояния')").arg(unregistered));
        exec(QString("INSERT INTO VXOD (ID_REG) VALUES (%1)").arg(unregistered));
        const int repeat = registerDocument(0, "Повторное письмо");
        const int later = registerDocument(0, "Позднее письмо");
        const int number = scalar(QString("SELECT NDOC FROM REGISTR WHERE ID = %1").arg(first)).toInt();
        RegistrationCard *card = registration::openDocument(nullptr, repeat);
        QVERIFY(card);
        ScriptedMessages msgs; // nothing may be asked or said
        QStringList shownFields;
        QList<int> offered;
        whenModal<IncomingStateList>([&](IncomingStateList &list) {
            const auto guard = closeOnFailure(list);
            QCOMPARE(incomingStateListSlot.data(), &list);
            QVERIFY(list.m_choose->isVisible() && list.m_choose->isEnabled());
            Dataset *rows = list.dataset();
            offered = keys(rows);
            for (int c = 0; c < list.m_grid->columnCount(); ++c)
                if (list.m_grid->isColumnVisible(c))
                    shownFields << rows->field(list.m_grid->fieldOfColumn(c)).name;
            QVERIFY(rows->locate("ID", first));
            list.m_choose->trigger();
        });
        card->findChild<QToolButton *>("choosePrimaryDocument")->click();
        QVERIFY(!incomingStateListSlot);
        QVERIFY(offered.contains(first));
        QVERIFY(!offered.contains(unregistered));
        QVERIFY(!offered.contains(repeat) && !offered.contains(later));
        for (int id : offered)
            QVERIFY(id < repeat);
        QCOMPARE(QSet<int>(offered.begin(), offered.end()).size(), offered.size()); // one row a document
        shownFields.sort();
        // The key ID is not shown to the clerk (the grid hides keys until asked).
        QCOMPARE(shownFields, (QStringList{"DAT_DOC", "DAT_ISX", "NAIM_ADRESAT", "NDOC", "N_ISX", "SODERG"}));
        QCOMPARE(card->m_primaryDocument->text(), QString::number(first));
        const QString label = "Рег. №" + QString::number(number) + " от " + QDate::currentDate().toString("dd.MM.yyyy");
        QCOMPARE(card->m_primaryDocumentLabel->text(), label);
        QVERIFY(card->save());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(scalar(QString("SELECT PARENT_ID_REG FROM VXOD WHERE ID_REG = %1").arg(repeat)).toInt(), first);

        // Closing the list without "Выбрать" keeps the choice.
        whenModal<IncomingStateList>([](IncomingStateList &list) { list.reject(); });
        card->findChild<QToolButton *>("choosePrimaryDocument")->click();
        QCOMPARE(card->m_primaryDocument->text(), QString::number(first));

        // The control dates of the primary document, "Выбрать" enabled.
        exec(QString("INSERT INTO KONTROL (ID_REG, DAT_KONTROL) VALUES (%1, CURRENT_DATE + 3)").arg(first));
        QList<int> dates;
        bool chooseEnabled = false;
        whenModal<DeadlinesList>([&](DeadlinesList &list) {
            const auto guard = closeOnFailure(list);
            chooseEnabled = list.m_choose->isEnabled();
            dates = keys(list.dataset());
            list.m_choose->trigger();
        });
        card->findChild<QToolButton *>("showPrimaryDocument")->click();
        QVERIFY(chooseEnabled);
        QCOMPARE(dates, QList<int>{first});
        QVERIFY(!deadlinesListSlot);
        // That list already open: a warning, nothing opened.
        deadlinesListSlot = new DeadlinesList(nullptr, false);
        msgs.expect(Messages::Kind::Warning, "Ошибка открытия окна! (уже открыто)");
        card->findChild<QToolButton *>("showPrimaryDocument")->click();
        delete deadlinesListSlot.data();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));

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

    // The list of incoming documents under control, its navigator shown with the documents
    // under control and not removed: "Выбрать" in the list's grid takes the main control,
    // in the grid of intermediate dates under the row that date's open control; a row
    // without a control date, or one whose grid shows it removed, changes nothing. The list
    // closes in every case; a main control is stored with the outgoing document and its
    // control dates are shown.
    void chooseControlOnCard_data()
    {
        QTest::addColumn<QString>("document"); // "controlled", "uncontrolled", "removed"
        QTest::addColumn<bool>("intermediate");
        QTest::addColumn<bool>("removedDate");   // the intermediate date chosen is removed
        QTest::addColumn<bool>("taken");
        QTest::newRow("main control") << "controlled" << false << false << true;
        QTest::newRow("intermediate control") << "controlled" << true << false << true;
        QTest::newRow("intermediate, removed") << "controlled" << true << true << false;
        QTest::newRow("no control date") << "uncontrolled" << false << false << false;
        QTest::newRow("main, removed") << "removed" << false << false << false;
    }
    void chooseControlOnCard()
    {
        QFETCH(QString, document);
        QFETCH(bool, intermediate);
        QFETCH(bool, removedDate);
        QFETCH(bool, taken);
        const QDate due = QDate::currentDate().addDays(5);
        const int incoming = registerDocument(0, "Запрос " + document, document == "uncontrolled" ? QDate() : due);
        if (document == "removed")
            exec(QString("UPDATE VXOD SET DAT_SN_KONTR = CURRENT_DATE WHERE ID_REG = %1").arg(incoming));
        const QDate openDate = QDate::currentDate().addDays(2), removedOn = QDate::currentDate().addDays(3);
        exec(QString("INSERT INTO KONTROL (ID_REG, DAT_KONTROL) VALUES (%1, '%2')").arg(incoming).arg(openDate.toString(Qt::ISODate)));
        exec(QString("INSERT INTO KONTROL (ID_REG, DAT_KONTROL, DAT_SN_KONTROL) VALUES (%1, '%2', CURRENT_DATE)")
                 .arg(incoming).arg(removedOn.toString(Qt::ISODate)));
        const int openControl =
            scalar(QString("SELECT ID FROM KONTROL WHERE ID_REG = %1 AND DAT_SN_KONTROL IS NULL").arg(incoming)).toInt();
        const int number = scalar(QString("SELECT NDOC FROM REGISTR WHERE ID = %1").arg(incoming)).toInt();
        const int outgoing = registerDocument(1, "Ответ");
        RegistrationCard *card = registration::openDocument(nullptr, outgoing);
        QVERIFY(card);
        // What the card showed before: an earlier choice.
        QVERIFY(registration::applyControlChoice(card, {41, "17", 0, 41, QDate(2026, 11, 30), {}}));

        ScriptedMessages msgs;
        bool offeredOpenOnly = false, closed = false;
        whenModal<IncomingList>([&](IncomingList &list) {
            const auto guard = closeOnFailure(list);
            QCOMPARE(incomingListSlot.data(), &list);
            QueryNavigator *nav = list.m_navigator;
            QVERIFY(nav && nav->isVisible());
            QVERIFY(list.m_choose->isEnabled());
            kv::nav::ConditionGrid *conditions = nav->conditionGrid();
            const int dateRow = nav->propQuery().indexOfExpression("DAT_ISPOLN");
            const int removalRow = nav->propQuery().indexOfExpression("DAT_SN_KONTR");
            QCOMPARE(dateRow, 22); // the rows 23 and 24 of the list's settings
            QCOMPARE(removalRow, 23);
            QCOMPARE(conditions->cell(dateRow, kv::nav::colWhere), QString("не пусто"));
            QCOMPARE(conditions->cell(removalRow, kv::nav::colWhere), QString("пусто"));
            nav->m_runQuery->trigger();
            QVERIFY(!nav->isVisible());
            offeredOpenOnly = keys(list.dataset()).contains(incoming) == (document == "controlled");
            // The user widens the conditions to reach the other rows.
            conditions->setCondition(dateRow, QString(), QString());
            conditions->setCondition(removalRow, QString(), QString());
            nav->runQuery();
            QVERIFY(list.dataset()->locate("ID", incoming));
            // The dates under the row follow it without taking the focus from the list.
            QTRY_VERIFY(list.m_detail->window() && list.m_detail->window()->isVisible());
            QVERIFY(list.m_grid->isAncestorOf(list.focusWidget()));
            QVERIFY(!list.m_detail->window()->m_grid->isAncestorOf(list.focusWidget()));
            if (intermediate) {
                ListWindow *dates = list.m_detail->window();
                QVERIFY(dates->dataset()->locate("DAT_ISPOLN", removedDate ? removedOn : openDate));
                dates->m_grid->setFocus();
            }
            list.m_choose->trigger();
            closed = !list.isVisible() && list.result() == QDialog::Accepted;
        });
        card->findChild<QToolButton *>("chooseAnsweredControl")->click();
        QVERIFY(offeredOpenOnly);
        QVERIFY(closed);
        QVERIFY(!incomingListSlot);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        if (!taken) {
            QCOMPARE(card->m_controlInfo->text(), QString("Основной контроль (30.11.2026)"));
            QCOMPARE(card->m_linkedIncomingNumber->text(), QString("17"));
            QCOMPARE(card->m_linkedIncoming.toInt(), 41);
            QCOMPARE(card->m_controlKey.toInt(), 41);
            return;
        }
        QCOMPARE(card->m_linkedIncomingNumber->text(), QString::number(number));
        QCOMPARE(card->m_linkedIncoming.toInt(), incoming);
        QCOMPARE(card->m_controlKind.toInt(), intermediate ? 1 : 0);
        QCOMPARE(card->m_controlKey.toInt(), intermediate ? openControl : incoming);
        QCOMPARE(card->m_controlInfo->text(), (intermediate ? QString("Дополнительный контроль (") : QString("Основной контроль (")) +
                                                  (intermediate ? openDate : due).toString("dd.MM.yyyy") + ")");
        QCOMPARE(card->m_executionState->text(), QString("не исполнен!"));
        QVERIFY(card->m_executionState->styleSheet().contains("red"));
        if (intermediate)
            return;

        // Saving the answer offers the removal of the answered document; not now.
        msgs.expectQuestion(Messages::Answer::No, "Снять с контроля документ с рег. №=");
        QVERIFY(card->save());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(scalar(QString("SELECT ID_SN_KONTROL FROM ISXOD WHERE ID_REG = %1").arg(outgoing)).toInt(), incoming);
        QCOMPARE(scalar(QString("SELECT VID_KONTROL_VXOD FROM ISXOD WHERE ID_REG = %1").arg(outgoing)).toInt(), 0);

        // "Сведения о входящем документе": the answered control's dates, nothing to choose.
        QList<int> shown, kinds;
        bool chooseEnabled = true;
        whenModal<DeadlinesList>([&](DeadlinesList &list) {
            const auto guard = closeOnFailure(list);
            chooseEnabled = list.m_choose->isEnabled();
            shown = keys(list.dataset());
            kinds = keys(list.dataset(), "VID_KONTROL");
            list.reject();
        });
        card->findChild<QToolButton *>("showAnsweredControl")->click();
        QVERIFY(!chooseEnabled);
        QCOMPARE(shown, QList<int>{incoming});
        QCOMPARE(kinds, QList<int>{0});

        // The list of incoming documents already open: a warning, nothing opened.
        incomingListSlot = new IncomingList(nullptr, false);
        msgs.expect(Messages::Kind::Warning, "Картотека входящих документов открыта!");
        card->findChild<QToolButton *>("chooseAnsweredControl")->click();
        delete incomingListSlot.data();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(card->m_linkedIncoming.toInt(), incoming);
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
