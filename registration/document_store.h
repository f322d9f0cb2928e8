#pragma once
// What the registration card stores and reads: the values of one document as the
// server procedures take them, its stored row read by key, and the writes of a save
// (registration with the number read back, update, and the movement and resolution
// entries a change implies). Every write goes through the server procedures.
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace registration {

// Movement states written by a save (MOVE_VXOD.ID_ST_DOC).
enum MoveState { ResponsibleSet = 1, Registered = 8, ResolutionRecorded = 9, ControlDateSet = 11 };

// The values of one document; a null QVariant goes to the server as null.
struct DocumentValues {
    int kind = 0; // REGISTR.HARDOC: 0 incoming, 1 outgoing
    QDate documentDate;
    QVariant caseNumber;      // N_DELO
    QVariant documentKind;    // VID_DOC
    QVariant correspondence;  // VID_POST
    QVariant responsible;     // ISPOLN: resolution author (incoming), approving manager (outgoing)
    QString summary;          // SODERG
    QString addressee;        // ADRESAT
    int sheets = 0, appendixSheets = 0;
    QString note; // PRIM
    // incoming
    QString senderNumber; // N_ISX
    QDate senderDate, passedForResolution, controlDate, resolutionDate;
    QString resolution;
    QVariant parentRegistration; // PARENT_ID_REG
    // outgoing
    QString blankNumber; // REG_NOM_BLANK
    QVariant linkedIncomingNumber, linkedIncoming, controlKind, controlKey; // NDOC_DOP, ID_VXOD, VID_KONTROL_VXOD, ID_SN_KONTROL
    QVariant envelopePrice, stampPrice, noticeCardPrice;
    QVariant author;     // ISXOD.ID_ISPOLN
    QVariant department; // ID_PODRAZDELEN of the author
};

// A stored document read by its registration key: REGISTR with its VXOD or ISXOD row.
struct StoredDocument {
    int id = 0;
    int kind = 0;
    QVariant number; // NDOC, null while an outgoing document awaits its number
    QDate documentDate;
    QVariant documentKind, correspondence, responsible;
    QString summary, addressee, note, caseNumber;
    int sheets = 0, appendixSheets = 0;
    // incoming
    QVariant incomingId; // VXOD.ID
    QString senderNumber, resolution;
    QDate senderDate, passedForResolution, controlDate, removedFromControl, resolutionDate;
    QVariant parentRegistration;
    // outgoing
    QString linkedIncomingNumber, blankNumber;
    QVariant linkedIncoming, author, approval, controlKind, controlKey;
    QVariant envelopePrice, stampPrice, noticeCardPrice;
};

struct Registration {
    int number = 0; // NDOC given by the server
    int id = 0;     // the new registration key
};

// Reads the document with this key; nothing when there is none.
std::optional<StoredDocument> readDocument(int id);

// What the save says on its way (warnings that let it go on).
using Warn = std::function<void(const QString &)>;

// Registers the document (ADDVXOD or ADDISXOD) and commits. A failing registration call
// raises the handler's error; a failing commit raises
// "Ошибка, ошибка добавления записи!!! Обратитесь к администратору!!!".
Registration registerDocument(const DocumentValues &values);

// After an incoming registration: its movement entries (registered, control date,
// resolution author) and its resolution, each committed on its own, so a failure here
// leaves the document registered.
void writeRegistrationEntries(int id, const DocumentValues &values, int userEmployee, const Warn &warn);

// Updates the document with key id (EDIT_VXOD or EDIT_ISXOD) and, for an incoming
// document, writes in the same transaction the entries that the change against the
// stored row implies. The procedures refuse a key of the other kind.
void updateDocument(int id, const DocumentValues &values, int userEmployee, const Warn &warn);

// The registration keys of incoming documents with this sender's number and date.
QList<int> findSameSenderNumber(const QString &senderNumber, const QDate &senderDate);

} // namespace registration
