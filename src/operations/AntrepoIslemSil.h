#pragma once

class TDM1;

namespace operations {

// Deletes the operation of the list's current row with its items, their summary
// declarations and openings, and its guarantees, all or nothing, after a Yes/No question.
// True when it was deleted.
bool AntrepoIslemSil(TDM1& dm);

// Deletes the current item of AQANT_Hareket with its summary declarations and openings in
// one transaction. On a failure everything is rolled back and the item stays; the result is
// then false and nothing is shown. Asks nothing: the caller has asked.
bool HareketSil(TDM1& dm);

} // namespace operations
