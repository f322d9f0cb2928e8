#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of the documents' electronic copies.
class ElectronicCopiesList : public ListWindow {
    Q_OBJECT
public:
    explicit ElectronicCopiesList(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<ElectronicCopiesList> electronicCopiesListSlot;
