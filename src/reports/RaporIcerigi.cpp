/*
 * Computes the texts the count reports and the label print from one row of the printing dataset.
 * SatirOku copies the steering columns into a RaporSatiri, and the builders turn that into a
 * weight value and phrase, note lines and the declaration fields. Every net-or-gross choice rests
 * on SAYIMTUTANAKKG reading as 1. For an exit, BeyannameleriTopla first gathers the distinct
 * declarations from the item and opening datasets. CikisSayimIcerigi then prints the first one in
 * the sentence and lists the rest in the notes.
 */
#include "reports/RaporIcerigi.h"

#include "platform/db/Dataset.h"
#include "platform/report/Report.h"

#include <QLocale>

namespace reports {

namespace {

const QString kAntHareketId = QStringLiteral("ANTHAREKETID");

// A null steering column counts as 0, as the integer read of a null does.
int tamSayi(const QVariant& v) {
    return v.isNull() ? 0 : v.toInt();
}

bool net(const RaporSatiri& satir) {
    return tamSayi(satir.sayimTutanakKg) == 1;
}

// Restores the item list's position and display updates on every way out.
class HareketKonumu {
public:
    // Display updates stay off for the whole walk. The destructor moves back only when the dataset
    // is still open and a row was recorded. It swallows a failing moveTo, because a destructor
    // that throws while another exception unwinds ends the program. enableControls runs either
    // way.
    explicit HareketKonumu(db::Dataset& ds) : m_ds(ds), m_row(ds.row()) { m_ds.disableControls(); }
    ~HareketKonumu() {
        try {
            if (m_ds.active() && m_row >= 0) m_ds.moveTo(m_row);
        } catch (...) {
        }
        m_ds.enableControls();
    }

private:
    db::Dataset& m_ds;
    int m_row;
};

} // namespace

RaporSatiri SatirOku(db::Dataset& qrp) {
    RaporSatiri s;
    // A closed or empty dataset gives all-null columns. Those read as gross (tamSayi gives 0) and
    // print as empty texts.
    if (!qrp.active() || qrp.isEmpty()) return s;
    s.sayimTutanakKg = qrp.value(QStringLiteral("SAYIMTUTANAKKG"));
    s.kapAdedi = qrp.value(QStringLiteral("KAPADEDI"));
    s.netKg = qrp.value(QStringLiteral("NETKG"));
    s.brutKg = qrp.value(QStringLiteral("BRUTKG"));
    s.aciklama = qrp.value(QStringLiteral("ACIKLAMA"));
    return s;
}

bool TarihVar(const QDateTime& tarih) {
    // A null or invalid value fails isValid. A stored date in year 1899 or earlier is treated as
    // no date.
    return tarih.isValid() && tarih.date().year() > 1899;
}

QString KisaTarih(const QDateTime& tarih) {
    if (!TarihVar(tarih)) return {};
    return QLocale().toString(tarih.date(), QLocale::ShortFormat);
}

QString DuzMetin(const QVariant& deger) {
    if (!deger.isValid() || deger.isNull()) return {};
    if (deger.typeId() == QMetaType::QString) {
        // a decimal read as text from the server
        bool ok = false;
        const double d = deger.toString().toDouble(&ok);
        return ok ? report::plainDecimal(d) : deger.toString();
    }
    return report::displayText(deger);
}

void BeyannameEkle(BeyannameListesi& liste, const QString& numara, const QDateTime& tarih) {
    if (numara.isEmpty()) return;
    // A linear scan with exact comparison, so " 123" and "123" are listed twice.
    for (const auto& b : liste)
        if (b.numara == numara) return;
    liste.append({numara, tarih});
}

BeyannameListesi BeyannameleriTopla(db::Dataset& hareket, db::Dataset& acma) {
    BeyannameListesi liste;
    HareketKonumu konum(hareket);
    for (hareket.first(); !hareket.eof(); hareket.next()) {
        // acma is closed before the parameter is set, so the open uses the current item's id. It
        // is closed after the inner loop, so it ends closed even when an item has no openings.
        acma.close();
        acma.setParam(kAntHareketId, hareket.value(kAntHareketId));
        acma.open();
        for (acma.first(); !acma.eof(); acma.next())
            BeyannameEkle(liste, acma.value(QStringLiteral("ACILACAKBEYANNAMENUMARASI")).toString(),
                          acma.value(QStringLiteral("ACILACAKBEYANNAMETARIHI")).toDateTime());
        acma.close();
    }
    return liste;
}

QString AgirlikDegeri(const RaporSatiri& satir) {
    return DuzMetin(net(satir) ? satir.netKg : satir.brutKg);
}

QString AgirlikIfadesi(const RaporSatiri& satir) {
    return net(satir) ? QStringLiteral("KG net ağırlığındaki") : QStringLiteral("KG brüt ağırlığındaki");
}

SayimTutanagiIcerigi GirisSayimIcerigi(const RaporSatiri& satir) {
    SayimTutanagiIcerigi c;
    c.agirlikDegeri = AgirlikDegeri(satir);
    c.agirlikIfadesi = AgirlikIfadesi(satir);
    c.notlar << satir.aciklama.toString();
    return c;
}

SayimTutanagiIcerigi CikisSayimIcerigi(const RaporSatiri& satir, const BeyannameListesi& beyannameler) {
    SayimTutanagiIcerigi c;
    if (beyannameler.isEmpty()) {
        c.beyanTarihi = BosTarih;
        c.beyanNumarasi = BosBeyanNo;
    } else {
        const GirisBeyannamesi& ilk = beyannameler.first();
        // The first declaration keeps its number even when it has no printable date; only the date
        // box falls back to the dots.
        c.beyanTarihi = TarihVar(ilk.tarih) ? KisaTarih(ilk.tarih) : BosTarih;
        c.beyanNumarasi = ilk.numara;
    }
    c.notlar << satir.aciklama.toString();
    // With declarations A, B (dated) and C (undated), A fills the sentence and the notes get
    // "ANTREPO GİRİŞ BEYANNAMELERİ: B - <short date>, C".
    if (beyannameler.size() >= 2) {
        QString beyannameStr;
        for (int i = 1; i < beyannameler.size(); ++i) {
            if (i > 1) beyannameStr += QStringLiteral(", ");
            beyannameStr += beyannameler[i].numara;
            if (TarihVar(beyannameler[i].tarih))
                beyannameStr += QStringLiteral(" - ") + KisaTarih(beyannameler[i].tarih);
        }
        c.notlar << GirisBeyannameleriBasligi + beyannameStr;
    }
    c.agirlikDegeri = AgirlikDegeri(satir);
    c.agirlikIfadesi = AgirlikIfadesi(satir);
    return c;
}

QString KapKiloMetni(const RaporSatiri& satir) {
    const QVariant& kg = satir.sayimTutanakKg;
    const int tur = tamSayi(kg);
    // Unlike AgirlikDegeri, which treats any value but 1 as gross, a value such as 2 prints only
    // the separator. With 12 packages and a value of 1, the text is "12 / " plus the net text plus
    // " KG".
    if (tur != 0 && tur != 1) return QStringLiteral(" / ");
    return DuzMetin(satir.kapAdedi) + QStringLiteral(" / ") +
           DuzMetin(tur == 1 ? satir.netKg : satir.brutKg) + QStringLiteral(" KG");
}

} // namespace reports
