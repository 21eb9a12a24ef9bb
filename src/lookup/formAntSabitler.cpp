/*
 * Edits the single row of DM1's AQANT_Sabitler through data-aware controls: four external sources,
 * each with an active flag, a name, an address, a user and a password, then the source priority
 * and the report server link. AntSabitlerDuzenle builds the dialog and calls FormShow, which
 * reopens the dataset, adds a default row when the table is empty and puts the first row into edit
 * mode. The bound controls then write into that row as the user types. Kaydet posts the row, and
 * done, which every exit passes through, cancels whatever is left unposted and closes the dataset,
 * so each opening reads the table afresh.
 */
#include "lookup/formAntSabitler.h"

#include "history/DegisiklikKaydi.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Every function here goes through this one dataset of the data module, so the dialog holds no row
// of its own.
db::Dataset& sabitler() {
    return DM1->AQANT_Sabitler;
}

// Builds the column name for source number kaynak, counted from 1: kolon(3, "ADRES") gives
// EXTSERVIS3ADRES.
QString kolon(int kaynak, const char* ek) {
    return QStringLiteral("EXTSERVIS%1").arg(kaynak) + QLatin1String(ek);
}

// A caption above its box.
QWidget* basliklaKutu(const QString& baslik, QWidget* kutu) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addWidget(new QLabel(baslik));
    l->addWidget(kutu);
    return w;
}

} // namespace

TfrmAntSabitler::TfrmAntSabitler(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sabitler"));
    db::Dataset* ds = &sabitler();

    auto* kok = new QVBoxLayout(this);
    auto* baslik = new QLabel(QStringLiteral("Beyanname bilgileri getirme işlmeleri için dış kaynaklar"));
    QFont kalin = baslik->font();
    kalin.setBold(true);
    baslik->setFont(kalin);
    kok->addWidget(baslik);

    QList<QWidget*> sekme; // tab order
    // Source i + 1 is bound to its own EXTSERVIS<n> columns. The controls are queued in sekme as
    // they are made, so Tab later runs through one block before the next.
    for (int i = 0; i < 4; ++i) {
        const int n = i + 1;
        chkAktif[i] = new ui::DbCheckBox(QStringLiteral("Dış Kaynak %1 Aktif").arg(n));
        chkAktif[i]->bind(ds, kolon(n, "AKTIF"));
        edtAdi[i] = new ui::DbEdit(ds, kolon(n, "ADI"));
        edtAdres[i] = new ui::DbEdit(ds, kolon(n, "ADRES"));
        edtKullanici[i] = new ui::DbEdit(ds, kolon(n, "KULLANICI"));
        edtSifre[i] = new ui::DbEdit(ds, kolon(n, "SIFRE"));
        edtSifre[i]->setEchoMode(QLineEdit::Password);
        edtSifre[i]->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
        sekme << chkAktif[i] << edtAdi[i] << edtAdres[i] << edtKullanici[i] << edtSifre[i];

        auto* blok = new QFrame;
        blok->setFrameShape(QFrame::StyledPanel);
        auto* g = new QGridLayout(blok);
        g->setContentsMargins(6, 4, 6, 4);
        g->setVerticalSpacing(2);
        g->addWidget(chkAktif[i], 0, 0, Qt::AlignBottom);
        g->addWidget(basliklaKutu(QStringLiteral("Kaynak Adı"), edtAdi[i]), 0, 1);
        g->addWidget(basliklaKutu(QStringLiteral("Kaynak Adres"), edtAdres[i]), 0, 2);
        g->addWidget(basliklaKutu(QStringLiteral("Kullanıcı Adı"), edtKullanici[i]), 1, 1);
        g->addWidget(basliklaKutu(QStringLiteral("Şifre"), edtSifre[i]), 1, 2);
        g->setColumnMinimumWidth(0, 140);
        g->setColumnStretch(1, 2);
        g->setColumnStretch(2, 5);
        kok->addWidget(blok);
    }

    rgOncelik = new ui::DbRadioGroup(QStringLiteral("Dış Kaynak Öncelik"),
                                     {QStringLiteral("Yerel veritabanı"), QStringLiteral("Dış Kaynak 1 WS"),
                                      QStringLiteral("Dış Kaynak 2 WS"), QStringLiteral("Dış Kaynak 3 WS"),
                                      QStringLiteral("Dış Kaynak 4 WS")});
    if (auto* yatay = qobject_cast<QBoxLayout*>(rgOncelik->layout()))
        yatay->setDirection(QBoxLayout::LeftToRight); // one line is enough for five short choices
    rgOncelik->bind(ds, QStringLiteral("STANDARTVERIKAYNAK"));
    kok->addWidget(rgOncelik);
    for (int i = 0; i < rgOncelik->count(); ++i)
        sekme << rgOncelik->button(i);

    edtRaporLink = new ui::DbEdit(ds, QStringLiteral("RAPORLINK"));
    kok->addWidget(basliklaKutu(QStringLiteral("Rapor Sunucu Bağlantısı (Link)"), edtRaporLink));
    sekme << edtRaporLink;

    const ui::DialogButtons dugmeler =
        ui::dialogButtons(this, QStringLiteral("Ka&ydet"), QStringLiteral("&Kapat"));
    btnKaydet = dugmeler.accept;
    btnKapat = dugmeler.close;
    connect(btnKaydet, &QPushButton::clicked, this, &TfrmAntSabitler::Kaydet);
    kok->addLayout(dugmeler.row);
    sekme << btnKaydet << btnKapat;

    // Links each queued widget to the next: the four source blocks in turn, then the priority
    // buttons, the link and the two buttons.
    for (int i = 1; i < sekme.size(); ++i)
        setTabOrder(sekme[i - 1], sekme[i]);

    // The height is the layout's natural height and the width at least 680 pixels, wider only if
    // the content asks for more.
    setFixedSize(sizeHint().expandedTo(QSize(680, 0)));
}

void TfrmAntSabitler::FormShow() {
    db::Dataset& ds = sabitler();
    ds.close();
    ds.open();
    // An empty table gets one row with priority 0 and every source inactive, so the bound controls
    // always have a row to show and edit.
    if (ds.isEmpty()) {
        // the row is written at once and stays even if the user leaves without saving
        ds.append();
        ds.setValue(QStringLiteral("STANDARTVERIKAYNAK"), 0);
        for (int n = 1; n <= 4; ++n)
            ds.setValue(kolon(n, "AKTIF"), false);
        ds.post();
    }
    // The form always edits the first row. edit() keeps it in edit mode until Kaydet posts it or
    // done cancels it.
    ds.first();
    ds.edit();
}

void TfrmAntSabitler::Kaydet() {
    // a refused write is shown; the dialog stays open with the edits in place
    if (ui::runCommand([] { sabitler().post(); })) accept();
}

// accept, reject and the window's close button all end in done, so unsaved edits are dropped and
// the dataset closed in one place.
void TfrmAntSabitler::done(int result) {
    db::Dataset& ds = sabitler();
    ds.cancel();
    ds.close();
    QDialog::done(result);
}

// Opens over parent or, without one, over the active window; komut lives from loading to closing.
// If FormShow fails, runCommand reports it and the form is never shown, so done never runs and the
// dataset is cancelled and closed here instead.
void AntSabitlerDuzenle(QWidget* parent) {
    const history::Komut komut(QStringLiteral("Sabitler"));
    TfrmAntSabitler frm(parent ? parent : QApplication::activeWindow());
    if (!ui::runCommand([&] { frm.FormShow(); })) {
        sabitler().cancel();
        sabitler().close();
        return;
    }
    ui::execModal(frm);
}
