#pragma once
#include "main_frame.h"

#include <QDialog>

class QAction;
class QLabel;
class QToolBar;
class DataGrid;

// The departments and positions an employee has held, for the employee current in
// the employees book.
class EmployeeHistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit EmployeeHistoryWindow(QWidget *owner = nullptr);

    QToolBar *m_toolBar;
    QAction *m_add, *m_deleteRow, *m_saveRow, *m_cancelEdit;
    QAction *m_print, *m_reread, *m_close;
    DataGrid *m_grid;
    QLabel *m_statusBar;

public slots:
    void deleteHistoryRow();
    void printHistory();
    void reread();
    void closeWindow();
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<EmployeeHistoryWindow> employeeHistorySlot;
