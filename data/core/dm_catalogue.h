#pragma once
// The shared datasets, queries and procedure wrappers of the data module, by the
// names the windows use.
#include "dataset/dataset.h"

#include <QString>

namespace kv::data {

class TDM;

class TDMCatalogue {
public:
    // Program tables
    Dataset *dParams = nullptr;

protected:
    // Creates every dataset with its statements, links and fields.
    void createCatalogue(TDM &dm);
};

} // namespace kv::data
