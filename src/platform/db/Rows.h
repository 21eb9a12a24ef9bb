#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace db {

class Connection;
class SqliteCursor;

// The rows of one statement with ":NAME" parameters bound by position, read forward. On
// SQLite they are read with its own calls and the statement stays prepared with the
// connection, so that a job running it once per declaration parses it once; elsewhere
// through the driver's query. Values are what the driver would give. The statement ends
// (and holds no read open) when the object goes.
class Rows {
public:
    // Runs the statement. Throws DbError.
    Rows(Connection& connection, const QString& sql, const QVariantList& params = {});
    ~Rows();
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // Steps to the next row; false past the last one. Throws DbError.
    bool next();
    QVariant value(int column) const;
    // The first column of that name, case aside; -1 when there is none.
    int indexOf(const QString& column) const;

private:
    Connection& m_connection;
    std::unique_ptr<SqliteCursor> m_cursor;
    QSqlQuery m_query;
    mutable QStringList m_names;
};

} // namespace db
