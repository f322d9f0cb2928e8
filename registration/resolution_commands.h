#pragma once
// The registration card's resolution commands: the two buttons of the resolution text
// (a standard resolution from the book, an entry of the document's resolution history)
// and "Наложить резолюцию".
class QWidget;
class RegistrationCard;

namespace registration {

// The card's resolution text editor with its two buttons, "Выбор резолюции из
// справочника" and "История резолюций", wired to the commands below.
QWidget *resolutionTextRow(RegistrationCard *card);

// The chosen standard resolution replaces the text; the resolution date stays.
void chooseStandardResolution(RegistrationCard &card);
// The history of the card's document shown modally; "Выбрать" puts the entry's author,
// text and date into the card (stored when the card is saved).
void showResolutionHistory(RegistrationCard &card);
// The resolution author lays the resolution: the document is acknowledged by him unless
// it already is, today becomes the resolution date, and the card is saved (history entry
// and movement of state 9 when the resolution changed) and closed.
void layResolution(RegistrationCard &card);

} // namespace registration
