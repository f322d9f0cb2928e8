#pragma once
#include "document_choosers.h"
#include "list_window.h"

#include "main_frame.h"

#include <optional>

class EmbeddedDetail;

// Incoming documents under control with their responsible executors; under the current
// row its extra control dates. The registration card also opens it modally to choose the
// incoming document an outgoing one answers ("Выбрать", chooseIncomingControl).
class IncomingList : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingList(QWidget *owner = nullptr, bool mdiChild = true);

    QAction *m_electronicCopy, *m_executors, *m_movement, *m_intermediateControl;
    EmbeddedDetail *m_detail;

    // "Выбрать" while the card chooses: the control of the current row, main or (from the
    // grid of intermediate dates) intermediate, into m_controlChoice; the list closes with
    // OK whatever was chosen.
    void chooseAnsweredControl();
    std::optional<IncomingControlChoice> m_controlChoice;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingList> incomingListSlot;
