#pragma once
#include "list_window.h"

#include "main_frame.h"

class EmbeddedDetail;

// The list of the execution deadlines of incoming documents, main and intermediate, with
// the movement of the current row's document under it.
class DeadlinesList : public ListWindow {
    Q_OBJECT
public:
    explicit DeadlinesList(QWidget *owner = nullptr, bool mdiChild = true);
    // Embedded in another list's detail panel ("Выбрать" disabled, no detail of its own).
    DeadlinesList(QWidget *owner, QWidget *parentPanel);

    EmbeddedDetail *m_detail = nullptr;

private:
    void build();
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<DeadlinesList> deadlinesListSlot;
