#pragma once

#include "platform/db/Dialect.h"

#include <QList>

namespace schema {

// Characters of a firm name (FIRMA, TASIYICIFIRMA, ANTREPOSAHIBI): the names of the customs
// product's firm register are taken over whole. Older registers held 60; start-up widens them.
constexpr int kFirmaAdiGenisligi = 150;

// The six warehouse tables in creation order, parents before children.
const QList<db::TableDef>& warehouseTables();

// The program's history of the changes to the warehouse tables, ANT_DEGISIKLIK: one row per
// operation and transaction, the rows written with their changed columns' values in one text,
// each chained to the row before by its hash. On SQL Server also ANT_DEGISIKLIKZINCIR, the
// head of that chain in a row of its own (SQLite keeps its tail in the table's sequence).
// Names and commands are kept in national characters on SQL Server and the values in ASCII,
// so that each row reads back exactly as it was hashed.
QList<db::TableDef> historyTables(db::Backend backend);

// The indexes the warehouse tables are searched by: registration number (duplicate check,
// bulk import status), file number (numbering), and every child table by its parent. None is
// unique: older registers may hold repeated numbers. The history is searched by operation and
// by time.
struct IndexDef {
    QString table;
    QString name;
    QStringList columns;
};
const QList<IndexDef>& warehouseIndexes();

} // namespace schema
