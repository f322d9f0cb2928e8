#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of incoming documents with their responsible executors.
class IncomingList : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingList(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingList> incomingListSlot;
