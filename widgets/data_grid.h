#pragma once
// The data grid of every list: a read-only view over a dataset with check-box row
// selection, multi-column sorting, a filter row, footers, incremental search, a detail
// panel under the current row and a stored column layout.
#include "dataset/dataset.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>

class QAction;
class QKeyEvent;
class QPainter;
class QLineEdit;
class QTableView;

namespace kv::data {
class DatasetModel;
}
namespace kv::platform {
class IniFile;
}
namespace kv::widgets {
class GridView;
class GridTitleHeader;
class GridRowIndicator;
class GridFilterRow;
class GridFooter;
class GridDelegate;
} // namespace kv::widgets

// The read-only data grid of a list window over one dataset.
class DataGrid : public QWidget {
    Q_OBJECT
    // Rows are the dataset's visible rows and the grid's current row is the dataset's
    // current row; columns are its visible fields in the order the user arranged them. A
    // column number is the model column (the field's place among the visible fields),
    // whatever its position on screen.
public:
    using Dataset = kv::data::Dataset;
    using Bookmark = Dataset::Bookmark;
    static constexpr int DetailPanelHeight = 300;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataset(Dataset *ds);
    Dataset *dataset() const { return m_ds; }
    kv::data::DatasetModel *model() const { return m_model; }
    QTableView *view() const;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // ---- columns
    int columnCount() const;
    int fieldOfColumn(int column) const; // the dataset's field index; -1 for none
    int columnOfField(const QString &fieldName) const;
    QString columnTitle(int column) const;
    int columnWidth(int column) const; // a hidden column keeps its width
    void setColumnWidth(int column, int width);
    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    int currentColumn() const;
    void setCurrentColumn(int column);
    // The one height of every row (the detail panel's row adds the panel to it).
    int rowHeight() const;

    // ---- fitting: a column nobody gave a width (a caller, a stored layout, the user's
    // drag) is as wide as its title and the values of the first rows ask, and the columns
    // together keep within the window as far as their titles allow. Done when the rows
    // of a new set of fields first arrive; fitColumns() does it again (titles changed).
    void fitColumns();
    bool isColumnWidthGiven(int column) const;

    // ---- internal keys (ID, ID_...): hidden unless the user shows them; a caller's
    // setColumnVisible(true) on a key takes effect once they are shown.
    static bool isKeyColumnField(const kv::data::Field &f);
    bool keyColumnsShown() const { return m_showKeys; }
    void setKeyColumnsShown(bool on);
    // The checkable "Показывать ключевые столбцы (ID)" for a title menu.
    QAction *showKeyColumnsAction() const { return m_showKeysAction; }

    // ---- selection: rows ticked in the row indicator, apart from the current row. Kept as
    // the dataset's bookmarks in the order they were ticked, so it survives sorting and
    // filtering; a reopen of the dataset clears it.
    QList<Bookmark> selectedRows() const { return m_selected; }
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    bool isSelected(int row) const;
    void selectRow(int row, bool on);
    void clearSelection();
    // Ticks every row the dataset shows (fetching the rest first); returns the count.
    int selectAll();
    // Ticks the unticked rows the dataset shows and unticks the ticked ones; returns the count.
    int invertSelection();
    // The bookmark of a row the dataset shows; 0 for none.
    Bookmark bookmarkOfRow(int row) const;

    // ---- sorting of the fetched rows (the dataset's sort); a state is 1 ascending,
    // -1 descending, 0 none.
    int columnSortState(int column) const;
    // Changes one column's place in the sort, keeping the others; sorts only on a change.
    void setColumnSortState(int column, int state);
    // The title menu's "ascending"/"descending": remembers the column in the tag, resets the
    // other columns' sort and title colour, and sorts by this column alone unless it is
    // already sorted that way. True when it sorted.
    bool sortFromTitleMenu(int column, Qt::SortOrder order);
    QColor titleColor(int column) const;
    void setTitleColor(int column, const QColor &color);
    // A title's colour at rest, and the colour of the title the menu sorted by.
    QColor titleFaceColor() const;
    static QColor sortedTitleColor() { return QColor(0xC8, 0xC8, 0xC8); }

    // ---- filter row: typed values filter the fetched rows at once, all columns together
    // (containment of the typed text in the shown text, case as the dataset's filters).
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const;
    QString filterValue(int column) const;
    void setFilterValue(int column, const QString &text);
    QLineEdit *filterEditor(int column) const;
    // Empties the editors and takes the grid's filter off the dataset.
    void clearFilterValues();

    // ---- footer row: count or sum per column by the field's type
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footerVisible; }
    void setSumListActive(bool on);
    bool sumListActive() const;
    QString footerText(int column) const;

    // ---- incremental search by typing in the current column
    QString searchText() const { return m_search; }
    void setSearchTimeout(int ms) { m_searchTimer.setInterval(ms); }
    int searchTimeout() const { return m_searchTimer.interval(); }

    // ---- cells a list paints itself (state colours, pictures): the painter gets the row, the
    // dataset's field index and the cell's rectangle and returns false to leave the cell
    // to the usual painting.
    using CellPainter = std::function<bool(QPainter *painter, const QRect &rect, int row, int field)>;
    void setCellPainter(CellPainter painter);

    // ---- detail panel under the current row
    void setDetailPanelEnabled(bool on);
    bool detailPanelEnabled() const { return m_detailEnabled; }
    QWidget *panel1() const { return m_settingName; }
    // The row carrying the panel; -1 when it is not shown.
    int detailPanelRow() const { return m_detailRow; }

    // ---- layout: order, width and visibility of the columns by field name
    void saveLayout(kv::platform::IniFile &ini, const QString &section) const;
    void restoreLayout(const kv::platform::IniFile &ini, const QString &section);

signals:
    void selectionChanged();
    void cellDoubleClicked(int row, int column);
    void titleRightClicked(int column, const QPoint &globalPos);
    void cellRightClicked(int row, int column, const QPoint &globalPos);
    // The cell under the mouse: row -1 over the titles, column -1 over the row indicator.
    void mouseMovedOver(int row, int column);
    // Every key pressed in the grid, before the grid handles it; the event arrives ignored
    // and a receiver that accepts it keeps the grid from handling it.
    void keyPressed(QKeyEvent *event);
    void detailPanelShown(int row);
    void detailPanelHidden(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void datasetReset();
    void datasetCurrentChanged(int row);
    void viewCurrentChanged(const QModelIndex &current);
    void columnsChanged();
    void resetColumns();
    void titleClicked(int column);
    void applySort(const QList<QPair<int, Qt::SortOrder>> &sort);
    void applyFilter();
    bool keyHook(QKeyEvent *e);
    bool searchKey(QKeyEvent *e);
    bool findIncremental(const QString &text);
    void toggleRow(int row);
    void placeDetailPanel();
    void hideDetailPanel();
    void relayoutOverlays();
    void selectionWasChanged();
    QString fieldName(int column) const;

    QPointer<Dataset> m_ds;
    kv::data::DatasetModel *m_model = nullptr;
    kv::widgets::GridView *m_view;
    kv::widgets::GridTitleHeader *m_titles;
    kv::widgets::GridRowIndicator *m_indicator;
    kv::widgets::GridFilterRow *m_filterRow;
    kv::widgets::GridFooter *m_footer;
    kv::widgets::GridDelegate *m_delegate;
    QWidget *m_detail;
    QWidget *m_settingName;
    QList<QMetaObject::Connection> m_dsConnections;

    void fitLater();
    QStringList m_columnFields;       // field names of the model columns, to see a change
    QSet<QString> m_givenWidths;      // by field name: widths not to fit
    QSet<QString> m_wantedKeys;       // key fields to show once keys are shown
    bool m_showKeys = false;
    bool m_fitted = false;            // the rows of this set of fields were fitted
    int m_ownResize = 0;              // the grid itself is sizing columns
    QAction *m_showKeysAction;
    QHash<QString, int> m_hiddenWidths; // by field name
    QHash<QString, QColor> m_titleColors; // by field name
    QList<Bookmark> m_selected;
    QSet<Bookmark> m_selectedSet;
    int m_tag = 0;
    int m_column = 0; // the current column, kept while the view has no current index
    bool m_syncing = false;
    bool m_filterApplied = false;
    bool m_footerVisible = false;
    QString m_search;
    QTimer m_searchTimer;
    bool m_detailEnabled = false;
    int m_detailRow = -1;
};
