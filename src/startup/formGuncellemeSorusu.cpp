/*
 * Builds the yes/no dialog that asks whether to install a new build, with the given lines shown
 * read-only and unwrapped in a scrolling box. GuncellemeYap is set to true only by the yes button,
 * just before accept(). The no button, Esc and closing the window all go through reject() and
 * leave it as it was, so the caller reads GuncellemeYap or the exec() result once the dialog has
 * closed.
 */
#include "startup/formGuncellemeSorusu.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGuncellemeSorusu::TfrmGuncellemeSorusu(const QStringList& satirlar, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Yeni Derleme"));

    GroupBox1 = new QGroupBox(QStringLiteral(" Dosya Bilgileri "), this);
    LblSoru =
        new QLabel(QStringLiteral("TarvoAntrepo'nun yeni derlemesi var. Güncelleme yapılsın mı?"), GroupBox1);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(satirlar.join(u'\n'));
    Memo1->setMinimumSize(520, 160);
    auto* grup = new QVBoxLayout(GroupBox1);
    grup->addWidget(LblSoru);
    grup->addWidget(Memo1);

    BtnEvet = new QPushButton(QStringLiteral("&EVET"), this);
    BtnHayir = new QPushButton(QStringLiteral("&Hayır"), this);
    // Enter presses yes unless another default-capable button has the focus.
    BtnEvet->setDefault(true);
    BtnEvet->setAutoDefault(true);
    // The flag is set before accept(), so it is already true when exec() returns.
    connect(BtnEvet, &QPushButton::clicked, this, [this] {
        GuncellemeYap = true;
        accept();
    });
    // Esc and closing the window end the same way through reject()
    connect(BtnHayir, &QPushButton::clicked, this, &QDialog::reject);

    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(BtnEvet);
    dugmeler->addWidget(BtnHayir);
    auto* ana = new QVBoxLayout(this);
    ana->addWidget(GroupBox1);
    ana->addLayout(dugmeler);

    setTabOrder(BtnEvet, BtnHayir);
    BtnEvet->setFocus();
}
