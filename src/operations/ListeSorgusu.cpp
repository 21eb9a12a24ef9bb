/*
 * Turns a list filter into the SQL text and named values for the operations list. It also supplies
 * the grid's columns, a readable summary of the filter and the default filter. Identifier filters
 * (registration number, count report number, customs report number) take precedence: when any is
 * given, the date range, direction, warehouse and regime are ignored. ListeFiltreMetni follows the
 * same rule, so the summary shows only the filters that were applied.
 */
#include "operations/ListeSorgusu.h"

#include "common/Fonksiyonlar.h"

#include <QStringList>

namespace operations {

namespace {

// Any value not handled above, including KayitZamani, falls through to the record time.
QString tarihKolonu(TarihTipi t) {
    switch (t) {
    case TarihTipi::TescilTarihi:
        return QStringLiteral("TESCILTARIHI");
    case TarihTipi::GumrukTutanakTarihi:
        return QStringLiteral("GUMRUKTUTANAKTARIHI");
    case TarihTipi::KayitZamani:
        break;
    }
    return QStringLiteral("KAYITZAMANI");
}

// DosyaYilSira, and any value not handled, sort by year first and then by sequence within that
// year.
QStringList siralamaKolonlari(Siralama s) {
    switch (s) {
    case Siralama::SayimTutanakNumarasi:
        return {QStringLiteral("SAYIMTUTANAKNUMARASI")};
    case Siralama::KayitZamani:
        return {QStringLiteral("KAYITZAMANI")};
    case Siralama::TescilTarihi:
        return {QStringLiteral("TESCILTARIHI")};
    case Siralama::GumrukTutanakTarihi:
        return {QStringLiteral("GUMRUKTUTANAKTARIHI")};
    case Siralama::DosyaYilSira:
        break;
    }
    return {QStringLiteral("DOSYAYIL"), QStringLiteral("DOSYASIRA")};
}

} // namespace

ListeSorgusuSonucu ListeSorgusu(const ListeFiltresi& f) {
    ListeSorgusuSonucu s;

    // identifier condition
    QString kimlik;
    if (!f.tescilNo.isEmpty()) {
        // LIKE means wildcard characters typed in the number act as a pattern; the text is bound
        // unchanged.
        kimlik = QStringLiteral("TESCILNO LIKE :TESCILNO");
        s.degerler.append({QStringLiteral("TESCILNO"), f.tescilNo});
    }
    if (!f.sayimTutanakNo.isEmpty()) {
        // bound as a number, so text that is none must be refused here, not by the server
        bool ok = false;
        // The text is trimmed first, so " 42 " is accepted as 42, while "4a" or "" after trimming
        // is refused.
        const qlonglong no = f.sayimTutanakNo.trimmed().toLongLong(&ok);
        if (!ok) {
            // The failed result carries only hata: any value already added for the registration
            // number is dropped, and sql stays empty.
            s.degerler.clear();
            s.hata = QStringLiteral("HATA: Sayım Tutanak Numarası tam sayı olmalıdır: \"%1\"")
                         .arg(f.sayimTutanakNo);
            return s;
        }
        if (!kimlik.isEmpty()) kimlik += QStringLiteral(" AND ");
        kimlik += QStringLiteral(" SAYIMTUTANAKNUMARASI = :SAYIMTUTANAKNUMARASI");
        s.degerler.append({QStringLiteral("SAYIMTUTANAKNUMARASI"), no});
    }
    if (!f.gumrukTutanakNo.isEmpty()) {
        // With a registration number and a customs report number given, the condition reads
        // "TESCILNO LIKE :TESCILNO AND  GUMRUKTUTANAKNO LIKE :GUMRUKTUTANAKNO".
        if (!kimlik.isEmpty()) kimlik += QStringLiteral(" AND ");
        kimlik += QStringLiteral(" GUMRUKTUTANAKNO LIKE :GUMRUKTUTANAKNO");
        s.degerler.append({QStringLiteral("GUMRUKTUTANAKNO"), f.gumrukTutanakNo});
    }

    // An identifier condition replaces the whole range condition.
    QString kosul = kimlik;
    if (kosul.isEmpty()) {
        // range condition; the date text is built from dates only
        kosul = SQLDateBetweenTwoDates(tarihKolonu(f.tarihTipi), QDateTime(f.baslangic, QTime(0, 0)),
                                       QDateTime(f.bitis, QTime(0, 0)));
        // A direction other than Giris or Cikis adds no condition, so both directions are listed.
        if (f.yon == HareketYonu::Giris)
            kosul += QStringLiteral(" AND GIRISCIKIS = 0");
        else if (f.yon == HareketYonu::Cikis)
            kosul += QStringLiteral(" AND GIRISCIKIS = 1");
        if (!f.antrepoKodu.isEmpty()) {
            kosul += QStringLiteral(" AND ANTREPOKODU = :ANTREPOKODU");
            s.degerler.append({QStringLiteral("ANTREPOKODU"), f.antrepoKodu});
        }
        if (!f.rejimKodu.isEmpty()) {
            kosul += QStringLiteral(" AND REJIMKODU = :REJIMKODU");
            s.degerler.append({QStringLiteral("REJIMKODU"), f.rejimKodu});
        }
    }

    // every column of the key follows the chosen direction, so the newest year comes first too
    const QString yon =
        f.siralamaYonu == SiralamaYonu::BuyuktenKucuge ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // For the default key in descending order, this yields "DOSYAYIL DESC" and "DOSYASIRA DESC".
    QStringList sira;
    for (const auto& kolon : siralamaKolonlari(f.siralama))
        sira << kolon + yon;

    // The statement is built as separate lines, for example "SELECT * FROM ANT_BEYANNAME",
    // "WHERE", the condition, then "ORDER BY DOSYAYIL DESC,DOSYASIRA DESC".
    s.sql = QStringList{QStringLiteral("SELECT * FROM ANT_BEYANNAME"), QStringLiteral("WHERE"), kosul,
                        QStringLiteral("ORDER BY ") + sira.join(u',')}
                .join(u'\n');
    return s;
}

const QList<ui::DbGridColumn>& ListeKolonlari() {
    // The list is built once on first call. Each entry gives the field, the heading and, where
    // set, a width.
    static const QList<ui::DbGridColumn> kolonlar = {
        {QStringLiteral("GIRISCIKISSTR"), QStringLiteral("G./Ç."), 40},
        {QStringLiteral("DOSYAYIL"), QStringLiteral("Dosya Yıl"), 50},
        {QStringLiteral("DOSYASIRA"), QStringLiteral("Dosya Sıra")},
        {QStringLiteral("FIRMA"), QStringLiteral("Firma"), 160},
        {QStringLiteral("BEYANTURU"), QStringLiteral("B.T.")},
        {QStringLiteral("REJIMKODU"), QStringLiteral("Rejim Kodu"), 64},
        {QStringLiteral("TESCILNO"), QStringLiteral("Tescil No"), 64, {}, TescilNoOrnegi},
        {QStringLiteral("TESCILTARIHI"), QStringLiteral("Tescil Tarihi"), 96},
        {QStringLiteral("ANTREPOKODU"), QStringLiteral("Antrepo Kodu"), 80},
        {QStringLiteral("SAYIMTUTANAKNUMARASI"), QStringLiteral("Sayım Tutanak Numarası"), 120},
        {QStringLiteral("GUMRUKTUTANAKNO"), QStringLiteral("Gümrük Tutanak No"), 106},
        {QStringLiteral("GUMRUKTUTANAKTARIHI"), QStringLiteral("Güm.Tutanak Tarihi"), 96},
        {QStringLiteral("CIKISTAKIARACINKIMLIGI"), QStringLiteral("Plaka"), 120},
        {QStringLiteral("KAYITZAMANI"), QStringLiteral("Kayıt Zamanı"), 64},
    };
    return kolonlar;
}

QStringList ListeFiltreMetni(const ListeFiltresi& f) {
    // These labels are looked up by the enums' integer values, so their order must follow the
    // enums'. A value outside a list gives an empty label.
    static const QStringList tarihTipleri = {QStringLiteral("Kayıt Zamanı"), QStringLiteral("Tescil Tarihi"),
                                             QStringLiteral("Gümrük Tutanak Tarihi")};
    static const QStringList yonler = {QStringLiteral("Tümü"), QStringLiteral("Giriş"),
                                       QStringLiteral("Çıkış")};
    static const QStringList siralamalar = {QStringLiteral("Dosya Yıl + Sıra"),
                                            QStringLiteral("Sayım Tutanak Numarası"),
                                            QStringLiteral("Kayıt Zamanı"), QStringLiteral("Tescil Tarihi"),
                                            QStringLiteral("Gümrük Tutanak Tarihi")};
    QStringList out;
    if (!f.tescilNo.isEmpty()) out << QStringLiteral("Tescil No: %1").arg(f.tescilNo);
    if (!f.sayimTutanakNo.isEmpty())
        out << QStringLiteral("Sayım Tutanak Numarası: %1").arg(f.sayimTutanakNo);
    if (!f.gumrukTutanakNo.isEmpty()) out << QStringLiteral("Gümrük Tutanak No: %1").arg(f.gumrukTutanakNo);
    // The range lines appear only when no identifier line was added, which mirrors the precedence
    // in ListeSorgusu.
    if (out.isEmpty()) {
        out << QStringLiteral("Tarih Tipi: %1").arg(tarihTipleri.value(int(f.tarihTipi)))
            << QStringLiteral("Tarih: %1 - %2")
                   .arg(f.baslangic.toString(QStringLiteral("dd.MM.yyyy")),
                        f.bitis.toString(QStringLiteral("dd.MM.yyyy")))
            << QStringLiteral("Hareket Yönü: %1").arg(yonler.value(int(f.yon)));
        if (!f.antrepoKodu.isEmpty()) out << QStringLiteral("Antrepo Kodu: %1").arg(f.antrepoKodu);
        if (!f.rejimKodu.isEmpty()) out << QStringLiteral("Rejim Kodu: %1").arg(f.rejimKodu);
    }
    // The sort line is always present, whichever kind of filter applies.
    out << QStringLiteral("Sıralama: %1 (%2)")
               .arg(siralamalar.value(int(f.siralama)), f.siralamaYonu == SiralamaYonu::BuyuktenKucuge
                                                            ? QStringLiteral("Büyükten Küçüğe")
                                                            : QStringLiteral("Küçükten Büyüğe"));
    return out;
}

ListeFiltresi VarsayilanListeFiltresi(const QDate& bugun) {
    ListeFiltresi f;
    f.bitis = bugun;
    // The range runs from 30 days before bugun up to bugun; every other field keeps
    // ListeFiltresi's own defaults.
    f.baslangic = bugun.addDays(-30);
    return f;
}

} // namespace operations
