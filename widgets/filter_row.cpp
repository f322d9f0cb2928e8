#include "filter_row.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kv::widgets {

GridFilterRow::GridFilterRow(QHeaderView *header, int top)
    : QWidget(header->viewport()), m_header(header), m_top(top)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void GridFilterRow::setColumnCount(int n)
{
    for (QLineEdit *e : m_editors)
        delete e;
    m_editors.clear();
    for (int i = 0; i < n; ++i) {
        auto *e = new QLineEdit(this);
        e->setFrame(false);
        e->setClearButtonEnabled(false);
        e->setObjectName(QStringLiteral("filter%1").arg(i));
        connect(e, &QLineEdit::textChanged, this, &GridFilterRow::valuesChanged);
        m_editors.push_back(e);
    }
    relayout();
}

QLineEdit *GridFilterRow::editor(int column) const
{
    return column >= 0 && column < columnCount() ? m_editors[static_cast<size_t>(column)] : nullptr;
}

QString GridFilterRow::value(int column) const
{
    const QLineEdit *e = editor(column);
    return e ? e->text() : QString();
}

void GridFilterRow::setValue(int column, const QString &text)
{
    if (QLineEdit *e = editor(column))
        e->setText(text);
}

void GridFilterRow::clear()
{
    for (QLineEdit *e : m_editors) {
        const QSignalBlocker quiet(e);
        e->clear();
    }
}

bool GridFilterRow::hasValues() const
{
    for (const QLineEdit *e : m_editors)
        if (!e->text().isEmpty())
            return true;
    return false;
}

int GridFilterRow::rowHeight() const
{
    return fontMetrics().height() + 6;
}

void GridFilterRow::relayout()
{
    setGeometry(0, m_top, m_header->viewport()->width(), rowHeight());
    for (int i = 0; i < columnCount(); ++i) {
        QLineEdit *e = m_editors[static_cast<size_t>(i)];
        if (i >= m_header->count() || m_header->isSectionHidden(i)) {
            e->hide();
            continue;
        }
        // One pixel between editors shows the column borders.
        e->setGeometry(m_header->sectionViewportPosition(i), 1, qMax(0, m_header->sectionSize(i) - 1), height() - 2);
        e->show();
    }
}

} // namespace kv::widgets
