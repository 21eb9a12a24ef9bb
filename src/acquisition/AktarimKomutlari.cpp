/*
 * Builds the --import and --fetch command-line commands and the runners behind them.
 * IceAktarKomutu and GetirKomutu each fill a startup::Komut with the option, its value names,
 * extra options, usage text, a denetle check that returns an error text or an empty string, and a
 * calistir that turns the arguments into a call of TopluIceAktar or TekBeyannameGetir. Both
 * runners write tab-separated lines to out, flattened by tekSatir, report errors through
 * ui::ShowMessage and return KomutTamam or KomutBasarisiz. Each runner keeps a history::Komut
 * named after its option alive until it returns.
 */
#include "acquisition/AktarimKomutlari.h"

#include "acquisition/VeriGetirme.h"
#include "common/Fonksiyonlar.h"
#include "history/DegisiklikKaydi.h"
#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"
#include "platform/ui/Messages.h"
#include "schema/DataModule1.h"

#include <QRegularExpression>
#include <QTextStream>

namespace acquisition {

namespace {

// Option names shared by each command's declaration, its check and its runner, so all three read
// the same key.
const QString kRejim = QStringLiteral("--regime");
const QString kAntrepo = QStringLiteral("--warehouse");
const QString kKaynak = QStringLiteral("--source");

// A result line stays one line whatever the error's text holds.
QString tekSatir(QString s) {
    // Any run of CR, LF or tab becomes one space: "a\r\n\tb" becomes "a b". This keeps the tab
    // between the two output fields the only one on the line.
    s.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    return s.trimmed();
}

// Exact, case-sensitive match against the three regime texts. On any other text *r is left
// untouched and false is returned.
bool rejimOku(const QString& s, RejimSecimi* r) {
    if (s == QLatin1String("71XX"))
        *r = RejimSecimi::R71XX;
    else if (s == QLatin1String("XX71"))
        *r = RejimSecimi::RXX71;
    else if (s == QLatin1String("71XX+XX71"))
        *r = RejimSecimi::R71XX_XX71;
    else
        return false;
    return true;
}

} // namespace

// The filter's list is opened once. One operation dataset and one TopluAktarim serve every row, so
// per-row work reuses them.
int TopluIceAktar(TDM1& dm, const TopluFiltre& filtre, QTextStream& out) {
    const history::Komut komut(QStringLiteral("--import"));
    db::Dataset liste(&dm.TarvoDB, QStringLiteral("TopluListe"));
    TopluListeyiAc(dm, liste, filtre);
    const std::unique_ptr<db::Dataset> islem = IslemVeriKumesi(dm);
    TopluAktarim aktarim(dm, *islem);
    bool basarisiz = false;
    for (int r = 0; r < liste.recordCount(); ++r) {
        liste.moveTo(r);
        const TopluSatir satir = TopluSatiri(liste);
        QString sonucMetni;
        // A row whose STATUSTR already equals kIslenmis is reported as such without calling isle.
        if (liste.value(QStringLiteral("STATUSTR")).toString() == kIslenmis) {
            sonucMetni = kIslenmis;
        } else {
            const TopluSonuc s = aktarim.isle(satir);
            if (s.veritabaniHatasi) {
                // said once: every declaration after it would fail the same way
                ui::ShowMessage(s.hata);
                // Lines already written stay on out, and the remaining rows get no line.
                return startup::KomutBasarisiz;
            }
            // Islendi prints the new file number built from the result's year and sequence.
            if (s.durum == TopluSonuc::Islendi)
                sonucMetni = FormatDosyaNo(s.dosyaYil, s.dosyaSira);
            else if (s.durum == TopluSonuc::Islenmis)
                sonucMetni = kIslenmis;
            else {
                // Any other state prints the error text and marks the run failed, but the loop
                // goes on with the next row.
                sonucMetni = s.hata;
                basarisiz = true;
            }
        }
        out << tekSatir(satir.tescilNo) << '\t' << tekSatir(sonucMetni) << Qt::endl;
    }
    // A single failed row makes the whole command KomutBasarisiz, even when the others were taken
    // over.
    return basarisiz ? startup::KomutBasarisiz : startup::KomutTamam;
}

// kaynakNo is expected to be -1 or 0-4, the range the --source check accepts.
int TekBeyannameGetir(TDM1& dm, const QString& tescilNo, int kaynakNo, QTextStream& out) {
    const history::Komut komut(QStringLiteral("--fetch"));
    const KaynakAyarlari ayarlar = KaynaklariOku(dm);
    // -1 means the source chosen in the settings. A negative secilen() means the configured
    // standard source is unusable.
    if (kaynakNo < 0) {
        kaynakNo = ayarlar.secilen();
        if (kaynakNo < 0) {
            ui::ShowMessage(
                QStringLiteral("HATA: Standart veri kaynağı (%1) geçersiz; --source ile bir kaynak "
                               "seçiniz.")
                    .arg(ayarlar.standart));
            return startup::KomutBasarisiz;
        }
    }
    // Only web services (1-4) are checked for being enabled, using index kaynakNo - 1. Source 0,
    // the local database, needs no check.
    if (kaynakNo > 0 && !ayarlar.etkin[kaynakNo - 1]) {
        ui::ShowMessage(QStringLiteral("HATA: WS%1 veri kaynağı etkin değil.").arg(kaynakNo));
        return startup::KomutBasarisiz;
    }
    // Source 0 uses a default-constructed VeriKaynagi.
    const VeriKaynagi kaynak = kaynakNo == 0 ? VeriKaynagi{} : ayarlar.ws[kaynakNo - 1];

    // a new operation as the editor opens it
    const std::unique_ptr<db::Dataset> islem = IslemVeriKumesi(dm);
    // Read once so the file year and KAYITZAMANI come from the same instant.
    const QDateTime simdi = sys::Clock::now();
    islem->append();
    // Only a starting year: the options below ask BeyannameGetir to take the year from the
    // registration date.
    islem->setValue(QStringLiteral("DOSYAYIL"), simdi.date().year());
    islem->setValue(QStringLiteral("GIRISCIKIS"), 0);
    islem->setValue(QStringLiteral("KAYITZAMANI"), simdi);
    islem->setValue(QStringLiteral("KULLANICI"), dm.KullaniciId);
    islem->setValue(QStringLiteral("BEYANTURU"), QStringLiteral("AN"));
    islem->setValue(QStringLiteral("DEVIR"), false);
    islem->setValue(QStringLiteral("SAYIMTUTANAKKG"), 0);
    islem->setValue(QStringLiteral("TESCILNO"), tescilNo);

    // yeniIslem, a year from the registration date and a direction from the regime make the fetch
    // behave as the editor's new operation does.
    GetirmeSecenekleri secenekler;
    secenekler.yeniIslem = true;
    secenekler.yil = DosyaYili::TescilTarihinden;
    secenekler.yonuRejimden = true;
    const GetirmeSonucu sonuc = BeyannameGetir(dm, *islem, kaynak, tescilNo, secenekler);
    // Any result other than Getirildi is shown as its message, and nothing is written to out.
    if (sonuc.durum != GetirmeSonucu::Getirildi) {
        ui::ShowMessage(sonuc.mesaj);
        return startup::KomutBasarisiz;
    }
    // DOSYASIRA is read back from the dataset after the fetch, which set it.
    out << tekSatir(tescilNo) << '\t'
        << FormatDosyaNo(islem->value(QStringLiteral("DOSYAYIL")).toInt(),
                         islem->value(QStringLiteral("DOSYASIRA")).toInt())
        << Qt::endl;
    return startup::KomutTamam;
}

startup::Komut IceAktarKomutu() {
    startup::Komut k;
    k.secenek = QStringLiteral("--import");
    k.degerAdlari = {QStringLiteral("BAŞLANGIÇ"), QStringLiteral("BİTİŞ")};
    k.secenekler = {kRejim, kAntrepo};
    k.kullanim = QStringLiteral("[--regime 71XX|XX71|71XX+XX71] [--warehouse KOD]");
    k.aciklama =
        QStringLiteral("Tescil tarihi YYYY-AA-GG aralığındaki (tam günler) yeni beyannameleri yerel "
                       "veritabanından antrepo işlemi olarak alır; her beyanname için bir satır yazar.");
    // Both dates must parse, and the start may not be after the end; equal dates select a single
    // day. The regime defaults to 71XX+XX71 when --regime is absent.
    k.denetle = [](const startup::KomutArgumanlari& a) -> QString {
        const QDate bas = startup::KomutTarihi(a.degerler.value(0));
        const QDate bit = startup::KomutTarihi(a.degerler.value(1));
        if (!bas.isValid() || !bit.isValid())
            return QStringLiteral("--import tarihleri YYYY-AA-GG biçiminde yazılır: %1 %2")
                .arg(a.degerler.value(0), a.degerler.value(1));
        if (bas > bit) return QStringLiteral("--import başlangıç tarihi bitiş tarihinden sonra olamaz.");
        // r only receives the parsed value for the check and is then discarded.
        RejimSecimi r;
        if (!rejimOku(a.secenek(kRejim, QStringLiteral("71XX+XX71")), &r))
            return QStringLiteral("--regime 71XX, XX71 ya da 71XX+XX71 olur: %1").arg(a.secenek(kRejim));
        return {};
    };
    k.calistir = [](TDM1& dm, const startup::KomutArgumanlari& a, QTextStream& out) {
        TopluFiltre f;
        f.baslangic = startup::KomutTarihi(a.degerler.value(0));
        f.bitis = startup::KomutTarihi(a.degerler.value(1));
        // The return value is ignored because the check has already accepted the same text with
        // the same default.
        rejimOku(a.secenek(kRejim, QStringLiteral("71XX+XX71")), &f.rejim);
        f.antrepoKodu = a.secenek(kAntrepo);
        return TopluIceAktar(dm, f, out);
    };
    return k;
}

startup::Komut GetirKomutu() {
    startup::Komut k;
    k.secenek = QStringLiteral("--fetch");
    k.degerAdlari = {QStringLiteral("TESCILNO")};
    k.secenekler = {kKaynak};
    k.kullanim = QStringLiteral("[--source 0-4]");
    k.aciklama =
        QStringLiteral("Bir beyannameyi yeni antrepo işlemi olarak getirir (0 yerel veritabanı, 1-4 web "
                       "servisleri; verilmezse standart veri kaynağı).");
    // A blank or whitespace-only number is refused. When given, --source must parse as an integer
    // from 0 to 4, so "5" or "x" is refused.
    k.denetle = [](const startup::KomutArgumanlari& a) -> QString {
        if (a.degerler.value(0).trimmed().isEmpty())
            return QStringLiteral("--fetch için tescil numarası gerekir.");
        if (a.secenekler.contains(kKaynak)) {
            bool ok = false;
            const int n = a.secenek(kKaynak).toInt(&ok);
            if (!ok || n < 0 || n > 4)
                return QStringLiteral("--source 0 ile 4 arasında bir sayıdır: %1").arg(a.secenek(kKaynak));
        }
        return {};
    };
    k.calistir = [](TDM1& dm, const startup::KomutArgumanlari& a, QTextStream& out) {
        // Without --source, -1 is passed, so TekBeyannameGetir uses the preferred source. toInt is
        // unchecked here because the check has already validated the text.
        const int kaynak = a.secenekler.contains(kKaynak) ? a.secenek(kKaynak).toInt() : -1;
        return TekBeyannameGetir(dm, a.degerler.value(0), kaynak, out);
    };
    return k;
}

} // namespace acquisition
