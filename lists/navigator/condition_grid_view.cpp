/*
 * Shows a ConditionGrid as a table widget and sends user actions to a ConditionEditor that setGrid
 * builds over the grid and its field settings. MarkDelegate paints any cell whose text is exactly
 * one of the mark strings as a drawn picture, and MarkHeader paints pictures in the title row.
 * Typed text never goes straight into the model: the delegate's setModelData passes it to
 * cellEdited, which applies the editor's rules. Right clicks on cells and titles go to rightClick,
 * which marks cells, fills a word menu or opens the value picker. Left-button press, move and
 * release track a drag that, once the pointer leaves the pressed row, moves the grid row and its
 * field record together.
 */
#include "navigator/condition_grid_view.h"

#include "navigator/function_edit_dialog.h"
#include "navigator/formula_field_dialog.h"
#include "navigator/nav_settings.h"
#include "platform/messages.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <limits>

namespace kv::nav {

namespace {

// Picture kinds for cells and titles. Cell text maps only to the four marks; Function and Sort are
// reached only through titlePicture.
enum class Picture { None, Shown, Asc, Desc, Grouped, Function, Sort };

// Compares exact strings, so a mark with extra spaces or different letter case is painted as plain
// text instead of a picture.
Picture pictureOf(const QString &text)
{
    if (text == kMarkShown)
        return Picture::Shown;
    if (text == kMarkAsc)
        return Picture::Asc;
    if (text == kMarkDesc)
        return Picture::Desc;
    if (text == kMarkGrouped)
        return Picture::Grouped;
    return Picture::None;
}

// The pictures of the marks, drawn into a cell-sized square.
void drawPicture(QPainter *p, const QRect &cell, Picture picture)
{
    // The square is at most 16 pixels and two less than the cell's shorter side. For example, a 23
    // by 21 cell gives min(16, 19) = 16, while a cell 6 pixels high gives 4 and nothing is drawn.
    const int side = qMin(16, qMin(cell.width(), cell.height()) - 2);
    if (side <= 4 || picture == Picture::None)
        return;
    const QRectF r(cell.center().x() - side / 2.0 + 0.5, cell.center().y() - side / 2.0 + 0.5, side, side);
    // Painter state is restored at the end, so the pen, font and antialiasing set here do not
    // carry over into later painting by the delegate or header.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Fills a triangle inside box: with up, the apex is at the top centre; otherwise it is at the
    // bottom centre.
    const auto triangle = [&](bool up, const QRectF &box, const QColor &color) {
        QPainterPath path;
        if (up) {
            path.moveTo(box.center().x(), box.top());
            path.lineTo(box.right(), box.bottom());
            path.lineTo(box.left(), box.bottom());
        } else {
            path.moveTo(box.left(), box.top());
            path.lineTo(box.right(), box.top());
            path.lineTo(box.center().x(), box.bottom());
        }
        path.closeSubpath();
        p->fillPath(path, color);
    };
    switch (picture) {
    case Picture::Shown: {
        // Pen width scales with the square (16 / 6 ≈ 2.7 pixels at full size) for a three-point
        // tick.
        p->setPen(QPen(QColor(0, 140, 0), side / 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{r.left() + side * 0.15, r.top() + side * 0.55},
                                {r.left() + side * 0.4, r.top() + side * 0.8},
                                {r.left() + side * 0.85, r.top() + side * 0.2}};
        p->drawPolyline(tick, 3);
        break;
    }
    case Picture::Asc: triangle(true, r.adjusted(1, 2, -1, -2), QColor(0, 70, 200)); break;
    case Picture::Desc: triangle(false, r.adjusted(1, 2, -1, -2), QColor(200, 60, 0)); break;
    // The sort column's title shows both sort marks stacked. At side 16, the upper box spans 0 to
    // 7 pixels below the top and the lower box spans 9 to 16.
    case Picture::Sort: {
        const QRectF up(r.left() + 1, r.top(), side - 2, side / 2.0 - 1);
        triangle(true, up, QColor(0, 70, 200));
        triangle(false, up.translated(0, side / 2.0 + 1), QColor(200, 60, 0));
        break;
    }
    case Picture::Grouped: {
        // A bracket joining three items.
        const QColor color(120, 40, 160);
        p->setPen(QPen(color, 1.5));
        p->drawLine(QPointF(r.left() + 2, r.top() + 2), QPointF(r.left() + 2, r.bottom() - 2));
        for (int i = 0; i < 3; ++i) {
            // The three bars are spaced by (side - 4) / 2. At side 16 they lie 2, 8 and 14 pixels
            // below the top.
            const qreal y = r.top() + 2 + i * (side - 4) / 2.0;
            p->drawLine(QPointF(r.left() + 2, y), QPointF(r.left() + 5, y));
            p->fillRect(QRectF(r.left() + 6, y - 1.5, side - 8, 3), color);
        }
        break;
    }
    case Picture::Function: {
        QFont f = p->font();
        f.setBold(true);
        f.setPixelSize(side);
        p->setFont(f);
        p->setPen(QColor(0, 0, 128));
        // The Σ is drawn centred in the whole cell rather than the square, with a pixel size equal
        // to the square's side.
        p->drawText(cell, Qt::AlignCenter, QStringLiteral("Σ"));
        break;
    }
    case Picture::None: break;
    }
    p->restore();
}

// Title-row pictures by column; other columns get no picture and show only what the base header
// paints.
Picture titlePicture(int column)
{
    switch (column) {
    case colFunc: return Picture::Function;
    case colGroup: return Picture::Shown;
    case colOrderBy: return Picture::Sort;
    case colGroupBy: return Picture::Grouped;
    default: return Picture::None;
    }
}

// A cell editor in which Left, Right, Home and End only move the text cursor.
class CellEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The line edit handles the key first; accepting these four keys afterwards stops them
        // from being passed on to the table as ignored events.
        QLineEdit::keyPressEvent(event);
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End: event->accept(); break;
        default: break;
        }
    }
};

// The title row: pictures for columns 1, 3, 4 and 5, hints, right-click marking.
class MarkHeader : public QHeaderView {
public:
    // Keeps the view so right clicks on titles can reach rightClick.
    explicit MarkHeader(ConditionGridView *view) : QHeaderView(Qt::Horizontal, view), m_view(view) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // Base painting is wrapped in save and restore so any state it leaves does not affect the
        // picture drawn over the section.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        drawPicture(painter, rect, titlePicture(logicalIndex));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // A right click on a title goes to rightClick with row -1 and is not passed to the base
        // header. Other buttons keep the header's normal handling.
        if (event->button() == Qt::RightButton) {
            const int column = logicalIndexAt(event->position().toPoint());
            if (column >= 0)
                m_view->rightClick(-1, column, event->globalPosition().toPoint());
            event->accept();
            return;
        }
        QHeaderView::mousePressEvent(event);
    }
    bool viewportEvent(QEvent *event) override
    {
        // Tooltips come from columnHint for the column under the pointer. An empty hint hides any
        // visible tooltip, and the event is consumed either way, so the base header shows no
        // tooltip of its own.
        if (event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            const QString hint = columnHint(logicalIndexAt(help->pos()));
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, this);
            return true;
        }
        return QHeaderView::viewportEvent(event);
    }

private:
    ConditionGridView *m_view;
};

} // namespace

// Draws marks as pictures and hands the user's typing to the editing rules.
class MarkDelegate : public QStyledItemDelegate {
public:
    // Lives outside the anonymous namespace because ConditionGridView names it as a friend, which
    // lets it call cellEdited and titleEditStarted.
    explicit MarkDelegate(ConditionGridView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Text that is not exactly a mark is painted normally. For a mark, the text is cleared and
        // only the styled item background, such as selection, is drawn under the picture, so the
        // tag text never shows.
        const Picture picture = pictureOf(index.data().toString());
        if (picture == Picture::None) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget *w = opt.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        drawPicture(painter, option.rect, picture);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int column = index.column();
        // Returning null stops typing into the number column and the three mark columns; the marks
        // change only through rightClick.
        if (column == colType || column == colGroup || column == colOrderBy || column == colGroupBy)
            return nullptr; // marked with the right button only
        auto *edit = new CellEdit(parent);
        edit->setFrame(false);
        // Lifts QLineEdit's default limit of 32767 characters so long titles and condition values
        // are not cut.
        edit->setMaxLength(std::numeric_limits<int>::max());
        // The value column's editor gets its own object name, left alignment and a lime background
        // filling the cell.
        if (column == colValues) {
            edit->setObjectName(QStringLiteral("AdvEditEditLink1"));
            edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            QPalette pal = edit->palette();
            pal.setColor(QPalette::Base, QColor(0, 255, 0)); // lime
            edit->setPalette(pal);
            edit->setAutoFillBackground(true);
        }
        // Opening an editor on a title tells the condition editor which row's title may change,
        // before any text is committed.
        if (column == colNazv)
            m_view->titleEditStarted(index.row());
        return edit;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The model is never written here. Only a changed text goes to cellEdited, so closing an
        // editor without changes runs no editing rules.
        const QString text = static_cast<QLineEdit *>(editor)->text();
        if (text != index.data().toString())
            m_view->cellEdited(index.row(), index.column(), text);
    }

private:
    ConditionGridView *m_view;
};

ConditionGridView::ConditionGridView(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("GrNavig"));
    setHorizontalHeader(new MarkHeader(this));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(16);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(21);
    setItemDelegate(new MarkDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts on double click, the edit key or any typed key. The context menu is prevented
    // because right clicks are handled in mousePressEvent.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setShowGrid(true);
    setWordWrap(false); // "1 (Integer)" is cut at the right, not wrapped away
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1)); // pale hint yellow
    setPalette(pal);

    // PopupMenu1 holds the title column's three commands; PopupMenu2 is emptied and refilled with
    // a row's words on each right click.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1->addAction(QStringLiteral("Дублировать строку")), &QAction::triggered, this,
            &ConditionGridView::duplicateSelectedRow);
    PopupMenu1->addSeparator();
    connect(PopupMenu1->addAction(QStringLiteral("Новая стока (формула)")), &QAction::triggered, this,
            &ConditionGridView::newFormulaRow);
    connect(PopupMenu1->addAction(QStringLiteral("Изменить")), &QAction::triggered, this,
            &ConditionGridView::editSelectedTitle);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
}

ConditionGridView::~ConditionGridView() = default;

void ConditionGridView::setGrid(ConditionGrid *grid, NavFieldSettings *prop)
{
    m_grid = grid;
    m_prop = prop;
    // Setting a grid replaces the editor. The editor exists only when both grid and settings are
    // given; otherwise rightClick and the menu commands return early.
    m_editor = grid && prop ? std::make_unique<ConditionEditor>(*grid, *prop) : nullptr;
    setModel(grid);
    // Column widths are set again after each setModel, in column order.
    const int widths[kGridColumns] = {60, 64, 124, 23, 24, 26, 96, 218};
    for (int c = 0; c < kGridColumns; ++c)
        setColumnWidth(c, widths[c]);
}

int ConditionGridView::selectedRow() const
{
    // Returns -1 when there is no current cell.
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void ConditionGridView::rightClick(int row, int column, const QPoint &globalPos)
{
    if (!m_editor)
        return;
    // The title row hands the column to markTitle. Updates are off while it runs, so the view
    // repaints when they are turned back on.
    if (row < 0) {
        setUpdatesEnabled(false);
        markTitle(*m_grid, column);
        setUpdatesEnabled(true);
        return;
    }
    const QModelIndex index = m_grid->index(row, column);
    if (!index.isValid())
        return;
    // The clicked cell becomes current first, so menu commands that act on the selected row use
    // the clicked row.
    setCurrentIndex(index);
    switch (column) {
    case colGroup:
    case colOrderBy:
    case colGroupBy:
        setUpdatesEnabled(false);
        markCell(*m_grid, row, column);
        setUpdatesEnabled(true);
        break;
    case colFunc:
    case colWhere: {
        // Each action captures row, column and word, so choosing it later applies to the clicked
        // row even if the selection has moved since.
        const QStringList words = m_editor->menuWords(row, column);
        if (words.isEmpty())
            break; // no menu for this type
        PopupMenu2->clear();
        for (const QString &word : words)
            connect(PopupMenu2->addAction(word), &QAction::triggered, this, [this, row, column, word] {
                setUpdatesEnabled(false);
                m_editor->chooseWord(row, column, word);
                setUpdatesEnabled(true);
            });
        PopupMenu2->popup(globalPos);
        break;
    }
    case colNazv: PopupMenu1->popup(globalPos); break;
    case colValues:
        // The picker gets the first chance; the cell editor opens when no picker is set or it
        // returns false for the row.
        if (!m_picker || !m_picker(row))
            edit(index);
        break;
    default: break;
    }
}

void ConditionGridView::commitOpenEditor()
{
    // Acts only while an editor is open on the current cell. commitData runs the delegate's
    // setModelData, so the text passes through cellEdited and its rules, as it would when leaving
    // the cell.
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget *open = indexWidget(currentIndex());
    if (!open)
        return;
    commitData(open);
    closeEditor(open, QAbstractItemDelegate::NoHint);
}

void ConditionGridView::dragRow(int from, int to)
{
    if (!m_grid || !m_prop)
        return;
    // The current column is kept and the current cell follows the moved row to its new place; qMax
    // gives column 0 when there is no current cell.
    const int column = qMax(0, currentIndex().column());
    moveGridRow(*m_grid, *m_prop, from, to);
    setCurrentIndex(m_grid->index(to, column));
}

void ConditionGridView::duplicateSelectedRow()
{
    if (m_editor && selectedRow() >= 0)
        m_editor->duplicateRow(selectedRow());
}

void ConditionGridView::newFormulaRow()
{
    if (!m_editor)
        return;
    QStringList titles;
    // Titles are listed by record index, with an empty text for an empty slot, so a position in
    // the dialog is a record position.
    for (int i = 0; i < m_prop->count(); ++i)
        titles << (m_prop->rec(i) ? m_prop->rec(i)->title : QString());
    FormulaFieldDialog dialog(titles, this);
    dialog.setFieldPart([this](int position) { return m_editor->formulaPart(position); });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A NavError from adding the row is shown as an error message and the dialog's result is
    // dropped.
    try {
        m_editor->addFormulaRow(dialog.formulaText(), dialog.m_formula);
    } catch (const NavError &e) {
        kv::platform::Messages::error(e.message());
    }
}

void ConditionGridView::editSelectedTitle()
{
    const int row = selectedRow();
    if (!m_editor || row < 0)
        return;
    // The dialog starts with the row's current title; cancelling changes nothing.
    FunctionEditDialog dialog(m_grid->cell(row, colNazv), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        m_editor->changeTitle(row, dialog.text());
    } catch (const NavError &e) {
        kv::platform::Messages::error(e.message());
    }
}

void ConditionGridView::cellEdited(int row, int column, const QString &text)
{
    // Updates are off during the edit so the grid repaints after the rules have run. On failure
    // they are turned back on before the message is queued.
    setUpdatesEnabled(false);
    try {
        m_editor->editCell(row, column, text);
    } catch (const NavError &e) {
        setUpdatesEnabled(true);
        // Shown after the editor has closed: a box opened while it commits would take its
        // focus and commit the same text again.
        QMetaObject::invokeMethod(
            this, [message = e.message()] { kv::platform::Messages::error(message); }, Qt::QueuedConnection);
        return;
    }
    setUpdatesEnabled(true);
}

void ConditionGridView::titleEditStarted(int row)
{
    m_editor->beginTitleEdit(row);
}

void ConditionGridView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A right click on a cell runs rightClick and is not passed to the table, so it neither starts
    // a selection drag nor a row drag.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(pos);
        if (index.isValid())
            rightClick(index.row(), index.column(), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    // Any other press resets the drag state; only a left press records the row that may become a
    // drag source.
    m_dragging = false;
    m_pressRow = event->button() == Qt::LeftButton ? rowAt(pos.y()) : -1;
    m_pressPos = pos;
    QTableView::mousePressEvent(event);
}

void ConditionGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A drag starts only with the left button held, a recorded row, movement of at least the
    // platform drag distance, and the pointer over a different row. For example, pressing row 2
    // and moving within row 2 keeps normal selection.
    if ((event->buttons() & Qt::LeftButton) && m_pressRow >= 0 && !m_dragging &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance() && rowAt(pos.y()) != m_pressRow) {
        m_dragging = true;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    // While dragging, moves are consumed so the table does not change the selection.
    if (m_dragging) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ConditionGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        viewport()->unsetCursor();
        // When released outside the rows, the row goes to the first position if the pointer is
        // above the viewport, else to the last row. In an empty grid, to stays -1.
        int to = rowAt(event->position().toPoint().y());
        if (to < 0 && m_grid && m_grid->rows() > 0)
            to = event->position().y() < 0 ? 0 : m_grid->rows() - 1;
        dragRow(m_pressRow, to);
        m_pressRow = -1;
        event->accept();
        return;
    }
    // A release without a drag clears the recorded row and is handled by the table as usual.
    m_pressRow = -1;
    QTableView::mouseReleaseEvent(event);
}

} // namespace kv::nav
