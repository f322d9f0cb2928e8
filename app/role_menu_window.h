#pragma once
#include "menu_commands.h"
#include "window_base.h"

#include <QPointer>

class FindDialog;
class MainWindow;
class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The role menu: the program's commands as the tree of MENU rows the data module
// holds. Double-click or Enter on an item runs the command its text names.
class RoleMenuWindow : public kv::windows::ChildWindow {
    Q_OBJECT
public:
    // The setup.ini section of its size and position.
    static const QString kStorageSection;
    // Pictures of an expanded and of a collapsed group node.
    static constexpr int kExpandedPicture = 29;
    static constexpr int kCollapsedPicture = 8;

    explicit RoleMenuWindow(MainWindow &frame);
    ~RoleMenuWindow() override;

    QToolBar *m_toolBar;
    QAction *m_toggleNode, *m_collapseAll, *m_find;
    QTreeWidget *m_tree;
    QPointer<FindDialog> m_findDialog;

    // The text the first node gets after its stored text: " - " + the linked employee's
    // name and " (" + his department + ")"; empty without an employee.
    static QString employeeSuffix();
    // Puts the suffix of the login now in force after the first node's stored text.
    void showEmployee();
    // The picture of a stored IMAGE_INDEX.
    static QIcon picture(int index);
    // The IMAGE_INDEX an item was stored with.
    static int storedPicture(const QTreeWidgetItem *item);

public slots:
    // "Открыть (закрыть)": expands the selected node, or collapses it when expanded.
    void toggleSelected();
    // "Свернуть (обновить)": collapses the whole tree and expands its top node.
    void collapseAll();
    // "Найти": shows the find dialog.
    void openFindDialog();
    // Selects the first node after the selected one (in the order of the whole tree)
    // whose text contains text, letter case ignored; selects nothing when none follows.
    bool findNext(const QString &text);
    // Runs the command of an item's text; group nodes and unknown texts do nothing.
    kv::app::CommandOutcome runCommand(QTreeWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadTree();
    void loadLayout();
    void storeLayout();
    QString iniPath() const;

    MainWindow &m_frame;
    bool m_stored = false;
};
