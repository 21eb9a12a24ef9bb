#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace db {

class Connection;

enum class ChangeKind { Insert, Update, Delete };

// One row written to a table: its key and, column by column, its values before (update,
// delete) and after (insert, update) the write, typed as the program holds them.
struct RowChange {
    QString table;
    QString keyColumn;
    QVariant key;
    ChangeKind kind = ChangeKind::Insert;
    QStringList columns;
    QVariantList before; // empty for an insert
    QVariantList after;  // empty for a delete
};

// Keeps a record of the rows written to the tables it names. It is told of each row inside
// the transaction of the write, after the statement, so that what it writes commits or rolls
// back with the change and, on SQLite, the write already holds the database's write lock.
// Installed on a connection (Connection::setChangeRecorder), which then refuses a write to
// those tables that does not come through RecordedWrite.
class ChangeRecorder {
public:
    virtual ~ChangeRecorder() = default;
    virtual bool records(const QString& table) const = 0;
    // The named lock that serialises the recorders of every workstation (SQL Server), taken
    // before the first recorded write of a transaction, and the longest wait for it.
    virtual QString lockName() const = 0;
    virtual int lockWaitMs() const = 0;
    // Throws DbError; the write then fails with it.
    virtual void record(Connection& connection, const RowChange& change) = 0;
    // The transaction is about to commit: the last writes of the record go with it. Throws
    // DbError; the transaction then does not commit.
    virtual void transactionCommitting(Connection& connection) = 0;
    // The transaction the recorded rows were written in has ended.
    virtual void transactionEnded(bool committed) = 0;
};

// The write of one row to a table. For a recorded table the write and its record share one
// transaction: the caller's, or one begun here under the recorder's lock and committed by
// done(); one begun here and not done rolls back when this goes. For other tables it does
// nothing.
class RecordedWrite {
public:
    RecordedWrite(Connection& connection, const QString& table);
    ~RecordedWrite();
    RecordedWrite(const RecordedWrite&) = delete;
    RecordedWrite& operator=(const RecordedWrite&) = delete;

    bool recorded() const { return m_recorder != nullptr; }
    // Records the row written (and commits a transaction begun here). Throws DbError.
    void done(const RowChange& change);

private:
    Connection& m_connection;
    ChangeRecorder* m_recorder = nullptr;
    bool m_ownTransaction = false;
    bool m_done = false;
};

} // namespace db
