#pragma once

#include <QList>
#include <QVariantMap>
#include <memory>

class TDM1;
namespace db {
class Dataset;
}

namespace acquisition {

// A declaration as it is taken over into an operation, whatever its source (the customs
// database or a web service): column values of the rows to write. The summary declarations
// belong to the declaration and are written under every item.
struct KalemVerisi {
    QVariantMap alanlar;        // ANT_HAREKET columns
    QList<QVariantMap> acmalar; // ANT_ACMA columns of the item's openings, in order
};

struct BeyannameVerisi {
    QVariantMap baslik;              // ANT_BEYANNAME columns to set on the operation
    QList<KalemVerisi> kalemler;     // in the order they are written
    QList<QVariantMap> ozetBeyanlar; // ANT_OZETBEYAN columns, repeated under each item
    QList<QVariantMap> teminatlar;   // ANT_TEMINAT columns
};

// Writes the declaration into the current operation of islem, an operation dataset with
// AQANT_Beyanname's fields (in insert or edit): the header columns set and the row stored,
// then back in edit; the items appended after those already there, each followed by its
// openings and the summary declarations; then the guarantees beside those already there.
// Every row is stored as soon as it is set, and the keys of the operation and of each item
// are read back before their children are written. A NULL value is stored as NULL; a text
// longer than its column is refused, not cut. The shared child datasets are not touched.
// Begins no transaction: the caller holds one. Throws db::DbError.
void BeyannameYaz(TDM1& dm, db::Dataset& islem, const BeyannameVerisi& veri);
// The same into the current operation of dm.AQANT_Beyanname.
void BeyannameYaz(TDM1& dm, const BeyannameVerisi& veri);

// BeyannameYaz for many declarations in a row (the bulk import): the insert of each set of
// columns is built once (the connection keeps it prepared). It must not outlive the
// connection's open.
class BeyannameYazici {
public:
    explicit BeyannameYazici(TDM1& dm);
    ~BeyannameYazici();
    BeyannameYazici(const BeyannameYazici&) = delete;
    BeyannameYazici& operator=(const BeyannameYazici&) = delete;
    void yaz(db::Dataset& islem, const BeyannameVerisi& veri);

private:
    struct Ic;
    std::unique_ptr<Ic> m;
};

} // namespace acquisition
