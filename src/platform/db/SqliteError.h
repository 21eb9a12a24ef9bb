#pragma once

#include "platform/db/DbError.h"

namespace db {

// An error SQLite reported, by its result code and text, for a statement on the database file
// at path. The common failures are said in Turkish with what to do (another workstation is
// writing; the disk is full; the file, a file beside it or the folder cannot be written or
// opened), SQLite's own text after them in parentheses; any other is SQLite's text alone.
DbError sqliteError(int resultCode, const QString& sqliteText, const QString& statement, const QString& path);

} // namespace db
