#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of the execution deadlines of incoming documents.
class DeadlinesList : public ListWindow {
    Q_OBJECT
public:
    explicit DeadlinesList(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<DeadlinesList> deadlinesListSlot;
