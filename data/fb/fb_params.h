#pragma once
// Named parameters (:NAME) in SQL text.
#include <QString>
#include <QStringList>

namespace kv::fb {

struct ParsedSql {
    QString sql;        // the text with every :NAME replaced by ?
    QStringList names;  // the name of each ? in order, upper-cased
};

// Finds :NAME parameters, skipping quoted literals ('..', q'{..}'), quoted
// identifiers ("..") and comments (-- .., /* .. */). Names are matched without
// regard to case; one name may occur several times.
ParsedSql parseNamedParams(const QString &sql);

} // namespace kv::fb
