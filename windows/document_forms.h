#pragma once
// The printed forms of an incoming document: its registration card, its resolution and
// the record of its movement. The registration card and the general card index offer
// the same three commands; each builds its form from the data module's datasets only,
// so it runs with or without a card window open.
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;
class ReportWindow;

namespace kv::windows {

enum class DocumentForm { RegistrationCard, Resolution, Movement };

struct DocumentFormCommand {
    DocumentForm form;
    QString title;         // the menu command
    QString templateParam; // the program parameter naming the template file
    QString errorText;     // shown when the form cannot be built
};

// The three commands in menu order.
const QList<DocumentFormCommand> &documentFormCommands();
const DocumentFormCommand &documentFormCommand(DocumentForm form);

// Builds the form for the document with that registration key (read anew from the
// register) and shows its preview. The detail sources (incoming details, executors,
// movement, control dates) are those of the general card index's current row, which
// the caller has made this document. Returns the preview, or nullptr when the template
// is missing (its message has been shown) or the form failed (its error text shown).
ReportWindow *printDocumentForm(DocumentForm form, int documentKey, QWidget *parent = nullptr);

} // namespace kv::windows
