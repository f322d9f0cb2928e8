#pragma once
#include "list_window.h"

#include "main_frame.h"

// The journal of incoming documents of the logged-in employee.
class IncomingJournal : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingJournal(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingJournal> incomingJournalSlot;
