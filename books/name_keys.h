#pragma once
// Keys of book entries by the names shown in drop-downs.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::data {
class Dataset;
}

namespace books {

// The values of one column of a book's shared dataset, every row (the dataset is opened
// and read to its end when needed): what a drop-down offers. Empty without a dataset.
QStringList columnValues(kv::data::Dataset *book, const QString &column);

// The key of the entry of a book table whose name column holds name, read by a keyed
// query (not from a book dataset that a row limit or a filter may have cut short): a
// whole-name match first, and only when there is none the first name beginning with
// it. An empty (or blank) name matches nothing. A null QVariant when nothing matches.
QVariant keyByName(const QString &table, const QString &nameColumn, const QString &name);
// The key of the first entry (lowest key) whose name column equals name exactly; a null
// QVariant when none does, and for an empty or blank name. Read by a keyed query, not from a capped or filtered dataset.
QVariant keyByExactName(const QString &table, const QString &nameColumn, const QString &name);
// The name column of the entry with that key; empty when there is none.
QString nameByKey(const QString &table, const QString &nameColumn, const QVariant &key);

} // namespace books
