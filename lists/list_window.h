#pragma once
#include "form_style.h"
#include "navigator/param_query.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
#include <QStatusBar>
class QToolBar;
class QToolButton;
class TDBGridEh;
class TNavigator;
namespace kv::data {
class Dataset;
}

// The column a title menu was opened on, and the last searched value.
struct TFind_Prop {
    QString Field_Copy;
    QString Title_Field;
    QString Value;
};

// The base of every list and reference book: a read-only grid over a shared dataset
// with selection, choosing, search, sorting, filter row, footers, exports and
// printing, and the list's query navigator.
class TfParent_Spisok : public kv::app::TfFormStyle {
    Q_OBJECT
public:
    explicit TfParent_Spisok(QWidget *owner = nullptr);
    TfParent_Spisok(QWidget *owner, bool mdiChild);
    TfParent_Spisok(QWidget *owner, QWidget *parentPanel);
    ~TfParent_Spisok() override;

    // Points the grid (and the record navigator) at the list's dataset.
    void setDataset(kv::data::Dataset *ds);
    kv::data::Dataset *dataset() const;

    int r = -1;
    int c = -1;
    QString vID;
    TFind_Prop Find_Prop;
    QPointer<TNavigator> Nav;

    QToolBar *TBXToolbar1;
    QAction *TBXIVibor;
    QToolButton *TBXSubmenuItem1;
    QAction *TBXItem6, *TBXItem5, *TBXItem4;
    QToolButton *TBXSubmenuItem2; // "Функции", filled by descendants
    QMenu *mFunctions;
    QToolButton *TBXINavigator;
    QMenu *TBXStringList1;
    QAction *TBXIRefresh, *TBXISumm, *TBXIExport, *TBXIExport_OpenOffice, *TBXIPrint, *TBXIHelp;
    QAction *nbFirst, *nbPrior, *nbNext, *nbLast, *nbRefresh; // DBNavigator1
    QCheckBox *TBXCheckFilter;
    QStatusBar *StatusBar1;
    TDBGridEh *DBGridEh1;
    QMenu *pmSpisok_Title;
    QMenu *pmSpisok;

    // Creates the navigator once; a failure raises
    // "Ошибка создания объекта (Навигатор)! Повторите действие.".
    TNavigator *Create_Nav(QObject *AOwner, QWidget *AParent, kv::data::Dataset *ADS, kv::data::Dataset *AdSet_Nav,
                           const QString &AFromQuery, TDBGridEh *Agr, const QString &ASection,
                           kv::data::Dataset *ADSource, const TParamQueryList &Param_Query, const QString &AQBEItem,
                           QObject *ANav_List);
    // Copies the navigator's saved settings into the drop-down.
    void fillSavedSettings();

    static int GridSelectAll(TDBGridEh *grid);
    static int GridInvertSelect(TDBGridEh *grid);
    static void CopyToClipBoard(TDBGridEh *grid, const TFind_Prop &prop);
    static void SummToColumnDBGrid(TDBGridEh *grid, QAction *toggle);
    void ExportToExcel(TNavigator *nav);
    // The print preview of a grid's visible columns with the organisation's heading and
    // footer; textBefore goes above the table.
    static void PrintGrid(TDBGridEh *grid, const QString &textBefore, QWidget *parent);

public slots:
    void TBXIViborClick();
    void TBXItem6Click();
    void TBXItem5Click();
    void TBXItem4Click();
    void TBXINavigatorClick();
    void TBXStringList1Click(int index);
    void TBXIRefreshClick();
    void TBXISummClick();
    void TBXIExportClick();
    void TBXIExport_OpenOfficeClick();
    void TBXIPrintClick();
    void TBXCheckFilterChange();
    void TBXIHelpClick();
    void SearchClick();
    void CopyClick();
    void SortAscClick();
    void SortDescClick();
    virtual void DBGridEh1DblClick();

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
class TStatusDS {
public:
    TStatusDS() = default; // CreateStatusDS: both flags false
    ~TStatusDS();          // DestroyStatusDS: lets go of the status bar it does not own

    bool Inserted() const { return fInserted; }
    bool Edited() const { return fEdited; }
    void setInserted(bool on);
    void setEdited(bool on);
    QStatusBar *SB() const { return fSB; }
    void setSB(QStatusBar *sb) { fSB = sb; }
    int SBItemIndex() const { return fSBItemIndex; }
    void setSBItemIndex(int i) { fSBItemIndex = i; }
    QString text() const;

private:
    void show();
    bool fInserted = false;
    bool fEdited = false;
    QPointer<QStatusBar> fSB;
    int fSBItemIndex = 0;
};
