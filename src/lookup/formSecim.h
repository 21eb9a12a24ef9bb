#pragma once

#include <QChar>
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace db {
class Dataset;
}

namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

// Opens the code lookup over TabloAdi and returns the chosen row's DonecekAlanAdi,
// trimmed; Kodu exactly as passed when nothing was chosen. Throws db::DbError when the
// list cannot be opened, so the caller's command ends before it writes its field.
QString TabloDegerGetir(const QString& EkranBaslik, const QString& TabloAdi, const QString& Listelenecek,
                        const QString& DonecekAlanAdi, const QString& Kodu, bool Trkli, int AdresiseTuru);

// The union codes of a general secretariat as a condition on KODU; empty for a code
// that has none.
QString BirlikForGenSek(const QString& GenSekKodu);

// The entries of the address category selector; an entry's index is its category.
const QStringList& AdresTurleri();

// The lookup's statement, one element per line. The table and the select list come from
// the program's callers and must be bare names (else DbError); the category is a number.
QStringList SecimSorgusu(const QString& Tablo, const QString& Listelenecek, bool Trkli, int AdresTuru);

// Moves Query to the first row whose AramaField1 (Turkish upper-cased) holds AramaText1 +
// SonHarf1 and, when AramaText2 + SonHarf2 is not empty, whose AramaField2 holds that too;
// a null SonHarf appends nothing. IlkArama searches from the first row, otherwise from the
// row after the current one, wrapping once. IcindeAra matches anywhere in the field (an
// empty text never matches), otherwise at its beginning (an empty text always matches).
// Without a match the current row stays.
void TabloKonumlan(db::Dataset& Query, const QString& AramaField1, const QString& AramaText1, QChar SonHarf1,
                   const QString& AramaField2, const QString& AramaText2, QChar SonHarf2, bool IlkArama,
                   bool IcindeAra);

// The lookup dialog over DM1->QryGenel. It reads the request from DM1's Secim fields and
// writes its answer into DM1->SecimSonucu: the chosen value on "&Tamam", empty on
// "&Kapat", unchanged when closed by the frame.
class TfrmSecim : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSecim(QWidget* parent = nullptr);

    // Builds and opens the list for the request. Throws db::DbError.
    void FormShow();
    void reject() override; // "&Kapat" and Escape
    void done(int result) override;

    QWidget* pnlAdresTuru = nullptr;
    QComboBox* cbAdresTuru = nullptr;
    ui::DbGrid* grdSecim = nullptr;
    ui::DbNavigator* navSecim = nullptr;
    QWidget* pnlAdi = nullptr;
    QPlainTextEdit* memAdi = nullptr;
    QLineEdit* edtKelime = nullptr;
    QLabel* lblSube = nullptr;
    QLineEdit* edtSube = nullptr;
    QPushButton* btnArastir = nullptr;
    QPushButton* btnSonraki = nullptr;
    QRadioButton* rbKodu = nullptr;
    QRadioButton* rbAdi = nullptr;
    QCheckBox* chkIcinde = nullptr;
    QPushButton* btnTamam = nullptr;
    QPushButton* btnKapat = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListeyiOlustur();
    void KolonlariAyarla();
    void Konumlan();
    void AdresTuruSecildi(int index);
    void Ara(bool ilkArama, QChar sonHarf1 = {}, QChar sonHarf2 = {});
    void Tamam();
    void AdiGoster();

    bool m_kodAlaniVar = false;
    bool m_cerceveden = false; // closing by the frame keeps the caller's value
};
