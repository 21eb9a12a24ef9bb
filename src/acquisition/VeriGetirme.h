#pragma once

#include <QString>

class TDM1;

namespace acquisition {

// Where a declaration comes from: 0 the customs database, 1 to 4 the web services of the
// settings row (address, user and password as stored there).
struct VeriKaynagi {
    int no = 0;
    QString adres;
    QString kullanici;
    QString sifre;
};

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

// The fetch of one declaration into the current operation of dm.AQANT_Beyanname (in insert or
// edit), after the dialog's checks and confirmation. A web source is asked first (dm.WSUrl
// set to its address); then, in one transaction, the declaration is written and
// AQANT_Hareket and AQANT_Teminat are reopened on the operation. A new operation
// (yeniIslem) is checked for a duplicate registration number again, numbered and stored
// under the file-number lock. After a web fetch that wrote items AQANT_Acma and
// AQANT_OzetBeyan are closed. When nothing is written the row keeps the values it had.
// The local source uses the number as passed; the web source sends it trimmed.
GetirmeSonucu BeyannameGetir(TDM1& dm, const VeriKaynagi& kaynak, const QString& tescilNo, bool yeniIslem,
                             DosyaYili yil = DosyaYili::Satirdaki);

} // namespace acquisition
