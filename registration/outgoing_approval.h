#pragma once
// Approval of outgoing documents: an author stores a document without a number and
// sends it for approval, a manager (role Resol) approves or rejects it, a secretary gives
// the approved document its number. The server procedures check the caller's role and
// the document's state; the same rules are checked here before a call, so that the card
// offers only what the server will do and says why it refuses.
#include <QString>
#include <QVariant>

#include <optional>

class RegistrationCard;

namespace registration {

struct StoredDocument;

// ISXOD.PR_UTVERGDEN; null: stored, not sent.
enum Approval { Rejected = -1, SentForApproval = 0, Approved = 1 };

// Who works at the workstation: the login's role key, user name and employee.
struct Caller {
    QString role;     // "Admin", "Resol", "Secretar", "User" (any case)
    QString user;     // the login
    int employee = 0; // the linked employee, 0 when none
    bool isAdministrator() const;
    bool hasRole(const char *key) const;
    // From the data module's login values.
    static Caller current();
};

// What the approval rules look at in one document, read from the database.
struct ApprovalFacts {
    int id = 0;
    bool outgoing = false;
    QVariant number;   // REGISTR.NDOC
    QVariant approval; // ISXOD.PR_UTVERGDEN
    QVariant author;   // ISXOD.ID_ISPOLN
    QVariant approver; // REGISTR.ISPOLN: the manager the document is sent to
};
std::optional<ApprovalFacts> readApprovalFacts(int id);

// Why the caller may not do it now; empty when he may.
QString refusalToSend(const ApprovalFacts &doc, const Caller &caller);
QString refusalToDecide(const ApprovalFacts &doc, const Caller &caller); // approve or reject
QString refusalToNumber(const ApprovalFacts &doc, const Caller &caller);

// GET_UTVERGDEN_ISXOD: 1 may be sent, 0 awaits approval, -1 rejected, null nothing.
QVariant offeredApproval(int id, int employee);

struct ApprovalCommands {
    bool send = false, approve = false, reject = false, number = false;
};
// The commands the card offers the caller for the document.
ApprovalCommands approvalCommands(const ApprovalFacts &doc, const QVariant &offered, const Caller &caller);

// The values of a new outgoing document stored for approval (ADD_ISXOD_FOR_UTVERGDEN).
struct ApprovalDraft {
    QVariant documentDate, documentKind, correspondence, author;
    QVariant linkedIncomingNumber, linkedIncoming, controlKind, controlKey;
};
// Stores the draft without a number and commits; returns the new registration key.
// A failure raises ("Ошибка, ошибка добавления записи!!! Обратитесь к администратору!!!"
// for a failing commit, the handler's error for a refused call).
int storeForApproval(const ApprovalDraft &draft);

// The state changes, each checked here and then by the server, and committed. A refusal
// or a failure raises with the text to show; nothing is left half done.
void sendForApproval(int id);
void decideApproval(int id, Approval decision); // Approved or Rejected
int numberApproved(int id);                     // REG_ISXOD_DOC: the number given

// The text of the success message of numbering.
QString numberedMessage(int number);

// ---- the card's side

// Wires the card's four approval commands to the card's own document.
void attachApprovalCommands(RegistrationCard *card);
// What the card offers for the document it has just loaded: the approval commands (hidden
// for anything but an outgoing document; "Присвоить рег. номер" hides "Сохранить" and
// "Отмена"), its further addressees, and the choice of another incoming control only
// while the answered one is open.
void followOutgoingDocument(RegistrationCard *card, const StoredDocument &doc);
// The draft from the card's first page and its linked incoming document; a name that
// matches no book entry warns as the save does and stays null.
ApprovalDraft draftOfCard(RegistrationCard *card);

// The card for a new outgoing document to be stored for approval ("На утверждение"
// shown, "Исходящий" chosen and fixed).
RegistrationCard *newDocumentForApproval(QWidget *owner);
// The same for an answer to a control of an incoming document: controlKind 0 main
// control (controlKey the incoming registration key), 1 intermediate control
// (controlKey the KONTROL row).
RegistrationCard *newAnswerForApproval(QWidget *owner, int incomingKey, int controlKind, int controlKey,
                                       const QString &incomingNumber);

// The commands, as the card's buttons run them. Each works on the card's own document;
// on any failure the error is shown and the card stays open. True when done (the card
// is then closed).
bool runSendForApproval(RegistrationCard *card);
bool runDecision(RegistrationCard *card, Approval decision);
bool runNumbering(RegistrationCard *card);

} // namespace registration
