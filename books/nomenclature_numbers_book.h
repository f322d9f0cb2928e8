#pragma once
#include "list_window.h"

#include "main_frame.h"

// The reference book of the departments' nomenclature numbers.
class NomenclatureNumbersBook : public ListWindow {
    Q_OBJECT
public:
    explicit NomenclatureNumbersBook(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<NomenclatureNumbersBook> nomenclatureNumbersBookSlot;
