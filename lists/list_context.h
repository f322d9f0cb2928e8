#pragma once
// What the lists need of the main window beyond MainFrame: the parameter sets their
// navigators query with and the value pickers of the condition grid. The main window
// fills it when it is made and empties it when it goes.
#include "navigator/query_parameters.h"

#include <QPointer>

enum class ParameterSet { RowLimit = 0, WithEmployee = 1, WithAcquaintance = 2 };

struct ListContext {
    const QueryParameters *parameterSets[3] = {nullptr, nullptr, nullptr};
    QPointer<QObject> valuePickers;
    QPointer<QWidget> mainWindow;

    // The set, or an empty one while the main window is not there.
    const QueryParameters &parameters(ParameterSet set) const;
};

ListContext &listContext();
