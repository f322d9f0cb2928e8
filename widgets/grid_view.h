#pragma once
// The table view inside the data grid, its model and the delegate that paints its cells.
#include "dataset/dataset_model.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace kv::widgets {

// The dataset's model as the grid shows it: while the dataset is filtered the grid works
// on the rows already fetched and scrolling asks the server for no more.
class GridModel : public data::DatasetModel {
public:
    using DatasetModel::DatasetModel;
    bool canFetchMore(const QModelIndex &parent) const override;
};

// A table view with a footer line over the bottom of its viewport (the rows scroll far
// enough to come out from under it) and a hook that sees every key before the view does.
class GridView : public QTableView {
    Q_OBJECT
public:
    // Returns true when it took the key.
    using KeyHook = std::function<bool(QKeyEvent *)>;

    explicit GridView(QWidget *parent = nullptr);

    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    // The footer widget (a child of this view) and its height; 0 hides it.
    void setFooter(QWidget *footer, int height);
    int footerHeight() const { return m_footer && !m_footer->isHidden() ? m_footerHeight : 0; }
    // Lays the headers, the footer and the scroll bars out again.
    void relayout() { updateGeometries(); }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    // The contents moved (scrolling) or the viewport's geometry changed.
    void contentsMoved();

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    KeyHook m_keyHook;
    QWidget *m_footer = nullptr;
    int m_footerHeight = 0;
};

// Paints a cell: ticked rows tinted, and on the row that carries the detail panel only
// its first line (the panel covers the rest).
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using RowTest = std::function<bool(int row)>;

    GridDelegate(RowTest ticked, RowTest carriesPanel, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    RowTest m_ticked;
    RowTest m_carriesPanel;
};

} // namespace kv::widgets
