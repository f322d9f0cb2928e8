// The registration card's fields on the first day: the case number typed by hand or
// chosen from the nomenclature of cases with the "..." beside the field (incoming and
// outgoing pages); the side lists' section names shown whole.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "nomenclature_tree.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "test_support.h"
#include "tree_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using kv::platform::ScriptedMessages;

// Fixture that creates a fresh database, fills it with a small nomenclature tree through one data
// module, and checks the registration card's case-number fields and the widths of its side lists.
class TestCardCaseNumber : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    // Runs one raw SQL text in its own unit of work and commits it at once, so each fixture row is
    // already stored when the datasets are opened afterwards.
    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Chooses the tree node with that key in the next modal tree.
    static void chooseNodeWhenShown(int key)
    {
        // The timer has no parent and deletes itself once it has handled the tree. It polls every
        // 10 ms until a visible NomenclatureTree is the active modal widget, so the choice can be
        // made while the click that opened the tree has not yet returned.
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, key] {
            auto *tree = qobject_cast<NomenclatureTree *>(QApplication::activeModalWidget());
            if (!tree || !tree->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            QVERIFY(tree->m_tree->selectKey(key));
            // Ctrl+Left sent to the tree view is the keystroke used here to take the selected node
            // into the card.
            QTest::keyClick(tree->m_tree, Qt::Key_Left, Qt::ControlModifier);
        });
        timer->start();
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        // Fixture chain: departments 31 and 32, nomenclature 61 under 31 and 62 under 32, case 73
        // under nomenclature 62, and tree nodes 101, 103 and 104 nested in that order, with node
        // 104 pointing at case 73.
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (31, 'Отдел кадров и учёта')");
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (32, 'Отдел кадров')");
        exec("INSERT INTO SP_NOMENKLATURE (ID, ID_SP_PODRAZDELEN, NOM) VALUES (61, 31, '01К')");
        exec("INSERT INTO SP_NOMENKLATURE (ID, ID_SP_PODRAZDELEN, NOM) VALUES (62, 32, '02К')");
        exec("INSERT INTO SP_DELO (ID, ID_SP_NOMENKLATURE, NOM, NAIM) VALUES (73, 62, 'д3', 'Отчёты')");
        exec("INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (101, NULL, 61, 0, 10)");
        exec("INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (103, 101, 62, 0, 10)");
        exec("INSERT INTO NOMENKLATURE (ID, ID_PARENT, ID_ITEM, STATE, IMAGE) VALUES (104, 103, 73, 1, 5)");
        // Datasets are opened only after the rows are written, so they load the fixture.
        m_dm->openDatasets();
    }

    // The side lists of the card's pages show every section name whole.
    void sideListsShowWholeNames()
    {
        RegistrationCard card(nullptr, false);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // For each item, the list's minimum width less both frame edges must exceed the text's
        // advance. For example, a 200-pixel minimum with 1-pixel frames leaves 198 pixels, so a
        // 198-pixel name fails.
        for (QListWidget *list : {card.m_incomingSections, card.m_outgoingSections})
            for (int i = 0; i < list->count(); ++i)
                QVERIFY2(list->minimumWidth() - 2 * list->frameWidth() >
                             list->fontMetrics().horizontalAdvance(list->item(i)->text()),
                         qPrintable(list->item(i)->text()));
    }

    void chosenOrTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("incoming") << 0;
        QTest::newRow("outgoing") << 1;
    }
    void chosenOrTyped()
    {
        QFETCH(int, kind);
        RegistrationCard card(nullptr, false);
        QLineEdit *field = kind == 0 ? card.m_incomingCaseNumber : card.m_outgoingCaseNumber;
        // Both pages carry a button named "chooseCaseNumber". The one sharing the field's parent
        // widget is the button beside this field.
        const QList<QToolButton *> buttons = card.findChildren<QToolButton *>("chooseCaseNumber");
        QCOMPARE(buttons.size(), 2);
        QToolButton *choose = nullptr;
        for (QToolButton *b : buttons)
            if (b->parentWidget() == field->parentWidget())
                choose = b;
        QVERIFY(choose);
        QVERIFY(!field->isReadOnly());
        ScriptedMessages none;
        // Node 104 sits under 103 and 101. The expected text joins nomenclature 61's number,
        // nomenclature 62's number and case 73's number with hyphens, following that path from the
        // root.
        chooseNodeWhenShown(104);
        choose->click();
        QCOMPARE(field->text(), QString("01К-02К-д3"));
        // After the choice, nomenclatureTreeSlot must be empty.
        QVERIFY(!nomenclatureTreeSlot);
        // A number typed by hand is taken as typed.
        field->clear();
        QTest::keyClicks(field, "17-4");
        QCOMPARE(field->text(), QString("17-4"));
        // `none` was given no expectations, so clean() fails if any message was shown during
        // either the choice or the typing.
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }
};

QTEST_MAIN(TestCardCaseNumber)
#include "test_card_case_number.moc"
