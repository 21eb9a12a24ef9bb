/*
 * Sets up the guarantee editor on the shared sub-record base. Its rows are in AQANT_Teminat and
 * are tied to the current AQANT_Beyanname through ANTBEYANNAMEID. It has a type code with a lookup
 * and the companion field TEMINATTURUSTR, plus a decimal amount, and a save without a type code is
 * refused. AntTeminatDuzenle builds it on the stack and hands it to AltKayitAc.
 */
#include "operations/formAntTeminat.h"

#include "lookup/formSecim.h"
#include "schema/DataModule1.h"

using ui::InputKind;

TfrmAntTeminat::TfrmAntTeminat(QWidget* parent, TDM1& dm, bool YeniTeminat)
    : TfrmAntAltKayit(parent, dm, dm.AQANT_Teminat, dm.AQANT_Beyanname, QStringLiteral("ANTBEYANNAMEID"),
                      YeniTeminat, QStringLiteral("Teminat Giriş & Güncelleme")) {
    kur(QStringLiteral(" Teminat Bilgileri "),
        {
            // the code is taken as typed
            {.caption = QStringLiteral("Teminat Türü"),
             .field = QStringLiteral("TEMINATTURUKODU"),
             .lookup = [this] { TeminatTuruSec(); },
             .companion = QStringLiteral("TEMINATTURUSTR")},
            {.caption = QStringLiteral("Tutar"),
             .field = QStringLiteral("TEMINATTUTARI"),
             .kind = InputKind::Decimal},
        },
        {{QStringLiteral("TEMINATTURUKODU"),
          QStringLiteral("HATA: Teminat Türü seçilmemiş. Kayıt yapılamaz.")}});
}

// Opens the lookup on TEMINATTURLERI starting from the code already in the field, and writes the
// chosen code back through AlanaYaz, the same way the item editor's lookups do.
void TfrmAntTeminat::TeminatTuruSec() {
    const QString kodu = TabloDegerGetir(
        QStringLiteral("Teminat Türü Seçimi"), QStringLiteral("TEMINATTURLERI"), QStringLiteral("KODU,ADI"),
        QStringLiteral("KODU"), alanlar->text(QStringLiteral("TEMINATTURUKODU")), false, 9);
    AlanaYaz(*alanlar, QStringLiteral("TEMINATTURUKODU"), kodu);
}

void AntTeminatDuzenle(QWidget* parent, TDM1& dm, bool YeniTeminat) {
    TfrmAntTeminat frm(parent, dm, YeniTeminat);
    AltKayitAc(frm);
}
