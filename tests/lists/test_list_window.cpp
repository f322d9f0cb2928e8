// The list window base over a real dataset: choosing, search, the filter box,
// copying a column, sorting from the title menu, footers, the navigator slot,
// and the data state panel.
#include "core/dm.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "list_window.h"
#include "navigator/navigator.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QCheckBox>
#include <QToolBar>
#include <QClipboard>
#include <QLabel>
#include <QtTest>

using kv::data::Dataset;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

class TestListWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::TDM> m_dm;
    std::unique_ptr<Dataset> m_ds;

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->dbDolmar, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    std::unique_ptr<TfParent_Spisok> window()
    {
        auto w = std::make_unique<TfParent_Spisok>();
        w->setDataset(m_ds.get());
        w->show();
        return w;
    }
    void pointAt(TfParent_Spisok &w, const QString &field)
    {
        const int col = w.DBGridEh1->columnOfField(field);
        w.c = col + 1;
        w.Find_Prop.Field_Copy = field;
        w.Find_Prop.Title_Field = w.DBGridEh1->columnTitle(col);
    }

private slots:
    void initTestCase()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        m_dm = std::make_unique<kv::data::TDM>();
        m_dm->connectDb();
        exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, FAM VARCHAR(40), D DATE, PAY NUMERIC(18,2), FLAG BOOLEAN)");
        exec("INSERT INTO T VALUES (1, 'Иванов', DATE '2026-03-01', 10.50, TRUE)");
        exec("INSERT INTO T VALUES (2, 'О''Нил', DATE '2026-03-02', 20.00, FALSE)");
        exec("INSERT INTO T VALUES (3, 'ПЕТРОВ', DATE '2026-03-01', 30.25, NULL)");
        exec("INSERT INTO T VALUES (4, 'петрова', NULL, NULL, TRUE)");
        m_ds = std::make_unique<Dataset>(*m_dm, "dT");
        m_ds->setSelectSql("SELECT * FROM T ORDER BY ID");
        m_ds->setCaseInsensitiveFilters(true);
        m_ds->fieldDef("D").displayFormat = "dd.mm.yyyy";
    }
    void init()
    {
        m_ds->close();
        m_ds->clearFilter();
        m_ds->setSort({});
        m_ds->open();
    }

    void choose_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("vid");
        QTest::newRow("none: the current row") << QList<int>{} << "2";
        QTest::newRow("one") << QList<int>{3} << "4";
        QTest::newRow("three in ticking order") << QList<int>{2, 0, 3} << "3/1/4";
    }
    void choose()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, vid);
        auto w = window();
        m_ds->setCurrentRow(1);
        for (int row : ticked)
            w->DBGridEh1->selectRow(row, true);
        w->TBXIVibor->setEnabled(true);
        w->TBXIViborClick();
        QCOMPARE(w->vID, vid);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(m_ds->currentRow(), 1);
    }

    void chooseWithoutId()
    {
        Dataset noId(*m_dm, "dNoId");
        noId.setSelectSql("SELECT FAM FROM T");
        noId.open();
        TfParent_Spisok w;
        w.setDataset(&noId);
        w.TBXIViborClick();
        QCOMPARE(w.vID, QString());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void searchAndFilterBox()
    {
        auto w = window();
        ScriptedMessages msgs;
        // Text: containment of the upper-cased value, whatever the letter case stored.
        pointAt(*w, "FAM");
        msgs.expectInput("петров", "");
        w->SearchClick();
        QCOMPARE(m_ds->recordCount(), 2);
        QVERIFY(w->TBXCheckFilter->isChecked());
        QCOMPARE(w->TBXCheckFilter->toolTip(), QString("Отменить фильтр"));
        // A quote is a character like any other.
        msgs.expectInput("о'н", "");
        w->SearchClick();
        QCOMPARE(m_ds->recordCount(), 1);
        QCOMPARE(m_ds->fieldValue("ID").toInt(), 2);
        // Dates and numbers: equality with the typed text; a second search replaces the first.
        pointAt(*w, "D");
        msgs.expectInput("01.03.2026", "");
        w->SearchClick();
        QCOMPARE(m_ds->recordCount(), 2);
        // Cancel changes nothing (an unscripted box is cancelled).
        w->SearchClick();
        QCOMPARE(m_ds->recordCount(), 2);
        // Unticking the box brings every fetched row back.
        w->TBXCheckFilter->setChecked(false);
        QCOMPARE(m_ds->recordCount(), 4);
        QCOMPARE(w->TBXCheckFilter->toolTip(), QString("Применить фильтр"));
        QCOMPARE(msgs.unexpected().size(), 1); // the cancelled input
    }

    void copyColumn()
    {
        auto w = window();
        pointAt(*w, "FAM");
        m_ds->setCurrentRow(2);
        w->CopyClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ПЕТРОВ"));
        w->DBGridEh1->selectRow(3, true);
        w->DBGridEh1->selectRow(0, true);
        w->CopyClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("петрова/Иванов"));
        QCOMPARE(m_ds->currentRow(), 2);
        QVERIFY(w->StatusBar1->findChild<QLabel *>()->text() == "Выделено 2 записей");
    }

    void sortFromTitleMenu()
    {
        auto w = window();
        pointAt(*w, "PAY");
        w->SortDescClick();
        QCOMPARE(m_ds->value(0, "ID").toInt(), 3);
        w->SortDescClick(); // already descending: nothing happens
        QCOMPARE(w->DBGridEh1->columnSortState(w->c - 1), -1);
        w->SortAscClick();
        QCOMPARE(w->DBGridEh1->columnSortState(w->c - 1), 1);
        QCOMPARE(m_ds->value(3, "ID").toInt(), 3);
        const int payCol = w->c - 1;
        pointAt(*w, "FAM");
        w->SortAscClick();
        QCOMPARE(w->DBGridEh1->columnSortState(payCol), 0);
        QCOMPARE(w->DBGridEh1->tag(), w->c - 1);
    }

    void footers()
    {
        auto w = window();
        w->TBXISumm->setChecked(true);
        w->TBXISummClick();
        const auto footer = [&](const QString &f) { return w->DBGridEh1->footerText(w->DBGridEh1->columnOfField(f)); };
        QCOMPARE(footer("FAM"), QString("4"));
        QCOMPARE(footer("D"), QString("3"));
        QCOMPARE(footer("PAY"), QString("60,75"));
        QCOMPARE(footer("FLAG"), QString());
        w->TBXISumm->setChecked(false);
        w->TBXISummClick();
        QCOMPARE(footer("PAY"), QString());
    }

    void navigatorIsCreatedOnce()
    {
        auto w = window();
        TNavigator *first = w->Create_Nav(w.get(), w.get(), m_ds.get(), m_dm->dSet_nav, "T", w->DBGridEh1,
                                          "NavSubmenuItem_T", m_ds.get(), {}, "1001\\", nullptr);
        QVERIFY(first);
        QCOMPARE(w->Create_Nav(w.get(), w.get(), m_ds.get(), m_dm->dSet_nav, "T", w->DBGridEh1, "NavSubmenuItem_T",
                               m_ds.get(), {}, "1001\\", nullptr),
                 first);
        first->showNavigator();
        QVERIFY(!w->TBXToolbar1->isVisible());
        first->TBXItem1Click();
        QVERIFY(w->TBXToolbar1->isVisible());

        TfParent_Spisok broken;
        try {
            broken.Create_Nav(&broken, &broken, nullptr, nullptr, "", broken.DBGridEh1, "", nullptr, {}, "1002\\",
                              nullptr);
            QFAIL("expected an error");
        } catch (const kv::fb::Error &e) {
            QCOMPARE(e.message(), QString("Ошибка создания объекта (Навигатор)! Повторите действие."));
        }
        QVERIFY(broken.Nav.isNull());
    }

    void dataStatePanel()
    {
        auto *bar = new QStatusBar;
        auto *label = new QLabel(bar);
        bar->addWidget(label);
        {
            TStatusDS st;
            st.setSB(bar);
            st.setEdited(true);
            QCOMPARE(label->text(), QString("Состояние данных: Редактирование"));
            st.setInserted(true);
            QCOMPARE(label->text(), QString("Состояние данных: Вставка"));
            st.setInserted(false);
            st.setEdited(false);
            QCOMPARE(label->text(), QString("Состояние данных: Просмотр"));
        }
        QCOMPARE(bar->findChild<QLabel *>(), label); // the bar outlives the state panel
        delete bar;
    }
};

QTEST_MAIN(TestListWindow)
#include "test_list_window.moc"
