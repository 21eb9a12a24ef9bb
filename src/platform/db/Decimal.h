#pragma once

#include "platform/db/FieldDef.h"

#include <QString>
#include <QVariant>

namespace db {

// A decimal column is numeric(18,2): two places after the point, at most sixteen digits
// before it. Every number written to one passes here, whoever wrote it: a typed field, a
// declaration fetched from the customs database or a web service, the bulk import.

// Whether the number fits, rounded to two places: finite and less than 10^16 either way.
bool decimalFits(double value);

// The value as the column takes it, rounded to two places; null stays null. A value that is
// no number, or does not fit, is refused with a DbError naming the field.
QVariant decimalValue(const FieldDef& field, const QVariant& value);

} // namespace db
