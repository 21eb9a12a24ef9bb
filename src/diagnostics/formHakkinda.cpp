/*
 * Builds and shows the program's about dialog: one tab with a painted picture, the version line,
 * the vendor's contact lines and a read-only memo, and one tab listing server properties. The
 * constructor builds both pages before wiring their buttons. HakkindaGoster then calls FormShow,
 * which fills the version, location and database-name texts, and only after that runs the dialog
 * modally. The server list is not filled when the dialog is shown: it is gathered when the second
 * tab becomes current and on each press of its refresh button, each time replacing the earlier
 * rows.
 */
#include "diagnostics/formHakkinda.h"

#include "common/Satici.h"
#include "diagnostics/SunucuBilgisi.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char* const kSoluk = "#FFFFE1"; // pale yellow of information boxes

// Label factory for both pages; an empty style gives the label no style sheet of its own.
QLabel* etiket(const QString& text, const QFont& font, const QString& style = {}) {
    auto* l = new QLabel(text);
    l->setFont(font);
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}

QFont yazi(const QString& family, int pt, bool bold = false) {
    QFont f(family, pt);
    f.setBold(bold);
    return f;
}

// A sunken horizontal rule that separates the heading, the contact lines and the memo on the about
// page.
QFrame* cizgi() {
    auto* f = new QFrame;
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// The product's picture: stacked crates under a warehouse roof.
QPixmap urunResmi() {
    // Drawn on a transparent 96x96 pixmap so the grey panel shows around it: a white roof line
    // from (8,40) up to (48,12) and down to (88,40), two crates side by side at y 58, and a third
    // at y 32 centred above them (x 35 is midway between 20 and 50), each crossed by a diagonal.
    QPixmap p(96, 96);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::white, 3));
    g.setBrush(Qt::NoBrush);
    g.drawPolyline(QPolygonF({QPointF(8, 40), QPointF(48, 12), QPointF(88, 40)}));
    g.setPen(QPen(QColor(40, 40, 40), 1));
    const QColor kasa(0x9A, 0xCD, 0x32);
    for (const QRectF& r : {QRectF(20, 58, 26, 26), QRectF(50, 58, 26, 26), QRectF(35, 32, 26, 26)}) {
        g.setBrush(kasa);
        g.drawRect(r);
        g.drawLine(r.topLeft(), r.bottomRight());
    }
    return p;
}

} // namespace

TfrmHakkinda::TfrmHakkinda(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Program Hakkında"));
    // The server tab is added second, so it is index 1, the index that the currentChanged handler
    // below tests.
    Sayfalar = new QTabWidget;
    Sayfalar->addTab(hakkindaSayfasi(), QStringLiteral("Hakkında"));
    Sayfalar->addTab(sunucuSayfasi(), QStringLiteral("Sunucu Özellikleri"));

    btnKapat = new QPushButton(QStringLiteral("&Kapat"));
    // Not auto-default, so giving it focus does not make it the button that Enter presses.
    btnKapat->setAutoDefault(false);
    // Closing through reject ends the modal loop that HakkindaGoster starts.
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);
    auto* alt = new QHBoxLayout;
    alt->addStretch();
    alt->addWidget(btnKapat);

    auto* kok = new QVBoxLayout(this);
    kok->addWidget(Sayfalar);
    kok->addLayout(alt);

    // Server details are queried only when the server tab is opened, not when the dialog appears;
    // switching away and back queries again.
    connect(Sayfalar, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) SunucuBilgileriDoldur();
    });
    // btnTazele exists only after sunucuSayfasi has run above; connecting it before the tabs are
    // built would connect a null pointer.
    connect(btnTazele, &QPushButton::clicked, this, &TfrmHakkinda::SunucuBilgileriDoldur);
    setFixedSize(660, 400);
}

QWidget* TfrmHakkinda::hakkindaSayfasi() {
    auto* sayfa = new QWidget;

    auto* panel = new QFrame;
    // A fixed 150-pixel grey strip; the stretches above and below its content keep the picture and
    // the name lines vertically centred.
    panel->setFixedWidth(150);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("QFrame { background: #808080; }"));
    auto* resim = new QLabel;
    resim->setPixmap(urunResmi());
    resim->setAlignment(Qt::AlignCenter);
    auto* marka = new QVBoxLayout(panel);
    marka->addStretch();
    marka->addWidget(resim);
    marka->addWidget(etiket(QStringLiteral("Velkora"), yazi(QStringLiteral("Arial Black"), 14, true),
                            QStringLiteral("color: black;")),
                     0, Qt::AlignHCenter);
    // Zero spacing between the two coloured labels, so together they read as one word.
    auto* tarvo = new QHBoxLayout;
    tarvo->setSpacing(0);
    tarvo->addStretch();
    tarvo->addWidget(etiket(QStringLiteral("tarvo"), yazi(QStringLiteral("Arial Rounded MT Bold"), 13, true),
                            QStringLiteral("color: white;")));
    tarvo->addWidget(etiket(QStringLiteral("Antrepo"),
                            yazi(QStringLiteral("Arial Rounded MT Bold"), 13, true),
                            QStringLiteral("color: lime;")));
    tarvo->addStretch();
    marka->addLayout(tarvo);
    marka->addStretch();

    const QFont baslik = yazi(QStringLiteral("Arial"), 10, true);
    auto* ustSatir = new QHBoxLayout;
    ustSatir->addWidget(etiket(QStringLiteral("Velkora TarvoAntrepo"), baslik));
    ustSatir->addStretch();
    // Shows a placeholder until FormShow writes the location name.
    lblLokasyon = etiket(QStringLiteral("- - - -"), yazi(QStringLiteral("Arial"), 10, true),
                         QStringLiteral("color: blue;"));
    lblLokasyon->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ustSatir->addWidget(lblLokasyon);

    auto* surumSatiri = new QHBoxLayout;
    surumSatiri->addWidget(etiket(QStringLiteral("Uyarlama:"), baslik));
    // Left empty here; FormShow writes the version and build text.
    lblUyarlama = etiket(QString(), yazi(QStringLiteral("Arial"), 10));
    surumSatiri->addWidget(lblUyarlama);
    surumSatiri->addStretch();

    const QString gri = QStringLiteral("color: #606060;");
    const QFont kucuk = yazi(QStringLiteral("Arial"), 8);
    auto* sag = new QVBoxLayout;
    sag->addLayout(ustSatir);
    sag->addLayout(surumSatiri);
    sag->addWidget(cizgi());
    sag->addWidget(etiket(satici::Firma, yazi(QStringLiteral("Arial"), 8, true), gri));
    for (const QString& satir : {satici::Adres, satici::TelefonFaks, satici::Web, satici::DestekEPosta})
        sag->addWidget(etiket(satir, kucuk, gri));
    sag->addWidget(cizgi());
    // FormShow clears and refills this memo; it takes the remaining height because of its stretch
    // of 1.
    memoBilgi = new QPlainTextEdit;
    memoBilgi->setReadOnly(true);
    memoBilgi->setFont(yazi(QStringLiteral("Arial"), 9));
    memoBilgi->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; }").arg(QLatin1String(kSoluk)));
    sag->addWidget(memoBilgi, 1);

    auto* duzen = new QHBoxLayout(sayfa);
    duzen->addWidget(panel);
    duzen->addLayout(sag, 1);
    return sayfa;
}

QWidget* TfrmHakkinda::sunucuSayfasi() {
    auto* sayfa = new QWidget;
    lvSunucu = new QTreeWidget;
    lvSunucu->setColumnCount(2);
    lvSunucu->setHeaderLabels({QStringLiteral("Bilgi"), QStringLiteral("Değer")});
    lvSunucu->setRootIsDecorated(false);
    lvSunucu->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSunucu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSunucu->setColumnWidth(0, 176);
    lvSunucu->setColumnWidth(1, 419);
    lvSunucu->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; }").arg(QLatin1String(kSoluk)));

    btnTazele = new QPushButton(QStringLiteral("Bilgileri &Tazele"));
    btnTazele->setAutoDefault(false);
    auto* alt = new QHBoxLayout;
    alt->addStretch();
    alt->addWidget(btnTazele);

    auto* duzen = new QVBoxLayout(sayfa);
    duzen->addWidget(lvSunucu, 1);
    duzen->addLayout(alt);
    return sayfa;
}

void TfrmHakkinda::FormShow() {
    // Rebuilt from DM1 on every call, as the version, two spaces, "Derleme:" and the build.
    lblUyarlama->setText(DM1->Uyarlama + QStringLiteral("  Derleme: ") + DM1->Derleme);
    memoBilgi->clear();
    QString tanim;
    // The server-name query runs inside ui::runCommand, and the memo line is added only when that
    // call returns true; on failure the memo stays empty.
    if (ui::runCommand([&] { tanim = diag::SQLServer_Name(); }))
        memoBilgi->appendPlainText(QStringLiteral("Veritabanı: ") + tanim);
    lblLokasyon->setText(DM1->LOKASYONADI);
}

void TfrmHakkinda::SunucuBilgileriDoldur() {
    // Cleared first, so a refresh replaces the rows instead of adding a second copy.
    lvSunucu->clear();
    QList<diag::Satir> satirlar;
    // a failing statement is shown; the rows gathered before it are still listed
    ui::runCommand([&] { diag::SunucuBilgileriniDoldur(satirlar); });
    // Each diag::Satir becomes one two-column row, in the order it was gathered.
    for (const auto& s : satirlar)
        lvSunucu->addTopLevelItem(new QTreeWidgetItem(QStringList{s.bilgi, s.deger}));
}

void HakkindaGoster(QWidget* parent) {
    // Without a parent, the application's active window becomes the parent. The dialog lives on
    // the stack and is destroyed once execModal returns.
    TfrmHakkinda frm(parent ? parent : QApplication::activeWindow());
    // FormShow runs before the modal loop, so the labels and the memo are already filled when the
    // dialog first appears.
    frm.FormShow();
    ui::execModal(frm);
}
