#pragma once
// What the registration card takes for a new document made from something that already
// holds its details (a letter): the values of its editors, and what its registration stores
// besides them (the electronic copies, the letter's key), in the registration's unit of work.
#include <QDate>
#include <QString>

#include <memory>

namespace kv::data {
class UnitOfWork;
}

namespace registration {

// Stored with a new document's registration.
class RegistrationExtras {
public:
    virtual ~RegistrationExtras() = default;
    // Before the registration is written: raises, with the text to show, to stop it.
    virtual void checkBeforeRegistration() {}
    // Writes what belongs to the new document docId in the registration's unit of work,
    // without committing it: a failure here undoes the registration with it.
    virtual void store(int docId, kv::data::UnitOfWork &work) = 0;
    // After the registration's commit (work that must see it committed). Never raises.
    virtual void registered(int docId) { (void)docId; }
};

struct NewDocumentFill {
    int kind = 0;               // 0 incoming
    QString correspondenceKind; // a name of the correspondence kinds book, or empty
    QDate documentDate;         // of receipt; invalid: today
    QDate senderDate;           // the sender's date of the document
    QString addressee;
    QString summary;
    QString note;
    std::shared_ptr<RegistrationExtras> extras;
};

} // namespace registration
