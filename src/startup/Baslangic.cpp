/*
 * Runs the program's start-up as numbered steps on a data module. The file's connection settings
 * are copied into the module and checked, and the connection is opened through an SQL Server login
 * or an ADO-style string. The database is then prepared, and the caller's update-check and login
 * callbacks run before the change history starts. Each failure is shown to the user and turned
 * into one of the Cikis codes, so the caller only chooses between the main window and ending with
 * that code.
 */
#include "startup/Baslangic.h"

#include "history/DegisiklikKaydi.h"
#include "platform/db/DbError.h"
#include "platform/soap/Client.h"
#include "platform/system/Kerberos.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Messages.h"
#include "schema/DataModule1.h"

namespace startup {

namespace {

// Copies LOKASYONADI and DOMAINUSERKULLANILACAK from the first SABITLER row into the data module.
// With no row they are reset to empty and false, so values from an earlier start-up on the same
// module do not linger. Only the first row is read and stamped.
void PaylasilanAyarlariOku(TDM1& dm) {
    dm.DsSabitler.close();
    dm.DsSabitler.open();
    if (!dm.DsSabitler.isEmpty()) {
        dm.DsSabitler.first();
        dm.LOKASYONADI = dm.DsSabitler.value(QStringLiteral("LOKASYONADI")).toString();
        dm.DOMAINUSERKULLANILACAK = dm.DsSabitler.value(QStringLiteral("DOMAINUSERKULLANILACAK")).toBool();
    } else {
        dm.LOKASYONADI.clear();
        dm.DOMAINUSERKULLANILACAK = false;
    }
    dm.DsSabitler.close();

    // Stamp the build number into the first SABITLER row when it differs.
    db::Dataset& q = dm.IMQuery;
    q.close();
    q.setSql(QStringLiteral("SELECT SABITID,TARVOANTREPOVERSION FROM SABITLER"));
    q.open();
    if (!q.isEmpty()) {
        q.first();
        const QVariant sabitId = q.value(QStringLiteral("SABITID"));
        const double stored = q.value(QStringLiteral("TARVOANTREPOVERSION")).toDouble();
        const double derleme = dm.Derleme.toDouble();
        const bool differs = q.value(QStringLiteral("TARVOANTREPOVERSION")).isNull() || stored != derleme;
        q.close();
        if (differs) {
            dm.IMCommand.setText(QStringLiteral("UPDATE SABITLER SET TARVOANTREPOVERSION = :VERSION WHERE SABITID = :SABITID"));
            dm.IMCommand.setParam(QStringLiteral("VERSION"), derleme);
            dm.IMCommand.setParam(QStringLiteral("SABITID"), sabitId);
            dm.IMCommand.execute();
        }
    }
    q.close();
}

// Makes sure AQANT_Sabitler has a row. An empty table gets one with STANDARTVERIKAYNAK 0 and
// EXTSERVIS1AKTIF to EXTSERVIS4AKTIF false; an existing row is left as it is.
void AntrepoAyarSatiri(TDM1& dm) {
    db::Dataset& s = dm.AQANT_Sabitler;
    s.close();
    s.open();
    if (s.isEmpty()) {
        s.append();
        s.setValue(QStringLiteral("STANDARTVERIKAYNAK"), 0);
        for (int n = 1; n <= 4; ++n)
            s.setValue(QStringLiteral("EXTSERVIS%1AKTIF").arg(n), false);
        s.post();
    }
    s.close();
}

} // namespace

// The settings rows are read and written only after the columns and tables are in place, and the
// history chain head is prepared last. Database errors are not caught here; BaslangicSirasi runs
// this through ui::runCommand.
void VeritabaniniHazirla(TDM1& dm) {
    dm.ProgramKolonlariEkle();   // 5
    history::EskiGecmisiAyir(dm.TarvoDB);
    dm.TablolariOlustur();       // 6
    dm.KolonlariGuncelle();      // 7
    dm.MetinSiralamasiniKur();
    dm.IndeksleriOlustur();
    PaylasilanAyarlariOku(dm);   // 8
    AntrepoAyarSatiri(dm);       // 9
    history::ZincirBasiniHazirla(dm.TarvoDB);
}

// The read error is checked first, so a file that could not be read is not also reported as
// lacking a server. A missing file gives empty settings with no hata, so it lands on SunucuYok
// with the name of the file that would have been read.
int AyarlariDenetle(const BaglantiAyarlari& ayarlar) {
    // a file that says something other than it seems is not guessed at
    if (!ayarlar.hata.isEmpty()) {
        ui::ShowMessage(QStringLiteral("HATA: Bağlantı ayarları okunamadı. ") + ayarlar.hata);
        return AyarHatasi;
    }
    if (ayarlar.SunucuAdi.isEmpty()) {
        ui::ShowMessage(QStringLiteral("HATA: Veritabanı sunucusu ayarlanmamış. Bağlantı ayarlarını [Baglanti] "
                                       "bölümüne yazınız: %1")
                            .arg(ayarlar.dosya));
        return SunucuYok;
    }
    return Devam;
}

int BaslangicSirasi(TDM1& dm, const BaglantiAyarlari& ayarlar, const Adimlar& adimlar) {
    // 1
    dm.Uyarlama = QStringLiteral("1.0");
    dm.Derleme = QStringLiteral("28");
    dm.SunucuAdi.clear();
    dm.DatabaseAdi.clear();
    dm.DatabaseKullanici.clear();
    dm.DatabaseSifre.clear();
    // 2
    dm.SunucuAdi = ayarlar.SunucuAdi;
    dm.DatabaseAdi = ayarlar.DatabaseAdi;
    dm.DatabaseKullanici = ayarlar.DatabaseKullanici;
    dm.DatabaseSifre = ayarlar.DatabaseSifre;
    // 3
    // the web services' wait holds from a readable file on, a server named or not
    if (ayarlar.hata.isEmpty()) soap::Client::setDefaultTimeoutMs(ayarlar.WebZamanAsimi * 1000);
    if (const int ayar = AyarlariDenetle(ayarlar); ayar != Devam) return ayar;
    // 4
    const QString baglantiKurulamadi =
        QStringLiteral("HATA: Veritabanı bağlantısı kurulamadı! Lütfen bağlantı ayarlarınızı kontrol ediniz...");
    try {
        if (ayarlar.surucu == db::Backend::SqlServer) {
            const db::SqlServerLogin giris = SqlServerGirisi(dm.SunucuAdi, dm.DatabaseAdi, dm.DatabaseKullanici,
                                                             dm.DatabaseSifre, ayarlar.OdbcSurucu);
            // Called only for its check. An unusable value throws UnusableLoginValue, which is
            // caught below as AyarHatasi naming the setting, before any connection is tried.
            db::odbcConnectionString(giris); // a value the driver cannot be given stops here
            if (giris.integratedSecurity) {
                // Checked before opening, so a missing ticket gets the kinit advice rather than
                // the general failure.
                const sys::KerberosCredential kerberos = sys::kerberosCredential();
                if (!kerberos.ready) {
                    std::fprintf(stderr, "TarvoAntrepo bağlantı: %s\n", qPrintable(kerberos.detail));
                    ui::ShowMessage(baglantiKurulamadi +
                                    QStringLiteral("\nWindows tümleşik güvenliği (DatabaseKullanici=windowsdomainuser) "
                                                   "için Kerberos bileti yok: bileti \"kinit kullanici@ALAN.ADI\" ile "
                                                   "alınız; zamanlanmış işler için bir keytab kullanınız."));
                    return BaglantiHatasi;
                }
            }
            dm.TarvoDB.openSqlServer(giris);
        } else {
            dm.TarvoDB.open(BaglantiCumlesi(dm.SunucuAdi, dm.DatabaseAdi, dm.DatabaseKullanici, dm.DatabaseSifre));
        }
    } catch (const db::UnusableLoginValue& e) {
        ui::ShowMessage(QStringLiteral("HATA: Bağlantı ayarı %1 kullanılamıyor: %2. Ayarı düzeltiniz: %3")
                            .arg(AyarAdi(e.field()), e.message(), ayarlar.dosya));
        return AyarHatasi;
    } catch (const db::DbError& e) {
        // a database that is there but cannot be used (a folder that cannot be written...) is
        // told as it is: the settings are not what is wrong
        if (e.concernsTheDatabase()) {
            ui::ShowMessage(QStringLiteral("HATA: Veritabanı bağlantısı kurulamadı! ") + e.message());
            return BaglantiHatasi;
        }
        std::fprintf(stderr, "TarvoAntrepo bağlantı: %s\n", qPrintable(e.message()));
        ui::ShowMessage(baglantiKurulamadi);
        return BaglantiHatasi;
    }
    // 5 to 9; a database error here ends the start-up with the server's message
    if (!ui::runCommand([&] { VeritabaniniHazirla(dm); }))
        return VeritabaniHatasi;
    // 10
    int guncelleme = Devam;
    // An empty callback is skipped and counts as Devam. A failure inside runCommand gives
    // VeritabaniHatasi, and any other returned value, such as GuncellemeBasladi, becomes the exit
    // code.
    if (adimlar.guncellemeKontrol && !ui::runCommand([&] { guncelleme = adimlar.guncellemeKontrol(dm); }))
        return VeritabaniHatasi;
    if (guncelleme != Devam)
        return guncelleme;
    // 11
    dm.LogonOK = false;
    if (adimlar.giris && !ui::runCommand([&] { adimlar.giris(dm); }))
        return GirisYapilmadi;
    if (!dm.LogonOK)
        return GirisYapilmadi;
    // 12: from here on every change to the warehouse tables is recorded under the user
    history::GecmisKaydiniBaslat(dm);
    return Devam;
}

} // namespace startup
