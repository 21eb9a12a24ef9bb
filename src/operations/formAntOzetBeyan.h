#pragma once

#include "operations/formAntAltKayit.h"

// A summary declaration of the current item of an entry (AQANT_OzetBeyan; new rows take the
// item's ANTHAREKETID from AQANT_Hareket).
class TfrmAntOzetBeyan : public TfrmAntAltKayit {
    Q_OBJECT
public:
    TfrmAntOzetBeyan(QWidget* parent, TDM1& dm, bool YeniOzetBeyan);
};

// The item editor's summary declaration commands: "Yeni" (YeniOzetBeyan true) and "Güncelle".
void AntOzetBeyanDuzenle(QWidget* parent, TDM1& dm, bool YeniOzetBeyan);
