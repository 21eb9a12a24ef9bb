/*
 * Walks a statement's result row by row. It uses the SQLite cursor when the connection supplies
 * one, and otherwise the QSqlQuery that Connection::run returns. Whether m_cursor is set decides
 * the path for the object's whole life; every member checks it first. Column names are read once,
 * on the first call to indexOf.
 */
#include "platform/db/Rows.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteCursor.h"

#include <QSqlError>
#include <QSqlRecord>

namespace db {

Rows::Rows(Connection& connection, const QString& sql, const QVariantList& params)
    : m_connection(connection), m_cursor(connection.runOnSqlite(sql, params)) {
    // Without a cursor, the statement runs through run.
    if (!m_cursor) m_query = connection.run(sql, params);
}

Rows::~Rows() = default;

bool Rows::next() {
    if (m_cursor) return m_cursor->next();
    if (m_query.next()) return true;
    // a fetch that broke off is an error, not the end
    if (m_query.lastError().isValid())
        throw m_connection.serverError(m_query.lastError(), m_query.lastQuery());
    return false;
}

QVariant Rows::value(int column) const {
    return m_cursor ? m_cursor->value(column) : m_query.value(column);
}

int Rows::indexOf(const QString& column) const {
    // Names are cached on first use. The look-up ignores case, and the first match wins.
    if (m_names.isEmpty()) {
        if (m_cursor) {
            m_names = m_cursor->columnNames();
        } else {
            const QSqlRecord r = m_query.record();
            for (int c = 0; c < r.count(); ++c)
                m_names << r.fieldName(c);
        }
    }
    for (qsizetype c = 0; c < m_names.size(); ++c)
        if (m_names[c].compare(column, Qt::CaseInsensitive) == 0) return int(c);
    return -1;
}

} // namespace db
