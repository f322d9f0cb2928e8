#include "tree_view.h"

#include "dataset/dataset.h"
#include "platform/messages.h"

#include <QMouseEvent>

using kv::data::Dataset;

namespace kv::widgets {

// ---------------------------------------------------------------------------
// model

TreeModel::TreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void TreeModel::clear()
{
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    m_byKey.clear();
    endResetModel();
}

void TreeModel::load(Dataset &ds, const TreeColumns &columns)
{
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    m_byKey.clear();
    if (ds.isActive()) {
        ds.fetchRest();
        const int fKey = ds.fieldIndex(columns.key);
        const int fParent = ds.fieldIndex(columns.parent);
        const int fPicture = columns.picture.isEmpty() ? -1 : ds.fieldIndex(columns.picture);
        const int fText = ds.fieldIndex(columns.text);
        const int fName = columns.name.isEmpty() ? fText : ds.fieldIndex(columns.name);
        const int fHint = columns.hint.isEmpty() ? -1 : ds.fieldIndex(columns.hint);
        const int rows = ds.recordCount();
        m_nodes.reserve(static_cast<size_t>(rows));
        m_byKey.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            Node n;
            n.key = ds.value(r, fKey).toLongLong();
            n.parentKey = ds.value(r, fParent).toLongLong();
            const QVariant pic = fPicture >= 0 ? ds.value(r, fPicture) : QVariant();
            n.picture = pic.isNull() ? -1 : pic.toInt();
            n.text = ds.value(r, fText).toString();
            n.name = ds.value(r, fName).toString();
            if (fHint >= 0)
                n.hint = ds.value(r, fHint).toString();
            if (m_byKey.contains(n.key))
                continue; // a key seen twice keeps its first row
            m_byKey.insert(n.key, static_cast<int>(m_nodes.size()));
            m_nodes.push_back(std::move(n));
        }
        // Links in a second pass: a parent may come after its children.
        for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i) {
            Node &n = m_nodes[static_cast<size_t>(i)];
            const int p = n.parentKey != 0 && n.parentKey != n.key ? m_byKey.value(n.parentKey, -1) : -1;
            n.parent = p;
            std::vector<int> &siblings = p < 0 ? m_roots : m_nodes[static_cast<size_t>(p)].children;
            n.row = static_cast<int>(siblings.size());
            siblings.push_back(i);
        }
        // A ring of nodes naming each other as parents hangs below no root: its
        // first node becomes a root so that every row is shown.
        std::vector<char> reached(m_nodes.size(), 0);
        std::vector<int> stack(m_roots.begin(), m_roots.end());
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            reached[static_cast<size_t>(i)] = 1;
            for (int c : m_nodes[static_cast<size_t>(i)].children)
                stack.push_back(c);
        }
        for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i) {
            if (reached[static_cast<size_t>(i)])
                continue;
            int top = i;
            std::vector<char> seen(m_nodes.size(), 0);
            while (!seen[static_cast<size_t>(top)] && m_nodes[static_cast<size_t>(top)].parent >= 0) {
                seen[static_cast<size_t>(top)] = 1;
                top = m_nodes[static_cast<size_t>(top)].parent;
            }
            Node &t = m_nodes[static_cast<size_t>(top)];
            std::vector<int> &old = m_nodes[static_cast<size_t>(t.parent)].children;
            old.erase(old.begin() + t.row);
            for (size_t k = static_cast<size_t>(t.row); k < old.size(); ++k)
                m_nodes[static_cast<size_t>(old[k])].row = static_cast<int>(k);
            t.parent = -1;
            t.row = static_cast<int>(m_roots.size());
            m_roots.push_back(top);
            stack.push_back(top);
            while (!stack.empty()) {
                const int j = stack.back();
                stack.pop_back();
                reached[static_cast<size_t>(j)] = 1;
                for (int c : m_nodes[static_cast<size_t>(j)].children)
                    stack.push_back(c);
            }
        }
    }
    endResetModel();
}

const TreeModel::Node *TreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const auto i = static_cast<size_t>(index.internalId());
    return i < m_nodes.size() ? &m_nodes[i] : nullptr;
}

QModelIndex TreeModel::indexOfNode(int node) const
{
    if (node < 0)
        return {};
    return createIndex(m_nodes[static_cast<size_t>(node)].row, 0, static_cast<quintptr>(node));
}

QModelIndex TreeModel::indexOfKey(qint64 key) const
{
    return indexOfNode(m_byKey.value(key, -1));
}

qint64 TreeModel::keyOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->key : 0;
}

qint64 TreeModel::parentKeyOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n && n->parent >= 0 ? m_nodes[static_cast<size_t>(n->parent)].key : 0;
}

int TreeModel::pictureOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->picture : -1;
}

QString TreeModel::textOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->text : QString();
}

QString TreeModel::nameOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->name : QString();
}

QString TreeModel::hintOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->hint : QString();
}

QString TreeModel::pathOf(const QModelIndex &index, const QString &separator) const
{
    const Node *n = nodeOf(index);
    if (!n)
        return {};
    QStringList names{n->name};
    for (int p = n->parent; p >= 0; p = m_nodes[static_cast<size_t>(p)].parent)
        names.prepend(m_nodes[static_cast<size_t>(p)].name);
    return names.join(separator);
}

QList<QModelIndex> TreeModel::displayOrder() const
{
    QList<QModelIndex> order;
    order.reserve(static_cast<qsizetype>(m_nodes.size()));
    std::vector<int> stack(m_roots.rbegin(), m_roots.rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        order << indexOfNode(i);
        const auto &children = m_nodes[static_cast<size_t>(i)].children;
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return order;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const std::vector<int> *children = &m_roots;
    if (parent.isValid()) {
        const Node *p = nodeOf(parent);
        if (!p)
            return {};
        children = &p->children;
    }
    if (row >= static_cast<int>(children->size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>((*children)[static_cast<size_t>(row)]));
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    const Node *n = nodeOf(child);
    return n ? indexOfNode(n->parent) : QModelIndex();
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_roots.size());
    const Node *p = nodeOf(parent);
    return p ? static_cast<int>(p->children.size()) : 0;
}

int TreeModel::columnCount(const QModelIndex &) const { return 1; }

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    const Node *n = nodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return n->text;
    case Qt::ToolTipRole:
        return n->hint.isEmpty() ? QVariant() : QVariant(n->hint);
    case Qt::DecorationRole: {
        const auto it = m_pictures.constFind(n->picture);
        return it == m_pictures.constEnd() ? QVariant() : QVariant(*it);
    }
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// view

TreeView::TreeView(QWidget *parent) : QTreeView(parent), m_model(new TreeModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { emit nodeChanged(current); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { emit nodeChanged({}); });
}

void TreeView::reload(Dataset &ds, const TreeColumns &columns, qint64 key)
{
    if (key == 0)
        key = currentKey();
    m_model->load(ds, columns);
    if (key != 0)
        selectKey(key);
}

qint64 TreeView::currentKey() const { return m_model->keyOf(currentIndex()); }

bool TreeView::selectKey(qint64 key)
{
    const QModelIndex i = m_model->indexOfKey(key);
    if (!i.isValid())
        return false;
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        expand(p);
    setCurrentIndex(i);
    scrollTo(i);
    return true;
}

void TreeView::clearCurrent()
{
    selectionModel()->clear(); // tells nodeChanged with no node
}

bool TreeView::findNext(const QString &text)
{
    const QModelIndex from = currentIndex();
    if (!from.isValid())
        return false;
    const QList<QModelIndex> order = m_model->displayOrder();
    bool after = false;
    for (const QModelIndex &i : order) {
        if (!after) {
            after = i == from;
            continue;
        }
        if (m_model->textOf(i).contains(text, Qt::CaseInsensitive))
            return selectKey(m_model->keyOf(i));
    }
    clearCurrent();
    return false;
}

void TreeView::mousePressEvent(QMouseEvent *event)
{
    // A right click selects the node under it before the context menu opens.
    if (event->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(event->position().toPoint());
        if (i.isValid())
            setCurrentIndex(i);
    }
    QTreeView::mousePressEvent(event);
}

} // namespace kv::widgets

void kv::widgets::TreeView::askAndFindNext()
{
    bool ok = false;
    const QString text = kv::platform::Messages::inputText(QStringLiteral("Найти"), QStringLiteral("Образец:"), {}, &ok);
    if (ok && !text.isEmpty())
        findNext(text);
}
