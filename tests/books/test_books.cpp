// The reference books on a real database: choosing (keys and names), the already-open
// warning, deletion with its one question, the employee editor with its book buttons,
// the history window and the navigator's pickers.
#include "addressees_book.h"
#include "book_chooser.h"
#include "book_pickers.h"
#include "core/data_module.h"
#include "correspondence_kinds_book.h"
#include "navigator/query_navigator.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "book_combo.h"
#include "departments_book.h"
#include "document_kinds_book.h"
#include "addressee_editor.h"
#include "name_editor.h"
#include "employee_editor.h"
#include "employee_history_window.h"
#include "employees_book.h"
#include "fb/fb_statement.h"
#include "value_pickers.h"
#include "name_keys.h"
#include "platform/scripted_messages.h"
#include "positions_book.h"
#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using kv::data::Dataset;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {

// Runs fn on the next modal window of type T once it is shown (nesting allowed).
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

// Ticks the rows with these keys, in this order.
void tick(ListWindow &book, const QList<int> &ids)
{
    Dataset *ds = book.dataset();
    ds->fetchRest();
    for (int id : ids)
        for (int row = 0; row < ds->recordCount(); ++row)
            if (ds->value(row, "ID").toInt() == id)
                book.m_grid->selectRow(row, true);
}

bool moveTo(Dataset *ds, int id)
{
    return ds->locate("ID", id);
}

} // namespace

class TestBooks : public QObject {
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
    QVariant scalar(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        const QVariant v = s.fetch() ? s.value(0) : QVariant();
        s.close();
        m_dm->readTr().commit();
        return v;
    }
    int count(const QString &table, const QString &where = "1=1")
    {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).toInt();
    }
    void seedKinds()
    {
        exec("DELETE FROM VID_DOC");
        for (int id = 101; id <= 106; ++id)
            exec(QString("INSERT INTO VID_DOC (ID, NAIM) VALUES (%1, 'Вид %1')").arg(id));
        m_dm->dsVid_Doc->reopen();
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        for (const char *t : {"ISPOLN_PODR_HISTORY", "SP_ISPOLN", "SP_PODRAZDELEN", "SP_DOLGNOST", "SP_ADRESAT"})
            exec(QString("DELETE FROM ") + t);
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (31, 'Отдел кадров и учёта')");
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (32, 'Отдел кадров')");
        exec("INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (51, 'Инспектор')");
        exec("INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (52, 'Начальник')");
        exec("INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (53, 'Секретарь')");
        exec("INSERT INTO SP_ADRESAT (ID, ADR, ADRESS) VALUES (41, 'ООО Альфа', 'Москва')");
        exec("INSERT INTO SP_ADRESAT (ID, ADR, ADRESS) VALUES (42, 'ЗАО Бета', 'Тверь')");
        exec("INSERT INTO SP_ADRESAT (ID, ADR, ADRESS) VALUES (43, 'ИП Гамма', 'Тула')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME, ID_PODRAZDELEN, USER_NAME) "
             "VALUES (12, 'Аксёнова', 'Ольга', 31, 'OLGA')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (15, 'Борисов', 'Иван')");
        exec("INSERT INTO SP_ISPOLN (ID, FAM, NAME) VALUES (20, 'Волков', 'Пётр')");
        exec("INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST) VALUES (15, 12, 31, 51)");
        exec("INSERT INTO ISPOLN_PODR_HISTORY (ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST) VALUES (16, 12, 32, 52)");
        m_dm->openDatasets();
        books::installBookPickers(m_navList, &m_params);
    }

    void employeesCarryUserName()
    {
        Dataset *ds = m_dm->dsSp_Ispoln;
        QVERIFY(moveTo(ds, 12));
        QCOMPARE(ds->fieldValue("USER_NAME").toString(), QString("OLGA"));
    }

    void choose_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("vid");
        QTest::newRow("none: the current row") << QList<int>{} << "103";
        QTest::newRow("one") << QList<int>{105} << "105";
        QTest::newRow("three, in ticking order") << QList<int>{104, 101, 106} << "104/101/106";
    }
    void choose()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, vid);
        seedKinds();
        ScriptedMessages msgs;
        bool shown = false;
        whenModal<DocumentKindsBook>([&](DocumentKindsBook &b) {
            shown = true;
            QVERIFY(b.m_choose->isEnabled());
            QVERIFY(b.m_navigator);
            QVERIFY(documentKindsBookSlot == &b);
            QVERIFY(moveTo(b.dataset(), 103));
            tick(b, ticked);
            b.m_choose->trigger();
        });
        const std::optional<QString> chosen = m_navList.pick(2, nullptr);
        QVERIFY(shown);
        QCOMPARE(chosen, std::optional<QString>(vid));
        QVERIFY(!documentKindsBookSlot);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    void closedWithoutChoosingGivesNothing()
    {
        whenModal<CorrespondenceKindsBook>([](CorrespondenceKindsBook &b) { b.reject(); });
        QCOMPARE(m_navList.pick(1, nullptr), std::nullopt);
        QVERIFY(!correspondenceKindsBookSlot);
    }

    void bookFreedAfterAnError()
    {
        whenModal<DocumentKindsBook>([](DocumentKindsBook &b) { b.chooseRows(); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, books::chooseFromBook<DocumentKindsBook>(documentKindsBookSlot, nullptr, [](DocumentKindsBook &) {
                                     throw std::runtime_error("failed after choosing");
                                 }));
        QVERIFY(!documentKindsBookSlot);
    }

    void bookAlreadyOpen_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("warning");
        QTest::newRow("employees") << 0 << "Справочник исполнителей уже открыт!";
        QTest::newRow("document kinds") << 2 << "Справочник видов документов уже открыт!";
        QTest::newRow("addressees") << 3 << "Справочник адресатов уже открыт!";
        QTest::newRow("departments") << 7 << "Справочник подразделений уже открыт!";
    }
    void bookAlreadyOpen()
    {
        QFETCH(int, position);
        QFETCH(QString, warning);
        // The book stands open as a window of its own.
        std::unique_ptr<ReferenceBook> open;
        switch (position) {
        case 0: open.reset(employeesBookSlot = new EmployeesBook(nullptr, false)); break;
        case 2: open.reset(documentKindsBookSlot = new DocumentKindsBook(nullptr, false)); break;
        case 3: open.reset(addresseesBookSlot = new AddresseesBook(nullptr, false)); break;
        default: open.reset(departmentsBookSlot = new DepartmentsBook(nullptr, false)); break;
        }
        open->show();
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, warning);
        QCOMPARE(m_navList.pick(position, nullptr), std::nullopt);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown().first().text, warning);
        QVERIFY(open->isVisible());
        QVERIFY(!open->m_navigator);
    }

    void pickTwoEmployees()
    {
        whenModal<EmployeesBook>([](EmployeesBook &b) {
            tick(b, {12, 15});
            b.chooseRows();
        });
        QCOMPARE(m_navList.pick(0, nullptr), std::optional<QString>("12/15"));
        QVERIFY(!employeesBookSlot);
    }

    void addresseesPickerGivesNames_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("names");
        QTest::newRow("current") << QList<int>{} << "ЗАО Бета";
        QTest::newRow("two, Ctrl+Left") << QList<int>{43, 41} << "ИП Гамма/ООО Альфа";
    }
    void addresseesPickerGivesNames()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, names);
        whenModal<AddresseesBook>([&](AddresseesBook &b) {
            QVERIFY(moveTo(b.dataset(), 42));
            tick(b, ticked);
            QTest::keyClick(b.m_grid->view(), Qt::Key_Left, Qt::ControlModifier);
        });
        QCOMPARE(m_navList.pick(3, nullptr), std::optional<QString>(names));
        QVERIFY(!addresseesBookSlot);
    }

    void deleteSelected_data()
    {
        QTest::addColumn<Messages::Answer>("answer");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("Yes deletes exactly those") << Messages::Answer::Yes << QList<int>{101, 103, 106};
        QTest::newRow("No deletes nothing") << Messages::Answer::No << QList<int>{101, 102, 103, 104, 105, 106};
    }
    void deleteSelected()
    {
        QFETCH(Messages::Answer, answer);
        QFETCH(QList<int>, left);
        seedKinds();
        DocumentKindsBook book(nullptr, false);
        tick(book, {102, 104, 105});
        ScriptedMessages msgs;
        msgs.expectQuestion(answer, "Удалить 3 запись из справочника?");
        book.deleteRows();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.shown().first().text, QString("Удалить 3 запись из справочника?"));
        QList<int> ids;
        kv::fb::Statement s(m_dm->db, "SELECT ID FROM VID_DOC ORDER BY ID", kv::fb::Statement::Params::Raw);
        s.execute(m_dm->readTr());
        while (s.fetch())
            ids << s.value(0).toInt();
        s.close();
        QCOMPARE(ids, left);
    }

    void positionsDeleteOneQuestionOneRow()
    {
        exec("INSERT INTO SP_DOLGNOST (ID, NAIM) VALUES (59, 'Временная')");
        m_dm->dSp_Dolgnost->reopen();
        PositionsBook book(nullptr, false);
        QVERIFY(moveTo(book.dataset(), 59));
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::Yes, "Удалить запись из справочника?");
        book.deleteRows();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(count("SP_DOLGNOST", "ID = 59"), 0);
        QCOMPARE(count("SP_DOLGNOST"), 3);
    }

    void keyByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("key");
        QTest::newRow("whole name before a longer one") << "Отдел кадров" << QVariant(32);
        QTest::newRow("whole name") << "Отдел кадров и учёта" << QVariant(31);
        QTest::newRow("beginning when no whole name") << "Отдел кадров и" << QVariant(31);
        QTest::newRow("empty matches nothing") << "" << QVariant();
        QTest::newRow("blank matches nothing") << "  " << QVariant();
        QTest::newRow("unknown") << "Бухгалтерия" << QVariant();
    }
    void keyByName()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, key);
        const QVariant found = books::keyByName("SP_PODRAZDELEN", "NAIM", name);
        QCOMPARE(found.isNull(), key.isNull());
        if (!key.isNull())
            QCOMPARE(found.toInt(), key.toInt());
    }
    // An entry with an empty name is matched by no empty or blank name, whole or not.
    void blankNamesMatchNobody()
    {
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (39, '')");
        for (const QString &name : {QString(), QString(""), QString("  ")}) {
            QVERIFY(books::keyByName("SP_PODRAZDELEN", "NAIM", name).isNull());
            QVERIFY(books::keyByExactName("SP_PODRAZDELEN", "NAIM", name).isNull());
        }
        exec("DELETE FROM SP_PODRAZDELEN WHERE ID = 39");
    }

    void newEmployee()
    {
        EmployeesBook book(nullptr, false);
        bool chosen = false;
        whenModal<EmployeeEditor>([&](EmployeeEditor &ed) {
            QVERIFY(!ed.m_dismissedDate->isEnabled());
            QVERIFY(!ed.m_removedDate->isEnabled());
            QVERIFY(ed.m_appointedDate->isEnabled());
            ed.m_surname->setPlainText("Новикова");
            ed.m_firstName->setPlainText("Анна");
            ed.m_hiredDate->setValue(QDate(2025, 2, 3));
            // Dates put into the disabled fields never leave the editor.
            ed.m_dismissedDate->setValue(QDate(2026, 1, 1));
            ed.m_removedDate->setValue(QDate(2026, 1, 2));
            whenModal<DepartmentsBook>([&](DepartmentsBook &b) {
                chosen = moveTo(b.dataset(), 32);
                b.chooseRows();
            });
            ed.m_department->button()->click();
            QCOMPARE(ed.m_department->text(), QString("Отдел кадров"));
            ed.m_position->setText("Секретарь");
            whenModal<AddresseesBook>([](AddresseesBook &b) {
                QVERIFY(moveTo(b.dataset(), 42));
                b.chooseRows();
            });
            QTest::keyClick(ed.m_company->combo(), Qt::Key_Down, Qt::ControlModifier);
            QCOMPARE(ed.m_company->text(), QString("ЗАО Бета"));
            ed.accept();
        });
        book.insertRow();
        QVERIFY(chosen);
        QVERIFY(!employeeEditorSlot);
        QVERIFY(!departmentsBookSlot);
        const QString where = "FAM = 'Новикова'";
        QCOMPARE(count("SP_ISPOLN", where), 1);
        QCOMPARE(count("SP_ISPOLN", where + " AND D_UVOLNEN IS NULL AND D_SNAT IS NULL"), 1);
        QCOMPARE(count("SP_ISPOLN", where + " AND D_NACH = DATE '2025-02-03' AND D_ROGDEN IS NULL"), 1);
        QCOMPARE(scalar("SELECT ID_PODRAZDELEN FROM SP_ISPOLN WHERE " + where).toInt(), 32);
        QCOMPARE(scalar("SELECT ID_DOLGNOST FROM SP_ISPOLN WHERE " + where).toInt(), 53);
        QCOMPARE(scalar("SELECT ID_SP_ADRESAT FROM SP_ISPOLN WHERE " + where).toInt(), 42);
        QVERIFY(!addresseesBookSlot);
    }

    void editorCancelChangesNothing()
    {
        EmployeesBook book(nullptr, false);
        Dataset *ds = book.dataset();
        QVERIFY(moveTo(ds, 12));
        const QString row = "SELECT FAM || '|' || COALESCE(ID_PODRAZDELEN, 0) FROM SP_ISPOLN WHERE ID = 12";
        const QString before = scalar(row).toString();
        whenModal<EmployeeEditor>([](EmployeeEditor &ed) {
            QCOMPARE(ed.m_surname->toPlainText(), QString("Аксёнова"));
            QVERIFY(ed.m_removedDate->isEnabled()); // she has a department
            ed.m_surname->setPlainText("Изменено");
            ed.m_department->setText("Отдел кадров");
            ed.reject();
        });
        book.editRow();
        QCOMPARE(scalar(row).toString(), before);
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->fieldValue("ID").toInt(), 12);
    }

    void nameBooks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("staysOnRow");
        QTest::newRow("document kinds") << 0 << "VID_DOC" << "Ввод нового вида документа" << true;
        QTest::newRow("correspondence kinds") << 1 << "VID_POST" << "Ввод нового вида  корреспонденции" << true;
        QTest::newRow("positions") << 2 << "SP_DOLGNOST" << "Ввод/редактирование должности" << false;
        QTest::newRow("departments") << 3 << "SP_PODRAZDELEN" << "Ввод нового подразделения или службы" << true;
    }
    // Insert opens the empty editor, F4 and Enter the filled one; OK writes through the
    // book's procedure, Cancel writes nothing; the grid lands where the book says.
    void nameBooks()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, caption);
        QFETCH(bool, staysOnRow);
        exec("DELETE FROM " + table + " WHERE ID BETWEEN 200 AND 299 OR NAIM STARTING WITH 'Новая'");
        for (int id = 201; id <= 204; ++id)
            exec(QString("INSERT INTO %1 (ID, NAIM) VALUES (%2, 'Запись %2')").arg(table).arg(id));
        std::unique_ptr<ReferenceBook> book;
        switch (kind) {
        case 0: book = std::make_unique<DocumentKindsBook>(nullptr, false); break;
        case 1: book = std::make_unique<CorrespondenceKindsBook>(nullptr, false); break;
        case 2: book = std::make_unique<PositionsBook>(nullptr, false); break;
        default: book = std::make_unique<DepartmentsBook>(nullptr, false); break;
        }
        Dataset *ds = book->dataset();
        ds->reopen();
        QWidget *grid = book->m_grid->view();
        ScriptedMessages msgs;

        QVERIFY(moveTo(ds, 203));
        whenModal<NameEditor>([&](NameEditor &ed) {
            QCOMPARE(ed.windowTitle(), caption);
            QCOMPARE(ed.name(), QString());
            ed.setName("Новая запись");
            ed.accept();
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(count(table, "NAIM = 'Новая запись'"), 1);
        QCOMPARE(ds->currentRow(), 0);

        QVERIFY(moveTo(ds, 203));
        whenModal<NameEditor>([&](NameEditor &ed) {
            QCOMPARE(ed.windowTitle(), caption);
            QCOMPARE(ed.name(), QString("Запись 203"));
            ed.setName("Запись 203 изменена");
            ed.accept();
        });
        QTest::keyClick(grid, Qt::Key_F4);
        QCOMPARE(scalar("SELECT NAIM FROM " + table + " WHERE ID = 203").toString(), QString("Запись 203 изменена"));
        if (staysOnRow)
            QCOMPARE(ds->fieldValue("ID").toInt(), 203);
        else
            QCOMPARE(ds->currentRow(), 0);

        QVERIFY(moveTo(ds, 202));
        whenModal<NameEditor>([&](NameEditor &ed) {
            QCOMPARE(ed.name(), QString("Запись 202"));
            ed.setName("Не сохранять");
            ed.reject();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(scalar("SELECT NAIM FROM " + table + " WHERE ID = 202").toString(), QString("Запись 202"));
        QCOMPARE(count(table, "NAIM = 'Не сохранять'"), 0);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    void addresseeEditing()
    {
        AddresseesBook book(nullptr, false);
        Dataset *ds = book.dataset();
        QVERIFY(moveTo(ds, 43));
        whenModal<AddresseeEditor>([](AddresseeEditor &ed) {
            QCOMPARE(ed.windowTitle(), QString("Ввод адресата"));
            QCOMPARE(ed.m_addressee->toPlainText(), QString("ИП Гамма"));
            QCOMPARE(ed.m_address->toPlainText(), QString("Тула"));
            ed.m_address->setPlainText("Тула, ул. Ленина, 1");
            ed.accept();
        });
        book.editRow();
        QCOMPARE(scalar("SELECT ADR || '|' || ADRESS FROM SP_ADRESAT WHERE ID = 43").toString(),
                 QString("ИП Гамма|Тула, ул. Ленина, 1"));
        QCOMPARE(ds->currentRow(), 0);
    }

    void departmentDeletion_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<Messages::Answer>("answer");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("left");
        QTest::newRow("No") << 35 << Messages::Answer::No << false << 3;
        QTest::newRow("in use: rolled back and reported") << 31 << Messages::Answer::Yes << true << 3;
        QTest::newRow("Yes") << 35 << Messages::Answer::Yes << false << 2;
    }
    void departmentDeletion()
    {
        QFETCH(int, id);
        QFETCH(Messages::Answer, answer);
        QFETCH(bool, refused);
        QFETCH(int, left);
        exec("DELETE FROM SP_PODRAZDELEN WHERE ID NOT IN (31, 32)");
        exec("INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (35, 'Склад')");
        m_dm->dSp_Podrazdelen->reopen();
        DepartmentsBook book(nullptr, false);
        QVERIFY(moveTo(book.dataset(), id));
        ScriptedMessages msgs;
        msgs.expectQuestion(answer, "Удалить запись из справочника?");
        if (refused)
            msgs.expect(Messages::Kind::Error);
        book.deleteRows();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        if (refused) {
            const QString text = msgs.shown().last().text;
            QVERIFY2(text.startsWith("SQL код ошибки - ") && text.contains("\r\nServer error code - ") &&
                         text.contains("\r\nСодержание ошибки - "),
                     qPrintable(text));
        }
        QCOMPARE(count("SP_PODRAZDELEN"), left);
        QCOMPARE(book.m_statusBar->findChild<QLabel *>()->text(), "Количество записей-" + QString::number(left));
    }

    void usersItemsPointToTheUsersWindow()
    {
        EmployeesBook book(nullptr, false);
        QCOMPARE(book.m_serverUser->text(), QString("Пользователь SQL-сервера "));
        for (QAction *item : {book.m_linkUser, book.m_unlinkUser}) {
            ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Error,
                        "Сопоставление/удаление пользователя Sql-сервера доступно только в "
                        "режиме Настройки программы -> Администрирование -> Пользователи и пароли");
            item->trigger();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
    }

    void historyDeleteAsksWithTheRowsId()
    {
        QVERIFY(moveTo(m_dm->dsSp_Ispoln, 12));
        EmployeeHistoryWindow history;
        Dataset *ds = m_dm->dIspoln_Podr_History;
        QCOMPARE(ds->recordCount(), 2);
        QVERIFY(moveTo(ds, 15));
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::No, "Удалить запись(ID=15)");
        history.deleteHistoryRow();
        QCOMPARE(count("ISPOLN_PODR_HISTORY", "ID_ISPOLN = 12"), 2);
        msgs.expectQuestion(Messages::Answer::Yes, "Удалить запись(ID=15)");
        QVERIFY(moveTo(ds, 15));
        history.deleteHistoryRow();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(msgs.shown().last().text, QString("Удалить запись(ID=15)"));
        QCOMPARE(count("ISPOLN_PODR_HISTORY", "ID = 15"), 0);
        QCOMPARE(count("ISPOLN_PODR_HISTORY", "ID = 16"), 1);
        QCOMPARE(ds->recordCount(), 1);
    }
};

QTEST_MAIN(TestBooks)
#include "test_books.moc"
