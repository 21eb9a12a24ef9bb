#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Dataset;
}

// What the count reports and the label print beyond plain data fields, computed apart
// from drawing.
namespace reports {

// The date and number boxes of an exit minute when there is no entry declaration.
inline const QString BosTarih = QStringLiteral(".. / .. / ....");
inline const QString BosBeyanNo = QStringLiteral(". . . . . . . . .");
inline const QString GirisBeyannameleriBasligi = QStringLiteral("ANTREPO GİRİŞ BEYANNAMELERİ: ");

// One warehouse entry declaration opened by an exit.
struct GirisBeyannamesi {
    QString numara;
    QDateTime tarih; // invalid when the opening has none
};
using BeyannameListesi = QList<GirisBeyannamesi>;

// The printing row's columns that steer the computed texts.
struct RaporSatiri {
    QVariant sayimTutanakKg; // 1 net, anything else gross
    QVariant kapAdedi;
    QVariant netKg;
    QVariant brutKg;
    QVariant aciklama;
};
// Reads them from the printing dataset's current row (all null when it has no row).
RaporSatiri SatirOku(db::Dataset& qrp);

struct SayimTutanagiIcerigi {
    QString agirlikDegeri;
    QString agirlikIfadesi;
    QString beyanTarihi;   // exit only: the entry declaration in the sentence
    QString beyanNumarasi; // exit only
    QStringList notlar;    // the lines of the notes box
};

// A date that prints: valid and after the zero date's year 1899.
bool TarihVar(const QDateTime& tarih);
// The date in the system's short date format, without the time of day; empty when none.
QString KisaTarih(const QDateTime& tarih);
// A column's value as plain text: decimals without grouping or trailing zeros ("1250,5"),
// whole numbers in digits, null as empty text.
QString DuzMetin(const QVariant& deger);

// Adds the declaration unless its number is empty or already listed (letter case counts).
void BeyannameEkle(BeyannameListesi& liste, const QString& numara, const QDateTime& tarih);
// Walks every item of hareket and its openings (acma reopened per item by ANTHAREKETID)
// and lists the declarations they open, in the order met. hareket returns to the item it
// was on with its display updates resumed; acma is left closed. Throws db::DbError.
BeyannameListesi BeyannameleriTopla(db::Dataset& hareket, db::Dataset& acma);

// The weight value and phrase of the count report's sentence.
QString AgirlikDegeri(const RaporSatiri& satir);
QString AgirlikIfadesi(const RaporSatiri& satir);

SayimTutanagiIcerigi GirisSayimIcerigi(const RaporSatiri& satir);
SayimTutanagiIcerigi CikisSayimIcerigi(const RaporSatiri& satir, const BeyannameListesi& beyannameler);

// The label's packages-and-weight text, e.g. "12 / 1250,5 KG".
QString KapKiloMetni(const RaporSatiri& satir);

} // namespace reports
