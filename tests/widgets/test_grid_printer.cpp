// Printing a list on a real database to PDF, read back with pdftotext: header, footer,
// text before the table, titles on every page, page numbers, hidden columns left out;
// the preview paints the same pages.
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "test_support.h"
#include "widgets/grid_printer.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace kv::data;
using kv::widgets::GridPrinter;

namespace {

// The text of a PDF's pages (all when first is 0), or a null string without pdftotext.
QString pdfText(const QString &pdf, int first = 0, int last = 0)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return {};
    QStringList args{"-layout", "-enc", "UTF-8"};
    if (first > 0)
        args << "-f" << QString::number(first) << "-l" << QString::number(last);
    QProcess p;
    p.start("pdftotext", args << pdf << "-");
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString("");
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    if (!p.waitForFinished(30000))
        return -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool isPdf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

} // namespace

class TestGridPrinter : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<DataModule> m_dm;

    void exec(const QString &sql)
    {
        UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }

    std::unique_ptr<Dataset> list(const QString &where)
    {
        auto ds = std::make_unique<Dataset>(*m_dm, "dList");
        ds->setSelectSql("SELECT ID, NOMER, NAIM, D, PAY FROM LST " + where + " ORDER BY ID");
        ds->fieldDef("ID").visible = false;
        ds->fieldDef("ID").displayLabel = "Скрытый ключ";
        ds->fieldDef("NOMER").displayLabel = "Номер";
        ds->fieldDef("NAIM").displayLabel = "Содержание";
        ds->fieldDef("D").displayLabel = "Дата";
        ds->fieldDef("D").displayFormat = "dd.mm.yyyy";
        ds->fieldDef("PAY").displayLabel = "Сумма";
        ds->open();
        return ds;
    }

    static void texts(GridPrinter &gp)
    {
        gp.setHeaderRight("Журнал входящих документов");
        gp.setFooterRight("Канцелярия/ИНН:7701234567");
        gp.setTextBefore("\n\nНастройка навигатора: За март");
    }

private slots:
    void initTestCase()
    {
        const QString db = m_env.path("print.fdb");
        {
            kv::fb::Attachment att;
            att.create(kvtest::embedded(db));
        }
        m_env.writeSetup("", db);
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        exec("CREATE TABLE LST (ID INTEGER NOT NULL PRIMARY KEY, NOMER VARCHAR(20), NAIM VARCHAR(2000), D DATE, "
             "PAY NUMERIC(18,2))");
        exec("INSERT INTO LST VALUES (1, '15/1-вх', 'Письмо о согласовании', DATE '2026-03-05', 1234.5)");
        exec("INSERT INTO LST VALUES (2, '16-вх', 'Запрос', NULL, NULL)");
        // Many rows, some of them with a long text that takes several lines.
        exec("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 400) DO BEGIN "
             "INSERT INTO LST VALUES (:I, :I || '-исх', IIF(MOD(:I, 7) = 0, "
             "'Очень длинное содержание документа, которое не помещается в одну строку таблицы и переносится "
             "на следующие строки внутри той же ячейки, номер ' || :I, 'Документ ' || :I), "
             "DATE '2026-01-01' + :I, :I * 10); I = I + 1; END END");
    }

    void smallListToPdf()
    {
        auto ds = list("WHERE ID < 100");
        QCOMPARE(ds->recordCount(), 2);
        GridPrinter gp(*ds);
        texts(gp);
        const QString pdf = m_env.path("small.pdf");
        QVERIFY(gp.printToPdf(pdf));
        QVERIFY(isPdf(pdf));
        QCOMPARE(gp.pageCount(), 1);
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        for (const char *s : {"Журнал входящих документов", "Канцелярия/ИНН:7701234567", "Настройка навигатора: За март",
                              "Страница 1 из 1", "Номер", "Содержание", "Дата", "Сумма", "Письмо о согласовании",
                              "15/1-вх", "05.03.2026", "1 234,50", "Запрос"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        QVERIFY(!text.contains("Скрытый ключ"));
        // Header above the text before the table, the table below it, the footer last.
        QVERIFY(text.indexOf("Журнал входящих") < text.indexOf("Настройка навигатора"));
        QVERIFY(text.indexOf("Настройка навигатора") < text.indexOf("Содержание"));
        QVERIFY(text.indexOf("Запрос") < text.indexOf("Канцелярия/ИНН"));
    }

    void manyRowsOnSeveralPages()
    {
        auto ds = list({});
        ds->setFetchAll(false);
        ds->reopen();
        ds->setCurrentRow(5);
        GridPrinter gp(*ds);
        texts(gp);
        gp.setColumns({ds->fieldIndex("NAIM"), ds->fieldIndex("NOMER")});
        gp.setColumnWidths({300, 100});
        const QString pdf = m_env.path("many.pdf");
        QVERIFY(gp.printToPdf(pdf));
        QCOMPARE(ds->recordCount(), 302); // every row was fetched
        QCOMPARE(ds->currentRow(), 5);
        QVERIFY(gp.pageCount() > 2);
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        QCOMPARE(pdfPages(pdf), gp.pageCount());
        const QString last = QString::number(gp.pageCount());
        const QString page2 = pdfText(pdf, 2, 2);
        QVERIFY(page2.contains("Страница 2 из " + last));
        QVERIFY(page2.contains("Содержание")); // titles on every page
        QVERIFY(page2.contains("Журнал входящих документов"));
        QVERIFY(page2.contains("Канцелярия/ИНН:7701234567"));
        QVERIFY(!page2.contains("Настройка навигатора")); // first page only
        QVERIFY(!text.contains("Дата"));
        QVERIFY(pdfText(pdf, gp.pageCount(), gp.pageCount()).contains("399-исх"));
        // A long text is wrapped inside its cell, not cut.
        QVERIFY(text.contains("номер 399"));
    }

    void previewPaintsThePages()
    {
        auto ds = list("WHERE ID < 100");
        GridPrinter gp(*ds);
        texts(gp);
        bool shown = false;
        // The preview saves the same pages as a PDF file.
        const QString pdf = m_env.path("preview.pdf");
        kv::platform::ScriptedMessages msgs;
        msgs.expectPath(kv::platform::Messages::Kind::SaveFile, pdf);
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (!dialog)
                return;
            for (QAction *a : dialog->findChildren<QAction *>())
                if (a->text() == "Сохранить в PDF")
                    a->trigger();
            dialog->reject();
        });
        gp.preview(nullptr);
        QVERIFY(shown);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(gp.pageCount(), 1);
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        QVERIFY(text.contains("Журнал входящих документов"));
    }

    void printerSetUp()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        GridPrinter::setUpPrinter(printer);
        QCOMPARE(printer.colorMode(), QPrinter::Color);
        const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
        QCOMPARE(m.top(), 1.0);
        QCOMPARE(m.right(), 1.0);
        QCOMPARE(m.bottom(), 1.0);
    }

    void emptyListPrintsTitles()
    {
        auto ds = list("WHERE ID < 0");
        GridPrinter gp(*ds);
        texts(gp);
        gp.clearTexts();
        QVERIFY(gp.headerRight().isEmpty() && gp.footerRight().isEmpty() && gp.textBefore().isEmpty());
        const QString pdf = m_env.path("empty.pdf");
        QVERIFY(gp.printToPdf(pdf));
        QCOMPARE(gp.pageCount(), 1);
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        QVERIFY(text.contains("Содержание"));
        QVERIFY(text.contains("Страница 1 из 1"));
        QVERIFY(!text.contains("Журнал"));
    }
};

QTEST_MAIN(TestGridPrinter)
#include "test_grid_printer.moc"
