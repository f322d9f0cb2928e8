#pragma once
// The commands the lists of incoming documents share: the document's electronic copies,
// executors, movement and intermediate control dates for the list's current row. Each
// points the data module's detail dataset at the list for the time its window is open and
// gives it back its usual master on every way out.
#include <QString>
#include <functional>

class ListWindow;
class QMenu;
class QAction;
class QWidget;

enum class DocumentWindow { ElectronicCopies, Executors, Movement, IntermediateControl };

// The window of a kind, shown modally for the document with this registration key and
// destroyed afterwards. The windows belong to the registration feature; the program
// installs the openers it has. A kind without one answers "Эта функция пока недоступна.".
using DocumentWindowOpener = std::function<void(QWidget *parent, int documentKey)>;
void setDocumentWindowOpener(DocumentWindow kind, DocumentWindowOpener opener);

// The command's text ("Электронная копия документа", ...).
QString documentCommandText(DocumentWindow kind);

// Runs the command on the list's current row.
void runDocumentCommand(ListWindow *list, DocumentWindow kind);

// Adds the command to the list's "Функции" and data popup and connects it.
QAction *addDocumentCommand(ListWindow *list, DocumentWindow kind);
