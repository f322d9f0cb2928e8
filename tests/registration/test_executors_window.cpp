// The executors window on a real database, offscreen: adding two executors with the
// responsible one in the status line, the empty date refused with its error, moving the
// second up, delete on an empty list asking nothing, and the window embedded in the card.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "document_store.h"
#include "executors_window.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "registration_card.h"
#include "card_index.h"
#include "data_grid.h"
#include "date_edit.h"
#include "executor_dialog.h"
#include "book_combo.h"
#include "movement_log.h"
#include "movement_entry_editor.h"
#include "employees_book.h"
#include "book_chooser.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include "test_support.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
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
} // namespace

class TestExecutorsWindow : public QObject {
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
    int register_(int kind)
    {
        registration::DocumentValues v;
        v.kind = kind;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Документ";
        return registration::registerDocument(v).id;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (901, 'Канцелярия')");
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (902, 'Бухгалтерия')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (12, 'Аксёнова', 'Ольга', 901)");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN) VALUES (15, 'Борисов', 'Иван', 901)");
        m_dm->openDatasets();
    }

    void addTwoAndSwap()
    {
        const int doc = register_(0);
        ExecutorsWindow w;
        w.showDocument(doc);
        {
            ScriptedMessages msgs; // the list is empty: nothing to ask about
            w.deleteExecutor();
            w.moveUp();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
        {
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Error, "Дата резолюции документа не может быть пустой!");
            QVERIFY(!w.addExecutor("Борисов", QDate()));
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QVERIFY(w.m_executors->isEmpty());
        }
        ScriptedMessages none;
        QVERIFY(w.addExecutor("Аксёнова", QDate(2026, 3, 2)));
        QVERIFY(w.addExecutor("Борисов", QDate(2026, 3, 3)));
        QCOMPARE(w.m_executors->recordCount(), 2);
        QCOMPARE(w.m_responsible->text(), "Ответственный исполнитель - Аксёнова Ольга (Канцелярия)");
        w.m_executors->setCurrentRow(1);
        w.m_up->trigger();
        QCOMPARE(w.m_responsible->text(), "Ответственный исполнитель - Борисов Иван (Канцелярия)");
        QCOMPARE(w.m_executors->currentRow(), 0);
        QCOMPARE(w.m_executors->fieldValue("ISPOLN").toInt(), 15);
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    // Changing an executor: the dialog starts from the row, the new employee comes with
    // his department, an empty date is stored as none, a name of nobody changes nothing.
    void editExecutor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("employee");
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<bool>("warned");
        QTest::newRow("another employee") << "Борисов" << QDate(2026, 3, 9) << 15 << QDate(2026, 3, 9) << false;
        QTest::newRow("empty date") << "Борисов Иван" << QDate() << 15 << QDate() << false;
        QTest::newRow("nobody") << "Никто" << QDate(2026, 3, 9) << 12 << QDate(2026, 3, 2) << true;
    }
    void editExecutor()
    {
        QFETCH(QString, name);
        QFETCH(QDate, date);
        QFETCH(int, employee);
        QFETCH(QDate, stored);
        QFETCH(bool, warned);
        const int doc = register_(0);
        exec("UPDATE SP_ISPOLN SET ID_PODRAZDELEN = 902 WHERE ID = 15");
        ExecutorsWindow w;
        w.showDocument(doc);
        ScriptedMessages msgs;
        if (warned)
            msgs.expect(Messages::Kind::Warning, "Внимание! Выбранный исполнитель не найден!");
        QVERIFY(w.addExecutor("Аксёнова", QDate(2026, 3, 2)));
        QVERIFY(w.m_edit->isEnabled());
        QString startName;
        QDate startDate;
        whenModal<ExecutorDialog>([&](ExecutorDialog &d) {
            startName = d.m_executor->text();
            startDate = d.m_date->value();
            d.m_executor->setText(name);
            d.m_date->setValue(date);
            d.m_ok->click();
        });
        w.m_edit->trigger();
        QCOMPARE(startName, "Аксёнова Ольга");
        QCOMPARE(startDate, QDate(2026, 3, 2));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(w.m_executors->recordCount(), 1);
        QCOMPARE(w.m_executors->fieldValue("ISPOLN").toInt(), employee);
        QCOMPARE(w.m_executors->fieldValue("DAT_POLUCH").toDate(), stored);
        QCOMPARE(w.m_executors->fieldValue("ID_PODRAZDELEN").toInt(), employee == 15 ? 902 : 901);
        // No movement for a change: only the one of the adding.
        kv::fb::Statement st(m_dm->db, QString("SELECT COUNT(*) FROM MOVE_VXOD m JOIN VXOD v ON v.ID = m.ID_VXOD "
                                               "WHERE v.ID_REG = %1 AND m.ID_ST_DOC <> 8").arg(doc),
                             kv::fb::Statement::Params::Raw);
        st.execute(m_dm->readTr());
        QVERIFY(st.fetch());
        QCOMPARE(st.value(0).toInt(), 1);
        st.close();
        exec("UPDATE SP_ISPOLN SET ID_PODRAZDELEN = 901 WHERE ID = 15");
        QCOMPARE(w.m_gridMenu->actions().size(), 3);
    }

    // The book button of both dialogs chooses from the employees book: the executor by
    // full name, the movement entry's employee by surname.
    void employeesBookButtons()
    {
        ScriptedMessages msgs;
        // What the main window gives every book opened to choose from: the row limit.
        static const QueryParameters params{{"Cnt_Grid", 500}};
        books::setChooseContext(nullptr, &params);
        auto chooseBorisov = [] {
            whenModal<EmployeesBook>([](EmployeesBook &b) {
                const auto closeOnFailure = qScopeGuard([&b] {
                    if (b.isVisible())
                        b.done(QDialog::Rejected);
                });
                QVERIFY(b.m_choose->isEnabled());
                QVERIFY(b.dataset()->locate("ID", 15));
                b.m_choose->trigger();
            });
        };
        ExecutorDialog executor;
        chooseBorisov();
        emit executor.m_executor->bookRequested();
        QCOMPARE(executor.m_executor->text(), "Борисов Иван");
        MovementEntryEditor entry;
        entry.refillEmployees();
        chooseBorisov();
        emit entry.m_employee->bookRequested();
        QCOMPARE(entry.m_employee->text(), "Борисов");
        QVERIFY(!employeesBookSlot);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // The card index's "Исполнители документа" and "Сведения о движении документа" ask
    // for the windows of an incoming document only; the executors open modally on it.
    void fromTheCardIndex()
    {
        const int in = register_(0), out = register_(1);
        kv::data::Dataset *list = m_dm->dsSpisok_all_post;
        list->setParam("Cnt_Grid", 500);
        list->reopen();
        CardIndex index(nullptr, false);
        QSignalSpy executors(&index, &CardIndex::executorsRequested), movement(&index, &CardIndex::movementRequested);
        QVERIFY(list->locate("ID", out));
        index.m_executors->trigger();
        index.m_movement->trigger();
        QVERIFY(executors.isEmpty() && movement.isEmpty());
        QVERIFY(list->locate("ID", in));
        index.m_executors->trigger();
        index.m_movement->trigger();
        QCOMPARE(executors.value(0).value(0).toInt(), in);
        QCOMPARE(movement.value(0).value(0).toInt(), in);

        int shownKey = 0, result = -1;
        whenModal<ExecutorsWindow>([&shownKey, &result](ExecutorsWindow &w) {
            shownKey = w.documentKey();
            QVERIFY(w.m_close->isVisible());
            QObject::connect(&w, &QDialog::finished, [&result](int r) { result = r; });
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        registration::showExecutors(nullptr, in);
        QCOMPARE(shownKey, in);
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!executorsWindowSlot);
        whenModal<MovementLog>([&shownKey](MovementLog &w) {
            shownKey = -w.documentKey();
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        registration::showMovementLog(nullptr, in);
        QCOMPARE(shownKey, -in);
        QVERIFY(!movementLogSlot);
    }

    void embeddedInTheCard()
    {
        const int doc = register_(0);
        RegistrationCard card(nullptr, false);
        QVERIFY(card.loadDocument(doc));
        card.m_incomingSections->setCurrentRow(4);
        auto *w = card.findChild<ExecutorsWindow *>();
        QVERIFY(w);
        QVERIFY(w->isEmbedded());
        QVERIFY(!w->m_close->isVisible());
        QCOMPARE(w->documentKey(), doc);
        // Esc in the card does not take the executors out of it.
        card.show();
        w->m_grid->setFocus();
        QTest::keyClick(w->m_grid, Qt::Key_Escape);
        QVERIFY(!w->isHidden());
    }
};

QTEST_MAIN(TestExecutorsWindow)
#include "test_executors_window.moc"
