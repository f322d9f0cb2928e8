#pragma once
// The offer, when an outgoing document answering an incoming one is saved, to remove the
// incoming document from the control the answer names.
#include <QString>
#include <QVariant>

class QWidget;

namespace registration {

struct RemovalOffer {
    bool registration = true;  // a new registration (else an update)
    QVariant incomingDocument; // registration key of the answered incoming document
    QString incomingNumber;    // its number as the card shows it
    QVariant controlKind, controlKey;
    int outgoingKey = 0;
    QString outgoingName;      // case number + "/" + number, or the number alone
    QString author;            // the outgoing document's author
};

// Runs the offer: asks (main control) and shows the removal window on the control row,
// filled with the answer. Returns whether a removal was recorded.
bool offerRemoval(QWidget *parent, const RemovalOffer &offer);

} // namespace registration
