#pragma once
// The fixed values a reference book is bound to; its window, the main window and every
// picker of the book use the same ones.
#include "core/data_catalogue.h"

#include <QString>

struct BookDescriptor {
    QString caption;
    int setNavId;       // the book's row in SET_NAV
    QString navKey;     // navigator key: the key number and one backslash
    QString submenu;    // navigator submenu name
    QString dataSource; // data-source name of the shared dataset
    kv::data::Dataset *kv::data::DataCatalogue::*dataset;
    QString section;     // layout section of setup.ini
    QString alreadyOpen; // warning when the book is asked for while its window exists
};

namespace books {
extern const BookDescriptor documentKinds, correspondenceKinds, positions, employees, addressees, departments,
    nomenclatureNumbers, caseFiles, marks;
}
