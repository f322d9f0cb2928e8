#pragma once
#include "window_base.h"
#include "navigator/condition_grid.h"
#include "navigator/condition_grid_view.h"
#include "navigator/nav_settings.h"
#include "navigator/query_parameters.h"
#include "navigator/field_settings.h"
#include "dataset/dataset.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class DataGrid;
namespace kv::data {
class Dataset;
}

// The query navigator of a list window: holds the list's conditions and field settings,
// builds and runs the list's statement, and keeps the list's saved settings.
class QueryNavigator : public kv::windows::ChildWindow {
    Q_OBJECT
public:
    // Loads the list's stored default from the SET_NAV row setNav stands on (its NAME
    // must be fromQuery). Without such a row the list keeps its own statement and the
    // runner reopens it with the list's parameters.
    QueryNavigator(QObject *owner, QWidget *parent, kv::data::Dataset *ds, kv::data::Dataset *setNav,
               const QString &fromQuery, DataGrid *grid, const QString &section, kv::data::Dataset *dataSource,
               const QueryParameters &m_queryParams, const QString &qbeItem, QObject *valuePickers);
    ~QueryNavigator() override;

    kv::data::Dataset *dataset() const { return m_ds; }
    const QString &fromQuery() const { return m_from; }
    const QString &section() const { return m_section; }
    const QString &qbeItem() const { return m_qbe; }
    int setNavId() const { return m_id; }
    bool hasStoredDefault() const { return m_hasDefault; }
    const kv::nav::NavSettingsStore &store() const { return m_store; }
    kv::nav::ConditionGrid *conditionGrid() const { return m_grid; }
    NavFieldSettings &propQuery() { return m_prop; }
    const NavFieldSettings &propQuery() const { return m_prop; }
    // The list's initial statement from SET_NAV.QUERY.
    const QString &defaultQuery() const { return m_sqlQuery; }
    // The two files of the saved setting loaded last.
    const QStringList &loadedFiles() const { return m_loaded; }

    // The texts of the status bar panels: 0 "Настройка навигатора:", 1 the setting's name.
    QString statusText(int panel) const;
    // Names of the saved settings of this list, in order (the list window's drop-down;
    // m_deleteMenu offers the same list for deletion).
    QStringList savedSettings() const { return m_saved1; }
    QStringList savedSettingsForDeletion() const { return m_saved2; }

    // Loads the saved setting at that position (the query is not run).
    void loadSavedSetting(int index);
    // Deletes the saved setting at that position after asking.
    void deleteSavedSetting(int index);
    // "Настройка запроса по умолчанию": restores the stored default (the query is not run).
    void restoreDefault();
    // "Сохранение настройки запроса": asks a name and saves under it.
    void saveSettingAs();
    // Saves the current setting under a name; refuses names that cannot name a file.
    void saveSetting(const QString &name);
    // "Экспорт настроек в файл" and "Импорт настроек из файла": ask a file, then work on it.
    void exportSettings();
    void importSettings();
    void exportTo(const QString &navPath);
    void importFrom(const QString &navPath);

    // "Выполнить запрос": builds the statement from the conditions, runs it and rebuilds the
    // list grid's columns.
    virtual void runQuery();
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
    QToolBar *m_mainBar = nullptr;
    QToolButton *m_defaultButton = nullptr; // the default, and its drop-down m_deleteMenu
    QMenu *m_deleteMenu = nullptr;
    QToolButton *m_saveButton = nullptr; // save, with export and import
    QMenu *m_saveMenu = nullptr;
    QAction *m_exportSettings = nullptr, *m_importSettings = nullptr, *m_runQuery = nullptr;
    QToolBar *m_hideBar = nullptr;
    QAction *m_hide = nullptr, *m_help = nullptr;
    kv::nav::ConditionGridView *m_conditionView = nullptr;
    QStatusBar *m_statusBar = nullptr;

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
    void guardedCommand(void (QueryNavigator::*command)());
    bool pickValue(int row);

    QPointer<kv::data::Dataset> m_ds;
    QPointer<kv::data::Dataset> m_dSetNav;
    QPointer<kv::data::Dataset> m_dsource;
    QPointer<DataGrid> m_listGrid;
    QPointer<QObject> m_navList;
    QString m_from, m_section, m_qbe;
    QueryParameters m_params;

public:
    // The list's parameter set after the main window rebuilt it (a new row limit, a new login).
    void setParamQuery(const QueryParameters &params) { m_params = params; }
    int m_id = 0;
    bool m_hasDefault = false;
    // The widths of the field settings are the user's (a saved setting, or columns he
    // sized); the stored default's are only a starting point and the list fits its columns.
    bool m_ownWidths = false;
    bool m_gridDetached = false; // a failed query took the list grid off the dataset
    kv::nav::NavSettingsStore m_store;
    kv::nav::ConditionGrid *m_grid = nullptr;
    NavFieldSettings m_prop;
    QString m_sqlQuery;     // the list's statement from SET_NAV.QUERY
    QByteArray m_nastrGrid;  // the stored condition grid (SET_NAV.NASTR_GRID)
    QStringList m_saved1, m_saved2, m_loaded;
    QLabel *m_settingCaption = nullptr, *m_settingName = nullptr;
};
