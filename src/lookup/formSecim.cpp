/*
 * Runs the code-table picker. TabloDegerGetir copies its arguments into the data module's Secim
 * fields and shows the dialog modally. The dialog lists the table through the shared QryGenel
 * query built by SecimSorgusu, puts the cursor on the code it was given, and on Tamam writes the
 * chosen row's return column to SecimSonucu. Each key typed in the word or branch box runs a
 * search through TabloKonumlan, which reads the loaded rows with Eslestirici and moves the dataset
 * once, to the hit. Kapat clears the result, done closes the query, and the caller gets its own
 * code back whenever the result is empty.
 */
#include "lookup/formSecim.h"

#include "common/Fonksiyonlar.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WindowPlacement.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

namespace {

// Table names are compared without regard to case, so "adres" and "ADRES" get the same rules.
bool tabloAdi(const QString& tablo, const char* ad) {
    return tablo.compare(QLatin1String(ad), Qt::CaseInsensitive) == 0;
}

// Table and column names go into the statement text, so they must be bare names.
bool duzAd(const QString& name) {
    // Accepts ASCII letters and underscore anywhere, and digits after the first character.
    // "T1_KOD" passes; "1KOD", "KOD-2", "" and any non-ASCII letter fail.
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool harf = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool rakam = c >= u'0' && c <= u'9';
        if (!harf && !(rakam && i > 0)) return false;
    }
    return true;
}

// Each comma-separated name must be bare once trimmed, so "KODU, ADI" passes. A trailing comma
// leaves an empty name, which fails, and "*" fails too.
bool duzListe(const QString& liste) {
    const QStringList adlar = liste.split(u',');
    return std::all_of(adlar.begin(), adlar.end(), [](const QString& ad) { return duzAd(ad.trimmed()); });
}

// Selected or focused cells in light sky blue, every other cell in the window colour,
// black text on both; the text itself is drawn the ordinary way.
class CustomDataGridColor : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Fills the background first, then clears the selected and focus states and forces black text
    // before the base paint, so the style adds no highlight of its own over that fill.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        const QStyle::State secili = QStyle::State_Selected | QStyle::State_HasFocus;
        painter->fillRect(o.rect,
                          (o.state & secili) ? QColor(166, 202, 240) : o.palette.color(QPalette::Base));
        o.state &= ~secili;
        o.palette.setColor(QPalette::Text, Qt::black);
        QStyledItemDelegate::paint(painter, o, index);
    }
};

// The row indicator: an arrow at the dataset's current row.
class SatirGostergesi : public QHeaderView {
public:
    explicit SatirGostergesi(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

protected:
    // Draws a plain section, then an arrow only in the section whose index equals the dataset's
    // current row. The dataset is reached through the grid that owns this header.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QStyleOptionHeader o;
        initStyleOption(&o);
        o.rect = rect;
        o.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &o, painter, this);
        const auto* grid = qobject_cast<const ui::DbGrid*>(parentWidget());
        const db::Dataset* ds = grid ? grid->dataset() : nullptr;
        if (!ds || !ds->active() || ds->row() != logicalIndex) return;
        // The triangle is half the smaller side of the section. A 14×20 section gives h = 7, and
        // the integer h / 2 = 3 puts each point 3 pixels from the centre.
        const int h = qMin(rect.height(), rect.width()) / 2;
        const QPoint m = rect.center();
        const QPolygon ok({QPoint(m.x() - h / 2, m.y() - h / 2), QPoint(m.x() - h / 2, m.y() + h / 2),
                           QPoint(m.x() + h / 2, m.y())});
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(ok);
        painter->restore();
    }
};

// A width in characters in the pixels of the font the layouts were drawn for (6 to a
// character), which the grid scales to its own.
int karakterGenisligi(int karakter) {
    // For example karakterGenisligi(7) = 6 × 7 + 6 = 48.
    return 6 * karakter + 6;
}

// A column without a width of its own is as wide as its caption or its longest value
// among the first rows, within sensible bounds.
int kendiGenisligi(const db::Dataset& q, int alan, const QString& baslik) {
    // Starts from the caption's length and widens to the longest value, read as text, among at
    // most the first 500 rows. The result is clamped to 4–60 characters: the caption "Kodu" with
    // values of 2 characters gives 4, and a 75-character address gives 60.
    qsizetype karakter = baslik.size();
    const int son = qMin(q.recordCount(), 500);
    for (int r = 0; r < son; ++r)
        karakter = qMax(karakter, q.valueAt(r, alan).toString().size());
    return int(qBound(qsizetype(4), karakter, qsizetype(60)));
}

// Overrides for one column. alan is matched to the query column without regard to case, baslik
// replaces the caption and karakter fixes the width.
struct KolonAyari {
    const char* alan;
    const char* baslik;
    int karakter; // 0: its own width
};

// Captions and widths by column name; ADRESID is never shown.
const KolonAyari kKolonlar[] = {
    {"KODU", "Kodu", 0},
    {"ADI", "Adı", 0}, // 50 for ADRES, set below
    {"VERGINO", "Vergi No", 0},
    {"ISO_KOD_A2", "ISO(A2)", 0},
    {"ISO_KOD_A3", "ISO(A3)", 0},
    {"CADDE", "Cadde", 46},
    {"POSTAKODU", "P.Kodu", 7},
    {"ILILCE", "İl/İlçe", 20},
    {"VERGIORANIT1", "Vergi Oranı (T1)", 0},
    {"VERGIORANIT2", "Vergi Oranı (T2)", 0},
    {"SUBE", "Şubesi", 0},
    {"GUMRUKKODU", "GÜMRÜK KODU", 0},
};

// A missing data module surfaces as a DbError instead of a null dereference.
TDM1& dm() {
    if (!DM1) throw db::DbError(QStringLiteral("Veri modülü oluşturulmamış"));
    return *DM1;
}

} // namespace

// ---- helpers

QString BirlikForGenSek(const QString& GenSekKodu) {
    // Maps a code from "1" to "13", with surrounding blanks ignored, to the n-th condition on
    // KODU. Anything else, such as "0", "14" or "01", gives an empty string, which SecimSorgusu
    // takes as no restriction.
    static const char* const kosullar[] = {
        "KODU = '1' OR KODU = '2' OR KODU = '3' OR KODU = '4'",
        "KODU = '1' OR KODU = '2' OR KODU = '3' OR KODU = '5' OR KODU = '6' OR KODU = '7' OR KODU = '8' OR "
        "KODU = '9' OR KODU = '11' OR KODU = '14' OR KODU = '15' OR KODU = '17'",
        "KODU = '1' OR KODU = '2' OR KODU = '5' OR KODU = '6' OR KODU = '7' OR KODU = '8' OR KODU = '11' OR "
        "KODU = '12'",
        "KODU = '1' OR KODU = '2' OR KODU = '5' OR KODU = '16' OR KODU = '19'",
        "KODU = '5'",
        "KODU = '2' OR KODU = '4' OR KODU = '6' OR KODU = '7' OR KODU = '15'",
        "KODU = '1'",
        "KODU = '6' OR KODU = '18'",
        "KODU = '6' OR KODU = '8' OR KODU = '11' OR KODU = '13' OR KODU = '21' OR KODU = '22' OR "
        "KODU = '26' OR KODU = '27'",
        "KODU = '20'",
        "KODU = '5' OR KODU = '6' OR KODU = '7' OR KODU = '8' OR KODU = '15' OR KODU = '18' OR KODU = '25'",
        "KODU = '9' OR KODU = '10' OR KODU = '11' OR KODU = '12' OR KODU = '23' OR KODU = '24'",
        "KODU = '6'",
    };
    const QString kod = GenSekKodu.trimmed();
    for (int n = 1; n <= 13; ++n)
        if (kod == QString::number(n)) return QLatin1String(kosullar[n - 1]);
    return {};
}

// The combo's items in index order. The index of the picked text becomes SecimAdresTuru and so the
// ADRESSAHIBICINSI value queried, so reordering these changes which addresses are listed.
const QStringList& AdresTurleri() {
    static const QStringList turler = {
        QStringLiteral("YURT İÇİ FİRMALAR"),
        QStringLiteral("YURT DIŞI FİRMALAR"),
        QStringLiteral("MUHASEBECİ / MALİ MÜŞAVİRLER"),
        QStringLiteral("BEYAN SAHİBİ / TEMSİLCİLER"),
        QStringLiteral("SORUMLULAR"),
        QStringLiteral("ADRES"),
        QStringLiteral("TAŞIYICI(NAKLİYECİ) FİRMALAR"),
    };
    return turler;
}

// Returns the statement as lines: SELECT, an optional WHERE, then ORDER BY. The names are checked
// first because they are pasted into the text, and AdresTuru enters only as a number. Tablo ADRES,
// list "KODU,ADI", Trkli true and AdresTuru 2 give "SELECT  KODU,ADI FROM ADRES", "WHERE
// ADRESSAHIBICINSI = 2 AND IPTAL = 0", " ORDER BY ADI".
QStringList SecimSorgusu(const QString& Tablo, const QString& Listelenecek, bool Trkli, int AdresTuru) {
    if (!duzAd(Tablo)) throw db::DbError(QStringLiteral("Geçersiz tablo adı: %1").arg(Tablo));
    if (!duzListe(Listelenecek))
        throw db::DbError(QStringLiteral("Geçersiz alan listesi: %1").arg(Listelenecek));
    QStringList satirlar{QStringLiteral("SELECT  ") + Listelenecek + QStringLiteral(" FROM ") + Tablo};

    QString kosul;
    // Joins conditions with AND, so each rule below adds to whatever an earlier one set.
    const auto ekle = [&kosul](const QString& k) {
        if (!kosul.isEmpty()) kosul += QStringLiteral(" AND ");
        kosul += k;
    };
    const bool adres = tabloAdi(Tablo, "ADRES");
    // Every table except ADRES, EKKODLAR and KULLANICI hides cancelled rows. ADRES puts IPTAL into
    // its own condition below.
    if (!adres && !tabloAdi(Tablo, "EKKODLAR") && !tabloAdi(Tablo, "KULLANICI"))
        kosul = QStringLiteral("(IPTAL IS NULL OR IPTAL = 0)");
    // 9 and above: every address, cancelled ones too
    if (adres && AdresTuru < 9)
        ekle(QStringLiteral(" ADRESSAHIBICINSI = ") + QString::number(AdresTuru) +
             QStringLiteral(" AND IPTAL = 0"));
    if (tabloAdi(Tablo, "BIRLIKKODLARI")) {
        // a secretariat without known unions restricts nothing rather than listing nothing
        const QString birlik = BirlikForGenSek(QString::number(AdresTuru));
        if (!birlik.isEmpty()) ekle(u'(' + birlik + u')');
    }
    // For REJIMKODLARI, AdresTuru picks a subset: 0 lists codes starting with 71 except 7171, 1
    // lists those ending in 71, and any other value lists all of them.
    if (tabloAdi(Tablo, "REJIMKODLARI")) {
        if (AdresTuru == 0)
            ekle(QStringLiteral("(KODU LIKE '71%' AND KODU <> '7171')"));
        else if (AdresTuru == 1)
            ekle(QStringLiteral("(KODU LIKE '%71')"));
    }
    if (!kosul.isEmpty()) satirlar << QStringLiteral("WHERE ") + kosul;

    // Without Trkli the rows sort by KODU. With it they sort by ADI, and banks also by SUBE, so a
    // bank's branches stay together.
    if (!Trkli)
        satirlar << QStringLiteral("ORDER BY KODU");
    else if (tabloAdi(Tablo, "BANKALAR"))
        satirlar << QStringLiteral(" ORDER BY ADI,SUBE");
    else
        satirlar << QStringLiteral(" ORDER BY ADI");
    return satirlar;
}

namespace {

// Whether a value, upper-cased by the Turkish rule, holds the search text: anywhere in it or
// at its beginning. The value is read as UTF-8 straight from the dataset, each character
// upper-cased as it is compared, so a search over a long list makes no string per row.
class Eslestirici {
public:
    Eslestirici(const QString& metin, bool icinde) : m_metin(metin), m_icinde(icinde) {}

    // Uses the raw UTF-8 when textAt gives it; otherwise the value is converted and upper-cased as
    // a whole string. A contains search decodes the value into the reused buffer. A prefix search
    // decodes only as far as the search text reaches, so a mismatch at the first character ends
    // the row.
    bool uyar(const db::Dataset& q, int row, int alan) const {
        QByteArrayView utf8;
        if (!q.textAt(row, alan, utf8)) return uyar(TurkceKelimeBuyut(q.valueAt(row, alan).toString()));
        if (m_icinde) {
            if (m_metin.isEmpty()) return false; // an empty text never occurs
            m_tampon.clear();
            Okuyucu o(utf8);
            for (char16_t c; o.sonraki(c);)
                m_tampon.append(c);
            return QStringView(m_tampon.constData(), m_tampon.size()).contains(m_metin);
        }
        // A value that runs out before the text ends is no match: "ANK" does not match "AN".
        Okuyucu o(utf8);
        char16_t c;
        for (const QChar m : m_metin)
            if (!o.sonraki(c) || c != m.unicode()) return false;
        return true;
    }

private:
    // Same outcome as the UTF-8 path: an empty text never matches in a contains search, but as a
    // prefix it matches every value.
    bool uyar(const QString& deger) const {
        return m_icinde ? !m_metin.isEmpty() && deger.contains(m_metin) : deger.startsWith(m_metin);
    }

    // The UTF-16 units of valid UTF-8, each upper-cased as BuyuKHarf does; false at the end.
    class Okuyucu {
    public:
        explicit Okuyucu(QByteArrayView utf8)
            : m_p(reinterpret_cast<const unsigned char*>(utf8.data())), m_son(m_p + utf8.size()) {}
        // A character above U+FFFF comes back as two units over two calls. birim returns the high
        // surrogate and leaves the low one in m_ikinci, which the next call hands out first.
        bool sonraki(char16_t& out) {
            if (m_ikinci) {
                out = std::exchange(m_ikinci, 0);
                return true;
            }
            if (m_p >= m_son) return false;
            out = birim();
            return true;
        }

    private:
        char16_t birim() {
            const unsigned char c = *m_p;
            // ASCII is upper-cased without a call: 'i' becomes dotted İ, the rest of a–z shift to
            // A–Z, and every other byte passes unchanged.
            if (c < 0x80) {
                ++m_p;
                if (c >= 'a' && c <= 'z') return c == 'i' ? u'İ' : char16_t(c - 'a' + 'A');
                return c;
            }
            char32_t u;
            int n;
            // The lead byte gives the count of continuation bytes and its payload bits. Lead 0xC3
            // gives n = 1 and u = 3, and a following 0xA7 makes u = (3 << 6) | 0x27 = 0xE7.
            if (c >= 0xF0) {
                u = c & 0x07;
                n = 3;
            } else if (c >= 0xE0) {
                u = c & 0x0F;
                n = 2;
            } else {
                u = c & 0x1F;
                n = 1;
            }
            ++m_p;
            // Stops at m_son, so a sequence cut short yields what was read so far and never reads
            // past the buffer.
            for (; n > 0 && m_p < m_son; --n, ++m_p)
                u = (u << 6) | (*m_p & 0x3F);
            if (u >= 0x10000) { // a pair of surrogates, which the rule leaves as they are
                // For U+1F600, u - 0x10000 = 0xF600, so the high unit is 0xD800 | 0x3D = 0xD83D
                // and the low one 0xDC00 | 0x200 = 0xDE00.
                m_ikinci = char16_t(0xDC00 | ((u - 0x10000) & 0x3FF));
                return char16_t(0xD800 | ((u - 0x10000) >> 10));
            }
            return BuyuKHarf(QChar(char16_t(u))).unicode();
        }

        const unsigned char* m_p;
        const unsigned char* m_son;
        char16_t m_ikinci = 0;
    };

    QString m_metin;
    bool m_icinde;
    // Reused from row to row, so a contains search allocates only when a value needs more than 256
    // units. It is mutable because uyar is const.
    mutable QVarLengthArray<char16_t, 256> m_tampon;
};

} // namespace

// SonHarf is the key just pressed, which is not yet in its box; it is appended to that box's text.
// The second field is searched only if its text is non-empty after that append, and then both must
// match. A field the query lacks throws DbError before any row is read.
void TabloKonumlan(db::Dataset& Query, const QString& AramaField1, const QString& AramaText1, QChar SonHarf1,
                   const QString& AramaField2, const QString& AramaText2, QChar SonHarf2, bool IlkArama,
                   bool IcindeAra) {
    QString metin1 = AramaText1;
    if (!SonHarf1.isNull()) metin1 += SonHarf1;
    QString metin2 = AramaText2;
    if (!SonHarf2.isNull()) metin2 += SonHarf2;
    const auto alanNo = [&Query](const QString& alan) {
        const int i = Query.fieldIndex(alan);
        if (i < 0) throw db::DbError(QStringLiteral("%1: alan bulunamadı: %2").arg(Query.name(), alan));
        return i;
    };
    const int alan1 = alanNo(AramaField1);
    const int alan2 = metin2.isEmpty() ? -1 : alanNo(AramaField2);
    // only the stored values are upper-cased; the search text is compared as given
    const Eslestirici uyar1(metin1, IcindeAra), uyar2(metin2, IcindeAra);
    const auto uyar = [&](int r) { return uyar1.uyar(Query, r, alan1) && (alan2 < 0 || uyar2.uyar(Query, r, alan2)); };

    // The guard restores the cursor on any exit from here on, a thrown exception included.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto imlec = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // The rows are read where they stand and the dataset moves once, to the answer: from the
    // first row, or from the one after the current row to the last and then once more from
    // the first (a wrap past the last row also starts from the first).
    const int onceki = Query.row();
    const int n = Query.recordCount();
    int bulunan = -1;
    // With 10 rows and current row 7, a Sonraki search scans 8–9 and then 0–9, so row 7 itself
    // comes last. From row 9, or with IlkArama, bas is 0 and the second pass is skipped. With no
    // hit the dataset returns to row 7.
    const int bas = IlkArama || onceki + 1 >= n ? 0 : onceki + 1;
    for (int r = bas; r < n && bulunan < 0; ++r)
        if (uyar(r)) bulunan = r;
    for (int r = 0; bas > 0 && r < n && bulunan < 0; ++r)
        if (uyar(r)) bulunan = r;
    Query.moveTo(bulunan >= 0 ? bulunan : onceki);
}

// ---- TfrmSecim

TfrmSecim::TfrmSecim(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Seçim"));
    // Every view in the dialog is bound to the data module's shared QryGenel. dm() throws here if
    // the data module does not exist.
    db::Dataset* ds = &dm().QryGenel;
    auto* kok = new QVBoxLayout(this);
    kok->setContentsMargins(6, 6, 6, 6);
    kok->setSpacing(4);

    pnlAdresTuru = new QWidget;
    auto* adresSatiri = new QHBoxLayout(pnlAdresTuru);
    adresSatiri->setContentsMargins(0, 0, 0, 0);
    cbAdresTuru = new QComboBox;
    cbAdresTuru->addItems(AdresTurleri());
    cbAdresTuru->setMinimumContentsLength(32);
    adresSatiri->addWidget(new QLabel(QStringLiteral("Adres Türü:")));
    adresSatiri->addWidget(cbAdresTuru);
    adresSatiri->addStretch();
    kok->addWidget(pnlAdresTuru);
    // activated fires only when the user picks an item, not on setCurrentIndex, so ListeyiOlustur
    // setting the index does not start another rebuild.
    connect(cbAdresTuru, &QComboBox::activated, this, &TfrmSecim::AdresTuruSecildi);

    grdSecim = new ui::DbGrid;
    grdSecim->setAlternatingRowColors(false);
    grdSecim->setItemDelegate(new CustomDataGridColor(grdSecim));
    auto* gosterge = new SatirGostergesi(grdSecim);
    grdSecim->setVerticalHeader(gosterge);
    gosterge->setSectionResizeMode(QHeaderView::Fixed);
    gosterge->setDefaultSectionSize(grdSecim->fontMetrics().height() + 6);
    gosterge->setFixedWidth(14);
    grdSecim->setDataset(ds);
    // The indicator repaints on each row change, because the arrow follows the dataset's current
    // row rather than the view's selection.
    connect(ds, &db::Dataset::rowChanged, gosterge->viewport(), qOverload<>(&QWidget::update));
    // A double-click chooses the row just as Tamam does.
    connect(grdSecim, &ui::DbGrid::rowDoubleClicked, this, &TfrmSecim::Tamam);
    kok->addWidget(grdSecim, 1);

    navSecim = new ui::DbNavigator;
    navSecim->setDataset(ds);
    kok->addWidget(navSecim, 0, Qt::AlignLeft);

    pnlAdi = new QWidget;
    auto* adiSatiri = new QHBoxLayout(pnlAdi);
    adiSatiri->setContentsMargins(0, 0, 0, 0);
    memAdi = new QPlainTextEdit;
    memAdi->setReadOnly(true);
    memAdi->setFocusPolicy(Qt::ClickFocus);
    // Tall enough for two text lines plus the frame and a little padding.
    memAdi->setFixedHeight(memAdi->fontMetrics().lineSpacing() * 2 + 2 * memAdi->frameWidth() + 8);
    adiSatiri->addWidget(memAdi);
    kok->addWidget(pnlAdi);
    // The memo follows both row moves and a requery. AdiGoster returns at once while the panel is
    // hidden.
    connect(ds, &db::Dataset::rowChanged, this, &TfrmSecim::AdiGoster);
    connect(ds, &db::Dataset::dataReset, this, &TfrmSecim::AdiGoster);

    auto* aramaSatiri = new QHBoxLayout;
    edtKelime = new QLineEdit;
    lblSube = new QLabel(QStringLiteral("Şube:"));
    edtSube = new QLineEdit;
    btnArastir = new QPushButton(QStringLiteral("&Araştır"));
    btnSonraki = new QPushButton(QStringLiteral("S&onraki"));
    // out of the tab order; a click leaves the focus in the search box
    for (QPushButton* b : {btnArastir, btnSonraki}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    aramaSatiri->addWidget(new QLabel(QStringLiteral("Kelime:")));
    aramaSatiri->addWidget(edtKelime, 3);
    aramaSatiri->addWidget(lblSube);
    aramaSatiri->addWidget(edtSube, 2);
    aramaSatiri->addWidget(btnArastir);
    aramaSatiri->addWidget(btnSonraki);
    kok->addLayout(aramaSatiri);
    // this filter searches; the upper-casing one, installed after it, sees each key first
    edtKelime->installEventFilter(this);
    edtSube->installEventFilter(this);
    BuyukHarfGirisi(edtKelime);
    BuyukHarfGirisi(edtSube);
    connect(btnArastir, &QPushButton::clicked, this, [this] { Ara(true); });
    connect(btnSonraki, &QPushButton::clicked, this, [this] { Ara(false); });

    auto* secenekSatiri = new QHBoxLayout;
    rbKodu = new QRadioButton(QStringLiteral("Kod&u alanından ara (Alt+U)"));
    rbAdi = new QRadioButton(QStringLiteral("A&dı alanından ara (Alt+D)"));
    rbAdi->setChecked(true);
    chkIcinde = new QCheckBox(QStringLiteral("İçerisinde aranan kelime &geçen tüm kayıtlar"));
    chkIcinde->setChecked(true);
    secenekSatiri->addWidget(rbKodu);
    secenekSatiri->addWidget(rbAdi);
    secenekSatiri->addWidget(chkIcinde);
    secenekSatiri->addStretch();
    kok->addLayout(secenekSatiri);
    // Choosing the code field turns the contains search off, and choosing the name field turns it
    // back on. Either way the focus goes back to the word box, so typing can go on.
    connect(rbKodu, &QRadioButton::clicked, this, [this] {
        chkIcinde->setChecked(false);
        edtKelime->setFocus();
    });
    connect(rbAdi, &QRadioButton::clicked, this, [this] {
        chkIcinde->setChecked(true);
        edtKelime->setFocus();
    });
    connect(chkIcinde, &QCheckBox::clicked, this, [this] { edtKelime->setFocus(); });

    auto* dugmeSatiri = new QHBoxLayout;
    btnTamam = new QPushButton(QStringLiteral("&Tamam"));
    // Enter in the search boxes chooses the current row, because the search buttons are not
    // auto-default.
    btnTamam->setDefault(true);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"));
    btnKapat->setAutoDefault(false);
    dugmeSatiri->addStretch();
    dugmeSatiri->addWidget(btnTamam);
    dugmeSatiri->addWidget(btnKapat);
    kok->addLayout(dugmeSatiri);
    connect(btnTamam, &QPushButton::clicked, this, &TfrmSecim::Tamam);
    connect(btnKapat, &QPushButton::clicked, this, &TfrmSecim::reject);

    QWidget::setTabOrder(cbAdresTuru, grdSecim);
    QWidget::setTabOrder(grdSecim, edtKelime);
    QWidget::setTabOrder(edtKelime, edtSube);
    QWidget::setTabOrder(edtSube, rbKodu);
    QWidget::setTabOrder(rbKodu, rbAdi);
    QWidget::setTabOrder(rbAdi, chkIcinde);
    QWidget::setTabOrder(chkIcinde, btnTamam);
    QWidget::setTabOrder(btnTamam, btnKapat);

    // the size it was drawn at, in the desktop font
    resize(ui::designPixels(685, font()), ui::designPixels(518, font()));
}

// Must run before the dialog is shown. A DbError from building the list reaches TabloDegerGetir,
// which closes the query and passes the error on.
void TfrmSecim::FormShow() {
    ListeyiOlustur();
    edtKelime->setFocus();
}

// Rebuilds everything from the Secim fields, so it serves both the first showing and a change of
// address type. The query is closed and its text cleared before SecimSorgusu runs, so a rejected
// name leaves no old statement in place.
void TfrmSecim::ListeyiOlustur() {
    TDM1& d = dm();
    lblSube->hide();
    edtSube->hide();
    m_kodAlaniVar = false;
    db::Dataset& q = d.QryGenel;
    q.close();
    q.setSql(QString());

    const QStringList sql = SecimSorgusu(d.SecimTablo, d.SecimListelenecek, d.SecimTrkli, d.SecimAdresTuru);
    const bool banka = tabloAdi(d.SecimTablo, "BANKALAR");
    lblSube->setVisible(banka);
    edtSube->setVisible(banka);
    if (tabloAdi(d.SecimTablo, "ADRES")) {
        const int tur = d.SecimAdresTuru;
        // An address type outside the combo's seven items, such as 9 for every address, selects no
        // item. Types 7 and above hide the whole panel.
        cbAdresTuru->setCurrentIndex(tur >= 0 && tur < cbAdresTuru->count() ? tur : -1);
        pnlAdresTuru->setVisible(tur <= 6);
    } else {
        pnlAdresTuru->hide();
    }

    q.setSql(sql);
    q.open();
    // KolonlariAyarla sets m_kodAlaniVar, which the radio buttons below read, so the columns must
    // be built first.
    KolonlariAyarla();
    setWindowTitle(d.SecimEkranBaslik);
    pnlAdi->setVisible(tabloAdi(d.SecimTablo, "REJIMKODLARI"));
    // Runs after pnlAdi's visibility is set, because AdiGoster does nothing while the panel is
    // hidden.
    AdiGoster();
    Konumlan();

    rbKodu->setEnabled(m_kodAlaniVar);
    rbAdi->setEnabled(m_kodAlaniVar);
    // Without a KODU column only the name search is possible, so both buttons are disabled and the
    // name one is checked.
    if (!m_kodAlaniVar) rbAdi->setChecked(true);
    // firm names are searched by their beginning
    if (tabloAdi(d.SecimTablo, "ADRES")) chkIcinde->setChecked(false);
}

// Makes one grid column per query column, in query order, skipping ADRESID. kKolonlar gives the
// caption and width when it lists the name. ADI in an address list is fixed at 50 characters, and
// any other width of 0 is measured from the data. CADDE, for example, gets 6 × 46 + 6 = 282.
void TfrmSecim::KolonlariAyarla() {
    const TDM1& d = dm();
    const db::Dataset& q = d.QryGenel;
    const bool adres = tabloAdi(d.SecimTablo, "ADRES");
    QList<ui::DbGridColumn> kolonlar;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const QString ad = q.fields().at(i).name;
        if (ad.compare(QLatin1String("ADRESID"), Qt::CaseInsensitive) == 0) continue;
        ui::DbGridColumn k;
        k.field = ad;
        k.title = ad;
        int karakter = 0;
        for (const auto& a : kKolonlar)
            if (ad.compare(QLatin1String(a.alan), Qt::CaseInsensitive) == 0) {
                k.title = QString::fromUtf8(a.baslik);
                karakter = a.karakter;
            }
        if (ad.compare(QLatin1String("KODU"), Qt::CaseInsensitive) == 0) m_kodAlaniVar = true;
        if (adres && ad.compare(QLatin1String("ADI"), Qt::CaseInsensitive) == 0) karakter = 50;
        k.width = karakterGenisligi(karakter > 0 ? karakter : kendiGenisligi(q, i, k.title));
        kolonlar << k;
    }
    // OZETBEYANTURLERI's first column gets 20 pixels on top of its computed width.
    if (tabloAdi(d.SecimTablo, "OZETBEYANTURLERI") && !kolonlar.isEmpty()) kolonlar[0].width += 20;
    // the widths a user gives are kept per code table
    grdSecim->setObjectName(QStringLiteral("grdSecim_") + d.SecimTablo.trimmed().toUpper());
    grdSecim->setColumns(kolonlar);
}

// Puts the cursor on the first row whose return column matches the code passed in, or else on the
// first row. Numeric columns compare as numbers, so "007" finds 7. Text columns match by prefix,
// so "34" lands on the first code starting with 34 in list order.
void TfrmSecim::Konumlan() {
    TDM1& d = dm();
    db::Dataset& q = d.QryGenel;
    if (d.SecimSonucu.isEmpty() || q.isEmpty()) return;
    const int alan = q.fieldIndex(d.SecimDonecekAlan);
    if (alan < 0)
        throw db::DbError(QStringLiteral("%1: alan bulunamadı: %2").arg(q.name(), d.SecimDonecekAlan));
    const db::FieldType tur = q.fields().at(alan).type;
    const bool sayi =
        tur == db::FieldType::Integer || tur == db::FieldType::LargeInt || tur == db::FieldType::Decimal;
    bool okundu = false;
    // A code that does not parse as a number matches no row of a numeric column, so the first row
    // is chosen.
    const double aranan = sayi ? d.SecimSonucu.toDouble(&okundu) : 0.0;
    for (int r = 0; r < q.recordCount(); ++r) {
        const QVariant v = q.valueAt(r, alan);
        // a key must equal the value; a code begins with it
        const bool uyar =
            sayi ? okundu && !v.isNull() && v.toDouble() == aranan : v.toString().startsWith(d.SecimSonucu);
        if (uyar) {
            q.moveTo(r);
            return;
        }
    }
    q.first();
}

// The combo index becomes the address type for the rebuilt query. runCommand shows a failure
// rather than letting it leave the slot.
void TfrmSecim::AdresTuruSecildi(int index) {
    dm().SecimAdresTuru = index;
    ui::runCommand([this] { ListeyiOlustur(); });
}

void TfrmSecim::AdiGoster() {
    if (!pnlAdi || pnlAdi->isHidden()) return;
    const db::Dataset& q = dm().QryGenel;
    const int alan = q.fieldIndex(QStringLiteral("ADI"));
    const QString adi = q.active() && alan >= 0 ? q.value(alan).toString() : QString();
    // The text is replaced only when it differs.
    if (memAdi->toPlainText() != adi) memAdi->setPlainText(adi);
}

void TfrmSecim::Ara(bool ilkArama, QChar sonHarf1, QChar sonHarf2) {
    db::Dataset& q = dm().QryGenel;
    if (!q.active()) return;
    const QString alan1 = rbKodu->isChecked() ? QStringLiteral("KODU") : QStringLiteral("ADI");
    QString alan2, metin2;
    // The branch is searched as a second field only when its box is shown, that is for banks, and
    // only in a name search.
    if (!edtSube->isHidden() && rbAdi->isChecked()) {
        alan2 = QStringLiteral("SUBE");
        metin2 = edtSube->text();
    }
    // Errors, such as a missing KODU or ADI column, are shown here instead of leaving the key
    // handler.
    ui::runCommand([&] {
        TabloKonumlan(q, alan1, edtKelime->text(), sonHarf1, alan2, metin2, sonHarf2, ilkArama,
                      chkIcinde->isChecked());
    });
}

bool TfrmSecim::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == edtKelime || watched == edtSube)) {
        const auto* tus = static_cast<QKeyEvent*>(event);
        // Only a single printable character starts a search. Ctrl alone or Alt alone marks a
        // shortcut, but Ctrl and Alt pressed together still count as typing.
        const Qt::KeyboardModifiers kisayol = tus->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        QChar harf;
        if (tus->key() == Qt::Key_Backspace)
            harf = QChar(u'\b'); // searched as typed: it matches nothing
        else if (tus->text().size() == 1 && tus->text()[0].isPrint() && kisayol != Qt::ControlModifier &&
                 kisayol != Qt::AltModifier)
            harf = BuyuKHarf(tus->text()[0]);
        if (!harf.isNull()) {
            // the character is not in the box yet: it goes to the search as the last letter
            if (watched == edtKelime)
                Ara(true, harf, {});
            else if (rbAdi->isChecked())
                Ara(true, {}, harf);
        }
    }
    // The key is never consumed, so it still reaches the box after the search.
    return QDialog::eventFilter(watched, event);
}

void TfrmSecim::Tamam() {
    TDM1& d = dm();
    // An empty or closed list gives an empty result, which TabloDegerGetir turns back into the
    // code it was given. A missing return column is shown and the dialog stays open.
    const bool okundu = ui::runCommand([&d] {
        const db::Dataset& q = d.QryGenel;
        if (!q.active() || q.isEmpty()) {
            d.SecimSonucu.clear();
            return;
        }
        const int alan = q.fieldIndex(d.SecimDonecekAlan);
        if (alan < 0)
            throw db::DbError(QStringLiteral("%1: alan bulunamadı: %2").arg(q.name(), d.SecimDonecekAlan));
        d.SecimSonucu = q.value(alan).toString();
    });
    if (okundu) accept();
}

void TfrmSecim::reject() {
    // Kapat and Escape clear the result. Closing from the window frame goes through closeEvent,
    // which sets m_cerceveden, so SecimSonucu keeps the value it had.
    if (!m_cerceveden) dm().SecimSonucu.clear();
    QDialog::reject();
}

void TfrmSecim::closeEvent(QCloseEvent* event) {
    m_cerceveden = true;
    QDialog::closeEvent(event);
    m_cerceveden = false;
}

void TfrmSecim::done(int result) {
    // Checks DM1 directly rather than through dm(), so closing cannot throw.
    if (DM1) DM1->QryGenel.close();
    QDialog::done(result);
}

// ---- TabloDegerGetir

QString TabloDegerGetir(const QString& EkranBaslik, const QString& TabloAdi, const QString& Listelenecek,
                        const QString& DonecekAlanAdi, const QString& Kodu, bool Trkli, int AdresiseTuru) {
    // The Secim fields carry the arguments into the dialog and the result back out. SecimSonucu
    // starts as the trimmed code, so the list opens on that code.
    TDM1& d = dm();
    const QString geri = Kodu;
    d.SecimEkranBaslik = EkranBaslik;
    d.SecimTablo = TabloAdi;
    d.SecimListelenecek = Listelenecek;
    d.SecimDonecekAlan = DonecekAlanAdi;
    d.SecimSonucu = Kodu.trimmed();
    d.SecimTrkli = Trkli;
    d.SecimAdresTuru = AdresiseTuru;
    {
        TfrmSecim frm(QApplication::activeWindow());
        // If FormShow fails, the query is closed and the error passed on, and the dialog is never
        // shown.
        try {
            frm.FormShow();
        } catch (...) {
            d.QryGenel.close();
            throw;
        }
        ui::execModal(frm);
    }
    d.QryGenel.close();
    const QString sonuc = d.SecimSonucu.trimmed();
    // An empty result returns Kodu exactly as it was passed, untrimmed.
    return sonuc.isEmpty() ? geri : sonuc;
}
