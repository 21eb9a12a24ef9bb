#pragma once

#include "startup/Baglanti.h"

#include <functional>

class TDM1;

namespace startup {

// Exit codes of a start-up that ends the program.
enum Cikis : int {
    Devam = 0,             // go on to the main window
    SunucuYok = 2,         // no server configured
    BaglantiHatasi = 3,    // the connection could not be opened
    VeritabaniHatasi = 4,  // a database error while preparing the database
    GirisYapilmadi = 5,    // no successful login
    GuncellemeBasladi = 6, // the updater was started for a newer build
    AyarHatasi = 7,        // the configuration file could not be read as written, or a value of it
                           // cannot be given to the database driver
    GuncelleyiciBaslatilamadi = 8, // the newer build was wanted but the updater did not start
    KomutSatiriHatasi = 9, // the command line could not be understood
};

struct Adimlar {
    // Step 10: refresh the updater and offer a newer build; anything but Devam is the exit code.
    std::function<int(TDM1&)> guncellemeKontrol;
    // Step 11: the login; the program goes on only when it leaves LogonOK true.
    std::function<void(TDM1&)> giris;
};

// Runs the start-up sequence on a freshly created data module. Returns Devam when the
// main window may follow, otherwise the exit code of the program.
int BaslangicSirasi(TDM1& dm, const BaglantiAyarlari& ayarlar, const Adimlar& adimlar);

// Steps 1 to 3 on the settings as read: a file that could not be read, or no server in it,
// is told (naming the file) and gives the exit code; Devam otherwise.
int AyarlariDenetle(const BaglantiAyarlari& ayarlar);

// Steps 5 to 9: columns, tables, upgrades, shared settings, warehouse settings row.
void VeritabaniniHazirla(TDM1& dm);

} // namespace startup
