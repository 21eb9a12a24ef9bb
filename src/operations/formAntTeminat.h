#pragma once

#include "operations/formAntAltKayit.h"

// A guarantee of the current operation (AQANT_Teminat; new rows take the operation's
// ANTBEYANNAMEID from AQANT_Beyanname).
class TfrmAntTeminat : public TfrmAntAltKayit {
    Q_OBJECT
public:
    TfrmAntTeminat(QWidget* parent, TDM1& dm, bool YeniTeminat);

    // The "<" beside "Teminat Türü": the guarantee type lookup.
    void TeminatTuruSec();
};

// The operation editor's guarantee commands: "Yeni" (YeniTeminat true) and "Güncelle".
void AntTeminatDuzenle(QWidget* parent, TDM1& dm, bool YeniTeminat);
