/*
 * Wraps a QSqlQuery whose SQL is translated for the connection's dialect and scanned for
 * parameters once, in the constructor, then prepared on the first run and reused. Each run reports
 * the text to the connection's observer, finishes the previous result, binds the values by
 * position through the dialect and executes. Failures throw DbError with the most specific error
 * text available.
 */
#include "platform/db/Statement.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"

#include <QSqlError>

namespace db {

namespace {

QString errorText(const QSqlError& e) {
    // Prefers the database's own text, then the driver's, then the combined text.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

} // namespace

Statement::Statement(Connection& connection, const QString& sql) : m_connection(connection) {
    const ParsedStatement st = parseParameters(connection.dialect().translate(sql));
    m_text = st.text;
    m_params = int(st.params.size());
}

QSqlQuery& Statement::run(const QVariantList& params) {
    if (m_connection.statementObserver) m_connection.statementObserver(m_text);
    if (!m_prepared) {
        m_query = QSqlQuery(m_connection.database());
        // Forward-only lets the driver drop rows it has already returned instead of caching them.
        m_query.setForwardOnly(true);
        if (!m_query.prepare(m_text)) throw DbError(errorText(m_query.lastError()), m_text);
        m_prepared = true;
    }
    // Releases the previous run's result before new values are bound.
    m_query.finish();
    const Dialect& dialect = m_connection.dialect();
    for (int i = 0; i < m_params; ++i)
        m_query.bindValue(i, dialect.toServer(i < params.size() ? params[i] : QVariant()));
    if (!m_query.exec()) throw DbError(errorText(m_query.lastError()), m_text);
    return m_query;
}

} // namespace db
