#pragma once
// The registration card's text fields take what their columns store.

class RegistrationCard;

namespace registration {

// Limits each text field of the card to its column's length and the database's code
// page (see kv::widgets::limitText).
void limitCardTexts(RegistrationCard &card);

} // namespace registration
