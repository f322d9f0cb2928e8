// The program parameters window on a real database: only editable rows change, and
// only for an administrator; the change is stored at once; the command refuses others.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "main_window.h"
#include "menu_commands.h"
#include "params_window.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>

using kv::admin::ParamsModel;
using kv::admin::ParamsWindow;
using kv::platform::IniFile;
using kv::platform::ScriptedMessages;

class TestParamsWindow : public QObject {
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
    QString stored(const QString &name)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, "SELECT VALUE_PARAM FROM PARAMS WHERE NAME = '" + name + "'",
                            kv::fb::Statement::Params::Raw);
        uow.exec(s);
        const QString v = s.fetch() ? s.value(0).toString() : QString();
        uow.commit();
        return v;
    }
    static int rowOf(ParamsModel *m, const QString &name)
    {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->dataset()->value(r, QStringLiteral("NAME")).toString() == name)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        exec("DELETE FROM PARAMS WHERE NAME IN ('T_EDIT', 'T_FIXED', 'T_HIDDEN')");
        exec("INSERT INTO PARAMS (NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING) "
             "VALUES ('T_EDIT', 'Изменяемый', 'один', 1, 1)");
        exec("INSERT INTO PARAMS (NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING) "
             "VALUES ('T_FIXED', 'Постоянный', 'два', 0, 1)");
        exec("INSERT INTO PARAMS (NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING) "
             "VALUES ('T_HIDDEN', 'Скрытый', 'три', 1, 0)");
        m_dm->openDatasets();
    }

    void editsOnlyEditableRowsAsAdministrator()
    {
        m_dm->roleName = "Admin";
        ParamsWindow w(nullptr, false);
        ParamsModel *m = w.model();
        QCOMPARE(rowOf(m, "T_HIDDEN"), -1);
        const int editable = rowOf(m, "T_EDIT"), fixed = rowOf(m, "T_FIXED");
        QVERIFY(editable >= 0 && fixed >= 0);
        QCOMPARE(m->index(editable, ParamsModel::StatusColumn).data().toString(), kv::admin::kEditableStatus);
        QCOMPARE(m->index(fixed, ParamsModel::StatusColumn).data().toString(), kv::admin::kFixedStatus);
        QCOMPARE(m->headerData(ParamsModel::ValueColumn, Qt::Horizontal).toString(), QString("Значение"));

        // The fixed value is not editable and the write path refuses it.
        QVERIFY(!(m->flags(m->index(fixed, ParamsModel::ValueColumn)) & Qt::ItemIsEditable));
        QVERIFY(!m->setData(m->index(fixed, ParamsModel::ValueColumn), "изменено"));
        QVERIFY(!(m->flags(m->index(editable, ParamsModel::DescriptionColumn)) & Qt::ItemIsEditable));
        QCOMPARE(stored("T_FIXED"), QString("два"));

        // The editable one is written and committed at once.
        QVERIFY(m->flags(m->index(editable, ParamsModel::ValueColumn)) & Qt::ItemIsEditable);
        QVERIFY(m->setData(m->index(editable, ParamsModel::ValueColumn), "новое значение"));
        QCOMPARE(stored("T_EDIT"), QString("новое значение"));

        // The focus entering the description lands in the value.
        w.grid()->setCurrentIndex(m->index(fixed, ParamsModel::DescriptionColumn));
        QCOMPARE(w.grid()->currentIndex().column(), int(ParamsModel::ValueColumn));
        // Enter moves to the next parameter.
        w.grid()->setCurrentIndex(m->index(0, ParamsModel::ValueColumn));
        QTest::keyClick(w.grid(), Qt::Key_Return);
        QCOMPARE(w.grid()->currentIndex().row(), m->rowCount() > 1 ? 1 : 0);
    }

    void othersSeeReadOnly_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("secretar") << "Secretar";
        QTest::newRow("user") << "User";
        QTest::newRow("resol") << "Resol";
    }
    void othersSeeReadOnly()
    {
        QFETCH(QString, role);
        m_dm->roleName = role;
        ParamsWindow w(nullptr, false);
        ParamsModel *m = w.model();
        const int editable = rowOf(m, "T_EDIT");
        QVERIFY(!(m->flags(m->index(editable, ParamsModel::ValueColumn)) & Qt::ItemIsEditable));
        QVERIFY(!m->setData(m->index(editable, ParamsModel::ValueColumn), "чужое"));
        QVERIFY(stored("T_EDIT") != "чужое");
        QVERIFY(w.findChild<QWidget *>("readOnlyNote"));
    }

    void commandOpensOnceForAdministratorsOnly()
    {
        ScriptedMessages script;
        script.expect(kv::platform::Messages::Kind::Warning, "администратор")
            .expect(kv::platform::Messages::Kind::Warning, kv::admin::kParamsAlreadyOpenText);
        MainWindow frame;
        m_dm->roleName = "User";
        QCOMPARE(kv::app::runMenuCommand(frame, "Параметры программы"), kv::app::CommandOutcome::Refused);
        QVERIFY(!ParamsWindow::openWindow());
        m_dm->roleName = "SYSDBA";
        QCOMPARE(kv::app::runMenuCommand(frame, "Параметры программы"), kv::app::CommandOutcome::Ran);
        ParamsWindow *w = ParamsWindow::openWindow();
        QVERIFY(w);
        QCOMPARE(kv::app::runMenuCommand(frame, "Параметры программы"), kv::app::CommandOutcome::Ran);
        QCOMPARE(ParamsWindow::openWindow(), w);
        QVERIFY2(script.clean(), qPrintable(script.report()));
        w->close();
    }
};

QTEST_MAIN(TestParamsWindow)
#include "test_params_window.moc"
