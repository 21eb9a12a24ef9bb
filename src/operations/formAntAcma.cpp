/*
 * Edits one declaration opening row of AQANT_Acma in the shared sub-record dialog; a new row takes
 * ANTHAREKETID from the current AQANT_Hareket item. The constructor lays out five fields and makes
 * the declaration number and the quantity required. Before each store, kaydetmedenOnce asks
 * AcmaFazlasiOnayi whether the quantity may be opened against the item. AntAcmaDuzenle opens the
 * dialog through AltKayitAc.
 */
#include "operations/formAntAcma.h"

#include "common/Fonksiyonlar.h"
#include "operations/AcmaFazlasi.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ErrorDisplay.h"
#include "schema/DataModule1.h"

using ui::InputKind;

TfrmAntAcma::TfrmAntAcma(QWidget* parent, TDM1& dm, bool YeniAcma)
    : TfrmAntAltKayit(parent, dm, dm.AQANT_Acma, dm.AQANT_Hareket, QStringLiteral("ANTHAREKETID"), YeniAcma,
                      QStringLiteral("TCGB Açma Giriş & Güncelleme")) {
    kur(QStringLiteral(" Açma Bilgileri "),
        {
            {.caption = QStringLiteral("Açılan Beyanname Tescil No"),
             .field = QStringLiteral("ACILACAKBEYANNAMENUMARASI"),
             .keyFilter = KodHarfi},
            {.caption = QStringLiteral("Açılan Beyanname Tescil Tarihi"),
             .field = QStringLiteral("ACILACAKBEYANNAMETARIHI"),
             .kind = InputKind::Date,
             .keyFilter = BuyuKHarf,
             .todayButton = true},
            {.caption = QStringLiteral("Açılan Kalem Sıra No"),
             .field = QStringLiteral("ACILACAKKALEMSIRANO"),
             .kind = InputKind::Integer,
             .keyFilter = BuyuKHarf},
            {.caption = QStringLiteral("Açma Miktarı"),
             .field = QStringLiteral("ACMAMIKTARI"),
             .kind = InputKind::Decimal,
             .keyFilter = BuyuKHarf},
            {.caption = QStringLiteral("Açıklama (Bilginin Tanımı)"),
             .field = QStringLiteral("BILGININTANIMI"),
             .keyFilter = BuyuKHarf},
        },
        {{QStringLiteral("ACILACAKBEYANNAMENUMARASI"),
          QStringLiteral("HATA: Beyanname No alanı boş olamaz!")},
         {QStringLiteral("ACMAMIKTARI"), QStringLiteral("HATA: Açma Miktarı alanı boş olamaz!")}});
}

bool TfrmAntAcma::kaydetmedenOnce() {
    const db::Dataset& acma = kayitlar();
    const QVariant kalem = acma.value(QStringLiteral("ACILACAKKALEMSIRANO"));
    if (kalem.isNull()) return true; // no item named: nothing to weigh it against
    // Stays false when the check throws; runCommand then returns false, reports the error and the
    // store is refused.
    bool devam = false;
    // an edited opening is weighed without its own stored quantity
    if (!ui::runCommand([&] {
            // A new row passes 0 as its own id, an edited row its ANTACMAID, and the answer
            // decides whether the store goes on.
            devam = operations::AcmaFazlasiOnayi(
                m_dm, acma.value(QStringLiteral("ACILACAKBEYANNAMENUMARASI")).toString(), kalem.toInt(),
                acma.value(QStringLiteral("ACMAMIKTARI")).toDouble(),
                yeniKayit() ? 0 : acma.value(QStringLiteral("ANTACMAID")).toInt());
        }))
        return false;
    // A refused confirmation puts the cursor back on the quantity so it can be corrected.
    if (!devam) alanlar->focusField(QStringLiteral("ACMAMIKTARI"));
    return devam;
}

// The dialog lives on the stack for this one modal session, and its close drops anything not
// stored.
void AntAcmaDuzenle(QWidget* parent, TDM1& dm, bool YeniAcma) {
    TfrmAntAcma frm(parent, dm, YeniAcma);
    AltKayitAc(frm);
}
