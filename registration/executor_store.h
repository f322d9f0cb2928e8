#pragma once
// The executors of a document (ISPOLN_DOC): adding one with its movement entry, the
// exchange of two neighbours in one transaction, and the responsible executor (the
// first row by key).
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace registration {

// Texts of the executors' writes.
inline const QString kEmptyResolutionDate = QStringLiteral("Дата резолюции документа не может быть пустой!");
inline const QString kExecutorAddFailed = QStringLiteral("Ошибка, ошибка добавления записи!!! Обратитесь к администратору!!!");
inline const QString kExecutorMoveFailed = QStringLiteral("Ошибка, ошибка изменения записи!!! Обратитесь к администратору!!!");
// The state an added executor's movement entry records.
inline const QString kOnExecution = QStringLiteral("На исполнении");

enum class ExecutorAdded { Added, EmptyDate, NoEmployee };

// Adds the employee named name (exact full name first, then the first name beginning with
// it; an empty name matches nobody) as an executor of the document with registration key
// idReg, his current department frozen on the row, date the resolution date (required).
// For an incoming document it also writes the movement entry "На исполнении" (state not
// found: warned, written without a state). warn receives the warnings.
ExecutorAdded addExecutor(int idReg, const QString &name, const QDate &date,
                          const std::function<void(const QString &)> &warn);

// Changes the executor row rowKey to the employee named name (found as for adding), his
// current department and date (invalid: none). False, with nothing written, when the
// name matches nobody. No movement entry is written.
bool changeExecutor(int rowKey, const QString &name, const QDate &date);

// Exchanges the executor of row rowKey with its neighbour above (up) or below: the rows
// keep their keys (and acquaintance dates) and exchange executor, department and date,
// all in one transaction that is rolled back on any failure. Returns the key of the row
// now holding the moved executor, or 0 when there is no neighbour (nothing written).
int moveExecutor(int idReg, int rowKey, bool up);

// "FIO (department)" of the responsible executor (the first row); empty when none.
QString responsibleExecutor(int idReg);

} // namespace registration
