#pragma once

#include "acquisition/BeyannameVerisi.h"
#include "acquisition/YerelVeritabani.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TDM1;
namespace db {
class Dataset;
}

namespace acquisition {

enum class RejimSecimi { R71XX, RXX71, R71XX_XX71 };
enum class FirmaRolu { GondericiYadaAlici, Gonderici, Alici };

// The filters of the bulk import's list of declaration files.
struct TopluFiltre {
    QDate baslangic;
    QDate bitis;
    RejimSecimi rejim = RejimSecimi::R71XX;
    QString antrepoKodu; // empty: any
    int firmaId = 0;     // ADRES key of the chosen firm; 0: none
    FirmaRolu firmaRolu = FirmaRolu::GondericiYadaAlici;
};

struct TopluSorgu {
    QString sql;
    QList<QPair<QString, QVariant>> degerler; // ":NAME" parameters and their values
};

// The list's statement: the files registered from the first day's 00:00:00 to the last day's
// 23:59:59 whose regime involves 71 as chosen, never 7171 nor without a registration number,
// in registration order.
TopluSorgu TopluListeSorgusu(const TopluFiltre& filtre);

// Status texts of a list row.
inline const QString kYeni = QStringLiteral("Yeni");
inline const QString kIslenmis = QStringLiteral("İşlenmiş");
inline const QString kHata = QStringLiteral("Hata");

// Direction shown in the list: the first two characters of the regime decide.
QString ListeYonu(const QString& rejimKodu);
// Direction stored in the operation (GIRISCIKIS): characters 3 and 4 decide.
int IslemYonu(const QString& rejimKodu);

// Gives the list dataset its fields, the computed columns (file number, firm names, status,
// direction, and HATANEDENI, the reason a row failed in the last run, from hataNedeni by
// DOSYAID) and the statement of the filter; opens it. Throws db::DbError.
void TopluListeyiAc(TDM1& dm, db::Dataset& liste, const TopluFiltre& filtre,
                    std::function<QString(int dosyaId)> hataNedeni = {});

// One declaration of the list as the run needs it.
struct TopluSatir {
    int dosyaId = 0;
    QString tescilNo;
    QDateTime tescilTarihi;
    QString rejimKodu;
    QString beyanTuru;
};
TopluSatir TopluSatiri(const db::Dataset& liste); // the list's current row

struct TopluSonuc {
    enum Durum { Islendi, Islenmis, Hata };
    Durum durum = Hata;
    int dosyaYil = 0;
    int dosyaSira = 0;
    QString hata; // the error's text
    // The failure is of the database, not of the declaration (busy, full, read-only): the
    // next ones would meet it too, so a run stops here and says it once (hata, after "HATA: ").
    bool veritabaniHatasi = false;
};

// Takes one declaration over as a new operation appended to islem (an operation dataset,
// open): in one transaction under the file-number lock the number is checked against the
// stored operations (already there: Islenmis, nothing written), the operation numbered in
// its registration year and filled by the customs-database reader, and committed. Any
// error rolls the whole declaration back and is returned, not thrown.
TopluSonuc TopluBeyannameIsle(TDM1& dm, db::Dataset& islem, const TopluSatir& satir);

// TopluBeyannameIsle for the declarations of one run, with one reader and one writer. It must
// not outlive the connection's open.
class TopluAktarim {
public:
    TopluAktarim(TDM1& dm, db::Dataset& islem);
    TopluSonuc isle(const TopluSatir& satir);

private:
    TDM1& m_dm;
    db::Dataset& m_islem;
    YerelOkuyucu m_okuyucu;
    BeyannameYazici m_yazici;
};

// An empty operation dataset of its own (AQANT_Beyanname's fields, no list behind it), for
// a run without the main window's list.
std::unique_ptr<db::Dataset> IslemVeriKumesi(TDM1& dm);

} // namespace acquisition
