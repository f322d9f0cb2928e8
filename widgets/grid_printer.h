#pragma once
// Printing a list: the visible columns of a dataset as a table fitted to the page width,
// with a page header, a page footer, page numbers and a text before the table.
#include <QList>
#include <QString>

class QPrinter;
class QWidget;

namespace kv::data {
class Dataset;
}

namespace kv::widgets {

// Lays out and paints a dataset's rows on a printer, a preview or a PDF file.
class GridPrinter {
public:
    explicit GridPrinter(data::Dataset &ds);

    // Field indexes in grid order; empty (the default): the visible fields in field order.
    void setColumns(const QList<int> &fields) { m_columns = fields; }
    // Relative widths of those columns (the grid's pixel widths); columns without one are
    // sized by their fields. The table is scaled to the page width either way.
    void setColumnWidths(const QList<int> &widths) { m_widths = widths; }
    void setHeaderRight(const QString &text) { m_headerRight = text; }
    void setFooterRight(const QString &text) { m_footerRight = text; }
    // Printed on the first page between the page header and the table; '\n' breaks lines.
    void setTextBefore(const QString &text) { m_textBefore = text; }
    // Clears the three texts.
    void clearTexts();

    const QString &headerRight() const { return m_headerRight; }
    const QString &footerRight() const { return m_footerRight; }
    const QString &textBefore() const { return m_textBefore; }

    // Colour, A4 portrait, margins of 1 mm at the top, right and bottom (or the printer's
    // least where it cannot print that close to the edge).
    static void setUpPrinter(QPrinter &printer);

    // Opens the print preview (modal); printing goes from there.
    void preview(QWidget *parent);
    // Writes a PDF without any printer; false when the file cannot be written.
    bool printToPdf(const QString &path);
    // Paints every row on the printer; false when painting could not start. Every row is
    // fetched first; the dataset's current row is left alone.
    bool print(QPrinter &printer);
    // Pages of the last print.
    int pageCount() const { return m_pages; }

private:
    data::Dataset &m_ds;
    QList<int> m_columns;
    QList<int> m_widths;
    QString m_headerRight, m_footerRight, m_textBefore;
    int m_pages = 0;
};

} // namespace kv::widgets
