#include "acquisition/YerelVeritabani.h"

#include "common/Fonksiyonlar.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "schema/DataModule1.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <utility>

namespace acquisition {

namespace {

using Eslesme = std::initializer_list<std::pair<const char*, const char*>>;

// Copies the source columns of a statement's rows into the target columns; a column the
// source row lacks reads as NULL. The columns are found by name on the first row only: a
// prepared statement's columns stay the same from run to run, and reading the record of
// every row costs more than the values.
class Kolonlar {
public:
    Kolonlar(Eslesme eslesme) {
        for (const auto& [hedef, kaynak] : eslesme) {
            m_hedef << QString::fromLatin1(hedef);
            m_kaynak << QString::fromLatin1(kaynak);
        }
    }
    QVariantMap oku(const QSqlQuery& q) {
        bul(q);
        QVariantMap m;
        for (qsizetype i = 0; i < m_hedef.size(); ++i)
            m.insert(m_hedef[i], m_sira[i] < 0 ? QVariant() : q.value(m_sira[i]));
        return m;
    }
    // The i-th source column alone.
    QVariant deger(const QSqlQuery& q, qsizetype i) {
        bul(q);
        return m_sira[i] < 0 ? QVariant() : q.value(m_sira[i]);
    }

private:
    void bul(const QSqlQuery& q) {
        if (!m_sira.isEmpty()) return;
        const QSqlRecord r = q.record();
        for (const QString& k : std::as_const(m_kaynak))
            m_sira << r.indexOf(k);
    }
    QStringList m_hedef, m_kaynak;
    QList<int> m_sira;
};

QString metin(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

struct YerelOkuyucu::Komutlar {
    explicit Komutlar(TDM1& dm)
        : isim(dm), dosya(dm.TarvoDB, QStringLiteral("SELECT * FROM DOSYALAR WHERE TESCILNO = :TESCILNO")),
          rapor(dm.TarvoDB, QStringLiteral("SELECT * FROM FAALIYETRAPOREK WHERE DOSYAID = :DOSYAID")),
          kalem(dm.TarvoDB,
                QStringLiteral("SELECT * FROM KALEMLER WHERE DOSYAID = :DOSYAID ORDER BY KALEMSIRANO")),
          acma(dm.TarvoDB, QStringLiteral("SELECT * FROM TCGBACMA WHERE KALEMID = :KALEMID")),
          ozet(dm.TarvoDB, QStringLiteral("SELECT * FROM OZETBEYAN WHERE DOSYAID = :DOSYAID")),
          teminat(dm.TarvoDB, QStringLiteral("SELECT * FROM TEMINAT WHERE DOSYAID = :DOSYAID")) {}
    IsimGetirici isim;
    db::Statement dosya, rapor, kalem, acma, ozet, teminat;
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
    QSqlQuery& dosya = m->dosya.run({TescilNo});
    if (!dosya.next()) {
        dosya.finish();
        return std::nullopt;
    }
    BeyannameVerisi veri;
    const QVariant dosyaId = m->dosyaAnahtar.deger(dosya, 0);
    veri.baslik = m->baslik.oku(dosya);
    const QString aliciId = metin(m->dosyaAnahtar.deger(dosya, 1));
    dosya.finish(); // the first file only
    veri.baslik.insert(QStringLiteral("FIRMA"), m->isim.getir(aliciId));

    QSqlQuery& rapor = m->rapor.run({dosyaId});
    if (rapor.next()) {
        const QString tasiyiciId = metin(m->tasiyici.deger(rapor, 0));
        rapor.finish();
        veri.baslik.insert(QStringLiteral("TASIYICIFIRMA"), m->isim.getir(tasiyiciId));
    }
    rapor.finish();

    QList<QVariant> kalemIdleri;
    QSqlQuery& kalem = m->kalem.run({dosyaId});
    while (kalem.next()) {
        kalemIdleri << m->kalemAnahtar.deger(kalem, 0);
        veri.kalemler.append({m->kalemAlanlari.oku(kalem), {}});
    }
    kalem.finish();
    for (int i = 0; i < veri.kalemler.size(); ++i) {
        QSqlQuery& acma = m->acma.run({kalemIdleri.at(i)});
        while (acma.next())
            veri.kalemler[i].acmalar.append(m->acmaAlanlari.oku(acma));
        acma.finish();
    }
    // the file's summary declarations, written under every item
    QSqlQuery& ozet = m->ozet.run({dosyaId});
    while (ozet.next())
        veri.ozetBeyanlar.append(m->ozetAlanlari.oku(ozet));
    ozet.finish();
    QSqlQuery& teminat = m->teminat.run({dosyaId});
    while (teminat.next())
        veri.teminatlar.append(m->teminatAlanlari.oku(teminat));
    teminat.finish();
    return veri;
}

std::optional<BeyannameVerisi> YerelBeyannameOku(TDM1& dm, const QString& TescilNo) {
    return YerelOkuyucu(dm).oku(TescilNo);
}

bool YerelVeritabanindanBeyannameGetir(TDM1& dm, db::Dataset& AQANT_Beyanname, const QString& TescilNo) {
    const std::optional<BeyannameVerisi> veri = YerelBeyannameOku(dm, TescilNo);
    if (!veri) return false;
    BeyannameYaz(dm, AQANT_Beyanname, *veri);
    return true;
}

} // namespace acquisition
