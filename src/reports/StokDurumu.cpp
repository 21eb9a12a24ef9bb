#include "reports/StokDurumu.h"

#include "common/Fonksiyonlar.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"

#include <QSqlQuery>
#include <cmath>

namespace reports {

namespace {

// Expressions both servers read alike. A quantity becomes whole hundredths before it is
// summed; a declaration number is compared without the blanks around it.
const QString kGiren = QStringLiteral("CAST(ROUND(COALESCE(h.MIKTAR31, 0) * 100, 0) AS BIGINT)");
const QString kAcilan = QStringLiteral("COALESCE(a.ACILAN_K, 0)");
const QString kGirisTarihi = QStringLiteral("COALESCE(b.ESYACIKISTARIHI, b.TESCILTARIHI)");
const QString kCikisTarihi = QStringLiteral("COALESCE(cb.ESYACIKISTARIHI, cb.TESCILTARIHI)");

QString kalan() {
    return kGiren + QStringLiteral(" - ") + kAcilan;
}

// A list column with the order clause that sorts by it; reversed: the column grows as the
// sort key shrinks (days against the entry date).
struct Kolon {
    ui::DbGridColumn grid;
    QStringList siralama;
    bool ters = false;
};

db::FieldDef alan(const QString& ad, db::FieldType tur, bool hesaplanan = false) {
    db::FieldDef f{ad, tur, 0, true, hesaplanan, false};
    return f;
}

const QList<Kolon>& stokKolonlari() {
    static const QList<Kolon> k = {
        {{QStringLiteral("TESCILNO"), QStringLiteral("Tescil No"), 130}, {QStringLiteral("b.TESCILNO")}},
        {{QStringLiteral("TESCILTARIHI"), QStringLiteral("Tescil Tarihi"), 80},
         {QStringLiteral("b.TESCILTARIHI")}},
        {{QStringLiteral("DOSYANO"), QStringLiteral("Dosya No"), 85},
         {QStringLiteral("b.DOSYAYIL"), QStringLiteral("b.DOSYASIRA")}},
        {{QStringLiteral("KALEMSIRANO"), QStringLiteral("Kalem Sıra"), 60},
         {QStringLiteral("h.KALEMSIRANO")}},
        {{QStringLiteral("GTIP"), QStringLiteral("G.T.İ.P."), 95}, {QStringLiteral("h.GTIP")}},
        {{QStringLiteral("TICARITANIMI"), QStringLiteral("Ticari Tanımı"), 220},
         {QStringLiteral("h.TICARITANIMI")}},
        {{QStringLiteral("FIRMA"), QStringLiteral("Firma"), 160}, {QStringLiteral("b.FIRMA")}},
        {{QStringLiteral("ANTREPOKODU"), QStringLiteral("Antrepo Kodu"), 80},
         {QStringLiteral("b.ANTREPOKODU")}},
        {{QStringLiteral("GIRENMIKTAR"), QStringLiteral("Giren Miktar"), 90}, {kGiren}},
        {{QStringLiteral("OLCUBIRIMI31"), QStringLiteral("Birim"), 45}, {QStringLiteral("h.OLCUBIRIMI31")}},
        {{QStringLiteral("ACILANMIKTAR"), QStringLiteral("Açılan Miktar"), 90}, {kAcilan}},
        {{QStringLiteral("KALANMIKTAR"), QStringLiteral("Kalan Miktar"), 90}, {kalan()}},
        {{QStringLiteral("KAPADEDI"), QStringLiteral("Kap Adedi"), 65}, {QStringLiteral("h.KAPADEDI")}},
        {{QStringLiteral("BRUTKG"), QStringLiteral("Brüt KG"), 85}, {QStringLiteral("h.BRUTKG")}},
        {{QStringLiteral("NETKG"), QStringLiteral("Net KG"), 85}, {QStringLiteral("h.NETKG")}},
        {{QStringLiteral("GIRISTARIHI"), QStringLiteral("Giriş Tarihi"), 80}, {kGirisTarihi}},
        {{QStringLiteral("GUN"), QStringLiteral("Gün"), 45}, {kGirisTarihi}, true},
        {{QStringLiteral("DURUM"), QStringLiteral("Durum"), 80},
         {QStringLiteral("CASE WHEN %1 > 0 THEN 0 WHEN %1 = 0 THEN 1 ELSE 2 END").arg(kalan())}},
    };
    return k;
}

const QList<Kolon>& eslesmeyenKolonlari() {
    static const QList<Kolon> k = {
        {{QStringLiteral("TESCILNO"), QStringLiteral("Çıkış Tescil No"), 130},
         {QStringLiteral("cb.TESCILNO")}},
        {{QStringLiteral("CIKISTARIHI"), QStringLiteral("Çıkış Tarihi"), 80}, {kCikisTarihi}},
        {{QStringLiteral("DOSYANO"), QStringLiteral("Dosya No"), 85},
         {QStringLiteral("cb.DOSYAYIL"), QStringLiteral("cb.DOSYASIRA")}},
        {{QStringLiteral("KALEMSIRANO"), QStringLiteral("Kalem Sıra"), 60},
         {QStringLiteral("ch.KALEMSIRANO")}},
        {{QStringLiteral("FIRMA"), QStringLiteral("Firma"), 160}, {QStringLiteral("cb.FIRMA")}},
        {{QStringLiteral("ANTREPOKODU"), QStringLiteral("Antrepo Kodu"), 80},
         {QStringLiteral("cb.ANTREPOKODU")}},
        {{QStringLiteral("ACILACAKBEYANNAMENUMARASI"), QStringLiteral("Açılan Beyanname Tescil No"), 150},
         {QStringLiteral("ac.ACILACAKBEYANNAMENUMARASI")}},
        {{QStringLiteral("ACILACAKKALEMSIRANO"), QStringLiteral("Açılan Kalem Sıra No"), 110},
         {QStringLiteral("ac.ACILACAKKALEMSIRANO")}},
        {{QStringLiteral("ACMAMIKTARI"), QStringLiteral("Açma Miktarı"), 90},
         {QStringLiteral("ac.ACMAMIKTARI")}},
        {{QStringLiteral("NEDEN"), QStringLiteral("Durum"), 160},
         {QStringLiteral("CASE WHEN gd.TESCILNO IS NULL THEN 0 ELSE 1 END")}},
    };
    return k;
}

QList<ui::DbGridColumn> gridKolonlari(const QList<Kolon>& kolonlar) {
    QList<ui::DbGridColumn> out;
    for (const auto& k : kolonlar)
        out << k.grid;
    return out;
}

QString siralama(const QList<Kolon>& kolonlar, int kolon, bool azalan, const QStringList& varsayilan,
                 const QString& sonAnahtar) {
    QStringList parca;
    if (kolon >= 0 && kolon < kolonlar.size()) {
        const Kolon& k = kolonlar[kolon];
        const bool desc = azalan != k.ters;
        for (const auto& ifade : k.siralama)
            parca << ifade + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    } else {
        parca = varsayilan;
    }
    parca << sonAnahtar; // one order, whatever ties the chosen column has
    return QStringLiteral("ORDER BY ") + parca.join(QStringLiteral(", "));
}

QDateTime gunBasi(const QDate& d) {
    return QDateTime(d, QTime(0, 0));
}

QDate stokGunu(const StokFiltresi& f) {
    return f.stokTarihi.isValid() ? f.stokTarihi : sys::Clock::today();
}

QString dosyaNo(const db::Dataset& ds) {
    const QVariant yil = ds.value(QStringLiteral("DOSYAYIL"));
    const QVariant sira = ds.value(QStringLiteral("DOSYASIRA"));
    if (yil.isNull() || sira.isNull()) return {};
    return FormatDosyaNo(yil.toInt(), sira.toInt());
}

} // namespace

qint64 Yuzdelik(double miktar) {
    return qint64(std::llround(miktar * 100.0));
}

double Miktar(qint64 yuzdelik) {
    // the nearest binary value to the decimal, so that it shows and sums back exactly
    return double(yuzdelik) / 100.0;
}

const QList<ui::DbGridColumn>& StokKolonlari() {
    static const QList<ui::DbGridColumn> k = gridKolonlari(stokKolonlari());
    return k;
}

const QList<ui::DbGridColumn>& EslesmeyenKolonlari() {
    static const QList<ui::DbGridColumn> k = gridKolonlari(eslesmeyenKolonlari());
    return k;
}

Sorgu StokSorgusu(const StokFiltresi& f) {
    Sorgu s;
    const QDate gun = stokGunu(f);
    QStringList kosul = {
        QStringLiteral("b.GIRISCIKIS = 0"),
        // goods that came in after the day were not there yet; an entry without any date stays
        QStringLiteral("(%1 IS NULL OR %1 < :SONRAKIGUN)").arg(kGirisTarihi),
    };
    s.degerler << qMakePair(QStringLiteral("SONRAKIGUN"), QVariant(gunBasi(gun.addDays(1))));
    if (!f.antrepoKodu.isEmpty()) {
        kosul << QStringLiteral("b.ANTREPOKODU = :ANTREPOKODU");
        s.degerler << qMakePair(QStringLiteral("ANTREPOKODU"), QVariant(f.antrepoKodu));
    }
    if (!f.firma.isEmpty()) {
        kosul << QStringLiteral("b.FIRMA = :FIRMA");
        s.degerler << qMakePair(QStringLiteral("FIRMA"), QVariant(f.firma));
    }
    if (f.yalnizKalanlar) kosul << kalan() + QStringLiteral(" > 0");
    if (f.gundenEski >= 0) {
        // more than N days: entered before the day N days back
        kosul << kGirisTarihi + QStringLiteral(" < :ESKISINIR");
        s.degerler << qMakePair(QStringLiteral("ESKISINIR"), QVariant(gunBasi(gun.addDays(-f.gundenEski))));
    }

    s.sql =
        QStringList{
            QStringLiteral("SELECT h.ANTHAREKETID, b.ANTBEYANNAMEID, b.TESCILNO, b.TESCILTARIHI, b.DOSYAYIL, "
                           "b.DOSYASIRA, h.KALEMSIRANO, h.GTIP, h.TICARITANIMI, b.FIRMA, b.ANTREPOKODU, "
                           "h.OLCUBIRIMI31, h.KAPADEDI, h.BRUTKG, h.NETKG,"),
            QStringLiteral("  %1 AS GIRISTARIHI, %2 AS GIREN_K, %3 AS ACILAN_K")
                .arg(kGirisTarihi, kGiren, kAcilan),
            QStringLiteral("FROM ANT_HAREKET h"),
            QStringLiteral("JOIN ANT_BEYANNAME b ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID"),
            // the openings of exits up to the day, summed per declaration number and item
            QStringLiteral("LEFT JOIN (SELECT LTRIM(RTRIM(ac.ACILACAKBEYANNAMENUMARASI)) AS TESCILNO, "
                           "ac.ACILACAKKALEMSIRANO AS KALEMSIRANO,"),
            QStringLiteral(
                "    SUM(CAST(ROUND(COALESCE(ac.ACMAMIKTARI, 0) * 100, 0) AS BIGINT)) AS ACILAN_K"),
            QStringLiteral("  FROM ANT_ACMA ac"),
            QStringLiteral("  JOIN ANT_HAREKET ch ON ch.ANTHAREKETID = ac.ANTHAREKETID"),
            QStringLiteral("  JOIN ANT_BEYANNAME cb ON cb.ANTBEYANNAMEID = ch.ANTBEYANNAMEID"),
            QStringLiteral("  WHERE cb.GIRISCIKIS = 1 AND %1 < :SONRAKIGUN").arg(kCikisTarihi),
            QStringLiteral(
                "  GROUP BY LTRIM(RTRIM(ac.ACILACAKBEYANNAMENUMARASI)), ac.ACILACAKKALEMSIRANO) a"),
            QStringLiteral("  ON a.TESCILNO = LTRIM(RTRIM(b.TESCILNO)) AND a.KALEMSIRANO = h.KALEMSIRANO"),
            QStringLiteral("WHERE ") + kosul.join(QStringLiteral(" AND ")),
            siralama(stokKolonlari(), f.siralamaKolonu, f.azalan,
                     {kGirisTarihi + QStringLiteral(" ASC"), QStringLiteral("b.TESCILNO ASC"),
                      QStringLiteral("h.KALEMSIRANO ASC")},
                     QStringLiteral("h.ANTHAREKETID ASC")),
        }
            .join(u'\n');
    return s;
}

Sorgu EslesmeyenSorgusu(const StokFiltresi& f) {
    Sorgu s;
    const QDate gun = stokGunu(f);
    QStringList kosul = {QStringLiteral("cb.GIRISCIKIS = 1"), QStringLiteral("g.TESCILNO IS NULL"),
                         kCikisTarihi + QStringLiteral(" < :SONRAKIGUN")};
    s.degerler << qMakePair(QStringLiteral("SONRAKIGUN"), QVariant(gunBasi(gun.addDays(1))));
    if (!f.antrepoKodu.isEmpty()) {
        kosul << QStringLiteral("cb.ANTREPOKODU = :ANTREPOKODU");
        s.degerler << qMakePair(QStringLiteral("ANTREPOKODU"), QVariant(f.antrepoKodu));
    }
    if (!f.firma.isEmpty()) {
        kosul << QStringLiteral("cb.FIRMA = :FIRMA");
        s.degerler << qMakePair(QStringLiteral("FIRMA"), QVariant(f.firma));
    }
    const QString acilan = QStringLiteral("LTRIM(RTRIM(ac.ACILACAKBEYANNAMENUMARASI))");
    s.sql =
        QStringList{
            QStringLiteral(
                "SELECT ac.ANTACMAID, cb.ANTBEYANNAMEID, cb.TESCILNO, %1 AS CIKISTARIHI, cb.DOSYAYIL, "
                "cb.DOSYASIRA, ch.KALEMSIRANO, cb.FIRMA, cb.ANTREPOKODU,")
                .arg(kCikisTarihi),
            QStringLiteral("  ac.ACILACAKBEYANNAMENUMARASI, ac.ACILACAKKALEMSIRANO, "
                           "CAST(ROUND(COALESCE(ac.ACMAMIKTARI, 0) * 100, 0) AS BIGINT) AS ACMA_K,"),
            QStringLiteral("  CASE WHEN gd.TESCILNO IS NULL THEN 0 ELSE 1 END AS BEYANNAMEVAR"),
            QStringLiteral("FROM ANT_ACMA ac"),
            QStringLiteral("JOIN ANT_HAREKET ch ON ch.ANTHAREKETID = ac.ANTHAREKETID"),
            QStringLiteral("JOIN ANT_BEYANNAME cb ON cb.ANTBEYANNAMEID = ch.ANTBEYANNAMEID"),
            // the entry items of the register, and their declarations
            QStringLiteral("LEFT JOIN (SELECT LTRIM(RTRIM(gb.TESCILNO)) AS TESCILNO, gh.KALEMSIRANO FROM "
                           "ANT_HAREKET gh"),
            QStringLiteral(
                "  JOIN ANT_BEYANNAME gb ON gb.ANTBEYANNAMEID = gh.ANTBEYANNAMEID WHERE gb.GIRISCIKIS = 0"),
            QStringLiteral("  GROUP BY LTRIM(RTRIM(gb.TESCILNO)), gh.KALEMSIRANO) g"),
            QStringLiteral("  ON g.TESCILNO = %1 AND g.KALEMSIRANO = ac.ACILACAKKALEMSIRANO").arg(acilan),
            QStringLiteral("LEFT JOIN (SELECT LTRIM(RTRIM(TESCILNO)) AS TESCILNO FROM ANT_BEYANNAME WHERE "
                           "GIRISCIKIS = 0"),
            QStringLiteral("  GROUP BY LTRIM(RTRIM(TESCILNO))) gd ON gd.TESCILNO = %1").arg(acilan),
            QStringLiteral("WHERE ") + kosul.join(QStringLiteral(" AND ")),
            siralama(eslesmeyenKolonlari(), f.siralamaKolonu, f.azalan,
                     {kCikisTarihi + QStringLiteral(" ASC"), QStringLiteral("cb.TESCILNO ASC"),
                      QStringLiteral("ch.KALEMSIRANO ASC")},
                     QStringLiteral("ac.ANTACMAID ASC")),
        }
            .join(u'\n');
    return s;
}

void StokAc(db::Dataset& ds, const StokFiltresi& f) {
    const Sorgu s = StokSorgusu(f);
    ds.close();
    ds.setFields({
        alan(QStringLiteral("ANTHAREKETID"), db::FieldType::Integer),
        alan(QStringLiteral("ANTBEYANNAMEID"), db::FieldType::Integer),
        alan(QStringLiteral("TESCILNO"), db::FieldType::Text),
        alan(QStringLiteral("TESCILTARIHI"), db::FieldType::DateTime),
        alan(QStringLiteral("DOSYAYIL"), db::FieldType::Integer),
        alan(QStringLiteral("DOSYASIRA"), db::FieldType::Integer),
        alan(QStringLiteral("KALEMSIRANO"), db::FieldType::Integer),
        alan(QStringLiteral("GTIP"), db::FieldType::Text),
        alan(QStringLiteral("TICARITANIMI"), db::FieldType::Text),
        alan(QStringLiteral("FIRMA"), db::FieldType::Text),
        alan(QStringLiteral("ANTREPOKODU"), db::FieldType::Text),
        alan(QStringLiteral("OLCUBIRIMI31"), db::FieldType::Text),
        alan(QStringLiteral("KAPADEDI"), db::FieldType::Integer),
        alan(QStringLiteral("BRUTKG"), db::FieldType::Decimal),
        alan(QStringLiteral("NETKG"), db::FieldType::Decimal),
        alan(QStringLiteral("GIRISTARIHI"), db::FieldType::DateTime),
        alan(QStringLiteral("GIREN_K"), db::FieldType::LargeInt),
        alan(QStringLiteral("ACILAN_K"), db::FieldType::LargeInt),
        alan(QStringLiteral("DOSYANO"), db::FieldType::Text, true),
        alan(QStringLiteral("GIRENMIKTAR"), db::FieldType::Decimal, true),
        alan(QStringLiteral("ACILANMIKTAR"), db::FieldType::Decimal, true),
        alan(QStringLiteral("KALANMIKTAR"), db::FieldType::Decimal, true),
        alan(QStringLiteral("GUN"), db::FieldType::Integer, true),
        alan(QStringLiteral("DURUM"), db::FieldType::Text, true),
    });
    const QDate gun = stokGunu(f);
    ds.setOnCalcFields([gun](db::Dataset& d) {
        const qint64 giren = d.value(QStringLiteral("GIREN_K")).toLongLong();
        const qint64 acilan = d.value(QStringLiteral("ACILAN_K")).toLongLong();
        const qint64 kalan = giren - acilan;
        d.setCalcValue(QStringLiteral("DOSYANO"), dosyaNo(d));
        d.setCalcValue(QStringLiteral("GIRENMIKTAR"), Miktar(giren));
        d.setCalcValue(QStringLiteral("ACILANMIKTAR"), Miktar(acilan));
        d.setCalcValue(QStringLiteral("KALANMIKTAR"), Miktar(kalan));
        const QDateTime giris = d.value(QStringLiteral("GIRISTARIHI")).toDateTime();
        d.setCalcValue(QStringLiteral("GUN"),
                       giris.isValid() ? QVariant(int(giris.date().daysTo(gun))) : QVariant());
        d.setCalcValue(QStringLiteral("DURUM"), kalan > 0    ? DurumAcik
                                                : kalan == 0 ? DurumKapandi
                                                             : DurumFazlaAcma);
    });
    ds.setSql(s.sql);
    for (const auto& [ad, deger] : s.degerler)
        ds.setParam(ad, deger);
    ds.open();
}

void EslesmeyenAc(db::Dataset& ds, const StokFiltresi& f) {
    const Sorgu s = EslesmeyenSorgusu(f);
    ds.close();
    ds.setFields({
        alan(QStringLiteral("ANTACMAID"), db::FieldType::Integer),
        alan(QStringLiteral("ANTBEYANNAMEID"), db::FieldType::Integer),
        alan(QStringLiteral("TESCILNO"), db::FieldType::Text),
        alan(QStringLiteral("CIKISTARIHI"), db::FieldType::DateTime),
        alan(QStringLiteral("DOSYAYIL"), db::FieldType::Integer),
        alan(QStringLiteral("DOSYASIRA"), db::FieldType::Integer),
        alan(QStringLiteral("KALEMSIRANO"), db::FieldType::Integer),
        alan(QStringLiteral("FIRMA"), db::FieldType::Text),
        alan(QStringLiteral("ANTREPOKODU"), db::FieldType::Text),
        alan(QStringLiteral("ACILACAKBEYANNAMENUMARASI"), db::FieldType::Text),
        alan(QStringLiteral("ACILACAKKALEMSIRANO"), db::FieldType::Integer),
        alan(QStringLiteral("ACMA_K"), db::FieldType::LargeInt),
        alan(QStringLiteral("BEYANNAMEVAR"), db::FieldType::Integer),
        alan(QStringLiteral("DOSYANO"), db::FieldType::Text, true),
        alan(QStringLiteral("ACMAMIKTARI"), db::FieldType::Decimal, true),
        alan(QStringLiteral("NEDEN"), db::FieldType::Text, true),
    });
    ds.setOnCalcFields([](db::Dataset& d) {
        d.setCalcValue(QStringLiteral("DOSYANO"), dosyaNo(d));
        d.setCalcValue(QStringLiteral("ACMAMIKTARI"), Miktar(d.value(QStringLiteral("ACMA_K")).toLongLong()));
        d.setCalcValue(QStringLiteral("NEDEN"), d.value(QStringLiteral("BEYANNAMEVAR")).toInt() == 0
                                                    ? QStringLiteral("Beyanname kayıtta yok")
                                                    : QStringLiteral("Kalem kayıtta yok"));
    });
    ds.setSql(s.sql);
    for (const auto& [ad, deger] : s.degerler)
        ds.setParam(ad, deger);
    ds.open();
}

QStringList FiltreMetni(const StokFiltresi& f, const QList<ui::DbGridColumn>& kolonlar) {
    QStringList out{
        QStringLiteral("Stok Tarihi: %1").arg(stokGunu(f).toString(QStringLiteral("dd.MM.yyyy")))};
    if (!f.antrepoKodu.isEmpty()) out << QStringLiteral("Antrepo Kodu: %1").arg(f.antrepoKodu);
    if (!f.firma.isEmpty()) out << QStringLiteral("Firma: %1").arg(f.firma);
    if (f.yalnizKalanlar) out << QStringLiteral("Yalnız kalanı olanlar");
    if (f.gundenEski >= 0) out << QStringLiteral("%1 günden eski girişler").arg(f.gundenEski);
    if (f.siralamaKolonu >= 0 && f.siralamaKolonu < kolonlar.size())
        out << QStringLiteral("Sıralama: %1 (%2)")
                   .arg(kolonlar[f.siralamaKolonu].title,
                        f.azalan ? QStringLiteral("büyükten küçüğe") : QStringLiteral("küçükten büyüğe"));
    return out;
}

std::optional<KalanBilgisi> KalemKalani(db::Connection& c, const QString& tescilNo, int kalemSiraNo,
                                        int haricAcmaId) {
    const QString no = tescilNo.trimmed();
    QSqlQuery q = c.run(
        QStringList{
            QStringLiteral("SELECT e.ADET, e.GIREN, e.BIRIM,"),
            QStringLiteral("  (SELECT SUM(CAST(ROUND(COALESCE(ac.ACMAMIKTARI, 0) * 100, 0) AS BIGINT)) FROM "
                           "ANT_ACMA ac"),
            QStringLiteral("   JOIN ANT_HAREKET ch ON ch.ANTHAREKETID = ac.ANTHAREKETID"),
            QStringLiteral("   JOIN ANT_BEYANNAME cb ON cb.ANTBEYANNAMEID = ch.ANTBEYANNAMEID"),
            QStringLiteral(
                "   WHERE cb.GIRISCIKIS = 1 AND LTRIM(RTRIM(ac.ACILACAKBEYANNAMENUMARASI)) = :NO1"),
            QStringLiteral("   AND ac.ACILACAKKALEMSIRANO = :KALEM1 AND ac.ANTACMAID <> :HARIC)"),
            QStringLiteral("FROM (SELECT COUNT(*) AS ADET, SUM(%1) AS GIREN, MIN(h.OLCUBIRIMI31) AS BIRIM")
                .arg(kGiren),
            QStringLiteral("  FROM ANT_HAREKET h"),
            QStringLiteral("  JOIN ANT_BEYANNAME b ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID"),
            QStringLiteral("  WHERE b.GIRISCIKIS = 0 AND LTRIM(RTRIM(b.TESCILNO)) = :NO2 AND h.KALEMSIRANO = "
                           ":KALEM2) e"),
        }
            .join(u'\n'),
        {no, kalemSiraNo, haricAcmaId, no, kalemSiraNo});
    if (!q.next() || q.value(0).toLongLong() == 0) return std::nullopt;
    KalanBilgisi k;
    k.giren = q.value(1).toLongLong();
    k.birim = q.value(2).toString();
    k.acilan = q.value(3).toLongLong();
    return k;
}

} // namespace reports
