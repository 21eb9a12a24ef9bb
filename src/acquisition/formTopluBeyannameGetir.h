#pragma once

#include "acquisition/TopluBeyanname.h"
#include "platform/db/Dataset.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class TDM1;

namespace ui {
class DateEdit;
class DbGrid;
class DbNavigator;
class RadioGroup;
} // namespace ui

namespace acquisition {

// The bulk import: lists the declaration files of the customs database in a date range
// that involve the warehousing regime, and turns every new one into an operation.
class TfrmTopluBeyannameGetir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTopluBeyannameGetir(TDM1& dm, QWidget* parent = nullptr);
    ~TfrmTopluBeyannameGetir() override;

    void Sorgula();
    void FirmaSec();
    void FirmaSecimIptal();
    void AntrepoIslemOlustur();
    void done(int result) override;

    TopluFiltre filtre() const;

    QString SecilenFirmaID = QStringLiteral("0");
    db::Dataset Liste;

    ui::DateEdit* dtBaslangic = nullptr;
    ui::DateEdit* dtBitis = nullptr;
    QLineEdit* edAntrepoKodu = nullptr;
    ui::RadioGroup* rgRejim = nullptr;
    ui::RadioGroup* rgFirma = nullptr;
    QPushButton* btnFirmaSec = nullptr;
    QLineEdit* edFirmaAdi = nullptr;
    QLineEdit* edFirmaVergiNo = nullptr;
    QPushButton* btnFirmaIptal = nullptr;
    QPushButton* btnSorgula = nullptr;
    QPushButton* btnOlustur = nullptr;
    ui::DbGrid* grid = nullptr;
    QMenu* popup = nullptr; // the list's: "Dışa Aktar…" (also Ctrl+E)
    ui::DbNavigator* navigator = nullptr;
    QProgressBar* ilerleme = nullptr;
    QPushButton* btnIptal = nullptr;
    QPushButton* btnKapat = nullptr;

signals:
    // A declaration of the run has been dealt with (the list is on its row).
    void beyannameIslendi(int sira, const TopluSonuc& sonuc);

private:
    bool calisiyor() const { return m_calisiyor; }

    TDM1& m_dm;
    QHash<int, QString> m_hatalar; // DOSYAID -> why it failed in the last run
    QStringList m_filtreMetni;     // the filters the list was last fetched with
    bool m_calisiyor = false;
    bool m_iptal = false;
};

// Opens the bulk import modally (the main window's command).
void TopluBeyannameGetirAc(QWidget* parent, TDM1& dm);

} // namespace acquisition
