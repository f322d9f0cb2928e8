#pragma once
#include "window_base.h"
#include "navigator/query_parameters.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QKeySequence;
class QLabel;
class QMenu;
#include <QStatusBar>
class QToolBar;
class QToolButton;
class DataGrid;
class QueryNavigator;
namespace kv::data {
class Dataset;
}

// The column a title menu was opened on, and the last searched value.
struct ColumnSearch {
    QString field;
    QString title;
    QString value;
};

// The base of every list and reference book: a read-only grid over a shared dataset
// with selection, choosing, search, sorting, filter row, footers, exports and
// printing, and the list's query navigator.
class ListWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit ListWindow(QWidget *owner = nullptr);
    ListWindow(QWidget *owner, bool mdiChild);
    ListWindow(QWidget *owner, QWidget *parentPanel);
    ~ListWindow() override;

    // Points the grid (and the record navigator) at the list's dataset.
    void setDataset(kv::data::Dataset *ds);
    kv::data::Dataset *dataset() const;

    int m_menuRow = -1;
    int m_menuColumn = -1;
    QString chosenKeys;
    ColumnSearch m_search;
    QPointer<QueryNavigator> m_navigator;

    QToolBar *m_toolBar;
    QAction *m_choose;
    QToolButton *m_selectionButton;
    QAction *m_selectAll, *m_clearSelection, *m_invertSelection;
    QToolButton *m_functionsButton; // "Функции", filled by descendants
    QMenu *m_functionsMenu;
    QToolButton *m_navigatorButton;
    QMenu *m_savedSettingsMenu;
    QAction *m_refresh, *m_sums, *m_exportExcel, *m_exportCalc, *m_print, *m_help;
    QAction *m_first, *m_prior, *m_next, *m_last, *m_reread; // the record navigator
    QCheckBox *m_filter;
    QStatusBar *m_statusBar;
    DataGrid *m_grid;
    QMenu *m_titleMenu;
    QMenu *m_gridMenu;

    // Creates the navigator once; a failure raises
    // "Ошибка создания объекта (Навигатор)! Повторите действие.".
    QueryNavigator *createNavigator(QObject *owner, QWidget *parent, kv::data::Dataset *ds, kv::data::Dataset *setNav,
                           const QString &fromQuery, DataGrid *grid, const QString &section,
                           kv::data::Dataset *dataSource, const QueryParameters &m_queryParams, const QString &qbeItem,
                           QObject *valuePickers);
    // Copies the navigator's saved settings into the drop-down.
    void fillSavedSettings();

    // Shows the key that runs a menu command where the list handles it (its grid's keys):
    // the menu names the key, and the key acts in the menu while it is open.
    static void showKey(QAction *command, const QKeySequence &key);
    static int selectAllRows(DataGrid *grid);
    static int invertRowSelection(DataGrid *grid);
    static void copyColumnToClipboard(DataGrid *grid, const ColumnSearch &prop);
    static void toggleSums(DataGrid *grid, QAction *toggle);
    void exportToSpreadsheet(QueryNavigator *nav);
    // The print preview of a grid's visible columns with the organisation's heading and
    // footer; textBefore goes above the table.
    static void printGrid(DataGrid *grid, const QString &textBefore, QWidget *parent);

public slots:
    void chooseRows();
    void selectAll();
    void clearSelection();
    void invertSelection();
    void showNavigator();
    void loadSavedSetting(int index);
    void refresh();
    void toggleFooterSums();
    void exportToExcel();
    void exportToCalc();
    void printList();
    void filterToggled();
    void showListHelp();
    void searchColumn();
    void copyColumn();
    void sortAscending();
    void sortDescending();
    virtual void gridDoubleClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // For descendants: puts the filter on or off without re-entering the check box handler.
    void setFilterChecked(bool on);

private:
    void build();
    void releaseNavigator();
    void sortByPointerColumn(Qt::SortOrder order);
    void onGridKey(QKeyEvent *e);
    void updateSelectionStatus();
    QString param(const QString &name) const;
};

// Shows the editing state of a dataset in one panel of a status bar.
class EditStateIndicator {
public:
    EditStateIndicator() = default; // neither inserting nor editing
    ~EditStateIndicator();          // lets go of the status bar it does not own

    bool inserted() const { return m_inserted; }
    bool edited() const { return m_edited; }
    void setInserted(bool on);
    void setEdited(bool on);
    QStatusBar *statusBar() const { return m_statusBar; }
    void setStatusBar(QStatusBar *sb) { m_statusBar = sb; }
    int panelIndex() const { return m_panelIndex; }
    void setPanelIndex(int i) { m_panelIndex = i; }
    QString text() const;

private:
    void show();
    bool m_inserted = false;
    bool m_edited = false;
    QPointer<QStatusBar> m_statusBar;
    int m_panelIndex = 0;
};
