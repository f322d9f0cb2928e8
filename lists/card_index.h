#pragma once
#include "list_window.h"

#include "main_frame.h"

class QAction;
class QMenu;

// The general card index of all registered documents: new documents are made and
// stored ones opened on the registration card from here. The card itself lives in
// another part of the program; the index asks for it through its signals.
class CardIndex : public ListWindow {
    Q_OBJECT
public:
    explicit CardIndex(QWidget *owner = nullptr, bool mdiChild = true);

    // The registration key of the current row (0 when the list is empty or closed).
    int currentDocumentKey() const;

    QAction *m_new, *m_edit, *m_delete, *m_electronicCopy, *m_movement, *m_executors, *m_intermediateControl,
        *m_cancelRemoval;
    QAction *m_history; // "История изменений": administrators only
    QMenu *m_printMenu;

public slots:
    void newDocument();
    void openCurrentDocument();
    // Sets which commands the current row allows (the data popup and "Функции").
    void updateCommands();
    void cancelRemovalFromControl();
    void gridDoubleClicked() override;

signals:
    void newDocumentRequested();
    void openDocumentRequested(int id);
    // The record navigator moved the list to another document.
    void documentNavigated(int id);
    // The journal of changes of a document was asked for.
    void documentHistoryRequested(int id);
    // "Сведения о движении документа" and "Исполнители документа" on the current
    // incoming document.
    void movementRequested(int id);
    void executorsRequested(int id);
    // Letter files (.eml) were dropped on the list: each is to be registered.
    void lettersDropped(const QStringList &paths);

private:
    void onKey(QKeyEvent *e);
    void showNotAvailable();
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<CardIndex> cardIndexSlot;
