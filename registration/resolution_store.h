#pragma once
// The resolutions of an incoming document: the entries of its resolution history
// (RESOLUCY_HISTORY through its procedures), the author named in an entry, and the
// rule and the work of the card's "Наложить резолюцию".
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace registration {

struct StoredDocument;

inline const QString kResolutionDeleteFailed =
    QStringLiteral("Ошибка выполнения процедуры удаления резолюции документа! Обратитесь к администратору!!!");
inline const QString kAuthorNotFound = QStringLiteral("Внимание! Выбранный исполнитель не найден!");

// The employee an author's name means: the employee whose full name (FIO) is exactly
// the name, else the first (lowest key) whose surname (FAM) equals or begins with it,
// letter case significant. Null for an empty name or when nobody matches.
QVariant resolutionAuthorKey(const QString &name);

// Adds an entry to the history of the incoming row incomingRow (VXOD.ID), or changes
// the entry entryKey when it is valid: author (null: none), text, date (invalid: today).
// One unit of work; a failure rolls back and raises the server's error.
void storeResolutionEntry(const QVariant &incomingRow, const QVariant &entryKey, const QVariant &author,
                          const QString &text, const QDate &date);
// Deletes one history entry; a failed commit raises kResolutionDeleteFailed.
void deleteResolutionEntry(const QVariant &entryKey);

// "Наложить резолюцию" is offered on a stored incoming document to a user of the role
// "Resol" whose employee is the document's resolution author (REGISTR.ISPOLN).
bool mayLayResolution(const StoredDocument &d);
// Marks the document as acknowledged by the employee unless he already has
// acknowledged it (GET_ACQUAINT_DOC answers 0 only while he still has to). True when
// it was marked now.
bool acknowledgeIfNeeded(int registrationKey, int employee);

} // namespace registration
