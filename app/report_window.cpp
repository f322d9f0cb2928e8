#include "report_window.h"

#include "core/report.h"
#include "platform/messages.h"
#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

using kv::platform::Messages;

TReportWindow::TReportWindow(const QString &html, const QString &templateFile, QWidget *parent)
    : QDialog(parent), m_doc(new QTextDocument(this)), m_templateFile(templateFile)
{
    // A template asks for a landscape page with <meta name="orientation" content="landscape">.
    static const QRegularExpression landscape(
        QStringLiteral(R"(<meta\s+name\s*=\s*"orientation"\s+content\s*=\s*"landscape")"),
        QRegularExpression::CaseInsensitiveOption);
    if (landscape.match(html).hasMatch())
        m_orientation = QPageLayout::Landscape;
    m_doc->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    m_doc->setHtml(html);
    setUpPage(m_printer);

    const QString title = m_doc->metaInformation(QTextDocument::DocumentTitle);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Просмотр отчёта") : title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    btnPrint = new QPushButton(QStringLiteral("Печать"), this);
    btnPdf = new QPushButton(QStringLiteral("Сохранить в PDF"), this);
    btnDesign = new QPushButton(QStringLiteral("Шаблон"), this);
    btnDesign->setToolTip(QStringLiteral("Открыть шаблон отчёта в редакторе"));
    btnDesign->setEnabled(!m_templateFile.isEmpty());
    auto *zoomIn = new QPushButton(QStringLiteral("Крупнее"), this);
    auto *zoomOut = new QPushButton(QStringLiteral("Мельче"), this);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);

    Preview = new QPrintPreviewWidget(&m_printer, this);
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { m_doc->print(p); });
    connect(btnPrint, &QPushButton::clicked, this, &TReportWindow::btnPrintClick);
    connect(btnPdf, &QPushButton::clicked, this, &TReportWindow::btnPdfClick);
    connect(btnDesign, &QPushButton::clicked, this, &TReportWindow::btnDesignClick);
    connect(zoomIn, &QPushButton::clicked, Preview, [this] { Preview->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, Preview, [this] { Preview->zoomOut(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnPrint, btnPdf, btnDesign, zoomIn, zoomOut})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Preview, 1);
    resize(m_orientation == QPageLayout::Landscape ? QSize(1100, 800) : QSize(850, 1000));
    Preview->fitToWidth();
}

TReportWindow::~TReportWindow() = default;

TReportWindow *TReportWindow::showReport(kv::data::TReport &report, QWidget *parent)
{
    auto *w = new TReportWindow(report.renderHtml(), report.fileName, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setAfterPrint(report.afterPrint);
    w->show();
    return w;
}

void TReportWindow::setUpPage(QPrinter &printer) const
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(m_orientation);
    // The text document adds its own 2 cm around the text and numbers the pages.
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
}

void TReportWindow::printTo(QPrinter &printer)
{
    m_doc->print(&printer);
    if (m_afterPrint)
        m_afterPrint(m_templateFile);
}

bool TReportWindow::savePdf(const QString &path)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    setUpPage(pdf);
    m_doc->print(&pdf);
    return pdf.printerState() != QPrinter::Error && QFileInfo(path).size() > 0;
}

void TReportWindow::btnPrintClick()
{
    QPrintDialog dialog(&m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        printTo(m_printer);
    } catch (const std::exception &e) {
        Messages::error(QString::fromStdString(e.what()));
    }
    Preview->updatePreview();
}

void TReportWindow::btnPdfClick()
{
    const QString base = m_templateFile.isEmpty() ? QStringLiteral("report") : QFileInfo(m_templateFile).completeBaseName();
    const QString path = Messages::saveFileName(QStringLiteral("Сохранить в PDF"), QDir::home().filePath(base + ".pdf"),
                                                QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    if (!savePdf(path))
        Messages::error(QStringLiteral("Не удалось записать файл ") + path);
}

void TReportWindow::btnDesignClick()
{
    if (!kv::platform::openWithDesktop(m_templateFile))
        Messages::warning(QStringLiteral("Не удалось открыть шаблон ") + m_templateFile);
}
