#pragma once
#include "reference_book.h"

class QMenu;

// The reference book of employees, with the employee editor and the history window.
class EmployeesBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit EmployeesBook(QWidget *owner = nullptr, bool mdiChild = true);

    QAction *m_serverUser;
    QAction *m_linkUser, *m_unlinkUser;
    QAction *m_history;

public slots:
    void insertRow() override;
    void editRow() override;
    // Linking a database user is done only in the users window.
    void linkServerUser();
    void showHistory();

private:
    void runEditor(bool editing);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<EmployeesBook> employeesBookSlot;
