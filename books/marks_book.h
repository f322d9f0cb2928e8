#pragma once
#include "reference_book.h"

// The reference book of postage stamps: a name and a face value per kind.
class MarksBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit MarksBook(QWidget *owner = nullptr, bool mdiChild = true);

    // The label the value's conversion error names.
    static constexpr const char *kValueLabel = "Цена марки";

public slots:
    void insertRow() override;
    void editRow() override;

private:
    void runEditor(bool editing);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<MarksBook> marksBookSlot;
