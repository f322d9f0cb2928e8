#pragma once
// The navigator's condition grid on screen: marks drawn as pictures, right-click marking
// and menus, rows moved by dragging, and the value editor of column 7.
#include "navigator/condition_editing.h"

#include <QPoint>
#include <QTableView>

#include <functional>
#include <memory>

class QMenu;

namespace kv::nav {

// The condition grid widget over a ConditionGrid and its field settings.
class ConditionGridView : public QTableView {
    Q_OBJECT
public:
    // Opens the value picker of a row; false when the row has none, and the editor opens.
    using Picker = std::function<bool(int row)>;

    explicit ConditionGridView(QWidget *parent = nullptr);
    ~ConditionGridView() override;

    void setGrid(ConditionGrid *grid, NavFieldSettings *prop);
    ConditionGrid *grid() const { return m_grid; }
    ConditionEditor *editor() const { return m_editor.get(); }
    void setPicker(Picker picker) { m_picker = std::move(picker); }

    // What the right button does on a cell; row -1 is the title row. The menus are shown
    // at globalPos.
    void rightClick(int row, int column, const QPoint &globalPos);
    // Stores the text of a cell editor that is still open, as leaving the cell would.
    void commitOpenEditor();
    // Moves a row (and its field record) like a drag from one row onto another.
    void dragRow(int from, int to);

    // The title column's commands, on the selected row.
    void duplicateSelectedRow();
    void newFormulaRow();
    void editSelectedTitle();

    QMenu *PopupMenu1 = nullptr; // the title column
    QMenu *PopupMenu2 = nullptr; // functions or conditions of a row

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class MarkDelegate;
    int selectedRow() const;
    void cellEdited(int row, int column, const QString &text);
    void titleEditStarted(int row);

    ConditionGrid *m_grid = nullptr;
    NavFieldSettings *m_prop = nullptr;
    std::unique_ptr<ConditionEditor> m_editor;
    Picker m_picker;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
};

} // namespace kv::nav
