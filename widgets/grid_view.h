#pragma once
// The table view inside the data grid, its model and the delegate that paints its cells.
#include "dataset/dataset_model.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace kv::widgets {

// The dataset's table model as the grid uses it.
class GridModel : public data::DatasetModel {
    // While the dataset is filtered the grid works on the rows already fetched and
    // scrolling asks the server for no more.
public:
    // Byte sizes are shown in КБ and МБ.
    using DatasetModel::DatasetModel;
    bool canFetchMore(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The table view inside the grid, with room for a footer line and a key hook.
class GridView : public QTableView {
    Q_OBJECT
    // The footer lies over the bottom of the viewport and the rows scroll far enough to
    // come out from under it; the hook sees every key before the view does.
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
    void alignColumns();
    KeyHook m_keyHook;
    QWidget *m_footer = nullptr;
    int m_footerHeight = 0;
};

// Paints the grid's cells, tinting ticked rows.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
    // On the row that carries the detail panel only its first line is painted; the panel
    // covers the rest.
public:
    using RowTest = std::function<bool(int row)>;
    // Paints a cell itself and returns true, or returns false for the usual painting.
    using CellPainter = std::function<bool(QPainter *, const QStyleOptionViewItem &, const QModelIndex &)>;

    GridDelegate(RowTest ticked, RowTest carriesPanel, QObject *parent);
    void setCellPainter(CellPainter painter) { m_cellPainter = std::move(painter); }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    RowTest m_ticked;
    RowTest m_carriesPanel;
    CellPainter m_cellPainter;
};

} // namespace kv::widgets
