#pragma once
// A query parameter a list sets before it runs: the parameter's name and value.
#include <QList>
#include <QString>
#include <QVariant>

struct QueryParameter {
    QString name;
    QVariant value;
};

using QueryParameters = QList<QueryParameter>;
