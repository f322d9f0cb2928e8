#pragma once
// What a grid column holds, read from its field: internal keys, counts, byte sizes.
#include "dataset/field.h"

#include <QString>

namespace kv::widgets {

// An internal key (ID, ID_REG, ISPOLN_ID): of no use to a clerk, hidden until asked for.
bool isKeyField(const data::Field &f);
// A count of things (sheets, copies, rows of a group): its footer sums it.
bool isCountField(const data::Field &f);
// A size in bytes (FILE_SIZE): shown in КБ and МБ.
bool isByteSizeField(const data::Field &f);
// "512 байт", "1,5 КБ", "12,3 МБ", "1,02 ГБ".
QString formatByteSize(qint64 bytes);

} // namespace kv::widgets
