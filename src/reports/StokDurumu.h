#pragma once

#include "platform/db/Dataset.h" // DbGrid.h needs it whole
#include "platform/db/FieldDef.h"
#include "platform/ui/DbGrid.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace db {
class Connection;
class Dataset;
class Dialect;
} // namespace db

// The warehouse stock: what every entry item brought in, what the exits opened of it up to
// a day, and what remains; and the openings that name nothing in the register.
// Quantities are summed in hundredths as whole numbers, so that a long run of openings
// leaves no binary remainder: 2400,25 - 0,10 - 0,20 is 2399,95.
namespace reports {

inline const QString StokBasligi = QStringLiteral("Antrepo Stok Durumu");
inline const QString EslesmeyenBasligi = QStringLiteral("Eşleşmeyen Açmalar");

inline const QString DurumAcik = QStringLiteral("Açık");
inline const QString DurumKapandi = QStringLiteral("Kapandı");
inline const QString DurumFazlaAcma = QStringLiteral("Fazla Açma");

struct StokFiltresi {
    QDate stokTarihi;            // "as of": exits dated later do not count yet
    QString antrepoKodu;         // empty: every warehouse
    QString tescilNo;            // registration numbers holding this text; empty: all
    QString firma;               // empty: every firm
    bool yalnizKalanlar = false; // only items with something remaining
    int gundenEski = -1;         // only items in the warehouse longer than this many days; <0: all
    int siralamaKolonu = -1;     // column of the list to sort by; -1: by entry date
    bool azalan = false;         // sort descending
};

struct Sorgu {
    QString sql;
    QList<QPair<QString, QVariant>> degerler; // ":NAME" parameters and their values
};

// The stock list: one row per item of an entry operation, these columns in this order.
const QList<ui::DbGridColumn>& StokKolonlari();
Sorgu StokSorgusu(const StokFiltresi& filtre, const db::Dialect& dialect);

// Openings of exits that name an entry declaration, or an item of it, that the register
// does not hold (goods carried over from an earlier register, a mistyped number).
const QList<ui::DbGridColumn>& EslesmeyenKolonlari();
Sorgu EslesmeyenSorgusu(const StokFiltresi& filtre, const db::Dialect& dialect);

// Runs the list's statement on the dataset, every shown value computed by the server.
// Throws db::DbError.
void StokAc(db::Dataset& ds, const StokFiltresi& filtre);
void EslesmeyenAc(db::Dataset& ds, const StokFiltresi& filtre);

// The filters as printed above an exported list.
QStringList FiltreMetni(const StokFiltresi& filtre, const QList<ui::DbGridColumn>& kolonlar);

// What remains of one entry item, counting every stored opening of an exit except
// haricAcmaId (the opening being edited; 0 for none). None when the register holds no
// such item. Quantities in hundredths. Throws db::DbError.
struct KalanBilgisi {
    qint64 giren = 0;
    qint64 acilan = 0;
    qint64 kalan() const { return giren - acilan; }
    QString birim;
};
std::optional<KalanBilgisi> KalemKalani(db::Connection& c, const QString& tescilNo, int kalemSiraNo,
                                        int haricAcmaId);

// Hundredths of a quantity, rounded; and back as the decimal shown.
qint64 Yuzdelik(double miktar);
double Miktar(qint64 yuzdelik);

} // namespace reports
