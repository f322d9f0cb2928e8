#pragma once
#include "reference_book.h"

// The reference book of postage stamps.
class MarksBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit MarksBook(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<MarksBook> marksBookSlot;
