#pragma once
#include "reference_book.h"

// The reference book of departments; it deletes through its own procedure and shows its record count.
class DepartmentsBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit DepartmentsBook(QWidget *owner = nullptr, bool mdiChild = true);

public slots:
    void insertRow() override;
    void editRow() override;
    void deleteRows() override;

protected:
    void deleteCurrent() override;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<DepartmentsBook> departmentsBookSlot;
