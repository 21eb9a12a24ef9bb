#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"
#include "platform/db/SqlServerLogin.h"

#include <QHash>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;

namespace db {

class ChangeRecorder;
class Dataset;
class SqliteCursor;
class SqliteStatementCache;

// The server's message of an error, else the driver's.
QString errorText(const QSqlError& e);

// Splits an ADO-style "Key=Value;..." string. A value (in double quotes or not) may hold ';',
// '"' and '=': a ';' ends it only where a keyword and '=' follow.
QList<QPair<QString, QString>> parseAdoConnectionString(const QString& text);

// How long opening a SQL Server connection may take. The driver's login time-out bounds the
// TCP connect and the login; the whole bounds everything, the look-up of a named instance and
// a server that answers too slowly to ever time out included.
struct OpenLimits {
    int loginTimeoutSeconds = 15;
    int totalMs = 25000;
};

// SQLite's write-ahead log only on a local file system: a network file system does not
// give the shared memory it needs, and the file there gets the rollback journal.
bool localFileSystemType(const QByteArray& fileSystemType);
QByteArray fileSystemTypeOf(const QString& path);
// Replaces the file system look-up (tests); an empty function restores it.
using FileSystemTypeProbe = std::function<QByteArray(const QString& path)>;
void setFileSystemTypeProbe(FileSystemTypeProbe probe);
bool sqliteWalSafe(const QString& path);

// Another connection held the lock longer than the caller would wait.
class LockTimeout : public DbError {
public:
    using DbError::DbError;
};

// The one connection to the database, ADO-style: opened from a connection string,
// with begin / commit / roll back. Every statement of datasets and commands runs here.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens SQLite from the ADO-style connection string: its "Data Source" is the database
    // file, which must exist.
    void open(const QString& adoConnectionString);
    // Opens SQL Server through QODBC from the login's values (see SqlServerLogin). Throws
    // UnusableLoginValue for a value the driver cannot be given, DbError when the connection
    // fails or is not made within the limits; an attempt that overran is left to end on its
    // own, on a handle of its own.
    void openSqlServer(const SqlServerLogin& login, const OpenLimits& limits = {});
    // Opens a SQLite file, creating it when asked (tools and tests).
    void openSqliteFile(const QString& path, bool createIfMissing = false);
    // Opens any ODBC data source; the dialect is the one of the server behind it.
    void openOdbc(const QString& odbcConnectionString, Backend dialectBackend);
    void close();
    bool isOpen() const;

    // Columns of tables the program does not create (by table name) that its statements
    // compare or order as text: on SQLite they are given the collation that stands in for
    // the site's SQL Server one (see Dialect::translate). Kept across opens.
    void setCollatedTextColumns(const TextColumns& columns);
    // Whether SQLite compares text here as the site's SQL Server does (the connection has
    // the Turkish collation).
    bool hasTextCollation() const { return !m_dialect->textCollation().isEmpty(); }

    QString connectionString() const { return m_connectionString; }
    const Dialect& dialect() const;
    Backend backend() const { return dialect().backend(); }
    QSqlDatabase database() const;

    void beginTrans();
    // A transaction that holds the database's write lock from its start, so that reads made
    // in it cannot be overtaken by another writer, plus the named application lock where the
    // server has them. Waits at most timeoutMs for either; a wait that runs out throws
    // LockTimeout, any other failure DbError.
    void beginWriteTrans(const QString& lockName, int timeoutMs);
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return m_inTransaction; }
    // A dataset that posted or deleted rows in the open transaction; it is told how the
    // transaction ended, and on a rollback puts its rows back to the stored ones.
    void enlist(Dataset* dataset);
    // Takes the named lock for the rest of the open transaction (SQL Server's application
    // lock; nothing on SQLite, where a write takes the whole database's). Once per name and
    // transaction. A wait that runs out throws LockTimeout.
    void takeLock(const QString& lockName, int timeoutMs);

    // The recorder of the rows written to its tables (see ChangeRecorder); null: none. The
    // connection does not own it.
    void setChangeRecorder(ChangeRecorder* recorder) { m_recorder = recorder; }
    ChangeRecorder* changeRecorder() const { return m_recorder; }

    // Runs one statement with ":NAME" parameters bound by position. Throws DbError.
    QSqlQuery run(const QString& sql, const QVariantList& params, bool forwardOnly = true);
    // The same statement run on SQLite's own connection, for reading its rows without the
    // driver's per-value QVariants; null when the driver is not Qt's SQLite driver.
    std::unique_ptr<SqliteCursor> runOnSqlite(const QString& sql, const QVariantList& params);
    int execute(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or null when there is none. Throws DbError.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The key the last insert on this connection gave its row (the dialect's identity query;
    // on SQLite asked of the connection itself, without a statement).
    QVariant lastInsertedKey();

    // Every statement text, as sent, goes through this before it runs (support and tests).
    std::function<void(const QString&)> statementObserver;

    // The server's error as the layer throws it: on SQLite its common failures said with what
    // to do (see sqliteError), elsewhere the server's message.
    DbError serverError(const QSqlError& error, const QString& statement) const;

private:
    // The statement as sent: translated for the server, parameters as '?'; the observer sees it.
    ParsedStatement statementText(const QString& sql);
    void refuseUnrecordedWrite(const QString& sql) const;
    sqlite3* sqliteHandle() const;
    void openWith(Backend backend, const QString& driver, const QString& databaseName, const QString& options);
    void transactionEnded(bool committed);
    bool endStatementTransaction(const QString& statement, QSqlError* error);

    // On SQLite, statements run through the cursor stay prepared, by their text, until the
    // connection closes: a dataset that posts row after row (the bulk import) would otherwise
    // parse and plan the same INSERT each time.
    std::unique_ptr<SqliteStatementCache> m_sqliteStatements; // the cursors' statements
    QHash<QString, ParsedStatement> m_statementTexts;         // as sent, by the caller's text

    QString m_name;
    // SQL Server's connection, kept out of Qt's list of named connections: an attempt to open
    // it that overran still holds a handle of it in its own thread
    QSqlDatabase m_server;
    QString m_connectionString;
    QString m_sqlitePath; // the database file, on SQLite
    sqlite3* m_sqliteHandle = nullptr; // SQLite's own, when this program may use it
    TextColumns m_collatedColumns;
    std::unique_ptr<Dialect> m_dialect;
    bool m_inTransaction = false;
    bool m_statementTransaction = false; // begun by a statement, not through the driver
    QList<QPointer<Dataset>> m_enlisted;
    QStringList m_locksHeld; // taken in the open transaction
    ChangeRecorder* m_recorder = nullptr;
    int m_recordedWrites = 0; // RecordedWrites under way
    friend class RecordedWrite;
};

// Gives a SQLite connection of Qt's driver opened elsewhere (a tool's or a test's own) the
// collations the program's connections have; false when it cannot.
bool addSqliteCollations(const QSqlDatabase& database);

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection) : m_connection(connection) { m_connection.beginTrans(); }
    // A write transaction under the named lock (see Connection::beginWriteTrans).
    Transaction(Connection& connection, const QString& lockName, int timeoutMs) : m_connection(connection) {
        m_connection.beginWriteTrans(lockName, timeoutMs);
    }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace db
