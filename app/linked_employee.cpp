#include "linked_employee.h"

#include "core/data_module.h"
#include "core/query.h"
#include "dataset/dataset.h"

namespace kv::app {

LinkedEmployee linkedEmployee(kv::data::DataModule &dm)
{
    LinkedEmployee employee;
    kv::data::Query &sp = *dm.spGET_USER_ISPOLN;
    try {
        sp.setParam(QStringLiteral("P_USER_NAME"), dm.userName);
        sp.exec(); // commit retaining; a failure rolls back retaining
    } catch (const std::exception &) {
        return employee;
    }
    const QVariant id = sp.value(QStringLiteral("P_ID"));
    if (!id.isValid() || id.isNull() || id.toInt() <= 0)
        return employee;
    employee.id = id.toInt();
    employee.name = sp.value(QStringLiteral("P_FAM")).toString();

    kv::data::Dataset *book = dm.dsSp_Ispoln;
    if (!book)
        return employee;
    try {
        if (!book->isActive())
            book->open();
    } catch (const std::exception &) {
        return employee;
    }
    const int idField = book->fieldIndex(QStringLiteral("ID"));
    const int departmentField = book->fieldIndex(QStringLiteral("NAIM_PODRAZDELEN"));
    if (idField < 0 || departmentField < 0)
        return employee;
    // Scanned rather than located, so an open employees book keeps its row.
    for (int row = 0; row < book->recordCount(); ++row)
        if (book->value(row, idField).toInt() == employee.id) {
            employee.department = book->value(row, departmentField).toString().trimmed();
            break;
        }
    return employee;
}

} // namespace kv::app
