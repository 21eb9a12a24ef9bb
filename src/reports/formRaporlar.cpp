/*
 * Builds three printable layouts out of positioned label, field, memo and line items: an entry
 * count minute and an exit count minute, both on landscape A5 with a shared signature footer, and
 * a package label on landscape Letter. It then shows them in a preview or writes them straight to
 * PDF. TfrmRaporlar's constructor lays out all three and gives each detail band a before-print
 * callback. That callback writes named computed items from the current row of
 * dm.AQANT_BeyannameQRP; the exit callback also gathers declarations from AQANT_Hareket and
 * AQANT_Acma. The free functions use scope guards to open the printing dataset for one operation,
 * and for the exit minute also the movement dataset. They pick the layout from the stored
 * GIRISCIKIS value and hand the chosen report of a short-lived container to the preview or the PDF
 * writer. IslemBul turns a "year/sequence" file number into an operation id.
 */
#include "reports/formRaporlar.h"

#include "common/Fonksiyonlar.h"
#include "platform/report/Preview.h"
#include "platform/ui/ErrorDisplay.h"
#include "schema/DataModule1.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <memory>

using report::Align;
using report::Band;
using report::Item;

namespace {

// Parameter name used on both AQANT_BeyannameQRP and AQANT_Hareket, and also the column of
// AQANT_Beyanname that holds the current operation's id.
const QString kId = QStringLiteral("ANTBEYANNAMEID");
// Width of the signature frame: the A5 landscape width less the two 10-unit margins (210 − 20 =
// 190).
constexpr double kBandGenisligi = 190.0;
// Right edge that the label's values may grow to; each capped item gets maxWidth =
// kEtiketGenisligi − left, e.g. 259.3 − 81.2 = 178.1 for the package/weight text.
constexpr double kEtiketGenisligi = 259.3;

// The style hint asks for a serif fallback only for Times New Roman, so a machine without the
// named family still keeps serif values apart from sans-serif captions.
QFont yazi(const QString& aile, double punto, bool kalin = false) {
    QFont f(aile);
    f.setPointSizeF(punto);
    f.setBold(kalin);
    f.setStyleHint(aile == QLatin1String("Times New Roman") ? QFont::Serif : QFont::SansSerif);
    return f;
}

QFont metinYazisi() {
    return yazi(QStringLiteral("Arial"), 10);
}
QFont degerYazisi() {
    return yazi(QStringLiteral("Times New Roman"), 11, true);
}
QFont notYazisi(bool kalin) {
    return yazi(QStringLiteral("Times New Roman"), 10, kalin);
}
QFont calibri(double punto, bool kalin) {
    return yazi(QStringLiteral("Calibri"), punto, kalin);
}

// A literal that sizes itself to its text.
Item etiket(double t, double l, const QString& metin, const QFont& f = metinYazisi(), double w = 0,
            Align a = Align::Left) {
    Item it;
    it.kind = Item::Kind::Label;
    it.top = t;
    it.left = l;
    it.width = w;
    it.text = metin;
    it.font = f;
    it.align = a;
    // a fixed box shrinks a text that is wider than it rather than cut it
    it.shrinkToFit = w > 0;
    return it;
}

// A computed text in the value font; its design text is replaced before printing.
Item hesaplanan(const QString& ad, double t, double l, double w, Align a, const QString& tasarim) {
    // The name is the key that the before-print callbacks pass to yaz; the design text is what the
    // layout shows until yaz replaces it.
    Item it = etiket(t, l, tasarim, degerYazisi(), w, a);
    it.name = ad;
    return it;
}

// A data field in the value font.
Item alan(const QString& kolon, double t, double l, double w = 0, Align a = Align::Left,
          const QFont& f = degerYazisi()) {
    // Name and field are both the column, so a field can also be found by name through Band::item.
    Item it;
    it.kind = Item::Kind::Field;
    it.name = kolon;
    it.field = kolon;
    it.top = t;
    it.left = l;
    it.width = w;
    it.font = f;
    it.align = a;
    it.shrinkToFit = w > 0;
    return it;
}

// A box of lines wrapped at word boundaries: computed, or a data column's value.
Item memo(const QString& ad, double t, double l, double w, double h, const QFont& f,
          const QString& kolon = {}) {
    // With no column, as for QRMemoNotlar, the text comes only from yaz; shrinking is always on
    // because the box has a fixed height.
    Item it;
    it.kind = Item::Kind::Memo;
    it.name = ad;
    it.field = kolon;
    it.top = t;
    it.left = l;
    it.width = w;
    it.height = h;
    it.font = f;
    it.shrinkToFit = true;
    return it;
}

// Frames, vertical and horizontal lines share this helper; a vertical line is given width 0 and a
// horizontal one height 0.
Item cizgi(Item::Kind tur, double t, double l, double w, double h) {
    Item it;
    it.kind = tur;
    it.top = t;
    it.left = l;
    it.width = w;
    it.height = h;
    return it;
}

// Page setup and footer shared by both count minutes; the detail band is filled afterwards by
// girisDuzeni or cikisDuzeni, so the detail settings made here are kept.
void a5Yatay(report::Report& r, const QString& baslik) {
    r.title = baslik;
    r.pageSize = QPageSize(QPageSize::A5);
    r.orientation = QPageLayout::Landscape;
    r.margins = QMarginsF(10, 10, 10, 10);

    r.pageHeader.height = 13.5;
    r.pageHeader.items = {etiket(1.1, 0, QStringLiteral("SAYIM TUTANAĞI"),
                                 yazi(QStringLiteral("Arial"), 14, true), 190.8, Align::Center)};

    // the signature block
    Band& f = r.pageFooter;
    f.height = 45.2;
    f.items << cizgi(Item::Kind::Frame, 0, 0, kBandGenisligi, 45.2);
    // Three dividers split the frame into the four columns that sutunlar and the signature
    // captions line up with.
    for (double l : {48.7, 95.2, 143.9})
        f.items << cizgi(Item::Kind::VLine, 0, l, 0, 45.2);
    // The rule at 15.9 separates the role headings (tops 0.5, 5.3 and 10.1) from the
    // name/signature captions that start at 16.9.
    f.items << cizgi(Item::Kind::HLine, 15.9, 0.5, 189.1 - 0.5, 0);
    const QFont baslikYazisi = yazi(QStringLiteral("Arial"), 9);
    struct Sutun {
        double l, w;
        QStringList satirlar;
    };
    const QList<Sutun> sutunlar = {
        {0.5, 47.9, {QStringLiteral("Taşıyıcı /"), QStringLiteral("Taşıyıcı Temsilcisi")}},
        {50.0, 43.7, {QStringLiteral("Antrepo Sahibi"), QStringLiteral("veya Yetkilisi")}},
        {97.1, 45.2, {QStringLiteral("Varsa Gözetim Memuru /"), QStringLiteral("Antrepo Memuru")}},
        {145.8,
         42.9,
         {QStringLiteral("Yetkilendirilmiş"), QStringLiteral("Gümrük Müşaviri ya da adına"),
          QStringLiteral("görevlendirdiği çalışanı")}},
    };
    // Heading line tops, indexed by line number, so a column's list must stay at three lines or
    // fewer.
    const double satirT[] = {0.5, 5.3, 10.1};
    for (const Sutun& s : sutunlar)
        for (int i = 0; i < s.satirlar.size(); ++i)
            f.items << etiket(satirT[i], s.l, s.satirlar[i], baslikYazisi, s.w, Align::Center);
    const QFont imzaYazisi = yazi(QStringLiteral("Arial"), 8);
    for (auto [l, w] : {std::pair{1.1, 47.1}, {50.5, 43.1}, {97.1, 45.2}, {145.8, 43.1}})
        f.items << etiket(16.9, l, QStringLiteral("Adı Soyadı / İmza"), imzaYazisi, w, Align::Center);
    // Only the first two columns get a printed name: the carrier firm and the warehouse owner,
    // read from their columns under the caption.
    f.items << memo(QStringLiteral("TASIYICIFIRMA"), 27.5, 1.6, 45.5, 15.1, notYazisi(true),
                    QStringLiteral("TASIYICIFIRMA"))
            << memo(QStringLiteral("ANTREPOSAHIBI"), 27.5, 50.5, 43.1, 15.1, notYazisi(true),
                    QStringLiteral("ANTREPOSAHIBI"));

    // the minute fits one sheet: the footer may take the blank lower part of the notes box
    r.detail.mayShrink = true;
    // RaporOnizle sets the same zoom again on the chosen report before previewing.
    r.zoom = 140;

    // a sheet that continues the notes: which minute it belongs to
    Band& d = r.continuationHeader;
    // Repeats the minute's number so a continuation sheet can be matched to its first page.
    d.height = 22.0;
    d.items << etiket(1.1, 0, QStringLiteral("SAYIM TUTANAĞI (devamı)"), yazi(QStringLiteral("Arial"), 14, true),
                      190.8, Align::Center)
            << etiket(14.0, 1.1, QStringLiteral("Notlar (devamı):")) << etiket(14.0, 147.9, QStringLiteral("Sayı:"))
            << alan(QStringLiteral("SAYIMTUTANAKNUMARASI"), 14.0, 157.7, 30.7, Align::Left);
}

void notlar(Band& b, double yukseklik) {
    b.items << etiket(47.4, 1.1, QStringLiteral("Notlar:"));
    b.items << etiket(53.4, 1.1, QStringLiteral("1)"), notYazisi(false));
    b.items << etiket(57.7, 1.1, QStringLiteral("2)"), notYazisi(false));
    Item notKutusu = memo(QStringLiteral("QRMemoNotlar"), 53.4, 5.8, 181.8, yukseklik, notYazisi(true));
    // notes that do not fit the sheet go on on the next one; the signatures stay with the minute
    notKutusu.continues = true;
    notKutusu.continuedMark = QStringLiteral("(devamı sonraki sayfada)");
    // The notice is NotlarDevamEdiyor, whose %1 takes the page count; RaporPdfYaz returns the
    // collected notices to its caller.
    notKutusu.continuedNotice = reports::NotlarDevamEdiyor;
    b.items << notKutusu;
}

// First line of both minutes; only the date caption differs, and the date column and number field
// are the same in both.
void sayiVeTarih(Band& b, const QString& tarihBasligi) {
    b.items << etiket(1.6, 1.1, tarihBasligi) << alan(QStringLiteral("ESYACIKISTARIHI"), 1.6, 29.4)
            << etiket(1.6, 147.9, QStringLiteral("Sayı:"))
            << alan(QStringLiteral("SAYIMTUTANAKNUMARASI"), 1.6, 157.7, 30.7, Align::Left);
}

// Each printed sentence is a row of fields and literal fragments at one top, with left edges
// chosen so that they read as one line; right-aligning the customs office field puts its end
// against "'nün".
void girisDuzeni(report::Report& r) {
    Band& b = r.detail;
    b.height = 75.7;
    sayiVeTarih(b, QStringLiteral("Eşya Giriş Tarihi:"));
    b.items << alan(QStringLiteral("GUMRUKKODUSTR"), 16.4, 1.1, 69.1, Align::Right)
            << etiket(16.4, 71.7, QStringLiteral("'nün"))
            << alan(QStringLiteral("TESCILTARIHI"), 16.4, 79.6, 25.4, Align::Center)
            << etiket(16.4, 106.6, QStringLiteral("tarihli"))
            << alan(QStringLiteral("TESCILNO"), 16.4, 116.7, 51.9, Align::Center)
            << etiket(16.4, 170.1, QStringLiteral("tescil sayılı"));
    // The weight and its wording are computed items filled by GirisDetayBeforePrint; the wording
    // has width 0, so it sizes to whatever text is written in.
    b.items << etiket(22.5, 1.1, QStringLiteral("antrepo beyannamesi / beyannameleri kapsamı"))
            << alan(QStringLiteral("KAPADEDI"), 22.5, 74.1, 22.5, Align::Center)
            << etiket(22.5, 98.2, QStringLiteral("kaptan oluşan"))
            << hesaplanan(QStringLiteral("QRLblAgirlik"), 22.8, 120.4, 38.4, Align::Center,
                          QStringLiteral("KG"))
            << hesaplanan(QStringLiteral("QRLblAgirlikIfadesi"), 22.5, 159.5, 0, Align::Left,
                          QStringLiteral("KG net ağırlığındaki"));
    b.items << alan(QStringLiteral("KAPESYACINSI"), 28.6, 1.1, 65.6, Align::Center)
            << etiket(28.6, 67.5, QStringLiteral("cinsi eşya"))
            << alan(QStringLiteral("ANTREPOKODU"), 28.6, 84.9, 27.5, Align::Center)
            << etiket(28.6, 114.0, QStringLiteral("kodlu antrepoya boşaltıldı."))
            << alan(QStringLiteral("GUMRUKTUTANAKTARIHI"), 28.6, 154.5, 19.6, Align::Center)
            << etiket(28.6, 174.9, QStringLiteral("tarihinde"));
    b.items << etiket(34.7, 1.1, QStringLiteral("iş bu tutanak ilgililerce imza altına alındı."));
    notlar(b, 18.3);
}

// Unlike the entry layout, the declaration date and number are computed items, because
// CikisDetayBeforePrint derives them from the collected Beyannameler rather than from one column.
void cikisDuzeni(report::Report& r) {
    Band& b = r.detail;
    b.height = 76.2;
    sayiVeTarih(b, QStringLiteral("Eşya Çıkış Tarihi:"));
    b.items << alan(QStringLiteral("GUMRUKKODUSTR"), 14.3, 1.1, 62.2, Align::Right)
            << etiket(14.3, 64.0, QStringLiteral("'nün"))
            << hesaplanan(QStringLiteral("QRLblBeyanTarihi"), 14.0, 72.0, 23.5, Align::Center,
                          QStringLiteral("Tarih"))
            << etiket(14.3, 97.1, QStringLiteral("tarihli"))
            << hesaplanan(QStringLiteral("QRLblBeyanNo"), 14.3, 107.2, 48.2, Align::Center,
                          QStringLiteral(". . . . . . . . . . . . . . . ."))
            << etiket(14.6, 156.9, QStringLiteral("tescil sayılı antrepo"));
    b.items << etiket(20.4, 1.6, QStringLiteral("beyannamesi / beyannameleri ile antrepoya alınan"))
            << alan(QStringLiteral("KAPADEDI"), 20.1, 80.4, 22.5, Align::Center)
            << etiket(20.4, 103.7, QStringLiteral("kaptan oluşan"))
            << hesaplanan(QStringLiteral("QRLblAgirlik"), 20.4, 126.2, 32.5, Align::Center,
                          QStringLiteral("KG"))
            << hesaplanan(QStringLiteral("QRLblAgirlikIfadesi"), 20.4, 159.3, 0, Align::Left,
                          QStringLiteral("KG net ağırlığındaki"));
    b.items << alan(QStringLiteral("KAPESYACINSI"), 26.5, 1.1, 75.4, Align::Center)
            << etiket(26.7, 78.1, QStringLiteral("cinsi eşya"))
            << alan(QStringLiteral("ANTREPOKODU"), 26.5, 95.5, 27.5, Align::Center)
            << etiket(26.7, 124.6, QStringLiteral("kodlu antrepodan"))
            << alan(QStringLiteral("TESCILTARIHI"), 26.5, 152.7, 25.4, Align::Center)
            << etiket(26.7, 179.7, QStringLiteral("tarihli"));
    // The long sentence gets a fixed width of 108 so it shrinks rather than runs into the date
    // field: 45.0 + 108.0 = 153.0, just left of 153.2.
    b.items << alan(QStringLiteral("TESCILNO"), 32.8, 0.5, 43.9, Align::Center)
            << etiket(33.1, 45.0,
                      QStringLiteral("tescil sayılı gümrük beyannamesi/beyannameleri kapsamında çıkarıldı."),
                      metinYazisi(), 108.0)
            << alan(QStringLiteral("GUMRUKTUTANAKTARIHI"), 32.8, 153.2, 22.0, Align::Center)
            << etiket(33.1, 176.2, QStringLiteral("tarihinde"));
    b.items << etiket(39.2, 1.1, QStringLiteral("iş bu tutanak ilgililerce imza altına alındı."));
    notlar(b, 22.2);
}

// The label has no page header or footer; everything sits in one detail band per record.
void etiketDuzeni(report::Report& r) {
    r.title = QStringLiteral("Etiket");
    r.pageSize = QPageSize(QPageSize::Letter);
    r.orientation = QPageLayout::Landscape;
    r.margins = QMarginsF(10, 10, 10, 10);
    r.zoom = 140;
    r.fitToWindow = true;
    Band& b = r.detail;
    b.height = 197.6;
    // the band is a little taller than the page's printable height; its text ends well above
    b.mayShrink = true;
    // Values start with no fixed width and are capped at the label's right edge, shrinking when
    // longer.
    auto deger = [](const QString& kolon, double t, double l, const QFont& f) {
        Item it = alan(kolon, t, l, 0, Align::Left, f);
        // a long value shrinks to the band's right edge
        it.maxWidth = kEtiketGenisligi - l;
        it.shrinkToFit = true;
        return it;
    };
    // a long firm name wraps onto the lines above the declaration number, whole
    Item firma = memo(QStringLiteral("FIRMA"), 19.8, 81.8, kEtiketGenisligi - 81.8, 48.7 - 19.8, calibri(40, false),
                      QStringLiteral("FIRMA"));
    // The memo spans from 19.8 down to 48.7, where the declaration number starts, and minShrink
    // sets a floor on how far its 40-point text may shrink to fit there.
    firma.minShrink = 0.25;
    b.items << etiket(16.9, 5.3, QStringLiteral("FİRMA     :"), calibri(48, true)) << firma
            << etiket(52.9, 5.8, QStringLiteral("ANT.BEY.NO:"), calibri(36, true))
            << deger(QStringLiteral("TESCILNO"), 48.7, 82.0, calibri(52, true))
            << etiket(92.3, 5.0, QStringLiteral("ANT.BEY.TARİHİ :"), calibri(28, true))
            << deger(QStringLiteral("TESCILTARIHI"), 92.3, 81.8, calibri(28, false))
            << etiket(111.4, 5.3, QStringLiteral("PLAKA                   :"), calibri(28, true))
            << deger(QStringLiteral("CIKISTAKIARACINKIMLIGI"), 111.4, 81.2, calibri(28, false))
            << etiket(130.4, 5.0, QStringLiteral("KAP / KİLO           :"), calibri(28, true));
    // A literal given a name, so EtiketDetayBeforePrint can replace its design text with
    // KapKiloMetni's result; it is capped like the values.
    Item kapKilo = etiket(130.4, 81.2, QStringLiteral("KAP/KİLO"), calibri(28, false));
    kapKilo.name = QStringLiteral("QRLblKapKilo");
    kapKilo.maxWidth = kEtiketGenisligi - 81.2;
    kapKilo.shrinkToFit = true;
    b.items << kapKilo << etiket(158.0, 5.3, QStringLiteral("DEFTER SIRA NO:"), calibri(28, true))
            << deger(QStringLiteral("SAYIMTUTANAKNUMARASI"), 158.0, 82.0, calibri(28, false));
}

// Does nothing when the band has no item of that name, so a renamed item keeps printing its design
// text without any error.
void yaz(Band& band, const QString& ad, const QString& metin) {
    if (Item* it = band.item(ad)) it->text = metin;
}

// The item list of the operation open for the exit body; opened here when the caller
// has not (unattended printing), and put back as it was afterwards.
class HareketAcik {
public:
    // Leaves the dataset alone when it is already open on this operation; otherwise it records
    // whether it was open and its old parameter before reopening it, so the destructor can put
    // both back.
    HareketAcik(db::Dataset& ds, int antBeyannameId) : m_ds(ds) {
        if (ds.active() && ds.param(kId).toInt() == antBeyannameId) return;
        m_degisti = true;
        m_acikti = ds.active();
        m_eskiParam = ds.param(kId);
        ds.close();
        ds.setParam(kId, antBeyannameId);
        ds.open();
    }
    // The body is wrapped in a catch-all because this may run while an exception unwinds, and a
    // throw escaping a destructor then would terminate the program.
    ~HareketAcik() {
        if (!m_degisti) return;
        try {
            m_ds.close();
            m_ds.setParam(kId, m_eskiParam);
            // Reopened only when it was open before the constructor changed it; a dataset that was
            // closed stays closed.
            if (m_acikti) m_ds.open();
        } catch (...) {
        }
    }

private:
    db::Dataset& m_ds;
    // True only when the constructor changed the dataset; otherwise the destructor does nothing.
    bool m_degisti = false;
    bool m_acikti = false;
    QVariant m_eskiParam;
};

// AQANT_BeyannameQRP open for one printing, closed on every way out.
class RaporVeriKumesi {
public:
    // Always closes, sets the parameter and reopens, even when already open on the same id, so the
    // row is re-read; the destructor leaves the dataset closed whatever its earlier state.
    RaporVeriKumesi(TDM1& dm, int antBeyannameId) : m_ds(dm.AQANT_BeyannameQRP) {
        m_ds.close();
        m_ds.setParam(kId, antBeyannameId);
        m_ds.open();
    }
    ~RaporVeriKumesi() { m_ds.close(); }
    db::Dataset& ds() { return m_ds; }

private:
    db::Dataset& m_ds;
};

// Etiket, and any value the switch does not list, falls through to the label report.
report::Report& katmanRaporu(TfrmRaporlar& c, reports::Katman k) {
    switch (k) {
    case reports::Katman::GirisSayimTutanagi:
        return c.QRepGirisSayimTutanagi;
    case reports::Katman::CikisSayimTutanagi:
        return c.QRepCikisSayimTutanagi;
    case reports::Katman::Etiket:
        break;
    }
    return c.QRepEtiket;
}

} // namespace

// All three reports read through m_kaynak, which wraps AQANT_BeyannameQRP; the callbacks capture
// this, so the container must outlive any preview or preparation of its reports.
TfrmRaporlar::TfrmRaporlar(TDM1& dm, QObject* owner)
    : QObject(owner), m_dm(dm), m_kaynak(dm.AQANT_BeyannameQRP) {
    setObjectName(QStringLiteral("frmRaporlar"));
    a5Yatay(QRepGirisSayimTutanagi, QStringLiteral("Giriş Sayım Tutanağı"));
    girisDuzeni(QRepGirisSayimTutanagi);
    QRepGirisSayimTutanagi.detail.beforePrint = [this](Band& b, int) { GirisDetayBeforePrint(b); };

    a5Yatay(QRepCikisSayimTutanagi, QStringLiteral("Çıkış Sayım Tutanağı"));
    cikisDuzeni(QRepCikisSayimTutanagi);
    QRepCikisSayimTutanagi.detail.beforePrint = [this](Band& b, int) { CikisDetayBeforePrint(b); };

    etiketDuzeni(QRepEtiket);
    QRepEtiket.detail.beforePrint = [this](Band& b, int) { EtiketDetayBeforePrint(b); };

    for (report::Report* r : {&QRepGirisSayimTutanagi, &QRepCikisSayimTutanagi, &QRepEtiket})
        r->data = &m_kaynak;
}

// Reads the dataset's current row each time the band prints, so every record gets its own notes
// and weight texts.
void TfrmRaporlar::GirisDetayBeforePrint(Band& band) {
    const reports::SayimTutanagiIcerigi c =
        reports::GirisSayimIcerigi(reports::SatirOku(m_dm.AQANT_BeyannameQRP));
    yaz(band, QStringLiteral("QRMemoNotlar"), c.notlar.join(u'\n'));
    yaz(band, QStringLiteral("QRLblAgirlik"), c.agirlikDegeri);
    yaz(band, QStringLiteral("QRLblAgirlikIfadesi"), c.agirlikIfadesi);
}

void TfrmRaporlar::CikisDetayBeforePrint(Band& band) {
    // Beyannameler is rebuilt on every print from AQANT_Hareket and AQANT_Acma; AQANT_Hareket must
    // already be open on this operation, which HareketAcik arranges in RaporOnizle and
    // RaporPdfYaz.
    Beyannameler = reports::BeyannameleriTopla(m_dm.AQANT_Hareket, m_dm.AQANT_Acma);
    const reports::SayimTutanagiIcerigi c =
        reports::CikisSayimIcerigi(reports::SatirOku(m_dm.AQANT_BeyannameQRP), Beyannameler);
    yaz(band, QStringLiteral("QRLblBeyanTarihi"), c.beyanTarihi);
    yaz(band, QStringLiteral("QRLblBeyanNo"), c.beyanNumarasi);
    yaz(band, QStringLiteral("QRMemoNotlar"), c.notlar.join(u'\n'));
    yaz(band, QStringLiteral("QRLblAgirlik"), c.agirlikDegeri);
    yaz(band, QStringLiteral("QRLblAgirlikIfadesi"), c.agirlikIfadesi);
}

void TfrmRaporlar::EtiketDetayBeforePrint(Band& band) {
    yaz(band, QStringLiteral("QRLblKapKilo"),
        reports::KapKiloMetni(reports::SatirOku(m_dm.AQANT_BeyannameQRP)));
}

namespace reports {

// Null and non-numeric values give no layout, and so does any number other than 0 or 1: a value of
// 1 gives the exit minute, and 2 gives none.
std::optional<Katman> SayimTutanagiKatmani(const QVariant& girisCikis) {
    if (girisCikis.isNull()) return std::nullopt;
    bool ok = false;
    const int v = girisCikis.toInt(&ok);
    if (!ok) return std::nullopt;
    if (v == 0) return Katman::GirisSayimTutanagi;
    if (v == 1) return Katman::CikisSayimTutanagi;
    return std::nullopt;
}

void RaporOnizle(QWidget* parent, TDM1& dm, int antBeyannameId, Katman katman) {
    // Locals are destroyed in reverse order: the container is freed first, then AQANT_BeyannameQRP
    // closes, then AQANT_Hareket is restored, also when the preview throws.
    std::optional<HareketAcik> hareket;
    if (katman == Katman::CikisSayimTutanagi) hareket.emplace(dm.AQANT_Hareket, antBeyannameId);
    RaporVeriKumesi veri(dm, antBeyannameId);
    // the container goes before the dataset closes
    auto kap = std::make_unique<TfrmRaporlar>(dm, parent);
    report::Report& r = katmanRaporu(*kap, katman);
    r.zoom = 140;
    if (katman == Katman::Etiket) r.orientation = QPageLayout::Landscape;
    // saved under the form and the operation's number, so one operation's file does not
    // overwrite another's
    if (!veri.ds().isEmpty())
        r.fileName = r.title + u' ' +
                     FormatDosyaNo(veri.ds().value(QStringLiteral("DOSYAYIL")).toInt(),
                                   veri.ds().value(QStringLiteral("DOSYASIRA")).toInt());
    // The preview runs while the guards are still in scope, so the datasets stay open for as long
    // as it is shown.
    report::preview(r, parent);
}

// The dataset is opened in an inner scope only to read the direction and is closed before
// RaporOnizle opens it again; an empty result passes a null, so nothing is shown.
void SayimTutanagiOnizle(QWidget* parent, TDM1& dm, int antBeyannameId) {
    std::optional<Katman> k;
    {
        RaporVeriKumesi veri(dm, antBeyannameId);
        k = SayimTutanagiKatmani(veri.ds().isEmpty() ? QVariant()
                                                     : veri.ds().value(QStringLiteral("GIRISCIKIS")));
    }
    if (k) RaporOnizle(parent, dm, antBeyannameId, *k);
}

void EtiketOnizle(QWidget* parent, TDM1& dm, int antBeyannameId) {
    RaporOnizle(parent, dm, antBeyannameId, Katman::Etiket);
}

// The direction is checked before any save, so an operation that is neither entry nor exit is not
// saved; a failed save stops the print.
void SayimTutanagiKomutu(QWidget* editor, TDM1& dm, const std::function<bool()>& kaydet) {
    if (!dm.AQANT_Beyanname.active() || dm.AQANT_Beyanname.isEmpty()) return;
    const std::optional<Katman> k =
        SayimTutanagiKatmani(dm.AQANT_Beyanname.value(QStringLiteral("GIRISCIKIS")));
    if (!k) return;
    ui::runCommand([&] {
        if (!kaydet()) return;
        // The id is read after kaydet, so the print uses the row just stored.
        RaporOnizle(editor, dm, dm.AQANT_Beyanname.value(kId).toInt(), *k);
    });
}

// Unlike the count command, this does no active or empty check before saving.
void EtiketKomutu(QWidget* editor, TDM1& dm, const std::function<bool()>& kaydet) {
    ui::runCommand([&] {
        if (!kaydet()) return;
        RaporOnizle(editor, dm, dm.AQANT_Beyanname.value(kId).toInt(), Katman::Etiket);
    });
}

// The first scope checks that the operation exists and picks the layout, then closes the dataset;
// the second part repeats RaporOnizle's guard order, with a label needing no movement dataset.
QStringList RaporPdfYaz(TDM1& dm, int antBeyannameId, RaporTuru tur, const QString& pdfPath) {
    Katman katman = Katman::Etiket;
    {
        RaporVeriKumesi veri(dm, antBeyannameId);
        if (veri.ds().isEmpty())
            throw report::ReportError(QStringLiteral("HATA: Antrepo işlemi bulunamadı!"));
        if (tur == RaporTuru::SayimTutanagi) {
            const std::optional<Katman> k =
                SayimTutanagiKatmani(veri.ds().value(QStringLiteral("GIRISCIKIS")));
            if (!k)
                throw report::ReportError(
                    QStringLiteral("HATA: İşlem giriş ya da çıkış olmadığından sayım tutanağı yazılamaz!"));
            katman = *k;
        }
    }
    std::optional<HareketAcik> hareket;
    if (katman == Katman::CikisSayimTutanagi) hareket.emplace(dm.AQANT_Hareket, antBeyannameId);
    RaporVeriKumesi veri(dm, antBeyannameId);
    // No owner: the unique_ptr frees the container before the guards close the datasets.
    auto kap = std::make_unique<TfrmRaporlar>(dm);
    const report::PreparedReport hazir = report::prepare(katmanRaporu(*kap, katman));
    report::writePdf(hazir, pdfPath);
    // Returned after writing, e.g. the continued-notes notice with the page count filled in, for
    // the caller to pass on.
    return hazir.notices;
}

// Accepts four digits, a slash and one to six digits, with spaces allowed around each part: " 1234
// / 42 " gives year 1234 and sequence 42. A non-match or no row gives 0, and with several rows the
// first one is used.
int IslemBul(TDM1& dm, const QString& dosyaNo) {
    static const QRegularExpression bicim(QStringLiteral("^\\s*(\\d{4})\\s*/\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch m = bicim.match(dosyaNo);
    if (!m.hasMatch()) return 0;
    QSqlQuery q = dm.TarvoDB.run(
        QStringLiteral(
            "SELECT ANTBEYANNAMEID FROM ANT_BEYANNAME WHERE DOSYAYIL = :DOSYAYIL AND DOSYASIRA = :DOSYASIRA"),
        {m.captured(1).toInt(), m.captured(2).toInt()});
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace reports
