/*
 * A stock status panel with two grids, the stock items and the unmatched openings, queried by
 * stock date, warehouse code, firm, remaining-only and age. Sorgula reads the filters, keeps each
 * list's last sort order, opens both datasets through reports::StokAc and EslesmeyenAc, and writes
 * the count labels. A header click re-fetches only that list with the new order; a double-click or
 * the menu opens the row's operation through the IslemAc callback. The first query runs when the
 * panel is first shown. TfrmStokDurumu puts the panel in a dialog with F7 and a close button, and
 * StokDurumuGoster shows it modally.
 */
#include "reports/formStokDurumu.h"

#include "common/Fonksiyonlar.h"
#include "lookup/formSecim.h"
#include "platform/export/GridExport.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Draws the rows that opened more than came in with red text.
class SatirRengi : public QStyledItemDelegate {
public:
    // Holds a reference to the panel, which owns the grid that parents this delegate, so the panel
    // outlives it.
    SatirRengi(const TStokDurumuPaneli& panel, QObject* parent)
        : QStyledItemDelegate(parent), m_panel(panel) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor c = m_panel.satirRengi(index.row());
        // An invalid colour, returned for every row that is not an over-opening, keeps the style's
        // own text colour.
        if (c.isValid()) option->palette.setColor(QPalette::Text, c);
    }

private:
    const TStokDurumuPaneli& m_panel;
};

QLabel* baslik(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// NoFocus keeps the focus in the edit box beside the button when the button is clicked.
QPushButton* kucukDugme(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFixedWidth(26);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TStokDurumuPaneli::TStokDurumuPaneli(TDM1& dm, QWidget* parent)
    : QWidget(parent), dsStok(&dm.TarvoDB, QStringLiteral("DsStok")),
      dsEslesmeyen(&dm.TarvoDB, QStringLiteral("DsEslesmeyen")), m_dm(dm) {
    auto* dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(0, 0, 0, 0);

    // the filters in two rows, the commands to their right: it fits an office screen beside
    // the main window's page list
    araclar = new QWidget(this);
    auto* araclarL = new QHBoxLayout(araclar);
    araclarL->setContentsMargins(0, 0, 0, 0);
    auto* satirlar = new QVBoxLayout;
    araclarL->addLayout(satirlar);
    auto* satir = new QHBoxLayout;
    satirlar->addLayout(satir);
    // The stock date starts at today on every opening of the panel.
    dtStokTarihi = new QDateEdit(sys::Clock::today(), araclar);
    dtStokTarihi->setCalendarPopup(true);
    dtStokTarihi->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtStokTarihi->setMinimumWidth(110);
    satir->addWidget(new QLabel(QStringLiteral("Stok Tarihi"), araclar));
    satir->addWidget(dtStokTarihi);
    satir->addSpacing(12);

    edAntrepoKodu = new QLineEdit(araclar);
    // room for a whole warehouse code, however crowded the row
    edAntrepoKodu->setMinimumWidth(
        edAntrepoKodu->fontMetrics().horizontalAdvance(QStringLiteral("C0000000W")) + 12);
    BuyukHarfGirisi(edAntrepoKodu);
    btnAntrepoSec = kucukDugme(QStringLiteral("<"), araclar);
    satir->addWidget(new QLabel(QStringLiteral("Antrepo Kodu"), araclar));
    satir->addWidget(edAntrepoKodu);
    satir->addWidget(btnAntrepoSec);
    satir->addSpacing(12);

    edFirma = new QLineEdit(araclar);
    // Read-only: the firm is set only by firmaSec, which also keeps its id in m_firmaId, and is
    // cleared only by the X button.
    edFirma->setReadOnly(true);
    edFirma->setMinimumWidth(220);
    btnFirmaSec = kucukDugme(QStringLiteral("<"), araclar);
    btnFirmaTemizle = kucukDugme(QStringLiteral("X"), araclar);
    satir->addWidget(new QLabel(QStringLiteral("Firma"), araclar));
    satir->addWidget(edFirma);
    satir->addWidget(btnFirmaSec);
    satir->addWidget(btnFirmaTemizle);
    satir->addStretch(1);

    satir = new QHBoxLayout;
    satirlar->addLayout(satir);
    chkKalanlar = new QCheckBox(QStringLiteral("Yalnız kalanı olanlar"), araclar);
    satir->addWidget(chkKalanlar);
    chkGunden = new QCheckBox(QStringLiteral("Şu kadar günden eski:"), araclar);
    spGun = new QSpinBox(araclar);
    // The day count is applied only while chkGunden is ticked; filtre passes −1 otherwise.
    spGun->setRange(0, 9999);
    spGun->setValue(30);
    spGun->setSuffix(QStringLiteral(" gün"));
    satir->addSpacing(12);
    satir->addWidget(chkGunden);
    satir->addWidget(spGun);
    satir->addStretch(1);
    araclarL->addStretch(1);
    btnSorgula = new QPushButton(QStringLiteral("[F7] Sorgula"), araclar);
    btnSorgula->setMinimumHeight(30);
    araclarL->addWidget(btnSorgula);
    dikey->addWidget(araclar);

    auto* bolme = new QSplitter(Qt::Vertical, this);
    auto* ust = new QWidget(bolme);
    auto* ustL = new QVBoxLayout(ust);
    ustL->setContentsMargins(0, 4, 0, 0);
    auto* ustBaslik = new QHBoxLayout;
    ustBaslik->addWidget(baslik(reports::StokBasligi, ust));
    ustBaslik->addStretch(1);
    lblOzet = new QLabel(ust);
    ustBaslik->addWidget(lblOzet);
    ustL->addLayout(ustBaslik);
    grdStok = new ui::DbGrid(ust);
    grdStok->setObjectName(QStringLiteral("grdStok"));
    grdStok->setColumns(reports::StokKolonlari());
    grdStok->setDataset(&dsStok);
    // Only the stock grid gets the colouring delegate, since satirRengi reads dsStok.
    grdStok->setItemDelegate(new SatirRengi(*this, grdStok));
    ustL->addWidget(grdStok, 1);

    auto* alt = new QWidget(bolme);
    auto* altL = new QVBoxLayout(alt);
    altL->setContentsMargins(0, 4, 0, 0);
    auto* altBaslik = new QHBoxLayout;
    altBaslik->addWidget(baslik(reports::EslesmeyenBasligi, alt));
    altBaslik->addStretch(1);
    lblEslesmeyen = new QLabel(alt);
    altBaslik->addWidget(lblEslesmeyen);
    altL->addLayout(altBaslik);
    grdEslesmeyen = new ui::DbGrid(alt);
    grdEslesmeyen->setObjectName(QStringLiteral("grdEslesmeyen"));
    grdEslesmeyen->setColumns(reports::EslesmeyenKolonlari());
    grdEslesmeyen->setDataset(&dsEslesmeyen);
    altL->addWidget(grdEslesmeyen, 1);
    bolme->addWidget(ust);
    bolme->addWidget(alt);
    // The stock list takes three parts of the height for each part given to the unmatched list.
    bolme->setStretchFactor(0, 3);
    bolme->setStretchFactor(1, 1);
    dikey->addWidget(bolme, 1);

    for (auto* g : {grdStok, grdEslesmeyen}) {
        g->horizontalHeader()->setSectionsClickable(true);
        g->horizontalHeader()->setSortIndicatorShown(true);
        // Column −1 shows no sort arrow until a header is clicked.
        g->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // The stok flag tells each lambda which filter, grid and dataset to use.
        const bool stok = g == grdStok;
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, stok](int kolon) { kolonSecildi(stok, kolon); });
        connect(g, &ui::DbGrid::rowDoubleClicked, this,
                [this, stok](int row) { satirAc(stok ? dsStok : dsEslesmeyen, row); });
    }
    popupStok = popupKur(grdStok, dsStok, reports::StokBasligi, true);
    popupEslesmeyen = popupKur(grdEslesmeyen, dsEslesmeyen, reports::EslesmeyenBasligi, false);

    connect(btnSorgula, &QPushButton::clicked, this, [this] { Sorgula(); });
    // a choice runs the lists at once; typed text, dates and days wait for F7
    connect(chkKalanlar, &QCheckBox::toggled, this, [this] { Sorgula(); });
    connect(chkGunden, &QCheckBox::toggled, this, [this] { Sorgula(); });
    connect(btnAntrepoSec, &QPushButton::clicked, this, [this] { antrepoSec(); });
    connect(btnFirmaSec, &QPushButton::clicked, this, [this] { firmaSec(); });
    connect(btnFirmaTemizle, &QPushButton::clicked, this, [this] {
        m_firmaId.clear();
        edFirma->clear();
        Sorgula();
    });
}

TStokDurumuPaneli::~TStokDurumuPaneli() = default;

// The export heading is built when export runs, from the filter the list was last fetched with, so
// it describes the rows shown even if the filter widgets have been edited since.
QMenu* TStokDurumuPaneli::popupKur(ui::DbGrid* grid, db::Dataset& ds, const QString& liste, bool stok) {
    auto* menu = new QMenu(this);
    auto* tazele = new QAction(QStringLiteral("Tazele"), menu);
    connect(tazele, &QAction::triggered, this, [this] { Sorgula(); });
    menu->addAction(tazele);
    auto* ac = new QAction(QStringLiteral("İşlemi Aç"), menu);
    // Opens the dataset's current row, the one the right-click was made on.
    connect(ac, &QAction::triggered, this, [this, &ds] { satirAc(ds, ds.row()); });
    menu->addAction(ac);
    menu->addSeparator();
    exporter::addExportCommand(grid, menu, [this, liste, stok] {
        const reports::StokFiltresi& f = stok ? m_stok : m_eslesmeyen;
        return exporter::Heading{
            liste, reports::FiltreMetni(f, stok ? reports::StokKolonlari() : reports::EslesmeyenKolonlari()),
            sys::Clock::now()};
    });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [grid, menu](const QPoint& p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
    return menu;
}

// gundenEski of −1 means the age filter is off; the sort fields keep their defaults here.
reports::StokFiltresi TStokDurumuPaneli::filtre() const {
    reports::StokFiltresi f;
    f.stokTarihi = dtStokTarihi->date();
    f.antrepoKodu = edAntrepoKodu->text().trimmed();
    // the firm as the register stores it: names are kept to 60 characters
    f.firma = edFirma->text().left(60);
    f.yalnizKalanlar = chkKalanlar->isChecked();
    f.gundenEski = chkGunden->isChecked() ? spGun->value() : -1;
    return f;
}

// Before the first query, the sort fields come from filtre's defaults.
void TStokDurumuPaneli::Sorgula() {
    reports::StokFiltresi stok = filtre();
    reports::StokFiltresi eslesmeyen = stok;
    // each list keeps the order its header was clicked to
    if (m_sorgulandi) {
        stok.siralamaKolonu = m_stok.siralamaKolonu;
        stok.azalan = m_stok.azalan;
        eslesmeyen.siralamaKolonu = m_eslesmeyen.siralamaKolonu;
        eslesmeyen.azalan = m_eslesmeyen.azalan;
    }
    listeleriAc(stok, eslesmeyen);
}

void TStokDurumuPaneli::listeleriAc(const reports::StokFiltresi& stok,
                                    const reports::StokFiltresi& eslesmeyen) {
    // Set first, so that a showEvent arriving later does not start a second first query.
    m_sorgulandi = true;
    m_stok = stok;
    m_eslesmeyen = eslesmeyen;
    // Both lists are fetched inside one error-handled command, and the summary is then written
    // from whatever each dataset holds.
    ui::runCommand([&] {
        reports::StokAc(dsStok, stok);
        reports::EslesmeyenAc(dsEslesmeyen, eslesmeyen);
    });
    ozetiYaz();
}

// Clicking the sorted column flips the direction, and a new column starts ascending: with column 3
// ascending, a click on 3 gives descending, and a click on 5 gives 5 ascending. The stored filter
// changes only when the fetch succeeds, so after an error the arrow goes back to the last working
// order.
void TStokDurumuPaneli::kolonSecildi(bool stok, int kolon) {
    reports::StokFiltresi& f = stok ? m_stok : m_eslesmeyen;
    const bool azalan = f.siralamaKolonu == kolon && !f.azalan;
    reports::StokFiltresi yeni = f;
    yeni.siralamaKolonu = kolon;
    yeni.azalan = azalan;
    ui::DbGrid* g = stok ? grdStok : grdEslesmeyen;
    db::Dataset& ds = stok ? dsStok : dsEslesmeyen;
    // only the clicked list is fetched again, with the filters it was fetched with
    if (ui::runCommand([&] { stok ? reports::StokAc(ds, yeni) : reports::EslesmeyenAc(ds, yeni); })) f = yeni;
    g->horizontalHeader()->setSortIndicator(f.siralamaKolonu,
                                            f.azalan ? Qt::DescendingOrder : Qt::AscendingOrder);
    ozetiYaz();
}

// Counts the stock rows by DURUM; a closed dataset gives all zeros in both labels.
void TStokDurumuPaneli::ozetiYaz() {
    int acik = 0, kapandi = 0, fazla = 0;
    const int durum = dsStok.fieldIndex(QStringLiteral("DURUM"));
    for (int r = 0; dsStok.active() && r < dsStok.recordCount(); ++r) {
        const QString d = dsStok.valueAt(r, durum).toString();
        acik += d == reports::DurumAcik;
        kapandi += d == reports::DurumKapandi;
        fazla += d == reports::DurumFazlaAcma;
    }
    lblOzet->setText(QStringLiteral("Kalem: %1   Açık: %2   Kapandı: %3   Fazla Açma: %4")
                         .arg(dsStok.active() ? dsStok.recordCount() : 0)
                         .arg(acik)
                         .arg(kapandi)
                         .arg(fazla));
    lblEslesmeyen->setText(
        QStringLiteral("Açma: %1").arg(dsEslesmeyen.active() ? dsEslesmeyen.recordCount() : 0));
}

// Red only for over-opening rows; every other row, and any row when there is no DURUM column, gets
// an invalid colour.
QColor TStokDurumuPaneli::satirRengi(int row) const {
    const int durum = dsStok.fieldIndex(QStringLiteral("DURUM"));
    if (durum < 0 || dsStok.valueAt(row, durum).toString() != reports::DurumFazlaAcma) return {};
    return QColor(Qt::red);
}

// Returns quietly for a closed dataset, an out-of-range row or a null id; the registration number
// goes with the id to the callback.
void TStokDurumuPaneli::satirAc(const db::Dataset& ds, int row) {
    if (!ds.active() || row < 0 || row >= ds.recordCount()) return;
    const QVariant id = ds.valueAt(row, ds.fieldIndex(QStringLiteral("ANTBEYANNAMEID")));
    if (id.isNull()) return;
    if (!IslemAc) {
        ui::ShowMessage(QStringLiteral("BİLGİ: Bu bölüm bu derlemede henüz yok."));
        return;
    }
    const QString tescilNo = ds.valueAt(row, ds.fieldIndex(QStringLiteral("TESCILNO"))).toString();
    ui::runCommand([&] { IslemAc(id.toInt(), tescilNo); });
}

// The current text is offered as the starting choice; the new code does not run the lists, which
// wait for F7.
void TStokDurumuPaneli::antrepoSec() {
    ui::runCommand([this] {
        const QString kod = TabloDegerGetir(QStringLiteral("Antrepo Seçimi"), QStringLiteral("ANTREPOLAR"),
                                            QStringLiteral("KODU,ADI"), QStringLiteral("KODU"),
                                            edAntrepoKodu->text(), true, 9);
        edAntrepoKodu->setText(kod);
    });
}

// A cancelled choice (empty id) or the same firm leaves the lists as they are; a new firm shows
// its name and runs them at once.
void TStokDurumuPaneli::firmaSec() {
    ui::runCommand([this] {
        const QString id = TabloDegerGetir(QStringLiteral("Yurt İçi Firma Seçimi"), QStringLiteral("ADRES"),
                                           QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE"),
                                           QStringLiteral("ADRESID"), m_firmaId, true, 0);
        if (id.isEmpty() || id == m_firmaId) return;
        m_firmaId = id;
        edFirma->setText(IsimGetir(id));
        Sorgula();
    });
}

// Runs the first query only on the first show; later shows keep the lists as they were.
void TStokDurumuPaneli::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_sorgulandi) Sorgula();
}

// ---- the window

TfrmStokDurumu::TfrmStokDurumu(TDM1& dm, QWidget* parent) : QDialog(parent) {
    setWindowTitle(reports::StokBasligi);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1200, 700);
    auto* l = new QVBoxLayout(this);
    panel = new TStokDurumuPaneli(dm, this);
    l->addWidget(panel, 1);
    auto* alt = new QHBoxLayout;
    alt->addStretch(1);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    // Without auto-default, Enter in a filter field does not press Kapat and close the window.
    btnKapat->setAutoDefault(false);
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);
    alt->addWidget(btnKapat);
    l->addLayout(alt);
    auto* f7 = new QAction(this);
    f7->setShortcut(Qt::Key_F7);
    // The action belongs to the dialog, so F7 runs the query from any widget inside it.
    connect(f7, &QAction::triggered, panel, &TStokDurumuPaneli::Sorgula);
    addAction(f7);
}

// The callback is set before the modal loop starts, and the window is destroyed when this returns.
void StokDurumuGoster(TDM1& dm, QWidget* parent, const std::function<void(int, const QString&)>& islemAc) {
    TfrmStokDurumu frm(dm, parent);
    frm.panel->IslemAc = islemAc;
    ui::execModal(frm);
}
