#pragma once
// The employees who must acquaint themselves with a document (ACQUAINT_DOC): adding one
// with the movement entry of an incoming document, deleting, the exchange of two
// neighbours in one transaction, and the employee's own confirmation.
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace registration {

// Texts of the acquaintance list's writes.
inline const QString kAcquaintanceAddFailed = QStringLiteral("Ошибка, ошибка добавления записи!!! Обратитесь к администратору!!!");
inline const QString kAcquaintanceDeleteFailed = QStringLiteral("Ошибка удаления записи!!! Обратитесь к администратору!!!");
inline const QString kAcquaintanceMoveFailed = QStringLiteral("Ошибка, ошибка изменения записи!!! Обратитесь к администратору!!!");
// The state an added employee's movement entry records.
inline const QString kOnControl = QStringLiteral("На контроль за исполнением");

enum class AcquaintanceAdded { Added, EmptyDate, NoEmployee };

// Adds the employee named name (exact full name first, then the first name beginning with
// it; an empty name matches nobody) to the acquaintance list of the document idReg, his
// current department frozen on the row, date the day the document was assigned to him.
// An empty date with a known employee is refused before anything starts: nothing is
// written, not even the movement entry. Otherwise an incoming document gets the movement
// entry "На контроль за исполнением" (state or named employee not found: warned, written
// without it). warn receives the warnings.
AcquaintanceAdded addAcquaintance(int idReg, const QString &name, const QDate &date,
                                  const std::function<void(const QString &)> &warn);

// Deletes one row of the list.
void deleteAcquaintance(int rowKey);

// Exchanges the employee of row rowKey with its neighbour above (up) or below (by key):
// the rows keep their keys and acquaintance dates and exchange employee, department and
// assignment date, in one transaction. Returns the key of the row now holding the moved
// employee, or 0 when there is no neighbour (nothing written).
int moveAcquaintance(int idReg, int rowKey, bool up);

// True when the employee still has to confirm that he has read the document
// (GET_ACQUAINT_DOC gives 0). False for no employee (0), and when the check fails.
bool awaitsAcquaintance(int idReg, int employee);

// Records today as the employee's acquaintance with the document (SET_ACQUAINT_DOC).
void confirmAcquaintance(int idReg, int employee);

} // namespace registration
