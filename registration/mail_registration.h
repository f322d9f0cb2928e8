#pragma once
// Registering a letter: a new incoming card filled from it (kind of correspondence
// "Электронная почта", date of receipt, the sender's date, the addressee found by the
// sender's address or name, the summary from the subject), and as electronic copies stored
// with the registration the letter's text, the letter itself and each attachment. The
// letter's key is kept with the document; a letter registered before is refused with its
// number.
#include "mail/letter.h"
#include "new_document_fill.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class RegistrationCard;

namespace registration {

inline const QString kMailCorrespondenceKind = QStringLiteral("Электронная почта");
inline const QString kLetterTextCopyName = QStringLiteral("Текст письма.txt");
inline const QString kLetterCopyName = QStringLiteral("Письмо.eml");

struct LetterCopy {
    QString name;
    QByteArray bytes;
    QString text; // the copy's text when known without recognition (the letter's own)
};

// What a letter fills the card with.
struct LetterFill {
    NewDocumentFill card;
    QString key;           // the letter's key in the register
    QString senderAddress; // lower case; empty when the letter names none
    QString senderName;
    QList<LetterCopy> copies;
    QStringList leftOut; // attachments over the size limit, each with its reason
};

// The values for the card and the copies, without the database: the addressee is the
// sender as the letter names it. sizeLimit 0: no limit.
LetterFill letterFill(const kv::mail::Letter &letter, qint64 sizeLimit, const QDate &today = QDate::currentDate());
// One field a line (the command line's --parse-mail).
QStringList describeLetterFill(const LetterFill &fill);

// The registration number of the document the letter with this key became, if any.
std::optional<QString> registeredLetterNumber(const QString &key);
QString alreadyRegisteredText(const QString &number);

// Whether the login registers letters: those who register incoming documents, the
// administrator and the secretary (the server's ADDVXOD and ADD_MAIL_DOC hold the same).
bool mayRegisterLetters();
// Says that the login does not register letters when it does not; whether it does.
bool checkMayRegisterLetters();

// Opens the card for a new incoming document filled from the letter. The addressee is
// looked up by the sender's address, then by name; when neither is found the addressee
// chooser opens (cancelled: the sender as the letter names him). A login that does not
// register letters is told so and nothing opens. A letter registered before
// is refused with a message and nothing opens (nullptr); so is a letter while a card is
// open ("Окно регистрации нового документа уже открыто!"), whose work is never dropped.
// `registered` runs after the registration with the new document's key.
RegistrationCard *registerLetter(QWidget *owner, const kv::mail::Letter &letter,
                                 std::function<void(int docId)> registered = {});
// The same for a file; a file that holds no letter gets a message and changes nothing.
RegistrationCard *registerLetterFile(QWidget *owner, const QString &path);
// "Регистрация из письма…": asks for a file and registers it.
RegistrationCard *registerLetterFromFile(QWidget *owner);

} // namespace registration
