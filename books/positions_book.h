#pragma once
#include "reference_book.h"

// The reference book of positions; it deletes through its own procedure.
class PositionsBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit PositionsBook(QWidget *owner = nullptr, bool mdiChild = true);

public slots:
    void insertRow() override;
    void editRow() override;
    void deleteRows() override;

protected:
    void deleteCurrent() override;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<PositionsBook> positionsBookSlot;
