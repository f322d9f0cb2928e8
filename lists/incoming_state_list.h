#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of incoming documents with the state of each.
class IncomingStateList : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingStateList(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingStateList> incomingStateListSlot;
