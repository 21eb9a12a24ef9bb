#pragma once

#include <QtGlobal>

struct sqlite3;

namespace db {

// The name SQLite knows the collation by, after the SQL Server collation it stands in for.
inline constexpr char kTurkishCollation[] = "TURKISH_CI_AS";

// Compares two UTF-8 texts as a Turkish, case-insensitive, accent-sensitive SQL Server
// collation does: the Turkish alphabet's order (Ç after C, Ğ after G, I before İ, Ö after O,
// Ş after S, Ü after U), capitals and small letters alike (I and ı, İ and i), accents
// counting, blanks at the end ignored. Negative, 0 or positive. ICU's Turkish collation
// decides; texts of the usual letters, digits and signs take a table made from it.
int compareTurkish(const char* a, qsizetype na, const char* b, qsizetype nb);
// The same, always through ICU (to check the table against).
int compareTurkishByIcu(const char* a, qsizetype na, const char* b, qsizetype nb);

// Whether this build can compare so (it needs ICU and SQLite's own calls).
bool turkishCollationAvailable();
// Registers the collation on a SQLite connection. False when it cannot.
bool registerTurkishCollation(sqlite3* db);

} // namespace db
