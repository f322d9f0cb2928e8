#pragma once
// The navigator's value pickers of the reference books.
#include "navigator/query_parameters.h"

class ValuePickers;

namespace books {

// Puts the pickers of the books into their positions (0 employees, 1 correspondence
// kinds, 2 document kinds, 3 addressees, 4 postage stamps, 5 movement states, 6
// positions, 7 departments, 8 nomenclature of cases) and makes the list
// and the query parameters the ones every book opened to choose from is given.
void installBookPickers(ValuePickers &list, const QueryParameters *paramQuery);

} // namespace books
