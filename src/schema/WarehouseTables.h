#pragma once

#include "platform/db/Dialect.h"

#include <QList>

namespace schema {

// Characters of a firm name (FIRMA, TASIYICIFIRMA, ANTREPOSAHIBI): the names of the customs
// product's firm register are taken over whole. Older registers held 60; start-up widens them.
constexpr int kFirmaAdiGenisligi = 150;

// The six warehouse tables in creation order, parents before children.
const QList<db::TableDef>& warehouseTables();

// The indexes the warehouse tables are searched by: registration number (duplicate check,
// bulk import status), file number (numbering), and every child table by its parent. None is
// unique: older registers may hold repeated numbers.
struct IndexDef {
    QString table;
    QString name;
    QStringList columns;
};
const QList<IndexDef>& warehouseIndexes();

} // namespace schema
