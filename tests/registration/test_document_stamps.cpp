// The stamps of a document on a real database, offscreen: several kinds chosen from the
// stamps book at once with their value copied, a later change of the book leaving them,
// the quantity edited in the grid (checked before anything is written), the deletion
// questions, the exact total the card takes (also on a new card, saved first), and the
// stamps book's editor with the money field's key rules.
#include "book_pickers.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "document_stamps_window.h"
#include "fb/fb_statement.h"
#include "mark_editor.h"
#include "marks_book.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "stamp_store.h"
#include "test_support.h"
#include "value_pickers.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using kv::data::Dataset;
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

// The visible row of a key, or -1.
int rowOfKey(Dataset *ds, int key)
{
    ds->fetchRest();
    for (int row = 0; row < ds->recordCount(); ++row)
        if (ds->value(row, "ID").toInt() == key)
            return row;
    return -1;
}

// Sets the quantity of the row of kind through the grid's editor and saves it.
void setQuantity(DocumentStampsWindow &w, int kind, int quantity)
{
    Dataset *ds = w.m_stamps;
    QVERIFY(ds->locate("ID_MARK", kind));
    w.editQuantity();
    QVERIFY(w.quantityEditor());
    QVERIFY(!w.m_save->isEnabled()); // opened, not yet changed
    w.quantityEditor()->setValue(quantity);
    QVERIFY(w.m_save->isEnabled() && w.m_cancelEdit->isEnabled());
    w.m_save->trigger();
    QVERIFY(!w.quantityEditor());
    QVERIFY(!w.m_save->isEnabled());
}

} // namespace

class TestDocumentStamps : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;
    ValuePickers m_navList;
    QueryParameters m_params{{"Cnt_Grid", 500}};

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // ID_MARK, SUMM in hundredths, KOL of the document's stamp rows in key order.
    QList<QList<qint64>> stamps(int idReg)
    {
        kv::fb::Statement s(m_dm->db,
                            QString("SELECT ID_MARK, CAST(SUMM * 100 AS BIGINT), KOL FROM MARK WHERE ID_REG = %1 "
                                    "ORDER BY ID")
                                .arg(idReg),
                            kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        QList<QList<qint64>> out;
        while (s.fetch())
            out << QList<qint64>{s.value(0).toLongLong(), s.value(1).toLongLong(), s.value(2).toLongLong()};
        s.close();
        m_dm->readTr().commit();
        return out;
    }
    int newDocument()
    {
        // A document of its own for each case: registered through a card and closed.
        RegistrationCard *card = registration::newDocument(nullptr);
        card->m_documentClass->setCurrentIndex(1);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Регистрация исходящего документа успешна завершена!");
        card->save();
        const int id = card->documentKey();
        delete registrationCardSlot.data();
        return id;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("DELETE FROM SP_MARK");
        exec("INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (81, 'Марка 12,50', 12.50, 1, 0)");
        exec("INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (82, 'Марка 0,75', 0.75, 1, 0)");
        exec("INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (83, 'Марка 1,50', 1.50, 1, 0)");
        exec("INSERT INTO SP_MARK (ID, NAIM, SUMM, KOL, OTMET) VALUES (84, 'Марка 0,20', 0.20, 1, 0)");
        m_dm->openDatasets();
        books::installBookPickers(m_navList, &m_params);
    }
    void cleanup()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        if (registrationCardSlot)
            delete registrationCardSlot.data();
    }

    // Three kinds ticked in the book give three rows in the order ticked, quantity 1, the
    // book's value; changing the book's value afterwards leaves the rows as they were.
    void threeKindsAtOnce()
    {
        const int doc = newDocument();
        DocumentStampsWindow w(nullptr, doc);
        whenModal<MarksBook>([](MarksBook &b) {
            for (int key : {83, 81, 82})
                b.m_grid->selectRow(rowOfKey(b.dataset(), key), true);
            b.m_choose->trigger();
        });
        ScriptedMessages none;
        w.m_insert->trigger();
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QVERIFY(!marksBookSlot);
        const QList<QList<qint64>> added{{83, 150, 1}, {81, 1250, 1}, {82, 75, 1}};
        QCOMPARE(stamps(doc), added);
        QCOMPARE(w.m_stamps->recordCount(), 3);
        QCOMPARE(w.m_stamps->value(0, "NAIM_MARK").toString(), QString("Марка 1,50"));

        MarksBook book(nullptr, false);
        QVERIFY(book.dataset()->locate("ID", 81));
        whenModal<MarkEditor>([](MarkEditor &ed) {
            QCOMPARE(ed.m_value->text(), QString("12,50"));
            ed.m_value->setText("13,00");
            ed.accept();
        });
        book.m_edit->trigger();
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QCOMPARE(book.dataset()->fieldValue("SUMM").toDouble(), 13.0);
        QCOMPARE(stamps(doc), added);
    }

    // The card's stamp price: a new card is saved first; the total is exact and shown
    // with the workstation's separator and no trailing zeros.
    void cardTakesTheTotal_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QList<int>>("quantities");
        QTest::addColumn<QString>("shown");
        QTest::newRow("3 × 12,50 + 1 × 0,75") << "ru_RU" << QList<int>{81, 82} << QList<int>{3, 1} << "38,25";
        QTest::newRow("2 × 1,50 + 3 × 0,20") << "ru_RU" << QList<int>{83, 84} << QList<int>{2, 3} << "3,6";
        QTest::newRow("point separator") << "en_US" << QList<int>{81, 82} << QList<int>{3, 1} << "38.25";
    }
    void cardTakesTheTotal()
    {
        QFETCH(QString, locale);
        QFETCH(QList<int>, kinds);
        QFETCH(QList<int>, quantities);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        exec("UPDATE SP_MARK SET SUMM = 12.50 WHERE ID = 81");
        RegistrationCard *card = registration::newDocument(nullptr);
        card->m_documentClass->setCurrentIndex(1);
        int windowDocument = 0;
        whenModal<DocumentStampsWindow>([&](DocumentStampsWindow &w) {
            windowDocument = w.documentKey();
            w.addKinds(kinds);
            for (int i = 0; i < kinds.size(); ++i)
                if (quantities[i] != 1)
                    setQuantity(w, kinds[i], quantities[i]);
            w.m_choose->trigger();
        });
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Information, "Регистрация исходящего документа успешна завершена!");
        card->m_stampPriceButton->click();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(!card->m_inserted && card->m_edited);
        QVERIFY(card->documentKey() > 0);
        QCOMPARE(windowDocument, card->documentKey());
        QCOMPARE(card->m_stampPrice->text(), shown);
        QVERIFY(!documentStampsWindowSlot);
        QCOMPARE(stamps(card->documentKey()).size(), kinds.size());
        // Saved, the card stores what it shows.
        QVERIFY(card->save());
        kv::fb::Statement s(m_dm->db,
                            QString("SELECT CAST(CENA_MRK * 100 AS BIGINT) FROM ISXOD WHERE ID_REG = %1")
                                .arg(card->documentKey()),
                            kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        QVERIFY(s.fetch());
        QCOMPARE(s.value(0).toLongLong() * 100, registration::stampsTotal(card->documentKey()));
        s.close();
        m_dm->readTr().commit();
    }

    // Editing a quantity: the buttons follow the edit, a typed digit starts it, the text
    // is checked before anything is written, "Отмена действий" drops it.
    void quantityEditing()
    {
        const int doc = newDocument();
        registration::addStamps(doc, {81});
        DocumentStampsWindow w(nullptr, doc);
        w.show();
        QTableView *view = w.m_grid->view();
        w.m_grid->setCurrentColumn(w.m_grid->columnOfField("KOL"));
        QVERIFY(!w.m_save->isEnabled() && !w.m_cancelEdit->isEnabled());

        // A digit typed in the quantity column opens the editor with it; Enter saves.
        QTest::keyClick(view, Qt::Key_5);
        QVERIFY(w.quantityEditor());
        QVERIFY(w.m_save->isEnabled());
        QTest::keyClick(w.quantityEditor(), Qt::Key_Return);
        QVERIFY(!w.quantityEditor());
        QCOMPARE(stamps(doc), (QList<QList<qint64>>{{81, 1250, 5}}));

        // Cancelled: nothing written.
        w.editQuantity();
        w.quantityEditor()->setValue(9);
        w.m_cancelEdit->trigger();
        QVERIFY(!w.quantityEditor() && !w.m_save->isEnabled());
        QCOMPARE(stamps(doc)[0][2], 5);

        // Not a quantity: the conversion error, nothing started, the editor stays.
        w.editQuantity("0");
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "не является правильным количеством марок");
        w.m_save->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(w.quantityEditor());
        QVERIFY(!m_dm->updateTransaction.isActive());
        QCOMPARE(stamps(doc)[0][2], 5);
        w.m_cancelEdit->trigger();
    }

    // Ticked rows: one question with their number; otherwise the current row; what
    // "Закрыть" leaves is what was deleted.
    void deleteQuestions()
    {
        const int doc = newDocument();
        registration::addStamps(doc, {81, 82, 83});
        DocumentStampsWindow w(nullptr, doc);
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::No, "Удалить 2 записей?");
        msgs.expectQuestion(Messages::Answer::Yes, "Удалить 2 записей?");
        msgs.expectQuestion(Messages::Answer::No, "Удалить запись?");
        msgs.expectQuestion(Messages::Answer::Yes, "Удалить запись?");
        for (int i = 0; i < 2; ++i) {
            w.m_grid->clearSelection();
            w.m_grid->selectRow(0, true);
            w.m_grid->selectRow(2, true);
            w.m_delete->trigger();
        }
        QCOMPARE(stamps(doc), (QList<QList<qint64>>{{82, 75, 1}}));
        w.m_delete->trigger();
        QCOMPARE(stamps(doc).size(), 1);
        w.m_delete->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(w.m_stamps->isEmpty());
        w.m_close->trigger();
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(stamps(doc).isEmpty());
    }

    // The value field of the stamps book's editor: the money fields' key rules.
    void valueFieldKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QString>("text");
        QTest::newRow("a tenth digit becomes the separator") << "1234567891" << 0 << "123456789,";
        QTest::newRow("a third decimal is refused") << "1,234" << 0 << "1,23";
        QTest::newRow("a point becomes the separator") << "12.5" << 0 << "12,5";
        QTest::newRow("no separator first") << ".5" << 0 << "5";
        QTest::newRow("letters refused") << "a1b" << 0 << "1";
        QTest::newRow("backspace at nine digits") << "123456789" << 1 << "12345678";
    }
    void valueFieldKeys()
    {
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        QFETCH(QString, text);
        MarkEditor ed;
        ed.show();
        QTest::keyClicks(ed.m_value, typed);
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(ed.m_value, Qt::Key_Backspace);
        QCOMPARE(ed.m_value->text(), text);
        QVERIFY(ed.m_value->alignment() & Qt::AlignRight);
        QCOMPARE(ed.m_name->maxLength(), 30);
    }

    // A new kind: an empty value stops before anything is written; a value is stored with
    // quantity 1 and mark 0.
    void newKind()
    {
        MarksBook book(nullptr, false);
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "не является правильной ценой");
        whenModal<MarkEditor>([](MarkEditor &ed) {
            ed.m_name->setText("Марка без цены");
            ed.accept();
        });
        book.m_insert->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(!book.dataset()->locate("NAIM", "Марка без цены"));
        whenModal<MarkEditor>([](MarkEditor &ed) {
            ed.m_name->setText("Марка 0,05");
            QTest::keyClicks(ed.m_value, "0,05");
            ed.accept();
        });
        ScriptedMessages none;
        book.m_insert->trigger();
        QVERIFY2(none.clean(), qPrintable(none.report()));
        QVERIFY(book.dataset()->locate("NAIM", "Марка 0,05"));
        QCOMPARE(book.dataset()->fieldValue("SUMM").toDouble(), 0.05);
        QCOMPARE(book.dataset()->fieldValue("KOL").toInt(), 1);
        QCOMPARE(book.dataset()->fieldValue("OTMET").toInt(), 0);
        QVERIFY(!markEditorSlot);
    }
};

QTEST_MAIN(TestDocumentStamps)
#include "test_document_stamps.moc"
