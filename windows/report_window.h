#pragma once
#include <QDialog>
#include <QPrinter>
#include <QTimer>
#include <functional>
#include <memory>

class QPrintPreviewWidget;
class QPushButton;
class QLabel;
class QTextDocument;
class ReportPages;

namespace kv::data {
class Report;
}

// The preview of a rendered report, from which it is printed, saved as PDF or its template
// edited. The pages are laid out part by part (ReportPages): the preview shows the first
// pages at once and the rest as they are laid out; printing and the PDF draw the same pages.
class ReportWindow : public QDialog {
    Q_OBJECT
public:
    // html: the rendered report; templateFile: where it came from (for "design").
    ReportWindow(const QString &html, const QString &templateFile, QWidget *parent = nullptr);
    ~ReportWindow() override;

    // Renders the report and shows its preview (a window that frees itself on closing);
    // printing runs the report's after-print hook. Errors of the render pass to the caller.
    static ReportWindow *showReport(kv::data::Report &report, QWidget *parent = nullptr);

    // Runs after the report has gone to a printer from the print action (printTo), and
    // only when the printer took it; never after the preview or saving a PDF.
    void setAfterPrint(std::function<void(const QString &templateFile)> hook) { m_afterPrint = std::move(hook); }

    QString templateFile() const { return m_templateFile; }
    // The first part's document: the whole report unless it is long.
    QTextDocument *document() const { return m_doc; }
    ReportPages &pages() const { return *m_pages; }
    QPrinter &printer() { return m_printer; }

    // Prints the report on that printer and, when the printer took it, runs the after-print hook.
    void printTo(QPrinter &printer);
    // Writes the report as a PDF file; false when the file could not be written.
    bool savePdf(const QString &path);

    QPrintPreviewWidget *m_preview;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_design;
    QPushButton *m_close;
    QLabel *m_status;

public slots:
    void printReport();
    void saveAsPdf();
    void editTemplate();

private:
    void setUpPage(QPrinter &printer) const;
    void layoutMore();
    void showStatus();

    std::unique_ptr<ReportPages> m_pages;
    QTextDocument *m_doc;
    QTimer m_layoutTimer;
    QString m_templateFile;
    QPrinter m_printer{QPrinter::HighResolution};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    std::function<void(const QString &)> m_afterPrint;
};
