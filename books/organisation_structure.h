#pragma once
// The organisation structure: enterprises, their departments and the employees placed
// in them with their positions.
#include "main_frame.h"
#include "tree_view.h"
#include "window_base.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class EmployeeEditor;
namespace kv::data {
class Dataset;
}

// The structure tree: enterprise and department nodes (picture 10) and employee nodes
// (picture 9). Placing, editing or removing an employee node also maintains the
// employee's company, department, position and dates through the employee editor.
class OrganisationStructure : public kv::windows::WindowBase {
    Q_OBJECT
public:
    static constexpr int kGroupPicture = 10;
    static constexpr int kEmployeePicture = 9;
    enum class Kind { Enterprise, Department, Employee };

    explicit OrganisationStructure(QWidget *owner = nullptr, bool mdiChild = true);
    ~OrganisationStructure() override;

    // Reads the tree again, staying on the current node (or on key).
    void reload(qint64 key = 0);
    // The status line: the names from the root down joined by "-", and for an employee
    // with a position the position in brackets.
    QString currentPath() const;

    kv::widgets::TreeView *m_tree;
    QToolBar *m_toolBar;
    QAction *m_choose;
    QToolButton *m_functionsButton;
    QMenu *m_functionsMenu;
    QAction *m_addEnterprise, *m_addDepartment, *m_addEmployee;
    QAction *m_edit, *m_delete, *m_expandAll, *m_collapseAll, *m_find;
    QStatusBar *m_statusBar;
    QLabel *m_path;

public slots:
    void addEnterprise() { addOrEditNode(Kind::Enterprise, false); }
    void addDepartment() { addOrEditNode(Kind::Department, false); }
    void addEmployee() { addOrEditNode(Kind::Employee, false); }
    // F4: a group node is edited as a department; an employee node edits the employee,
    // then the node.
    void editNode();
    // Delete: an employee node first offers the employee editor (to record the removal
    // from the position); the node goes whatever the answer.
    void deleteNode();
    void find();
    bool findNext(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addOrEditNode(Kind kind, bool editing);
    void showNode(const QModelIndex &index);
    // The employee of an employee node, read by key into m_employee; false, after a
    // warning, when no employee has that key.
    bool loadEmployee(qint64 node);
    // Opens the employee editor on m_employee with the given fields locked; on OK writes
    // the employee (the removal date sent empty unless withRemovalDate).
    void editEmployee(const std::function<QList<QWidget *>(EmployeeEditor &)> &locked, bool withRemovalDate);

    std::unique_ptr<kv::data::Dataset> m_employee; // one employee, by key
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<OrganisationStructure> organisationStructureSlot;
