#pragma once

#include <QDateTime>
#include <QString>

class TDM1;

namespace startup {

// Local file names in the program folder: the Windows names, without ".exe" elsewhere.
QString GuncelleDosyaAdi(); // the updater
QString ProgramDosyaAdi();  // the program file compared with the stored build

struct DosyaBilgisi {
    qint64 boyu = -1; // -1 when the file does not exist
    QDateTime tarihi; // last-write time, local; null when the file cannot be read
};
DosyaBilgisi DosyaBoyuHesapla(const QString& dosya);

// Equal down to the minute; a missing time equals nothing.
bool TarihlerEsit(const QDateTime& a, const QDateTime& b);

// Keeps the updater in the program folder equal to the one stored in ACTIVKEY.
void GuncelleUpgradeCheck(TDM1& dm, const QString& programKlasoru);

enum class YeniDerleme {
    Yok,                  // no newer build, or the user declined it
    GuncelleyiciBasladi,  // the updater runs; the program must end
    GuncelleyiciBaslamadi // the user wanted it but the updater could not be started (message shown)
};

// Compares the program file with the stored build and offers the update.
YeniDerleme YeniDerlemeKontrol(TDM1& dm, const QString& programKlasoru);

// Whether the program folder is the user's to write, so that the updater may replace the
// program there: not in a program installed by the package manager (which replaces it), nor
// where the folder cannot be written.
bool ProgramKlasoruYazilabilir(const QString& programKlasoru);

// In a folder that is not the user's to write: tells the user that a newer build exists (the
// stored version) when the stored build differs, and writes nothing anywhere.
void YeniDerlemeBildir(TDM1& dm, const QString& programKlasoru);

// Both checks on the given program folder; in one that cannot be written only the notice.
// Returns startup::Devam to go on, otherwise the exit code (GuncellemeBasladi,
// GuncelleyiciBaslatilamadi).
int GuncellemeKontrolKlasorde(TDM1& dm, const QString& programKlasoru, bool yazilabilir = true);

// Start-up step 10 on the running program's folder.
int GuncellemeKontrol(TDM1& dm);

} // namespace startup
