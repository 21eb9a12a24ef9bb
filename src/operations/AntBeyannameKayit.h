#pragma once

#include <QString>

class TDM1;

namespace operations {

// The first save of a new operation, the inserted current row of AQANT_Beyanname: the
// duplicate check on the registration number, the final file number of the registration
// date's year (today's when there is none), the record time and the store, all under the
// file-number lock. Returns the refusal when the number is already used by an operation
// (nothing stored), empty once the row is stored. A database error propagates, nothing stored,
// and the row stays an unsaved new row with the values it had, to be corrected and saved again.
QString IlkKayit(TDM1& dm, const QString& tescilNo);

// The refusal for a registration number that an operation already carries, empty when none
// does. Reads what is committed at this moment; callers that go on to store hold the lock.
QString MukerrerTescilNo(TDM1& dm, const QString& tescilNo);

// Files the current operation under the year of its registration date when that differs
// from DOSYAYIL: new number of that year, stored under the file-number lock, row back in
// edit when it was. Returns that year, or 0 when nothing changed (also for a row not stored
// yet, which its first save files under that year). On a database error the row keeps its
// stored number and its state, and the error propagates.
int DosyaYiliniDuzelt(TDM1& dm);

} // namespace operations
