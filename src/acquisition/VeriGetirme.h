#pragma once

#include <QString>
#include <array>

class TDM1;
namespace db {
class Dataset;
}

namespace acquisition {

// Where a declaration comes from: 0 the customs database, 1 to 4 the web services of the
// settings row (address, user and password as stored there).
struct VeriKaynagi {
    int no = 0;
    QString adres;
    QString kullanici;
    QString sifre;
};

// The sources of the settings row (the first of ANT_SABITLER) as the fetch offers them.
struct KaynakAyarlari {
    bool satirVar = false;
    std::array<bool, 4> etkin{};     // service n+1 is switched on
    std::array<QString, 4> adlar;    // display names
    std::array<VeriKaynagi, 4> ws{}; // address, user and password of the services switched on
    int standart = 0;                // STANDARTVERIKAYNAK; 0 without a row
    // The source chosen at start: 0 (also for a preferred service that is off), an active
    // service n, or -1 for any other preferred value.
    int secilen() const;
};
// Reads them through AQANT_Sabitler, which is closed again. Throws db::DbError.
KaynakAyarlari KaynaklariOku(TDM1& dm);

// How a fetch into a new operation files it.
enum class DosyaYili {
    Satirdaki,        // the year the row holds (the editor's provisional one); the editor moves it
    TescilTarihinden, // the year of the declaration's registration date (unattended fetch)
};

struct GetirmeSonucu {
    enum Durum { Getirildi, Bulunamadi, Mukerrer, Hata };
    Durum durum = Hata;
    QString mesaj; // what the user reads; empty after a fetch that wrote the declaration
    bool kalemYazildi = false;
};

struct GetirmeSecenekleri {
    bool yeniIslem = false; // the operation was never saved
    DosyaYili yil = DosyaYili::Satirdaki;
    bool yonuRejimden = false; // GIRISCIKIS from the regime's characters 3 and 4 (unattended)
};

// The fetch of one declaration into the current operation of islem (an operation dataset in
// insert or edit), after the dialog's checks and confirmation. A web source is asked first (dm.WSUrl
// set to its address); then, in one transaction, the declaration is written and
// AQANT_Hareket and AQANT_Teminat are reopened on the operation when islem is
// dm.AQANT_Beyanname. A new operation is checked for a duplicate registration number again,
// numbered and stored under the file-number lock. After a web fetch that wrote items AQANT_Acma and
// AQANT_OzetBeyan are closed. When nothing is written the row keeps the values it had.
// The local source uses the number as passed; the web source sends it trimmed.
GetirmeSonucu BeyannameGetir(TDM1& dm, db::Dataset& islem, const VeriKaynagi& kaynak, const QString& tescilNo,
                             const GetirmeSecenekleri& secenekler);
// The dialog's fetch: into dm.AQANT_Beyanname, a new operation filed in the year it holds.
GetirmeSonucu BeyannameGetir(TDM1& dm, const VeriKaynagi& kaynak, const QString& tescilNo, bool yeniIslem);

} // namespace acquisition
