#pragma once
// What the journals ask of the registration card, which the lists do not reach
// themselves: the program connects these requests to the card once.
#include <QObject>
#include <QString>
#include <QVariant>

// A new outgoing document that removes an incoming one, or one of its intermediate
// control dates, from control.
struct OutgoingAnswer {
    int controlKind = 0;    // 0 the main control date, 1 an intermediate one
    QVariant controlKey;    // the incoming registration key, or the KONTROL row's key
    int incomingKey = 0;    // the incoming document's registration key
    QString incomingNumber; // its registration number, shown on the card
};

class DocumentRequests : public QObject {
    Q_OBJECT
public:
    static DocumentRequests &instance();

signals:
    // Open a stored document (kind 0 incoming, 1 outgoing) by way of the card index.
    void openDocument(int id, int kind);
    // A new outgoing document for approval.
    void newOutgoing();
    void answerIncoming(const OutgoingAnswer &answer);
};

class ListWindow;

// Puts "равно" and the key into the card index's condition row whose field is ID, runs its
// query and tells whether the index now stands on that document of that kind (0 incoming,
// 1 outgoing). False when the index has no navigator or no ID row.
bool findInCardIndex(ListWindow *cardIndex, int id, int kind);
