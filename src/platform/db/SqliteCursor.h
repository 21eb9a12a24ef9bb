#pragma once

#include "platform/db/FieldDef.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class RowStore;

// Where a field's value comes from in a result row.
struct ColumnRead {
    int field;
    int column;
    FieldType type;
};

// Prepared statements of one SQLite connection kept by their text between cursors, so that a
// statement run row after row (reading back each posted row) is parsed once. The owner
// clears it before the connection closes.
class SqliteStatementCache {
public:
    SqliteStatementCache() = default;
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;
    void clear();

private:
    friend class SqliteCursor;
    sqlite3_stmt* take(const QString& text);                 // null when none is free
    void give(const QString& text, sqlite3_stmt* statement); // reset, kept or finalized
    QHash<QString, sqlite3_stmt*> m_free;
};

// A statement run on the SQLite connection that Qt's QSQLITE driver holds, its rows read
// with SQLite's own calls straight into a RowStore, so that no QVariant is made per value.
// Values are bound, and columns named, as that driver does it; what the driver would
// return as a QVariant is what the store ends up holding.
class SqliteCursor {
public:
    // Whether this program's SQLite library is the one Qt's SQLite driver runs on: only then
    // may a handle of the driver be used with it. False where the program is built without it.
    static bool sharesDriverLibrary();
    // The rowid the connection's last insert gave (0: none yet).
    static qint64 lastInsertRowid(sqlite3* db);

    // The text has '?' markers, one per value. Throws DbError with the server's message.
    // With a cache, the statement is taken from it and given back when the cursor ends.
    SqliteCursor(sqlite3* db, const QString& text, const QVariantList& values,
                 SqliteStatementCache* cache = nullptr);
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    // The result's columns, named as the driver names them.
    QStringList columnNames() const;
    // Their types as the driver gives them: by the declared type, else by the value of the
    // first row when the cursor stands on it (firstRow), else unknown.
    QList<QMetaType> driverColumnTypes(bool firstRow) const;
    // Steps to the next row; false past the last one. Throws DbError when the step fails.
    bool next();
    // A column of the current row as the driver gives it.
    QVariant value(int column) const { return driverValue(column); }
    // Steps past the last row; the rows the statement changed, as the driver counts them.
    int runToEnd();
    // Appends the current row to the store.
    void readRow(RowStore& store, const QVector<ColumnRead>& reads) const;

private:
    [[noreturn]] void fail(int code) const;
    QVariant driverValue(int column) const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_text;
    SqliteStatementCache* m_cache = nullptr;
};

} // namespace db
