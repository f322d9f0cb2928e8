#pragma once
// The journals' requests carried out by the main window: a document opened on the card by
// way of the card index, new outgoing documents for approval, and the document windows
// the lists open for their current row.
class MainWindow;

void connectJournalRequests(MainWindow &frame);

// Opens the stored document (kind 0 incoming, 1 outgoing) on the card for viewing: the
// card index is positioned on it first and closed afterwards. An error box
// "Внимание!!! ошибка нахождения записи из БД Registr" when the index does not find it.
void openJournalDocument(MainWindow &frame, int id, int kind);

struct OutgoingAnswer;
// The card for a new outgoing document for approval; with an answer, one that removes
// that incoming document (or its intermediate control date) from control.
void newOutgoingForApproval(MainWindow &frame, const OutgoingAnswer *answer);
