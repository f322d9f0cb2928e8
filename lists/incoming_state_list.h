#pragma once
#include "list_window.h"

#include "main_frame.h"

// Incoming documents with the states of their movement.
class IncomingStateList : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingStateList(QWidget *owner = nullptr, bool mdiChild = true);
    // Embedded in another list's detail panel (the movement of a document).
    IncomingStateList(QWidget *owner, QWidget *parentPanel);

    QAction *m_electronicCopy, *m_movement, *m_intermediateControl;

private:
    void build();
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingStateList> incomingStateListSlot;
