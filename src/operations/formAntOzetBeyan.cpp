/*
 * Sets up the summary declaration editor on the shared sub-record base. Its rows are in
 * AQANT_OzetBeyan and are tied to the current AQANT_Hareket through ANTHAREKETID. It has a number
 * filtered by KodHarfi and a date, and a save with an empty number is refused. AntOzetBeyanDuzenle
 * builds it on the stack and hands it to AltKayitAc.
 */
#include "operations/formAntOzetBeyan.h"

#include "common/Fonksiyonlar.h"
#include "schema/DataModule1.h"

using ui::InputKind;

TfrmAntOzetBeyan::TfrmAntOzetBeyan(QWidget* parent, TDM1& dm, bool YeniOzetBeyan)
    : TfrmAntAltKayit(parent, dm, dm.AQANT_OzetBeyan, dm.AQANT_Hareket, QStringLiteral("ANTHAREKETID"),
                      YeniOzetBeyan, QStringLiteral("Özet Beyan Giriş & Güncelleme")) {
    kur(QStringLiteral(" Özet Beyan Bilgileri "),
        {
            {.caption = QStringLiteral("Özet Beyan No"),
             .field = QStringLiteral("OZETBEYANNO"),
             .keyFilter = KodHarfi},
            {.caption = QStringLiteral("Özet Beyan Tarihi"),
             .field = QStringLiteral("OZETBEYANTARIHI"),
             .kind = InputKind::Date},
        },
        {{QStringLiteral("OZETBEYANNO"), QStringLiteral("HATA: Özet Beyan No alanı boş olamaz!")}});
}

void AntOzetBeyanDuzenle(QWidget* parent, TDM1& dm, bool YeniOzetBeyan) {
    TfrmAntOzetBeyan frm(parent, dm, YeniOzetBeyan);
    AltKayitAc(frm);
}
