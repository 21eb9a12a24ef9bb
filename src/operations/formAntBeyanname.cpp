/*
 * Runs the editor of one warehouse operation held in AQANT_Beyanname, with its items
 * (AQANT_Hareket) and guarantees (AQANT_Teminat) listed beside the header fields.
 * AntBeyannameDuzenle builds the dialog and lets the caller set its hooks. FormShow then appends a
 * provisional new row or puts the current one in edit, and the row stays in edit while the dialog
 * lives. Kaydet checks the required fields and the entry/exit rule and stores the row; only then
 * does AltBolumler enable the item, guarantee, print and history commands and reopen the child
 * datasets for the operation's id. Kapanis closes the children and cancels what was not saved.
 */
#include "operations/formAntBeyanname.h"

#include "common/Fonksiyonlar.h"
#include "history/DegisiklikKaydi.h"
#include "history/formGecmis.h"
#include "lookup/formSecim.h"
#include "operations/AntBeyannameKayit.h"
#include "operations/AntrepoIslemSil.h"
#include "platform/db/Dataset.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/FieldForm.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "reports/formRaporlar.h"
#include "schema/DataModule1.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using ui::FieldRow;
using ui::InputKind;

namespace {

// Field names used in several places across the header form, the rules and the writes.
const QString kId = QStringLiteral("ANTBEYANNAMEID");
const QString kTescilNo = QStringLiteral("TESCILNO");
const QString kTescilTarihi = QStringLiteral("TESCILTARIHI");
const QString kAntrepoKodu = QStringLiteral("ANTREPOKODU");
const QString kGirisCikis = QStringLiteral("GIRISCIKIS");
const QString kBeyanTuru = QStringLiteral("BEYANTURU");
const QString kRejimKodu = QStringLiteral("REJIMKODU");
const QString kDevir = QStringLiteral("DEVIR");
const QString kGumrukTutanakTarihi = QStringLiteral("GUMRUKTUTANAKTARIHI");

// Shown when a command's hook was left unset.
const QString kYok = QStringLiteral("BİLGİ: Bu bölüm bu derlemede henüz yok.");

// The columns the firm lookups list.
const QString kFirmaKolonlari = QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE");

// Reopens a child dataset for the operation; a row it was on stays current when the list
// is again the same operation's (a save reopens it: the user stays on the item).
void yenidenAc(db::Dataset& ds, const QVariant& id, const QString& anahtar) {
    // The row is kept only when the dataset is open on this same id and has a current row. For
    // example, reopening for id 12 after a save of id 12 returns to the item that was current,
    // while a first open, or one for another id, locates nothing.
    const bool ayniIslem = ds.active() && ds.param(kId) == id && ds.row() >= 0;
    const QVariant satir = ayniIslem ? ds.value(anahtar) : QVariant();
    // Closing before setting the parameter makes the next open read the new id.
    ds.close();
    ds.setParam(kId, id);
    ds.open();
    if (!satir.isNull()) ds.locate(anahtar, satir);
}

// A chosen firm: neither empty nor "0".
bool firmaSecildi(const QString& sonuc) {
    return !sonuc.isEmpty() && sonuc != QStringLiteral("0");
}

} // namespace

// Builds the window only; the operation's row is opened by FormShow.
TfrmAntBeyanname::TfrmAntBeyanname(TDM1& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmAntBeyanname"));
    setWindowTitle(QStringLiteral("Antrepo Giriş & Güncelleme"));

    auto* dikey = new QVBoxLayout(this);
    // The middle row alone takes the extra height.
    dikey->addWidget(alanlariKur());
    // the guarantees as wide as their columns, the items the rest
    auto* orta = new QHBoxLayout;
    orta->addWidget(satirlariKur(), 1);
    orta->addWidget(teminatlariKur());
    dikey->addLayout(orta, 1);

    auto* alt = new QHBoxLayout;
    btnSayimTutanagi = new QPushButton(QStringLiteral("[F9] Sayım Tutanağı"), this);
    btnEtiket = new QPushButton(QStringLiteral("Etiket &Dök"), this);
    btnGecmis = new QPushButton(QStringLiteral("[F8] Geç&miş"), this);
    btnKaydet = new QPushButton(QStringLiteral("Ka&ydet"), this);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    // Enter in a field presses Kaydet.
    btnKaydet->setDefault(true);
    for (QPushButton* b : {btnSayimTutanagi, btnEtiket, btnGecmis, btnKaydet, btnKapat})
        b->setMinimumSize(150, 30);
    alt->addWidget(btnSayimTutanagi);
    alt->addWidget(btnEtiket);
    alt->addWidget(btnGecmis);
    alt->addStretch(1);
    alt->addWidget(btnKaydet);
    alt->addWidget(btnKapat);
    dikey->addLayout(alt);

    // A button save runs inside runCommand so that a refused store is reported instead of
    // escaping; true asks for the saved message.
    connect(btnKaydet, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Kaydet(true); }); });
    // Kapat only rejects; done then runs Kapanis, which drops unsaved changes.
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);
    // The F9 and F8 shortcuts call the same handlers as the buttons, and those handlers test the
    // button's enabled state, so a shortcut does nothing while its button is disabled.
    connect(btnSayimTutanagi, &QPushButton::clicked, this, [this] { SayimTutanagi(); });
    connect(btnEtiket, &QPushButton::clicked, this, [this] { EtiketDok(); });
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, [this] { SayimTutanagi(); });
    connect(btnGecmis, &QPushButton::clicked, this, [this] { Gecmis(); });
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, this, [this] { Gecmis(); });

    // every item column beside the guarantees; a smaller screen takes what it can
    resize(1340, 780);
}

// Kapanis also runs here for a dialog destroyed without done; m_kapandi makes a second call do
// nothing.
TfrmAntBeyanname::~TfrmAntBeyanname() {
    Kapanis();
}

QWidget* TfrmAntBeyanname::alanlariKur() {
    const auto buyuk = BuyuKHarf;
    const auto kod = KodHarfi; // codes and registration numbers: A to Z and digits
    const QList<FieldRow> satirlar = {
        {.caption = QStringLiteral("Dosya Yıl"),
         .field = QStringLiteral("DOSYAYIL"),
         .kind = InputKind::ReadOnly,
         .chars = 6},
        {.caption = QStringLiteral("Dosya Sıra"),
         .field = QStringLiteral("DOSYASIRA"),
         .kind = InputKind::ReadOnly,
         .chars = 8},
        {.caption = QStringLiteral("Giriş / Çıkış"),
         .field = kGirisCikis,
         .kind = InputKind::Choice,
         .choices = {QStringLiteral("Antrepo Giriş"), QStringLiteral("Antrepo Çıkış")},
         .choiceValues = {0, 1}},
        {.caption = QStringLiteral("Antrepo Tescil No"),
         .field = kTescilNo,
         .keyFilter = kod,
         .lookup = [this] { BGetir(); },
         .lookupCaption = QStringLiteral("<< &B.Getir"),
         .chars = 26},
        {.caption = QStringLiteral("Antrepo Tescil Tarihi"),
         .field = kTescilTarihi,
         .kind = InputKind::Date,
         .todayButton = true},
        {.caption = QStringLiteral("Antrepo Kodu"),
         .field = kAntrepoKodu,
         .keyFilter = kod,
         .lookup = [this] { AntrepoSec(); }},
        {.caption = QStringLiteral("Gümrük Kodu"),
         .field = QStringLiteral("GUMRUKKODU"),
         .keyFilter = kod,
         .lookup = [this] { GumrukSec(); },
         .companion = QStringLiteral("GUMRUKKODUSTR")},
        {.caption = QStringLiteral("Kap Adedi"),
         .field = QStringLiteral("KAPADEDI"),
         .kind = InputKind::Integer},
        {.caption = QStringLiteral("Brüt KG"), .field = QStringLiteral("BRUTKG"), .kind = InputKind::Decimal},
        {.caption = QStringLiteral("Net KG"), .field = QStringLiteral("NETKG"), .kind = InputKind::Decimal},
        {.caption = QStringLiteral("Kap Eşya Cinsi"),
         .field = QStringLiteral("KAPESYACINSI"),
         .keyFilter = buyuk,
         .maxTyped = 24,
         .chars = 26},
        {.caption = QStringLiteral("Beyan Türü"),
         .field = kBeyanTuru,
         .kind = InputKind::ReadOnly,
         .chars = 4},
        {.caption = QStringLiteral("Rejim Kodu"),
         .field = kRejimKodu,
         .keyFilter = kod,
         .lookup = [this] { RejimSec(); },
         .onLeave = [this] { RejimKodundanCikis(); }},
        {.caption = QStringLiteral("Aracın Tipi"),
         .field = QStringLiteral("CIKISTAKIARACINTIPININKODU"),
         .keyFilter = kod,
         .lookup = [this] { AracTipiSec(); },
         .companion = QStringLiteral("CIKISTAKIARACINTIPISTR")},

        {.caption = QStringLiteral("Plaka (Aracın Kimliği)"),
         .field = QStringLiteral("CIKISTAKIARACINKIMLIGI"),
         .keyFilter = buyuk,
         .newColumn = true},
        {.caption = QStringLiteral("Sayım Tutanak Numarası"),
         .field = QStringLiteral("SAYIMTUTANAKNUMARASI"),
         .kind = InputKind::Integer,
         .chars = 16},
        {.caption = QStringLiteral("Eşya Giriş/Çıkış Tarihi"),
         .field = QStringLiteral("ESYACIKISTARIHI"),
         .kind = InputKind::Date,
         .todayButton = true},
        {.caption = QStringLiteral("Firma Adı"),
         .field = QStringLiteral("FIRMA"),
         .keyFilter = buyuk,
         .lookup = [this] { FirmaSec(); }},
        {.caption = QStringLiteral("Taşıyıcı Firma Adı"),
         .field = QStringLiteral("TASIYICIFIRMA"),
         .keyFilter = buyuk,
         .lookup = [this] { TasiyiciFirmaSec(); }},
        {.caption = QStringLiteral("Antrepo Sahibi"),
         .field = QStringLiteral("ANTREPOSAHIBI"),
         .keyFilter = buyuk},
        {.caption = QStringLiteral("Gümrük Tutanak No"),
         .field = QStringLiteral("GUMRUKTUTANAKNO"),
         .keyFilter = buyuk},
        {.caption = QStringLiteral("Gümrük Tutanak Tarihi"),
         .field = kGumrukTutanakTarihi,
         .kind = InputKind::Date,
         .keyFilter = buyuk,
         .todayButton = true},
        {.caption = QStringLiteral("Açıklama"), .field = QStringLiteral("ACIKLAMA"), .keyFilter = buyuk},
        {.caption = QStringLiteral(" Sayım Tutanak Ağırlık Türü "),
         .field = QStringLiteral("SAYIMTUTANAKKG"),
         .kind = InputKind::Choice,
         .choices = {QStringLiteral("Brüt KG"), QStringLiteral("Net KG")},
         .choiceValues = {0, 1}},
        {.caption = QStringLiteral("Devir Edilen"), .field = kDevir, .kind = InputKind::Check},
        {.caption = QStringLiteral("İşlem Zamanı"),
         .field = QStringLiteral("KAYITZAMANI"),
         .kind = InputKind::ReadOnly},
        {.caption = QStringLiteral("Giriş Yapan Kullanıcı"),
         .field = QStringLiteral("KULLANICISTR"),
         .kind = InputKind::ReadOnly},
    };
    // The form edits AQANT_Beyanname directly and runs the lookup and onLeave lambdas above.
    alanlar = new ui::FieldForm(&m_dm.AQANT_Beyanname, satirlar, this);
    // Kept so AltBolumler can disable fetching once a registration date is shown.
    btnBGetir = alanlar->lookupButton(kTescilNo);
    // The radio index matches choiceValues: 0 for entry, 1 for exit.
    connect(alanlar->choice(kGirisCikis), &ui::RadioGroup::chosen, this,
            [this](int index) { GirisCikisSecildi(index); });
    return alanlar;
}

QWidget* TfrmAntBeyanname::satirlariKur() {
    grpSatirlar = new QGroupBox(QStringLiteral("Beyanname Satırları"), this);
    auto* l = new QVBoxLayout(grpSatirlar);
    grdHareket = new ui::DbGrid(grpSatirlar);
    grdHareket->setObjectName(QStringLiteral("grdHareket"));
    grdHareket->setColumns({
        {QStringLiteral("KALEMSIRANO"), QStringLiteral("Kalem Sıra"), 70, Qt::AlignHCenter},
        {QStringLiteral("GTIP"), QStringLiteral("G.T.İ.P."), 100, {}, GtipOrnegi},
        {QStringLiteral("TICARITANIMI"), QStringLiteral("Ticari Tanımı"), 150},
        {QStringLiteral("KAPCINSI"), QStringLiteral("Kap Cinsi"), 62},
        {QStringLiteral("KAPADEDI"), QStringLiteral("Kap Adedi"), 68},
        {QStringLiteral("MIKTAR31"), QStringLiteral("Miktar"), 76},
        {QStringLiteral("OLCUBIRIMI31"), QStringLiteral("Ö.B."), 40},
        {QStringLiteral("BRUTKG"), QStringLiteral("Brüt KG"), 80},
        {QStringLiteral("NETKG"), QStringLiteral("Net KG"), 80},
    });
    grdHareket->setDataset(&m_dm.AQANT_Hareket);
    l->addWidget(grdHareket, 1);
    auto* dugmeler = new QHBoxLayout;
    btnYeniSatir = new QPushButton(QStringLiteral("Yeni S&atır"), grpSatirlar);
    btnSatirGuncelle = new QPushButton(QStringLiteral("&Güncelle"), grpSatirlar);
    btnSatirSil = new QPushButton(QStringLiteral("&Sil"), grpSatirlar);
    for (QPushButton* b : {btnYeniSatir, btnSatirGuncelle, btnSatirSil})
        dugmeler->addWidget(b);
    dugmeler->addStretch(1);
    l->addLayout(dugmeler);
    connect(btnYeniSatir, &QPushButton::clicked, this, [this] { YeniSatir(); });
    connect(btnSatirGuncelle, &QPushButton::clicked, this, [this] { SatirGuncelle(); });
    connect(btnSatirSil, &QPushButton::clicked, this, [this] { SatirSil(); });
    // Opening a grid row works like Güncelle and is ignored under the same conditions.
    connect(grdHareket, &ui::DbGrid::rowOpened, this, [this] { SatirGuncelle(); });
    return grpSatirlar;
}

QWidget* TfrmAntBeyanname::teminatlariKur() {
    grpTeminat = new QGroupBox(QStringLiteral(" Teminat Bilgileri "), this);
    auto* l = new QVBoxLayout(grpTeminat);
    grdTeminat = new ui::DbGrid(grpTeminat);
    grdTeminat->setObjectName(QStringLiteral("grdTeminat"));
    grdTeminat->setColumns({
        {QStringLiteral("TEMINATTURUKODU"), QStringLiteral("Kodu"), 44},
        {QStringLiteral("TEMINATTURUSTR"), QStringLiteral("Adı"), 120},
        {QStringLiteral("TEMINATTUTARI"), QStringLiteral("Tutar"), 90},
    });
    grdTeminat->setDataset(&m_dm.AQANT_Teminat);
    l->addWidget(grdTeminat, 1);
    auto* dugmeler = new QHBoxLayout;
    // the letters the item commands beside them leave free
    btnTeminatYeni = new QPushButton(QStringLiteral("Y&eni"), grpTeminat);
    btnTeminatGuncelle = new QPushButton(QStringLiteral("Gü&ncelle"), grpTeminat);
    btnTeminatSil = new QPushButton(QStringLiteral("Si&l"), grpTeminat);
    for (QPushButton* b : {btnTeminatYeni, btnTeminatGuncelle, btnTeminatSil})
        dugmeler->addWidget(b);
    l->addLayout(dugmeler);
    connect(btnTeminatYeni, &QPushButton::clicked, this, [this] { TeminatYeni(); });
    connect(btnTeminatGuncelle, &QPushButton::clicked, this, [this] { TeminatGuncelle(); });
    connect(btnTeminatSil, &QPushButton::clicked, this, [this] { TeminatSil(); });
    connect(grdTeminat, &ui::DbGrid::rowOpened, this, [this] { TeminatGuncelle(); });
    return grpTeminat;
}

// ---- opening and the dependent commands

void TfrmAntBeyanname::FormShow() {
    db::Dataset& ds = m_dm.AQANT_Beyanname;
    if (YeniAntBeyanname) {
        // A new operation gets its defaults here: entry direction, kind AN, no transfer, gross
        // weight for the count report, and the time and user of recording.
        ds.append();
        // provisional: the first save numbers the operation again, in its registration year
        const QDateTime simdi = sys::Clock::now();
        ds.setValue(QStringLiteral("DOSYAYIL"), simdi.date().year());
        ds.setValue(QStringLiteral("DOSYASIRA"), int(AntDosyaNoVer(simdi)));
        ds.setValue(kGirisCikis, 0);
        ds.setValue(QStringLiteral("KAYITZAMANI"), simdi);
        ds.setValue(QStringLiteral("KULLANICI"), m_dm.KullaniciId);
        ds.setValue(kBeyanTuru, QStringLiteral("AN"));
        ds.setValue(kDevir, false);
        ds.setValue(QStringLiteral("SAYIMTUTANAKKG"), 0);
        // The sub-sections stay closed until the first store.
        AltBolumler(false);
    } else {
        ds.edit();
        // An existing operation opens its items and guarantees at once.
        AltBolumler(true);
    }
    // The transfer check is enabled only for an exit (GIRISCIKIS 1).
    DevirDurumu(ds.value(kGirisCikis).toInt() == 1);
    alanlar->focusField(kTescilNo);
}

void TfrmAntBeyanname::AltBolumler(bool acik) {
    // Once a registration date is shown, the fetch button is disabled, and nothing in this file
    // enables it again.
    if (!alanlar->text(kTescilTarihi).isEmpty()) btnBGetir->setEnabled(false);
    // the direction is chosen until the operation is first stored
    alanlar->choice(kGirisCikis)->setEnabled(!acik);
    // The print, history, item and guarantee buttons all follow acik, and the shortcuts obey them
    // through the isEnabled tests.
    for (QPushButton* b : {btnSayimTutanagi, btnEtiket, btnGecmis, btnTeminatYeni, btnTeminatGuncelle,
                           btnTeminatSil, btnYeniSatir, btnSatirGuncelle, btnSatirSil})
        b->setEnabled(acik);
    if (acik) {
        // Both child datasets are reopened on the operation's current id, each keeping the row it
        // was on.
        const QVariant id = m_dm.AQANT_Beyanname.value(kId);
        yenidenAc(m_dm.AQANT_Teminat, id, QStringLiteral("ANTTEMINATID"));
        yenidenAc(m_dm.AQANT_Hareket, id, QStringLiteral("ANTHAREKETID"));
    }
}

void TfrmAntBeyanname::DevirDurumu(bool cikis) {
    alanlar->check(kDevir)->setEnabled(cikis);
}

void TfrmAntBeyanname::GirisCikisSecildi(int index) {
    db::Dataset& ds = m_dm.AQANT_Beyanname;
    // A regime code that holds text decides the kind through RejimKodundanCikis, so the radio then
    // changes neither the kind, the transfer flag, nor the transfer check's enabled state.
    if (!ds.value(kRejimKodu).toString().trimmed().isEmpty()) return;
    ui::runCommand([&] {
        // Entry sets kind AN and clears the transfer flag; exit sets IM and leaves the flag to the
        // user.
        if (index == 0) {
            yaz(kBeyanTuru, QStringLiteral("AN"));
            yaz(kDevir, false);
        } else {
            yaz(kBeyanTuru, QStringLiteral("IM"));
        }
    });
    DevirDurumu(index == 1);
}

void TfrmAntBeyanname::RejimKodundanCikis() {
    db::Dataset& ds = m_dm.AQANT_Beyanname;
    if (!ds.active()) return;
    // BeyanTuruVer maps the regime to a kind. An empty answer is written as null, and a kind equal
    // to the stored one is not written at all.
    const QString tur = BeyanTuruVer(ds.value(kRejimKodu).toString());
    if (tur != ds.value(kBeyanTuru).toString())
        ui::runCommand([&] { yaz(kBeyanTuru, tur.isEmpty() ? QVariant() : QVariant(tur)); });
}

// ---- save

bool TfrmAntBeyanname::hata(const QString& mesaj, const QString& alan) {
    // Always returns false, so a check can fail with a single return hata(...).
    ui::ShowMessage(mesaj);
    odakla(alan);
    return false;
}

void TfrmAntBeyanname::odakla(const QString& alan) {
    alanlar->focusField(alan);
}

void TfrmAntBeyanname::yaz(const QString& alan, const QVariant& deger) {
    db::Dataset& ds = m_dm.AQANT_Beyanname;
    // A row left in browse is put back into edit before the write.
    if (ds.state() == db::Dataset::State::Browse) ds.edit();
    QVariant v = deger;
    const int i = ds.fieldIndex(alan);
    if (i >= 0 && v.typeId() == QMetaType::QString) {
        const db::FieldDef& f = ds.fields().at(i);
        // a name taken from a code table may be longer than the column keeps: what fits, and
        // the user is told
        if (f.type == db::FieldType::Text && f.width > 0 && v.toString().size() > f.width) {
            ui::ShowMessage(QStringLiteral("BİLGİ: Seçilen ad %1 alanına sığmadı. Alan en fazla %2 karakter "
                                           "alır; adın ilk %2 karakteri alındı, kalan %3 karakteri alınmadı.")
                                .arg(alanlar->row(alan) ? alanlar->row(alan)->caption : alan)
                                .arg(f.width)
                                .arg(v.toString().size() - f.width));
            v = v.toString().left(f.width);
        }
        if (v.toString().isEmpty()) v = QVariant(); // as an emptied edit writes it
    }
    // Equal values are not written, so a lookup that returns the current value leaves the row
    // untouched.
    if (ds.value(alan) != v) ds.setValue(alan, v);
}

bool TfrmAntBeyanname::Kaydet(bool dugmeden) {
    // Reset first, so a caller reading KayitBasarili after a refusal or an exception sees false.
    KayitBasarili = false;
    // A pending edit that the form cannot commit stops the save.
    if (!alanlar->commitEdits()) return false;
    // a save by its shortcut leaves the regime field as a Tab would: the kind follows the
    // regime typed, so that the entry/exit rule sees the two together
    if (alanlar->edit(kRejimKodu)->hasFocus()) RejimKodundanCikis();
    db::Dataset& ds = m_dm.AQANT_Beyanname;
    const QString tescilNo = alanlar->text(kTescilNo);
    // Checked on the form's texts, trimmed, in this order; the first empty one is reported and
    // focused.
    if (tescilNo.trimmed().isEmpty())
        return hata(QStringLiteral("HATA: Tescil No alanı boş olamaz!"), kTescilNo);
    if (alanlar->text(kTescilTarihi).trimmed().isEmpty())
        return hata(QStringLiteral("HATA: Tescil Tarihi alanı boş olamaz!"), kTescilTarihi);
    if (alanlar->text(kAntrepoKodu).trimmed().isEmpty())
        return hata(QStringLiteral("HATA: Antrepo Kodu alanı boş olamaz!"), kAntrepoKodu);

    // 7171 passes both rules, whatever the declaration kind
    const int yon = ds.value(kGirisCikis).toInt();
    const QString tur = ds.value(kBeyanTuru).toString();
    const bool rejim7171 = ds.value(kRejimKodu).toString() == QStringLiteral("7171");
    if (yon == 1 && tur == QStringLiteral("AN") && !rejim7171)
        return hata(
            QStringLiteral("HATA: Bu bir çıkış beyannamesi değildir! Lütfen işleminizi kontrol ediniz."),
            kGumrukTutanakTarihi);
    if (yon == 0 && tur != QStringLiteral("AN") && !rejim7171)
        return hata(
            QStringLiteral("HATA: Bu bir giriş beyannamesi değildir! Lütfen işleminizi kontrol ediniz."),
            kGumrukTutanakTarihi);

    if (YeniAntBeyanname) {
        // duplicate check, final number of the registration year and the store, under one lock
        const QString red = operations::IlkKayit(m_dm, tescilNo);
        if (!red.isEmpty()) return hata(red, kTescilNo);
    } else {
        // An existing operation is posted; a post that throws leaves Kaydet with KayitBasarili
        // still false.
        ds.post();
    }
    KayitBasarili = true;
    // Back into edit and no longer new, with the sub-sections opened for the stored id.
    ds.edit();
    YeniAntBeyanname = false;
    AltBolumler(true);
    // The print commands save through Kaydet(false), so they get no message.
    if (dugmeden) ui::ShowMessage(QStringLiteral("Antrepo bilgileri kaydedildi"));
    return true;
}

// ---- fetch and print

void TfrmAntBeyanname::BGetir() {
    if (!VeriGetir) {
        ui::ShowMessage(kYok);
        return;
    }
    db::Dataset& ds = m_dm.AQANT_Beyanname;
    // VeriGetir fetches by the typed registration number and returns whether the row is still new.
    YeniAntBeyanname = VeriGetir(this, alanlar->text(kTescilNo), YeniAntBeyanname);
    // the row stays in edit for the editor's whole life
    if (ds.active() && ds.state() == db::Dataset::State::Browse && ds.row() >= 0) ds.edit();
    // Items fetched into AQANT_Hareket open the sub-sections.
    if (m_dm.AQANT_Hareket.active() && !m_dm.AQANT_Hareket.isEmpty()) AltBolumler(true);
    // A nonzero answer is the year the file will be stored under, and the message tells the user.
    const int yil = operations::DosyaYiliniDuzelt(m_dm);
    if (yil != 0)
        ui::ShowMessage(
            QStringLiteral("Getirmek istediğiniz beyanname %1 yılına ait bir beyannamedir. Antrepo "
                           "dosyanız %1 yılı dosyası olarak kaydedilecektir.")
                .arg(yil));
}

void TfrmAntBeyanname::SayimTutanagi() {
    if (!btnSayimTutanagi->isEnabled()) return; // not stored yet
    // The report command is given Kaydet(false) as its save step, which reports success by its
    // return value.
    reports::SayimTutanagiKomutu(this, m_dm, [this] { return Kaydet(false); });
}

void TfrmAntBeyanname::EtiketDok() {
    if (!btnEtiket->isEnabled()) return;
    reports::EtiketKomutu(this, m_dm, [this] { return Kaydet(false); });
}

void TfrmAntBeyanname::Gecmis() {
    if (!btnGecmis->isEnabled()) return; // nothing stored yet
    // The history is looked up by the stored operation id.
    const int id = m_dm.AQANT_Beyanname.value(kId).toInt();
    ui::runCommand([&] { IslemGecmisiGoster(this, m_dm, id); });
}

// ---- items and guarantees

void TfrmAntBeyanname::pencereAc(const std::function<void(bool)>& hook, bool yeni) {
    // HareketAc and TeminatAc are hooks the caller may set; when one is unset, the user gets the
    // not-available notice.
    if (!hook) {
        ui::ShowMessage(kYok);
        return;
    }
    // Errors from the opened editor are reported by runCommand.
    ui::runCommand([&] { hook(yeni); });
}

void TfrmAntBeyanname::YeniSatir() {
    // A new item is offered only while the sub-sections are open.
    if (btnYeniSatir->isEnabled()) pencereAc(HareketAc, true);
}

void TfrmAntBeyanname::SatirGuncelle() {
    const db::Dataset& h = m_dm.AQANT_Hareket;
    // Editing needs a current row, so an inactive or empty list does nothing.
    if (btnSatirGuncelle->isEnabled() && h.active() && !h.isEmpty()) pencereAc(HareketAc, false);
}

void TfrmAntBeyanname::SatirSil() {
    const db::Dataset& h = m_dm.AQANT_Hareket;
    if (!btnSatirSil->isEnabled() || !h.active() || h.isEmpty()) return;
    // Nothing is deleted without the user's OK.
    if (!ui::ConfirmOkCancel(QStringLiteral("Beyanname kalem (hareket) bilgisini silmek istiyor musunuz?")))
        return;
    operations::HareketSil(m_dm); // a failure leaves the item where it was
}

void TfrmAntBeyanname::TeminatYeni() {
    if (btnTeminatYeni->isEnabled()) pencereAc(TeminatAc, true);
}

void TfrmAntBeyanname::TeminatGuncelle() {
    const db::Dataset& t = m_dm.AQANT_Teminat;
    if (btnTeminatGuncelle->isEnabled() && t.active() && !t.isEmpty()) pencereAc(TeminatAc, false);
}

void TfrmAntBeyanname::TeminatSil() {
    // The command record spans the delete, which runs only while the list is open and the button
    // enabled.
    const history::Komut komut(QStringLiteral("Teminat Sil"));
    if (btnTeminatSil->isEnabled() && m_dm.AQANT_Teminat.active()) KayitSil(m_dm.AQANT_Teminat);
}

// ---- lookups

void TfrmAntBeyanname::GumrukSec() {
    // The customs lookup starts from the typed code, and its answer is written as returned, empty
    // as null.
    const QString kod = TabloDegerGetir(QStringLiteral("Gümrük Seçimi"), QStringLiteral("GUMRUKLER"),
                                        QStringLiteral("KODU,ADI"), QStringLiteral("KODU"),
                                        alanlar->text(QStringLiteral("GUMRUKKODU")), false, 9);
    yaz(QStringLiteral("GUMRUKKODU"), kod);
}

void TfrmAntBeyanname::AntrepoSec() {
    const QString kod = TabloDegerGetir(QStringLiteral("Antrepo Seçimi"), QStringLiteral("ANTREPOLAR"),
                                        QStringLiteral("KODU,ADI"), QStringLiteral("KODU"),
                                        alanlar->text(kAntrepoKodu), true, 9);
    yaz(kAntrepoKodu, kod);
    bool bulundu = false;
    // The owner follows the chosen warehouse: DegerGetir's answer for the code replaces
    // ANTREPOSAHIBI.
    yaz(QStringLiteral("ANTREPOSAHIBI"), DegerGetir(QStringLiteral("ANTREPOLAR"), kod, bulundu));
}

void TfrmAntBeyanname::RejimSec() {
    // The current direction is passed to the regime lookup.
    const QString kod =
        TabloDegerGetir(QStringLiteral("Rejim Kodu Seçimi"), QStringLiteral("REJIMKODLARI"),
                        QStringLiteral("KODU,ADI"), QStringLiteral("KODU"), alanlar->text(kRejimKodu), false,
                        m_dm.AQANT_Beyanname.value(kGirisCikis).toInt());
    yaz(kRejimKodu, kod);
    // The kind follows the chosen regime at once, as leaving the field would do.
    yaz(kBeyanTuru, BeyanTuruVer(kod));
}

void TfrmAntBeyanname::AracTipiSec() {
    const QString alan = QStringLiteral("CIKISTAKIARACINTIPININKODU");
    const QString kod =
        TabloDegerGetir(QStringLiteral("Taşıma Aracı Seçimi"), QStringLiteral("TASIMAARACLARI"),
                        QStringLiteral("KODU,ADI"), QStringLiteral("KODU"), alanlar->text(alan), false, 9);
    yaz(alan, kod);
}

void TfrmAntBeyanname::FirmaSec() {
    const QString id = TabloDegerGetir(QStringLiteral("Yurt İçi Firma Seçimi"), QStringLiteral("ADRES"),
                                       kFirmaKolonlari, QStringLiteral("ADRESID"), QString(), true, 0);
    // The firm lookups start empty and return an ADRESID; only a chosen id writes the firm name
    // from IsimGetir.
    if (firmaSecildi(id)) yaz(QStringLiteral("FIRMA"), IsimGetir(id));
}

void TfrmAntBeyanname::TasiyiciFirmaSec() {
    const QString id = TabloDegerGetir(QStringLiteral("Taşıyıcı Firma Seçimi"), QStringLiteral("ADRES"),
                                       kFirmaKolonlari, QStringLiteral("ADRESID"), QString(), true, 6);
    if (firmaSecildi(id)) yaz(QStringLiteral("TASIYICIFIRMA"), IsimGetir(id));
}

// ---- closing

void TfrmAntBeyanname::Kapanis() {
    // Runs once, from done or the destructor, whichever comes first.
    if (m_kapandi) return;
    m_kapandi = true;
    m_dm.AQANT_Teminat.close();
    m_dm.AQANT_Hareket.close();
    // what was not saved goes: a new operation never saved leaves no row
    m_dm.AQANT_Beyanname.cancel();
}

void TfrmAntBeyanname::done(int result) {
    Kapanis();
    QDialog::done(result);
}

void AntBeyannameDuzenle(QWidget* parent, TDM1& dm, bool YeniAntBeyanname,
                         const std::function<void(TfrmAntBeyanname&)>& kur) {
    const history::Komut komut(QStringLiteral("Antrepo Giriş & Güncelleme"));
    TfrmAntBeyanname frm(dm, parent);
    // Set before FormShow, which reads it to choose between append and edit.
    frm.YeniAntBeyanname = YeniAntBeyanname;
    // Lets the caller set hooks such as VeriGetir, HareketAc and TeminatAc before the row is
    // opened.
    if (kur) kur(frm);
    // An exception from FormShow leaves this function before the dialog shows, and the destructor
    // still runs Kapanis.
    frm.FormShow();
    ui::execModal(frm);
}
