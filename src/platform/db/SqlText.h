#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace db {

// A statement with its ":NAME" parameters replaced by positional markers.
struct ParsedStatement {
    QString text;       // with '?' in place of each parameter
    QStringList params; // names in order of appearance; a repeated name appears again
};

// Finds ":NAME" parameters outside quoted text and brackets.
ParsedStatement parseParameters(const QString& sql);

// Rewrites ODBC escapes {ts '...'}, {d '...'} and {t '...'} into plain quoted literals,
// as an ODBC driver does before the server sees the text.
QString stripOdbcDateEscapes(const QString& sql);

// Gives the named columns of the tables a statement names (keys upper-case) the collation
// where they are compared or ordered: in WHERE, ON, HAVING, GROUP BY and ORDER BY, also in
// subqueries and function arguments, but not in select lists or assignments. A column that has a
// COLLATE of its own keeps it; quoted text, quoted names and parameters are left alone.
QString collateColumns(const QString& sql, const QHash<QString, QStringList>& columnsByTable,
                       const QString& collation);

} // namespace db
