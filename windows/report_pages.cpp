#include "report_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

// The long table of a report: the text around it and where each of its body rows lies.
struct ReportPages::Split {
    QString docHead;   // up to and with <body>
    QString prologue;  // after <body> up to the first body row (headings, table, heading rows)
    QString tableHead; // <table> and its heading rows, for the parts after the first
    QString epilogue;  // from </table> to the end
    std::vector<std::pair<int, int>> rows; // start and length in the report's HTML
};

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber(); }

// The top-level table with the most body rows, when it has at least minRows of them.
// Rows of <thead> are its heading rows; a body row runs to the next row or the table's end.
bool findLongTable(const QString &html, int minRows, QString &docHead, QString &prologue, QString &tableHead,
                   QString &epilogue, std::vector<std::pair<int, int>> &bestRows)
{
    int bodyStart = 0;
    int depth = 0;
    int tableStart = -1, headEnd = -1;
    std::vector<int> rowStarts;
    int bestStart = -1, bestFirstBody = -1, bestClose = -1;
    size_t bestCount = 0;
    const int n = static_cast<int>(html.size());
    for (int i = html.indexOf(u'<'); i >= 0 && i < n; i = html.indexOf(u'<', i + 1)) {
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const int end = html.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0)
                break;
            i = end + 2;
            continue;
        }
        int p = i + 1;
        const bool closing = p < n && html[p] == u'/';
        if (closing)
            ++p;
        int q = p;
        while (q < n && isNameChar(html[q]))
            ++q;
        if (q == p)
            continue;
        const QString name = html.mid(p, q - p).toLower();
        const int tagEnd = html.indexOf(u'>', q);
        if (tagEnd < 0)
            break;
        if (name == QLatin1String("body") && !closing && depth == 0) {
            bodyStart = tagEnd + 1;
        } else if (name == QLatin1String("table")) {
            if (!closing) {
                if (++depth == 1) {
                    tableStart = i;
                    headEnd = -1;
                    rowStarts.clear();
                }
            } else if (depth > 0 && --depth == 0) {
                std::vector<int> body;
                for (int r : rowStarts)
                    if (r > headEnd)
                        body.push_back(r);
                if (body.size() > bestCount) {
                    bestCount = body.size();
                    bestStart = tableStart;
                    bestFirstBody = body.front();
                    bestClose = i;
                    bestRows.clear();
                    for (size_t k = 0; k < body.size(); ++k) {
                        const int end = k + 1 < body.size() ? body[k + 1] : i;
                        bestRows.emplace_back(body[k], end - body[k]);
                    }
                }
            }
        } else if (depth == 1) {
            if (name == QLatin1String("thead") && closing)
                headEnd = tagEnd;
            else if (name == QLatin1String("tr") && !closing)
                rowStarts.push_back(i);
        }
        i = tagEnd;
    }
    if (bestStart < 0 || static_cast<int>(bestCount) < minRows || bestStart < bodyStart) {
        bestRows.clear();
        return false;
    }
    docHead = html.left(bodyStart);
    prologue = html.mid(bodyStart, bestFirstBody - bodyStart);
    tableHead = html.mid(bestStart, bestFirstBody - bestStart);
    epilogue = html.mid(bestClose);
    return true;
}

// The top-level table with the most rows: the long table of a part.
QTextTable *longTable(QTextDocument *doc)
{
    QTextTable *best = nullptr;
    for (QTextFrame *f : doc->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            if (!best || t->rows() > best->rows())
                best = t;
    return best;
}

} // namespace

ReportPages::ReportPages(const QString &html, const QPageLayout &layout, const QFont &defaultFont)
    : m_html(html), m_layout(layout), m_font(defaultFont), m_device(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_device->setOutputFormat(QPrinter::PdfFormat);
    m_device->setPageLayout(m_layout);
    auto split = std::make_unique<Split>();
    if (findLongTable(m_html, SplitRows, split->docHead, split->prologue, split->tableHead, split->epilogue,
                      split->rows))
        m_split = std::move(split);
}

ReportPages::~ReportPages() = default;

std::unique_ptr<QTextDocument> ReportPages::layoutDocument(const QString &html)
{
    // As QTextDocument::print lays out a document for a printer with page margins of its
    // own: on the printer's device, one page the size of the printable area.
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(m_font);
    doc->setHtml(html);
    doc->documentLayout()->setPaintDevice(m_device.get());
    doc->setPageSize(QSizeF(m_device->width(), m_device->height()));
    doc->pageCount();
    return doc;
}

QString ReportPages::partHtml(int firstRow, int rows) const
{
    if (!m_split)
        return m_html;
    const Split &s = *m_split;
    const bool last = firstRow + rows >= static_cast<int>(s.rows.size());
    QString html;
    int size = 0;
    for (int r = firstRow; r < firstRow + rows; ++r)
        size += s.rows[static_cast<size_t>(r)].second;
    html.reserve(s.docHead.size() + s.prologue.size() + size + s.epilogue.size() + 32);
    html += s.docHead;
    html += firstRow == 0 ? s.prologue : s.tableHead;
    for (int r = firstRow; r < firstRow + rows; ++r) {
        const auto &[start, length] = s.rows[static_cast<size_t>(r)];
        html += QStringView(m_html).mid(start, length);
    }
    html += last ? s.epilogue : QStringLiteral("</table></body></html>");
    return html;
}

bool ReportPages::layoutNext()
{
    if (m_complete)
        return true;
    if (!m_split) {
        auto doc = layoutDocument(m_html);
        Part part;
        part.pages = std::max(1, doc->pageCount());
        m_parts.push_back(part);
        keep(0, std::move(doc));
        m_pages = part.pages;
        m_complete = true;
        return true;
    }
    const int total = static_cast<int>(m_split->rows.size());
    int want = PartRows;
    for (;;) {
        const int rows = std::min(want, total - m_nextRow);
        const bool last = m_nextRow + rows >= total;
        auto doc = layoutDocument(partHtml(m_nextRow, rows));
        const int pages = std::max(1, doc->pageCount());
        int kept = rows;
        int keptPages = pages;
        if (!last) {
            // The rows that begin on the last page go on to the next part, which lays
            // them out after the full pages of this one.
            keptPages = pages - 1;
            kept = 0;
            QTextTable *table = longTable(doc.get());
            const int head = table ? table->rows() - rows : -1;
            if (head < 0) {
                // Rows the layout does not show one by one: the part keeps all its pages.
                kept = rows;
                keptPages = pages;
            } else if (keptPages >= 1) {
                const double pageHeight = doc->pageSize().height();
                kept = rows;
                for (int r = 0; r < rows; ++r) {
                    const QTextBlock block = table->cellAt(head + r, 0).firstCursorPosition().block();
                    const double top = doc->documentLayout()->blockBoundingRect(block).top();
                    if (static_cast<int>(std::floor(top / pageHeight)) >= keptPages) {
                        kept = r;
                        break;
                    }
                }
            }
            if (kept == 0) {
                want *= 2; // not even one full page: a bigger part
                continue;
            }
        }
        Part part;
        part.firstRow = m_nextRow;
        part.rows = kept;
        part.pages = keptPages;
        part.firstPage = m_pages;
        const int index = static_cast<int>(m_parts.size());
        m_parts.push_back(part);
        m_pages += keptPages;
        m_nextRow += kept;
        m_complete = last;
        // Its full pages are drawn from this layout: the rows handed on lie after them.
        // A part drawn again is laid out again unless its layout is still kept.
        keep(index, std::move(doc));
        return m_complete;
    }
}

void ReportPages::layoutAll()
{
    while (!layoutNext()) {
    }
}

QTextDocument *ReportPages::keep(int part, std::unique_ptr<QTextDocument> doc)
{
    QTextDocument *d = doc.get();
    if (part == 0) {
        m_first = std::move(doc);
        return d;
    }
    m_cache.emplace_back(part, std::move(doc));
    if (m_cache.size() > CachedParts)
        m_cache.erase(m_cache.begin());
    return d;
}

QTextDocument *ReportPages::documentOf(int part)
{
    if (part == 0 && m_first)
        return m_first.get();
    for (auto &[index, doc] : m_cache)
        if (index == part)
            return doc.get();
    const Part &p = m_parts[static_cast<size_t>(part)];
    return keep(part, layoutDocument(m_split ? partHtml(p.firstRow, p.rows) : m_html));
}

QTextDocument *ReportPages::firstDocument()
{
    if (m_parts.empty())
        layoutNext();
    return documentOf(0);
}

void ReportPages::drawPage(QPainter &painter, QTextDocument *doc, int pageInPart, int pageNumber, double scale)
{
    const QSizeF page = doc->pageSize();
    painter.save();
    painter.scale(scale, scale);
    painter.translate(0, -pageInPart * page.height());
    const QRectF view(0, pageInPart * page.height(), page.width(), page.height());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = view;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter, ctx);
    painter.restore();

    // The page number at the bottom right, under the text, where QTextDocument::print puts it.
    const int dpi = m_device->logicalDpiY();
    const QFontMetricsF layoutMetrics(doc->defaultFont(), m_device.get());
    const QPointF pos(page.width(), page.height() + layoutMetrics.ascent() + 5 * dpi / 72.0);
    painter.save();
    painter.setClipping(false);
    painter.setFont(doc->defaultFont());
    const QString number = QString::number(pageNumber);
    painter.drawText(QPointF(pos.x() * scale - painter.fontMetrics().horizontalAdvance(number), pos.y() * scale),
                     number);
    painter.restore();
}

void ReportPages::paint(QPrinter *printer) { drawParts(printer, false); }

void ReportPages::print(QPrinter *printer) { drawParts(printer, true); }

void ReportPages::drawParts(QPrinter *printer, bool layoutRest)
{
    if (m_parts.empty())
        layoutNext();
    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const double scale = double(printer->logicalDpiY()) / m_device->logicalDpiY();
    bool first = true;
    for (int k = 0;; ++k) {
        // The parts not laid out yet are laid out as they are drawn, each once.
        if (k >= static_cast<int>(m_parts.size())) {
            if (!layoutRest || m_complete)
                break;
            layoutNext();
            if (k >= static_cast<int>(m_parts.size()))
                break;
        }
        QTextDocument *doc = documentOf(k);
        const Part &part = m_parts[static_cast<size_t>(k)];
        for (int page = 0; page < part.pages; ++page) {
            if (!first && !printer->newPage())
                return;
            first = false;
            drawPage(painter, doc, page, part.firstPage + page + 1, scale);
        }
    }
}

QString ReportPages::plainText()
{
    layoutAll();
    if (!m_split)
        return firstDocument()->toPlainText();
    QString text;
    for (const Part &p : m_parts) {
        QTextDocument doc;
        doc.setHtml(partHtml(p.firstRow, p.rows));
        text += doc.toPlainText();
        text += u'\n';
    }
    return text;
}
