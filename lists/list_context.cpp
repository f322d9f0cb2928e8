#include "list_context.h"

const QueryParameters &ListContext::parameters(ParameterSet set) const
{
    static const QueryParameters none;
    const QueryParameters *p = parameterSets[static_cast<int>(set)];
    return p ? *p : none;
}

ListContext &listContext()
{
    static ListContext context;
    return context;
}
