#pragma once
// A query parameter a list sets before it runs: the parameter's name and value.
#include <QList>
#include <QString>
#include <QVariant>

struct TParam_Query {
    QString Naim;
    QVariant Value;
};

using TParamQueryList = QList<TParam_Query>;
