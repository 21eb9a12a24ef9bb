/*
 * Checks and rounds each number bound for a numeric(18,2) column. decimalFits rounds to two places
 * and tests the result against 10^16. decimalValue turns a field's value into that rounded double,
 * or throws a DbError naming the field.
 */
#include "platform/db/Decimal.h"

#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"

#include <cmath>

namespace db {

namespace {

constexpr double kDecimalLimit = 1e16; // 10^16: seventeen digits before the point

} // namespace

bool decimalFits(double value) {
    // a huge value times 100 is infinite, and so never fits
    const double rounded = std::round(value * 100.0) / 100.0;
    return std::isfinite(rounded) && std::abs(rounded) < kDecimalLimit;
}

QVariant decimalValue(const FieldDef& field, const QVariant& value) {
    if (isNullValue(value)) return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw DbError(QStringLiteral("%1 alanı için geçersiz sayı: %2").arg(field.name, value.toString()));
    if (!decimalFits(d))
        throw DbError(QStringLiteral("%1 alanı için sayı çok büyük: %2 (virgülden önce en fazla 16 basamak "
                                     "olabilir)")
                          .arg(field.name, QString::number(d, 'g', 17)));
    // This rounds exactly as decimalFits checked, so the stored value is the one that passed;
    // 12.3456 gives 1234.56, which rounds to 1235 and becomes 12.35.
    return std::round(d * 100.0) / 100.0;
}

} // namespace db
