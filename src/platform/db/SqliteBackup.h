#pragma once

#include "platform/db/DbError.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace db {

class Connection;

// One value read from a database file being checked (first column of the first row).
using FileQuery = std::function<QVariant(const QString& sql)>;
// Looks at a copy before it is taken; throws DbError to refuse it.
using CopyCheck = std::function<void(const FileQuery& query)>;
// Pages copied so far and pages in all; returning false stops the copy.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

// Another process has the database open, so it cannot be replaced.
class DatabaseInUse : public DbError {
public:
    using DbError::DbError;
};

// The copy was stopped through its progress function.
class CopyStopped : public DbError {
public:
    using DbError::DbError;
};

// The name a copy is written under until it has been checked: beside its own name, so that
// the rename is atomic, and never the name itself, so that a failed or killed copy leaves
// nothing under it.
QString partialCopyName(const QString& target);

// Copies the database of an open SQLite connection to target with SQLite's online backup, in
// steps of pages. The copy is one snapshot: the connection holds a read transaction while the
// pages go, so other processes go on reading and writing (in the write-ahead log) and none
// of their later commits gets into it. The copy is a single file (rollback journal), passes
// pragma integrity_check and check before it is renamed to target, replacing a file there.
// Throws DbError (CopyStopped when progress stopped it); nothing is then left under target.
void backupSqlite(Connection& source, const QString& target, const CopyCheck& check = {},
                  const CopyProgress& progress = {});

// The problems pragma integrity_check finds in a SQLite file, empty when it is sound.
QString sqliteFileProblems(const QString& path);

// Puts backup in place of the database file through SQLite itself: backup must pass pragma
// integrity_check and check; the database is taken with an exclusive lock (DatabaseInUse when
// another process has it open: every connection in write-ahead-log mode holds a lock for as
// long as it is open), its content is first copied to keepAs (which must not exist), then the
// backup's pages are written into it in one transaction of its rollback journal, so an
// interrupted restore leaves the old content. A missing database file is created from the
// backup. Returns whether the old content was kept in keepAs.
bool restoreSqlite(const QString& database, const QString& backup, const QString& keepAs,
                   const CopyCheck& check = {}, const CopyProgress& progress = {});

} // namespace db
