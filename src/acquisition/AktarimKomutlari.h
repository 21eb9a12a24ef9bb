#pragma once

#include "acquisition/TopluBeyanname.h"
#include "startup/Komutlar.h"

class QTextStream;
class TDM1;

namespace acquisition {

// The bulk import without a window: every file of the filter's list not yet taken over, each
// in its own transaction, one line per file on out: the registration number, a tab, then the
// new file number, "İşlenmiş" or the error's text. KomutTamam when none failed, else
// KomutBasarisiz.
int TopluIceAktar(TDM1& dm, const TopluFiltre& filtre, QTextStream& out);

// One new operation from one declaration, as the editor's new operation, its fetch and first
// save make it: the duplicate check, the file number of the declaration's registration year,
// the direction from the regime. kaynak: 0 the customs database, 1-4 a web service, -1 the
// preferred source of the settings. One line on out: the number, a tab, the file number.
int TekBeyannameGetir(TDM1& dm, const QString& tescilNo, int kaynak, QTextStream& out);

// --import FROM TO [--regime 71XX|XX71|71XX+XX71] [--warehouse CODE]
startup::Komut IceAktarKomutu();
// --fetch TESCILNO [--source N]
startup::Komut GetirKomutu();

} // namespace acquisition
