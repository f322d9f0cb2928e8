#pragma once
#include "form_style.h"
#include "navigator/condition_grid.h"
#include "navigator/condition_grid_view.h"
#include "navigator/nav_settings.h"
#include "navigator/param_query.h"
#include "navigator/rec_query.h"
#include "dataset/dataset.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class TDBGridEh;
namespace kv::data {
class Dataset;
}

// The query navigator of a list window: holds the list's conditions and field settings,
// builds and runs the list's statement, and keeps the list's saved settings.
class TNavigator : public kv::app::TChildForm {
    Q_OBJECT
public:
    // Loads the list's stored default from the SET_NAV row AdSet_Nav stands on (its NAME
    // must be AFromQuery). Without such a row the list keeps its own statement and the
    // runner reopens it with the list's parameters.
    TNavigator(QObject *AOwner, QWidget *AParent, kv::data::Dataset *ADS, kv::data::Dataset *AdSet_Nav,
               const QString &AFromQuery, TDBGridEh *Agr, const QString &ASection, kv::data::Dataset *ADSource,
               const TParamQueryList &Param_Query, const QString &AQBEItem, QObject *ANav_List);
    ~TNavigator() override;

    kv::data::Dataset *dataset() const { return m_ds; }
    const QString &fromQuery() const { return m_from; }
    const QString &section() const { return m_section; }
    const QString &qbeItem() const { return m_qbe; }
    int id_dSet_Nav() const { return m_id; }
    bool hasStoredDefault() const { return m_hasDefault; }
    const kv::nav::NavSettingsStore &store() const { return m_store; }
    kv::nav::ConditionGrid *conditionGrid() const { return m_grid; }
    TPropQuery &propQuery() { return m_prop; }
    const TPropQuery &propQuery() const { return m_prop; }
    // The list's initial statement from SET_NAV.QUERY.
    const QString &defaultQuery() const { return m_sqlQuery; }
    // vSave_Nastr: the two files of the saved setting loaded last.
    const QStringList &loadedFiles() const { return m_loaded; }

    // The texts of the status bar panels: 0 "Настройка навигатора:", 1 the setting's name.
    QString statusText(int panel) const;
    // Names of the saved settings of this list, in order (TBXStringList1; TBXStringList2
    // is the same list, offered for deletion).
    QStringList savedSettings() const { return m_saved1; }
    QStringList savedSettingsForDeletion() const { return m_saved2; }

    // Loads the saved setting at that position (the query is not run).
    void TBXStringList1Click(int index);
    // Deletes the saved setting at that position after asking.
    void TBXStringList2Click(int index);
    // "Настройка запроса по умолчанию": restores the stored default (the query is not run).
    void TBXSubmenuItem2Click();
    // "Сохранение настройки запроса": asks a name and saves under it.
    void TBXSubmenuItem1Click();
    // Saves the current setting under a name; refuses names that cannot name a file.
    void saveSetting(const QString &name);
    // "Экспорт настроек в файл" and "Импорт настроек из файла": ask a file, then work on it.
    void TBXItem4Click();
    void TBXItem3Click();
    void exportTo(const QString &navPath);
    void importFrom(const QString &navPath);

    // "Выполнить запрос": builds the statement from the conditions, runs it and rebuilds the
    // list grid's columns.
    virtual void TBXItem1Click();
    // Runs a statement in the list's dataset: only a single SELECT is let through. On a
    // failure the statement and the field settings go to QBE/error_query.err and
    // QBE/error_PropQuery.err and "Ошибка выполнения запроса!!! Обратитесь к администратору!!!"
    // is raised with the list grid hidden and the dataset closed.
    void runStatement(const QString &sql);
    // Writes the list grid's current column widths into the field settings.
    void storeColumnWidths();

    // Shows the navigator over its list (the list's toolbar hides meanwhile).
    void showNavigator();
    void hideNavigator();
    // Writes a value picker's result into the selected cell of the condition grid.
    void writeSelectedCell(const QString &text);

    // The form.
    QToolBar *TBXToolbar1 = nullptr;
    QToolButton *TBXSubmenuItem2 = nullptr; // the default, and its drop-down TBXStringList2
    QMenu *TBXStringList2 = nullptr;
    QToolButton *TBXSubmenuItem1 = nullptr; // save, with export, import and TBXStringList1
    QMenu *TBXSubmenuMenu1 = nullptr;
    QAction *TBXItem4 = nullptr, *TBXItem3 = nullptr, *TBXItem1 = nullptr;
    QToolBar *TBXToolbar2 = nullptr;
    QAction *TBXItem2 = nullptr, *TBXIHelp_Nav = nullptr;
    kv::nav::ConditionGridView *GrNavig = nullptr;
    QStatusBar *StatusBar1 = nullptr;

signals:
    void navigatorShown(bool shown);
    void queryExecuted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void buildForm();
    void fillMenus();
    void setSettingName(const QString &name);
    void loadStoredDefault(bool fromCreation);
    QByteArray storedBlob(const QString &field) const;
    void rebuildColumns();
    void refuseUnlessSelect(const QString &sql) const;
    void writeErrorFiles(const QString &sql) const;
    void guardedCommand(void (TNavigator::*command)());
    bool pickValue(int row);

    QPointer<kv::data::Dataset> m_ds;
    QPointer<kv::data::Dataset> m_dSetNav;
    QPointer<kv::data::Dataset> m_dsource;
    QPointer<TDBGridEh> m_gr;
    QPointer<QObject> m_navList;
    QString m_from, m_section, m_qbe;
    TParamQueryList m_params;

public:
    // The list's parameter set after the main window rebuilt it (a new row limit, a new login).
    void setParamQuery(const TParamQueryList &params) { m_params = params; }
    int m_id = 0;
    bool m_hasDefault = false;
    bool m_gridDetached = false; // a failed query took the list grid off the dataset
    kv::nav::NavSettingsStore m_store;
    kv::nav::ConditionGrid *m_grid = nullptr;
    TPropQuery m_prop;
    QString m_sqlQuery;      // Sql_Query
    QByteArray m_nastrGrid;  // Nastr_Grid
    QStringList m_saved1, m_saved2, m_loaded;
    QLabel *m_panel0 = nullptr, *m_panel1 = nullptr;
};
