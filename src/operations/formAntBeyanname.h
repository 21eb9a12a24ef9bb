#pragma once

#include <QDialog>
#include <functional>

class QGroupBox;
class QPushButton;
class TDM1;

namespace ui {
class DbGrid;
class FieldForm;
} // namespace ui

// The operation editor: one warehouse operation, the current row of AQANT_Beyanname, with its
// items and guarantees. The opener sets YeniAntBeyanname, calls FormShow and shows it modally.
class TfrmAntBeyanname : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAntBeyanname(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmAntBeyanname() override;

    bool YeniAntBeyanname = false; // not stored yet
    bool KayitBasarili = false;    // the last save stored the operation

    // The windows this one opens; an empty hook shows a short notice instead.
    std::function<void(bool YeniHareket)> HareketAc; // item editor
    std::function<void(bool YeniTeminat)> TeminatAc; // guarantee editor
    // The fetch dialog: fills and stores the operation from the registration number and gives
    // the flag back (false once it stored the operation).
    std::function<bool(QWidget* parent, const QString& tescilNo, bool YeniAntBeyanname)> VeriGetir;

    // Opens the new or the current operation. Throws db::DbError.
    void FormShow();

    // commands
    bool Kaydet(bool dugmeden); // dugmeden: run by "Ka&ydet" itself, which says it is done
    void BGetir();
    void SayimTutanagi();
    void EtiketDok();
    void Gecmis(); // the operation's history
    void YeniSatir();
    void SatirGuncelle();
    void SatirSil();
    void TeminatYeni();
    void TeminatGuncelle();
    void TeminatSil();

    // the lookups
    void GumrukSec();
    void AntrepoSec();
    void RejimSec();
    void AracTipiSec();
    void FirmaSec();
    void TasiyiciFirmaSec();

    void done(int result) override;

    ui::FieldForm* alanlar = nullptr;
    QPushButton* btnBGetir = nullptr;
    QGroupBox* grpSatirlar = nullptr;
    ui::DbGrid* grdHareket = nullptr;
    QPushButton* btnYeniSatir = nullptr;
    QPushButton* btnSatirGuncelle = nullptr;
    QPushButton* btnSatirSil = nullptr;
    QGroupBox* grpTeminat = nullptr;
    ui::DbGrid* grdTeminat = nullptr;
    QPushButton* btnTeminatYeni = nullptr;
    QPushButton* btnTeminatGuncelle = nullptr;
    QPushButton* btnTeminatSil = nullptr;
    QPushButton* btnSayimTutanagi = nullptr;
    QPushButton* btnEtiket = nullptr;
    QPushButton* btnGecmis = nullptr;
    QPushButton* btnKaydet = nullptr;
    QPushButton* btnKapat = nullptr;

private:
    QWidget* alanlariKur();
    QWidget* satirlariKur();
    QWidget* teminatlariKur();
    void AltBolumler(bool acik);
    void GirisCikisSecildi(int index);
    void RejimKodundanCikis();
    void DevirDurumu(bool cikis);
    void odakla(const QString& alan);
    bool hata(const QString& mesaj, const QString& alan);
    void yaz(const QString& alan, const QVariant& deger);
    void pencereAc(const std::function<void(bool)>& hook, bool yeni);
    void Kapanis();

    TDM1& m_dm;
    bool m_kapandi = false;
};

// The operation editor for the main window: created, opened modally, freed. kur, when given,
// wires the editor's hooks before it opens.
void AntBeyannameDuzenle(QWidget* parent, TDM1& dm, bool YeniAntBeyanname,
                         const std::function<void(TfrmAntBeyanname&)>& kur = {});
