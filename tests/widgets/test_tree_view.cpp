// The tree over id/parent rows on a real database: structure from one read, paths,
// find without wrap, reselecting after a reload, rows with missing or looping parents.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_connection.h"
#include "fb/fb_statement.h"
#include "test_support.h"
#include "widgets/tree_view.h"

#include <QtTest>

using namespace kv::data;
using kv::widgets::TreeColumns;
using kv::widgets::TreeView;

class TestTreeView : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<DataModule> m_dm;
    std::unique_ptr<Dataset> m_ds;
    TreeColumns m_columns;

    void exec(const QString &sql)
    {
        UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    void node(int id, int parent, const QString &name, int picture = 10)
    {
        exec(QString("INSERT INTO T (ID, ID_PARENT, IMAGE_INDEX, NAIM, TXT) VALUES (%1, %2, %3, '%4', '%4 текст')")
                 .arg(id)
                 .arg(parent ? QString::number(parent) : QString("NULL"))
                 .arg(picture)
                 .arg(name));
    }
    QString pathOf(TreeView &view, qint64 key) { return view.treeModel()->pathOf(view.treeModel()->indexOfKey(key)); }

private slots:
    void initTestCase()
    {
        const QString db = m_env.path("tree.fdb");
        {
            kv::fb::Attachment att;
            att.create(kvtest::embedded(db));
        }
        m_env.writeSetup("", db);
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, ID_PARENT INTEGER, IMAGE_INDEX INTEGER, "
             "NAIM VARCHAR(40), TXT VARCHAR(60))");
        // Children before their parents in key order, a dangling parent, a ring of two.
        node(1, 20, "Дело 1", 5);
        node(2, 20, "Дело 2", 5);
        node(10, 0, "Корень А");
        node(20, 10, "Номер 01");
        node(30, 0, "Корень Б");
        node(31, 30, "Номер 02");
        node(32, 31, "Дело 3", 5);
        node(40, 999, "Сирота");
        node(50, 51, "Кольцо 1");
        node(51, 50, "Кольцо 2");
        m_ds = std::make_unique<Dataset>(*m_dm, "dT");
        m_ds->setSelectSql("SELECT * FROM T ORDER BY ID");
        m_ds->setFetchAll(false);
        m_columns.text = "TXT";
        m_columns.name = "NAIM";
    }

    void structureAndPaths()
    {
        m_ds->reopen();
        TreeView view;
        view.reload(*m_ds, m_columns);
        const auto *model = view.treeModel();
        QCOMPARE(model->nodeCount(), 10);
        // Roots in row order: the orphan and the ring's first node come up as roots.
        QStringList roots;
        for (int r = 0; r < model->rowCount(); ++r)
            roots << model->nameOf(model->index(r, 0));
        QCOMPARE(roots, (QStringList{"Корень А", "Корень Б", "Сирота", "Кольцо 1"}));
        QCOMPARE(model->rowCount(model->indexOfKey(20)), 2);
        QCOMPARE(pathOf(view, 10), QString("Корень А"));
        QCOMPARE(pathOf(view, 2), QString("Корень А-Номер 01-Дело 2"));
        QCOMPARE(pathOf(view, 51), QString("Кольцо 1-Кольцо 2"));
        QCOMPARE(model->pictureOf(model->indexOfKey(32)), 5);
        QCOMPARE(model->textOf(model->indexOfKey(32)), QString("Дело 3 текст"));
        QCOMPARE(model->parentKeyOf(model->indexOfKey(32)), qint64(31));
        QCOMPARE(model->parentKeyOf(model->indexOfKey(40)), qint64(0));
    }

    void findWithoutWrap_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found"); // 0: nothing selected afterwards
        QTest::newRow("next in display order") << 10 << "дело" << 1;
        QTest::newRow("skips the current node") << 1 << "ДЕЛО" << 2;
        QTest::newRow("into the next root") << 2 << "дело" << 32;
        QTest::newRow("no wrap to the first node") << 32 << "корень а" << 0;
        QTest::newRow("nothing matches") << 10 << "нет такого" << 0;
    }
    void findWithoutWrap()
    {
        QFETCH(int, from);
        QFETCH(QString, text);
        QFETCH(int, found);
        m_ds->reopen();
        TreeView view;
        view.reload(*m_ds, m_columns);
        QVERIFY(view.selectKey(from));
        QSignalSpy changed(&view, &TreeView::nodeChanged);
        QCOMPARE(view.findNext(text), found != 0);
        QCOMPARE(view.currentKey(), qint64(found));
        QCOMPARE(view.hasCurrent(), found != 0);
        QVERIFY(!changed.isEmpty());
        if (found)
            QVERIFY(view.isExpanded(view.currentIndex().parent()));
    }

    void findWithoutCurrentSearchesNothing()
    {
        m_ds->reopen();
        TreeView view;
        view.reload(*m_ds, m_columns);
        QVERIFY(!view.findNext("Дело"));
        QVERIFY(!view.hasCurrent());
    }

    void reloadKeepsTheNode()
    {
        m_ds->reopen();
        TreeView view;
        view.reload(*m_ds, m_columns);
        QVERIFY(view.selectKey(32));
        node(33, 31, "Дело 4", 5);
        m_ds->reopen();
        view.reload(*m_ds, m_columns);
        QCOMPARE(view.currentKey(), qint64(32));
        QCOMPARE(view.treeModel()->nodeCount(), 11);
        // Another key given: that node is selected instead.
        view.reload(*m_ds, m_columns, 33);
        QCOMPARE(view.currentKey(), qint64(33));
        exec("DELETE FROM T WHERE ID = 33");
    }
};

QTEST_MAIN(TestTreeView)
#include "test_tree_view.moc"
