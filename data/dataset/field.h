#pragma once
// A field of a dataset: its name, type, how it is shown, and where a lookup or
// computed value comes from.
#include <QString>
#include <QVariant>
#include <functional>

namespace kv::data {

class Dataset;

// Field types by the names the navigator's settings use for them.
enum class FieldType {
    ftUnknown,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBCD,     // fixed point with decimals (money)
    ftFloat,
    ftDate,
    ftDateTime,
    ftTime,
    ftString,
    ftMemo,    // text blob
    ftBlob,    // binary blob
    ftBoolean,
};

QString fieldTypeName(FieldType t); // "ftInteger" ...
bool isNumericType(FieldType t);
bool isDateType(FieldType t);

struct Field {
    enum class Kind { Data, Lookup, Calculated };

    QString name; // upper case for data fields, as the server names them
    FieldType type = FieldType::ftUnknown;
    Kind kind = Kind::Data;
    int size = 0;  // characters for text
    int scale = 0; // digits after the point for ftBCD
    QString displayLabel;
    int displayWidth = 0;
    bool visible = true;
    QString displayFormat; // "dd.mm.yyyy", "#,##0.00", "d MMMM yyyy 'г.'"
    QString editFormat;    // "0.00" for money

    // Lookup: the value of lookupResultField in lookupDataset on the row whose
    // lookupKeyField equals this dataset's keyField.
    Dataset *lookupDataset = nullptr;
    QString keyField, lookupKeyField, lookupResultField;
    // Computed: a function of the dataset and the row (storage index).
    std::function<QVariant(const Dataset &, int row)> compute;

    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
    // The value as the grid shows it.
    QString displayText(const QVariant &v) const;
};

} // namespace kv::data
