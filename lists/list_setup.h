#pragma once
// What every list window does when it is made: its name, caption, layout section and
// shared dataset, and then the end of its creation.
#include "core/data_catalogue.h"

#include <QString>

class ListWindow;

// Positions the data module's dSet_nav on the list's row and returns the row's NAME
// (empty when the row is missing; the navigator then reports what it misses).
QString locateSetNav(int setNavId);

void initListWindow(ListWindow *w, const QString &objectName, const QString &caption, const QString &section,
                    kv::data::Dataset *kv::data::DataCatalogue::*dataset);
