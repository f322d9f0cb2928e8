#pragma once
// Registers: the printed lists of incoming or outgoing documents of a day or a period,
// handed over with the documents. The selection fills dsPrint_Vxod or dsPrint_Isxod;
// after an incoming register has gone to a printer its documents are marked as
// printed (EDIT_REG_P_PRN), and for an executor's register the number his next
// register starts from is stored (PRN_POLUCH.PN_PRN).
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <stdexcept>

namespace kv::data {

class DataModule;
class Dataset;

enum class RegisterKind { Incoming = 0, Outgoing = 1 };

// An employee chosen for an incoming register.
struct RegisterExecutor {
    int id = 0;
    QString fio;
    QString department; // NAIM_PODRAZDELEN
    int startNumber = 0; // PRN_POLUCH.PN_PRN, 0 when none is stored
};

struct RegisterOptions {
    RegisterKind kind = RegisterKind::Incoming;
    bool range = false; // false: the one date `from`; true: from .. to, both included
    QDate from, to;
    QString executorName; // incoming only; empty: all mail
    bool reprint = false; // include documents already printed and mark nothing
};

// The select statement of a register and its parameter values.
struct RegisterStatement {
    QString sql;
    QVariantMap params;
};

// The rows of a register as they went to the report: what marking needs.
struct PrintedRegister {
    QList<int> keys; // REGISTR.ID of every row
    int highestNumber = 0; // the highest NDOC among them (0 with no rows)
    bool hasExecutor = false;
    int executorId = 0;
};

// A failed selection, mark or store, with the text the window shows.
class RegisterError : public std::runtime_error {
public:
    explicit RegisterError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

namespace registers {

// Texts of the register window.
inline const QString kOpenFailedText = QStringLiteral("Ошибка открытия базы!");
inline const QString kMarkFailedText =
    QStringLiteral("Ошибка, ошибка изменения записи!!! Обратитесь к администратору!!!");
inline const QString kStartNumberFailedText = QStringLiteral(
    "Ошибка, ошибка изменения номера последнего распечатанного документа на исполнителя!!! Обратитесь к "
    "администратору!!!");
// The program parameters naming the templates (values relative to the local data folder).
inline const QString kIncomingTemplateParam = QStringLiteral("Print_Vxod");
inline const QString kOutgoingTemplateParam = QStringLiteral("Print_Isxod");

// The employee whose full name (FIO) is `name` exactly, or else the first whose name begins
// with it; his department and stored start number. False when none matches.
bool findExecutor(DataModule &dm, const QString &name, RegisterExecutor &executor);

// The statement selecting a register (executor: the one found, or nullptr for all mail).
RegisterStatement statement(const RegisterOptions &options, const RegisterExecutor *executor);

// Runs the selection into dsPrint_Vxod or dsPrint_Isxod and returns that dataset, every
// row fetched. An executor named but not found gives an empty incoming register.
// Throws RegisterError(kOpenFailedText) on a date missing or any database error.
Dataset *select(DataModule &dm, const RegisterOptions &options, RegisterExecutor *executorOut = nullptr);

// The report's text objects: Memo14 ("на <date>" or " за период с <d1> по <d2>") and
// Memo13 ("(Выборочный на исполнителя: <FIO>, <department>)" or empty).
QString dateLine(const RegisterOptions &options);
QString executorLine(const RegisterExecutor *executor);

// The rows of an open register dataset, taken when its report is built.
PrintedRegister printedRows(const Dataset &ds, const RegisterExecutor *executor);

// After an incoming register has gone to a printer: marks every row printed and, for an
// executor's register, stores max(NDOC) + 1 as his start number (by his key: the row is
// updated, or added when he has none). One unit of work: a failure rolls back every mark
// and throws RegisterError with the text of the step that failed.
void markPrinted(DataModule &dm, const PrintedRegister &printed);

} // namespace registers
} // namespace kv::data
