#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of incoming documents under additional control.
class IncomingExtraControlList : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingExtraControlList(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingExtraControlList> incomingExtraControlListSlot;
