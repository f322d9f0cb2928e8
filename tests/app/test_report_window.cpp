// The report preview: a rendered report saved as PDF (by call and by its button),
// the after-print hook with the template printed, and the page orientation a
// template asks for.
#include "core/report.h"
#include "platform/scripted_messages.h"
#include "report_window.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using kv::data::Report;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;

namespace {
// The %1 slot sits inside the head and is filled through QString::arg with extra head markup
// (nothing, or an orientation meta); {{Memo1}} and {{Memo13}} are the placeholders the tests fill
// through Report::memos, and the title is what the window takes as its caption.
const char *const kTemplate = R"(<html><head><meta charset="utf-8"><title>Проверка печати</title>%1</head>
<body><h2>{{Memo1}}</h2>
<table border="1" cellspacing="0" cellpadding="3"><tr><th>Рег. номер</th><th>Содержание</th></tr>
<tr><td>101</td><td>{{Memo13}}</td></tr></table></body></html>)";

// Returns the first five bytes, or an empty array when the file can't be opened, so comparing with
// "%PDF-" fails both for a missing file and for a file that is not a PDF.
QByteArray head(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}
} // namespace

class TestReportWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Substitutes extraHead into the template, writes it into the temporary directory and returns
    // the path; an empty path comes back when the file can't be opened, which makes the callers'
    // loadFromFile check fail. The QFile closes at the end of this scope, so the bytes are on disk
    // before the path is used.
    QString writeTemplate(const QString &name, const QString &extraHead = {})
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QString::fromUtf8(kTemplate).arg(extraHead).toUtf8());
        return path;
    }

private slots:
    void savesPdf()
    {
        Report report;
        QVERIFY(report.loadFromFile(writeTemplate("register.html")));
        report.memos.insert("Memo1", "Реестр входящих документов");
        // The text holds "<" and "&", so finding it in the document's plain text shows it is
        // displayed as written and not read as markup.
        report.memos.insert("Memo13", "Поставка <труб> & арматуры");
        ReportWindow *w = ReportWindow::showReport(report);
        // The guard deletes the window when the test returns, also after a failed check.
        QScopedPointer<ReportWindow> guard(w);
        QCOMPARE(w->windowTitle(), QString("Проверка печати"));
        QCOMPARE(w->templateFile(), report.fileName);
        // The design button is enabled here because the report came from a file; the window built
        // from bare HTML below has it disabled.
        QVERIFY(w->m_design->isEnabled());
        QVERIFY(w->document()->toPlainText().contains("Поставка <труб> & арматуры"));

        const QString pdf = m_dir.filePath("direct.pdf");
        QVERIFY(w->savePdf(pdf));
        QCOMPARE(head(pdf), QByteArray("%PDF-"));
        // The text inside the PDF is checked only where pdftotext is on the PATH; elsewhere only
        // the header is checked.
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (!pdftotext.isEmpty()) {
            QProcess p;
            p.start(pdftotext, {pdf, "-"});
            QVERIFY(p.waitForFinished());
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(text.contains("Реестр входящих документов"), qPrintable(text));
            QVERIFY(text.contains("Поставка <труб> & арматуры"));
        }

        // The button asks where to write; a cancelled dialog writes nothing.
        const QString viaButton = m_dir.filePath("button.pdf");
        ScriptedMessages msgs;
        // Answers are used in order: the first click gets viaButton, the second gets an empty
        // path, which acts as a cancelled dialog.
        msgs.expectPath(Messages::Kind::SaveFile, viaButton).expectPath(Messages::Kind::SaveFile, "");
        w->m_pdf->click();
        QCOMPARE(head(viaButton), QByteArray("%PDF-"));
        QVERIFY(QFile::remove(viaButton));
        w->m_pdf->click();
        QVERIFY(!QFile::exists(viaButton));
        // clean() holds only when both scripted answers were used and nothing else was shown.
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
    }

    void afterPrintHook()
    {
        Report report;
        QVERIFY(report.loadFromFile(writeTemplate("reestr_vxod.html")));
        QStringList printed;
        // The hook is captured by reference to printed, so the list must outlive every call that
        // can print.
        report.afterPrint = [&](const QString &file) { printed << file; };
        QScopedPointer<ReportWindow> w(ReportWindow::showReport(report));

        QVERIFY(w->savePdf(m_dir.filePath("export.pdf")));
        QVERIFY(printed.isEmpty()); // an export is no print

        // A printer with PDF output lets printTo run a real print without a device and leaves
        // printed.pdf to check.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath("printed.pdf"));
        w->printTo(printer);
        // One print calls the hook exactly once, with the template's file name.
        QCOMPARE(printed, QStringList{report.fileName});
        QCOMPARE(head(m_dir.filePath("printed.pdf")), QByteArray("%PDF-"));
    }

    void pageOrientation_data()
    {
        QTest::addColumn<QString>("meta");
        QTest::addColumn<int>("orientation");
        // Orientation goes through an int column and is compared as int on both sides.
        QTest::newRow("portrait by default") << "" << int(QPageLayout::Portrait);
        QTest::newRow("landscape asked for") << R"(<meta name="orientation" content="landscape">)"
                                             << int(QPageLayout::Landscape);
    }
    void pageOrientation()
    {
        QFETCH(QString, meta);
        QFETCH(int, orientation);
        // Built straight from HTML text with an empty file name instead of through showReport, so
        // there is no template file behind it.
        ReportWindow w(QString::fromUtf8(kTemplate).arg(meta), QString());
        QCOMPARE(int(w.printer().pageLayout().orientation()), orientation);
        QCOMPARE(w.printer().pageLayout().pageSize().id(), QPageSize::A4);
        QVERIFY(!w.m_design->isEnabled()); // no template file to open
    }
};

QTEST_MAIN(TestReportWindow)
#include "test_report_window.moc"
