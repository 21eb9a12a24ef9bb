/*
 * A dialog that lists the customs database's declaration files matching a date range, a regime
 * choice, a warehouse code and an optional firm, then turns the listed rows into warehouse
 * operations one by one. Sorgula builds a TopluFiltre from the widgets and reopens Liste through
 * TopluListeyiAc, handing it a look-up from DOSYAID to the last run's error. AntrepoIslemOlustur
 * walks the rows not yet taken over, passes each to one TopluAktarim and keeps the failures in
 * m_hatalar. While a run is going, m_calisiyor blocks new queries, new runs and closing the
 * dialog.
 */
#include "acquisition/formTopluBeyannameGetir.h"

#include "common/Fonksiyonlar.h"
#include "lookup/formSecim.h"
#include "platform/export/GridExport.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <optional>

namespace acquisition {

namespace {

// Rows already taken over are drawn in red, failed ones in dark red.
class StatuRengi : public QStyledItemDelegate {
public:
    // The delegate keeps only a reference to the list's dataset and reads the status of each
    // painted row from it.
    StatuRengi(const db::Dataset& liste, QObject* parent) : QStyledItemDelegate(parent), m_liste(liste) {}

protected:
    // The status column is looked up again on each paint. A missing column, or a row beyond the
    // dataset's record count, keeps the default style.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int statu = m_liste.fieldIndex(QStringLiteral("STATUSTR"));
        if (statu < 0 || index.row() >= m_liste.recordCount()) return;
        const QString s = m_liste.valueAt(index.row(), statu).toString();
        QColor renk;
        // Taken-over rows are drawn red, failed rows dark red, and any other status keeps the
        // default colours.
        if (s == kIslenmis)
            renk = Qt::red;
        else if (s == kHata)
            renk = QColor(0x80, 0, 0);
        else
            return;
        option->palette.setColor(QPalette::Text, renk);
        // Selected text gets a lighter shade so it stays readable on the highlight: a factor of
        // 250 for dark red and 160 for red.
        option->palette.setColor(QPalette::HighlightedText, renk.lighter(s == kHata ? 250 : 160));
    }

private:
    const db::Dataset& m_liste;
};

// A date field with a popup calendar that shows dates as day.month.year.
QDateEdit* tarihAlani(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setMinimumWidth(110);
    return d;
}

// Parses the trimmed text as an int and writes it only on success, so " 42 " gives 42 while an
// empty or non-numeric text leaves *deger as it was and returns false.
bool tamSayiAnahtar(const QString& s, int* deger) {
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    if (ok) *deger = n;
    return ok;
}

} // namespace

TfrmTopluBeyannameGetir::TfrmTopluBeyannameGetir(TDM1& dm, QWidget* parent)
    : QDialog(parent), Liste(&dm.TarvoDB, QStringLiteral("TopluListe")), m_dm(dm) {
    setWindowTitle(QStringLiteral("Yerel Veritabanından Toplu Beyanname Getirerek Antrepo İşlem Oluşturma"));

    // top panel
    dtBitis = tarihAlani(this);
    dtBitis->setDate(sys::Clock::today());
    dtBaslangic = tarihAlani(this);
    // The default range covers the 30 days up to today: when today is 31.03, it starts on 01.03.
    dtBaslangic->setDate(dtBitis->date().addDays(-30));
    edAntrepoKodu = new QLineEdit(this);
    edAntrepoKodu->setMaxLength(10);
    auto* alanlar = new QFormLayout;
    alanlar->addRow(QStringLiteral("Tescil Başlangıç Tarihi"), dtBaslangic);
    alanlar->addRow(QStringLiteral("Tescil Bitiş Tarihi"), dtBitis);
    alanlar->addRow(QStringLiteral("Beyanname Antrepo Kodu"), edAntrepoKodu);

    rgRejim = new ui::RadioGroup(
        QStringLiteral("Anrepo Rejim Seçimi"),
        {QStringLiteral("71XX"), QStringLiteral("XX71"), QStringLiteral("71XX + XX71")}, this);
    rgRejim->setItemIndex(0);
    // A change of regime queries again at once.
    connect(rgRejim, &ui::RadioGroup::chosen, this, [this] { Sorgula(); });

    auto* firmaPaneli = new QGroupBox(QStringLiteral("Seçilen Firma"), this);
    rgFirma = new ui::RadioGroup(
        QStringLiteral(" Firma "),
        {QStringLiteral("Gönderici yada Alıcı"), QStringLiteral("Gönderici"), QStringLiteral("Alıcı")},
        firmaPaneli, Qt::Horizontal);
    rgFirma->setItemIndex(0);
    connect(rgFirma, &ui::RadioGroup::chosen, this, [this] {
        // A change of firm role queries again only while a firm is chosen ("0" means none), since
        // without a firm the role has nothing to filter.
        if (SecilenFirmaID != QLatin1String("0")) Sorgula();
    });
    btnFirmaSec = new QPushButton(QStringLiteral(">"), firmaPaneli);
    btnFirmaSec->setToolTip(QStringLiteral("Listeden seç"));
    btnFirmaSec->setFixedWidth(28);
    btnFirmaSec->setAutoDefault(false);
    edFirmaAdi = new QLineEdit(firmaPaneli);
    edFirmaAdi->setReadOnly(true);
    edFirmaAdi->setMinimumWidth(280);
    edFirmaVergiNo = new QLineEdit(firmaPaneli);
    edFirmaVergiNo->setReadOnly(true);
    edFirmaVergiNo->setMaximumWidth(120);
    btnFirmaIptal = new QPushButton(QStringLiteral("X"), firmaPaneli);
    btnFirmaIptal->setToolTip(QStringLiteral("Seçim iptal"));
    btnFirmaIptal->setFixedWidth(28);
    btnFirmaIptal->setAutoDefault(false);
    // The firm's name and tax number are for display only, so they take no focus and get a tooltip
    // background.
    for (QLineEdit* e : {edFirmaAdi, edFirmaVergiNo}) {
        e->setFocusPolicy(Qt::NoFocus);
        e->setBackgroundRole(QPalette::ToolTipBase);
        e->setAutoFillBackground(true);
    }
    connect(btnFirmaSec, &QPushButton::clicked, this, &TfrmTopluBeyannameGetir::FirmaSec);
    connect(btnFirmaIptal, &QPushButton::clicked, this, &TfrmTopluBeyannameGetir::FirmaSecimIptal);
    auto* firmaSatiri = new QHBoxLayout;
    firmaSatiri->addWidget(btnFirmaSec);
    firmaSatiri->addWidget(edFirmaAdi, 1);
    firmaSatiri->addWidget(edFirmaVergiNo);
    firmaSatiri->addWidget(btnFirmaIptal);
    auto* firmaDuzeni = new QVBoxLayout(firmaPaneli);
    firmaDuzeni->addWidget(rgFirma);
    firmaDuzeni->addLayout(firmaSatiri);

    btnSorgula = new QPushButton(QStringLiteral("&Sorgula"), this);
    btnOlustur = new QPushButton(QStringLiteral("&Antrepo İşlem Oluştur"), this);
    // No command button becomes the dialog's default, so Enter in a filter field starts neither a
    // query nor a run.
    btnSorgula->setAutoDefault(false);
    btnOlustur->setAutoDefault(false);
    connect(btnSorgula, &QPushButton::clicked, this, &TfrmTopluBeyannameGetir::Sorgula);
    connect(btnOlustur, &QPushButton::clicked, this, &TfrmTopluBeyannameGetir::AntrepoIslemOlustur);
    auto* komutlar = new QVBoxLayout;
    komutlar->addWidget(btnSorgula);
    komutlar->addWidget(btnOlustur);
    komutlar->addStretch();

    auto* ust = new QHBoxLayout;
    ust->addLayout(alanlar);
    ust->addWidget(rgRejim);
    ust->addWidget(firmaPaneli, 1);
    ust->addLayout(komutlar);

    // the list
    grid = new ui::DbGrid(this);
    grid->setObjectName(QStringLiteral("grdListe"));
    grid->setDataset(&Liste);
    grid->setColumns({
        {QStringLiteral("STATUSTR"), QStringLiteral("Statü"), 70},
        {QStringLiteral("GIRISCIKISSTR"), QStringLiteral("İşlem Yön"), 70},
        {QStringLiteral("DOSYANOSTR"), QStringLiteral("Dosya No"), 95, {}, DosyaNoOrnegi},
        {QStringLiteral("TESCILNO"), QStringLiteral("Tescil No"), 140, {}, TescilNoOrnegi},
        {QStringLiteral("TESCILTARIHI"), QStringLiteral("Tescil Tarihi"), 140},
        {QStringLiteral("BEYANTURU"), QStringLiteral("Bey.Tür"), 55},
        {QStringLiteral("REJIMKODU"), QStringLiteral("Rejim"), 50},
        {QStringLiteral("GONDERICIADISTR"), QStringLiteral("Gönderici"), 200},
        {QStringLiteral("ALICIADISTR"), QStringLiteral("Alıcı"), 200},
        {QStringLiteral("GONDERILENGUMRUKKODU"), QStringLiteral("Gümrük Kodu"), 85},
        {QStringLiteral("FATURATUTARI"), QStringLiteral("Fatura Tutar"), 95},
        {QStringLiteral("FATURADK"), QStringLiteral("Döviz"), 45},
        {QStringLiteral("ANTREPOKODU"), QStringLiteral("Antrepo Kodu"), 85},
        {QStringLiteral("ESYANINBULUNDUGUYER"), QStringLiteral("Eşyanın Bulunduğu Yer"), 160},
        {QStringLiteral("KAPADEDI"), QStringLiteral("Kap Adet"), 60},
        {QStringLiteral("KALEMSAYISI"), QStringLiteral("Kalem Sayısı"), 75},
        {QStringLiteral("HATANEDENI"), QStringLiteral("Hata Nedeni"), 400},
    });
    // The delegate is a child of the grid and reads Liste directly, by row index.
    grid->setItemDelegate(new StatuRengi(Liste, grid));
    popup = new QMenu(this);
    // The heading is built at each export, so it prints the filters of the last query and the
    // export time.
    exporter::addExportCommand(grid, popup, [this] {
        return exporter::Heading{QStringLiteral("Toplu Beyanname Listesi"), m_filtreMetni, sys::Clock::now()};
    });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup->popup(grid->viewport()->mapToGlobal(p)); });
    navigator = new ui::DbNavigator(this);
    navigator->setDataset(&Liste);

    // bottom
    ilerleme = new QProgressBar(this);
    // The bar reads "done / total" in declarations.
    ilerleme->setFormat(QStringLiteral("%v / %m"));
    ilerleme->setVisible(false);
    btnIptal = new QPushButton(QStringLiteral("İptal"), this);
    btnIptal->setToolTip(QStringLiteral("İşlenmekte olan beyanname bitince durur"));
    btnIptal->setAutoDefault(false);
    btnIptal->setVisible(false);
    // Cancelling only sets a flag that the run checks before each declaration, so the one in
    // progress is finished first.
    connect(btnIptal, &QPushButton::clicked, this, [this] {
        m_iptal = true;
        btnIptal->setEnabled(false);
    });
    btnKapat = new QPushButton(QStringLiteral("&Kapat"), this);
    btnKapat->setAutoDefault(false);
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);
    auto* alt = new QHBoxLayout;
    alt->addWidget(navigator);
    alt->addWidget(ilerleme, 1);
    alt->addWidget(btnIptal);
    alt->addStretch();
    alt->addWidget(btnKapat);

    auto* kok = new QVBoxLayout(this);
    kok->addLayout(ust);
    kok->addWidget(grid, 1);
    kok->addLayout(alt);

    // The width is capped at 98% of the primary screen's work area: a 1280-wide area gives 1254
    // instead of 1400.
    resize(MaxFormWidth(1400), 640);
}

TfrmTopluBeyannameGetir::~TfrmTopluBeyannameGetir() = default;

// Each radio index is cast straight into its enum, so the order of the buttons must match the
// order of RejimSecimi and FirmaRolu. An index of -1 (nothing chosen) is taken as 0.
TopluFiltre TfrmTopluBeyannameGetir::filtre() const {
    TopluFiltre f;
    f.baslangic = dtBaslangic->date();
    f.bitis = dtBitis->date();
    f.rejim = RejimSecimi(qMax(0, rgRejim->itemIndex()));
    f.antrepoKodu = edAntrepoKodu->text();
    // When SecilenFirmaID is not an integer, firmaId keeps TopluFiltre's default.
    tamSayiAnahtar(SecilenFirmaID, &f.firmaId);
    f.firmaRolu = FirmaRolu(qMax(0, rgFirma->itemIndex()));
    return f;
}

// Ignored during a run. Clearing m_hatalar means a fresh query shows none of the last run's error
// reasons.
void TfrmTopluBeyannameGetir::Sorgula() {
    if (m_calisiyor) return;
    m_hatalar.clear();
    // what an export of the list prints above it
    const TopluFiltre f = filtre();
    static const QStringList rejimler = {QStringLiteral("71XX"), QStringLiteral("XX71"),
                                         QStringLiteral("71XX + XX71")};
    // An out-of-range regime index adds an empty name, because QStringList::value returns a
    // default string.
    m_filtreMetni = {QStringLiteral("Tescil Tarihi: %1 - %2")
                         .arg(f.baslangic.toString(QStringLiteral("dd.MM.yyyy")),
                              f.bitis.toString(QStringLiteral("dd.MM.yyyy"))),
                     QStringLiteral("Rejim: ") + rejimler.value(int(f.rejim))};
    if (!f.antrepoKodu.isEmpty()) m_filtreMetni << QStringLiteral("Antrepo Kodu: ") + f.antrepoKodu;
    if (f.firmaId != 0) m_filtreMetni << QStringLiteral("Firma: ") + edFirmaAdi->text();
    // The filter is read again inside the command, and the look-up returns an empty reason for any
    // DOSYAID not in m_hatalar.
    ui::runCommand([this] {
        TopluListeyiAc(m_dm, Liste, filtre(), [this](int dosyaId) { return m_hatalar.value(dosyaId); });
    });
}

// Picks a firm from the ADRES table by its ADRESID, shows its name and tax number, and queries
// again.
void TfrmTopluBeyannameGetir::FirmaSec() {
    QString cevap;
    if (!ui::runCommand([&] {
            cevap = TabloDegerGetir(QStringLiteral("Yurt İçi Firma Seçimi"), QStringLiteral("ADRES"),
                                    QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE"),
                                    QStringLiteral("ADRESID"), SecilenFirmaID, true, 0);
        }))
        return;
    // closing the lookup without a choice keeps the firm chosen before
    int id = 0;
    if (!tamSayiAnahtar(cevap, &id)) return;
    // Normalises the key, so an answer of " 007" is stored as "7".
    SecilenFirmaID = QString::number(id);
    // An answer of 0 stores the no-firm value and stops here.
    if (SecilenFirmaID == QLatin1String("0")) return;
    ui::runCommand([this] {
        // VergiNoGetir shows "x" for a firm whose tax number is blank.
        edFirmaAdi->setText(IsimGetir(SecilenFirmaID));
        edFirmaVergiNo->setText(VergiNoGetir(SecilenFirmaID));
    });
    Sorgula();
}

// Goes back to the no-firm value "0", so filtre() then carries firmaId 0 and the list is no longer
// limited to a firm.
void TfrmTopluBeyannameGetir::FirmaSecimIptal() {
    SecilenFirmaID = QStringLiteral("0");
    edFirmaAdi->clear();
    edFirmaVergiNo->clear();
    Sorgula();
}

// Creates an operation for each listed row not yet taken over, then reloads the list and reports
// the counts.
void TfrmTopluBeyannameGetir::AntrepoIslemOlustur() {
    if (m_calisiyor) return;
    if (!Liste.active() || Liste.isEmpty()) {
        ui::ShowMessage(QStringLiteral("HATA: İşlem yapılacak beyanname yok!"));
        return;
    }
    const int statu = Liste.fieldIndex(QStringLiteral("STATUSTR"));
    QList<int> islenecek; // rows still to take over: new ones and those that failed before
    // The grid is detached while the statuses are read, and the cursor is put back on the first
    // row before it is attached again.
    Liste.disableControls();
    for (int i = 0; i < Liste.recordCount(); ++i)
        if (Liste.valueAt(i, statu).toString() != kIslenmis) islenecek << i;
    Liste.first();
    Liste.enableControls();
    if (islenecek.isEmpty()) {
        ui::ShowMessage(QStringLiteral("HATA: İşlenecek yeni beyanname yok! Devam edilemez."));
        return;
    }
    // The count asked about is that of the rows to take over: with 12 rows of which 3 are taken
    // over, it asks about 9.
    if (!ui::ConfirmOkCancel(QStringLiteral("Toplam ") + QString::number(islenecek.size()) +
                             QStringLiteral(" beyanname antrepo işlem kaydı olarak girişi yapılacaktır. "
                                            "Onaylıyor musunuz?")))
        return;

    // the operations are appended to the main list's dataset, as if typed there
    std::unique_ptr<db::Dataset> kendi;
    // The main operation dataset is used only when it is open and browsing. Otherwise
    // IslemVeriKumesi builds a dataset owned by kendi, which is freed when this method returns.
    db::Dataset* islem = &m_dm.AQANT_Beyanname;
    if (!islem->active() || islem->state() != db::Dataset::State::Browse) {
        if (!ui::runCommand([&] { kendi = IslemVeriKumesi(m_dm); })) return;
        islem = kendi.get();
    }

    m_calisiyor = true;
    m_iptal = false;
    m_hatalar.clear();
    // Closing is blocked as well, by the disabled Kapat button and by done().
    for (QWidget* w : std::initializer_list<QWidget*>{btnSorgula, btnOlustur, btnKapat, btnFirmaSec,
                                                      btnFirmaIptal, rgRejim, rgFirma})
        w->setEnabled(false);
    ilerleme->setRange(0, int(islenecek.size()));
    ilerleme->setValue(0);
    ilerleme->setVisible(true);
    btnIptal->setEnabled(true);
    btnIptal->setVisible(true);

    // islenen counts Islendi results and islenemeyen counts Hata results. A result that is neither
    // only advances sira.
    int islenen = 0, islenemeyen = 0, sira = 0;
    std::optional<TopluAktarim> aktarim;
    // When the transfer cannot be set up, the list of rows is emptied, so the loop never touches
    // the empty optional and kalan comes out 0.
    if (!ui::runCommand([&] { aktarim.emplace(m_dm, *islem); })) islenecek.clear();
    for (int satir : islenecek) {
        if (m_iptal) break;
        // Putting the list's cursor on the row lets TopluSatiri read it and keeps the list on that
        // row while the signal is emitted.
        Liste.moveTo(satir);
        const TopluSatir beyanname = TopluSatiri(Liste);
        const TopluSonuc sonuc = aktarim->isle(beyanname);
        if (sonuc.durum == TopluSonuc::Islendi) ++islenen;
        if (sonuc.durum == TopluSonuc::Hata) {
            ++islenemeyen;
            // The reason is stored under the file's DOSYAID, where the list's look-up finds it.
            m_hatalar.insert(beyanname.dosyaId, sonuc.hata);
        }
        ilerleme->setValue(++sira);
        emit beyannameIslendi(sira, sonuc);
        // Lets the progress bar repaint and an İptal click arrive between declarations. Re-entry
        // is held off by m_calisiyor and the disabled widgets.
        QCoreApplication::processEvents();
    }
    // Rows never reached because of a cancel: with 10 planned and a cancel after 4, kalan is 6.
    const int kalan = int(islenecek.size()) - sira;

    ilerleme->setVisible(false);
    btnIptal->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btnSorgula, btnOlustur, btnKapat, btnFirmaSec,
                                                      btnFirmaIptal, rgRejim, rgFirma})
        w->setEnabled(true);
    m_calisiyor = false;

    // Reloads the list so its statuses and error reasons show the run's outcome.
    ui::runCommand([this] { Liste.refresh(); });
    // The lines of the message are separated by carriage returns (QChar 13).
    QString mesaj = QStringLiteral("BİLGİ: İşlem tamamlandı.") + QChar(13) +
                    QStringLiteral("Toplam işlenen beyanname sayısı: ") + QString::number(islenen) +
                    QChar(13) + QStringLiteral("İşlenemeyen beyanname sayısı: ") +
                    QString::number(islenemeyen);
    if (kalan > 0)
        mesaj += QChar(13) + QStringLiteral("İptal edildi; işlenmeden kalan beyanname sayısı: ") +
                 QString::number(kalan);
    ui::ShowMessage(mesaj);
}

// Esc and the title-bar close also end up here through reject, so none of them can close the
// dialog during a run.
void TfrmTopluBeyannameGetir::done(int result) {
    if (m_calisiyor) return; // the run ends first; "İptal" stops it
    // Liste is closed before the dialog finishes closing.
    Liste.close();
    QDialog::done(result);
}

// The dialog lives on the stack for the modal run. Without a parent, it is attached to the active
// window.
void TopluBeyannameGetirAc(QWidget* parent, TDM1& dm) {
    TfrmTopluBeyannameGetir frm(dm, parent ? parent : QApplication::activeWindow());
    ui::execModal(frm);
}

} // namespace acquisition
