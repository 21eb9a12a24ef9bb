/*
 * Builds the program's main window over one data module: a page list on the left switches a stack
 * of six pages, and the first page holds the operation filters, a grid and a navigator, all bound
 * to the AQANT_Beyanname dataset. filtre() collects the filter controls into a ListeFiltresi, and
 * Sorgula() turns it into SQL through ListeSorgusu and reopens the dataset with it. The grid,
 * navigator and stock page see the new rows through that shared dataset. The window opens other
 * windows only through its public std::function hooks, and calistir() shows a notice when a hook
 * is empty. The first show runs FormShow, which resets the dates and fetches the list; closing
 * asks first and closes the dataset.
 */
#include "operations/formMain.h"

#include "common/Fonksiyonlar.h"
#include "common/Satici.h"
#include "history/formGecmis.h"
#include "operations/AntrepoIslemSil.h"
#include "platform/export/GridExport.h"
#include "platform/system/Clock.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPlacement.h"
#include "reports/formStokDurumu.h"
#include "schema/DataModule1.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using operations::HareketYonu;
using operations::Siralama;
using operations::SiralamaYonu;
using operations::TarihTipi;

// The order of construction matters: the pages must exist before menuleriKur, whose export command
// and context menu use the grid made in antrepoSayfasi.
TfrmMain::TfrmMain(TDM1& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm) {
    setWindowTitle(QStringLiteral("TarvoAntrepo"));
    setWindowState(windowState() | Qt::WindowMaximized);
    ui::rememberPlacement(*this);

    // The stack's pages are added in the same order as the list entries below, because the list's
    // current row is used directly as the stack's index.
    sayfalar = new QStackedWidget(this);
    sayfalar->addWidget(antrepoSayfasi());
    sayfalar->addWidget(stokSayfasi());
    gecmis = new TGecmisPaneli(m_dm, this);
    sayfalar->addWidget(gecmis);
    sayfalar->addWidget(
        tekDugmeliSayfa(QStringLiteral("Antrepo &Rapor Sistemi"), [this] { calistir(RaporSistemiAc); }));
    sayfalar->addWidget(tekDugmeliSayfa(QStringLiteral("&Sabitler"), [this] { calistir(AntSabitlerAc); }));
    sayfalar->addWidget(destekSayfasi());

    lstSayfalar = new QListWidget(this);
    lstSayfalar->addItems({QStringLiteral("Antrepo"), QStringLiteral("Stok Durumu"),
                           QStringLiteral("Değişiklik Geçmişi"), QStringLiteral("Raporlar"),
                           QStringLiteral("Tablolar"), QStringLiteral("Destek")});
    // as wide as its longest entry needs
    lstSayfalar->setFixedWidth(qMax(110, lstSayfalar->sizeHintForColumn(0) + 2 * lstSayfalar->frameWidth() + 8));
    // With this connection in place, the setCurrentRow(0) below shows the first page, and every
    // later row change selects the same-numbered page.
    connect(lstSayfalar, &QListWidget::currentRowChanged, sayfalar, &QStackedWidget::setCurrentIndex);
    lstSayfalar->setCurrentRow(0);

    auto* merkez = new QWidget(this);
    auto* yatay = new QHBoxLayout(merkez);
    yatay->setContentsMargins(4, 4, 4, 4);
    yatay->addWidget(lstSayfalar);
    yatay->addWidget(sayfalar, 1);
    setCentralWidget(merkez);

    menuleriKur();

    // Three status panels are made: only the third has stretch 1 and takes the spare width; the
    // second is filled with the version texts in FormShow.
    for (int i = 0; i < 3; ++i) {
        sbPanel[i] = new QLabel(this);
        sbPanel[i]->setFrameShape(QFrame::Panel);
        sbPanel[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(sbPanel[i], i == 2 ? 1 : 0);
    }
    sbPanel[0]->setText(QStringLiteral("Velkora TarvoAntrepo"));
}

TfrmMain::~TfrmMain() = default;

QWidget* TfrmMain::antrepoSayfasi() {
    auto* sayfa = new QWidget(this);
    auto* dikey = new QVBoxLayout(sayfa);
    dikey->setContentsMargins(0, 0, 0, 0);

    // the filters are made in the order of the screen, which is the order of Tab
    auto* filtreler = new QHBoxLayout;
    // The entries' order is the order of the TarihTipi values, because filtre() converts the
    // chosen index straight into the enum; the same holds for the other radio groups below.
    rgTarihTipi = new ui::RadioGroup(QStringLiteral(" Tarih Tipi "),
                                     {QStringLiteral("Kayıt Zamanı"), QStringLiteral("Tescil Tarihi"),
                                      QStringLiteral("Gümrük Tutanak Tarihi")},
                                     sayfa);
    rgTarihTipi->setItemIndex(0);
    filtreler->addWidget(rgTarihTipi);
    rgHareketYonu =
        new ui::RadioGroup(QStringLiteral("Hareket Yönü"),
                           {QStringLiteral("Tümü"), QStringLiteral("Giriş"), QStringLiteral("Çıkış")}, sayfa);
    rgHareketYonu->setItemIndex(0);
    filtreler->addWidget(rgHareketYonu);

    auto tarih = [sayfa](const QString& caption) {
        auto* d = new ui::DateEdit(sayfa);
        d->setCaption(caption);
        d->setMinimumWidth(110);
        return d;
    };
    dtBaslangic = tarih(QStringLiteral("Tarih Başlangıç"));
    dtBitis = tarih(QStringLiteral("Tarih Bitiş"));
    // The default range is the 30 days ending today, so it starts on today minus 30 days; FormShow
    // sets it again on the first show.
    dtBitis->setDate(sys::Clock::today());
    dtBaslangic->setDate(dtBitis->date().addDays(-30));
    auto* tarihler = new QFormLayout;
    tarihler->addRow(QStringLiteral("Tarih Başlangıç"), dtBaslangic);
    tarihler->addRow(QStringLiteral("Tarih Bitiş"), dtBitis);
    filtreler->addLayout(tarihler);

    auto metin = [sayfa](int genislik) {
        auto* e = new QLineEdit(sayfa);
        e->setMinimumWidth(genislik);
        return e;
    };
    edAntrepoKodu = metin(90);
    KodGirisi(edAntrepoKodu);
    edRejimKodu = metin(90);
    // the rest of the range group under the dates
    tarihler->addRow(QStringLiteral("Antrepo Kodu"), edAntrepoKodu);
    tarihler->addRow(QStringLiteral("Rejim Kodu"), edRejimKodu);

    edTescilNo = metin(120);
    edSayimTutanakNo = metin(120);
    edGumrukTutanakNo = metin(120);
    auto* kimlikler = new QFormLayout;
    kimlikler->addRow(QStringLiteral("Tescil No"), edTescilNo);
    kimlikler->addRow(QStringLiteral("Sayım Tutanak Numarası"), edSayimTutanakNo);
    kimlikler->addRow(QStringLiteral("Gümrük Tutanak No"), edGumrukTutanakNo);
    filtreler->addLayout(kimlikler);

    rgSiralama =
        new ui::RadioGroup(QStringLiteral("Sıralama"),
                           {QStringLiteral("Dosya Yıl + Sıra"), QStringLiteral("Sayım Tutanak Numarası"),
                            QStringLiteral("Kayıt Zamanı"), QStringLiteral("Tescil Tarihi"),
                            QStringLiteral("Gümrük Tutanak Tarihi")},
                           sayfa);
    rgSiralama->setItemIndex(0);
    filtreler->addWidget(rgSiralama);
    rgSiralamaYonu =
        new ui::RadioGroup(QStringLiteral("Sıralama Yönü"),
                           {QStringLiteral("Büyükten Küçüğe"), QStringLiteral("Küçükten Büyüğe")}, sayfa);
    rgSiralamaYonu->setItemIndex(0);
    auto* sagda = new QVBoxLayout;
    sagda->addWidget(rgSiralamaYonu);
    sagda->addStretch(1);

    btnSorgula = new QPushButton(QStringLiteral("[F7] Sorgula"), sayfa);
    btnSorgula->setMinimumHeight(40);
    sagda->addWidget(btnSorgula);
    filtreler->addLayout(sagda);
    filtreler->addStretch(1);
    dikey->addLayout(filtreler);

    // a choice runs the query at once; typed text and dates wait for F7 or Enter
    for (auto* rg : {rgTarihTipi, rgHareketYonu, rgSiralama, rgSiralamaYonu})
        connect(rg, &ui::RadioGroup::chosen, this, [this] { Sorgula(); });
    // Enter anywhere on this page runs the query, so typed codes and numbers take effect without
    // pressing the button.
    ui::enterRuns(sayfa, [this] { Sorgula(); });
    connect(btnSorgula, &QPushButton::clicked, this, [this] { Sorgula(); });

    grid = new ui::DbGrid(sayfa);
    grid->setObjectName(QStringLiteral("grdListe"));
    grid->setColumns(operations::ListeKolonlari());
    // The grid and the navigator share this dataset, so reopening it in Sorgula refreshes both,
    // and Guncelle and IslemAc act on its current row.
    grid->setDataset(&m_dm.AQANT_Beyanname);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Opening a row and pressing F2 both lead to Guncelle, which does nothing while the list is
    // closed or empty.
    connect(grid, &ui::DbGrid::rowOpened, this, [this] { Guncelle(); });
    connect(grid, &ui::DbGrid::keyCommand, this, [this](QKeyCombination key) {
        if (key == QKeyCombination(Qt::Key_F2)) Guncelle();
    });
    dikey->addWidget(grid, 1);

    auto* alt = new QHBoxLayout;
    btnYeni = new QPushButton(QStringLiteral("&Yeni Antrepo İşlem"), sayfa);
    btnGuncelle = new QPushButton(QStringLiteral("&Güncelle"), sayfa);
    connect(btnYeni, &QPushButton::clicked, this, [this] { YeniAntrepoIslem(); });
    connect(btnGuncelle, &QPushButton::clicked, this, [this] { Guncelle(); });
    navigator = new ui::DbNavigator(sayfa);
    navigator->setDataset(&m_dm.AQANT_Beyanname);
    alt->addWidget(btnYeni);
    alt->addWidget(btnGuncelle);
    alt->addStretch(1);
    alt->addWidget(navigator);
    dikey->addLayout(alt);
    return sayfa;
}

// The stock panel's IslemAc callback is routed to this window's IslemAc, so an operation chosen
// from a stock list opens in the same editor. The extra button assumes the panel's araclar widget
// already has a layout.
QWidget* TfrmMain::stokSayfasi() {
    stok = new TStokDurumuPaneli(m_dm, this);
    stok->IslemAc = [this](int id, const QString& tescilNo) { IslemAc(id, tescilNo); };
    btnStokPenceresi = new QPushButton(QStringLiteral("&Ayrı Pencerede Aç"), stok->araclar);
    btnStokPenceresi->setMinimumHeight(30);
    stok->araclar->layout()->addWidget(btnStokPenceresi);
    connect(btnStokPenceresi, &QPushButton::clicked, this, [this] { StokPenceresiAc(); });
    return stok;
}

// Builds one of the pages that only carry a button for a command, placed at the top left with the
// rest of the page left empty.
QWidget* TfrmMain::tekDugmeliSayfa(const QString& caption, const std::function<void()>& command) {
    auto* sayfa = new QWidget(this);
    auto* l = new QVBoxLayout(sayfa);
    auto* b = new QPushButton(caption, sayfa);
    b->setMinimumSize(180, 40);
    connect(b, &QPushButton::clicked, this, command);
    l->addWidget(b, 0, Qt::AlignLeft);
    l->addStretch(1);
    return sayfa;
}

// Builds the page of contact lines, one label for each vendor text, in the order listed.
QWidget* TfrmMain::destekSayfasi() {
    auto* sayfa = new QWidget(this);
    auto* l = new QVBoxLayout(sayfa);
    auto* baslik = new QLabel(QStringLiteral("Satış,destek ve her türlü bağlantı için:"), sayfa);
    baslik->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    l->addWidget(baslik);
    for (const QString& satir : {satici::Firma, satici::Adres, satici::TelefonFaks, satici::Web,
                                 satici::DestekEPosta, satici::SatisEPosta})
        l->addWidget(new QLabel(satir, sayfa));
    l->addStretch(1);
    return sayfa;
}

// eylem makes each action a child of the window and connects it to the given lambda, so the menus,
// toolbar and context menu need no separate bookkeeping.
void TfrmMain::menuleriKur() {
    auto eylem = [this](const QString& text, auto slot) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* program = menuBar()->addMenu(QStringLiteral("&Program"));
    program->addAction(eylem(QStringLiteral("Sabitler..."), [this] { calistir(AntSabitlerAc); }));
    actYedekle = eylem(QStringLiteral("Veritabanını Yedekle…"), [this] { calistir(VeritabaniYedekle); });
    program->addAction(actYedekle);
    program->addAction(eylem(QStringLiteral("Program Hakkında..."), [this] { calistir(HakkindaAc); }));

    QMenu* islemler = menuBar()->addMenu(QStringLiteral("İş&lemler"));
    QAction* yeni = eylem(QStringLiteral("Yeni Antrepo İşlem..."), [this] { YeniAntrepoIslem(); });
    // F6 belongs only to this menu action; the toolbar's action for the same command is a separate
    // one without a shortcut.
    yeni->setShortcut(Qt::Key_F6);
    islemler->addAction(yeni);
    islemler->addAction(eylem(QStringLiteral("Antrepo İşlem Sil"), [this] { AntrepoIslemSil(); }));
    islemler->addAction(eylem(QStringLiteral("Toplu Beyanname Getir (Yerel Veritabanından).."),
                              [this] { calistir(TopluBeyannameGetirAc); }));

    QMenu* raporlar = menuBar()->addMenu(QStringLiteral("Raporlar"));
    raporlar->addAction(
        eylem(QStringLiteral("Antrepo &Giriş / Çıkış Raporu..."), [this] { calistir(RaporSistemiAc); }));
    actStokDurumu = eylem(QStringLiteral("&Stok Durumu"), [this] { StokSayfasinaGec(); });
    actStokDurumu->setShortcut(Qt::Key_F8);
    raporlar->addAction(actStokDurumu);

    // F7 wherever the focus is in the window, for the page on show
    QAction* sorgula = eylem(QStringLiteral("Sorgula"), [this] {
        // F7 queries the page on show; on the Raporlar, Tablolar and Destek pages it falls through
        // to the operation list's query.
        if (sayfalar->currentWidget() == stok)
            stok->Sorgula();
        else if (sayfalar->currentWidget() == gecmis)
            gecmis->Sorgula();
        else
            Sorgula();
    });
    sorgula->setShortcut(Qt::Key_F7);
    // Added to the window itself, not to a menu, so the shortcut works with the focus anywhere in
    // the window.
    addAction(sorgula);

    QToolBar* arac = addToolBar(QStringLiteral("Araçlar"));
    arac->setMovable(false);
    arac->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* aYeni = eylem(QStringLiteral("Yeni Antrepo İşlem"), [this] { YeniAntrepoIslem(); });
    aYeni->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    QAction* aSabitler = eylem(QStringLiteral("Sabitler"), [this] { calistir(AntSabitlerAc); });
    aSabitler->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QAction* aCikis = eylem(QStringLiteral("Çıkış"), [this] { close(); });
    aCikis->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    arac->addAction(aYeni);
    arac->addAction(aSabitler);
    arac->addSeparator();
    arac->addAction(aCikis);

    popup = new QMenu(this);
    popup->addAction(eylem(QStringLiteral("Tazele"), [this] { Sorgula(); }));
    popup->addAction(eylem(QStringLiteral("&Yeni Antrepo İşlem"), [this] { YeniAntrepoIslem(); }));
    popup->addAction(eylem(QStringLiteral("Güncelle"), [this] { Guncelle(); }));
    popup->addSeparator();
    // The heading is built when the export runs, from m_sonFiltre, so it describes the filters the
    // shown rows were fetched with, not text typed into the filters since.
    actDisaAktar = exporter::addExportCommand(grid, popup, [this] {
        return exporter::Heading{QStringLiteral("Antrepo İşlemleri"),
                                 operations::ListeFiltreMetni(m_sonFiltre), sys::Clock::now()};
    });
    // The requested point is in the viewport's coordinates, so it is mapped to global coordinates
    // before the popup is shown there.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup->popup(grid->viewport()->mapToGlobal(p)); });
}

// Callers pass an empty function on purpose to get the notice; a hook that is set is handed to
// ui::runCommand.
void TfrmMain::calistir(const std::function<void()>& hook) {
    if (!hook) {
        ui::ShowMessage(QStringLiteral("BİLGİ: Bu bölüm bu derlemede henüz yok."));
        return;
    }
    ui::runCommand(hook);
}

// qMax(0, …) turns an index of -1 (nothing chosen) into the first entry; for example, itemIndex -1
// gives TarihTipi(0).
operations::ListeFiltresi TfrmMain::filtre() const {
    operations::ListeFiltresi f;
    f.tarihTipi = TarihTipi(qMax(0, rgTarihTipi->itemIndex()));
    f.baslangic = dtBaslangic->date();
    f.bitis = dtBitis->date();
    f.yon = HareketYonu(qMax(0, rgHareketYonu->itemIndex()));
    f.antrepoKodu = edAntrepoKodu->text();
    f.rejimKodu = edRejimKodu->text();
    f.tescilNo = edTescilNo->text();
    f.sayimTutanakNo = edSayimTutanakNo->text();
    f.gumrukTutanakNo = edGumrukTutanakNo->text();
    f.siralama = Siralama(qMax(0, rgSiralama->itemIndex()));
    f.siralamaYonu = SiralamaYonu(qMax(0, rgSiralamaYonu->itemIndex()));
    return f;
}

// The work is done in a fixed order: commit the dates, build the filter, build the SQL, then touch
// the dataset only once the SQL has no error.
void TfrmMain::Sorgula() {
    // a day still being typed is taken first; one that is not a day stops the query
    if (!dtBaslangic->commit() || !dtBitis->commit()) return;
    const operations::ListeFiltresi f = filtre();
    const operations::ListeSorgusuSonucu s = operations::ListeSorgusu(f);
    if (!s.hata.isEmpty()) {
        ui::ShowMessage(s.hata); // before the dataset is touched: the list stays as it was
        return;
    }
    db::Dataset& ds = m_dm.AQANT_Beyanname;
    // The filter is stored before the dataset is reopened, so the export heading follows the
    // latest query that passed the SQL check.
    m_sonFiltre = f;
    ui::runCommand([&] {
        // The dataset is closed before its text and parameters change. The parameters are then set
        // by name from the values the query builder returned.
        ds.close();
        ds.setSql(s.sql);
        for (const auto& [ad, deger] : s.degerler)
            ds.setParam(ad, deger);
        ds.open();
    });
}

// An empty editor hook shows the notice; otherwise the editor opens with true, meaning a new
// operation.
void TfrmMain::YeniAntrepoIslem() {
    if (!AntBeyannameAc) {
        calistir({});
        return;
    }
    ui::runCommand([this] { AntBeyannameAc(true); });
}

// Passing false makes the editor work on the grid's current row, so there must be an open,
// non-empty list first.
void TfrmMain::Guncelle() {
    const db::Dataset& ds = m_dm.AQANT_Beyanname;
    if (!ds.active() || ds.recordCount() <= 0) return;
    if (!AntBeyannameAc) {
        calistir({});
        return;
    }
    ui::runCommand([this] { AntBeyannameAc(false); });
}

void TfrmMain::AntrepoIslemSil() {
    operations::AntrepoIslemSil(m_dm);
}

// The search is done at most twice. First the id is looked for in the current list. If it is
// missing and a registration number is given, the list is filtered by that number alone among the
// three number fields and fetched again. The dates, direction and codes are left as they are, so
// an operation outside them is still not found and the error is shown. An empty tescilNo with no
// match goes straight to the error.
void TfrmMain::IslemAc(int antBeyannameId, const QString& tescilNo) {
    if (!AntBeyannameAc) {
        calistir({});
        return;
    }
    // the editor works on the list's current row: list the operation by its number first
    db::Dataset& ds = m_dm.AQANT_Beyanname;
    const auto bul = [&] {
        return ds.active() && ds.locate(QStringLiteral("ANTBEYANNAMEID"), antBeyannameId);
    };
    if (!bul() && !tescilNo.isEmpty()) {
        edTescilNo->setText(tescilNo);
        edSayimTutanakNo->clear();
        edGumrukTutanakNo->clear();
        Sorgula();
    }
    if (!bul()) {
        ui::ShowMessage(QStringLiteral("HATA: İşlem listede bulunamadı: %1").arg(tescilNo));
        return;
    }
    ui::runCommand([this] { AntBeyannameAc(false); });
}

void TfrmMain::StokSayfasinaGec() {
    // indexOf(stok) serves as the list row because list rows and stack indices match.
    lstSayfalar->setCurrentRow(sayfalar->indexOf(stok));
    stok->dtStokTarihi->setFocus(Qt::ShortcutFocusReason);
}

void TfrmMain::StokPenceresiAc() {
    StokDurumuGoster(m_dm, this, [this](int id, const QString& tescilNo) { IslemAc(id, tescilNo); });
}

// The window's geometry is set to the screen's work area before it is maximised.
void TfrmMain::Goster() {
    // without a window manager (e.g. a bare X server) maximising is not honoured
    if (const QScreen* ekran = screen()) setGeometry(ekran->availableGeometry());
    showMaximized();
}

// Runs once, from the first showEvent: it fills the version panel, resets the range to the last 30
// days and fetches the list.
void TfrmMain::FormShow() {
    sbPanel[1]->setText(QStringLiteral("Uyarlama: ") + m_dm.Uyarlama + QStringLiteral(" Derleme: ") +
                        m_dm.Derleme);
    dtBitis->setDate(sys::Clock::today());
    dtBaslangic->setDate(dtBitis->date().addDays(-30));
    Sorgula();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent also fires again, for example after the window is restored from minimised, so the
    // flag keeps FormShow to the first show only.
    if (!m_gosterildi) {
        m_gosterildi = true;
        FormShow();
    }
}

// Cancelling leaves the window open and untouched; on OK the operation dataset is closed before
// the close is accepted.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!ui::ConfirmOkCancel(QStringLiteral("TarvoAntrepo uygulamasını kapatmak istiyor musunuz?"))) {
        event->ignore();
        return;
    }
    m_dm.AQANT_Beyanname.close();
    event->accept();
}
