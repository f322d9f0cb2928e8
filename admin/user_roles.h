#pragma once
// The database side of the users window: the roles the database defines, which a user
// may hold, and the employee a user is linked to. Names go into GRANT and REVOKE as
// quoted identifiers, values as statement parameters.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::data {
class DataModule;
}

namespace kv::admin {

// The roles the database defines (RDB$ROLES without the system's own), by name:
// "ADMIN", "RESOL", "SECRETAR", "USER" in a database the program made.
QStringList databaseRoles(kv::data::DataModule &dm);
// A name as a quoted identifier: "NAME" with inner quotes doubled.
QString quotedIdentifier(const QString &name);

// The roles granted to user, in the order of databaseRoles().
QStringList grantedRoles(kv::data::DataModule &dm, const QString &user);
// GRANT or REVOKE one of databaseRoles(); any other role is refused (Error).
void setRoleGranted(kv::data::DataModule &dm, const QString &user, const QString &role, bool granted);

// The employee (SP_ISPOLN.ID) linked to user, invalid when none.
QVariant linkedEmployee(kv::data::DataModule &dm, const QString &user);
// The full name (FIO) of the employee linked to user, empty when none.
QString linkedEmployeeName(kv::data::DataModule &dm, const QString &user);
// Links the employee to user through SET_USER_ISPOLN (the administrator's). Refused
// (Error, with the reason in Russian) when another employee is already linked to that
// user or the employee to another user: one login, one employee. The server is asked,
// not a list on screen, and checks it again.
void linkEmployee(kv::data::DataModule &dm, const QString &user, qint64 employeeId);
// Unlinks the employee linked to user, found by his key.
void unlinkEmployee(kv::data::DataModule &dm, const QString &user);

} // namespace kv::admin
