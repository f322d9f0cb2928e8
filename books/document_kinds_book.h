#pragma once
#include "reference_book.h"

// The reference book of document kinds.
class DocumentKindsBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit DocumentKindsBook(QWidget *owner = nullptr, bool mdiChild = true);

public slots:
    void insertRow() override;
    void editRow() override;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<DocumentKindsBook> documentKindsBookSlot;
