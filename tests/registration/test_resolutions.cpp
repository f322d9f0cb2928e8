// Resolutions on a real database, offscreen: the book of standard resolutions and its
// choice into the card (text replaced, date kept), the history window's typing rule,
// its entries saved with today for an empty date and the author found by full name or
// surname, an entry chosen back into the card, and "Наложить резолюцию" end to end for
// the resolution author of the role "Resol".
#include "book_combo.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "resolution_commands.h"
#include "resolution_history.h"
#include "resolution_store.h"
#include "standard_resolution_editor.h"
#include "standard_resolutions_book.h"
#include "test_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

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

bool cardClosed()
{
    for (int i = 0; i < 50 && registrationCardSlot; ++i)
        QTest::qWait(10);
    return !registrationCardSlot;
}

} // namespace

class TestResolutions : public QObject {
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
    // An incoming document with this resolution author (employee key, 0: none).
    int incoming(int author, const QString &resolution = {}, const QDate &resolutionDate = {})
    {
        registration::DocumentValues v;
        v.kind = 0;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Письмо";
        if (author)
            v.responsible = author;
        v.resolution = resolution;
        v.resolutionDate = resolutionDate;
        return registration::registerDocument(v).id;
    }
    QString vxod(int id) { return QString("(SELECT ID FROM VXOD WHERE ID_REG = %1)").arg(id); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (901, 'Канцелярия')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (12, 'Аксёнова', 'Ольга', 901)");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (15, 'Борисов', 'Иван', 901)");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (16, 'Борисова', 'Анна', 901)");
        exec("EXECUTE PROCEDURE ADD_SP_RESOL('В дело')");
        m_dm->openDatasets();
    }

    void cleanup()
    {
        m_dm->roleName = "SYSDBA";
        m_dm->userEmployeeId = 0;
        delete registrationCardSlot.data();
        registrationCardSlot.clear();
    }

    // A text added to the book counts; chosen into the card it replaces the text and the
    // resolution date stays as it was.
    void standardResolutionIntoTheCard()
    {
        ScriptedMessages msgs;
        {
            StandardResolutionsBook book(nullptr, false);
            book.dataset()->reopen();
            book.updateCount();
            QCOMPARE(book.m_count->text(), "Количество записей-1");
            whenModal<StandardResolutionEditor>([](StandardResolutionEditor &e) {
                QCOMPARE(e.windowTitle(), "Добавить резолюцию в справочник");
                e.m_text->setPlainText("Подготовить ответ");
                e.m_ok->click();
            });
            book.m_insert->trigger();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(book.m_count->text(), "Количество записей-2");
        }
        const int id = incoming(12, "Старый текст резолюции", QDate(2026, 3, 5));
        RegistrationCard card(nullptr, false);
        card.refillDropDowns();
        QVERIFY(card.loadDocument(id));
        bool shown = false;
        whenModal<StandardResolutionsBook>([&shown](StandardResolutionsBook &b) {
            shown = true;
            const auto closeOnFailure = qScopeGuard([&b] {
                if (b.isVisible())
                    b.done(QDialog::Rejected);
            });
            QVERIFY(b.m_choose->isEnabled());
            QVERIFY(b.dataset()->locate("NAIM", "Подготовить ответ"));
            b.m_choose->trigger();
        });
        card.findChild<QToolButton *>("chooseStandardResolution")->click();
        QVERIFY(shown);
        QCOMPARE(card.m_resolution->text(), "Подготовить ответ");
        QCOMPARE(card.m_resolutionDate->value(), QDate(2026, 3, 5));
        QVERIFY(!standardResolutionsBookSlot);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // Typing into the entry's text: text without a date gets today, a date given stays,
    // no text clears the date.
    void typingRule()
    {
        const int id = incoming(12);
        ResolutionHistory w;
        w.showDocument(id, QString());
        w.insertEntry();
        QVERIFY(w.m_entryPanel->isVisibleTo(&w));
        QVERIFY(w.m_date->isEmpty());
        w.m_text->setText("Исполнить");
        QCOMPARE(w.m_date->value(), QDate::currentDate());
        w.m_date->setValue(QDate(2026, 2, 1));
        w.m_text->setText("Исполнить в срок");
        QCOMPARE(w.m_date->value(), QDate(2026, 2, 1));
        w.m_text->clear();
        QVERIFY(w.m_date->isEmpty());
        w.reject(); // Esc cancels the entry, the window stays
        QVERIFY(!w.m_entryPanel->isVisibleTo(&w));
        QVERIFY(!w.inserting());
        QCOMPARE(w.result(), 0);
    }

    // New entries: the author the card pre-fills (a full name), a surname typed, a name
    // of nobody (warned, stored without author); an empty date is stored as today.
    void newEntryAuthor_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<bool>("warned");
        QTest::newRow("card's full name") << "Борисов Иван" << QVariant(15) << false;
        QTest::newRow("full name of the second of a surname") << "Борисова Анна" << QVariant(16) << false;
        QTest::newRow("surname from the list") << "Аксёнова" << QVariant(12) << false;
        QTest::newRow("beginning of a surname") << "Борис" << QVariant(15) << false;
        QTest::newRow("nobody") << "Никто" << QVariant() << true;
        QTest::newRow("empty") << "" << QVariant() << false;
    }
    void newEntryAuthor()
    {
        QFETCH(QString, author);
        QFETCH(QVariant, key);
        QFETCH(bool, warned);
        const int id = incoming(12);
        ScriptedMessages msgs;
        if (warned)
            msgs.expect(Messages::Kind::Warning, "Внимание! Выбранный исполнитель не найден!");
        ResolutionHistory w;
        w.showDocument(id, author);
        w.m_insert->trigger();
        QCOMPARE(w.m_author->text(), author);
        QVERIFY(!w.m_grid->isEnabled());
        QVERIFY(w.m_save->isEnabled() && w.m_cancel->isEnabled() && !w.m_insert->isEnabled());
        QCOMPARE(w.m_dataState->text(), "Состояние данных: Вставка");
        w.m_text->setText("К исполнению");
        w.m_date->clearValue();
        w.m_save->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(w.m_entries->recordCount(), 1);
        QCOMPARE(w.m_count->text(), "Количество записей-1");
        QCOMPARE(w.m_dataState->text(), "Состояние данных: Просмотр");
        QVERIFY(w.m_grid->isEnabled() && !w.m_save->isEnabled());
        const QString where = " FROM RESOLUCY_HISTORY WHERE ID_VXOD = " + vxod(id);
        QCOMPARE(scalar("SELECT ID_ISPOLN" + where).toInt(), key.toInt());
        QCOMPARE(scalar("SELECT ID_ISPOLN" + where).isNull(), key.isNull());
        QCOMPARE(scalar("SELECT DAT_RESOLUCY" + where).toDate(), QDate::currentDate());
        QCOMPARE(scalar("SELECT NAIM" + where).toString(), "К исполнению");
    }

    // An entry changed, another deleted after the question, and "Выбрать" puts the
    // current entry into the card, which stores nothing until it is saved.
    void editDeleteAndChooseIntoTheCard()
    {
        const int id = incoming(12, "Первая", QDate(2026, 3, 2));
        ScriptedMessages msgs;
        RegistrationCard card(nullptr, false);
        card.refillDropDowns();
        QVERIFY(card.loadDocument(id));
        QCOMPARE(card.m_resolutionAuthor->text(), "Аксёнова Ольга");
        const QVariant row = scalar("SELECT ID FROM VXOD WHERE ID_REG = " + QString::number(id));
        registration::storeResolutionEntry(row, {}, 12, "Первая", QDate(2026, 3, 2));
        registration::storeResolutionEntry(row, {}, 15, "Вторая", QDate(2026, 3, 3));
        msgs.expectQuestion(Messages::Answer::Yes, "Удалить резолюцию?");
        whenModal<ResolutionHistory>([](ResolutionHistory &w) {
            const auto closeOnFailure = qScopeGuard([&w] {
                if (w.isVisible())
                    w.done(QDialog::Rejected);
            });
            QCOMPARE(w.m_entries->recordCount(), 2);
            QVERIFY(w.m_entries->locate("NAIM", "Первая"));
            w.m_edit->trigger();
            QCOMPARE(w.m_author->text(), "Аксёнова");
            QCOMPARE(w.m_date->value(), QDate(2026, 3, 2));
            w.m_text->setText("Первая, исправленная");
            w.m_save->trigger();
            QCOMPARE(w.currentText(), "Первая, исправленная");
            QCOMPARE(w.currentDate(), QDate(2026, 3, 2));
            w.m_entries->first();
            w.m_delete->trigger();
            QCOMPARE(w.m_entries->recordCount(), 1);
            QCOMPARE(w.currentText(), "Вторая");
            w.m_grid->view()->setFocus();
            w.chooseEntry();
        });
        card.findChild<QToolButton *>("resolutionHistory")->click();
        QVERIFY(!resolutionHistorySlot);
        QCOMPARE(card.m_resolutionAuthor->text(), "Борисов Иван");
        QCOMPARE(card.m_resolution->text(), "Вторая");
        QCOMPARE(card.m_resolutionDate->value(), QDate(2026, 3, 3));
        QCOMPARE(scalar("SELECT RESOLUCY FROM VXOD WHERE ID_REG = " + QString::number(id)).toString(), "Первая");
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // Who is offered "Наложить резолюцию".
    void layResolutionOffered_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("employee");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("offered");
        QTest::newRow("author, Resol") << "Resol" << 12 << 0 << true;
        QTest::newRow("author, User") << "User" << 12 << 0 << false;
        QTest::newRow("another employee") << "Resol" << 15 << 0 << false;
        QTest::newRow("no employee") << "Resol" << 0 << 0 << false;
        QTest::newRow("outgoing") << "Resol" << 12 << 1 << false;
    }
    void layResolutionOffered()
    {
        QFETCH(QString, role);
        QFETCH(int, employee);
        QFETCH(int, kind);
        QFETCH(bool, offered);
        registration::DocumentValues v;
        v.kind = kind;
        v.documentDate = QDate(2026, 3, 1);
        v.responsible = 12;
        const int id = registration::registerDocument(v).id;
        m_dm->roleName = role;
        m_dm->userEmployeeId = employee;
        RegistrationCard card(nullptr, false);
        QVERIFY(card.loadDocument(id));
        QCOMPARE(card.m_resolve->isVisible(), offered);
        card.prepareNew();
        QVERIFY(!card.m_resolve->isVisible());
    }

    // The resolution author lays the resolution: today is its date, the card is saved
    // (history entry and movement of state 9 for him) and closed, and the document is
    // acknowledged by him unless it already was.
    void layResolution_data()
    {
        QTest::addColumn<QDate>("acknowledged");
        QTest::newRow("not yet acknowledged") << QDate();
        QTest::newRow("already acknowledged") << QDate(2026, 1, 5);
    }
    void layResolution()
    {
        QFETCH(QDate, acknowledged);
        const int id = incoming(12);
        if (acknowledged.isValid())
            exec("UPDATE VXOD SET DAT_ACQUAINT = '" + acknowledged.toString("yyyy-MM-dd") + "' WHERE ID_REG = " +
                 QString::number(id));
        m_dm->roleName = "Resol";
        m_dm->userEmployeeId = 12;
        ScriptedMessages msgs;
        RegistrationCard *card = registration::openDocument(nullptr, id);
        QVERIFY(card);
        QVERIFY(card->m_resolve->isVisible());
        card->m_resolution->setText("Подготовить ответ к 10.03");
        QVERIFY(card->m_resolutionDate->isEmpty());
        card->m_resolve->trigger();
        QVERIFY(cardClosed());
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        const QString reg = QString::number(id);
        QCOMPARE(scalar("SELECT RESOLUCY FROM VXOD WHERE ID_REG = " + reg).toString(), "Подготовить ответ к 10.03");
        QCOMPARE(scalar("SELECT DAT_RESOLUCY FROM VXOD WHERE ID_REG = " + reg).toDate(), QDate::currentDate());
        QCOMPARE(scalar("SELECT DAT_ACQUAINT FROM VXOD WHERE ID_REG = " + reg).toDate(),
                 acknowledged.isValid() ? acknowledged : QDate::currentDate());
        QCOMPARE(scalar("SELECT COUNT(*) FROM RESOLUCY_HISTORY WHERE ID_ISPOLN = 12 AND DAT_RESOLUCY = CURRENT_DATE "
                        "AND ID_VXOD = " + vxod(id)).toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM MOVE_VXOD WHERE ID_ST_DOC = 9 AND ID_SP_ISPOLN = 12 AND "
                        "DAT_PER = CURRENT_DATE AND ID_VXOD = " + vxod(id)).toInt(), 1);
    }
};

QTEST_MAIN(TestResolutions)
#include "test_resolutions.moc"
