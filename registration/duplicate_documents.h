#pragma once
// The list of earlier incoming documents with the same sender's number and date.
#include <QList>

class QWidget;

namespace registration {

// Shows the documents with these registration keys modally (number, date, summary,
// sender's number and date, addressee).
void showDuplicateDocuments(const QList<int> &keys, QWidget *owner);

} // namespace registration
