#pragma once

#include "startup/Komutlar.h"

class QTextStream;
class TDM1;

namespace history {

// Walks the history's chain under its lock and writes one line on out: "OK" and the number of
// rows, or the first row that does not match. KomutBasarisiz when one does not.
int GecmisDogrulamaSonucu(TDM1& dm, QTextStream& out);

// --verify-history
startup::Komut GecmisDogrulamaKomutu();

} // namespace history
