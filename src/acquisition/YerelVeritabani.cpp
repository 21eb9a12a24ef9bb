#include "acquisition/YerelVeritabani.h"

#include "common/Fonksiyonlar.h"
#include "platform/db/Connection.h"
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

std::optional<BeyannameVerisi> YerelBeyannameOku(TDM1& dm, const QString& TescilNo) {
    db::Connection& c = dm.TarvoDB;
    QSqlQuery dosya = c.run(QStringLiteral("SELECT * FROM DOSYALAR WHERE TESCILNO = :TESCILNO"), {TescilNo});
    if (!dosya.next()) return std::nullopt;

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
    dosya.finish();
    veri.baslik.insert(QStringLiteral("FIRMA"), IsimGetir(aliciId));

    {
        QSqlQuery rapor =
            c.run(QStringLiteral("SELECT * FROM FAALIYETRAPOREK WHERE DOSYAID = :DOSYAID"), {dosyaId});
        if (rapor.next()) {
            const QString tasiyiciId = metin(rapor.value(QStringLiteral("TASIYICIFIRMAID")));
            rapor.finish();
            veri.baslik.insert(QStringLiteral("TASIYICIFIRMA"), IsimGetir(tasiyiciId));
        }
    }

    QList<QVariant> kalemIdleri;
    {
        QSqlQuery kalem =
            c.run(QStringLiteral("SELECT * FROM KALEMLER WHERE DOSYAID = :DOSYAID ORDER BY KALEMSIRANO"),
                  {dosyaId});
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
    }
    for (int i = 0; i < veri.kalemler.size(); ++i) {
        QSqlQuery acma =
            c.run(QStringLiteral("SELECT * FROM TCGBACMA WHERE KALEMID = :KALEMID"), {kalemIdleri.at(i)});
        while (acma.next())
            veri.kalemler[i].acmalar.append(
                kolonlar(acma, {{"ACILACAKBEYANNAMENUMARASI", "ACILACAKBEYANNAMENUMARASI"},
                                {"ACILACAKKALEMSIRANO", "ACILACAKKALEMSIRANO"},
                                {"ACMAMIKTARI", "ACMAMIKTARI"},
                                {"BILGININTANIMI", "BILGININTANIMI"}}));
    }
    {
        // the file's summary declarations, written under every item
        QSqlQuery ozet = c.run(QStringLiteral("SELECT * FROM OZETBEYAN WHERE DOSYAID = :DOSYAID"), {dosyaId});
        while (ozet.next())
            veri.ozetBeyanlar.append(
                kolonlar(ozet, {{"OZETBEYANNO", "OZETBEYANNO"}, {"OZETBEYANTARIHI", "OZETBEYANTARIHI"}}));
    }
    {
        QSqlQuery teminat =
            c.run(QStringLiteral("SELECT * FROM TEMINAT WHERE DOSYAID = :DOSYAID"), {dosyaId});
        while (teminat.next())
            veri.teminatlar.append(kolonlar(
                teminat, {{"TEMINATTURUKODU", "TEMINATTURUKODU"}, {"TEMINATTUTARI", "TOPLAMTEMINATTUTARI"}}));
    }
    return veri;
}

bool YerelVeritabanindanBeyannameGetir(TDM1& dm, db::Dataset& AQANT_Beyanname, const QString& TescilNo) {
    const std::optional<BeyannameVerisi> veri = YerelBeyannameOku(dm, TescilNo);
    if (!veri) return false;
    BeyannameYaz(dm, AQANT_Beyanname, *veri);
    return true;
}

} // namespace acquisition
