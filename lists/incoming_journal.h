#pragma once
#include "document_requests.h"
#include "list_window.h"

#include "main_frame.h"

class EmbeddedDetail;

// The journal of incoming documents of the logged-in employee: the acquaintance and
// control columns in colour, the document's extra control dates under the current row.
class IncomingJournal : public ListWindow {
    Q_OBJECT
public:
    explicit IncomingJournal(QWidget *owner = nullptr, bool mdiChild = true);

    // The registration key of the current row (0 when the list is empty or closed).
    int currentDocumentKey() const;

    QAction *m_openDocument, *m_answerOutgoing;
    EmbeddedDetail *m_detail;

public slots:
    // "Открыть документ".
    void openDocument();
    // "Создать исходящий для снятия с контроля": the main control date of the current row,
    // or the intermediate one focused in the detail list.
    void createOutgoingForRemoval();
    void gridDoubleClicked() override;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<IncomingJournal> incomingJournalSlot;
