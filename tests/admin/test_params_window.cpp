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

    // A value is checked against its parameter before it is written: refused with what
    // is expected, the stored value kept; one that fits is written.
    void valuesCheckedByTypeAndRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty: written
        QTest::newRow("days: text") << "oznakom_time" << "abc" << "целое число дней от 0 до 365";
        QTest::newRow("days: negative") << "oznakom_time" << "-1" << "целое число дней от 0 до 365";
        QTest::newRow("days: too many") << "oznakom_time" << "366" << "целое число дней от 0 до 365";
        QTest::newRow("days: fits") << "oznakom_time" << "10" << "";
        QTest::newRow("export: 2") << "Export_proc" << "2" << "1 - в OO Calc, 0 - в EXCEL";
        QTest::newRow("export: fits") << "Export_proc" << "1" << "";
        QTest::newRow("work days: yes") << "Kontrol_Work_Days" << "да" << "1 - да, 0 - нет";
        QTest::newRow("copy size: over") << "Max_Size_File_Doc" << "2048" << "от 0 до 1024";
        QTest::newRow("copy size: fraction") << "Max_Size_File_Doc" << "1,5" << "от 0 до 1024";
        QTest::newRow("copy size: none") << "Max_Size_File_Doc" << "" << "";
        QTest::newRow("tax number: 11 digits") << "INN" << "77000000091" << "10 или 12 цифр";
        QTest::newRow("tax number: fits") << "INN" << "770000000912" << "";
        QTest::newRow("mail port: 0") << "Mail_Port" << "0" << "от 1 до 65535";
        QTest::newRow("mail port: over") << "Mail_Port" << "65536" << "от 1 до 65535";
        QTest::newRow("mail port: text") << "Mail_Port" << "imaps" << "от 1 до 65535";
        QTest::newRow("mail port: fits") << "Mail_Port" << "993" << "";
        QTest::newRow("mail port: none") << "Mail_Port" << "" << "";
        QTest::newRow("mail protection: 3") << "Mail_TLS" << "3" << "1 - SSL/TLS, 2 - STARTTLS, 0 - нет";
        QTest::newRow("mail protection: fits") << "Mail_TLS" << "2" << "";
        QTest::newRow("template: outside") << "Print_Vxod" << "/../../etc/passwd" << "без \"..\"";
        QTest::newRow("template: no separator") << "Print_Vxod" << "reports/x.html" << "начинающийся с \"/\"";
        QTest::newRow("template: fits") << "Print_Vxod" << "/reports/reestr_vxod.html" << "";
    }
    void valuesCheckedByTypeAndRange()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        m_dm->roleName = "Admin";
        ParamsWindow w(nullptr, false);
        ParamsModel *m = w.model();
        const int row = rowOf(m, name);
        QVERIFY(row >= 0);
        const QString before = stored(name);
        ScriptedMessages msgs;
        if (!refusal.isEmpty())
            msgs.expect(kv::platform::Messages::Kind::Warning, refusal);
        QCOMPARE(m->setData(m->index(row, ParamsModel::ValueColumn), value), refusal.isEmpty());
        QCoreApplication::processEvents(); // the reason comes once the editor is gone
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(stored(name), refusal.isEmpty() ? value : before);
        QCOMPARE(kv::admin::parameterValueProblem(name, value).isEmpty(), refusal.isEmpty());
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
