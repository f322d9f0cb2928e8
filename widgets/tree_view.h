#pragma once
// A tree over the rows of a dataset that name their parent: one model built from the
// fetched rows in one pass (no query and no widget per node) and the view the tree
// windows show it in.
#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QTreeView>

#include <vector>

namespace kv::data {
class Dataset;
}

namespace kv::widgets {

// The columns a tree is read from; empty names are not read.
struct TreeColumns {
    QString key = QStringLiteral("ID");
    QString parent = QStringLiteral("ID_PARENT");
    QString picture = QStringLiteral("IMAGE_INDEX");
    QString text;          // shown for the node
    QString name;          // the node's name in paths (the text when empty)
    QString hint;          // the node's tool tip
};

class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeModel(QObject *parent = nullptr);

    // Reads every row of the dataset (the rest is fetched first). A row whose parent is
    // empty, itself or not among the rows is a root; rows keep the dataset's order.
    void load(kv::data::Dataset &ds, const TreeColumns &columns);
    void clear();
    // Pictures by picture number.
    void setPictures(const QHash<int, QIcon> &pictures) { m_pictures = pictures; }

    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    QModelIndex indexOfKey(qint64 key) const;
    qint64 keyOf(const QModelIndex &index) const;      // 0 for none
    qint64 parentKeyOf(const QModelIndex &index) const; // 0 for a root
    int pictureOf(const QModelIndex &index) const;      // -1 for none
    QString textOf(const QModelIndex &index) const;
    QString nameOf(const QModelIndex &index) const;
    QString hintOf(const QModelIndex &index) const;
    // The names from the root down to the node, joined by separator.
    QString pathOf(const QModelIndex &index, const QString &separator = QStringLiteral("-")) const;
    // Every node in display order (each node before its children).
    QList<QModelIndex> displayOrder() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Node {
        qint64 key = 0;
        qint64 parentKey = 0;
        int parent = -1; // node index, -1 for a root
        int row = 0;     // position among its parent's children
        int picture = -1;
        QString text, name, hint;
        std::vector<int> children;
    };
    const Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(int node) const;

    std::vector<Node> m_nodes;
    std::vector<int> m_roots;
    QHash<qint64, int> m_byKey;
    QHash<int, QIcon> m_pictures;
};

// The view: whole-row selection, right click selects, find from the node after the
// current one without wrapping, and a reload that comes back to the same node.
class TreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent = nullptr);

    TreeModel *treeModel() const { return m_model; }
    // Reads the tree again from the dataset and selects the node with the key it had
    // (or the given key), expanding the way to it.
    void reload(kv::data::Dataset &ds, const TreeColumns &columns, qint64 selectKey = 0);
    qint64 currentKey() const;
    bool hasCurrent() const { return currentIndex().isValid(); }
    bool selectKey(qint64 key);
    void clearCurrent();
    // Selects the first node after the current one, in display order, whose text holds
    // text, ignoring case; none found clears the current node. No wrap to the first
    // node; without a current node nothing is searched.
    bool findNext(const QString &text);
    // Asks the pattern ("Найти", "Образец:") and finds its next node; nothing on cancel.
    void askAndFindNext();

signals:
    // The current node changed (an invalid index when none is current).
    void nodeChanged(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    TreeModel *m_model;
};

} // namespace kv::widgets
