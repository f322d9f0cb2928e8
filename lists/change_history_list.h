#pragma once
#include "list_window.h"

#include "main_frame.h"
#include "navigator/condition_grid.h"

// The journal of changes: who changed which row of which table, when and from which
// workstation. Read by the administrator only; nobody can change it.
class ChangeHistoryList : public ListWindow {
    Q_OBJECT
public:
    explicit ChangeHistoryList(QWidget *owner = nullptr, bool mdiChild = true);

    // Shows only the changes of one document, newest first: documentConditions() on the
    // navigator's grid, then runs the query. False when the list has no navigator or
    // its grid no row of the document key.
    bool showDocument(int documentKey);

    // The conditions of one document's history on the list's condition grid: "равно" and
    // the key on the row of the document key (found by its field, not by its place), and
    // the order newest first by the change's key, then by the document key. False, grid
    // unchanged, when the grid has no row of the document key.
    static bool documentConditions(kv::nav::ConditionGrid &grid, const NavFieldSettings &prop,
                                   int documentKey);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<ChangeHistoryList> changeHistoryListSlot;
