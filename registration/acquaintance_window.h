#pragma once
// The employees who must acquaint themselves with one document, with the day it was
// assigned to each and the day each confirmed: adding one (with its movement entry for
// an incoming document), deleting one, and moving one up or down. Embedded in the
// registration card's page "Контроль за исполнением" (close hidden).
#include "main_frame.h"
#include "window_base.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class DataGrid;
namespace kv::data {
class Dataset;
}

class AcquaintanceWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit AcquaintanceWindow(QWidget *owner = nullptr);
    AcquaintanceWindow(QWidget *owner, QWidget *panel);

    static constexpr const char *kCaption = "Контроль за исполнением документа";

    void showDocument(int registrationKey);
    int documentKey() const { return m_documentKey; }
    // Adds the named employee; false when nothing was added.
    bool addEmployee(const QString &name, const QDate &date);

    QToolBar *m_toolBar;
    QAction *m_insert, *m_delete, *m_up, *m_down, *m_refresh, *m_close;
    DataGrid *m_grid;
    QMenu *m_gridMenu;
    QLabel *m_statusBar;
    kv::data::Dataset *m_rows = nullptr;

public slots:
    void insertEmployee();
    void deleteEmployee();
    void moveUp() { moveCurrent(true); }
    void moveDown() { moveCurrent(false); }
    void reread();

private:
    void build();
    void moveCurrent(bool up);
    bool hasCurrentRow() const;
    int m_documentKey = 0;
};

inline kv::windows::Slot<AcquaintanceWindow> acquaintanceWindowSlot;
