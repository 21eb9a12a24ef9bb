#pragma once

#include "platform/db/Dataset.h"
#include "reports/StokDurumu.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class TDM1;

namespace ui {
class DbGrid;
}

// The warehouse stock with its filters, and below it the openings that match nothing in
// the register. It lives as a page of the main window and, the same, in a window of its own.
class TStokDurumuPaneli : public QWidget {
    Q_OBJECT
public:
    explicit TStokDurumuPaneli(TDM1& dm, QWidget* parent = nullptr);
    ~TStokDurumuPaneli() override;

    // Opens an operation in its editor: a double click on a row of either list.
    std::function<void(int antBeyannameId, const QString& tescilNo)> IslemAc;

    // Runs both lists with the filters as they stand.
    void Sorgula();
    reports::StokFiltresi filtre() const;
    // Red for a row that opened more than came in; the list's own colour otherwise.
    QColor satirRengi(int row) const;

    QDateEdit* dtStokTarihi = nullptr;
    QLineEdit* edAntrepoKodu = nullptr;
    QPushButton* btnAntrepoSec = nullptr;
    QLineEdit* edFirma = nullptr;
    QPushButton* btnFirmaSec = nullptr;
    QPushButton* btnFirmaTemizle = nullptr;
    QCheckBox* chkKalanlar = nullptr;
    QCheckBox* chkGunden = nullptr;
    QSpinBox* spGun = nullptr;
    QPushButton* btnSorgula = nullptr;
    ui::DbGrid* grdStok = nullptr;
    ui::DbGrid* grdEslesmeyen = nullptr;
    QLabel* lblOzet = nullptr;
    QLabel* lblEslesmeyen = nullptr;
    QMenu* popupStok = nullptr;
    QMenu* popupEslesmeyen = nullptr;
    QWidget* araclar = nullptr; // the filters and commands, where the page adds its own button

    db::Dataset dsStok;
    db::Dataset dsEslesmeyen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void kolonSecildi(bool stok, int kolon);
    void listeleriAc(const reports::StokFiltresi& stok, const reports::StokFiltresi& eslesmeyen);
    void ozetiYaz();
    void firmaSec();
    void antrepoSec();
    void satirAc(const db::Dataset& ds, int row);
    QMenu* popupKur(ui::DbGrid* grid, db::Dataset& ds, const QString& baslik, bool stok);

    TDM1& m_dm;
    QString m_firmaId;            // ADRESID of the chosen firm
    reports::StokFiltresi m_stok; // as the lists were fetched, with their own order
    reports::StokFiltresi m_eslesmeyen;
    bool m_sorgulandi = false;
};

// The stock in a window of its own: "Antrepo Stok Durumu".
class TfrmStokDurumu : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStokDurumu(TDM1& dm, QWidget* parent = nullptr);
    TStokDurumuPaneli* panel = nullptr;
    QPushButton* btnKapat = nullptr;
};

// Shows the window modally; islemAc opens an operation from it.
void StokDurumuGoster(TDM1& dm, QWidget* parent, const std::function<void(int, const QString&)>& islemAc);
