#pragma once
// A rendered report laid out page by page. A long report (a table of many rows) is
// laid out in parts of a few hundred rows, each part a document of its own that
// repeats the table's heading rows, so the cost grows with the number of rows and the
// first pages are ready before the rest is laid out. The page breaks are those of one
// long document: a part keeps only its full pages and hands the rows of its last page
// on to the next part.
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

class ReportPages {
public:
    // Rows a part starts with; a part that cannot fill a page doubles.
    static constexpr int PartRows = 400;
    // A table of fewer rows is laid out as one document.
    static constexpr int SplitRows = 600;
    // Parts whose layout is kept for drawing again (a part holds a few megabytes).
    static constexpr size_t CachedParts = 40;

    ReportPages(const QString &html, const QPageLayout &layout, const QFont &defaultFont);
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    // Lays out the next part; true when every page is laid out.
    bool layoutNext();
    void layoutAll();
    bool isComplete() const { return m_complete; }
    // Pages laid out so far.
    int pageCount() const { return m_pages; }
    // Parts the report was split into (1 for a short report).
    int partCount() const { return static_cast<int>(m_parts.size()); }

    // Draws the pages laid out so far on a printer (or a preview of one) of the same
    // page layout, numbered at the bottom right; print() draws every page, laying out the
    // parts not laid out yet as it goes.
    void paint(QPrinter *printer);
    void print(QPrinter *printer);

    // The first part's document: the whole report unless it is long.
    QTextDocument *firstDocument();
    // The text of every page, part after part (lays out the rest).
    QString plainText();

private:
    struct Part {
        QString html;
        int firstRow = 0; // body rows of the split table (0 with none)
        int rows = 0;
        int pages = 0; // pages drawn from this part
        int firstPage = 0;
    };
    struct Split;

    std::unique_ptr<QTextDocument> layoutDocument(const QString &html);
    QString partHtml(int firstRow, int rows) const;
    QTextDocument *documentOf(int part);
    QTextDocument *keep(int part, std::unique_ptr<QTextDocument> doc);
    void drawParts(QPrinter *printer, bool layoutRest);
    void drawPage(QPainter &painter, QTextDocument *doc, int pageInPart, int pageNumber, double scale);

    QString m_html;
    QPageLayout m_layout;
    QFont m_font;
    std::unique_ptr<QPrinter> m_device; // what the parts are laid out on
    std::unique_ptr<Split> m_split;     // the long table, or null
    std::vector<Part> m_parts;
    int m_nextRow = 0;
    int m_pages = 0;
    bool m_complete = false;
    std::unique_ptr<QTextDocument> m_first; // the first part's, kept for the window's title and text
    // The documents laid out last, by part; older ones are laid out again when drawn.
    std::vector<std::pair<int, std::unique_ptr<QTextDocument>>> m_cache;
};
