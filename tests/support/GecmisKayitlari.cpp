/*
 * Test helpers for the change history. antrepoTablolari snapshots every warehouse table as text,
 * keyed "TABLE#identity". gecmistenKur replays the ANT_DEGISIKLIK entries after a given SIRA onto
 * such a snapshot and records every mismatch, so a replayed earlier snapshot can be compared with
 * a fresh one. gecmisSorgusu and gecmis flatten the JSON history into one row per changed column
 * using SQLite's json_each.
 */
#include "support/GecmisKayitlari.h"

#include "history/DegisiklikKaydi.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Rows.h"
#include "schema/DataModule1.h"
#include "schema/WarehouseTables.h"
#include "support/BeyannameDosyasi.h"

#include <QTest>

namespace testing {

void adminGirisi(TDM1& dm) {
    dm.KullaniciId = 1;
    dm.KullaniciLOGON = QStringLiteral("ADMIN");
    // The user is set first, then recording starts; writes meant to be recorded must come after
    // this call.
    history::GecmisKaydiniBaslat(dm);
}

void listedeBul(TDM1& dm, int antBeyannameId) {
    db::Dataset& ds = dm.AQANT_Beyanname;
    ds.close();
    ds.setSql(QStringLiteral("SELECT * FROM ANT_BEYANNAME ORDER BY ANTBEYANNAMEID"));
    ds.open();
    // On failure QVERIFY returns from this helper only; the calling test carries on unless it
    // checks QTest::currentTestFailed().
    QVERIFY(ds.locate(QStringLiteral("ANTBEYANNAMEID"), antBeyannameId));
}

namespace {

// Brings a read value to the type named by its column definition before DegerMetni turns it into
// text; for example, any "numeric..." type becomes a double. Null stays null.
QVariant tipli(const QString& tip, const QVariant& v) {
    if (v.isNull()) return {};
    if (tip.startsWith(QLatin1String("numeric"))) return v.toDouble();
    if (tip == QLatin1String("bit")) return v.toBool();
    if (tip == QLatin1String("datetime"))
        return v.typeId() == QMetaType::QString ? QVariant(db::parseDateTimeText(v.toString())) : v;
    if (tip == QLatin1String("int") || tip == QLatin1String("bigint")) return v.toLongLong();
    return v.toString();
}

} // namespace

TabloMetinleri antrepoTablolari(db::Connection& c) {
    TabloMetinleri out;
    for (const db::TableDef& t : schema::warehouseTables()) {
        QStringList kolonlar;
        for (const db::ColumnDef& k : t.columns)
            kolonlar << k.name;
        db::Rows r(c, QStringLiteral("SELECT %1 FROM %2").arg(kolonlar.join(u','), t.name));
        while (r.next()) {
            QMap<QString, QString> satir;
            QString anahtar;
            // The identity column becomes the key and is not stored. Null values are left out, so
            // an absent column stands for null; a table without an identity column keys every row
            // as "TABLE#".
            for (int i = 0; i < t.columns.size(); ++i) {
                const QString metin = history::DegerMetni(tipli(t.columns[i].type, r.value(i)));
                if (t.columns[i].identity)
                    anahtar = metin;
                else if (!metin.isNull())
                    satir.insert(t.columns[i].name, metin);
            }
            out.insert(t.name + u'#' + anahtar, satir);
        }
    }
    return out;
}

namespace {

// The history, one line per changed column of each row written (SQLite's JSON functions), in
// chain order: what the tests ask of it. A row written without a value has one line, KOLON null.
const QString kAlanlar = QStringLiteral(
    "WITH GECMIS AS (SELECT D.DEGISIKLIKID, D.SIRA, D.ZAMAN, D.KULLANICIID, D.KULLANICILOGON, D.ISTASYON, "
    "D.KOMUT, D.ANTBEYANNAMEID, D.OZET, S.key AS SATIRNO, A.key AS ALANNO, "
    "json_extract(S.value, '$[0]') AS TABLO, json_extract(S.value, '$[1]') AS ANAHTAR, "
    "json_extract(S.value, '$[2]') AS ISLEM, json_extract(A.value, '$[0]') AS KOLON, "
    "CASE json_extract(S.value, '$[2]') WHEN 'E' THEN NULL ELSE json_extract(A.value, '$[1]') END AS ESKIDEGER, "
    "CASE json_extract(S.value, '$[2]') WHEN 'E' THEN json_extract(A.value, '$[1]') WHEN 'S' THEN NULL "
    "ELSE json_extract(A.value, '$[2]') END AS YENIDEGER "
    "FROM ANT_DEGISIKLIK D JOIN json_each(D.DEGISIKLIKLER) S LEFT JOIN json_each(S.value, '$[3]') A) ");

} // namespace

// Entries are replayed in SIRA order. An insert adds its values, a delete must match the row
// exactly and then removes it, and an update checks each old value before writing the new one.
// farklar must not be null.
TabloMetinleri gecmistenKur(db::Connection& c, TabloMetinleri tablolar, int sirasindan, QStringList* farklar) {
    db::Rows r(c, QStringLiteral("SELECT SIRA, DEGISIKLIKLER FROM ANT_DEGISIKLIK WHERE SIRA > :S ORDER BY SIRA"),
               {sirasindan});
    while (r.next()) {
        const QString sira = r.value(0).toString();
        const QList<history::SatirDegisikligi> yazilanlar = history::DegisiklikleriCoz(r.value(1).toString());
        // An entry that decodes to no rows counts as a difference.
        if (yazilanlar.isEmpty()) farklar->append(sira + QStringLiteral(": değişiklikler okunamadı"));
        for (const history::SatirDegisikligi& y : yazilanlar) {
            const QString satir = y.tablo + u'#' + y.anahtar.toString();
            const bool var = tablolar.contains(satir);
            if (y.islem == history::kEkleme) {
                // The insert is still applied, merging its values into the existing row.
                if (var) farklar->append(sira + QStringLiteral(": eklenen satır zaten var: ") + satir);
                QMap<QString, QString>& s = tablolar[satir];
                for (const history::AlanDegisikligi& a : y.alanlar)
                    s.insert(a.kolon, a.yeni);
                continue;
            }
            if (!var) {
                farklar->append(sira + QStringLiteral(": satır yok: ") + satir);
                continue;
            }
            QMap<QString, QString>& s = tablolar[satir];
            if (y.islem == history::kSilme) {
                // every value the row had goes with it, and no other
                QMap<QString, QString> silinen;
                for (const history::AlanDegisikligi& a : y.alanlar)
                    silinen.insert(a.kolon, a.eski);
                // The maps are compared whole, so a missing column or an extra one both count as a
                // mismatch.
                if (silinen != s)
                    farklar->append(QStringLiteral("%1: silinen %2 satırının değerleri tutmuyor").arg(sira, satir));
                tablolar.remove(satir);
                continue;
            }
            for (const history::AlanDegisikligi& a : y.alanlar) {
                // A missing column reads as a null QString, so a null old value matches a column
                // that was null before.
                if (s.value(a.kolon) != a.eski)
                    farklar->append(QStringLiteral("%1: %2.%3 eski değeri '%4', kayıtta '%5'")
                                        .arg(sira, satir, a.kolon, a.eski, s.value(a.kolon)));
                // A null new value removes the column, keeping the rule that absent means null.
                if (a.yeni.isNull())
                    s.remove(a.kolon);
                else
                    s.insert(a.kolon, a.yeni);
            }
        }
    }
    return tablolar;
}

QString gecmisSorgusu(const QString& kolonlar, const QString& kosul) {
    // For example, gecmisSorgusu("KOLON", "TABLO = 'X'") appends "SELECT KOLON FROM GECMIS WHERE
    // TABLO = 'X' ORDER BY ...". An empty condition adds no WHERE.
    return kAlanlar + QStringLiteral("SELECT %1 FROM GECMIS %2 ORDER BY SIRA, SATIRNO, ALANNO")
                          .arg(kolonlar, kosul.isEmpty() ? QString() : QStringLiteral("WHERE ") + kosul);
}

QVariantList gecmis(db::Connection& c, const QString& kolonlar, const QString& kosul) {
    return satirlar(c, gecmisSorgusu(kolonlar, kosul));
}

int sonSira(db::Connection& c) {
    // Gives 0 for an empty history, so calling gecmistenKur with this value taken before a change
    // replays everything written after it.
    return c.scalar(QStringLiteral("SELECT COALESCE(MAX(SIRA), 0) FROM ANT_DEGISIKLIK")).toInt();
}

} // namespace testing
