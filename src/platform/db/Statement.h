#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace db {

class Connection;

// A statement prepared once and run many times, with ":NAME" parameters bound by position:
// for work that runs the same statement for many rows. It is prepared on its first run; the
// rows of a query are read through the QSqlQuery that run returns, until the next run.
// It must not outlive its connection's open.
class Statement {
public:
    Statement(Connection& connection, const QString& sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the values in the order of the parameters and runs. Throws DbError.
    QSqlQuery& run(const QVariantList& params = {});
    QString text() const { return m_text; }

private:
    Connection& m_connection;
    QString m_text;   // as the server receives it
    int m_params = 0; // markers in the text
    QSqlQuery m_query;
    bool m_prepared = false;
};

} // namespace db
