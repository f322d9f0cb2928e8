#pragma once
#include "list_window.h"

#include "main_frame.h"

// The journal of changes: who changed which row of which table, when and from which
// workstation. Read by the administrator only; nobody can change it.
class ChangeHistoryList : public ListWindow {
    Q_OBJECT
public:
    explicit ChangeHistoryList(QWidget *owner = nullptr, bool mdiChild = true);

    // Shows only the changes of one document: "равно" and the key on the condition row
    // of the document key (found by its field, not by its place), then runs the query.
    // False when the list has no navigator or no such row.
    bool showDocument(int documentKey);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<ChangeHistoryList> changeHistoryListSlot;
