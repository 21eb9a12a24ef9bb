/*
 * Builds and runs the small row editors. A subclass constructor calls kur to lay out a field group
 * bound to its dataset, and AltKayitAc runs FormShow to append or edit the row before showing the
 * dialog modally. Kaydet checks the required fields and the kaydetmedenOnce hook, then posts. done
 * cancels whatever is still unposted on every close.
 */
#include "operations/formAntAltKayit.h"

#include "history/DegisiklikKaydi.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>

TfrmAntAltKayit::TfrmAntAltKayit(QWidget* parent, TDM1& dm, db::Dataset& kayitlar, db::Dataset& ust,
                                 const QString& ustAnahtar, bool yeni, const QString& baslik)
    : QDialog(parent), m_dm(dm), m_kayitlar(kayitlar), m_ust(ust), m_ustAnahtar(ustAnahtar), m_yeni(yeni) {
    setWindowTitle(baslik);
}

void TfrmAntAltKayit::kur(const QString& grupBasligi, const QList<ui::FieldRow>& satirlar,
                          const QList<Zorunlu>& zorunlular) {
    // Kept for Kaydet, which checks them in this order and stops at the first empty one.
    m_zorunlular = zorunlular;
    auto* kok = new QVBoxLayout(this);
    grpBilgiler = new QGroupBox(grupBasligi, this);
    auto* grupIci = new QVBoxLayout(grpBilgiler);
    alanlar = new ui::FieldForm(&m_kayitlar, satirlar, grpBilgiler);
    grupIci->addWidget(alanlar);
    kok->addWidget(grpBilgiler);

    const ui::DialogButtons dugmeler =
        ui::dialogButtons(this, QStringLiteral("Ka&ydet"), QStringLiteral("&Kapat"));
    btnKaydet = dugmeler.accept;
    btnKapat = dugmeler.close;
    connect(btnKaydet, &QPushButton::clicked, this, &TfrmAntAltKayit::Kaydet);
    kok->addLayout(dugmeler.row);

    // Tab goes through the editable fields in the form's order, then to Kaydet, then to Kapat.
    QWidget* onceki = nullptr;
    for (const QString& alan : alanlar->fieldNames()) {
        QWidget* w = alanlar->control(alan);
        if (!w || w->focusPolicy() == Qt::ClickFocus) continue; // read-only: not reached by Tab
        if (onceki) setTabOrder(onceki, w);
        onceki = w;
    }
    if (onceki) setTabOrder(onceki, btnKaydet);
    setTabOrder(btnKaydet, btnKapat);

    // At least 460 pixels wide, otherwise as large as the contents ask, and not resizable.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

void TfrmAntAltKayit::FormShow() {
    if (m_yeni) {
        const QVariant ustKayit = m_ust.value(m_ustAnahtar);
        // a row without its parent's key would belong to nothing
        if (ustKayit.isNull())
            throw db::DbError(
                QStringLiteral("HATA: Bağlı olduğu kayıt henüz kaydedilmemiş. Önce onu kaydediniz."));
        // The key is set right after append, so the new row is bound to the parent row that was
        // current at opening.
        m_kayitlar.append();
        m_kayitlar.setValue(m_ustAnahtar, ustKayit);
    } else {
        m_kayitlar.edit();
    }
    if (!alanlar->fieldNames().isEmpty()) alanlar->focusField(alanlar->fieldNames().first());
}

void AlanaYaz(ui::FieldForm& form, const QString& alan, const QString& deger) {
    db::Dataset& ds = *form.dataset();
    // only the editor's own row; after a close the form may show another
    if (ds.state() != db::Dataset::State::Edit && ds.state() != db::Dataset::State::Insert) return;
    if (form.text(alan) == deger) return;
    ds.setValue(alan, deger.isEmpty() ? QVariant() : QVariant(deger));
}

void TfrmAntAltKayit::Kaydet() {
    if (!alanlar->commitEdits()) return;
    for (const Zorunlu& z : std::as_const(m_zorunlular)) {
        if (alanlar->text(z.alan).trimmed().isEmpty()) {
            ui::ShowMessage(z.mesaj);
            alanlar->focusField(z.alan);
            return;
        }
    }
    if (!kaydetmedenOnce()) return;
    // a refused store is shown; the dialog stays open with the row unsaved
    if (!ui::runCommand([this] {
            // After post the row goes back into edit; the accept that follows reaches done, whose
            // cancel then meets only that unchanged edit.
            m_kayitlar.post();
            m_kayitlar.edit();
        }))
        return;
    accept();
}

void TfrmAntAltKayit::done(int result) {
    // Every way out (accept, reject, Escape) passes here, so an unposted append or edit is
    // dropped.
    m_kayitlar.cancel();
    QDialog::done(result);
}

void AltKayitAc(TfrmAntAltKayit& frm) {
    const history::Komut komut(frm.windowTitle());
    if (!ui::runCommand([&] { frm.FormShow(); })) {
        // A FormShow that failed after append leaves a new row, and it is cancelled here.
        frm.kayitlar().cancel();
        return;
    }
    ui::execModal(frm);
}
