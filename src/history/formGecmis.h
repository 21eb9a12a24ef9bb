#pragma once

#include "history/GecmisListesi.h"
#include "platform/db/Dataset.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class TDM1;

namespace ui {
class DbGrid;
}

// The history of the register, newest change first, by date range, user and file number:
// the "Değişiklik Geçmişi" page of the main window.
class TGecmisPaneli : public QWidget {
    Q_OBJECT
public:
    explicit TGecmisPaneli(TDM1& dm, QWidget* parent = nullptr);
    ~TGecmisPaneli() override;

    // Lists the history with the filters as they stand.
    void Sorgula();
    history::GecmisFiltresi filtre() const;

    QDateEdit* dtBaslangic = nullptr;
    QDateEdit* dtBitis = nullptr;
    QComboBox* cbKullanici = nullptr; // "Tümü", then the users; the item data is the user's key
    QLineEdit* edDosyaNo = nullptr;
    QPushButton* btnSorgula = nullptr;
    QLabel* lblSatir = nullptr;
    ui::DbGrid* grid = nullptr;
    QTableWidget* tblAlanlar = nullptr; // the current row's columns: old and new value each
    QMenu* popup = nullptr;

    db::Dataset dsGecmis;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void kullanicilariDoldur();

    TDM1& m_dm;
    history::GecmisFiltresi m_sonFiltre; // as the list was fetched
    bool m_sorgulandi = false;
};

// One operation's history with its items', guarantees' and their rows', newest first.
class TfrmIslemGecmisi : public QDialog {
    Q_OBJECT
public:
    TfrmIslemGecmisi(TDM1& dm, int antBeyannameId, QWidget* parent = nullptr);

    ui::DbGrid* grid = nullptr;
    QTableWidget* tblAlanlar = nullptr;
    QLabel* lblBaslik = nullptr;
    QPushButton* btnKapat = nullptr;
    QMenu* popup = nullptr;
    db::Dataset dsGecmis;
};

// Shows the operation's history modally. Throws db::DbError when it cannot be read.
void IslemGecmisiGoster(QWidget* parent, TDM1& dm, int antBeyannameId);
