#pragma once
#include "list_window.h"

#include "main_frame.h"

// The journal of acquaintance with documents.
class AcquaintanceJournal : public ListWindow {
    Q_OBJECT
public:
    explicit AcquaintanceJournal(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<AcquaintanceJournal> acquaintanceJournalSlot;
