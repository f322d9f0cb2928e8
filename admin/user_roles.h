#pragma once
// The database side of the users window: the four roles a user may hold and the
// employee a user is linked to. Names go into GRANT and REVOKE as quoted identifiers,
// values as statement parameters.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::data {
class DataModule;
}

namespace kv::admin {

// "ADMIN", "RESOL", "SECRETAR", "USER", in this order.
const QStringList &programRoles();
// A name as a quoted identifier: "NAME" with inner quotes doubled.
QString quotedIdentifier(const QString &name);

// The program roles granted to user, in the order of programRoles().
QStringList grantedRoles(kv::data::DataModule &dm, const QString &user);
// GRANT or REVOKE one of programRoles(); any other role is refused (Error).
void setRoleGranted(kv::data::DataModule &dm, const QString &user, const QString &role, bool granted);

// The employee (SP_ISPOLN.ID) linked to user, invalid when none.
QVariant linkedEmployee(kv::data::DataModule &dm, const QString &user);
// The full name (FIO) of the employee linked to user, empty when none.
QString linkedEmployeeName(kv::data::DataModule &dm, const QString &user);
// Links the employee to user. Refused (Error) when another employee is already linked
// to that user: the server is asked, not a list on screen.
void linkEmployee(kv::data::DataModule &dm, const QString &user, qint64 employeeId);
// Unlinks the employee linked to user, found by his key.
void unlinkEmployee(kv::data::DataModule &dm, const QString &user);

} // namespace kv::admin
