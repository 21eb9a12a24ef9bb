#pragma once

#include "platform/export/TableExport.h"
#include "startup/Komutlar.h"

#include <QDate>
#include <QString>

class QTextStream;
class TDM1;

namespace reports {

enum class DisaAktarilanListe { Islemler, Stok, Gecmis };

struct DisaAktarmaSecenekleri {
    DisaAktarilanListe liste = DisaAktarilanListe::Islemler;
    exporter::Format bicim = exporter::Format::Csv;
    QString dosya;
    QDate baslangic; // the operation list's or the history's range; invalid: that of the window's opening filters
    QDate bitis;
    QDate stokTarihi; // the stock's "as of" day; invalid: today
};

// A list as its window opens it (the operation list with its opening filters and the given
// range, the stock of the day, the history of the range), written to a file by the windows' own export. One line on
// out: the file, a tab, the number of rows. KomutBasarisiz when the file could not be
// written (nothing is left under its name), or when the name is taken by something that is
// not a regular file (a device, a pipe, a folder: left as it was). The file "-" is standard
// output, which then holds the list alone (the row count is said on standard error).
// Throws db::DbError.
int ListeDisaAktar(TDM1& dm, const DisaAktarmaSecenekleri& secenekler, QTextStream& out);

// --export list|stock|history --format csv|xlsx|pdf --output FILE [--from DATE --to DATE] [--as-of DATE]
startup::Komut DisaAktarmaKomutu();

} // namespace reports
