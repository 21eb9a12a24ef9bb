/*
 * Fetches one declaration, from a web service or from the customs database, into an operation row
 * and stores it in one write. BeyannameGetir asks the web source first, outside any transaction.
 * It then runs the write lambda yaz under dm.DosyaNoKilidiIle for a new operation, or inside a
 * db::Transaction on dm.TarvoDB for an existing one. Before that write, SatirYedegi snapshots the
 * row's editable values and CocukListeleri records the item and guarantee lists' state, so that a
 * db::DbError can put both back. KaynakAyarlari and KaynaklariOku read the web service settings
 * from the first settings row.
 */
#include "acquisition/VeriGetirme.h"

#include "acquisition/TopluBeyanname.h"
#include "acquisition/WebKaynagi.h"
#include "acquisition/YerelVeritabani.h"
#include "common/Fonksiyonlar.h"
#include "operations/AntBeyannameKayit.h"
#include "platform/db/DbError.h"
#include "platform/system/Clock.h"
#include "schema/DataModule1.h"

#include <optional>

namespace acquisition {

namespace {

// The row's values as the user had them before the fetch, put back when nothing was written:
// a rollback leaves the fetched values in the row's buffer.
class SatirYedegi {
public:
    // Only fields the user could set are kept: calculated, identity and read-only fields are
    // skipped, so restoring never writes to them. The dataset's state is recorded too, for
    // geriKoy.
    explicit SatirYedegi(db::Dataset& ds) : m_ds(ds), m_durum(ds.state()) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const db::FieldDef& f = ds.fields().at(i);
            if (!f.calculated && !f.identity && !f.readOnly) m_degerler.append({i, ds.value(i)});
        }
    }

    void geriKoy() {
        // If the row was being edited when the backup was taken but is in browse now, edit is
        // reopened so the old values can be written back.
        if (m_ds.state() == db::Dataset::State::Browse && m_durum == db::Dataset::State::Edit) m_ds.edit();
        // In any other state, such as browse after an insert, nothing is restored.
        if (m_ds.state() != db::Dataset::State::Edit && m_ds.state() != db::Dataset::State::Insert) return;
        // Only values that differ are set, so unchanged fields are not touched.
        for (const auto& [i, v] : m_degerler)
            if (m_ds.value(i) != v) m_ds.setValue(i, v);
    }

private:
    db::Dataset& m_ds;
    db::Dataset::State m_durum;
    QList<QPair<int, QVariant>> m_degerler;
};

// A text value is parsed with db::parseDateTimeText and anything else is converted directly. A
// null, invalid or 1899-12-30 value gives an invalid QDateTime, which the caller treats as no date
// and falls back on the row's year or the clock.
QDateTime tescilTarihi(const BeyannameVerisi& veri) {
    const QVariant v = veri.baslik.value(QStringLiteral("TESCILTARIHI"));
    if (v.isNull()) return {};
    const QDateTime dt =
        v.typeId() == QMetaType::QString ? db::parseDateTimeText(v.toString()) : v.toDateTime();
    return dt.isValid() && dt.date() != QDate(1899, 12, 30) ? dt : QDateTime();
}

// The editor's item and guarantee lists. They are reopened on the operation inside the
// transaction; when the commit then fails they would show rows that were never stored, so
// they go back to what they showed before.
class CocukListeleri {
public:
    // Records, for AQANT_Hareket and AQANT_Teminat, whether each was open and its ANTBEYANNAMEID
    // parameter, before anything reopens them.
    explicit CocukListeleri(TDM1& dm) {
        for (db::Dataset* ds : {&dm.AQANT_Hareket, &dm.AQANT_Teminat})
            m_onceki.append({ds, ds->active(), ds->param(kAnahtar)});
    }

    void ac(const QVariant& islemId) {
        // The flag is set before the loop, so geriKoy still restores both lists when a reopen
        // throws halfway.
        m_acildi = true;
        for (const Durum& d : m_onceki) {
            d.ds->close();
            d.ds->setParam(kAnahtar, islemId);
            d.ds->open();
        }
    }

    // Does nothing when ac was never called, so a failure before the write leaves the lists alone.
    // Otherwise each list gets its old parameter back and is reopened only if it was open before.
    void geriKoy() {
        if (!m_acildi) return;
        for (const Durum& d : m_onceki) {
            d.ds->close();
            d.ds->setParam(kAnahtar, d.param);
            if (d.acik) d.ds->open();
        }
    }

private:
    inline static const QString kAnahtar = QStringLiteral("ANTBEYANNAMEID");
    struct Durum {
        db::Dataset* ds;
        bool acik;
        QVariant param;
    };
    QList<Durum> m_onceki;
    bool m_acildi = false;
};

} // namespace

// Example: standart 3 gives 3 when etkin[2] is true and 0 when it is false; standart 7 or -2 gives
// -1.
int KaynakAyarlari::secilen() const {
    if (standart == 0) return 0;
    if (standart >= 1 && standart <= 4) return etkin[standart - 1] ? standart : 0;
    return -1;
}

// Replaces whatever statement AQANT_Sabitler had with the whole ANT_SABITLER table and reads its
// first row only. Without a row, satirVar stays false and standart stays 0.
KaynakAyarlari KaynaklariOku(TDM1& dm) {
    KaynakAyarlari k;
    db::Dataset& sabitler = dm.AQANT_Sabitler;
    sabitler.close();
    sabitler.setSql(QStringLiteral("SELECT * FROM ANT_SABITLER"));
    sabitler.open();
    if (!sabitler.isEmpty()) {
        k.satirVar = true;
        sabitler.first();
        for (int n = 1; n <= 4; ++n) {
            const QString p = QStringLiteral("EXTSERVIS%1").arg(n);
            // The number is set even for a service that is off, so ws[n-1].no is n for all four.
            // The name, address and credentials are filled only for active services.
            k.ws[n - 1].no = n;
            if (!sabitler.value(p + QStringLiteral("AKTIF")).toBool()) continue;
            k.etkin[n - 1] = true;
            k.adlar[n - 1] = sabitler.value(p + QStringLiteral("ADI")).toString();
            k.ws[n - 1].adres = sabitler.value(p + QStringLiteral("ADRES")).toString();
            k.ws[n - 1].kullanici = sabitler.value(p + QStringLiteral("KULLANICI")).toString();
            k.ws[n - 1].sifre = sabitler.value(p + QStringLiteral("SIFRE")).toString();
        }
        k.standart = sabitler.value(QStringLiteral("STANDARTVERIKAYNAK")).toInt();
    }
    sabitler.close();
    return k;
}

// The dialog's variant: default options, so the year comes from the row and GIRISCIKIS is not
// taken from the regime.
GetirmeSonucu BeyannameGetir(TDM1& dm, const VeriKaynagi& kaynak, const QString& tescilNo, bool yeniIslem) {
    GetirmeSecenekleri s;
    s.yeniIslem = yeniIslem;
    return BeyannameGetir(dm, dm.AQANT_Beyanname, kaynak, tescilNo, s);
}

GetirmeSonucu BeyannameGetir(TDM1& dm, db::Dataset& islem, const VeriKaynagi& kaynak, const QString& tescilNo,
                             const GetirmeSecenekleri& secenekler) {
    const bool yeniIslem = secenekler.yeniIslem;
    GetirmeSonucu sonuc;
    std::optional<BeyannameVerisi> webVerisi;
    // The web call runs before any lock or transaction. A code other than 00, or a WebHatasi,
    // returns at once with durum still Hata and the row untouched.
    if (kaynak.no != 0) {
        // WebdenBeyannameIste takes the service address from dm.WSUrl.
        dm.WSUrl = kaynak.adres;
        try {
            WebCevabi cevap = WebdenBeyannameIste(dm, kaynak.kullanici, kaynak.sifre, tescilNo.trimmed());
            if (cevap.HataKodu != QLatin1String("00")) {
                sonuc.mesaj = cevap.HataKodu + QStringLiteral(" - ") + cevap.Bilgi;
                return sonuc;
            }
            webVerisi = std::move(cevap.Beyanname);
        } catch (const WebHatasi& e) {
            sonuc.mesaj = QStringLiteral("HATA: ") + e.metin();
            return sonuc;
        }
    }

    // Both snapshots are taken before yaz runs, so the catch below can restore what the user saw.
    SatirYedegi yedek(islem);
    CocukListeleri cocuklar(dm);
    const auto yaz = [&] {
        if (yeniIslem) {
            // another workstation may have stored the number since the dialog's check
            const QString mukerrer = operations::MukerrerTescilNo(dm, tescilNo);
            if (!mukerrer.isEmpty()) {
                sonuc.durum = GetirmeSonucu::Mukerrer;
                sonuc.mesaj = mukerrer;
                return;
            }
        }
        std::optional<BeyannameVerisi> veri =
            webVerisi ? std::move(webVerisi) : YerelBeyannameOku(dm, tescilNo);
        if (!veri) {
            sonuc.durum = GetirmeSonucu::Bulunamadi;
            sonuc.mesaj = QStringLiteral("HATA: ") + tescilNo +
                          QStringLiteral(" tescil numaralı beyanname yerel veritabanında bulunamadı.");
            return;
        }
        const QString kayitNo = veri->baslik.value(QStringLiteral("TESCILNO")).toString();
        // Example: tescilNo " 123 " fetched from the web comes back as "123", so the duplicate
        // check is repeated for "123". With a local read, kayitNo is whatever DOSYALAR holds.
        if (yeniIslem && !kayitNo.isEmpty() && kayitNo != tescilNo) {
            // the operation takes the declaration's number, which a web answer gives without
            // the blanks typed around it
            const QString mukerrer = operations::MukerrerTescilNo(dm, kayitNo);
            if (!mukerrer.isEmpty()) {
                sonuc.durum = GetirmeSonucu::Mukerrer;
                sonuc.mesaj = mukerrer;
                return;
            }
        }
        if (yeniIslem) {
            // The year comes from the registration date when asked for, otherwise from the row's
            // DOSYAYIL, and otherwise from the clock. For example, a row holding 2024 gives 1
            // January 2024 00:00, and AntDosyaNoVer numbers the operation for that date.
            QDateTime tarih =
                secenekler.yil == DosyaYili::TescilTarihinden ? tescilTarihi(*veri) : QDateTime();
            if (!tarih.isValid()) {
                const QVariant satirYili = islem.value(QStringLiteral("DOSYAYIL"));
                tarih = satirYili.isNull() ? sys::Clock::now()
                                           : QDateTime(QDate(satirYili.toInt(), 1, 1), QTime(0, 0));
            }
            islem.setValue(QStringLiteral("DOSYAYIL"), tarih.date().year());
            islem.setValue(QStringLiteral("DOSYASIRA"), int(AntDosyaNoVer(tarih)));
        }
        if (secenekler.yonuRejimden)
            islem.setValue(QStringLiteral("GIRISCIKIS"),
                           IslemYonu(veri->baslik.value(QStringLiteral("REJIMKODU")).toString()));
        BeyannameYaz(dm, islem, *veri);
        // The child lists are reopened only for the editor's own dataset; another operation
        // dataset has no lists tied to it here.
        if (&islem == &dm.AQANT_Beyanname) cocuklar.ac(islem.value(QStringLiteral("ANTBEYANNAMEID")));
        sonuc.durum = GetirmeSonucu::Getirildi;
        sonuc.kalemYazildi = !veri->kalemler.isEmpty();
    };

    try {
        if (yeniIslem) {
            dm.DosyaNoKilidiIle(yaz);
        } else {
            // An existing operation gets no new number, so a plain transaction is used; commit is
            // reached only when yaz returns without throwing.
            db::Transaction t(dm.TarvoDB);
            yaz();
            t.commit();
        }
    } catch (const db::DbError& e) {
        // the fetch's error is the one to report
        try {
            // The row and the lists are restored in separate try blocks, so a failure in one does
            // not keep the other from being restored.
            yedek.geriKoy();
        } catch (const db::DbError&) {
        }
        try {
            cocuklar.geriKoy();
        } catch (const db::DbError&) {
        }
        sonuc.durum = GetirmeSonucu::Hata;
        sonuc.mesaj = QStringLiteral("HATA: Beyanname getirilemedi! (") + e.message() + u')';
        return sonuc;
    }
    // Only a web fetch that wrote items into dm.AQANT_Beyanname closes the opening and
    // summary-declaration datasets; a local fetch leaves them as they were.
    if (sonuc.durum == GetirmeSonucu::Getirildi && kaynak.no != 0 && sonuc.kalemYazildi &&
        &islem == &dm.AQANT_Beyanname) {
        dm.AQANT_Acma.close();
        dm.AQANT_OzetBeyan.close();
    }
    return sonuc;
}

} // namespace acquisition
