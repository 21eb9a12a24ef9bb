#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class TDM1;

namespace ui {
class DbGrid;
class FieldForm;
} // namespace ui

// The item editor: one item of the current operation, edited in place in the current row of
// AQANT_Hareket, with the item's summary declarations (entries) or openings (exits) below it.
// The row stays in insert or edit mode while the window is open; closing drops what was not
// saved.
class TfrmAntHareket : public QDialog {
    Q_OBJECT
public:
    TfrmAntHareket(QWidget* parent, TDM1& dm, bool YeniHareket);

    // New item: appended to the operation, sections closed; otherwise the current item goes
    // into edit, sections open. Throws db::DbError.
    void FormShow();
    void done(int result) override; // every close: child lists closed, unsaved changes dropped

    // Enables the section commands of the operation's direction when open, and lists that
    // section's rows; the other section is greyed.
    void BolumleriAyarla(bool acik);

    // commands
    void Kaydet();
    void GTIPDuzelt(); // the tariff code in its dotted form
    void KapCinsiSec();
    void OlcuBirimiSec();
    void OzetBeyanAc(bool YeniOzetBeyan);
    void OzetBeyanSil();
    void AcmaAc(bool YeniAcma);
    void AcmaSil();

    bool YeniHareket;

    ui::FieldForm* alanlar = nullptr;
    QGroupBox* grpOzetBeyan = nullptr;
    ui::DbGrid* grdOzetBeyan = nullptr;
    QPushButton* btnOzetBeyanYeni = nullptr;
    QPushButton* btnOzetBeyanGuncelle = nullptr;
    QPushButton* btnOzetBeyanSil = nullptr;
    QGroupBox* grpAcma = nullptr;
    ui::DbGrid* grdAcma = nullptr;
    QPushButton* btnAcmaYeni = nullptr;
    QPushButton* btnAcmaGuncelle = nullptr;
    QPushButton* btnAcmaSil = nullptr;
    QPushButton* btnKaydet = nullptr;
    QPushButton* btnKapat = nullptr;

private:
    bool cikis() const; // the operation is an exit
    static void soluk(QGroupBox* bolum, ui::DbGrid* grid, bool soluk);

    TDM1& m_dm;
};

// The operation editor's item commands: "Yeni S&atır" (YeniHareket true) and "&Güncelle".
void AntHareketDuzenle(QWidget* parent, TDM1& dm, bool YeniHareket);
