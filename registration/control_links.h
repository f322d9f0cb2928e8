#pragma once
// What the control windows ask of the main window: the lists that show a document. The
// main window fills these when it is built; empty ones do nothing.
#include <functional>

namespace registration {

struct ControlLinks {
    // Opens the document on the registration card through the general card index.
    std::function<void(int document)> openDocument;
    // The list of outgoing documents on the one with that key.
    std::function<void(int outgoing)> showOutgoingDocument;
    // The list of incoming documents with their movement, on the one with that key.
    std::function<void(int document)> showIncomingMovement;
};

inline ControlLinks controlLinks;

} // namespace registration
