#pragma once

#include "platform/db/FieldDef.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace db {

class Connection;
class Dataset;
class Command;

enum class Backend { Sqlite, SqlServer };

// Text columns by table name.
using TextColumns = QHash<QString, QStringList>;

// Column of a table to create; the type is written as SQL Server spells it
// ("int", "varchar(24)", "numeric(18,2)", "datetime", "bit", "bigint").
struct ColumnDef {
    QString name;
    QString type;
    bool identity = false;
};

struct ForeignKeyDef {
    QString name;
    QString column;
    QString refTable;
    QString refColumn;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns; // the identity column is the primary key
    QList<ForeignKeyDef> foreignKeys;
    QString identityColumn() const;
};

// What differs between the two servers sits here: statement text translation, value
// forms, identity read-back, and the catalogue look-ups and changes of the schema routines.
// The catalogue routines run their look-ups on the given query and their changes on
// the given command, and leave the query closed.
class Dialect {
public:
    virtual ~Dialect() = default;
    virtual Backend backend() const = 0;

    // The statement as this server takes it. SQL Server takes it as written. SQLite gets the
    // ODBC date escapes as plain literals and, where the dialect has a text collation, the
    // collated columns of the tables a statement names compared and ordered by it: in WHERE,
    // ON, HAVING, GROUP BY and ORDER BY, not in select lists or assignments.
    virtual QString translate(const QString& sql) const = 0;
    // The collation text columns compare by, as the site's SQL Server compares them (Turkish,
    // without regard to case, blanks at the end ignored by "="); empty where the server's own
    // collation does it (SQL Server) or the connection has none.
    virtual QString textCollation() const { return {}; }
    virtual QVariant toServer(const QVariant& value) const = 0;
    virtual QString identityQuery() const = 0;
    virtual QString dateTimeLiteral(const QDateTime& dt) const = 0;
    // An expression for the whole days from the day of date-time expression `from` to that of
    // `to` (day boundaries crossed; the time of day does not count).
    virtual QString daysBetween(const QString& from, const QString& to) const = 0;
    // An expression for the text expression without the blanks at its two ends.
    virtual QString trimmed(const QString& text) const = 0;
    // The text expressions joined; null when any of them is null.
    virtual QString concat(const QStringList& texts) const = 0;
    // An expression for a whole number as decimal digits, at least `width` of them (zeros in
    // front); null for null.
    virtual QString digits(const QString& number, int width = 1) const = 0;
    // A text literal that reaches the server with every character it holds.
    virtual QString textLiteral(const QString& text) const = 0;

    virtual bool tableExists(Dataset& query, const QString& table) const = 0;
    virtual void createTable(Command& cmd, const TableDef& table) const = 0;
    virtual void addColumn(Dataset& query, Command& cmd, const QString& table, const QString& column,
                           const QString& type, const QString& nullClause) const = 0;
    virtual void addColumnWithValues(Dataset& query, Command& cmd, const QString& table, const QString& column,
                                     const QString& type, const QString& nullClause,
                                     const QString& defaultValue) const = 0;
    virtual void widenTextColumn(Dataset& query, Command& cmd, const QString& table, const QString& column,
                                 quint16 oldWidth, quint16 newWidth, const QString& nullClause) const = 0;
    // Gives the table's text columns the dialect's text collation, keys, rows and numbering
    // intact; nothing when they have it (or another), the table is missing or the dialect has
    // none. On SQLite the table is rebuilt in one transaction: a fault leaves it as it was.
    virtual void collateTextColumns(Dataset& query, Command& cmd, const QString& table) const = 0;
    // A plain (not unique) index, created only when none of that name exists on the table.
    virtual void createIndex(Dataset& query, Command& cmd, const QString& table, const QString& index,
                             const QStringList& columns) const = 0;

    // collatedColumns: see Connection::setCollatedTextColumns; SQLite only, with a collation.
    static std::unique_ptr<Dialect> create(Backend backend, const QString& textCollation = {},
                                           const TextColumns& collatedColumns = {});
};

// The statements that SQL Server receives, exactly as they are sent.
namespace sqlserver {
QString tableExistsSql(const QString& table);
QString tableIdSql(const QString& table);
QString addColumnSql(const QString& table, const QString& tableId, const QString& column, const QString& type,
                     const QString& nullClause);
QString addColumnWithValuesSql(const QString& table, const QString& tableId, const QString& column,
                               const QString& type, const QString& nullClause, const QString& defaultValue);
QString columnWidthTestSql(const QString& column, const QString& tableId, quint16 oldWidth);
QString widenColumnSql(const QString& table, const QString& tableId, const QString& column, quint16 oldWidth,
                       quint16 newWidth, const QString& nullClause);
QString createTableSql(const TableDef& table);
QString foreignKeySql(const QString& table, const ForeignKeyDef& fk);
QString createIndexSql(const QString& table, const QString& index, const QStringList& columns);
} // namespace sqlserver

// Storage form of date-times in SQLite: ISO-8601 text that sorts and compares as time does.
QString sqliteDateTimeText(const QDateTime& dt);
// Parses the text forms a date-time may come back as; invalid when it is none of them.
QDateTime parseDateTimeText(const QString& text);

} // namespace db
