#include "report_window.h"

#include "core/report.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "report_pages.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

using kv::platform::Messages;

ReportWindow::ReportWindow(const QString &html, const QString &templateFile, QWidget *parent)
    : QDialog(parent), m_templateFile(templateFile)
{
    // A template asks for a landscape page with <meta name="orientation" content="landscape">.
    static const QRegularExpression landscape(
        QStringLiteral(R"(<meta\s+name\s*=\s*"orientation"\s+content\s*=\s*"landscape")"),
        QRegularExpression::CaseInsensitiveOption);
    if (landscape.match(html).hasMatch())
        m_orientation = QPageLayout::Landscape;
    setUpPage(m_printer);
    m_pages = std::make_unique<ReportPages>(html, m_printer.pageLayout(), QFont(QStringLiteral("DejaVu Sans"), 9));
    m_doc = m_pages->firstDocument();

    const QString title = m_doc->metaInformation(QTextDocument::DocumentTitle);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Просмотр отчёта") : title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_pdf = new QPushButton(QStringLiteral("Сохранить в PDF"), this);
    m_design = new QPushButton(QStringLiteral("Шаблон"), this);
    m_design->setToolTip(QStringLiteral("Открыть шаблон отчёта в редакторе"));
    m_design->setEnabled(!m_templateFile.isEmpty());
    auto *zoomIn = new QPushButton(QStringLiteral("Крупнее"), this);
    auto *zoomOut = new QPushButton(QStringLiteral("Мельче"), this);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_status = new QLabel(this);

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { m_pages->paint(p); });
    connect(m_print, &QPushButton::clicked, this, &ReportWindow::printReport);
    connect(m_pdf, &QPushButton::clicked, this, &ReportWindow::saveAsPdf);
    connect(m_design, &QPushButton::clicked, this, &ReportWindow::editTemplate);
    connect(zoomIn, &QPushButton::clicked, m_preview, [this] { m_preview->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, m_preview, [this] { m_preview->zoomOut(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    // No button answers Enter: printing is always a deliberate click.
    for (QPushButton *b : {m_print, m_pdf, m_design, zoomIn, zoomOut, m_close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_print, m_pdf, m_design, zoomIn, zoomOut})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_status);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_preview, 1);
    resize(m_orientation == QPageLayout::Landscape ? QSize(1100, 800) : QSize(850, 1000));
    m_preview->fitToWidth();

    // The rest of a long report is laid out while the first pages are on screen.
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &ReportWindow::layoutMore);
    if (!m_pages->isComplete())
        m_layoutTimer.start();
    showStatus();
}

void ReportWindow::layoutMore()
{
    if (m_pages->layoutNext()) {
        m_layoutTimer.stop();
        m_preview->updatePreview();
    }
    showStatus();
}

void ReportWindow::showStatus()
{
    m_status->setText(m_pages->isComplete()
                          ? QStringLiteral("Страниц: %1").arg(m_pages->pageCount())
                          : QStringLiteral("Подготовлено страниц: %1…").arg(m_pages->pageCount()));
}

ReportWindow::~ReportWindow() = default;

ReportWindow *ReportWindow::showReport(kv::data::Report &report, QWidget *parent)
{
    auto *w = new ReportWindow(report.renderHtml(), report.fileName, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setAfterPrint(report.afterPrint);
    w->show();
    return w;
}

void ReportWindow::setUpPage(QPrinter &printer) const
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(m_orientation);
    // The text document adds its own 2 cm around the text and numbers the pages.
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
}

void ReportWindow::printTo(QPrinter &printer)
{
    // The pages are laid out for the report's page: the printer prints them on that page,
    // so the paper holds what the preview and the PDF show.
    setUpPage(printer);
    const bool wasComplete = m_pages->isComplete();
    m_pages->print(&printer);
    if (!wasComplete) {
        m_layoutTimer.stop();
        m_preview->updatePreview();
        showStatus();
    }
    // A print the printer refused or that was cancelled did not reach the paper.
    const QPrinter::PrinterState state = printer.printerState();
    if (state == QPrinter::Error || state == QPrinter::Aborted)
        return;
    if (m_afterPrint)
        m_afterPrint(m_templateFile);
}

bool ReportWindow::savePdf(const QString &path)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    setUpPage(pdf);
    const bool wasComplete = m_pages->isComplete();
    m_pages->print(&pdf);
    if (!wasComplete) {
        m_layoutTimer.stop();
        m_preview->updatePreview();
        showStatus();
    }
    return pdf.printerState() != QPrinter::Error && QFileInfo(path).size() > 0;
}

void ReportWindow::printReport()
{
    QPrintDialog dialog(&m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        printTo(m_printer);
    } catch (const std::exception &e) {
        Messages::error(QString::fromStdString(e.what()));
    }
    m_preview->updatePreview();
}

void ReportWindow::saveAsPdf()
{
    const QString base = m_templateFile.isEmpty() ? QStringLiteral("report") : QFileInfo(m_templateFile).completeBaseName();
    const QString path = Messages::saveFileName(QStringLiteral("Сохранить в PDF"), QDir::home().filePath(base + ".pdf"),
                                                QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    if (!savePdf(path))
        Messages::error(QStringLiteral("Не удалось записать файл ") + path);
}

void ReportWindow::editTemplate()
{
    if (!kv::platform::openWithDesktop(m_templateFile))
        Messages::warning(QStringLiteral("Не удалось открыть шаблон ") + m_templateFile);
}
