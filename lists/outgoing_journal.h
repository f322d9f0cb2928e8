#pragma once
#include "list_window.h"

#include "main_frame.h"

class EmbeddedDetail;

// The journal of outgoing documents of the logged-in employee: the approval column in
// colour, and under the current row the control dates the document answers.
class OutgoingJournal : public ListWindow {
    Q_OBJECT
public:
    explicit OutgoingJournal(QWidget *owner = nullptr, bool mdiChild = true);
    // Embedded in another list's detail panel: the same journal without a detail of its own.
    OutgoingJournal(QWidget *owner, QWidget *parentPanel);

    int currentDocumentKey() const;

    QAction *m_openDocument, *m_newDocument;
    EmbeddedDetail *m_detail = nullptr;

public slots:
    void openDocument();
    void gridDoubleClicked() override;

private:
    void build();
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<OutgoingJournal> outgoingJournalSlot;
