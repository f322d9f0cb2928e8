#pragma once
#include "list_window.h"

#include "main_frame.h"

class EmbeddedDetail;

// Incoming documents with their extra control dates.
class IncomingExtraControlList : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingExtraControlList(QWidget *owner = nullptr, bool mdiChild = true);
    // Embedded in another list's detail panel (the extra control dates of a document).
    IncomingExtraControlList(QWidget *owner, QWidget *parentPanel);

    // Shows under the current row the outgoing document that answers it (SVAZ_DOC), the
    // outgoing journal filtered to it; a row without one shows an empty journal.
    void showLinkedOutgoing();

    QAction *m_electronicCopy, *m_executors, *m_movement, *m_intermediateControl;
    EmbeddedDetail *m_detail = nullptr;

private:
    void build();
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingExtraControlList> incomingExtraControlListSlot;
