/*
 * Builds the grid's filter row as a child of the header's viewport and keeps its line editors over
 * the header's sections. setColumnCount makes one frameless editor per column, each with a
 * trailing drop-down action, and relayout positions them. A single completer serves every column:
 * showValues refills its string model from the header's model, attaches it to the chosen editor
 * and opens it. m_listedColumn remembers that column so the picked text goes back into the right
 * editor. Every editor's textChanged is passed on as valuesChanged, and Alt+Down in an editor also
 * opens its list.
 */
#include "filter_row.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCollator>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyle>

#include <algorithm>

namespace kv::widgets {

GridFilterRow::GridFilterRow(QHeaderView *header, int top)
    : QWidget(header->viewport()), m_header(header), m_top(top)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // Not the editors' own completer: typing never opens the list, only the button does.
    m_values = new QCompleter(new QStringListModel(this), this);
    m_values->setObjectName(QStringLiteral("filterValues"));
    // Unfiltered popup mode lists every entry whatever the editor already holds, so the whole
    // column appears.
    m_values->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_values->setCaseSensitivity(Qt::CaseInsensitive);
    m_values->setMaxVisibleItems(20);
    // Setting the text emits textChanged and so valuesChanged; after a rebuild m_listedColumn is
    // -1, editor returns null and nothing is set.
    connect(m_values, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &text) {
        if (QLineEdit *e = editor(m_listedColumn))
            e->setText(text);
    });
}

void GridFilterRow::setColumnCount(int n)
{
    // Detaches the completer before the editors it may be attached to are deleted, and forgets the
    // listed column.
    m_values->setWidget(nullptr);
    m_listedColumn = -1;
    for (QLineEdit *e : m_editors)
        delete e;
    m_editors.clear();
    m_buttons.clear();
    const QIcon arrow = style()->standardIcon(QStyle::SP_ArrowDown);
    for (int i = 0; i < n; ++i) {
        auto *e = new QLineEdit(this);
        e->setFrame(false);
        e->setClearButtonEnabled(false);
        e->setObjectName(QStringLiteral("filter%1").arg(i));
        QAction *button = e->addAction(arrow, QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("filterValues%1").arg(i));
        button->setToolTip(QStringLiteral("Значения столбца"));
        // Each button captures its column index by value; rebuilding all editors at once keeps
        // indexes and editors matched.
        connect(button, &QAction::triggered, this, [this, i] { showValues(i); });
        connect(e, &QLineEdit::textChanged, this, &GridFilterRow::valuesChanged);
        e->installEventFilter(this);
        m_editors.push_back(e);
        m_buttons.push_back(button);
    }
    // New editors get their geometry at once instead of at the next header change.
    relayout();
}

QAction *GridFilterRow::valuesButton(int column) const
{
    return column >= 0 && column < columnCount() ? m_buttons[static_cast<size_t>(column)] : nullptr;
}

QStringList GridFilterRow::columnValues(int column) const
{
    const QAbstractItemModel *model = m_header->model();
    if (!model || column < 0 || column >= model->columnCount())
        return {};
    struct Value {
        QVariant raw;
        QString text;
    };
    std::vector<Value> values;
    QSet<QString> seen;
    const int rows = model->rowCount();
    // Rows are read in model order and reading stops at MaxListedValues distinct texts, so later
    // rows of a larger column are never listed.
    for (int r = 0; r < rows && int(values.size()) < MaxListedValues; ++r) {
        const QModelIndex index = model->index(r, column);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Duplicates are detected on exact, case-sensitive display text, so "abc" and "ABC" are
        // both listed; blank or whitespace-only texts are dropped.
        if (text.trimmed().isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        // The edit-role value keeps the typed number or date for ordering; the display text is
        // what gets listed.
        values.push_back({index.data(Qt::EditRole), text});
    }
    // Numbers and dates in their own order, texts in the language's.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(values.begin(), values.end(), [&](const Value &a, const Value &b) {
        // When neither value is a string, QVariant::compare orders by value, so 9 comes before 10
        // where text order would put "10" first; strings, equal or unordered pairs fall back to
        // the collator.
        if (a.raw.typeId() != QMetaType::QString && b.raw.typeId() != QMetaType::QString) {
            const QPartialOrdering order = QVariant::compare(a.raw, b.raw);
            if (order == QPartialOrdering::Less)
                return true;
            if (order == QPartialOrdering::Greater)
                return false;
        }
        return collator.compare(a.text, b.text) < 0;
    });
    QStringList out;
    out.reserve(qsizetype(values.size()));
    for (const Value &v : values)
        out << v.text;
    return out;
}

void GridFilterRow::showValues(int column)
{
    QLineEdit *e = editor(column);
    if (!e)
        return;
    m_listedColumn = column;
    // The cast holds because the constructor gave the completer a QStringListModel; the list is
    // rebuilt on each opening to match the current rows.
    static_cast<QStringListModel *>(m_values->model())->setStringList(columnValues(column));
    m_values->setWidget(e);
    // An empty prefix makes the popup start from the whole list rather than from the editor's
    // text.
    m_values->setCompletionPrefix(QString());
    // The popup is at least as wide as the editor and never narrower than 160 pixels.
    m_values->popup()->setMinimumWidth(qMax(e->width(), 160));
    m_values->complete(e->rect());
}

bool GridFilterRow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Alt+Down on one of the editors is consumed; other keys and objects pass to the base
        // filter.
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            for (int i = 0; i < columnCount(); ++i)
                if (watched == m_editors[static_cast<size_t>(i)]) {
                    showValues(i);
                    return true;
                }
        }
    }
    return QWidget::eventFilter(watched, event);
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
        // Each editor is muted while cleared, so no textChanged and hence no valuesChanged is
        // emitted.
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
    // The editors get this height less two pixels, one-pixel inset above and below.
    return fontMetrics().height() + 6;
}

void GridFilterRow::relayout()
{
    // The strip spans the whole viewport at m_top; section positions are viewport coordinates that
    // already include the horizontal scroll.
    setGeometry(0, m_top, m_header->viewport()->width(), rowHeight());
    for (int i = 0; i < columnCount(); ++i) {
        QLineEdit *e = m_editors[static_cast<size_t>(i)];
        // Editors past the header's sections or under hidden sections are hidden rather than given
        // zero width.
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
