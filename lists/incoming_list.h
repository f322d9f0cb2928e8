#pragma once
#include "list_window.h"

#include "main_frame.h"

class EmbeddedDetail;

// Incoming documents under control with their responsible executors; under the current
// row its extra control dates. The registration card also opens it modally to choose the
// incoming document an outgoing one answers ("Выбрать").
class IncomingList : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingList(QWidget *owner = nullptr, bool mdiChild = true);

    QAction *m_electronicCopy, *m_executors, *m_movement, *m_intermediateControl;
    EmbeddedDetail *m_detail;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingList> incomingListSlot;
