#pragma once
// The one writer of movement entries (MOVE_VXOD through ADD_MOVE_VXOD): every part that
// records what happened to an incoming document writes through it.
#include <QDate>
#include <QString>
#include <QVariant>

namespace kv::data {
class UnitOfWork;
}

namespace registration {

// The error of a failed commit of a movement entry written on its own.
inline const QString kMovementAddFailed =
    QStringLiteral("Ошибка, ошибка добавления записи сведений о перемещении документа!!! Обратитесь к администратору!!!");

// The key of the incoming row (VXOD.ID) of the document with this registration key; a
// null QVariant when the document is not incoming (or does not exist). Read in unit when
// one is given, otherwise in the read transaction.
QVariant incomingRowOf(int registrationKey, kv::data::UnitOfWork *unit = nullptr);

// Writes one movement entry of the document with this registration key: state (null:
// none), employee (null or 0: nobody, stored as 0), date (invalid: today). An outgoing
// document has no movement log: nothing is written and false comes back. With unit the
// entry joins the caller's unit of work (the caller commits); without, it runs and
// commits its own, and a failed commit raises kMovementAddFailed.
bool writeMovement(int registrationKey, const QVariant &state, const QVariant &employee, const QDate &date,
                   kv::data::UnitOfWork *unit = nullptr);

// The same for an incoming row already known (VXOD.ID).
void writeMovementOfIncoming(const QVariant &incomingRow, const QVariant &state, const QVariant &employee,
                             const QDate &date, kv::data::UnitOfWork *unit = nullptr);

} // namespace registration
