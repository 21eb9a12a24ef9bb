#pragma once

#include <QString>
#include <QVariant>

class TDM1;

namespace testing {

// Rows of the warehouse tables written straight into the database, and the state the
// operation editor leaves the data module in while an operation is open.

// An operation (0 entry, 1 exit); returns its ANTBEYANNAMEID.
int islemEkle(TDM1& dm, int girisCikis, const QString& tescilNo);
// An item of the operation; returns its ANTHAREKETID.
int kalemEkle(TDM1& dm, int beyannameId, int kalemSiraNo, const QString& gtip);
int ozetBeyanEkle(TDM1& dm, int hareketId, const QString& no);
int acmaEkle(TDM1& dm, int hareketId, const QString& no, double miktar);
int teminatEkle(TDM1& dm, int beyannameId, const QString& turu, const QVariant& tutar);

// As the operation editor holds a stored operation: AQANT_Beyanname on it in edit,
// AQANT_Teminat and AQANT_Hareket open for it.
void islemiAc(TDM1& dm, int beyannameId);
// As the item editor holds a stored item: AQANT_Hareket on it (browse).
void kalemeGit(TDM1& dm, int hareketId);

// Rows of a table (with a condition on bound values, e.g. "ANTHAREKETID = :H").
int sayi(TDM1& dm, const QString& tablo, const QString& kosul = {}, const QVariantList& degerler = {});

} // namespace testing
