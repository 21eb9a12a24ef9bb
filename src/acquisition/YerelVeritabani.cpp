#include "acquisition/YerelVeritabani.h"

#include "common/Fonksiyonlar.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "schema/DataModule1.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace acquisition {

namespace {

// Copies the source columns into the target columns; a column the source row lacks reads
// as NULL.
QVariantMap kolonlar(const QSqlQuery& q, std::initializer_list<std::pair<const char*, const char*>> eslesme) {
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (const auto& [hedef, kaynak] : eslesme) {
        const int i = r.indexOf(QLatin1String(kaynak));
        m.insert(QLatin1String(hedef), i < 0 ? QVariant() : q.value(i));
    }
    return m;
}

QString metin(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

struct YerelOkuyucu::Komutlar {
    explicit Komutlar(db::Connection& c)
        : dosya(c, QStringLiteral("SELECT * FROM DOSYALAR WHERE TESCILNO = :TESCILNO")),
          rapor(c, QStringLiteral("SELECT * FROM FAALIYETRAPOREK WHERE DOSYAID = :DOSYAID")),
          kalem(c, QStringLiteral("SELECT * FROM KALEMLER WHERE DOSYAID = :DOSYAID ORDER BY KALEMSIRANO")),
          acma(c, QStringLiteral("SELECT * FROM TCGBACMA WHERE KALEMID = :KALEMID")),
          ozet(c, QStringLiteral("SELECT * FROM OZETBEYAN WHERE DOSYAID = :DOSYAID")),
          teminat(c, QStringLiteral("SELECT * FROM TEMINAT WHERE DOSYAID = :DOSYAID")) {}
    db::Statement dosya, rapor, kalem, acma, ozet, teminat;
};

YerelOkuyucu::YerelOkuyucu(TDM1& dm) : m(std::make_unique<Komutlar>(dm.TarvoDB)) {}
YerelOkuyucu::~YerelOkuyucu() = default;

std::optional<BeyannameVerisi> YerelOkuyucu::oku(const QString& TescilNo) {
    QSqlQuery& dosya = m->dosya.run({TescilNo});
    if (!dosya.next()) {
        dosya.finish();
        return std::nullopt;
    }
    BeyannameVerisi veri;
    const QVariant dosyaId = dosya.value(QStringLiteral("DOSYAID"));
    veri.baslik = kolonlar(dosya, {{"TESCILNO", "TESCILNO"},
                                   {"TESCILTARIHI", "TESCILTARIHI"},
                                   {"GUMRUKKODU", "GONDERILENGUMRUKKODU"},
                                   {"ANTREPOKODU", "ANTREPOKODU"},
                                   {"KAPADEDI", "KAPADEDI"},
                                   {"BEYANTURU", "BEYANTURU"},
                                   {"REJIMKODU", "REJIMKODU"},
                                   {"CIKISTAKIARACINTIPININKODU", "CIKISTAKIARACINTIPININKODU"},
                                   {"CIKISTAKIARACINKIMLIGI", "CIKISTAKIARACINKIMLIGI"},
                                   {"BRUTKG", "BRUTAGIRLIK"},
                                   {"NETKG", "NETAGIRLIK"}});
    const QString aliciId = metin(dosya.value(QStringLiteral("ALICIADRESID")));
    dosya.finish(); // the first file only; the name look-up has a query of its own
    veri.baslik.insert(QStringLiteral("FIRMA"), IsimGetir(aliciId));

    QSqlQuery& rapor = m->rapor.run({dosyaId});
    if (rapor.next()) {
        const QString tasiyiciId = metin(rapor.value(QStringLiteral("TASIYICIFIRMAID")));
        rapor.finish();
        veri.baslik.insert(QStringLiteral("TASIYICIFIRMA"), IsimGetir(tasiyiciId));
    }
    rapor.finish();

    QList<QVariant> kalemIdleri;
    QSqlQuery& kalem = m->kalem.run({dosyaId});
    while (kalem.next()) {
        kalemIdleri << kalem.value(QStringLiteral("KALEMID"));
        veri.kalemler.append({kolonlar(kalem, {{"KALEMSIRANO", "KALEMSIRANO"},
                                               {"GTIP", "GTIP"},
                                               {"TICARITANIMI", "TICARITANIMI"},
                                               {"KAPCINSI", "KAPCINSI"},
                                               {"KAPADEDI", "KAPADEDI"},
                                               {"MARKA", "KAPKONTEYNERMARKASI"},
                                               {"KONTEYNERNO", "KAPKONTEYNERNUMARASI"},
                                               {"BRUTKG", "BRUTAGIRLIK"},
                                               {"NETKG", "NETAGIRLIK"},
                                               {"MIKTAR31", "MIKTAR31"},
                                               {"OLCUBIRIMI31", "OLCUBIRIMI31"}}),
                              {}});
    }
    kalem.finish();
    for (int i = 0; i < veri.kalemler.size(); ++i) {
        QSqlQuery& acma = m->acma.run({kalemIdleri.at(i)});
        while (acma.next())
            veri.kalemler[i].acmalar.append(
                kolonlar(acma, {{"ACILACAKBEYANNAMENUMARASI", "ACILACAKBEYANNAMENUMARASI"},
                                {"ACILACAKKALEMSIRANO", "ACILACAKKALEMSIRANO"},
                                {"ACMAMIKTARI", "ACMAMIKTARI"},
                                {"BILGININTANIMI", "BILGININTANIMI"}}));
        acma.finish();
    }
    // the file's summary declarations, written under every item
    QSqlQuery& ozet = m->ozet.run({dosyaId});
    while (ozet.next())
        veri.ozetBeyanlar.append(
            kolonlar(ozet, {{"OZETBEYANNO", "OZETBEYANNO"}, {"OZETBEYANTARIHI", "OZETBEYANTARIHI"}}));
    ozet.finish();
    QSqlQuery& teminat = m->teminat.run({dosyaId});
    while (teminat.next())
        veri.teminatlar.append(kolonlar(
            teminat, {{"TEMINATTURUKODU", "TEMINATTURUKODU"}, {"TEMINATTUTARI", "TOPLAMTEMINATTUTARI"}}));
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
