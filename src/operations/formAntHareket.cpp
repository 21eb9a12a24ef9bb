/*
 * Edits one item of the current operation: a field form bound to the current AQANT_Hareket row,
 * with two sections below it that list the item's summary declarations (AQANT_OzetBeyan) and
 * openings (AQANT_Acma). AntHareketDuzenle builds the dialog, calls FormShow to append or edit the
 * row, and then shows it modally. Kaydet checks the fields, posts the row and puts it straight
 * back into edit. The first save of a new item calls BolumleriAyarla(true), which opens only the
 * section that fits the operation's direction (GIRISCIKIS) and greys the other. Every close goes
 * through done, which closes both lists and cancels the row.
 */
#include "operations/formAntHareket.h"

#include "common/Fonksiyonlar.h"
#include "history/DegisiklikKaydi.h"
#include "lookup/formSecim.h"
#include "operations/formAntAcma.h"
#include "operations/formAntAltKayit.h"
#include "operations/formAntOzetBeyan.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/FieldForm.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>

using ui::FieldRow;
using ui::InputKind;

namespace {

// These field names are used by several methods; kHareketId is also the parameter name that
// BolumleriAyarla sets on the child list before opening it.
const QString kHareketId = QStringLiteral("ANTHAREKETID");
const QString kKalemSiraNo = QStringLiteral("KALEMSIRANO");
const QString kGtip = QStringLiteral("GTIP");

// A free-text row with the BuyuKHarf key filter; the caption is read as UTF-8 so Turkish letters
// survive, and the field name is read as Latin-1.
FieldRow buyuk(const char* caption, const char* field) {
    return {
        .caption = QString::fromUtf8(caption), .field = QString::fromLatin1(field), .keyFilter = BuyuKHarf};
}

// a code: A to Z and digits
FieldRow kod(const char* caption, const char* field) {
    return {
        .caption = QString::fromUtf8(caption), .field = QString::fromLatin1(field), .keyFilter = KodHarfi};
}

// A titled section: a read-only grid with its three commands beside it.
QGroupBox* bolum(QWidget* parent, const QString& baslik, ui::DbGrid*& grid, const QString& gridAdi,
                 db::Dataset* ds, const QList<ui::DbGridColumn>& kolonlar, QPushButton*& yeni,
                 QPushButton*& guncelle, QPushButton*& sil) {
    auto* grp = new QGroupBox(baslik, parent);
    auto* yatay = new QHBoxLayout(grp);
    grid = new ui::DbGrid(grp);
    grid->setObjectName(gridAdi);
    // The header font sets the grid's minimum height to eight header lines, so a 16-pixel line
    // gives 128 pixels.
    const QFontMetrics fm(grid->horizontalHeader()->font());
    grid->setDataset(ds);
    grid->setColumns(kolonlar);
    grid->setMinimumHeight(fm.height() * 8);
    yatay->addWidget(grid, 1);
    // The three commands stack to the right of the grid, and the stretch keeps them at the top.
    auto* dikey = new QVBoxLayout;
    // both sections carry the same letters: only one of them is ever enabled
    yeni = new QPushButton(QStringLiteral("Y&eni"), grp);
    guncelle = new QPushButton(QStringLiteral("&Güncelle"), grp);
    sil = new QPushButton(QStringLiteral("&Sil"), grp);
    for (QPushButton* b : {yeni, guncelle, sil})
        dikey->addWidget(b);
    dikey->addStretch();
    yatay->addLayout(dikey);
    return grp;
}

} // namespace

TfrmAntHareket::TfrmAntHareket(QWidget* parent, TDM1& dm, bool YeniHareket)
    : QDialog(parent), YeniHareket(YeniHareket), m_dm(dm) {
    setWindowTitle(QStringLiteral("Antrepo Hareket Giriş & Güncelleme"));
    auto* kok = new QVBoxLayout(this);

    FieldRow gtip = kod("G.T.İ.P.", "GTIP");
    // The dotted form is applied when the field loses focus; runCommand shows any error instead of
    // letting it escape the focus handling.
    gtip.onLeave = [this] { ui::runCommand([this] { GTIPDuzelt(); }); };
    FieldRow kapCinsi = kod("Kap Cinsi", "KAPCINSI");
    kapCinsi.lookup = [this] { KapCinsiSec(); };
    kapCinsi.companion = QStringLiteral("KAPCINSISTR");
    FieldRow birimi = kod("Birimi", "OLCUBIRIMI31");
    birimi.lookup = [this] { OlcuBirimiSec(); };
    FieldRow brut{
        .caption = QStringLiteral("Brüt KG"), .field = QStringLiteral("BRUTKG"), .kind = InputKind::Decimal};
    // Brüt KG and every row after it go into the form's second column.
    brut.newColumn = true;
    alanlar = new ui::FieldForm(&m_dm.AQANT_Hareket,
                                {
                                    {.caption = QStringLiteral("Bey.Kalem Sıra No"),
                                     .field = kKalemSiraNo,
                                     .kind = InputKind::Integer},
                                    gtip,
                                    buyuk("Ticari Tanımı", "TICARITANIMI"),
                                    kapCinsi,
                                    {.caption = QStringLiteral("Kap Adedi"),
                                     .field = QStringLiteral("KAPADEDI"),
                                     .kind = InputKind::Integer},
                                    buyuk("Marka", "MARKA"),
                                    buyuk("Konteyner No", "KONTEYNERNO"),
                                    brut,
                                    {.caption = QStringLiteral("Net KG"),
                                     .field = QStringLiteral("NETKG"),
                                     .kind = InputKind::Decimal},
                                    {.caption = QStringLiteral("Miktar"),
                                     .field = QStringLiteral("MIKTAR31"),
                                     .kind = InputKind::Decimal},
                                    birimi,
                                    buyuk("Elleçleme Bilgiler", "ELLECLEMEBILGILER"),
                                    buyuk("Geçici Çıkış Bilgiler", "GECICICIKISBILGILER"),
                                    buyuk("Diğer Bilgiler", "DIGERBILGILER"),
                                    buyuk("Ek Açıklama", "ACIKLAMA"),
                                },
                                this);
    kok->addWidget(alanlar);

    grpOzetBeyan =
        bolum(this, QStringLiteral("Özet Beyan Bilgileri"), grdOzetBeyan, QStringLiteral("grdOzetBeyan"),
              &m_dm.AQANT_OzetBeyan,
              {{QStringLiteral("OZETBEYANNO"), QStringLiteral("Özet Beyan No"), 170, {}, TescilNoOrnegi},
               {QStringLiteral("OZETBEYANTARIHI"), QStringLiteral("Özet Beyan Tarihi")}},
              btnOzetBeyanYeni, btnOzetBeyanGuncelle, btnOzetBeyanSil);
    grpAcma = bolum(
        this, QStringLiteral("TCGB Açma Bilgileri"), grdAcma, QStringLiteral("grdAcma"), &m_dm.AQANT_Acma,
        {{QStringLiteral("ACILACAKBEYANNAMENUMARASI"),
          QStringLiteral("Açılan Beyanname Tescil No"),
          170,
          {},
          TescilNoOrnegi},
         {QStringLiteral("ACILACAKBEYANNAMETARIHI"), QStringLiteral("Aç.Beyanname Tarihi"), 120},
         {QStringLiteral("ACILACAKKALEMSIRANO"), QStringLiteral("Kalem Sıra No"), 90, Qt::AlignCenter},
         {QStringLiteral("ACILANGTIP"), QStringLiteral("Açılan G.T.İ.P"), 135, {}, GtipOrnegi},
         {QStringLiteral("ACMAMIKTARI"), QStringLiteral("Açma Miktarı"), 100},
         {QStringLiteral("BILGININTANIMI"), QStringLiteral("Açıklama (Bilginin Tanımı)"), 200}},
        btnAcmaYeni, btnAcmaGuncelle, btnAcmaSil);
    kok->addWidget(grpOzetBeyan, 1);
    kok->addWidget(grpAcma, 1);

    // "Güncelle" and opening a grid row take the same path; OzetBeyanAc and AcmaAc recheck their
    // button, so opening a row in a greyed section does nothing.
    connect(btnOzetBeyanYeni, &QPushButton::clicked, this, [this] { OzetBeyanAc(true); });
    connect(btnOzetBeyanGuncelle, &QPushButton::clicked, this, [this] { OzetBeyanAc(false); });
    connect(grdOzetBeyan, &ui::DbGrid::rowOpened, this, [this] { OzetBeyanAc(false); });
    connect(btnOzetBeyanSil, &QPushButton::clicked, this, &TfrmAntHareket::OzetBeyanSil);
    connect(btnAcmaYeni, &QPushButton::clicked, this, [this] { AcmaAc(true); });
    connect(btnAcmaGuncelle, &QPushButton::clicked, this, [this] { AcmaAc(false); });
    connect(grdAcma, &ui::DbGrid::rowOpened, this, [this] { AcmaAc(false); });
    connect(btnAcmaSil, &QPushButton::clicked, this, &TfrmAntHareket::AcmaSil);

    const ui::DialogButtons dugmeler =
        ui::dialogButtons(this, QStringLiteral("Ka&ydet"), QStringLiteral("&Kapat"));
    btnKaydet = dugmeler.accept;
    btnKapat = dugmeler.close;
    connect(btnKaydet, &QPushButton::clicked, this, &TfrmAntHareket::Kaydet);
    kok->addLayout(dugmeler.row);

    // Tab: the fields in their order, the two sections, then the commands at the foot
    QList<QWidget*> sira;
    // Each setTabOrder(a, b) puts b after a, so walking the list pairwise chains every field, then
    // the sections, then Kaydet and Kapat.
    for (const QString& alan : alanlar->fieldNames())
        sira << alanlar->control(alan);
    sira << grdOzetBeyan << btnOzetBeyanYeni << btnOzetBeyanGuncelle << btnOzetBeyanSil << grdAcma
         << btnAcmaYeni << btnAcmaGuncelle << btnAcmaSil << btnKaydet << btnKapat;
    for (int i = 1; i < sira.size(); ++i)
        setTabOrder(sira[i - 1], sira[i]);

    // The window is at least 1040 pixels wide, or wider if its contents ask for it, and only as
    // tall as it must be.
    resize(qMax(sizeHint().width(), 1040), minimumSizeHint().height());
}

bool TfrmAntHareket::cikis() const {
    // Only the value 1 means exit; any other value, including a null that toInt turns into 0, is
    // treated as an entry.
    return m_dm.AQANT_Beyanname.value(QStringLiteral("GIRISCIKIS")).toInt() == 1;
}

void TfrmAntHareket::FormShow() {
    db::Dataset& hareket = m_dm.AQANT_Hareket;
    // A new item needs the operation's stored key, so FormShow throws before anything is appended
    // if the operation has not been saved.
    if (YeniHareket) {
        const QVariant beyannameId = m_dm.AQANT_Beyanname.value(QStringLiteral("ANTBEYANNAMEID"));
        // an item without its operation's key would belong to nothing
        if (beyannameId.isNull())
            throw db::DbError(
                QStringLiteral("HATA: Antrepo işlemi henüz kaydedilmemiş. Önce işlemi kaydediniz."));
        // The row stays in insert mode until Kaydet posts it; if the window closes first, done
        // cancels it.
        hareket.append();
        hareket.setValue(QStringLiteral("ANTBEYANNAMEID"), beyannameId);
        // The sections stay closed for a new item until its first save.
        BolumleriAyarla(false);
    } else {
        hareket.edit();
        BolumleriAyarla(true);
    }
    alanlar->focusField(kKalemSiraNo);
}

void TfrmAntHareket::soluk(QGroupBox* bolum, ui::DbGrid* grid, bool soluk) {
    // Disabling the group box also disables its grid and buttons, so the Disabled palette group is
    // the one they are drawn with.
    bolum->setEnabled(!soluk);
    if (!soluk) {
        // Default palettes undo an earlier greying, because BolumleriAyarla can run again on the
        // same window after a save.
        bolum->setPalette(QPalette());
        grid->setPalette(QPalette());
        return;
    }
    // the grid on the window's face colour instead of white, the title in mid grey
    QPalette g = grid->palette();
    const QColor zemin = g.color(QPalette::Active, QPalette::Window);
    QPalette b = bolum->palette();
    // All three colour groups are set because the disabled section is drawn with the Disabled
    // group and an inactive window with the Inactive one.
    for (auto grup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        g.setColor(grup, QPalette::Base, zemin);
        g.setColor(grup, QPalette::AlternateBase, zemin);
        b.setColor(grup, QPalette::WindowText, QColor(128, 128, 128));
    }
    grid->setPalette(g);
    bolum->setPalette(b);
}

void TfrmAntHareket::BolumleriAyarla(bool acik) {
    // All six commands first follow acik; the other direction's three are switched off again
    // below, so a new item has all six off.
    for (QPushButton* b :
         {btnOzetBeyanYeni, btnOzetBeyanGuncelle, btnOzetBeyanSil, btnAcmaYeni, btnAcmaGuncelle, btnAcmaSil})
        b->setEnabled(acik);
    const bool cik = cikis();
    db::Dataset& liste = cik ? m_dm.AQANT_Acma : m_dm.AQANT_OzetBeyan;
    db::Dataset& diger = cik ? m_dm.AQANT_OzetBeyan : m_dm.AQANT_Acma;
    // an entry's item never lists openings, nor an exit's summary declarations, and an item
    // not stored yet lists nothing
    diger.close();
    liste.close();
    if (acik) {
        // The list is filtered by the current item's key and opened only when acik, so it shows
        // just that item's rows.
        liste.setParam(kHareketId, m_dm.AQANT_Hareket.value(kHareketId));
        liste.open();
    }
    soluk(grpOzetBeyan, grdOzetBeyan, cik);
    soluk(grpAcma, grdAcma, !cik);
    if (cik) {
        for (QPushButton* b : {btnOzetBeyanYeni, btnOzetBeyanGuncelle, btnOzetBeyanSil})
            b->setEnabled(false);
    } else {
        for (QPushButton* b : {btnAcmaYeni, btnAcmaGuncelle, btnAcmaSil})
            b->setEnabled(false);
    }
}

void TfrmAntHareket::GTIPDuzelt() {
    // Dots are stripped and then put back, so a code typed with or without dots ends in the same
    // dotted form, which is written back through AlanaYaz.
    AlanaYaz(*alanlar, kGtip, GTIPNoktali(GTIPNoktasiz(alanlar->text(kGtip))));
}

void TfrmAntHareket::KapCinsiSec() {
    // Opens the lookup on GMRAMBALAJLAR starting from the code already in the field, and writes
    // the chosen code back into KAPCINSI.
    const QString kodu = TabloDegerGetir(QStringLiteral("Kap Cinsi Seçimi"), QStringLiteral("GMRAMBALAJLAR"),
                                         QStringLiteral("KODU,ADI"), QStringLiteral("KODU"),
                                         alanlar->text(QStringLiteral("KAPCINSI")), true, 9);
    AlanaYaz(*alanlar, QStringLiteral("KAPCINSI"), kodu);
}

void TfrmAntHareket::OlcuBirimiSec() {
    // The same kind of lookup on OLCUBIRIMLERI, writing into OLCUBIRIMI31.
    const QString kodu = TabloDegerGetir(
        QStringLiteral("Ölçü Birimleri Seçimi"), QStringLiteral("OLCUBIRIMLERI"), QStringLiteral("KODU,ADI"),
        QStringLiteral("KODU"), alanlar->text(QStringLiteral("OLCUBIRIMI31")), false, 9);
    AlanaYaz(*alanlar, QStringLiteral("OLCUBIRIMI31"), kodu);
}

void TfrmAntHareket::Kaydet() {
    // Typed values go into the row first; if they cannot be committed, nothing is checked or
    // stored.
    if (!alanlar->commitEdits()) return;
    // a save from the keyboard leaves the tariff code field as a click would
    if (alanlar->edit(kGtip)->hasFocus() && !ui::runCommand([this] { GTIPDuzelt(); })) return;
    // The check uses trimmed text, so a field holding only spaces counts as empty.
    if (alanlar->text(kKalemSiraNo).trimmed().isEmpty()) {
        ui::ShowMessage(QStringLiteral("HATA: Kalem Sıra No alanı boş olamaz!"));
        alanlar->focusField(kKalemSiraNo);
        return;
    }
    if (alanlar->text(kGtip).trimmed().isEmpty()) {
        ui::ShowMessage(QStringLiteral("HATA: GTİP alanı boş olamaz!"));
        alanlar->focusField(kGtip);
        return;
    }
    db::Dataset& hareket = m_dm.AQANT_Hareket;
    // a refused store is shown; the row stays unsaved and the editor open
    if (!ui::runCommand([&] {
            // Putting the row back into edit right after post keeps the window editing the same
            // row, so a later cancel in done drops only changes made after this save.
            hareket.post();
            hareket.edit();
        }))
        return;
    // The flag is cleared before the sections open, so later saves do not reopen them. If opening
    // them fails, the row is already stored but the success notice is not shown.
    if (YeniHareket) {
        YeniHareket = false;
        if (!ui::runCommand([this] { BolumleriAyarla(true); })) return;
    }
    ui::ShowMessage(QStringLiteral("Bilgiler kaydedildi."));
}

void TfrmAntHareket::OzetBeyanAc(bool YeniOzetBeyan) {
    if (!(YeniOzetBeyan ? btnOzetBeyanYeni : btnOzetBeyanGuncelle)->isEnabled()) return;
    // An update needs a current row; with an empty list it does nothing.
    if (!YeniOzetBeyan && m_dm.AQANT_OzetBeyan.isEmpty()) return;
    AntOzetBeyanDuzenle(this, m_dm, YeniOzetBeyan);
}

void TfrmAntHareket::OzetBeyanSil() {
    // The Komut object lives for the whole method, so any delete runs inside its scope; it is
    // created even when the button is off.
    const history::Komut komut(QStringLiteral("Özet Beyan Sil"));
    if (btnOzetBeyanSil->isEnabled()) KayitSil(m_dm.AQANT_OzetBeyan);
}

void TfrmAntHareket::AcmaAc(bool YeniAcma) {
    if (!(YeniAcma ? btnAcmaYeni : btnAcmaGuncelle)->isEnabled()) return;
    if (!YeniAcma && m_dm.AQANT_Acma.isEmpty()) return;
    AntAcmaDuzenle(this, m_dm, YeniAcma);
}

void TfrmAntHareket::AcmaSil() {
    const history::Komut komut(QStringLiteral("Açma Sil"));
    if (btnAcmaSil->isEnabled()) KayitSil(m_dm.AQANT_Acma);
}

void TfrmAntHareket::done(int result) {
    // The child lists are closed before the row is cancelled. For a saved item, cancel only drops
    // changes made since the last Kaydet.
    m_dm.AQANT_OzetBeyan.close();
    m_dm.AQANT_Acma.close();
    m_dm.AQANT_Hareket.cancel();
    QDialog::done(result);
}

void AntHareketDuzenle(QWidget* parent, TDM1& dm, bool YeniHareket) {
    const history::Komut komut(QStringLiteral("Antrepo Hareket Giriş & Güncelleme"));
    TfrmAntHareket frm(parent, dm, YeniHareket);
    // When FormShow fails, for example because the operation is unsaved, the dialog is never shown
    // and done never runs, so the same cleanup is done here.
    if (!ui::runCommand([&] { frm.FormShow(); })) {
        dm.AQANT_OzetBeyan.close();
        dm.AQANT_Acma.close();
        dm.AQANT_Hareket.cancel();
        return;
    }
    ui::execModal(frm);
}
