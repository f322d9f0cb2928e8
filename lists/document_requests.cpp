#include "document_requests.h"

DocumentRequests &DocumentRequests::instance()
{
    static DocumentRequests requests;
    return requests;
}

#include "dataset/dataset.h"
#include "list_window.h"
#include "navigator/query_navigator.h"

bool findInCardIndex(ListWindow *cardIndex, int id, int kind)
{
    QueryNavigator *nav = cardIndex ? cardIndex->m_navigator.data() : nullptr;
    if (!nav || id <= 0)
        return false;
    const int row = nav->propQuery().indexOfExpression(QStringLiteral("ID"));
    if (row < 0)
        return false;
    nav->conditionGrid()->setCondition(row, QStringLiteral("равно"), QString::number(id));
    nav->runQuery();
    kv::data::Dataset *ds = cardIndex->dataset();
    return ds && ds->isActive() && !ds->isEmpty() && ds->fieldValue(QStringLiteral("ID")).toInt() == id &&
           ds->fieldValue(QStringLiteral("HARDOC")).toInt() == kind;
}
