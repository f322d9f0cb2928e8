// Program tables: parameters, navigator defaults, the role menu, help texts, and
// two tables that are declared but used by no window.
#include "data_catalogue.h"
#include "data_module.h"

namespace kv::data {

namespace {
// "col = new value" only where the row's value changed, so a post writes only the
// columns the user touched and leaves the others as the server holds them.
QString setIfChanged(const QList<QPair<QString, QString>> &columns)
{
    QStringList sets;
    for (const auto &[c, type] : columns) {
        const QString value = "CAST(:" + c + " AS " + type + ")";
        sets.append(c + " = IIF(" + value + " IS DISTINCT FROM CAST(:OLD_" + c + " AS " + type + "), " + value +
                    ", " + c + ")");
    }
    return sets.join(", ");
}
} // namespace

void DataCatalogue::createProgram()
{
    dParams = make("dParams", "SELECT ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING FROM PARAMS "
                              "WHERE SHOWING = 1 ORDER BY ID");
    writes(dParams, {},
           "UPDATE PARAMS SET " +
               setIfChanged({{"NAME", "VARCHAR(22)"},
                             {"DESCRIPTION", "VARCHAR(100)"},
                             {"VALUE_PARAM", "VARCHAR(120)"},
                             {"EDITED", "SMALLINT"},
                             {"SHOWING", "SMALLINT"}}) +
               " WHERE ID = :OLD_ID",
           {});
    dParams->setAllowedChanges(false, true, false);
    dParams->setFetchAll(false);
    declare(dParams, {"ID", "NAME", "DESCRIPTION", "VALUE_PARAM", "EDITED", "SHOWING"},
            {{"NAME", "Параметр"}, {"VALUE_PARAM", "Значение параметра"}});
    dParams
        ->addCalcField("Status_Edit", FieldType::ftString, 15,
                       [](const Dataset &ds, int row) -> QVariant {
                           const QVariant e = ds.storedValue(row, ds.fieldIndex(QStringLiteral("EDITED")));
                           return e.isValid() && !e.isNull() && e.toInt() == 1 ? QStringLiteral("редактируемый")
                                                                               : QStringLiteral("не изменяемый");
                       })
        .displayLabel = QStringLiteral("Статус");

    dSet_nav = make("dSet_nav", "SELECT ID, NAME, NASTR_GRID, QUERY, GR FROM SET_NAV ORDER BY ID");
    writes(dSet_nav, {},
           "UPDATE SET_NAV SET NAME = :NAME, NASTR_GRID = :NASTR_GRID, QUERY = :QUERY, GR = :GR WHERE ID = :OLD_ID",
           {});
    dSet_nav->setAllowedChanges(false, true, false);
    dSet_nav->setAutoCommit(false);
    dSet_nav->setFetchAll(false);
    declare(dSet_nav, {"ID", "NAME", "NASTR_GRID", "QUERY", "GR"},
            {{"NAME", "Источник"}, {"NASTR_GRID", "Условия"}, {"QUERY", "Запрос"}, {"GR", "Свойства полей"}});

    // ROLE is a reserved word.
    dMenu = make("dMenu", "SELECT ID, ID_PARENT, IMAGE_INDEX, NAIM, \"ROLE\" FROM MENU WHERE \"ROLE\" = :V_ROLE ORDER BY ID");
    dMenu->setFetchAll(false);
    declare(dMenu, {"ID", "ID_PARENT", "IMAGE_INDEX", "NAIM", "ROLE"}, {{"NAIM", "Пункт меню"}, {"ROLE", "Роль"}});

    dHelp = make("dHelp", "SELECT ID, TEXT FROM \"HELP\" ORDER BY ID");
    dHelp->setAllowedChanges(false, false, false);
    dHelp->setFetchAll(false);
    declare(dHelp, {"ID", "TEXT"}, {{"TEXT", "Текст справки"}});

    ds_ArxivBD = make("ds_ArxivBD", "SELECT ID, GOD, PATH FROM ARXIVBD ORDER BY ID");
    declare(ds_ArxivBD, {"ID", "GOD", "PATH"}, {{"GOD", "Год"}, {"PATH", "Путь"}});
    dsDefineBD = make("dsDefineBD", "SELECT ID, NAMEBD, NAIM, NAMETAG, PATH, INDX, PACK, EMPTY FROM DEFINEBD ORDER BY ID");
    declare(dsDefineBD, {"ID", "NAMEBD", "NAIM", "NAMETAG", "PATH", "INDX", "PACK", "EMPTY"},
            {{"NAMEBD", "Имя БД"},
             {"NAMETAG", "Метка"},
             {"PATH", "Путь"},
             {"INDX", "Индексы"},
             {"PACK", "Упаковка"},
             {"EMPTY", "Пустая"}});
}

} // namespace kv::data
