#include "widgets/grid_printer.h"
#include "platform/messages.h"

#include "dataset/dataset.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QAction>
#include <QDir>
#include <QToolBar>
#include <QPrinter>

#include <algorithm>
#include <optional>
#include <vector>

using kv::data::Dataset;
using kv::data::Field;
using kv::data::FieldType;

namespace kv::widgets {

namespace {

constexpr double kLeftMarginMm = 10.0;
constexpr double kEdgeMarginMm = 1.0; // top, right and bottom
constexpr qreal kFontPoints = 8.0;
const QColor kTitleBackground(240, 240, 240);
const QColor kLines(128, 128, 128);

// One column of the table: its field, where it starts and how wide it is.
struct Column {
    int field = 0;
    qreal x = 0, width = 0;
    int align = Qt::AlignLeft;
};

// The whole print laid out for one paint device: column positions, row heights, pages.
class TableLayout {
public:
    TableLayout(Dataset &ds, const QList<int> &fields, const QList<int> &widths, QPaintDevice *device,
                const QRectF &page, const QString &textBefore)
        : m_ds(ds), m_page(page), m_textBefore(textBefore)
    {
        m_dpi = device->logicalDpiX();
        const qreal mm = m_dpi / 25.4;
        m_pad = 0.8 * mm;
        m_vpad = 0.4 * mm;
        m_line = std::max<qreal>(1.0, 0.15 * mm);
        m_font = QApplication::font();
        m_font.setPointSizeF(kFontPoints);
        m_bold = m_font;
        m_bold.setBold(true);
        m_fm.emplace(m_font, device);
        m_boldFm.emplace(m_bold, device);

        layOutColumns(fields, widths);
        m_headerH = m_fm->height() + 1.5 * mm;
        m_footerH = m_fm->height() + 1.5 * mm;
        m_beforeH = m_textBefore.isEmpty() ? 0 : textHeight(*m_fm, m_textBefore, m_page.width()) + 1.5 * mm;
        m_titleH = 0;
        for (const Column &c : m_cols)
            m_titleH = std::max(m_titleH, textHeight(*m_boldFm, m_ds.field(c.field).label(), inner(c)));
        m_titleH += 2 * m_vpad;
        paginate();
    }

    int pages() const { return static_cast<int>(m_pageStart.size()); }

    void paint(QPainter &p, int page, const QString &headerRight, const QString &footerRight) const
    {
        const qreal left = m_page.left(), width = m_page.width();
        p.setFont(m_font);
        p.setPen(Qt::black);
        // Header and footer: texts on the right, the page number on the left of the footer.
        const QString number = QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pages());
        const qreal numberW = m_fm->horizontalAdvance(number) + 4 * m_pad;
        p.drawText(QRectF(left, m_page.top(), width, m_headerH), Qt::AlignRight | Qt::AlignTop,
                   m_fm->elidedText(headerRight, Qt::ElideRight, width));
        const QRectF footer(left, m_page.bottom() - m_fm->height(), width, m_fm->height());
        p.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, number);
        p.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                   m_fm->elidedText(footerRight, Qt::ElideRight, std::max<qreal>(0, width - numberW)));

        qreal y = m_page.top() + m_headerH;
        if (page == 0 && m_beforeH > 0) {
            p.drawText(QRectF(left, y, width, m_beforeH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       m_textBefore);
            y += m_beforeH;
        }

        const int first = m_pageStart[static_cast<size_t>(page)];
        const int end = page + 1 < pages() ? m_pageStart[static_cast<size_t>(page) + 1] : m_ds.recordCount();
        const qreal tableTop = y;
        const qreal tableRight = m_cols.empty() ? left : m_cols.back().x + m_cols.back().width;

        // Titles on every page.
        p.fillRect(QRectF(left, y, tableRight - left, m_titleH), kTitleBackground);
        p.setFont(m_bold);
        for (const Column &c : m_cols)
            p.drawText(cellRect(c, y, m_titleH), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                       m_ds.field(c.field).label());
        y += m_titleH;

        p.setFont(m_font);
        std::vector<qreal> rowLines{tableTop, y};
        for (int r = first; r < end; ++r) {
            const qreal h = m_rowH[static_cast<size_t>(r)];
            for (size_t i = 0; i < m_cols.size(); ++i)
                p.drawText(cellRect(m_cols[i], y, h), m_cols[i].align | Qt::AlignTop | Qt::TextWordWrap, text(r, i));
            y += h;
            rowLines.push_back(y);
        }

        p.setPen(QPen(kLines, m_line));
        for (qreal ly : rowLines)
            p.drawLine(QPointF(left, ly), QPointF(tableRight, ly));
        p.drawLine(QPointF(left, tableTop), QPointF(left, y));
        for (const Column &c : m_cols)
            p.drawLine(QPointF(c.x + c.width, tableTop), QPointF(c.x + c.width, y));
    }

private:
    static qreal textHeight(const QFontMetricsF &fm, const QString &text, qreal width)
    {
        if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width)
            return fm.height();
        return fm.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
    }

    qreal inner(const Column &c) const { return std::max<qreal>(1, c.width - 2 * m_pad); }

    QRectF cellRect(const Column &c, qreal y, qreal h) const
    {
        return QRectF(c.x + m_pad, y + m_vpad, inner(c), h - 2 * m_vpad);
    }

    const QString &text(int row, size_t column) const
    {
        return m_texts[static_cast<size_t>(row) * m_cols.size() + column];
    }

    // The text of a cell as the grid shows it.
    QString cellText(int row, int field) const
    {
        const Field &f = m_ds.field(field);
        const QVariant v = m_ds.value(row, field);
        if (f.type == FieldType::ftBoolean)
            return v.isNull() || !v.isValid() ? QString() : v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
        QString s = f.displayText(v);
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return s;
    }

    // Widths in pixels of a 96 dpi screen: the grid's where given, otherwise the widest
    // text of the column (its title counted up to 20 characters, cells up to 40).
    void layOutColumns(const QList<int> &fields, const QList<int> &widths)
    {
        QList<int> cols;
        for (int f : fields)
            if (f >= 0 && f < m_ds.fieldCount())
                cols.append(f);
        if (fields.isEmpty())
            for (int f = 0; f < m_ds.fieldCount(); ++f)
                if (m_ds.field(f).visible)
                    cols.append(f);
        const auto n = static_cast<size_t>(cols.size());
        m_texts.resize(static_cast<size_t>(m_ds.recordCount()) * n);
        for (int r = 0; r < m_ds.recordCount(); ++r)
            for (size_t i = 0; i < n; ++i)
                m_texts[static_cast<size_t>(r) * n + i] = cellText(r, cols[static_cast<qsizetype>(i)]);

        const qreal charW = m_fm->averageCharWidth();
        const qreal toScreen = 96.0 / m_dpi;
        std::vector<qreal> weights;
        for (int i = 0; i < cols.size(); ++i) {
            if (i < widths.size() && widths[i] > 0) {
                weights.push_back(widths[i]);
                continue;
            }
            const Field &f = m_ds.field(cols[i]);
            qreal w = std::min(m_boldFm->horizontalAdvance(f.label()), 20 * charW);
            if (f.displayWidth > 0) {
                w = std::max(w, f.displayWidth * charW);
            } else {
                for (int r = 0; r < m_ds.recordCount() && w < 40 * charW; ++r)
                    w = std::max(w, m_fm->horizontalAdvance(m_texts[static_cast<size_t>(r) * n + static_cast<size_t>(i)]));
                w = std::min(w, 40 * charW);
            }
            weights.push_back((std::max(w, 2 * charW) + 2 * m_pad) * toScreen);
        }
        qreal total = 0;
        for (qreal w : weights)
            total += w;
        const qreal scale = total > 0 ? m_page.width() / total : 0;
        qreal x = m_page.left();
        for (int i = 0; i < cols.size(); ++i) {
            Column c;
            c.field = cols[i];
            c.x = x;
            c.width = weights[static_cast<size_t>(i)] * scale;
            const FieldType t = m_ds.field(c.field).type;
            c.align = kv::data::isNumericType(t) ? Qt::AlignRight
                      : t == FieldType::ftBoolean ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
            x += c.width;
            m_cols.push_back(c);
        }
    }

    // Row heights (each row as tall as its tallest cell, at most a page) and page starts.
    void paginate()
    {
        const qreal body = m_page.height() - m_headerH - m_footerH;
        const qreal maxRow = std::max<qreal>(m_fm->height() + 2 * m_vpad, body - m_titleH - m_beforeH);
        const int rows = m_ds.recordCount();
        m_rowH.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            qreal h = m_fm->height();
            for (size_t i = 0; i < m_cols.size(); ++i)
                h = std::max(h, textHeight(*m_fm, text(r, i), inner(m_cols[i])));
            m_rowH[static_cast<size_t>(r)] = std::min(h + 2 * m_vpad, maxRow);
        }
        m_pageStart.push_back(0);
        qreal used = m_beforeH + m_titleH;
        for (int r = 0; r < rows; ++r) {
            const qreal h = m_rowH[static_cast<size_t>(r)];
            if (used + h > body && r > m_pageStart.back()) {
                m_pageStart.push_back(r);
                used = m_titleH;
            }
            used += h;
        }
    }

    Dataset &m_ds;
    QRectF m_page;
    QString m_textBefore;
    QFont m_font, m_bold;
    std::optional<QFontMetricsF> m_fm, m_boldFm;
    qreal m_dpi = 96, m_pad = 0, m_vpad = 0, m_line = 1;
    qreal m_headerH = 0, m_footerH = 0, m_beforeH = 0, m_titleH = 0;
    std::vector<Column> m_cols;
    std::vector<qreal> m_rowH;
    std::vector<QString> m_texts; // row by row, column by column
    std::vector<int> m_pageStart;
};

} // namespace

GridPrinter::GridPrinter(Dataset &ds) : m_ds(ds) {}

void GridPrinter::clearTexts()
{
    m_headerRight.clear();
    m_footerRight.clear();
    m_textBefore.clear();
}

void GridPrinter::setUpPrinter(QPrinter &printer)
{
    printer.setColorMode(QPrinter::Color);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    printer.setPageMargins(QMarginsF(std::max(kLeftMarginMm, least.left()), std::max(kEdgeMarginMm, least.top()),
                                     std::max(kEdgeMarginMm, least.right()), std::max(kEdgeMarginMm, least.bottom())),
                           QPageLayout::Millimeter);
}

bool GridPrinter::print(QPrinter &printer)
{
    m_ds.fetchRest();
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const TableLayout layout(m_ds, m_columns, m_widths, &printer, page, m_textBefore);
    m_pages = layout.pages();
    for (int i = 0; i < m_pages; ++i) {
        if (i > 0)
            printer.newPage();
        layout.paint(p, i, m_headerRight, m_footerRight);
    }
    return p.end();
}

bool GridPrinter::printToPdf(const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setUpPrinter(printer);
    return print(printer);
}

void GridPrinter::preview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter *target) { print(*target); });
    // The same pages as a PDF file, next to the dialog's own print button.
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("Сохранить в PDF"));
        pdf->setObjectName(QStringLiteral("savePdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [this] {
            const QString path =
                platform::Messages::saveFileName(QStringLiteral("Сохранить в PDF"), QDir::home().filePath("list.pdf"),
                                                 QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
            if (!path.isEmpty() && !printToPdf(path))
                platform::Messages::error(QStringLiteral("Не удалось записать файл ") + path);
        });
    }
    dialog.exec();
}

} // namespace kv::widgets
