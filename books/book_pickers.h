#pragma once
// The navigator's value pickers of the reference books.
#include "navigator/param_query.h"

class TNav_List;

namespace books {

// Puts the pickers of the books into their positions (0 employees, 1 correspondence
// kinds, 2 document kinds, 3 addressees, 6 positions, 7 departments) and makes the list
// and the query parameters the ones every book opened to choose from is given.
void installBookPickers(TNav_List &list, const TParamQueryList *paramQuery);

} // namespace books
