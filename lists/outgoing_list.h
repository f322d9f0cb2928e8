#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of outgoing documents. Insert asks for a new document; Enter, F4 and a
// double click open the current one on the registration card (through the signals).
class OutgoingList : public ListWindow {
    Q_OBJECT
public:
    explicit OutgoingList(QWidget *owner = nullptr, bool mdiChild = true);

    // The registration key of the current row (0 when the list is empty or closed).
    int currentDocumentKey() const;

public slots:
    void gridDoubleClicked() override;

signals:
    void newDocumentRequested();
    void openDocumentRequested(int id);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<OutgoingList> outgoingListSlot;
