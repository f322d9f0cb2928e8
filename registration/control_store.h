#pragma once
// Control dates of incoming documents and their removal: the writes behind the card's
// control panels, the intermediate control dates window, the removal window and the
// control window. Every change is a unit of work of its own; the movement entries go
// through the movement writer.
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace registration {

using Warn = std::function<void(const QString &)>;

// Fixed movement states of control.
constexpr int kStateMainRemovalCancelled = 7;
constexpr int kStateIntermediateAdded = 12;
constexpr int kStateIntermediateRemovalCancelled = 13;
// The names of the removal states in SP_ST_DOC (a whole-name match first).
inline const QString kExecutedState = QStringLiteral("Исполнен");
inline const QString kExecutedIntermediateState = QStringLiteral("Исполнен (Промежуточный контроль)");

inline const QString kIncomingNotFound = QStringLiteral("Внимание! входящий документ не найден!");
inline const QString kAddFailed = QStringLiteral("Ошибка, ошибка добавления записи!!! Обратитесь к администратору!!!");
inline const QString kDeleteFailed = QStringLiteral("Ошибка, ошибка удаления записи!!! Обратитесь к администратору!!!");
inline const QString kCancelFailed =
    QStringLiteral("Ошибка, выполнения процедуры отмены снятия с контроля документа! Обратитесь к администратору!!!");
inline const QString kCancelMovementFailed = QStringLiteral(
    "Ошибка, ошибка добавления записи в сведения о движении документа!!! Обратитесь к администратору!!!");
inline const QString kRemovalFailed = QStringLiteral(
    "Ошибка, ошибка запуска хранимой процедуры снятия документа с контроля!!! Обратитесь к администратору!!!");
inline const QString kIntermediateRemovalFailed = QStringLiteral(
    "Ошибка, ошибка запуска хранимой процедуры снятия документа с доп. контроля!!! Обратитесь к администратору!!!");
inline const QString kStateNotFound = QStringLiteral("Внимание! Выбранное состояние документа не найдено!");
inline const QString kExecutorNotFound = QStringLiteral("Внимание! Выбранный исполнитель не найден!");

// One open control of a document (a row of SPISOK_KONTR_ISPOLN).
struct ControlRow {
    int document = 0;      // registration key
    QVariant incomingRow;  // VXOD.ID
    int kind = 0;          // 0 main, 1 intermediate
    QDate deadline;        // the control's date
    QVariant number;       // NDOC
    QDate documentDate;    // DAT_DOC
    QVariant responsible;  // the responsible executor's key
    QString responsibleName;
};

// The open control of the document: kind -1 any (main first), and for an intermediate
// one the control date when given. Read in the read transaction.
std::optional<ControlRow> findControlRow(int document, int kind = -1, const QDate &deadline = {});

// The movement state of a removal: "Исполнен" for the main control, "Исполнен
// (Промежуточный контроль)" for an intermediate one, a whole name first and only then
// the first name beginning with it. Null when the book has neither.
QVariant removalState(bool mainControl);

// What the removal window records.
struct Removal {
    ControlRow row;
    QDate date;          // date of execution (required)
    QString course;      // course of execution
    QString answer;      // key of the answering outgoing document, as typed
    QString caseNumber;  // its number in the nomenclature
    QString executor;    // who executed it; empty: the control's responsible executor
};

// Removes the row's control (SN_KONTROL or SN_DOP_KONTROL), commits, then writes the
// movement of the removal state in a unit of its own. Raises with the texts above; a
// failure of the movement leaves the document removed. The caller checks the date.
void removeFromControl(const Removal &r, const Warn &warn);

// Cancels the removal from main control (UN_SN_KONTROL) and writes movement 7
// (employee 0, today). True when the movement was written (the document is incoming).
bool cancelMainRemoval(int document);

enum class IntermediateCancel { NotRemoved, Cancelled, NoIncomingRow };
// Cancels the removal from the intermediate control row controlRow of the document
// (UN_SN_DOP_KONTROL with the row's date) and writes movement 13 (employee 0, today).
// A row that has no removal date is not removed: nothing is called or written.
IntermediateCancel cancelIntermediateRemoval(int document, int controlRow);

// Adds an intermediate control of the day to the document and, in the same unit, the
// movement 12 of employee with that day; without an incoming row the control is added,
// kIncomingNotFound is warned and no movement written. Raises kAddFailed.
void addIntermediateControl(int document, const QDate &day, const QVariant &employee, const Warn &warn);

// Deletes the intermediate control row. Raises kDeleteFailed.
void deleteIntermediateControl(int controlRow);

} // namespace registration
