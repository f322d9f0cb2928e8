#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of outgoing documents.
class OutgoingList : public ListWindow {
    Q_OBJECT
public:
    explicit OutgoingList(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<OutgoingList> outgoingListSlot;
