/*
 * Lists registered declarations from DOSYALAR for bulk transfer and turns chosen ones into
 * ANT_BEYANNAME operation records. TopluListeSorgusu turns a TopluFiltre into SQL with named
 * parameters. TopluListeyiAc opens a dataset on that SQL whose calculated fields show the file
 * number, party names, direction and a status, and TopluSatiri copies the current row out.
 * TopluAktarim::isle takes such a row, allocates a file number and writes an operation into an
 * ANT_BEYANNAME dataset such as the one IslemVeriKumesi opens, returning database errors as a
 * TopluSonuc instead of throwing them. A tescil number already recorded as an operation counts as
 * processed: the list checks ANT_BEYANNAME directly, and isle asks operations::MukerrerTescilNo.
 */
#include "acquisition/TopluBeyanname.h"

#include "acquisition/YerelVeritabani.h"
#include "common/Fonksiyonlar.h"
#include "operations/AntBeyannameKayit.h"
#include "platform/db/DbError.h"
#include "platform/db/Rows.h"
#include "platform/system/Clock.h"
#include "schema/DataModule1.h"
#include "schema/WarehouseTables.h"

#include <QStringList>

namespace acquisition {

using db::FieldDef;

// Both ends of the date range are passed at midnight. Regime code 7171 and rows without a tescil
// number are always excluded. Each further filter adds an AND clause and puts its value in
// degerler under the same name as its placeholder.
TopluSorgu TopluListeSorgusu(const TopluFiltre& f) {
    TopluSorgu s;
    // the date text is built from dates only
    QString kosul =
        u'(' +
        SQLDateBetweenTwoDates(QStringLiteral("TESCILTARIHI"), QDateTime(f.baslangic, QTime(0, 0)),
                               QDateTime(f.bitis, QTime(0, 0))) +
        QStringLiteral(") AND REJIMKODU <> '7171' AND TESCILNO <> ''");
    // The regime choice depends on where "71" sits in the code: R71XX keeps codes such as 7100,
    // RXX71 keeps codes such as 4071, and R71XX_XX71 keeps any code that contains 71 anywhere.
    switch (f.rejim) {
    case RejimSecimi::R71XX:
        kosul += QStringLiteral(" AND REJIMKODU LIKE '71%'");
        break;
    case RejimSecimi::RXX71:
        kosul += QStringLiteral(" AND REJIMKODU LIKE '%71'");
        break;
    case RejimSecimi::R71XX_XX71:
        kosul += QStringLiteral(" AND REJIMKODU LIKE '%71%'");
        break;
    }
    // A firmaId of 0 means no firm filter. In the either-role case the same id is bound twice,
    // once for each placeholder, because every named parameter needs its own entry.
    if (f.firmaId != 0) {
        switch (f.firmaRolu) {
        case FirmaRolu::GondericiYadaAlici:
            kosul += QStringLiteral(
                " AND ((GONDERICIADRESID = :GONDERICIADRESID) OR (ALICIADRESID = :ALICIADRESID))");
            s.degerler.append({QStringLiteral("GONDERICIADRESID"), f.firmaId});
            s.degerler.append({QStringLiteral("ALICIADRESID"), f.firmaId});
            break;
        case FirmaRolu::Gonderici:
            kosul += QStringLiteral(" AND (GONDERICIADRESID = :GONDERICIADRESID)");
            s.degerler.append({QStringLiteral("GONDERICIADRESID"), f.firmaId});
            break;
        case FirmaRolu::Alici:
            kosul += QStringLiteral(" AND (ALICIADRESID = :ALICIADRESID)");
            s.degerler.append({QStringLiteral("ALICIADRESID"), f.firmaId});
            break;
        }
    }
    // An empty warehouse code adds no condition.
    if (!f.antrepoKodu.isEmpty()) {
        kosul += QStringLiteral(" AND ANTREPOKODU = :ANTREPOKODU");
        s.degerler.append({QStringLiteral("ANTREPOKODU"), f.antrepoKodu});
    }
    // The select list matches the non-calculated fields that TopluListeyiAc declares, in the same
    // order. Rows with the same tescil date are ordered by file year, then by file number.
    s.sql =
        QStringList{
            QStringLiteral("SELECT DOSYAID,DOSYAYIL,DOSYANO,TESCILNO,TESCILTARIHI,BEYANTURU,REJIMKODU,"
                           "GONDERILENGUMRUKKODU,ANTREPOKODU,FATURATUTARI,FATURADK,KAPADEDI,KALEMSAYISI,"
                           "GONDERICIADRESID,ALICIADRESID,ESYANINBULUNDUGUYER FROM DOSYALAR"),
            QStringLiteral("WHERE ") + kosul + QStringLiteral(" ORDER BY TESCILTARIHI,DOSYAYIL,DOSYANO")}
            .join(u'\n');
    return s;
}

// Only the first two characters decide the direction: "7100" gives Giriş, while "4071", a shorter
// code or an empty one gives Çıkış.
QString ListeYonu(const QString& rejimKodu) {
    return rejimKodu.left(2) == QLatin1String("71") ? QStringLiteral("Giriş") : QStringLiteral("Çıkış");
}

// Only characters three and four are checked: "4071" gives 1 and "7100" gives 0, so this is a
// different test from ListeYonu. A code shorter than four characters gives 0.
int IslemYonu(const QString& rejimKodu) {
    return rejimKodu.mid(2, 2) == QLatin1String("71") ? 1 : 0;
}

namespace {

// Returns true when at least one ANT_BEYANNAME row has this tescil number. Each call runs a fresh
// query.
bool islemVar(TDM1& dm, const QString& tescilNo) {
    db::Rows q(dm.TarvoDB,
               QStringLiteral("SELECT ANTBEYANNAMEID,TESCILNO FROM ANT_BEYANNAME WHERE TESCILNO = :TESCILNO"),
               {tescilNo});
    return q.next();
}

// A null column gives an empty string before the id is passed to IsimGetir.
QString metin(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Any previous query is closed before the fields and SQL are replaced. The calculation callback
// keeps a reference to dm, so dm must outlive the dataset while it is open. hataNedeni is copied
// into the callback and may be empty; in that case no row carries an error reason.
void TopluListeyiAc(TDM1& dm, db::Dataset& liste, const TopluFiltre& filtre,
                    std::function<QString(int dosyaId)> hataNedeni) {
    liste.close();
    liste.setConnection(&dm.TarvoDB);
    liste.setFields({
        FieldDef::integer(QStringLiteral("DOSYAID")),
        FieldDef::integer(QStringLiteral("DOSYAYIL")),
        FieldDef::integer(QStringLiteral("DOSYANO")),
        FieldDef::text(QStringLiteral("TESCILNO"), 18),
        FieldDef::dateTime(QStringLiteral("TESCILTARIHI")),
        FieldDef::text(QStringLiteral("BEYANTURU"), 2),
        FieldDef::text(QStringLiteral("REJIMKODU"), 4),
        FieldDef::text(QStringLiteral("GONDERILENGUMRUKKODU"), 6),
        FieldDef::text(QStringLiteral("ANTREPOKODU"), 10),
        FieldDef::decimal(QStringLiteral("FATURATUTARI")),
        FieldDef::text(QStringLiteral("FATURADK"), 3),
        FieldDef::integer(QStringLiteral("KAPADEDI")),
        FieldDef::integer(QStringLiteral("KALEMSAYISI")),
        FieldDef::integer(QStringLiteral("GONDERICIADRESID")),
        FieldDef::integer(QStringLiteral("ALICIADRESID")),
        FieldDef::text(QStringLiteral("ESYANINBULUNDUGUYER"), 40),
        FieldDef::calcText(QStringLiteral("DOSYANOSTR"), 16),
        FieldDef::calcText(QStringLiteral("GONDERICIADISTR"), schema::kFirmaAdiGenisligi),
        FieldDef::calcText(QStringLiteral("ALICIADISTR"), schema::kFirmaAdiGenisligi),
        FieldDef::calcText(QStringLiteral("STATUSTR"), 8),
        FieldDef::calcText(QStringLiteral("GIRISCIKISSTR"), 5),
        FieldDef::calcText(QStringLiteral("HATANEDENI"), 255),
    });
    // No base table or key is named for this list, unlike the operation dataset that
    // IslemVeriKumesi sets up.
    liste.setBaseTable({}, {});
    liste.setOnCalcFields([&dm, hataNedeni](db::Dataset& ds) {
        ds.setCalcValue(QStringLiteral("DOSYANOSTR"),
                        FormatDosyaNo(ds.value(QStringLiteral("DOSYAYIL")).toInt(),
                                      ds.value(QStringLiteral("DOSYANO")).toInt()));
        ds.setCalcValue(QStringLiteral("GONDERICIADISTR"),
                        IsimGetir(metin(ds.value(QStringLiteral("GONDERICIADRESID")))));
        ds.setCalcValue(QStringLiteral("ALICIADISTR"),
                        IsimGetir(metin(ds.value(QStringLiteral("ALICIADRESID")))));
        // An existing operation takes precedence and hides any error reason. Otherwise a non-empty
        // reason gives kHata and no reason gives kYeni. For example, a row whose tescil number is
        // already in ANT_BEYANNAME shows kIslenmis with an empty HATANEDENI, even when hataNedeni
        // returns text.
        const QString neden =
            hataNedeni ? hataNedeni(ds.value(QStringLiteral("DOSYAID")).toInt()) : QString();
        const bool islenmis = islemVar(dm, ds.value(QStringLiteral("TESCILNO")).toString());
        ds.setCalcValue(QStringLiteral("STATUSTR"), islenmis ? kIslenmis : neden.isEmpty() ? kYeni : kHata);
        ds.setCalcValue(QStringLiteral("HATANEDENI"), islenmis ? QString() : neden);
        ds.setCalcValue(QStringLiteral("GIRISCIKISSTR"),
                        ListeYonu(ds.value(QStringLiteral("REJIMKODU")).toString()));
    });
    // Parameters are bound after setSql and before open, so each placeholder in the new text has
    // its value when the query runs.
    const TopluSorgu s = TopluListeSorgusu(filtre);
    liste.setSql(s.sql);
    for (const auto& [ad, deger] : s.degerler)
        liste.setParam(ad, deger);
    liste.open();
}

// Reads the dataset's current row, so the caller must position the dataset first. Only the fields
// that isle uses are copied.
TopluSatir TopluSatiri(const db::Dataset& liste) {
    TopluSatir s;
    s.dosyaId = liste.value(QStringLiteral("DOSYAID")).toInt();
    s.tescilNo = liste.value(QStringLiteral("TESCILNO")).toString();
    s.tescilTarihi = liste.value(QStringLiteral("TESCILTARIHI")).toDateTime();
    s.rejimKodu = liste.value(QStringLiteral("REJIMKODU")).toString();
    s.beyanTuru = liste.value(QStringLiteral("BEYANTURU")).toString();
    return s;
}

// Holds references to dm and the operation dataset, so both must outlive this object. The reader
// and writer are built once and reused for every row.
TopluAktarim::TopluAktarim(TDM1& dm, db::Dataset& islem)
    : m_dm(dm), m_islem(islem), m_okuyucu(dm), m_yazici(dm) {}

TopluSonuc TopluAktarim::isle(const TopluSatir& satir) {
    TDM1& dm = m_dm;
    db::Dataset& islem = m_islem;
    TopluSonuc sonuc;
    // Only db::DbError is caught. Any other exception from the lock, the reader or the writer
    // leaves this call.
    try {
        // Checked before DosyaNoKilidiIle runs, because both the file year and the sequence number
        // are derived from the tescil date.
        if (!satir.tescilTarihi.isValid())
            throw db::DbError(QStringLiteral("HATA: ") + satir.tescilNo +
                              QStringLiteral(" tescil numaralı beyannamenin tescil tarihi yok."));
        // A tescil number that already has an operation returns early as Islenmis with nothing
        // appended. This means a row that is listed twice, or was processed earlier, is not
        // written again.
        dm.DosyaNoKilidiIle([&] {
            if (!operations::MukerrerTescilNo(dm, satir.tescilNo).isEmpty()) {
                sonuc.durum = TopluSonuc::Islenmis;
                return;
            }
            islem.append();
            const int yil = satir.tescilTarihi.date().year();
            // The year is taken from the tescil date, and AntDosyaNoVer gives the sequence number
            // for that same date. Both are assigned while DosyaNoKilidiIle runs the block.
            const int sira = AntDosyaNoVer(satir.tescilTarihi);
            islem.setValue(QStringLiteral("DOSYAYIL"), yil);
            islem.setValue(QStringLiteral("DOSYASIRA"), sira);
            islem.setValue(QStringLiteral("GIRISCIKIS"), IslemYonu(satir.rejimKodu));
            islem.setValue(QStringLiteral("KAYITZAMANI"), sys::Clock::now());
            islem.setValue(QStringLiteral("KULLANICI"), dm.KullaniciId);
            islem.setValue(QStringLiteral("BEYANTURU"), satir.beyanTuru);
            islem.setValue(QStringLiteral("DEVIR"), false);
            islem.setValue(QStringLiteral("SAYIMTUTANAKKG"), 0);
            // a file deleted since the list was read would leave an empty operation behind
            const std::optional<BeyannameVerisi> veri = m_okuyucu.oku(satir.tescilNo);
            if (!veri)
                throw db::DbError(
                    QStringLiteral("HATA: ") + satir.tescilNo +
                    QStringLiteral(" tescil numaralı beyanname yerel veritabanında bulunamadı."));
            // The writer fills the rest of the appended row from the local data, then the row is
            // posted once.
            m_yazici.yaz(islem, *veri);
            islem.post();
            sonuc.durum = TopluSonuc::Islendi;
            sonuc.dosyaYil = yil;
            sonuc.dosyaSira = sira;
        });
    } catch (const db::DbError& e) {
        // the rollback gave the row back as an unsaved one
        islem.cancel();
        // Resetting the result drops any status or file number set before the failure, so the
        // caller sees only the message and the database flag.
        sonuc = TopluSonuc{};
        sonuc.hata = e.message();
        sonuc.veritabaniHatasi = e.concernsTheDatabase();
        // Only database errors get the prefix, and only when it is missing; both messages thrown
        // above already start with "HATA". For example, a database message "x" becomes "HATA: x".
        if (sonuc.veritabaniHatasi && !sonuc.hata.startsWith(QStringLiteral("HATA")))
            sonuc.hata.prepend(QStringLiteral("HATA: ")); // it is the message of the whole run
    }
    return sonuc;
}

// Builds a new TopluAktarim for each call, and with it a new reader and writer. Using one
// TopluAktarim directly avoids this when processing many rows.
TopluSonuc TopluBeyannameIsle(TDM1& dm, db::Dataset& islem, const TopluSatir& satir) {
    return TopluAktarim(dm, islem).isle(satir);
}

// The caller owns the returned dataset. It points at dm.TarvoDB, so it must not outlive dm. Its
// fields come from dm.AQANT_Beyanname, and ANT_BEYANNAME with its key column is named as the base
// table. The id parameter is bound to -1, so opening selects only a row with that id rather than
// the whole table.
std::unique_ptr<db::Dataset> IslemVeriKumesi(TDM1& dm) {
    auto ds = std::make_unique<db::Dataset>(&dm.TarvoDB);
    ds->setSql(QStringList{QStringLiteral("SELECT * FROM ANT_BEYANNAME"),
                           QStringLiteral("WHERE ANTBEYANNAMEID = :ANTBEYANNAMEID")});
    ds->setFields(dm.AQANT_Beyanname.fields());
    ds->setBaseTable(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("ANTBEYANNAMEID"));
    ds->setParam(QStringLiteral("ANTBEYANNAMEID"), -1);
    ds->open();
    return ds;
}

} // namespace acquisition
