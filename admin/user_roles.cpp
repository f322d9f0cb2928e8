#include "user_roles.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace kv::admin {

QStringList databaseRoles(DataModule &dm)
{
    UnitOfWork uow(dm);
    Statement s(dm.db, QStringLiteral("SELECT TRIM(RDB$ROLE_NAME) FROM RDB$ROLES "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$ROLE_NAME"));
    uow.exec(s);
    QStringList roles;
    while (s.fetch())
        roles << s.value(0).toString();
    uow.commit();
    return roles;
}

QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList grantedRoles(DataModule &dm, const QString &user)
{
    UnitOfWork uow(dm);
    Statement s(dm.db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES "
                                      "WHERE RDB$PRIVILEGE = 'M' AND RDB$USER_TYPE = 8 AND RDB$USER = :U"));
    s.setParam(QStringLiteral("U"), user);
    uow.exec(s);
    QStringList found;
    while (s.fetch())
        found << s.value(0).toString();
    uow.commit();
    QStringList ordered;
    for (const QString &r : databaseRoles(dm))
        if (found.contains(r))
            ordered << r;
    return ordered;
}

void setRoleGranted(DataModule &dm, const QString &user, const QString &role, bool granted)
{
    if (!databaseRoles(dm).contains(role))
        throw kv::fb::Error::client(QStringLiteral("Неизвестная роль: ") + role);
    if (user.trimmed().isEmpty())
        throw kv::fb::Error::client(QStringLiteral("Не указан пользователь"));
    const QString sql = granted ? QStringLiteral("GRANT %1 TO %2") : QStringLiteral("REVOKE %1 FROM %2");
    UnitOfWork uow(dm);
    Statement s(dm.db, sql.arg(quotedIdentifier(role), quotedIdentifier(user)), Statement::Params::Raw);
    uow.exec(s);
    uow.commit();
}

QVariant linkedEmployee(DataModule &dm, const QString &user)
{
    UnitOfWork uow(dm);
    Statement s(dm.db, QStringLiteral("SELECT ID FROM SP_ISPOLN WHERE UPPER(USER_NAME) = UPPER(:U)"));
    s.setParam(QStringLiteral("U"), user);
    uow.exec(s);
    QVariant id;
    if (s.fetch())
        id = s.value(0);
    uow.commit();
    return id;
}

QString linkedEmployeeName(DataModule &dm, const QString &user)
{
    UnitOfWork uow(dm);
    Statement s(dm.db, QStringLiteral("SELECT FIRST 1 FIO FROM SP_ISPOLN WHERE UPPER(USER_NAME) = UPPER(:U) ORDER BY ID"));
    s.setParam(QStringLiteral("U"), user);
    uow.exec(s);
    QString name;
    if (s.fetch())
        name = s.value(0).toString();
    uow.commit();
    return name;
}

void linkEmployee(DataModule &dm, const QString &user, qint64 employeeId)
{
    const QVariant current = linkedEmployee(dm, user);
    if (current.isValid() && current.toLongLong() != employeeId)
        throw kv::fb::Error::client(QStringLiteral("Пользователь ") + user +
                                    QStringLiteral(" уже связан с другим сотрудником"));
    {
        UnitOfWork uow(dm);
        Statement s(dm.db, QStringLiteral("SELECT TRIM(USER_NAME) FROM SP_ISPOLN WHERE ID = :ID"));
        s.setParam(QStringLiteral("ID"), employeeId);
        uow.exec(s);
        const QString linked = s.fetch() ? s.value(0).toString() : QString();
        s.close();
        uow.commit();
        if (!linked.isEmpty() && linked.compare(user, Qt::CaseInsensitive) != 0)
            throw kv::fb::Error::client(QStringLiteral("Сотрудник уже связан с пользователем БД ") + linked +
                                        QStringLiteral(". Сначала удалите ту связь."));
    }
    UnitOfWork uow(dm);
    Statement s(dm.db, QStringLiteral("EXECUTE PROCEDURE SET_USER_ISPOLN(:ID, :U)"));
    s.setParam(QStringLiteral("U"), user);
    s.setParam(QStringLiteral("ID"), employeeId);
    uow.exec(s);
    uow.commit();
}

void unlinkEmployee(DataModule &dm, const QString &user)
{
    const QVariant id = linkedEmployee(dm, user);
    if (!id.isValid())
        return;
    UnitOfWork uow(dm);
    Statement s(dm.db, QStringLiteral("EXECUTE PROCEDURE SET_USER_ISPOLN(:ID, NULL)"));
    s.setParam(QStringLiteral("ID"), id);
    uow.exec(s);
    uow.commit();
}

} // namespace kv::admin
