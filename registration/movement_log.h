#pragma once
// The movement log of one incoming document: its dated entries (what happened and who
// acted), with adding an entry by hand, deleting one and printing the log. Embedded in
// the registration card (refresh hidden, following the card's document) or shown modally
// from the lists.
#include "main_frame.h"
#include "window_base.h"

#include <QDate>
#include <QVariant>

class QAction;
class QLabel;
class QToolBar;
class DataGrid;
class MovementEntryEditor;
namespace kv::data {
class Dataset;
}

class MovementLog : public kv::windows::WindowBase {
    Q_OBJECT
public:
    // Plain (shown modally by the caller).
    explicit MovementLog(QWidget *owner = nullptr);
    // Embedded in panel: the refresh command is hidden.
    MovementLog(QWidget *owner, QWidget *panel);

    static constexpr const char *kCaption = "Сведения о движении документа";
    static const QString kStatusLine;

    // Shows the log of the document with this registration key (none for an outgoing
    // document or 0).
    void showDocument(int registrationKey);
    int documentKey() const { return m_documentKey; }
    QVariant incomingRow() const { return m_incomingRow; }
    // The text printed above the log: two empty lines and the document's number.
    QString printHeading() const;

    // Adds an entry from the editor's texts: a state or surname that matches nothing warns
    // and is written as no state (null) and nobody (0); an empty date is today.
    // False when nothing was written.
    bool addEntry(const QDate &date, const QString &employee, const QString &state);

    QToolBar *m_toolBar;
    QAction *m_insert, *m_edit, *m_delete, *m_print, *m_refresh, *m_close;
    DataGrid *m_grid;
    QLabel *m_statusBar;
    kv::data::Dataset *m_entries;

public slots:
    void insertEntry();
    void editEntry() {}
    void deleteEntry();
    void printLog();
    void reread();
    // Esc closes a modal log; an embedded one stays in its card.
    void reject() override;

private:
    void build();
    int m_documentKey = 0;
    QVariant m_incomingRow;
    QString m_number;
};

// The one movement log, empty while none exists.
inline kv::windows::Slot<MovementLog> movementLogSlot;

namespace registration {
// The log of the document with this registration key shown modally (from the lists);
// nothing for a document that is not incoming.
void showMovementLog(QWidget *owner, int registrationKey);
} // namespace registration
