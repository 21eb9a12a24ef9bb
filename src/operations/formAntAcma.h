#pragma once

#include "operations/formAntAltKayit.h"

// A declaration opening of the current item of an exit (AQANT_Acma; new rows take the item's
// ANTHAREKETID from AQANT_Hareket).
class TfrmAntAcma : public TfrmAntAltKayit {
    Q_OBJECT
public:
    TfrmAntAcma(QWidget* parent, TDM1& dm, bool YeniAcma);

protected:
    // The one place where an opening is weighed against its entry item before it is stored.
    bool kaydetmedenOnce() override;
};

// The item editor's opening commands: "Yeni" (YeniAcma true) and "Güncelle".
void AntAcmaDuzenle(QWidget* parent, TDM1& dm, bool YeniAcma);
