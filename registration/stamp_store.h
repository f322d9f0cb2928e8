#pragma once
// The stamps put on a document (MARK): adding kinds from the stamps book with their
// value as the book has it now, changing a quantity, deleting, and the total cost, all
// in exact money units (core/money.h).
#include <QList>
#include <QString>

namespace registration {

// Texts of the stamp writes.
inline const QString kStampsAddFailed = QStringLiteral("Ошибка, ошибка добавления марок!!! Обратитесь к администратору!!!");
inline const QString kStampsDeleteFailed = QStringLiteral("Ошибка, ошибка удаления марок!!! Обратитесь к администратору!!!");
inline const QString kStampQuantityFailed =
    QStringLiteral("Ошибка редактирования количества марок!!! Обратитесь к администратору!!!");

// The most stamps of one kind a row holds (MARK.KOL is a small integer).
inline constexpr int kMaxStampQuantity = 32767;

// Adds one row per stamp kind (SP_MARK keys, in the order given) to the document idReg:
// quantity 1 and the kind's value copied from the book. One transaction; a kind that is
// no longer in the book is left out.
void addStamps(int idReg, const QList<int> &kinds);

// Deletes the stamp rows with these keys, in one transaction.
void deleteStamps(const QList<int> &rowKeys);

// The number of stamps typed as text: a whole number from 1 to kMaxStampQuantity;
// raises the conversion error otherwise. Checked before anything is written.
int stampQuantity(const QString &text);

// Sets the quantity of one stamp row (already checked by stampQuantity).
void setStampQuantity(int rowKey, int quantity);

// The stamp cost of the document: the sum over its rows of quantity × value, in units of
// 1/10,000 (a row without a quantity counts once, as in the lists' "Сумма марок").
qint64 stampsTotal(int idReg);

} // namespace registration
