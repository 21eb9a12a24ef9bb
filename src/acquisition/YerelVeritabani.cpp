/*
 * Reads one declaration from the customs database with db::Rows statements on dm.TarvoDB and
 * returns it as BeyannameVerisi, or writes it into an operation row. YerelOkuyucu keeps its
 * statements and column maps in a Komutlar object, so one reader reuses across reads the column
 * positions each Kolonlar found on its first row. oku runs the file, report, item, opening,
 * summary and guarantee statements one after another, each ended before the next begins. They are
 * keyed by the file's DOSYAID and each item's KALEMID. YerelBeyannameOku and
 * YerelVeritabanindanBeyannameGetir build a new reader on each call.
 */
#include "acquisition/YerelVeritabani.h"

#include "common/Fonksiyonlar.h"
#include "platform/db/Connection.h"
#include "platform/db/Rows.h"
#include "schema/DataModule1.h"

#include <QStringList>
#include <utility>

namespace acquisition {

namespace {

using Eslesme = std::initializer_list<std::pair<const char*, const char*>>;

// Copies the source columns of a statement's rows into the target columns; a column the
// source row lacks reads as NULL. The columns are found by name on the first row only: a
// statement's columns stay the same from run to run.
class Kolonlar {
public:
    // Each pair is a target key and a source column, in that order; both are read as Latin-1.
    Kolonlar(Eslesme eslesme) {
        for (const auto& [hedef, kaynak] : eslesme) {
            m_hedef << QString::fromLatin1(hedef);
            m_kaynak << QString::fromLatin1(kaynak);
        }
    }
    // Example: in kalemAlanlari the map's MARKA entry is read from the position of
    // KAPKONTEYNERMARKASI.
    QVariantMap oku(const db::Rows& q) {
        bul(q);
        QVariantMap m;
        for (qsizetype i = 0; i < m_hedef.size(); ++i)
            m.insert(m_hedef[i], m_sira[i] < 0 ? QVariant() : q.value(m_sira[i]));
        return m;
    }
    // The i-th source column alone.
    QVariant deger(const db::Rows& q, qsizetype i) {
        bul(q);
        return m_sira[i] < 0 ? QVariant() : q.value(m_sira[i]);
    }

private:
    void bul(const db::Rows& q) {
        // Positions are kept for the object's life; a negative position from indexOf is kept too
        // and read as NULL.
        if (!m_sira.isEmpty()) return;
        for (const QString& k : std::as_const(m_kaynak))
            m_sira << q.indexOf(k);
    }
    QStringList m_hedef, m_kaynak;
    QList<int> m_sira;
};

// A NULL stays a null QString instead of being converted.
QString metin(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

struct YerelOkuyucu::Komutlar {
    // The reader holds a reference to dm.TarvoDB, so it must not outlive that connection.
    explicit Komutlar(TDM1& dm) : c(dm.TarvoDB) {}
    db::Connection& c;
    const QString dosya = QStringLiteral("SELECT * FROM DOSYALAR WHERE TESCILNO = :TESCILNO");
    const QString rapor = QStringLiteral("SELECT * FROM FAALIYETRAPOREK WHERE DOSYAID = :DOSYAID");
    const QString kalem =
        QStringLiteral("SELECT * FROM KALEMLER WHERE DOSYAID = :DOSYAID ORDER BY KALEMSIRANO");
    const QString acma = QStringLiteral("SELECT * FROM TCGBACMA WHERE KALEMID = :KALEMID");
    const QString ozet = QStringLiteral("SELECT * FROM OZETBEYAN WHERE DOSYAID = :DOSYAID");
    const QString teminat = QStringLiteral("SELECT * FROM TEMINAT WHERE DOSYAID = :DOSYAID");
    Kolonlar dosyaAnahtar{{"DOSYAID", "DOSYAID"}, {"ALICIADRESID", "ALICIADRESID"}};
    Kolonlar baslik{{"TESCILNO", "TESCILNO"},
                    {"TESCILTARIHI", "TESCILTARIHI"},
                    {"GUMRUKKODU", "GONDERILENGUMRUKKODU"},
                    {"ANTREPOKODU", "ANTREPOKODU"},
                    {"KAPADEDI", "KAPADEDI"},
                    {"BEYANTURU", "BEYANTURU"},
                    {"REJIMKODU", "REJIMKODU"},
                    {"CIKISTAKIARACINTIPININKODU", "CIKISTAKIARACINTIPININKODU"},
                    {"CIKISTAKIARACINKIMLIGI", "CIKISTAKIARACINKIMLIGI"},
                    {"BRUTKG", "BRUTAGIRLIK"},
                    {"NETKG", "NETAGIRLIK"}};
    Kolonlar tasiyici{{"TASIYICIFIRMAID", "TASIYICIFIRMAID"}};
    Kolonlar kalemAnahtar{{"KALEMID", "KALEMID"}};
    Kolonlar kalemAlanlari{{"KALEMSIRANO", "KALEMSIRANO"},
                           {"GTIP", "GTIP"},
                           {"TICARITANIMI", "TICARITANIMI"},
                           {"KAPCINSI", "KAPCINSI"},
                           {"KAPADEDI", "KAPADEDI"},
                           {"MARKA", "KAPKONTEYNERMARKASI"},
                           {"KONTEYNERNO", "KAPKONTEYNERNUMARASI"},
                           {"BRUTKG", "BRUTAGIRLIK"},
                           {"NETKG", "NETAGIRLIK"},
                           {"MIKTAR31", "MIKTAR31"},
                           {"OLCUBIRIMI31", "OLCUBIRIMI31"}};
    Kolonlar acmaAlanlari{{"ACILACAKBEYANNAMENUMARASI", "ACILACAKBEYANNAMENUMARASI"},
                          {"ACILACAKKALEMSIRANO", "ACILACAKKALEMSIRANO"},
                          {"ACMAMIKTARI", "ACMAMIKTARI"},
                          {"BILGININTANIMI", "BILGININTANIMI"}};
    Kolonlar ozetAlanlari{{"OZETBEYANNO", "OZETBEYANNO"}, {"OZETBEYANTARIHI", "OZETBEYANTARIHI"}};
    Kolonlar teminatAlanlari{{"TEMINATTURUKODU", "TEMINATTURUKODU"},
                             {"TEMINATTUTARI", "TOPLAMTEMINATTUTARI"}};
};

YerelOkuyucu::YerelOkuyucu(TDM1& dm) : m(std::make_unique<Komutlar>(dm)) {}
YerelOkuyucu::~YerelOkuyucu() = default;

std::optional<BeyannameVerisi> YerelOkuyucu::oku(const QString& TescilNo) {
    BeyannameVerisi veri;
    QVariant dosyaId;
    QString aliciId;
    {
        db::Rows dosya(m->c, m->dosya, {TescilNo});
        // An unknown number returns std::nullopt before anything else is read.
        if (!dosya.next()) return std::nullopt;
        // the first file only
        dosyaId = m->dosyaAnahtar.deger(dosya, 0);
        veri.baslik = m->baslik.oku(dosya);
        aliciId = metin(m->dosyaAnahtar.deger(dosya, 1));
    }
    // FIRMA is the name IsimGetir gives for ALICIADRESID; a NULL id is passed as a null string.
    veri.baslik.insert(QStringLiteral("FIRMA"), IsimGetir(aliciId));
    // each statement ends before the next starts: some servers give one result at a time
    std::optional<QString> tasiyiciId;
    {
        db::Rows rapor(m->c, m->rapor, {dosyaId});
        // Only the first report row counts. Without one, TASIYICIFIRMA is left out of the header;
        // a row with a NULL carrier id still adds the name looked up for a null string.
        if (rapor.next()) tasiyiciId = metin(m->tasiyici.deger(rapor, 0));
    }
    if (tasiyiciId) veri.baslik.insert(QStringLiteral("TASIYICIFIRMA"), IsimGetir(*tasiyiciId));
    QList<QVariant> kalemIdleri;
    {
        db::Rows kalem(m->c, m->kalem, {dosyaId});
        while (kalem.next()) {
            // The ids form a list parallel to veri.kalemler, so the i-th id belongs to the i-th
            // item in KALEMSIRANO order.
            kalemIdleri << m->kalemAnahtar.deger(kalem, 0);
            veri.kalemler.append({m->kalemAlanlari.oku(kalem), {}});
        }
    }
    // Openings are read only after the item statement has ended, with one statement per item.
    for (int i = 0; i < veri.kalemler.size(); ++i) {
        db::Rows acma(m->c, m->acma, {kalemIdleri.at(i)});
        while (acma.next())
            veri.kalemler[i].acmalar.append(m->acmaAlanlari.oku(acma));
    }
    // the file's summary declarations, written under every item
    {
        db::Rows ozet(m->c, m->ozet, {dosyaId});
        while (ozet.next())
            veri.ozetBeyanlar.append(m->ozetAlanlari.oku(ozet));
    }
    db::Rows teminat(m->c, m->teminat, {dosyaId});
    while (teminat.next())
        veri.teminatlar.append(m->teminatAlanlari.oku(teminat));
    return veri;
}

std::optional<BeyannameVerisi> YerelBeyannameOku(TDM1& dm, const QString& TescilNo) {
    // Each call builds a new reader, so column positions are found again every time.
    return YerelOkuyucu(dm).oku(TescilNo);
}

bool YerelVeritabanindanBeyannameGetir(TDM1& dm, db::Dataset& AQANT_Beyanname, const QString& TescilNo) {
    const std::optional<BeyannameVerisi> veri = YerelBeyannameOku(dm, TescilNo);
    // An unknown number returns false and leaves the row untouched; otherwise BeyannameYaz writes
    // it, with no transaction or duplicate check here.
    if (!veri) return false;
    BeyannameYaz(dm, AQANT_Beyanname, *veri);
    return true;
}

} // namespace acquisition
