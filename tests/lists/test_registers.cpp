// Registers of incoming and outgoing documents: the selection by date, range and executor,
// the window's options and grid, printing through the templates, the marks a print to a
// printer leaves (and a preview or PDF does not), the executor's next start number, and
// the failures: a missing template, a mark that cannot be written.
#include "core/data_module.h"
#include "core/registers.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "register_window.h"
#include "report_pages.h"
#include "report_window.h"
#include "test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QtTest>

using kv::data::DataModule;
using kv::data::RegisterKind;
using kv::data::RegisterOptions;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;
namespace registers = kv::data::registers;

namespace {
const char *const kFixture[] = {
    "INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (801, 'Канцелярия')",
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (801, 'Иванов', 'Иван', 'Иванович', 801)",
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (802, 'Петрова', 'Анна', NULL, 801)",
    // A name that begins with the next one's, with the lower key.
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (803, 'Сидоров', 'Петрович', NULL, 801)",
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (804, 'Сидоров', 'Петр', NULL, 801)",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (801, 3101, '2026-03-02', 0, 801, 'О поставке труб', 'ПАО Завод')",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (802, 3102, '2026-03-02', 0, 802, 'Запрос сведений', 'Налоговая инспекция')",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (803, 3103, '2026-03-02', 0, 804, 'Приглашение на совещание', 'Администрация')",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (804, 3104, '2026-03-03', 0, 801, 'Претензия', 'ООО Ромашка')",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (805, 77, '2026-03-02', 1, 801, 'Ответ на запрос', 'Налоговая инспекция')",
    "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN) "
    "VALUES (801, 801, '12/7', '2026-02-27', '2026-03-02', '2026-03-20')",
    "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL) VALUES (802, 802, 'НИ-5', '2026-02-28', '2026-03-02')",
    "INSERT INTO VXOD (ID, ID_REG) VALUES (803, 803)",
    "INSERT INTO VXOD (ID, ID_REG) VALUES (804, 804)",
    "INSERT INTO ISXOD (ID, ID_REG, ID_ISPOLN, CENA_KONV) VALUES (805, 805, 802, 12.5)",
    // Петрова is an executor of 801 and responsible for 802.
    "INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH) VALUES (801, 801, 802, 801, '2026-03-04')",
};

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<ReportWindow *> previews()
{
    QList<ReportWindow *> all;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *r = qobject_cast<ReportWindow *>(w))
            all << r;
    return all;
}

RegisterOptions onDate(const QDate &d, RegisterKind kind = RegisterKind::Incoming, bool reprint = false)
{
    RegisterOptions o;
    o.kind = kind;
    o.from = o.to = d;
    o.reprint = reprint;
    return o;
}

const QDate kMarch2(2026, 3, 2);
const QDate kMarch3(2026, 3, 3);
} // namespace

class TestRegisters : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<DataModule> m_dm;

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    QVariant scalar(const QString &sql)
    {
        kv::fb::Statement s(m_dm->db, sql);
        s.execute(m_dm->readTr());
        const QVariant v = s.fetch() ? s.value(0) : QVariant();
        s.close();
        return v;
    }
    QList<int> markedKeys()
    {
        QList<int> keys;
        kv::fb::Statement s(m_dm->db, "SELECT ID FROM REGISTR WHERE P_PRN IS NOT NULL AND ID BETWEEN 801 AND 899 ORDER BY ID");
        s.execute(m_dm->readTr());
        while (s.fetch())
            keys << s.value(0).toInt();
        s.close();
        return keys;
    }
    static QList<int> keysOf(kv::data::Dataset *ds)
    {
        QList<int> keys;
        for (int r = 0; r < ds->recordCount(); ++r)
            keys << ds->value(r, "ID").toInt();
        return keys;
    }
    static QString artefact(const QString &name)
    {
        QDir().mkpath(KV_ARTEFACT_DIR);
        return QDir(KV_ARTEFACT_DIR).filePath(name);
    }
    // Prints the preview "to a printer" whose output is a PDF file.
    static void printOn(ReportWindow *w, const QString &pdf)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        w->printTo(printer);
    }
    // Prints and says yes to "Реестр напечатан?".
    static void printConfirmed(ReportWindow *w, const QString &pdf)
    {
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::Yes, RegisterWindow::kPrintedQuestion);
        printOn(w, pdf);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }
    void selectIn(RegisterWindow &w, const QString &date, int kind, bool reprint = false, const QString &executor = {})
    {
        w.showOptions();
        w.m_kind->setCurrentIndex(kind);
        w.m_date->setText(date);
        if (!executor.isEmpty())
            w.m_executorName->setCurrentText(executor);
        w.m_reprint->setChecked(reprint);
        w.runSelection();
    }
    static void closePreviews()
    {
        for (ReportWindow *w : previews())
            delete w;
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        for (const char *sql : kFixture)
            exec(QString::fromUtf8(sql));
        m_dm->openDatasets();
        const QDir shipped(QStringLiteral(KV_SOURCE_ROOT "/reports"));
        QDir().mkpath(m_env.localData() + "/reports");
        for (const QString &f : shipped.entryList({"*.html"}, QDir::Files))
            QVERIFY(QFile::copy(shipped.filePath(f), m_env.localData() + "/reports/" + f));
    }
    void init() { exec("UPDATE REGISTR SET P_PRN = NULL WHERE ID BETWEEN 801 AND 899"); exec("DELETE FROM PRN_POLUCH"); }
    void cleanup() { closePreviews(); }
    void cleanupTestCase() { m_dm.reset(); }

    // Which documents each kind of selection takes.
    void selection_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("executor");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("incoming on a date") << 0 << false << "" << QList<int>{801, 802, 803};
        QTest::newRow("incoming in a range") << 0 << true << "" << QList<int>{801, 802, 803, 804};
        QTest::newRow("outgoing on a date") << 1 << false << "" << QList<int>{805};
        // Responsible for 802, executor of 801.
        QTest::newRow("executor") << 0 << false << "Петрова Анна" << QList<int>{801, 802};
        QTest::newRow("executor by the start of the name") << 0 << true << "Иванов" << QList<int>{801, 804};
        // "Сидоров Петр" is a whole name: not "Сидоров Петрович", whose key is lower.
        QTest::newRow("executor by the whole name first") << 0 << false << "Сидоров Петр" << QList<int>{803};
        QTest::newRow("nobody of that name") << 0 << false << "Никто" << QList<int>{};
    }
    void selection()
    {
        QFETCH(int, kind);
        QFETCH(bool, range);
        QFETCH(QString, executor);
        QFETCH(QList<int>, keys);
        RegisterOptions o = onDate(kMarch2, RegisterKind(kind));
        o.range = range;
        o.to = range ? kMarch3 : kMarch2;
        o.executorName = executor;
        kv::data::RegisterExecutor found;
        kv::data::Dataset *ds = registers::select(*m_dm, o, &found);
        QCOMPARE(keysOf(ds), keys);
        if (executor == "Сидоров Петр") {
            QCOMPARE(found.id, 804);
            QCOMPARE(registers::executorLine(&found), QString("(Выборочный на исполнителя: Сидоров Петр, Канцелярия)"));
        }
    }

    // The heading lines of the report.
    void headings()
    {
        RegisterOptions o = onDate(kMarch2);
        QCOMPARE(registers::dateLine(o), QString("на 02.03.2026"));
        o.range = true;
        o.to = kMarch3;
        QCOMPARE(registers::dateLine(o), QString(" за период с 02.03.2026 по 03.03.2026"));
        QCOMPARE(registers::executorLine(nullptr), QString());
        // A date that cannot be read.
        QVERIFY_THROWS_EXCEPTION(kv::data::RegisterError, registers::select(*m_dm, onDate(QDate())));
    }

    // The window: buttons disabled until the options were shown and a selection has run,
    // the grid's columns for each kind, the options' defaults and the mutual exclusion
    // of "Вся почта" and an executor.
    void windowOptionsAndGrid()
    {
        RegisterWindow w(nullptr, false);
        QCOMPARE(w.windowTitle(), QString("Печать реестров входящих/исходящих документов"));
        QVERIFY(!w.m_refresh->isEnabled());
        QVERIFY(!w.m_print->isEnabled());
        QVERIFY(w.m_options->isHidden());
        QCOMPARE(w.m_executorName->findText("Петрова Анна") >= 0, true);
        w.showOptions();
        QVERIFY(!w.m_options->isHidden());
        QVERIFY(w.m_refresh->isEnabled());
        QVERIFY(!w.m_print->isEnabled());
        QVERIFY(w.m_allMail->isChecked() && w.m_previewFirst->isChecked() && !w.m_reprint->isChecked());
        QVERIFY(w.m_onDate->isChecked() && w.m_date->isEnabled() && !w.m_rangeFrom->isEnabled());
        w.m_inRange->setChecked(true);
        QVERIFY(!w.m_date->isEnabled() && w.m_rangeFrom->isEnabled() && w.m_rangeTo->isEnabled());
        w.m_onDate->setChecked(true);
        w.m_executorName->setCurrentText("Петрова Анна");
        QVERIFY(!w.m_allMail->isChecked());
        w.m_allMail->setChecked(true);
        QCOMPARE(w.m_executorName->currentText(), QString());

        struct Case {
            int kind;
            QStringList titles;
        };
        const Case cases[] = {
            {0,
             {"Рег. номер", "Дата рег-ции", "Откуда поступил документ", "Краткое содержание документа", "Исх. номер",
              "Дата создания", "Дата получения", "Дата контроля", "Дата снятия с контроля", "Фам. ответственного",
              "Признак печати"}},
            {1,
             {"Рег. номер", "Дата рег-ции", "Куда отправлен документ", "Краткое содержание документа", "Автор резолюции",
              "Исполнитель", "Цена конверта", "Цена карточки увед.", "Цена марок", "Признак печати"}},
        };
        for (const Case &c : cases) {
            selectIn(w, "02.03.2026", c.kind);
            QVERIFY(w.m_print->isEnabled());
            QVERIFY(w.m_options->isHidden());
            QStringList titles;
            for (int col = 0; col < w.m_grid->columnCount(); ++col)
                if (w.m_grid->isColumnVisible(col))
                    titles << w.m_grid->columnTitle(col);
            QCOMPARE(titles, c.titles);
        }
        // A date that cannot be read: the message, and the last selection stays.
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "Ошибка открытия базы!");
        selectIn(w, "31.02.2026", 0);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    // Printed to a printer: the PDF holds heading, numbers and dates; the documents are
    // marked, so the same day's register is empty the second time; with "Повторная
    // печать" they come back and printing marks nothing more.
    void printMarksAndSecondSelectionIsEmpty()
    {
        RegisterWindow w(nullptr, false);
        selectIn(w, "02.03.2026", 0);
        QCOMPARE(keysOf(m_dm->dsPrint_Vxod), (QList<int>{801, 802, 803}));
        ScriptedMessages msgs;
        ReportWindow *preview = w.printRegister();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(preview);
        QVERIFY(markedKeys().isEmpty()); // the preview marks nothing
        const QString pdf = artefact("register_incoming.pdf");
        QFile::remove(pdf);
        msgs.expectQuestion(Messages::Answer::Yes, RegisterWindow::kPrintedQuestion);
        printOn(preview, pdf);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(markedKeys(), (QList<int>{801, 802, 803}));
        const QString text = pdfText(pdf).simplified();
        for (const char *e : {"РЕЕСТР ВХОДЯЩИХ ДОКУМЕНТОВ", "на 02.03.2026", "3101", "3102", "3103", "02.03.2026",
                                 "ПАО Завод", "12/7", "27.02.2026", "Петрова Анна"})
            QVERIFY2(text.contains(QString::fromUtf8(e)), qPrintable(QString::fromUtf8(e) + " not in: " + text));
        QProcess png;
        png.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, artefact("register_incoming")});
        QVERIFY(png.waitForFinished(30000));
        QVERIFY(QFileInfo(artefact("register_incoming.png")).size() > 0);
        // The register shows what is left to print: nothing.
        QCOMPARE(m_dm->dsPrint_Vxod->recordCount(), 0);
        selectIn(w, "02.03.2026", 0);
        QCOMPARE(m_dm->dsPrint_Vxod->recordCount(), 0);

        // Reprint: the printed documents again, and a print marks nothing new.
        selectIn(w, "03.03.2026", 0, true);
        QCOMPARE(keysOf(m_dm->dsPrint_Vxod), QList<int>{804});
        ReportWindow *again = w.printRegister();
        QVERIFY(again);
        printOn(again, artefact("register_reprint.pdf"));
        QCOMPARE(markedKeys(), (QList<int>{801, 802, 803}));
        selectIn(w, "02.03.2026", 0, true);
        QCOMPARE(keysOf(m_dm->dsPrint_Vxod), (QList<int>{801, 802, 803}));
    }

    // The preview has no default button: Enter prints nothing. A print the user does not
    // confirm (a printer that jammed, a print to a file by mistake) marks nothing.
    void onlyAConfirmedPrintMarks()
    {
        RegisterWindow w(nullptr, false);
        selectIn(w, "02.03.2026", 0);
        ReportWindow *preview = w.printRegister();
        QVERIFY(preview);
        for (QPushButton *b : preview->findChildren<QPushButton *>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->text()));
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        {
            ScriptedMessages none;
            QTest::keyClick(preview, Qt::Key_Return);
            QVERIFY2(none.clean(), qPrintable(none.report()));
        }
        QVERIFY(preview->isVisible());
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::No, RegisterWindow::kPrintedQuestion);
        printOn(preview, artefact("register_unconfirmed.pdf"));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(markedKeys().isEmpty());
        selectIn(w, "02.03.2026", 0);
        QCOMPARE(keysOf(m_dm->dsPrint_Vxod), (QList<int>{801, 802, 803}));
    }

    // Preview and PDF mark nothing; an outgoing register marks nothing either.
    void previewAndPdfMarkNothing()
    {
        RegisterWindow w(nullptr, false);
        for (int kind : {0, 1}) {
            selectIn(w, "02.03.2026", kind);
            ReportWindow *preview = w.printRegister();
            QVERIFY(preview);
            QVERIFY(preview->savePdf(artefact(QString("register_pdf_%1.pdf").arg(kind))));
            if (kind == 1) {
                const QString text = pdfText(artefact("register_pdf_1.pdf")).simplified();
                QVERIFY2(text.contains("РЕЕСТР ИСХОДЯЩИХ ДОКУМЕНТОВ") && text.contains("77") &&
                             text.contains("Налоговая инспекция"),
                         qPrintable(text));
                printOn(preview, artefact("register_outgoing.pdf"));
            }
        }
        QVERIFY(markedKeys().isEmpty());
    }

    // An executor's register: his documents from his stored start number; after printing
    // the number is max(NDOC) + 1, the row added when he had none and updated after.
    void executorRegisterStoresStartNumber()
    {
        RegisterWindow w(nullptr, false);
        selectIn(w, "02.03.2026", 0, false, "Петрова Анна");
        QCOMPARE(w.selectedExecutor().id, 802);
        QCOMPARE(keysOf(m_dm->dsPrint_Vxod), (QList<int>{801, 802}));
        ReportWindow *preview = w.printRegister();
        QVERIFY(preview);
        QVERIFY(preview->document()->toPlainText().contains("(Выборочный на исполнителя: Петрова Анна, Канцелярия)"));
        QVERIFY(scalar("SELECT COUNT(*) FROM PRN_POLUCH").toInt() == 0);
        printConfirmed(preview, artefact("register_executor.pdf"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM PRN_POLUCH WHERE ID_ISPOLN = 802").toInt(), 1);
        QCOMPARE(scalar("SELECT PN_PRN FROM PRN_POLUCH WHERE ID_ISPOLN = 802").toInt(), 3103);
        // The next register of his starts after the printed ones, marks or not.
        exec("UPDATE REGISTR SET P_PRN = NULL WHERE ID BETWEEN 801 AND 899");
        selectIn(w, "02.03.2026", 0, false, "Петрова Анна");
        QCOMPARE(m_dm->dsPrint_Vxod->recordCount(), 0);
        // From a lower number: the row is updated, not doubled.
        exec("UPDATE PRN_POLUCH SET PN_PRN = 3102 WHERE ID_ISPOLN = 802");
        selectIn(w, "02.03.2026", 0, false, "Петрова Анна");
        QCOMPARE(keysOf(m_dm->dsPrint_Vxod), QList<int>{802});
        printConfirmed(w.printRegister(), artefact("register_executor2.pdf"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM PRN_POLUCH WHERE ID_ISPOLN = 802").toInt(), 1);
        QCOMPARE(scalar("SELECT PN_PRN FROM PRN_POLUCH WHERE ID_ISPOLN = 802").toInt(), 3103);
        // A reprint ignores the start number and stores nothing.
        selectIn(w, "02.03.2026", 0, true, "Петрова Анна");
        QCOMPARE(keysOf(m_dm->dsPrint_Vxod), (QList<int>{801, 802}));
        exec("UPDATE PRN_POLUCH SET PN_PRN = 5 WHERE ID_ISPOLN = 802");
        printOn(w.printRegister(), artefact("register_executor3.pdf"));
        QCOMPARE(scalar("SELECT PN_PRN FROM PRN_POLUCH WHERE ID_ISPOLN = 802").toInt(), 5);
    }

    // A missing template: its message, no preview, nothing marked.
    void missingTemplateStops()
    {
        RegisterWindow w(nullptr, false);
        selectIn(w, "02.03.2026", 0);
        exec("UPDATE PARAMS SET VALUE_PARAM = '/reports/none.html' WHERE NAME = 'Print_Vxod'");
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Error, "Не найден файл шаблона для печати документа!");
        QVERIFY(!w.printRegister());
        exec("UPDATE PARAMS SET VALUE_PARAM = '/reports/reestr_vxod.html' WHERE NAME = 'Print_Vxod'");
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(previews().isEmpty());
        QVERIFY(markedKeys().isEmpty());
    }

    // A mark that cannot be written (another workstation holds the row) rolls back every
    // mark of that print and shows the message.
    void markFailureRollsBackEveryMark()
    {
        RegisterWindow w(nullptr, false);
        selectIn(w, "02.03.2026", 0);
        ReportWindow *preview = w.printRegister();
        QVERIFY(preview);
        kv::fb::Attachment other;
        other.attach(kvtest::embedded(m_dm->databaseName()));
        kv::fb::Transaction holder(other, kv::fb::Transaction::Kind::Update);
        holder.start();
        kv::fb::Statement hold(other, "UPDATE REGISTR SET SODERG = SODERG WHERE ID = 803");
        hold.execute(holder);
        ScriptedMessages msgs;
        msgs.expectQuestion(Messages::Answer::Yes, RegisterWindow::kPrintedQuestion);
        msgs.expect(Messages::Kind::Error, "Ошибка, ошибка изменения записи!!! Обратитесь к администратору!!!");
        printOn(preview, artefact("register_failed.pdf"));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        holder.rollback();
        other.detach();
        QVERIFY(markedKeys().isEmpty());
    }

    // A long register is laid out in parts: the preview has its first pages before the
    // rest; the pages run on without gaps and the PDF holds every row.
    void longRegisterInParts()
    {
        QString rows;
        for (int i = 1; i <= 1500; ++i)
            rows += QString("<tr><td>%1</td><td>Документ %2</td></tr>\n").arg(i).arg(100000 + i);
        const QString html = "<html><head><title>Долгий</title></head><body><h2>РЕЕСТР</h2>"
                             "<table border=1 width=\"100%\"><thead><tr><th>№</th><th>Документ</th></tr></thead>" +
                             rows + "</table><p>Передал</p></body></html>";
        ReportWindow w(html, QString());
        QVERIFY(w.pages().partCount() >= 1);
        QVERIFY(!w.pages().isComplete());
        QVERIFY(w.pages().pageCount() > 0);
        const QString pdf = artefact("register_long.pdf");
        QVERIFY(w.savePdf(pdf));
        QVERIFY(w.pages().isComplete());
        QVERIFY(w.pages().partCount() > 1);
        const QString text = pdfText(pdf);
        for (int i : {1, 400, 401, 777, 1500})
            QVERIFY2(text.contains(QString("Документ %1").arg(100000 + i)), qPrintable(QString::number(i)));
        QCOMPARE(text.count("Документ 1"), 1500);
        QVERIFY(text.contains("Передал"));
        QCOMPARE(text.count("РЕЕСТР"), 1);
        // The page numbers go on across the parts.
        QVERIFY(text.contains(QString::number(w.pages().pageCount())));
    }
};

QTEST_MAIN(TestRegisters)
#include "test_registers.moc"
