#pragma once
// Documents linked to the one on the card: the incoming document (and which of its
// controls) an outgoing document answers, and the primary document an incoming
// document repeats or replaces. Each editor gets its buttons here.
#include "document_choosers.h"

#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;
class RegistrationCard;

namespace registration {

// A control of an incoming document chosen for an outgoing answer.
using ControlChoice = IncomingControlChoice;

// Puts the choice into the card. A control without a date, or one already removed,
// changes nothing and false comes back.
bool applyControlChoice(RegistrationCard *card, const ControlChoice &choice);
// The incoming documents under control, main and intermediate, shown for a choice
// ("Выбрать входящий документ для снятия с контроля").
void chooseAnsweredControl(RegistrationCard *card);
// The control dates of the answered control ("Сведения о входящем документе").
void showAnsweredControl(RegistrationCard *card);

// The primary document: key into the editor, "Рег. №" + number + " от " + date into the label.
void applyPrimaryDocument(RegistrationCard *card, const QVariant &id, const QVariant &number, const QVariant &date);
// "ID первичного документа": chosen among the incoming documents registered earlier.
void choosePrimaryDocument(RegistrationCard *card);
void clearPrimaryDocument(RegistrationCard *card);
// The control dates of the primary document.
void showPrimaryDocument(RegistrationCard *card);

// The editors with their buttons, for the card's pages.
QWidget *linkedIncomingEditor(RegistrationCard *card, QLineEdit *editor, QWidget *parent);
QWidget *primaryDocumentEditor(RegistrationCard *card, QLineEdit *editor, QWidget *parent);

} // namespace registration
