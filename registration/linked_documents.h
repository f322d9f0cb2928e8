#pragma once
// Documents linked to the one on the card: the incoming document (and which of its
// controls) an outgoing document answers, and the primary document an incoming
// document repeats or replaces. Each editor gets its buttons here.
#include <QDate>
#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;
class RegistrationCard;

namespace registration {

// A control of an incoming document chosen for an outgoing answer.
struct ControlChoice {
    int incomingKey = 0; // the incoming document's registration key
    QString number;      // its NDOC
    int kind = 0;        // 0 main control, 1 intermediate control
    QVariant controlKey; // main: the registration key; intermediate: the KONTROL row
    QVariant due;        // the control date
    QVariant removed;    // the date of removal from that control
};

// Puts the choice into the card. A control without a date, or one already removed,
// changes nothing and false comes back.
bool applyControlChoice(RegistrationCard *card, const ControlChoice &choice);
// The incoming documents under control, main and intermediate, shown for a choice.
void chooseAnsweredControl(RegistrationCard *card);
// The control dates of the answered control ("Сведения о входящем документе").
void showAnsweredControl(RegistrationCard *card);

// The primary document: key into the editor, "Рег. №" + number + " от " + date into the label.
void applyPrimaryDocument(RegistrationCard *card, const QVariant &id, const QVariant &number, const QVariant &date);
void choosePrimaryDocument(RegistrationCard *card);
void clearPrimaryDocument(RegistrationCard *card);
void showPrimaryDocument(RegistrationCard *card);

// The editors with their buttons, for the card's pages.
QWidget *linkedIncomingEditor(RegistrationCard *card, QLineEdit *editor, QWidget *parent);
QWidget *primaryDocumentEditor(RegistrationCard *card, QLineEdit *editor, QWidget *parent);

} // namespace registration
