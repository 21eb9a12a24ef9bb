/*
 * Gives two views of the change history that share one layout. TGecmisPaneli lists the history by
 * dates, user and file number, and TfrmIslemGecmisi shows one operation's history in a modal
 * dialog. Each view pairs a grid over its own dataset with a table of the current row's changed
 * columns. That table is rebuilt from DEGISIKLIKLER whenever the dataset moves or is reset. Each
 * view also has a pop-up menu whose export heads the file with the filter in force. The panel
 * fills its users and runs its first query on its first showing, not when it is built.
 */
#include "history/formGecmis.h"

#include "history/DegisiklikKaydi.h"
#include "platform/export/GridExport.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QDateEdit* tarihKutusu(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setMinimumWidth(110);
    return d;
}

// The grid's pop-up menu: its extra commands, then the export of what it shows.
QMenu* popupKur(ui::DbGrid* grid, QWidget* sahip, const QList<QAction*>& komutlar,
                exporter::HeadingProvider baslik) {
    // The menu is owned by sahip, so it lives as long as the form does.
    auto* menu = new QMenu(sahip);
    for (QAction* a : komutlar)
        menu->addAction(a);
    // A separator is added only when there are commands above it.
    if (!komutlar.isEmpty()) menu->addSeparator();
    exporter::addExportCommand(grid, menu, std::move(baslik));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is mapped through the grid's viewport to screen coordinates for the
    // pop-up.
    QObject::connect(grid, &QWidget::customContextMenuRequested, sahip,
                     [grid, menu](const QPoint& p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
    return menu;
}

// Under the list: what the current history row tells, one line per changed column of each
// row written, following the list as it moves.
QTableWidget* alanTablosu(db::Dataset& ds, QWidget* sahip) {
    auto* t = new QTableWidget(0, 6, sahip);
    t->setObjectName(QStringLiteral("tblAlanlar"));
    t->setHorizontalHeaderLabels({QStringLiteral("Kayıt"), QStringLiteral("Kayıt No"), QStringLiteral("Değişiklik"),
                                  QStringLiteral("Alan"), QStringLiteral("Eski Değer"), QStringLiteral("Yeni Değer")});
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setTabKeyNavigation(false);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setStretchLastSection(true);
    // Widths are set for the first five columns only; the sixth, the new value, stretches into the
    // rest.
    const int genislikler[] = {80, 70, 90, 210, 300};
    for (int k = 0; k < 5; ++k)
        t->horizontalHeader()->resizeSection(k, genislikler[k]);
    // The lambda keeps ds by reference, so the dataset must outlive the table. Each call starts
    // the table from nothing, and a closed or empty dataset leaves it empty.
    const auto doldur = [t, &ds] {
        const QList<history::SatirDegisikligi> satirlar =
            ds.active() && !ds.isEmpty()
                ? history::DegisiklikleriCoz(ds.value(QStringLiteral("DEGISIKLIKLER")).toString())
                : QList<history::SatirDegisikligi>{};
        t->setRowCount(0);
        for (const history::SatirDegisikligi& s : satirlar) {
            // an insert or delete that carried no value still shows its row
            const QList<history::AlanDegisikligi> alanlar =
                s.alanlar.isEmpty() ? QList<history::AlanDegisikligi>{{}} : s.alanlar;
            for (const history::AlanDegisikligi& a : alanlar) {
                const int satir = t->rowCount();
                t->insertRow(satir);
                // An empty column entry gives blank column and value cells, and a null key shows
                // as an empty cell.
                const QString hucreler[] = {history::KayitAdi(s.tablo), s.anahtar.toString(),
                                            history::DegisiklikAdi(s.islem), a.kolon, a.eski, a.yeni};
                for (int k = 0; k < 6; ++k) {
                    auto* hucre = new QTableWidgetItem(hucreler[k]);
                    // Old and new values also get a tooltip, since they can be longer than their
                    // columns.
                    if (k >= 4) hucre->setToolTip(hucreler[k]);
                    t->setItem(satir, k, hucre);
                }
            }
        }
    };
    // The table is the connections' context, so the refills stop once the table is destroyed.
    QObject::connect(&ds, &db::Dataset::rowChanged, t, doldur);
    QObject::connect(&ds, &db::Dataset::dataReset, t, doldur);
    return t;
}

// The history's list above, the current row's columns below; the list gets the room.
QSplitter* listeVeAlanlar(db::Dataset& ds, QWidget* sahip, ui::DbGrid*& grid, QTableWidget*& alanlar) {
    auto* bolme = new QSplitter(Qt::Vertical, sahip);
    grid = new ui::DbGrid(bolme);
    grid->setColumns(history::GecmisKolonlari());
    grid->setDataset(&ds);
    alanlar = alanTablosu(ds, bolme);
    bolme->addWidget(grid);
    bolme->addWidget(alanlar);
    // Extra height is shared three parts to the list for one to the columns' table.
    bolme->setStretchFactor(0, 3);
    bolme->setStretchFactor(1, 1);
    bolme->setChildrenCollapsible(false);
    return bolme;
}

} // namespace

// Builds the controls only; the users are filled and the list is queried on the first showing.
TGecmisPaneli::TGecmisPaneli(TDM1& dm, QWidget* parent)
    : QWidget(parent), dsGecmis(&dm.TarvoDB, QStringLiteral("DsGecmis")), m_dm(dm) {
    auto* dikey = new QVBoxLayout(this);
    dikey->setContentsMargins(0, 0, 0, 0);

    auto* satir = new QHBoxLayout;
    dtBaslangic = tarihKutusu(this);
    dtBitis = tarihKutusu(this);
    // The default range runs from thirty days back up to today.
    dtBitis->setDate(sys::Clock::today());
    dtBaslangic->setDate(dtBitis->date().addDays(-30));
    satir->addWidget(new QLabel(QStringLiteral("Tarih Başlangıç"), this));
    satir->addWidget(dtBaslangic);
    satir->addWidget(new QLabel(QStringLiteral("Tarih Bitiş"), this));
    satir->addWidget(dtBitis);
    satir->addSpacing(12);
    cbKullanici = new QComboBox(this);
    cbKullanici->setMinimumWidth(200);
    satir->addWidget(new QLabel(QStringLiteral("Kullanıcı"), this));
    satir->addWidget(cbKullanici);
    satir->addSpacing(12);
    edDosyaNo = new QLineEdit(this);
    edDosyaNo->setPlaceholderText(QStringLiteral("2025/000123"));
    edDosyaNo->setMaximumWidth(120);
    satir->addWidget(new QLabel(QStringLiteral("Dosya No"), this));
    satir->addWidget(edDosyaNo);
    satir->addStretch(1);
    lblSatir = new QLabel(this);
    satir->addWidget(lblSatir);
    btnSorgula = new QPushButton(QStringLiteral("[F7] Sorgula"), this);
    btnSorgula->setMinimumHeight(30);
    satir->addWidget(btnSorgula);
    dikey->addLayout(satir);

    dikey->addWidget(listeVeAlanlar(dsGecmis, this, grid, tblAlanlar), 1);

    auto* tazele = new QAction(QStringLiteral("Tazele"), this);
    connect(tazele, &QAction::triggered, this, [this] { Sorgula(); });
    // The heading reads m_sonFiltre, the last filter that opened the list, rather than the
    // controls, so edits not yet run do not label an export.
    popup = popupKur(grid, this, {tazele}, [this] {
        return exporter::Heading{history::GecmisBasligi, history::GecmisFiltreMetni(m_dm, m_sonFiltre),
                                 sys::Clock::now()};
    });

    connect(btnSorgula, &QPushButton::clicked, this, [this] { Sorgula(); });
    connect(edDosyaNo, &QLineEdit::returnPressed, this, [this] { Sorgula(); });
    // choosing a user runs the list at once; dates and the file number wait for F7
    connect(cbKullanici, &QComboBox::activated, this, [this] { Sorgula(); });
}

TGecmisPaneli::~TGecmisPaneli() = default;

void TGecmisPaneli::kullanicilariDoldur() {
    cbKullanici->clear();
    // "Tümü" carries 0, the filter's value for every user.
    cbKullanici->addItem(QStringLiteral("Tümü"), 0);
    ui::runCommand([this] {
        for (const auto& [id, ad] : history::GecmisKullanicilari(m_dm))
            cbKullanici->addItem(ad, id);
    });
}

history::GecmisFiltresi TGecmisPaneli::filtre() const {
    history::GecmisFiltresi f;
    f.baslangic = dtBaslangic->date();
    f.bitis = dtBitis->date();
    f.kullaniciId = cbKullanici->currentData().toInt();
    f.dosyaNo = edDosyaNo->text();
    return f;
}

// The query is built here once to turn a bad file number into a message instead of an exception;
// GecmisiAc then builds it again.
void TGecmisPaneli::Sorgula() {
    const history::GecmisFiltresi f = filtre();
    const history::GecmisSorgusu s = history::GecmisSorgusuOlustur(f);
    if (!s.hata.isEmpty()) {
        ui::ShowMessage(s.hata); // the list stays as it was
        return;
    }
    // This flag is set before the query runs, so a failing first query is not run again on the
    // next showing.
    m_sorgulandi = true;
    // m_sonFiltre changes only when the list opened, so the export heading keeps naming what was
    // last listed.
    if (ui::runCommand([&] { history::GecmisiAc(m_dm, dsGecmis, f); })) m_sonFiltre = f;
    // A dataset left closed by a failure counts as 0 rows.
    lblSatir->setText(QStringLiteral("Satır: %1").arg(dsGecmis.active() ? dsGecmis.recordCount() : 0));
}

void TGecmisPaneli::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing fills the users and runs the list; later showings keep what is shown.
    if (m_sorgulandi) return;
    kullanicilariDoldur();
    Sorgula();
}

// ---- one operation

TfrmIslemGecmisi::TfrmIslemGecmisi(TDM1& dm, int antBeyannameId, QWidget* parent)
    : QDialog(parent), dsGecmis(&dm.TarvoDB, QStringLiteral("DsIslemGecmisi")) {
    // Only the operation is filtered on; the other filters are left empty.
    history::GecmisFiltresi f;
    f.antBeyannameId = antBeyannameId;
    // Looked up once for both the title and the label; it is empty when unknown.
    const QString dosyaNo = history::IslemDosyaNo(dm, antBeyannameId);
    setWindowTitle(history::GecmisBasligi + QStringLiteral(" - Dosya ") + dosyaNo);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1200, 600);

    auto* dikey = new QVBoxLayout(this);
    lblBaslik = new QLabel(this);
    dikey->addWidget(lblBaslik);
    dikey->addWidget(listeVeAlanlar(dsGecmis, this, grid, tblAlanlar), 1);
    auto* alt = new QHBoxLayout;
    alt->addStretch(1);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setDefault(true);
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);
    alt->addWidget(btnKapat);
    dikey->addLayout(alt);
    // The heading captures dm by reference and f by value; the dialog lives on the stack in
    // IslemGecmisiGoster, which holds dm for as long as the dialog exists.
    popup = popupKur(grid, this, {}, [&dm, f] {
        return exporter::Heading{history::GecmisBasligi, history::GecmisFiltreMetni(dm, f), sys::Clock::now()};
    });

    // The list is opened directly, so a db::DbError from it leaves the constructor and reaches the
    // caller of IslemGecmisiGoster.
    history::GecmisiAc(dm, dsGecmis, f);
    lblBaslik->setText(QStringLiteral("Dosya %1: işlemin, kalemlerinin, teminatlarının, özet beyan ve açma "
                                      "kayıtlarının değişiklikleri, en yenisi üstte (%2 satır)")
                           .arg(dosyaNo)
                           .arg(dsGecmis.recordCount()));
    grid->setFocus();
}

void IslemGecmisiGoster(QWidget* parent, TDM1& dm, int antBeyannameId) {
    // The dialog is shown modally and destroyed when the call returns.
    TfrmIslemGecmisi frm(dm, antBeyannameId, parent);
    ui::execModal(frm);
}
