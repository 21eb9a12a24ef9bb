/*
 * A dialog that fills the operation being edited from one declaration, looked up by its
 * registration number in the local database or in one of four configured web services. FormShow
 * must run before the dialog is shown: it reads the service settings into m_kaynaklar and enables
 * only the active services. BilgileriGetir checks the number, the operation's movements and, for a
 * new operation, duplicates, then calls BeyannameGetir with the chosen source. It clears
 * YeniAntBeyanname once a declaration is written, and VeriGetirAc returns that flag to its caller.
 */
#include "acquisition/formVeriGetir.h"

#include "acquisition/VeriGetirme.h"
#include "common/Fonksiyonlar.h"
#include "history/DegisiklikKaydi.h"
#include "operations/AntBeyannameKayit.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace acquisition {

TfrmVeriGetir::TfrmVeriGetir(TDM1& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setWindowTitle(QStringLiteral("Veri Getirme"));

    grpBilgiler = new QGroupBox(QStringLiteral(" Beyanname Bilgileri Getir"));
    auto* grup = new QVBoxLayout(grpBilgiler);
    auto* etiket = new QLabel(QStringLiteral("Beyanname Tescil No"));
    EditTescilNo = new QLineEdit;
    EditTescilNo->setMaxLength(24);
    etiket->setBuddy(EditTescilNo);
    // Typed letters become capitals, and i, ı and İ all become I.
    KodGirisi(EditTescilNo);
    grup->addWidget(etiket);
    grup->addWidget(EditTescilNo);
    rgKaynak =
        new ui::RadioGroup(QString(), {QStringLiteral("Yerel Veritabanı"), QStringLiteral("WS1"),
                                       QStringLiteral("WS2"), QStringLiteral("WS3"), QStringLiteral("WS4"),
                                       QStringLiteral("Beyanname XML Dosyasından...")});
    rgKaynak->setFlat(true);
    grup->addWidget(rgKaynak);

    btnGetir = new QPushButton(QStringLiteral("Bilgileri &Getir"));
    btnGetir->setDefault(true);
    btnKapat = new QPushButton(QStringLiteral("&Kapat"));
    connect(btnGetir, &QPushButton::clicked, this, &TfrmVeriGetir::BilgileriGetir);
    connect(btnKapat, &QPushButton::clicked, this, &QDialog::reject);

    auto* kok = new QVBoxLayout(this);
    kok->addWidget(grpBilgiler);
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(btnGetir);
    dugmeler->addWidget(btnKapat);
    kok->addLayout(dugmeler);

    setTabOrder(EditTescilNo, rgKaynak->button(0));
    // The dialog gets a fixed size of at least 320 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

// Buttons 1 to 4 are WS1 to WS4 and read entries n-1 of the settings. All four are disabled first,
// so a service that is not active stays off.
void TfrmVeriGetir::FormShow() {
    for (int n = 1; n <= 4; ++n)
        rgKaynak->button(n)->setEnabled(false);
    m_kaynaklar = KaynaklariOku(m_dm);
    for (int n = 1; n <= 4; ++n) {
        if (!m_kaynaklar.etkin[n - 1]) continue;
        rgKaynak->button(n)->setEnabled(true);
        rgKaynak->button(n)->setText(QStringLiteral("WS%1 - ").arg(n) + m_kaynaklar.adlar[n - 1]);
    }
    rgKaynak->setItemIndex(m_kaynaklar.secilen());
    // a long service name is shown whole: the groups' size hints are taken anew
    rgKaynak->updateGeometry();
    grpBilgiler->updateGeometry();
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void TfrmVeriGetir::BilgileriGetir() {
    const QString tescilNo = EditTescilNo->text();
    if (tescilNo.trimmed().isEmpty()) {
        ui::ShowMessage(QStringLiteral("HATA: Tescil No alanı boş olamaz!"));
        EditTescilNo->setFocus();
        return;
    }
    // An operation that already has movement rows cannot take a new declaration.
    if (m_dm.AQANT_Hareket.active() && m_dm.AQANT_Hareket.recordCount() > 0) {
        ui::ShowMessage(QStringLiteral("HATA: Bu antrepo işlem kaydında hareket bilgileri mevcuttur! "
                                       "Yeni bir beyanname işlenemez."));
        return;
    }
    // Duplicate registration numbers are checked only for a new operation. A non-empty answer is
    // the message to show.
    if (YeniAntBeyanname) {
        QString mukerrer;
        if (!ui::runCommand([&] { mukerrer = operations::MukerrerTescilNo(m_dm, tescilNo); })) return;
        if (!mukerrer.isEmpty()) {
            ui::ShowMessage(mukerrer);
            EditTescilNo->setFocus();
            return;
        }
    }
    if (!ui::ConfirmOkCancel(QStringLiteral("Beyanname bilgileri getirilsin mi?"))) return;

    const int secim = rgKaynak->itemIndex();
    if (secim >= Yerel && secim <= WS4) {
        // The local choice passes a default VeriKaynagi, and a service passes its settings: WS2,
        // for example, is index 2 and reads ws[1].
        const VeriKaynagi kaynak = secim == Yerel ? VeriKaynagi{} : m_kaynaklar.ws[secim - 1];
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const GetirmeSonucu sonuc = BeyannameGetir(m_dm, kaynak, tescilNo, YeniAntBeyanname);
        QApplication::restoreOverrideCursor();
        // After a successful write the operation counts as existing, so a later fetch skips the
        // duplicate check.
        if (sonuc.durum == GetirmeSonucu::Getirildi) YeniAntBeyanname = false;
        if (!sonuc.mesaj.isEmpty()) ui::ShowMessage(sonuc.mesaj);
    }
    // the XML file choice, or none, fetches nothing
    accept();
}

// The history command lives for the whole call. When FormShow fails, the dialog is never shown and
// the incoming flag is returned unchanged.
bool VeriGetirAc(QWidget* parent, TDM1& dm, const QString& tescilNo, bool YeniAntBeyanname) {
    const history::Komut komut(QStringLiteral("Veri Getirme"));
    TfrmVeriGetir frm(dm, parent ? parent : QApplication::activeWindow());
    frm.EditTescilNo->setText(tescilNo);
    frm.YeniAntBeyanname = YeniAntBeyanname;
    if (!ui::runCommand([&] { frm.FormShow(); })) return YeniAntBeyanname;
    ui::execModal(frm);
    return frm.YeniAntBeyanname;
}

} // namespace acquisition
