#pragma once
// The nomenclature of cases: the tree of nomenclature numbers and their case files.
#include "main_frame.h"
#include "tree_view.h"
#include "window_base.h"

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

// The nomenclature tree: number nodes (picture 10) hold case-file nodes (picture 5);
// the status line shows the path of the current node. Opened from the menu as a child
// window, or as a plain window to choose a node from.
class NomenclatureTree : public kv::windows::WindowBase {
    Q_OBJECT
public:
    static constexpr int kNumberPicture = 10;
    static constexpr int kCaseFilePicture = 5;
    enum class Kind { Number, CaseFile };

    explicit NomenclatureTree(QWidget *owner = nullptr, bool mdiChild = true);

    // Enables "Выбрать"; readOnly also disables adding, editing and deleting and takes
    // the context menu away (the navigator's picker).
    void enableChoosing(bool readOnly);
    // Reads the tree again, staying on the current node (or on key).
    void reload(qint64 key = 0);

    // The path of the current node: the names from the root down, joined by "-".
    QString currentPath() const;
    // NAIM of the current node.
    QString currentName() const;
    int currentPicture() const;

    kv::widgets::TreeView *m_tree;
    QToolBar *m_toolBar;
    QAction *m_choose;
    QToolButton *m_addButton;
    QMenu *m_addMenu;
    QAction *m_addNumber;   // "Добавить номер подразделения"
    QAction *m_addCaseFile; // "Добавить номер дела"
    QAction *m_edit, *m_delete, *m_expandAll, *m_collapseAll, *m_find;
    QStatusBar *m_statusBar;
    QLabel *m_path;

public slots:
    void chooseNode();
    void addNumber() { addOrEditNode(Kind::Number, false); }
    void addCaseFile() { addOrEditNode(Kind::CaseFile, false); }
    // F4: a number node is edited as a number, a case-file node as a case file.
    void editNode();
    // Deletes the current node with its branch in one unit of work; the Delete key asks
    // "Удалить выбранную ветку?" first, the toolbar item does not.
    void deleteNode(bool ask = false);
    // F3: asks for the text, then findNext.
    void find();
    bool findNext(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addOrEditNode(Kind kind, bool editing);
    void showNode(const QModelIndex &index);
    void updateAddItems();
    // The nomenclature number the case-files book opens filtered to: the number of the
    // current number node, none for other nodes.
    QVariant numberOfCurrentNode() const;

    bool m_readOnly = false;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<NomenclatureTree> nomenclatureTreeSlot;

namespace books {

// Opens the tree over owner to choose a case file (the registration card): the path of
// the chosen node on "Выбрать", nothing when closed otherwise or when the tree is
// already open ("Номенклатура дел уже открыта!").
std::optional<QString> chooseNomenclaturePath(QWidget *owner);
// The navigator's picker: the tree without editing; NAIM of the chosen node.
std::optional<QString> chooseNomenclatureName(QWidget *owner);

} // namespace books
