#pragma once

#include "acquisition/BeyannameVerisi.h"

#include <QString>
#include <memory>
#include <optional>

class TDM1;
namespace db {
class Dataset;
}

namespace acquisition {

// Reads the declaration file registered under TescilNo (used exactly as passed) from the
// customs product's tables: the header of the first DOSYALAR row the server returns, the
// carrier of its first activity report (only when it has one), the consignee's and the
// carrier's names, the items in ascending line number with their openings, the file's
// summary declarations and its guarantees. Nothing when no file has the number. Every value
// is bound as a parameter; a NULL stays NULL. Throws db::DbError.
std::optional<BeyannameVerisi> YerelBeyannameOku(TDM1& dm, const QString& TescilNo);

// YerelBeyannameOku for many declarations in a row (the bulk import): the source columns are
// found once (the connection keeps the statements prepared). It must not outlive the
// connection's open.
class YerelOkuyucu {
public:
    explicit YerelOkuyucu(TDM1& dm);
    ~YerelOkuyucu();
    YerelOkuyucu(const YerelOkuyucu&) = delete;
    YerelOkuyucu& operator=(const YerelOkuyucu&) = delete;
    std::optional<BeyannameVerisi> oku(const QString& TescilNo);

private:
    struct Komutlar;
    std::unique_ptr<Komutlar> m;
};

// Copies that declaration into the current operation of AQANT_Beyanname (an operation
// dataset in insert or edit, other columns already set by the caller) through BeyannameYaz.
// Returns false and writes nothing when no file has the number. Begins no transaction: the
// caller holds one and rolls it back on an error. Throws db::DbError.
bool YerelVeritabanindanBeyannameGetir(TDM1& dm, db::Dataset& AQANT_Beyanname, const QString& TescilNo);

} // namespace acquisition
