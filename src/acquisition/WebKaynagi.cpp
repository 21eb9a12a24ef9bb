/*
 * Asks a declaration service for one declaration and turns its SOAP answer into the warehouse row
 * maps. WebdenBeyannameIste builds a client for dm.WSUrl, calls GetBeyannameWithTescilNo, hands
 * the answer to TSonucuEsle and then checks the registration number against the one asked.
 * TSonucuEsle maps the header, the items with their openings, the summary declarations and the
 * guarantees field by field. It reads them through small helpers that turn an absent member into a
 * null QVariant. Each malformed part throws WebHatasi through bozuk, so the caller gets a whole
 * declaration or an exception.
 */
#include "acquisition/WebKaynagi.h"

#include "acquisition/ITarvoWS1.h"
#include "schema/DataModule1.h"

#include <cmath>
#include <limits>

namespace acquisition {

namespace {

using soap::Value;

// Each malformation message goes through here with the same prefix; [[noreturn]] lets callers end
// a branch with it.
[[noreturn]] void bozuk(const QString& neden) {
    throw WebHatasi(QStringLiteral("Web servisinin yanıtı bozuk: ") + neden);
}

// An absent or nil member gives a null QVariant rather than an empty string, so the stored column
// stays NULL.
QVariant metin(const Value& v, const QString& ad) {
    const Value* m = v.find(ad);
    return m && !m->isNull() ? QVariant(v.text(ad)) : QVariant();
}

// Same rule for integers and, below, for numbers: a value the soap reader does not return becomes
// NULL.
QVariant tamsayi(const Value& v, const QString& ad) {
    const auto n = v.integer(ad);
    return n ? QVariant(*n) : QVariant();
}

QVariant sayi(const Value& v, const QString& ad) {
    const auto n = v.number(ad);
    return n ? QVariant(*n) : QVariant();
}

// Unlike the other readers, a missing date throws instead of giving NULL; nerede is the position
// prefix, such as "2. özet beyan: ".
QDateTime tarih(const Value& v, const QString& ad, const QString& nerede) {
    const auto d = v.date(ad);
    if (!d) bozuk(nerede + ad + QStringLiteral(" tarihi yok."));
    return QDateTime(*d, QTime(0, 0));
}

// A package count, truncated toward zero (2.9 is 2, -2.9 is -2).
QVariant kapAdedi(const Value& v, const QString& ad, const QString& nerede) {
    const auto n = v.number(ad);
    if (!n) return {};
    const double t = std::trunc(*n);
    // The negated test also rejects NaN, for which both comparisons are false. For example, 3e9
    // truncates to 3e9, which is above 2147483647, so it throws.
    if (!(t >= std::numeric_limits<qint32>::min() && t <= std::numeric_limits<qint32>::max()))
        bozuk(nerede + QStringLiteral("%1 (%2) tamsayı aralığının dışında.").arg(ad).arg(*n));
    return QVariant(qint32(t));
}

// The first `count` entries of the array that the count precedes.
std::vector<const Value*> girdiler(const Value& v, const QString& sayac, const QString& dizi,
                                   const QString& nerede) {
    // A missing count reads as 0 and yields no entries, even when the array holds some.
    const qint32 sayi = v.integer(sayac).value_or(0);
    if (sayi < 0) bozuk(nerede + QStringLiteral("%1 sıfırdan küçük (%2).").arg(sayac).arg(sayi));
    const Value& a = v.member(dizi);
    // A member that is not an array counts as having no entries.
    const size_t var = a.isArray() ? a.items().size() : 0;
    // Extra entries beyond the count are ignored, and too few throws. Example: Kalem_count 3 with
    // two Kalemler entries throws; Kalem_count 1 with two entries returns only the first.
    if (size_t(sayi) > var)
        bozuk(
            nerede +
            QStringLiteral("%1 %2, ama %3 dizisinde %4 kayıt var.").arg(sayac).arg(sayi).arg(dizi).arg(var));
    std::vector<const Value*> out;
    for (qint32 i = 0; i < sayi; ++i) {
        const Value& g = a.items()[size_t(i)];
        // The position in the message is 1-based. The returned pointers point into v and are valid
        // only while v lives.
        if (!g.isStruct()) bozuk(nerede + QStringLiteral("%1 dizisinin %2. kaydı boş.").arg(dizi).arg(i + 1));
        out.push_back(&g);
    }
    return out;
}

// Example: i 0 and "kalem" give "1. kalem: ".
QString sirali(int i, const QString& ne) {
    return QStringLiteral("%1. %2: ").arg(i + 1).arg(ne);
}

} // namespace

WebCevabi TSonucuEsle(const soap::Value& TSonuc) {
    if (!TSonuc.isStruct()) bozuk(QStringLiteral("sonuç (TSonuc) yok."));
    WebCevabi c;
    c.HataKodu = TSonuc.text(QStringLiteral("HataKodu"));
    c.Bilgi = TSonuc.text(QStringLiteral("Bilgi"));
    // Any other code returns only the code and its text; the Beyanname member is not read.
    if (c.HataKodu != u"00") return c;

    const Value& b = TSonuc.member(QStringLiteral("Beyanname"));
    if (!b.isStruct()) bozuk(QStringLiteral("HataKodu 00, ama beyanname yok."));
    BeyannameVerisi& v = c.Beyanname;
    // Only the registration date is required here, and any other header field may be NULL. FIRMA
    // is taken from the recipient's name as sent, and no TASIYICIFIRMA key is set.
    v.baslik = {
        {QStringLiteral("TESCILNO"), metin(b, QStringLiteral("TescilNo"))},
        {QStringLiteral("TESCILTARIHI"), tarih(b, QStringLiteral("TescilTarihi"), {})},
        {QStringLiteral("GUMRUKKODU"), metin(b, QStringLiteral("GonderilenGumrukKodu"))},
        {QStringLiteral("ANTREPOKODU"), metin(b, QStringLiteral("AntrepoKodu"))},
        {QStringLiteral("KAPADEDI"), tamsayi(b, QStringLiteral("KapAdedi"))},
        {QStringLiteral("BEYANTURU"), metin(b, QStringLiteral("BeyanTuru"))},
        {QStringLiteral("REJIMKODU"), metin(b, QStringLiteral("RejimKodu"))},
        {QStringLiteral("FIRMA"), metin(b, QStringLiteral("AliciFirmaAdi"))},
        {QStringLiteral("CIKISTAKIARACINTIPININKODU"),
         metin(b, QStringLiteral("CikistakiAracinTipininKodu"))},
        {QStringLiteral("CIKISTAKIARACINKIMLIGI"), metin(b, QStringLiteral("CikistakiAracinKimligi"))},
        {QStringLiteral("BRUTKG"), sayi(b, QStringLiteral("BrutAgirlik"))},
        {QStringLiteral("NETKG"), sayi(b, QStringLiteral("NetAgirlik"))},
    };

    // Item package counts go through kapAdedi and are truncated, while the header's KAPADEDI is
    // read with tamsayi.
    const auto kalemler = girdiler(b, QStringLiteral("Kalem_count"), QStringLiteral("Kalemler"), {});
    for (size_t i = 0; i < kalemler.size(); ++i) {
        const Value& k = *kalemler[i];
        const QString nerede = sirali(int(i), QStringLiteral("kalem"));
        KalemVerisi kalem;
        kalem.alanlar = {
            {QStringLiteral("KALEMSIRANO"), tamsayi(k, QStringLiteral("Kalem_Sira_No"))},
            {QStringLiteral("GTIP"), metin(k, QStringLiteral("Gtip"))},
            {QStringLiteral("TICARITANIMI"), metin(k, QStringLiteral("Ticari_Tanimi"))},
            {QStringLiteral("KAPCINSI"), metin(k, QStringLiteral("Cinsi"))},
            {QStringLiteral("KAPADEDI"), kapAdedi(k, QStringLiteral("Adedi"), nerede)},
            {QStringLiteral("MARKA"), metin(k, QStringLiteral("Marka"))},
            {QStringLiteral("KONTEYNERNO"), metin(k, QStringLiteral("Numara"))},
            {QStringLiteral("BRUTKG"), sayi(k, QStringLiteral("Brut_Agirlik"))},
            {QStringLiteral("NETKG"), sayi(k, QStringLiteral("Net_Agirlik"))},
            {QStringLiteral("MIKTAR31"), sayi(k, QStringLiteral("Miktar"))},
            {QStringLiteral("OLCUBIRIMI31"), metin(k, QStringLiteral("Miktar_Birimi"))},
        };
        // The openings' positions in error messages carry their item's prefix, through nerede.
        for (const Value* a : girdiler(k, QStringLiteral("TCGBAcmaKapatma_count"),
                                       QStringLiteral("TCGBAcmaKapatmalar"), nerede))
            kalem.acmalar.append({
                {QStringLiteral("ACILACAKBEYANNAMENUMARASI"),
                 metin(*a, QStringLiteral("Kapatilan_Beyanname_No"))},
                {QStringLiteral("ACILACAKKALEMSIRANO"), tamsayi(*a, QStringLiteral("Kapatilan_Kalem_No"))},
                {QStringLiteral("ACMAMIKTARI"), sayi(*a, QStringLiteral("Kapatilan_Miktar"))},
                {QStringLiteral("BILGININTANIMI"), metin(*a, QStringLiteral("Aciklama"))},
            });
        v.kalemler.append(kalem);
    }

    // Each summary declaration needs its date; a missing one throws with its 1-based position.
    const auto ozetler = girdiler(b, QStringLiteral("OzetBeyan_count"), QStringLiteral("OzetBeyanlar"), {});
    for (size_t i = 0; i < ozetler.size(); ++i)
        v.ozetBeyanlar.append({
            {QStringLiteral("OZETBEYANNO"), metin(*ozetler[i], QStringLiteral("OzetBeyanNo"))},
            {QStringLiteral("OZETBEYANTARIHI"), tarih(*ozetler[i], QStringLiteral("OzetBeyanTarihi"),
                                                      sirali(int(i), QStringLiteral("özet beyan")))},
        });

    for (const Value* t : girdiler(b, QStringLiteral("Teminat_count"), QStringLiteral("Teminatlar"), {}))
        v.teminatlar.append({
            {QStringLiteral("TEMINATTURUKODU"), metin(*t, QStringLiteral("TeminatTuru"))},
            {QStringLiteral("TEMINATTUTARI"), sayi(*t, QStringLiteral("ToplamTeminatTutari"))},
        });
    return c;
}

WebCevabi WebdenBeyannameIste(TDM1& dm, const QString& kullanici, const QString& sifre,
                              const QString& tescilNo) {
    // Without a client the call is not attempted.
    const std::shared_ptr<ITarvoWS> servis = GetITarvoWS(false, ITarvoWSAdresi(dm.WSUrl), nullptr);
    if (!servis) throw WebHatasi(QStringLiteral("Web servisi istemcisi oluşturulamadı."));
    soap::Value sonuc;
    try {
        // SOAP errors are rethrown as WebHatasi with the same message, so callers catch one type.
        sonuc = servis->GetBeyannameWithTescilNo(kullanici, sifre, tescilNo.trimmed());
    } catch (const soap::Error& e) {
        throw WebHatasi(e.message());
    }
    WebCevabi cevap = TSonucuEsle(sonuc);
    // An error code returns before the number check, since no declaration came.
    if (cevap.HataKodu != u"00") return cevap;
    // the operation is filed under the number the user asked for: an answer without it or
    // for another declaration would store the wrong goods under it
    const QString istenen = tescilNo.trimmed();
    const QString gelen = cevap.Beyanname.baslik.value(QStringLiteral("TESCILNO")).toString().trimmed();
    if (gelen.isEmpty())
        throw WebHatasi(QStringLiteral("Web servisinin yanıtında tescil numarası yok; beyanname alınmadı."));
    // Example: asking for " 123 " accepts an answer "123 ", since both trim to "123", and rejects
    // "124".
    if (gelen != istenen)
        throw WebHatasi(
            QStringLiteral("Web servisi istenen %1 yerine %2 tescil numaralı beyannameyi gönderdi; beyanname "
                           "alınmadı.")
                .arg(istenen, gelen));
    // The header is rewritten with the trimmed number that was asked, so padding in the answer
    // never reaches the stored row.
    cevap.Beyanname.baslik.insert(QStringLiteral("TESCILNO"), istenen);
    return cevap;
}

} // namespace acquisition
