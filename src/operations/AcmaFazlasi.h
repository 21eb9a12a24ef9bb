#pragma once

#include <QString>

class TDM1;

namespace operations {

// The question to ask before an opening of miktar is stored against item kalemSiraNo of the
// entry declaration tescilNo, when it takes more than remains of that item; empty when
// nothing needs asking: enough remains, or the register holds no such item (goods carried
// over from an earlier register). haricAcmaId is the opening being edited, whose stored
// quantity does not count (0 for a new one). Throws db::DbError.
QString AcmaFazlasiSorusu(TDM1& dm, const QString& tescilNo, int kalemSiraNo, double miktar, int haricAcmaId);

// Asks that question (OK/Cancel, Cancel the default) when there is one. True when the
// opening may be stored: no question, or OK. Throws db::DbError.
bool AcmaFazlasiOnayi(TDM1& dm, const QString& tescilNo, int kalemSiraNo, double miktar, int haricAcmaId);

} // namespace operations
