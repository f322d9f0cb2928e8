#pragma once
#include "list_window.h"

#include "main_frame.h"

// The journal of outgoing documents of the logged-in employee.
class OutgoingJournal : public ListWindow {
    Q_OBJECT
public:
    explicit OutgoingJournal(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<OutgoingJournal> outgoingJournalSlot;
