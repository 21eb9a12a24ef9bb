#include "operations/formAntAcma.h"

#include "common/Fonksiyonlar.h"
#include "schema/DataModule1.h"

using ui::InputKind;

TfrmAntAcma::TfrmAntAcma(QWidget* parent, TDM1& dm, bool YeniAcma)
    : TfrmAntAltKayit(parent, dm, dm.AQANT_Acma, dm.AQANT_Hareket, QStringLiteral("ANTHAREKETID"), YeniAcma,
                      QStringLiteral("TCGB Açma Giriş & Güncelleme")) {
    kur(QStringLiteral(" Açma Bilgileri "),
        {
            {.caption = QStringLiteral("Açılan Beyanname Tescil No"),
             .field = QStringLiteral("ACILACAKBEYANNAMENUMARASI"),
             .keyFilter = BuyuKHarf},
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
    // The check of an opening that takes more than remains of the entry item it opens is
    // called here, before the store; until it exists every opening goes on to be stored.
    return true;
}

void AntAcmaDuzenle(QWidget* parent, TDM1& dm, bool YeniAcma) {
    TfrmAntAcma frm(parent, dm, YeniAcma);
    AltKayitAc(frm);
}
