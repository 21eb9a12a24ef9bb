/*
 * Builds and runs the SQL for the stock list, for the openings that match no entry item, and for
 * the remainder of a single item. Quantities become whole hundredths on the server before any sum
 * and are divided by 100.0 only in the output column. Yuzdelik and Miktar do the same conversion
 * on this side. Each list's column table pairs a grid column with its ORDER BY expressions, and
 * the public grid lists are built from that same table, so a sort column index means the same
 * column in both. StokAc and EslesmeyenAc take the dialect from the dataset's connection, build
 * the statement and open the dataset with a fixed field list.
 */
#include "reports/StokDurumu.h"

#include "common/Fonksiyonlar.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/system/Clock.h"

#include <QSqlQuery>
#include <cmath>

namespace reports {

namespace {

// Expressions both servers read alike. A quantity becomes whole hundredths before it is
// summed; a declaration number is compared without the blanks around it.
// Whole hundredths stay exact as binary numbers too (up to 2^53), so no conversion is needed.
const QString kGiren = QStringLiteral("ROUND(COALESCE(h.MIKTAR31, 0) * 100, 0)");
// ACILAN_K comes from the openings subquery already in hundredths. It is null when the LEFT JOIN
// found no opening, which counts as nothing opened.
const QString kAcilan = QStringLiteral("COALESCE(a.ACILAN_K, 0)");
// The goods date when set, otherwise the registration date; null only when both are.
const QString kGirisTarihi = QStringLiteral("COALESCE(b.ESYACIKISTARIHI, b.TESCILTARIHI)");
const QString kCikisTarihi = QStringLiteral("COALESCE(cb.ESYACIKISTARIHI, cb.TESCILTARIHI)");

// With MIKTAR31 2400.25 and openings of 0.10 and 0.20, this is 240025 - 30 = 239995, shown as
// 2399.95.
QString kalan() {
    return kGiren + QStringLiteral(" - ") + kAcilan;
}

// 0 something remains, 1 nothing, 2 more was opened than came in
QString durumKodu() {
    // 239995 gives 0, 0 gives 1 and -5 gives 2. The code only sorts the DURUM column; the
    // displayed word comes from the same thresholds in StokSorgusu.
    return QStringLiteral("CASE WHEN %1 > 0 THEN 0 WHEN %1 = 0 THEN 1 ELSE 2 END").arg(kalan());
}

// A list column with the order clause that sorts by it; reversed: the column grows as the
// sort key shrinks (days against the entry date).
struct Kolon {
    ui::DbGridColumn grid;
    QStringList siralama;
    bool ters = false;
};

db::FieldDef alan(const QString& ad, db::FieldType tur) {
    return {ad, tur, 0, true, false, false};
}

// The order of entries is the order of the grid's columns and of StokFiltresi::siralamaKolonu. It
// is independent of the field list in StokAc.
const QList<Kolon>& stokKolonlari() {
    static const QList<Kolon> k = {
        {{QStringLiteral("TESCILNO"), QStringLiteral("Tescil No"), 150, {}, TescilNoOrnegi},
         {QStringLiteral("b.TESCILNO")}},
        {{QStringLiteral("TESCILTARIHI"), QStringLiteral("Tescil Tarihi"), 140},
         {QStringLiteral("b.TESCILTARIHI")}},
        {{QStringLiteral("DOSYANO"), QStringLiteral("Dosya No"), 95, {}, DosyaNoOrnegi},
         {QStringLiteral("b.DOSYAYIL"), QStringLiteral("b.DOSYASIRA")}},
        {{QStringLiteral("KALEMSIRANO"), QStringLiteral("Kalem Sıra"), 72},
         {QStringLiteral("h.KALEMSIRANO")}},
        {{QStringLiteral("GTIP"), QStringLiteral("G.T.İ.P."), 110, {}, GtipOrnegi},
         {QStringLiteral("h.GTIP")}},
        {{QStringLiteral("TICARITANIMI"), QStringLiteral("Ticari Tanımı"), 220},
         {QStringLiteral("h.TICARITANIMI")}},
        {{QStringLiteral("FIRMA"), QStringLiteral("Firma"), 160}, {QStringLiteral("b.FIRMA")}},
        {{QStringLiteral("ANTREPOKODU"), QStringLiteral("Antrepo Kodu"), 92},
         {QStringLiteral("b.ANTREPOKODU")}},
        {{QStringLiteral("GIRENMIKTAR"), QStringLiteral("Giren Miktar"), 90}, {QStringLiteral("h.MIKTAR31")}},
        {{QStringLiteral("OLCUBIRIMI31"), QStringLiteral("Birim"), 45}, {QStringLiteral("h.OLCUBIRIMI31")}},
        {{QStringLiteral("ACILANMIKTAR"), QStringLiteral("Açılan Miktar"), 90}, {kAcilan}},
        {{QStringLiteral("KALANMIKTAR"), QStringLiteral("Kalan Miktar"), 90}, {kalan()}},
        {{QStringLiteral("KAPADEDI"), QStringLiteral("Kap Adedi"), 65}, {QStringLiteral("h.KAPADEDI")}},
        {{QStringLiteral("BRUTKG"), QStringLiteral("Brüt KG"), 85}, {QStringLiteral("h.BRUTKG")}},
        {{QStringLiteral("NETKG"), QStringLiteral("Net KG"), 85}, {QStringLiteral("h.NETKG")}},
        {{QStringLiteral("GIRISTARIHI"), QStringLiteral("Giriş Tarihi"), 140}, {kGirisTarihi}},
        {{QStringLiteral("GUN"), QStringLiteral("Gün"), 45}, {kGirisTarihi}, true},
        {{QStringLiteral("DURUM"), QStringLiteral("Durum"), 80}, {durumKodu()}},
    };
    return k;
}

const QList<Kolon>& eslesmeyenKolonlari() {
    static const QList<Kolon> k = {
        {{QStringLiteral("TESCILNO"), QStringLiteral("Çıkış Tescil No"), 150, {}, TescilNoOrnegi},
         {QStringLiteral("cb.TESCILNO")}},
        {{QStringLiteral("CIKISTARIHI"), QStringLiteral("Çıkış Tarihi"), 140}, {kCikisTarihi}},
        {{QStringLiteral("DOSYANO"), QStringLiteral("Dosya No"), 95, {}, DosyaNoOrnegi},
         {QStringLiteral("cb.DOSYAYIL"), QStringLiteral("cb.DOSYASIRA")}},
        {{QStringLiteral("KALEMSIRANO"), QStringLiteral("Kalem Sıra"), 72},
         {QStringLiteral("ch.KALEMSIRANO")}},
        {{QStringLiteral("FIRMA"), QStringLiteral("Firma"), 160}, {QStringLiteral("cb.FIRMA")}},
        {{QStringLiteral("ANTREPOKODU"), QStringLiteral("Antrepo Kodu"), 92},
         {QStringLiteral("cb.ANTREPOKODU")}},
        {{QStringLiteral("ACILACAKBEYANNAMENUMARASI"),
          QStringLiteral("Açılan Beyanname Tescil No"),
          180,
          {},
          TescilNoOrnegi},
         {QStringLiteral("ac.ACILACAKBEYANNAMENUMARASI")}},
        {{QStringLiteral("ACILACAKKALEMSIRANO"), QStringLiteral("Açılan Kalem Sıra No"), 135},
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
        // The direction is the request flipped for a reversed column. GUN with azalan false gives
        // "COALESCE(...) DESC".
        const bool desc = azalan != k.ters;
        for (const auto& ifade : k.siralama)
            parca << ifade + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    } else {
        // An index out of range, such as the default -1, falls back to the caller's default order.
        parca = varsayilan;
    }
    // The unique id at the end makes rows that tie keep one order from one run to the next.
    parca << sonAnahtar; // one order, whatever ties the chosen column has
    return QStringLiteral("ORDER BY ") + parca.join(QStringLiteral(", "));
}

QDateTime gunBasi(const QDate& d) {
    return QDateTime(d, QTime(0, 0));
}

QDate stokGunu(const StokFiltresi& f) {
    return f.stokTarihi.isValid() ? f.stokTarihi : sys::Clock::today();
}

// "2024/000057", as FormatDosyaNo writes it, made by the server for every row.
QString dosyaNo(const db::Dialect& d, const QString& tablo) {
    return d.concat({d.digits(tablo + QStringLiteral(".DOSYAYIL")), QStringLiteral("'/'"),
                     d.digits(tablo + QStringLiteral(".DOSYASIRA"), 6)});
}

const db::Dialect& dialectOf(db::Dataset& ds) {
    // A dataset without a connection fails with its name before any SQL is built.
    if (!ds.connection()) throw db::DbError(QStringLiteral("%1: bağlantı yok").arg(ds.name()));
    return ds.connection()->dialect();
}

db::FieldList alanlar(const QList<QPair<const char*, db::FieldType>>& liste) {
    db::FieldList out;
    for (const auto& [ad, tur] : liste)
        out << alan(QString::fromLatin1(ad), tur);
    return out;
}

void ac(db::Dataset& ds, const Sorgu& s, const db::FieldList& alanlar) {
    // The dataset is closed before its fields and statement are replaced. The calculated-field
    // handler is cleared, so a handler set for another statement does not run on these fields.
    ds.close();
    ds.setFields(alanlar);
    ds.setOnCalcFields({});
    ds.setSql(s.sql);
    for (const auto& [ad, deger] : s.degerler)
        ds.setParam(ad, deger);
    ds.open();
}

} // namespace

qint64 Yuzdelik(double miktar) {
    // llround removes the binary error of the product: 0.1 * 100 is 10.000000000000002 and gives
    // 10, and 2400.25 gives 240025.
    return qint64(std::llround(miktar * 100.0));
}

double Miktar(qint64 yuzdelik) {
    // the nearest binary value to the decimal, so that it shows and sums back exactly
    return double(yuzdelik) / 100.0;
}

const QList<ui::DbGridColumn>& StokKolonlari() {
    // Built once from the sort table, so the grid's column order and the sort indices cannot drift
    // apart.
    static const QList<ui::DbGridColumn> k = gridKolonlari(stokKolonlari());
    return k;
}

const QList<ui::DbGridColumn>& EslesmeyenKolonlari() {
    static const QList<ui::DbGridColumn> k = gridKolonlari(eslesmeyenKolonlari());
    return k;
}

// Every displayed value, the state's words too, comes from the server: the list is long and
// nothing is computed row by row on this side.
Sorgu StokSorgusu(const StokFiltresi& f, const db::Dialect& d) {
    Sorgu s;
    // An invalid stokTarihi means today. Bounds are taken against the start of the next day, so
    // anything dated during the stock day still counts: 10 March gives < 11 March 00:00.
    const QDate gun = stokGunu(f);
    QStringList kosul = {
        QStringLiteral("b.GIRISCIKIS = 0"),
        // goods that came in after the day were not there yet; an entry without any date stays
        QStringLiteral("(%1 IS NULL OR %1 < :SONRAKIGUN)").arg(kGirisTarihi),
    };
    // GUN is midnight of the stock day, the end point of the day count in the GUN column.
    s.degerler << qMakePair(QStringLiteral("GUN"), QVariant(gunBasi(gun)));
    s.degerler << qMakePair(QStringLiteral("SONRAKIGUN"), QVariant(gunBasi(gun.addDays(1))));
    if (!f.antrepoKodu.isEmpty()) {
        kosul << QStringLiteral("b.ANTREPOKODU = :ANTREPOKODU");
        s.degerler << qMakePair(QStringLiteral("ANTREPOKODU"), QVariant(f.antrepoKodu));
    }
    if (!f.firma.isEmpty()) {
        kosul << QStringLiteral("b.FIRMA = :FIRMA");
        s.degerler << qMakePair(QStringLiteral("FIRMA"), QVariant(f.firma));
    }
    // The remainder expression is repeated because a WHERE clause cannot name a SELECT alias.
    if (f.yalnizKalanlar) kosul << kalan() + QStringLiteral(" > 0");
    if (f.gundenEski >= 0) {
        // more than N days: entered before the day N days back
        kosul << kGirisTarihi + QStringLiteral(" < :ESKISINIR");
        // With 30 days and a stock day of 10 March, the bound is 8 February 00:00. An entry with
        // no date fails the comparison and is left out.
        s.degerler << qMakePair(QStringLiteral("ESKISINIR"), QVariant(gunBasi(gun.addDays(-f.gundenEski))));
    }

    // Both sides of the join are trimmed, so an opening naming " 123 " matches entry "123".
    const QString acilanNo = d.trimmed(QStringLiteral("ac.ACILACAKBEYANNAMENUMARASI"));
    s.sql =
        QStringList{
            QStringLiteral("SELECT b.ANTBEYANNAMEID, b.TESCILNO, b.TESCILTARIHI, %1 AS DOSYANO,")
                .arg(dosyaNo(d, QStringLiteral("b"))),
            QStringLiteral("  h.KALEMSIRANO, h.GTIP, h.TICARITANIMI, b.FIRMA, b.ANTREPOKODU, h.OLCUBIRIMI31, "
                           "h.KAPADEDI, h.BRUTKG, h.NETKG,"),
            // the entered quantity as stored; what was opened and what remains come from whole
            // hundredths, divided only at the end: the nearest binary value to the decimal
            QStringLiteral("  %1 AS GIRISTARIHI, h.MIKTAR31 AS GIRENMIKTAR, %2 / 100.0 AS ACILANMIKTAR,")
                .arg(kGirisTarihi, kAcilan),
            QStringLiteral("  (%1) / 100.0 AS KALANMIKTAR, %2 AS GUN,")
                .arg(kalan(), d.daysBetween(kGirisTarihi, QStringLiteral(":GUN"))),
            QStringLiteral("  CASE WHEN %1 > 0 THEN %2 WHEN %1 = 0 THEN %3 ELSE %4 END AS DURUM")
                .arg(kalan(), d.textLiteral(DurumAcik), d.textLiteral(DurumKapandi),
                     d.textLiteral(DurumFazlaAcma)),
            QStringLiteral("FROM ANT_HAREKET h"),
            QStringLiteral("JOIN ANT_BEYANNAME b ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID"),
            // the openings of exits up to the day, summed per declaration number and item
            QStringLiteral("LEFT JOIN (SELECT %1 AS TESCILNO, ac.ACILACAKKALEMSIRANO AS KALEMSIRANO,")
                .arg(acilanNo),
            QStringLiteral("    SUM(ROUND(ac.ACMAMIKTARI * 100, 0)) AS ACILAN_K"),
            QStringLiteral("  FROM ANT_ACMA ac"),
            QStringLiteral("  JOIN ANT_HAREKET ch ON ch.ANTHAREKETID = ac.ANTHAREKETID"),
            QStringLiteral("  JOIN ANT_BEYANNAME cb ON cb.ANTBEYANNAMEID = ch.ANTBEYANNAMEID"),
            QStringLiteral("  WHERE cb.GIRISCIKIS = 1 AND %1 < :SONRAKIGUN").arg(kCikisTarihi),
            QStringLiteral("  GROUP BY %1, ac.ACILACAKKALEMSIRANO) a").arg(acilanNo),
            QStringLiteral("  ON a.TESCILNO = %1 AND a.KALEMSIRANO = h.KALEMSIRANO")
                .arg(d.trimmed(QStringLiteral("b.TESCILNO"))),
            QStringLiteral("WHERE ") + kosul.join(QStringLiteral(" AND ")),
            siralama(stokKolonlari(), f.siralamaKolonu, f.azalan,
                     {kGirisTarihi + QStringLiteral(" ASC"), QStringLiteral("b.TESCILNO ASC"),
                      QStringLiteral("h.KALEMSIRANO ASC")},
                     QStringLiteral("h.ANTHAREKETID ASC")),
        }
            .join(u'\n');
    return s;
}

Sorgu EslesmeyenSorgusu(const StokFiltresi& f, const db::Dialect& d) {
    Sorgu s;
    const QDate gun = stokGunu(f);
    // g.TESCILNO null means no entry item has this number and item. gd, joined on the number
    // alone, separates the two NEDEN texts: a missing declaration, or a declaration without that
    // item. Both subqueries are grouped, so each opening yields at most one row. Filters other
    // than warehouse and firm do not apply to this list.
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
    const QString acilan = d.trimmed(QStringLiteral("ac.ACILACAKBEYANNAMENUMARASI"));
    const QString giris = d.trimmed(QStringLiteral("gb.TESCILNO"));
    s.sql =
        QStringList{
            QStringLiteral(
                "SELECT ac.ANTACMAID, cb.ANTBEYANNAMEID, cb.TESCILNO, %1 AS CIKISTARIHI, %2 AS DOSYANO,")
                .arg(kCikisTarihi, dosyaNo(d, QStringLiteral("cb"))),
            QStringLiteral("  ch.KALEMSIRANO, cb.FIRMA, cb.ANTREPOKODU, ac.ACILACAKBEYANNAMENUMARASI, "
                           "ac.ACILACAKKALEMSIRANO,"),
            QStringLiteral("  ROUND(ac.ACMAMIKTARI * 100, 0) / 100.0 AS ACMAMIKTARI,"),
            QStringLiteral("  CASE WHEN gd.TESCILNO IS NULL THEN %1 ELSE %2 END AS NEDEN")
                .arg(d.textLiteral(QStringLiteral("Beyanname kayıtta yok")),
                     d.textLiteral(QStringLiteral("Kalem kayıtta yok"))),
            QStringLiteral("FROM ANT_ACMA ac"),
            QStringLiteral("JOIN ANT_HAREKET ch ON ch.ANTHAREKETID = ac.ANTHAREKETID"),
            QStringLiteral("JOIN ANT_BEYANNAME cb ON cb.ANTBEYANNAMEID = ch.ANTBEYANNAMEID"),
            // the entry items of the register, and their declarations
            QStringLiteral("LEFT JOIN (SELECT %1 AS TESCILNO, gh.KALEMSIRANO FROM ANT_HAREKET gh").arg(giris),
            QStringLiteral(
                "  JOIN ANT_BEYANNAME gb ON gb.ANTBEYANNAMEID = gh.ANTBEYANNAMEID WHERE gb.GIRISCIKIS = 0"),
            QStringLiteral("  GROUP BY %1, gh.KALEMSIRANO) g").arg(giris),
            QStringLiteral("  ON g.TESCILNO = %1 AND g.KALEMSIRANO = ac.ACILACAKKALEMSIRANO").arg(acilan),
            QStringLiteral("LEFT JOIN (SELECT %1 AS TESCILNO FROM ANT_BEYANNAME gb WHERE gb.GIRISCIKIS = 0")
                .arg(giris),
            QStringLiteral("  GROUP BY %1) gd ON gd.TESCILNO = %2").arg(giris, acilan),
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
    using T = db::FieldType;
    // The dialect is looked up while the arguments are evaluated, before ac runs. A missing
    // connection therefore throws before the dataset is closed.
    ac(ds, StokSorgusu(f, dialectOf(ds)),
       alanlar({{"ANTBEYANNAMEID", T::Integer},
                {"TESCILNO", T::Text},
                {"TESCILTARIHI", T::DateTime},
                {"DOSYANO", T::Text},
                {"KALEMSIRANO", T::Integer},
                {"GTIP", T::Text},
                {"TICARITANIMI", T::Text},
                {"FIRMA", T::Text},
                {"ANTREPOKODU", T::Text},
                {"OLCUBIRIMI31", T::Text},
                {"KAPADEDI", T::Integer},
                {"BRUTKG", T::Decimal},
                {"NETKG", T::Decimal},
                {"GIRISTARIHI", T::DateTime},
                {"GIRENMIKTAR", T::Decimal},
                {"ACILANMIKTAR", T::Decimal},
                {"KALANMIKTAR", T::Decimal},
                {"GUN", T::Integer},
                {"DURUM", T::Text}}));
}

void EslesmeyenAc(db::Dataset& ds, const StokFiltresi& f) {
    using T = db::FieldType;
    ac(ds, EslesmeyenSorgusu(f, dialectOf(ds)),
       alanlar({{"ANTACMAID", T::Integer},
                {"ANTBEYANNAMEID", T::Integer},
                {"TESCILNO", T::Text},
                {"CIKISTARIHI", T::DateTime},
                {"DOSYANO", T::Text},
                {"KALEMSIRANO", T::Integer},
                {"FIRMA", T::Text},
                {"ANTREPOKODU", T::Text},
                {"ACILACAKBEYANNAMENUMARASI", T::Text},
                {"ACILACAKKALEMSIRANO", T::Integer},
                {"ACMAMIKTARI", T::Decimal},
                {"NEDEN", T::Text}}));
}

QStringList FiltreMetni(const StokFiltresi& f, const QList<ui::DbGridColumn>& kolonlar) {
    // The first line is always the stock day (today when unset), in dd.MM.yyyy form.
    QStringList out{
        QStringLiteral("Stok Tarihi: %1").arg(stokGunu(f).toString(QStringLiteral("dd.MM.yyyy")))};
    if (!f.antrepoKodu.isEmpty()) out << QStringLiteral("Antrepo Kodu: %1").arg(f.antrepoKodu);
    if (!f.firma.isEmpty()) out << QStringLiteral("Firma: %1").arg(f.firma);
    if (f.yalnizKalanlar) out << QStringLiteral("Yalnız kalanı olanlar");
    if (f.gundenEski >= 0) out << QStringLiteral("%1 günden eski girişler").arg(f.gundenEski);
    // The sort line appears only when the index fits the column list the caller passes, which
    // should be the list the filter's index refers to.
    if (f.siralamaKolonu >= 0 && f.siralamaKolonu < kolonlar.size())
        out << QStringLiteral("Sıralama: %1 (%2)")
                   .arg(kolonlar[f.siralamaKolonu].title,
                        f.azalan ? QStringLiteral("büyükten küçüğe") : QStringLiteral("küçükten büyüğe"));
    return out;
}

std::optional<KalanBilgisi> KalemKalani(db::Connection& c, const QString& tescilNo, int kalemSiraNo,
                                        int haricAcmaId) {
    const QString no = tescilNo.trimmed();
    const db::Dialect& d = c.dialect();
    // Entry items with this trimmed number and item are counted and summed in e. Several such
    // items add their quantities, and the lowest unit is kept. The scalar subquery sums every
    // stored exit opening except haricAcmaId, whatever its date. The values list follows the order
    // of the placeholders in the text.
    QSqlQuery q = c.run(
        QStringList{
            QStringLiteral("SELECT e.ADET, e.GIREN, e.BIRIM,"),
            QStringLiteral("  (SELECT SUM(ROUND(ac.ACMAMIKTARI * 100, 0)) FROM ANT_ACMA ac"),
            QStringLiteral("   JOIN ANT_HAREKET ch ON ch.ANTHAREKETID = ac.ANTHAREKETID"),
            QStringLiteral("   JOIN ANT_BEYANNAME cb ON cb.ANTBEYANNAMEID = ch.ANTBEYANNAMEID"),
            QStringLiteral("   WHERE cb.GIRISCIKIS = 1 AND %1 = :NO1")
                .arg(d.trimmed(QStringLiteral("ac.ACILACAKBEYANNAMENUMARASI"))),
            QStringLiteral("   AND ac.ACILACAKKALEMSIRANO = :KALEM1 AND ac.ANTACMAID <> :HARIC)"),
            QStringLiteral("FROM (SELECT COUNT(*) AS ADET, SUM(%1) AS GIREN, MIN(h.OLCUBIRIMI31) AS BIRIM")
                .arg(kGiren),
            QStringLiteral("  FROM ANT_HAREKET h"),
            QStringLiteral("  JOIN ANT_BEYANNAME b ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID"),
            QStringLiteral("  WHERE b.GIRISCIKIS = 0 AND %1 = :NO2 AND h.KALEMSIRANO = :KALEM2) e")
                .arg(d.trimmed(QStringLiteral("b.TESCILNO"))),
        }
            .join(u'\n'),
        {no, kalemSiraNo, haricAcmaId, no, kalemSiraNo});
    // sums of whole hundredths, which may come back as binary numbers
    const auto yuzdelik = [&](int i) { return qint64(std::llround(q.value(i).toDouble())); };
    // COUNT is 0 when the register holds no such item, so the caller gets no value rather than a
    // zero remainder.
    if (!q.next() || q.value(0).toLongLong() == 0) return std::nullopt;
    KalanBilgisi k;
    k.giren = yuzdelik(1);
    k.birim = q.value(2).toString();
    k.acilan = yuzdelik(3);
    return k;
}

} // namespace reports
