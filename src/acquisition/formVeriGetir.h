#pragma once

#include "acquisition/VeriGetirme.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDM1;

namespace ui {
class RadioGroup;
}

namespace acquisition {

// The fetch dialog: fills the operation being edited (the current row of AQANT_Beyanname)
// from a declaration of the customs database or of one of the web services of the settings.
class TfrmVeriGetir : public QDialog {
    Q_OBJECT
public:
    enum Secim { Yerel, WS1, WS2, WS3, WS4, XmlDosyasi };

    explicit TfrmVeriGetir(TDM1& dm, QWidget* parent = nullptr);

    // Offers the active services and selects the preferred source. Throws db::DbError.
    void FormShow();
    // "Bilgileri &Getir": the checks, the question, the fetch; closes once a fetch has run.
    void BilgileriGetir();

    bool YeniAntBeyanname = false;

    QGroupBox* grpBilgiler = nullptr;
    QLineEdit* EditTescilNo = nullptr;
    ui::RadioGroup* rgKaynak = nullptr;
    QPushButton* btnGetir = nullptr;
    QPushButton* btnKapat = nullptr;

private:
    TDM1& m_dm;
    KaynakAyarlari m_kaynaklar; // the services offered, with address, user and password
};

// Opens the fetch dialog for the operation being edited, with its registration number and its
// new-operation flag; returns the flag as the dialog leaves it (false once a declaration was
// written).
bool VeriGetirAc(QWidget* parent, TDM1& dm, const QString& tescilNo, bool YeniAntBeyanname);

} // namespace acquisition
