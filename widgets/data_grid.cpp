/*
 * Wraps a GridView over a Dataset and adds a title header with sort marks and colours, a row
 * indicator with its own multi-row selection, a filter row, a footer and a detail panel shown
 * under the current row. setDataset builds a GridModel and wires the signals. The dataset's
 * current row and the view's current index follow each other, and the m_syncing flag stops either
 * side from echoing back. Per-column state (user widths, hidden widths, wanted key columns, title
 * colours) is kept by field name, so it survives column moves. resetColumns rebuilds that state
 * whenever the set of fields changes. The selection is a list of dataset bookmarks plus a set for
 * lookups, separate from the view's single-row selection.
 */
#include "data_grid.h"

#include "dataset/dataset_model.h"
#include "filter_row.h"
#include "grid_fields.h"
#include "grid_footer.h"
#include "grid_header.h"
#include "grid_view.h"
#include "platform/ini_file.h"
#include "wait_cursor.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <vector>

using kv::data::DatasetModel;
using kv::data::Field;
using kv::data::FieldType;
using namespace kv::widgets;

namespace {

using SortList = QList<QPair<int, Qt::SortOrder>>;

// Key of a column's setting in the layout section.
QString layoutKey(const QString &field, const char *what)
{
    // For example, field "NAME" with what "Width" gives "Column.NAME.Width".
    return QStringLiteral("Column.%1.%2").arg(field, QLatin1String(what));
}

// Characters a column is wide when nobody sized it: the field's display width, or
// room for a typical value of its type.
int defaultChars(const Field &f)
{
    // A positive display width from the field always wins over the type-based guesses below.
    if (f.displayWidth > 0)
        return f.displayWidth;
    switch (f.type) {
    // A string column is as wide as its size, kept within 4 to 30 characters. Size 2 gives 4 and
    // size 100 gives 30.
    case FieldType::ftString: return std::clamp(f.size, 4, 30);
    case FieldType::ftDate: return 17; // "12 сентября 2026 г."
    case FieldType::ftDateTime: return 19;
    case FieldType::ftBCD:
    case FieldType::ftFloat: return 14;
    case FieldType::ftBoolean: return 6;
    case FieldType::ftMemo: return 20;
    default: return 10;
    }
}

} // namespace

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_view = new GridView(this);
    // Both headers are created as children of the view and then installed in it.
    m_titles = new GridTitleHeader(m_view);
    m_indicator = new GridRowIndicator(m_view);
    m_view->setHorizontalHeader(m_titles);
    m_view->setVerticalHeader(m_indicator);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Sideways the grid moves by whole columns: the leftmost column is never shown cut
    // under the row numbers.
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->setTabKeyNavigation(false);
    m_view->viewport()->setMouseTracking(true);
    // Row height is the font height plus 6 px. It is also the size the detail row returns to when
    // the panel closes.
    const int rowH = fontMetrics().height() + 6;
    m_indicator->setMinimumSectionSize(8);
    m_indicator->setDefaultSectionSize(rowH);
    m_titles->setMinimumSectionSize(16);
    // These callbacks are evaluated at paint time. The delegate therefore always sees the current
    // bookmark selection and detail row without being told about changes.
    m_delegate = new GridDelegate([this](int row) { return isSelected(row); },
                                  [this](int row) { return row == m_detailRow; }, this);
    m_view->setItemDelegate(m_delegate);

    m_titles->setSortMarkOf([this](int column) {
        // Example: with sort [(field 3, asc), (field 1, desc)], the column of field 1 gets count
        // 2, position 2, direction -1. A column outside the sort keeps SortMark's defaults for
        // both.
        GridTitleHeader::SortMark mark;
        if (!m_ds)
            return mark;
        const SortList &sort = m_ds->sort();
        const int fi = fieldOfColumn(column);
        mark.count = static_cast<int>(sort.size());
        for (int i = 0; i < sort.size(); ++i)
            if (sort[i].first == fi) {
                mark.direction = sort[i].second == Qt::AscendingOrder ? 1 : -1;
                mark.position = i + 1;
            }
        return mark;
    });
    m_titles->setColorOf([this](int column) { return m_titleColors.value(fieldName(column)); });
    m_indicator->setCheckedOf([this](int row) { return isSelected(row); });

    // The filter row lives in the title header, below the title height. It stays hidden until
    // setFilterRowVisible reserves a strip for it.
    m_filterRow = new GridFilterRow(m_titles, m_titles->titleHeight());
    m_filterRow->hide();
    m_footer = new GridFooter(m_titles, m_indicator, m_view);
    // The footer starts with height 0, that is, hidden, until setFooterVisible gives it its row
    // height.
    m_view->setFooter(m_footer, 0);

    // The detail panel floats in the viewport. relayoutOverlays places it over the extra height
    // given to the detail row's indicator section.
    auto *frame = new QFrame(m_view->viewport());
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_settingName = new QWidget(frame);
    m_settingName->setObjectName(QStringLiteral("Panel1"));
    frameLayout->addWidget(m_settingName);
    frame->hide();
    m_detail = frame;

    m_showKeysAction = new QAction(QStringLiteral("Показывать ключевые столбцы (ID)"), this);
    m_showKeysAction->setObjectName(QStringLiteral("ShowKeyColumns"));
    m_showKeysAction->setCheckable(true);
    connect(m_showKeysAction, &QAction::toggled, this, &DataGrid::setKeyColumnsShown);

    connect(m_titles, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    // m_ownResize is non-zero while the grid resizes columns itself. Only other resizes mark a
    // field's width as given, which keeps fitColumns away from it.
    connect(m_titles, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // A width the grid did not set itself (the user's drag) is kept from then on.
        if (m_ownResize == 0 && size > 0 && !m_titles->isSectionHidden(column))
            m_givenWidths.insert(fieldName(column));
    });
    // Several sources move the overlays: column resizes and moves, row resizes, and scrolling. All
    // of them reposition the filter row, footer and detail panel.
    connect(m_titles, &QHeaderView::sectionResized, this, &DataGrid::relayoutOverlays);
    connect(m_titles, &QHeaderView::sectionMoved, this, &DataGrid::relayoutOverlays);
    connect(m_indicator, &QHeaderView::sectionResized, this, &DataGrid::relayoutOverlays);
    connect(m_view, &GridView::contentsMoved, this, &DataGrid::relayoutOverlays);
    connect(m_indicator, &GridRowIndicator::rowClicked, this, &DataGrid::toggleRow);
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellDoubleClicked(index.row(), index.column()); });
    connect(m_filterRow, &GridFilterRow::valuesChanged, this, &DataGrid::applyFilter);
    // Keys reach keyHook through the view before the view handles them itself.
    m_view->setKeyHook([this](QKeyEvent *e) { return keyHook(e); });

    m_searchTimer.setSingleShot(true);
    // 1.5 s after the last search key, the typed prefix is forgotten.
    m_searchTimer.setInterval(1500);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { m_search.clear(); });

    // These filters only watch mouse moves and right-button releases (see eventFilter). They never
    // consume events.
    m_view->viewport()->installEventFilter(this);
    m_titles->viewport()->installEventFilter(this);
    m_indicator->viewport()->installEventFilter(this);
}

DataGrid::~DataGrid()
{
    // The view, its headers and the model are deleted by QWidget's destructor, after this
    // part of the grid is gone, and still signal as they go (a header resizes its sections
    // while the view is taken down): nothing of theirs may reach the grid any more.
    for (const auto &c : m_dsConnections)
        disconnect(c);
    m_dsConnections.clear();
    // Every child, including headers and the model, is cut off from the grid. Otherwise a signal
    // sent during their teardown could call slots of the half-destroyed grid.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
    // The hook captures this, so it is cleared before the view can call it again.
    m_view->setKeyHook({});
    m_view->viewport()->removeEventFilter(this);
    m_titles->viewport()->removeEventFilter(this);
    m_indicator->viewport()->removeEventFilter(this);
}

QTableView *DataGrid::view() const { return m_view; }

void DataGrid::setDataset(Dataset *ds)
{
    // Only dataset connections are tracked. The dataset is not owned by the grid, while the model
    // and selection model connections die with those objects.
    for (const auto &c : m_dsConnections)
        disconnect(c);
    m_dsConnections.clear();
    hideDetailPanel();
    m_selected.clear();
    m_selectedSet.clear();
    m_filterApplied = false;
    m_search.clear();

    m_ds = ds;
    // The new model is set before the old selection model and model are deleted, so the view never
    // points at freed objects. setModel does not delete the previous selection model itself.
    DatasetModel *old = m_model;
    QItemSelectionModel *oldSelection = m_view->selectionModel();
    m_model = ds ? new GridModel(ds, this) : nullptr;
    m_view->setModel(m_model);
    delete oldSelection;
    delete old;
    m_footer->setModel(m_model);
    // resetColumns reads columnCount and field names through m_model, so it must run after the
    // model is replaced.
    resetColumns();
    if (m_model) {
        // This connection uses the selection model that setModel just created.
        connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { viewCurrentChanged(current); });
        connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::datasetReset);
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(m_model, signal, m_footer, &GridFooter::invalidate);
        connect(m_model, &QAbstractItemModel::dataChanged, m_footer, &GridFooter::invalidate);
        m_dsConnections << connect(ds, &Dataset::currentChanged, this, &DataGrid::datasetCurrentChanged);
        m_dsConnections << connect(ds, &Dataset::afterOpen, this, &DataGrid::clearSelection);
        // A dataset that is deleted while shown detaches the grid by the same path as an explicit
        // setDataset(nullptr).
        m_dsConnections << connect(ds, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    // Columns are fitted only when rows exist. Otherwise m_fitted stays false and datasetReset
    // fits them once rows arrive.
    if (m_ds && m_ds->isActive() && m_ds->recordCount() > 0)
        fitColumns();
    // The view is brought to the dataset's current row, or to no current index when there is no
    // dataset.
    datasetCurrentChanged(ds ? ds->currentRow() : -1);
    selectionWasChanged();
}

// ---------------------------------------------------------------------------
// following the dataset

void DataGrid::datasetReset()
{
    // The rows were replaced: a closed dataset's bookmarks mean nothing any more.
    if (!m_ds || !m_ds->isActive())
        clearSelection();
    hideDetailPanel();
    // columnsChanged keeps user widths and order when the field names are unchanged, and rebuilds
    // everything otherwise.
    columnsChanged();
    if (!m_fitted && m_ds && m_ds->isActive() && m_ds->recordCount() > 0)
        fitColumns();
    m_footer->invalidate();
    m_indicator->viewport()->update();
    datasetCurrentChanged(m_ds ? m_ds->currentRow() : -1);
}

void DataGrid::datasetCurrentChanged(int row)
{
    if (!m_model)
        return;
    if (!m_syncing) {
        // The guard stops viewCurrentChanged from writing this row back into the dataset.
        const QScopedValueRollback<bool> guard(m_syncing, true);
        // The remembered column is clamped into range. With no columns, clamp(m_column, 0, 0)
        // gives 0.
        const QModelIndex index = row >= 0 && row < m_model->rowCount()
                                      ? m_model->index(row, std::clamp(m_column, 0, qMax(0, columnCount() - 1)))
                                      : QModelIndex();
        if (index != m_view->currentIndex())
            m_view->setCurrentIndex(index);
    }
    placeDetailPanel();
}

void DataGrid::viewCurrentChanged(const QModelIndex &current)
{
    // The column is recorded even during syncing. The search prefix is dropped because incremental
    // search reads the current column.
    if (current.isValid() && current.column() != m_column) {
        m_column = current.column();
        m_search.clear();
    }
    if (m_syncing || !m_ds || !current.isValid())
        return;
    // The dataset is moved only when the row really differs. The guard stops datasetCurrentChanged
    // from moving the view in return.
    if (current.row() != m_ds->currentRow()) {
        const QScopedValueRollback<bool> guard(m_syncing, true);
        m_ds->setCurrentRow(current.row());
    }
    placeDetailPanel();
}

void DataGrid::columnsChanged()
{
    QStringList names;
    for (int c = 0; c < columnCount(); ++c)
        names << fieldName(c);
    // Comparing names by position means a reordered or renamed field set also counts as a change.
    if (names != m_columnFields)
        resetColumns();
}

void DataGrid::resetColumns()
{
    m_columnFields.clear();
    for (int c = 0; c < columnCount(); ++c)
        m_columnFields << fieldName(c);
    m_hiddenWidths.clear();
    m_givenWidths.clear();
    m_wantedKeys.clear();
    m_fitted = false;
    // A new set of fields: field order, every column but the keys shown, widths from the
    // fields until the rows come and the columns are fitted to them.
    const QScopedValueRollback<int> own(m_ownResize, m_ownResize + 1);
    const QFontMetrics fm = m_view->fontMetrics();
    int firstShown = -1;
    for (int c = 0; c < columnCount(); ++c) {
        // Moving logical column c to visual position c for each c in turn restores field order
        // after any user moves.
        if (m_titles->visualIndex(c) != c)
            m_titles->moveSection(m_titles->visualIndex(c), c);
        const Field &f = m_ds->field(fieldOfColumn(c));
        const int chars = defaultChars(f);
        // Example: 17 chars with an average char width of 7 gives 17 * 7 + 10 = 129 px. Results
        // are kept within 30 to 500 px.
        const int width = std::clamp(chars * fm.averageCharWidth() + 10, 30, 500);
        m_titles->showSection(c);
        m_titles->resizeSection(c, width);
        // Key columns start hidden but are marked wanted, with their width kept, so showing keys
        // brings them back at this size.
        if (isKeyColumnField(f) && !m_showKeys) {
            m_wantedKeys.insert(f.name);
            m_hiddenWidths[f.name] = width;
            m_titles->hideSection(c);
        } else if (firstShown < 0) {
            firstShown = c;
        }
    }
    // The first shown column becomes current, or 0 when every column is a hidden key.
    m_column = std::max(firstShown, 0);
    m_filterRow->setColumnCount(columnCount());
    // A filter built for the old columns is dropped from the dataset.
    if (m_filterApplied && m_ds) {
        m_filterApplied = false;
        m_ds->clearFilter();
    }
    relayoutOverlays();
}

// ---------------------------------------------------------------------------
// columns

int DataGrid::columnCount() const { return m_model && m_ds ? m_model->columnCount() : 0; }

// Returns -1 when there is no model or dataset, so callers treat the column as having no field.
int DataGrid::fieldOfColumn(int column) const { return m_model && m_ds ? m_model->fieldOfColumn(column) : -1; }

int DataGrid::columnOfField(const QString &fieldName) const
{
    return m_model && m_ds ? m_model->columnOfField(m_ds->fieldIndex(fieldName)) : -1;
}

QString DataGrid::fieldName(int column) const
{
    const int fi = fieldOfColumn(column);
    return fi >= 0 ? m_ds->field(fi).name : QString();
}

QString DataGrid::columnTitle(int column) const
{
    const int fi = fieldOfColumn(column);
    return fi >= 0 ? m_ds->field(fi).label() : QString();
}

int DataGrid::columnWidth(int column) const
{
    // A hidden column reports the width it will come back with, or the default section size if
    // none was kept.
    if (m_titles->isSectionHidden(column))
        return m_hiddenWidths.value(fieldName(column), m_titles->defaultSectionSize());
    return m_titles->sectionSize(column);
}

void DataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    // Marking the width as given keeps fitColumns from overriding it later.
    m_givenWidths.insert(fieldName(column));
    const QScopedValueRollback<int> own(m_ownResize, m_ownResize + 1);
    if (m_titles->isSectionHidden(column))
        m_hiddenWidths[fieldName(column)] = width;
    else
        m_titles->resizeSection(column, width);
}

bool DataGrid::isColumnVisible(int column) const
{
    return column >= 0 && column < columnCount() && !m_titles->isSectionHidden(column);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount())
        return;
    const QString name = fieldName(column);
    // For key columns, the request only updates the wanted set while keys are switched off. The
    // column appears once setKeyColumnsShown(true) runs.
    if (isKeyColumnField(m_ds->field(fieldOfColumn(column)))) {
        if (visible)
            m_wantedKeys.insert(name);
        else
            m_wantedKeys.remove(name);
        if (visible && !m_showKeys)
            return;
    }
    if (visible == isColumnVisible(column))
        return;
    const QScopedValueRollback<int> own(m_ownResize, m_ownResize + 1);
    if (visible) {
        m_titles->showSection(column);
        if (m_hiddenWidths.contains(name))
            m_titles->resizeSection(column, m_hiddenWidths.take(name));
    } else {
        // The width is remembered before hiding, because a hidden section's size reads as 0.
        m_hiddenWidths[name] = m_titles->sectionSize(column);
        m_titles->hideSection(column);
    }
    m_footer->invalidate();
    relayoutOverlays();
}

bool DataGrid::isKeyColumnField(const Field &f) { return kv::widgets::isKeyField(f); }

void DataGrid::setKeyColumnsShown(bool on)
{
    // The action's check mark follows calls from code. The blocker stops toggled from calling back
    // into this method.
    if (m_showKeysAction->isChecked() != on) {
        const QSignalBlocker block(m_showKeysAction);
        m_showKeysAction->setChecked(on);
    }
    if (m_showKeys == on)
        return;
    if (on) {
        // m_showKeys is set first; otherwise setColumnVisible would return early for every key
        // column.
        m_showKeys = true;
        for (int c = 0; c < columnCount(); ++c)
            if (m_wantedKeys.contains(fieldName(c)))
                setColumnVisible(c, true);
        return;
    }
    for (int c = 0; c < columnCount(); ++c)
        if (isKeyColumnField(m_ds->field(fieldOfColumn(c))) && isColumnVisible(c)) {
            setColumnVisible(c, false);
            // setColumnVisible(false) removed the name from the wanted set, so it is put back
            // here. That way the key column returns the next time keys are shown.
            m_wantedKeys.insert(fieldName(c));
        }
    m_showKeys = false;
}

bool DataGrid::isColumnWidthGiven(int column) const { return m_givenWidths.contains(fieldName(column)); }

void DataGrid::fitColumns()
{
    if (!m_ds || !m_model)
        return;
    const QScopedValueRollback<int> own(m_ownResize, m_ownResize + 1);
    const QFontMetrics fm = m_view->fontMetrics();
    // Only the first 200 rows are measured, so fitting a large dataset stays quick.
    const int rows = std::min(m_model->rowCount(), 200);
    // No column wants more than 45 average characters of content width.
    const int cap = 45 * fm.averageCharWidth();
    struct Fit {
        int column, want, least;
    };
    std::vector<Fit> fits;
    int fixed = 0;
    for (int c = 0; c < columnCount(); ++c) {
        if (!isColumnVisible(c))
            continue;
        if (isColumnWidthGiven(c)) {
            fixed += m_titles->sectionSize(c);
            continue;
        }
        // The title whole in two lines, or in three when room is short; the values of the
        // first rows up to a sensible width.
        const QString title = columnTitle(c);
        const int titleInTwo = m_titles->titleWidth(title, 2);
        const int titleInThree = m_titles->titleWidth(title, 3);
        int content = 0;
        for (int r = 0; r < rows; ++r)
            content = std::max(content, fm.horizontalAdvance(m_model->data(m_model->index(r, c)).toString()));
        content = std::min(content + 14, cap);
        // want is the largest of: title in two lines, content plus 14 px of margin, and 30 px.
        // least is never above want and is at least the three-line title width or 40 px.
        const int want = std::max({titleInTwo, content, 30});
        fits.push_back({c, want, std::min(want, std::max(titleInThree, 40))});
    }
    int total = 0, squeezable = 0;
    for (const Fit &f : fits) {
        total += f.want;
        squeezable += f.want - f.least;
    }
    // Within the window where the titles allow: the wide contents give way first.
    const int room = isVisible() ? m_view->viewport()->width() - fixed : 0;
    // Example: total 900, room 700, squeezable 400 gives squeeze 0.5, so each column gives up half
    // of its want minus least. If the excess is larger than squeezable, squeeze is 1 and every
    // column drops to its least; the grid then scrolls sideways.
    const double squeeze =
        room > 0 && total > room && squeezable > 0 ? std::min(1.0, double(total - room) / squeezable) : 0.0;
    for (const Fit &f : fits)
        m_titles->resizeSection(f.column, f.want - int((f.want - f.least) * squeeze));
    // Fitted without the window's width: done again when the rows next come.
    m_fitted = room > 0;
    relayoutOverlays();
}

int DataGrid::currentColumn() const { return m_column; }

void DataGrid::setCurrentColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    m_column = column;
    // The view's current cell moves only when the dataset has a current row.
    if (m_ds && m_ds->currentRow() >= 0)
        m_view->setCurrentIndex(m_model->index(m_ds->currentRow(), column));
}

int DataGrid::rowHeight() const { return m_indicator->defaultSectionSize(); }

// ---------------------------------------------------------------------------
// selection

DataGrid::Bookmark DataGrid::bookmarkOfRow(int row) const
{
    // Bookmark 0 stands for no record. Such rows can never be selected.
    return m_ds ? m_ds->bookmarkOf(row) : 0;
}

bool DataGrid::isSelected(int row) const
{
    // The empty check skips the bookmark lookup on every paint when nothing is selected.
    if (m_selected.isEmpty())
        return false;
    const Bookmark b = bookmarkOfRow(row);
    return b != 0 && m_selectedSet.contains(b);
}

void DataGrid::selectRow(int row, bool on)
{
    const Bookmark b = bookmarkOfRow(row);
    // Rows without a bookmark, and requests that change nothing, do not emit selectionChanged.
    if (b == 0 || m_selectedSet.contains(b) == on)
        return;
    if (on) {
        m_selected.append(b);
        m_selectedSet.insert(b);
    } else {
        m_selected.removeOne(b);
        m_selectedSet.remove(b);
    }
    selectionWasChanged();
}

void DataGrid::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    m_selectedSet.clear();
    selectionWasChanged();
}

int DataGrid::selectAll()
{
    if (!m_ds)
        return 0;
    const WaitCursor wait;
    // The rest of the records are fetched first, so the selection covers the whole dataset and not
    // just the loaded part.
    m_ds->fetchRest();
    m_selected.clear();
    m_selectedSet.clear();
    for (int row = 0; row < m_ds->recordCount(); ++row)
        if (const Bookmark b = bookmarkOfRow(row); b != 0) {
            m_selected.append(b);
            m_selectedSet.insert(b);
        }
    selectionWasChanged();
    return selectedCount();
}

int DataGrid::invertSelection()
{
    if (!m_ds)
        return 0;
    const WaitCursor wait;
    m_ds->fetchRest();
    for (int row = 0; row < m_ds->recordCount(); ++row) {
        const Bookmark b = bookmarkOfRow(row);
        if (b == 0)
            continue;
        // QSet::remove returns whether the bookmark was there, so a single lookup decides between
        // unselecting and selecting.
        if (m_selectedSet.remove(b)) {
            m_selected.removeOne(b);
        } else {
            m_selected.append(b);
            m_selectedSet.insert(b);
        }
    }
    selectionWasChanged();
    return selectedCount();
}

void DataGrid::toggleRow(int row)
{
    // A click on the row indicator toggles the row's mark and also makes it the current row.
    selectRow(row, !isSelected(row));
    if (m_ds)
        m_ds->setCurrentRow(row);
}

void DataGrid::selectionWasChanged()
{
    m_indicator->viewport()->update();
    m_view->viewport()->update();
    emit selectionChanged();
}

// ---------------------------------------------------------------------------
// sorting

int DataGrid::columnSortState(int column) const
{
    const int fi = fieldOfColumn(column);
    if (fi < 0)
        return 0;
    for (const auto &[field, order] : m_ds->sort())
        if (field == fi)
            return order == Qt::AscendingOrder ? 1 : -1;
    return 0;
}

void DataGrid::applySort(const SortList &sort)
{
    // Setting an equal sort is skipped, which avoids a needless re-sort under the wait cursor.
    if (!m_ds || sort == m_ds->sort())
        return;
    const WaitCursor wait;
    m_ds->setSort(sort);
    m_titles->viewport()->update();
}

void DataGrid::setColumnSortState(int column, int state)
{
    const int fi = fieldOfColumn(column);
    if (fi < 0)
        return;
    SortList sort = m_ds->sort();
    const auto it = std::find_if(sort.begin(), sort.end(), [fi](const auto &s) { return s.first == fi; });
    const Qt::SortOrder order = state > 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    // State 0 removes the field from the sort. Otherwise an existing term keeps its rank with the
    // new order, and a new field is appended as the lowest-ranked key.
    if (state == 0 && it != sort.end())
        sort.erase(it);
    else if (state != 0 && it != sort.end())
        it->second = order;
    else if (state != 0)
        sort.append({fi, order});
    applySort(sort);
}

bool DataGrid::sortFromTitleMenu(int column, Qt::SortOrder order)
{
    const int fi = fieldOfColumn(column);
    if (fi < 0)
        return false;
    m_tag = column;
    for (int c = 0; c < columnCount(); ++c)
        if (c != column)
            setTitleColor(c, titleFaceColor());
    const int state = columnSortState(column);
    // Example: the column is sorted ascending and ascending is asked, so state is 1 and acts is
    // false. The sort is cut down to this one column with its order kept, and no highlight is
    // added.
    const bool acts = state != (order == Qt::AscendingOrder ? 1 : -1);
    if (acts)
        applySort({{fi, order}});
    else
        applySort({{fi, state > 0 ? Qt::AscendingOrder : Qt::DescendingOrder}});
    if (acts)
        setTitleColor(column, sortedTitleColor());
    return acts;
}

void DataGrid::titleClicked(int column)
{
    const int fi = fieldOfColumn(column);
    if (fi < 0)
        return;
    const int state = columnSortState(column);
    if (m_titles->pressModifiers() & Qt::ControlModifier) {
        // Ctrl-click edits the multi-column sort: unsorted becomes ascending, and an existing
        // order flips.
        setColumnSortState(column, state == 0 ? 1 : -state);
        return;
    }
    // A plain click replaces the whole sort with this column alone. It is descending only when the
    // column was ascending.
    applySort({{fi, state > 0 ? Qt::DescendingOrder : Qt::AscendingOrder}});
}

QColor DataGrid::titleFaceColor() const { return palette().color(QPalette::Button); }

QColor DataGrid::titleColor(int column) const
{
    return m_titleColors.value(fieldName(column), titleFaceColor());
}

void DataGrid::setTitleColor(int column, const QColor &color)
{
    const QString name = fieldName(column);
    if (name.isEmpty())
        return;
    m_titleColors[name] = color;
    m_titles->viewport()->update();
}

// ---------------------------------------------------------------------------
// filter row

void DataGrid::setFilterRowVisible(bool on)
{
    m_filterRow->setVisible(on);
    // The header reserves the strip height below the titles for the filter row. The view then
    // re-lays itself out around the taller header.
    m_titles->setStripHeight(on ? m_filterRow->rowHeight() : 0);
    m_view->relayout();
    relayoutOverlays();
}

bool DataGrid::filterRowVisible() const { return m_titles->stripHeight() > 0; }

QString DataGrid::filterValue(int column) const { return m_filterRow->value(column); }

void DataGrid::setFilterValue(int column, const QString &text) { m_filterRow->setValue(column, text); }

QLineEdit *DataGrid::filterEditor(int column) const { return m_filterRow->editor(column); }

void DataGrid::clearFilterValues()
{
    m_filterRow->clear();
    // Clearing the editors also lifts a filter that is applied to the dataset.
    if (m_filterApplied && m_ds) {
        m_filterApplied = false;
        m_ds->clearFilter();
    }
}

void DataGrid::applyFilter()
{
    if (!m_ds)
        return;
    // Each term names its field as well, so that a reopened dataset with other fields
    // never reads the wrong column.
    struct Term {
        int field;
        QString name;
        QString text;
    };
    std::vector<Term> terms;
    for (int c = 0; c < columnCount(); ++c)
        if (const QString text = m_filterRow->value(c); !text.isEmpty())
            terms.push_back({fieldOfColumn(c), fieldName(c), text});
    if (terms.empty()) {
        if (m_filterApplied) {
            m_filterApplied = false;
            m_ds->clearFilter();
        }
        return;
    }
    m_filterApplied = true;
    // The terms are captured by value. A term whose field index is out of range or now carries
    // another name is skipped, and a row passes only if every remaining term matches its display
    // text.
    m_ds->setFilter([terms](const Dataset &d, int row) {
        for (const Term &t : terms) {
            if (t.field >= d.fieldCount() || d.field(t.field).name != t.name)
                continue;
            const Field &f = d.field(t.field);
            if (!d.textMatches(f.displayText(d.storedValue(row, t.field)), t.text))
                return false;
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// footer

void DataGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    // A height of 0 hides the footer; the footer object itself stays.
    m_view->setFooter(m_footer, on ? m_footer->rowHeight() : 0);
}

void DataGrid::setSumListActive(bool on) { m_footer->setActive(on); }

bool DataGrid::sumListActive() const { return m_footer->isActive(); }

QString DataGrid::footerText(int column) const { return m_footer->text(column); }

// ---------------------------------------------------------------------------
// keys and incremental search

bool DataGrid::keyHook(QKeyEvent *e)
{
    // The event is marked ignored before listeners run, so a listener claims a key by accepting
    // it. Unclaimed keys are re-accepted and passed on to incremental search.
    e->ignore();
    emit keyPressed(e);
    if (e->isAccepted())
        return true;
    e->accept();
    return searchKey(e);
}

bool DataGrid::searchKey(QKeyEvent *e)
{
    // Keys with Ctrl, Alt or Meta are left for the view and for shortcuts.
    if (!m_ds || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Backspace and Escape edit the search only while a prefix exists. Otherwise they go on to the
    // view.
    if (!m_search.isEmpty() && (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape)) {
        if (e->key() == Qt::Key_Backspace)
            m_search.chop(1);
        else
            m_search.clear();
        m_searchTimer.start();
        return true;
    }
    const QString typed = e->text();
    // A space cannot start a search, but it can continue one.
    if (typed.isEmpty() || !typed.at(0).isPrint() || (typed.at(0).isSpace() && m_search.isEmpty()))
        return false;
    m_searchTimer.start();
    // The prefix grows only if some row matches. An unmatched key is still consumed, and the
    // current row stays put.
    if (findIncremental(m_search + typed))
        m_search += typed;
    return true;
}

bool DataGrid::findIncremental(const QString &text)
{
    const int fi = fieldOfColumn(std::clamp(m_column, 0, qMax(0, columnCount() - 1)));
    if (fi < 0)
        return false;
    const Field &f = m_ds->field(fi);
    // The first row whose display text starts with the text, ignoring case, becomes current. The
    // result of setCurrentRow is returned.
    const auto find = [&] {
        for (int row = 0; row < m_ds->recordCount(); ++row)
            if (f.displayText(m_ds->value(row, fi)).startsWith(text, Qt::CaseInsensitive))
                return m_ds->setCurrentRow(row);
        return false;
    };
    if (find())
        return true;
    // The search runs a second time only if more records can be fetched. Loading them runs under
    // the wait cursor.
    if (!m_ds->canFetchMore())
        return false;
    const WaitCursor wait;
    m_ds->fetchRest();
    return find();
}

// ---------------------------------------------------------------------------
// cells painted by the list

void DataGrid::setCellPainter(CellPainter painter)
{
    if (!painter) {
        m_delegate->setCellPainter({});
    } else {
        // The wrapper turns the view column into a field index. It returns false for a column with
        // no field without calling the list's painter.
        m_delegate->setCellPainter([this, painter = std::move(painter)](QPainter *p, const QStyleOptionViewItem &option,
                                                                        const QModelIndex &index) {
            const int fi = fieldOfColumn(index.column());
            return fi >= 0 && painter(p, option.rect, index.row(), fi);
        });
    }
    m_view->viewport()->update();
}

// ---------------------------------------------------------------------------
// detail panel

void DataGrid::setDetailPanelEnabled(bool on)
{
    m_detailEnabled = on;
    if (on)
        placeDetailPanel();
    else
        hideDetailPanel();
}

void DataGrid::placeDetailPanel()
{
    const int row = m_ds ? m_ds->currentRow() : -1;
    // want is -1 when the panel is disabled, there is no model, or the current row is out of
    // range. In those cases the panel is only hidden.
    const int want = m_detailEnabled && m_model && row >= 0 && row < m_model->rowCount() ? row : -1;
    if (want == m_detailRow)
        return;
    hideDetailPanel();
    if (want < 0)
        return;
    m_detailRow = want;
    // The row's indicator section grows by DetailPanelHeight. relayoutOverlays then puts the panel
    // into that extra space.
    m_indicator->resizeSection(want, rowHeight() + DetailPanelHeight);
    relayoutOverlays();
    m_view->scrollTo(m_model->index(want, std::clamp(m_column, 0, qMax(0, columnCount() - 1))));
    emit detailPanelShown(want);
}

void DataGrid::hideDetailPanel()
{
    m_detail->hide();
    if (m_detailRow < 0)
        return;
    const int old = m_detailRow;
    m_detailRow = -1;
    // After a reset the old row may no longer exist, so its section is resized only if it is still
    // there.
    if (old < m_indicator->count())
        m_indicator->resizeSection(old, rowHeight());
    emit detailPanelHidden(old);
}

void DataGrid::relayoutOverlays()
{
    m_filterRow->setTop(m_titles->titleHeight());
    if (!m_filterRow->isHidden())
        m_filterRow->relayout();
    m_footer->update();
    if (m_detailRow >= 0) {
        // The panel's top is the row's own height below the row's top, so the row stays visible
        // above the panel.
        const int top = m_view->rowViewportPosition(m_detailRow) + rowHeight();
        m_detail->setGeometry(0, top, m_view->viewport()->width(), DetailPanelHeight);
        m_detail->show();
    }
}

// ---------------------------------------------------------------------------
// mouse

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto *me = static_cast<QMouseEvent *>(event);
    const QPoint pos = me->position().toPoint();
    const bool rightUp = type == QEvent::MouseButtonRelease && me->button() == Qt::RightButton;
    if (watched == m_view->viewport()) {
        const QModelIndex index = m_view->indexAt(pos);
        const int row = index.isValid() ? index.row() : -1;
        const int column = index.isValid() ? index.column() : -1;
        if (type == QEvent::MouseMove)
            emit mouseMovedOver(row, column);
        else if (rightUp && index.isValid())
            emit cellRightClicked(row, column, me->globalPosition().toPoint());
    } else if (watched == m_titles->viewport()) {
        const int column = m_titles->logicalIndexAt(pos);
        if (type == QEvent::MouseMove)
            emit mouseMovedOver(-1, column);
        else if (rightUp && column >= 0 && pos.y() < m_titles->titleHeight()) {
            // A grid whose window has no title menu of its own offers the key columns.
            if (isSignalConnected(QMetaMethod::fromSignal(&DataGrid::titleRightClicked))) {
                emit titleRightClicked(column, me->globalPosition().toPoint());
            } else {
                auto *menu = new QMenu(this);
                // The menu deletes itself once closed, so popping one up on each click does not
                // pile up menus.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->addAction(m_showKeysAction);
                menu->popup(me->globalPosition().toPoint());
            }
        }
    } else if (watched == m_indicator->viewport() && type == QEvent::MouseMove) {
        emit mouseMovedOver(m_indicator->logicalIndexAt(pos), -1);
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// layout

void DataGrid::saveLayout(kv::platform::IniFile &ini, const QString &section) const
{
    // Every column is stored under its field name, so a layout still applies after the fields are
    // reordered.
    ini.writeBool(section, QStringLiteral("KeyColumns.Visible"), m_showKeys);
    for (int c = 0; c < columnCount(); ++c) {
        const QString name = fieldName(c);
        ini.writeInteger(section, layoutKey(name, "Index"), m_titles->visualIndex(c));
        ini.writeInteger(section, layoutKey(name, "Width"), columnWidth(c));
        ini.writeBool(section, layoutKey(name, "Visible"), isColumnVisible(c));
    }
}

void DataGrid::restoreLayout(const kv::platform::IniFile &ini, const QString &section)
{
    // Key visibility is restored first. A stored Visible=true for a key column then only marks it
    // wanted while keys stay hidden.
    if (ini.hasKey(section, QStringLiteral("KeyColumns.Visible")))
        setKeyColumnsShown(ini.readBool(section, QStringLiteral("KeyColumns.Visible"), false));
    // A multimap keeps columns that share a stored position. Missing positions are simply absent.
    std::multimap<int, int> places; // stored position -> column
    for (int c = 0; c < columnCount(); ++c) {
        const QString name = fieldName(c);
        if (ini.hasKey(section, layoutKey(name, "Visible")))
            setColumnVisible(c, ini.readBool(section, layoutKey(name, "Visible"), true));
        // A missing or zero width leaves the column as it is and does not mark it as given.
        if (const int w = ini.readInteger(section, layoutKey(name, "Width"), 0); w > 0)
            setColumnWidth(c, w);
        if (ini.hasKey(section, layoutKey(name, "Index")))
            places.emplace(ini.readInteger(section, layoutKey(name, "Index")), c);
    }
    // Placing the columns from the leftmost stored position on gives the stored order.
    for (const auto &[place, column] : places)
        m_titles->moveSection(m_titles->visualIndex(column), std::clamp(place, 0, columnCount() - 1));
    relayoutOverlays();
}
