#pragma once
// The program parameters window: the PARAMS rows meant for the user, with the value
// changed in place where the row allows it and the user administers the program.
#include "window_base.h"

#include "dataset/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

class QTableView;
class QPushButton;

namespace kv::admin {

extern const QString kParamsCaption;        // "Параметры программы"
extern const QString kParamsAlreadyOpenText; // "Справочник параметров программы уже открыт!"
extern const QString kEditableStatus;       // "редактируемый"
extern const QString kFixedStatus;          // "не изменяемый"

// Only Admin and SYSDBA change program parameters (the server lets only ADMIN update PARAMS).
bool mayAdminister(const QString &roleName);

// Why value does not fit program parameter name (its type and range), in the words the
// user is shown; empty when it fits or the parameter takes any text. The server checks
// the same when the value is written (CHECK_PARAM_VALUE).
QString parameterValueProblem(const QString &name, const QString &value);

// dParams shown as "Статус параметра", "Наименование параметра", "Значение". Only the
// value of a row whose EDITED is 1 is editable, and only when editing is allowed;
// setData refuses every other change, so no path (Enter, moving rows) writes it.
class ParamsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { StatusColumn, DescriptionColumn, ValueColumn, ColumnCount };

    ParamsModel(kv::data::Dataset *params, bool mayEdit, QObject *parent = nullptr);
    kv::data::Dataset *dataset() const { return m_ds; }
    bool mayEdit() const { return m_mayEdit; }
    bool rowEditable(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes and commits the value at once; false when the row may not change, the value
    // does not fit the parameter or the server refused it (the reason is shown and the
    // old value stays).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void reload();

private:
    QPointer<kv::data::Dataset> m_ds;
    bool m_mayEdit;
};

class ParamsWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    // rowLimit opens the row-limit dialog of the main window.
    ParamsWindow(QWidget *owner, bool mdiChild, std::function<void()> rowLimit = {});
    QTableView *grid() const { return m_grid; }
    ParamsModel *model() const { return m_model; }

    // The one open parameters window, if any.
    static ParamsWindow *openWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QTableView *m_grid;
    ParamsModel *m_model;
    std::function<void()> m_rowLimit;
};

} // namespace kv::admin
