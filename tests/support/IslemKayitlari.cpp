/*
 * Test helpers that insert warehouse rows straight through the data module's database connection,
 * and put the data module's datasets into the state an editor leaves them in. Each insert helper
 * goes through ekle, which runs the statement with its bound values and then reads the table's
 * largest key back as the new row's id. So the returned id is right only while keys grow with each
 * insert and nothing else writes between the two statements. islemiAc reopens the operation
 * dataset and then the dependent datasets for that operation; kalemeGit searches AQANT_Hareket as
 * it is already open, as islemiAc leaves it.
 */
#include "support/IslemKayitlari.h"

#include "schema/DataModule1.h"
#include "support/TestSupport.h"

#include <QSqlQuery>

namespace testing {

namespace {

// The id comes from MAX of the key column after the insert, not from a value the database reports
// for this statement.
int ekle(TDM1& dm, const QString& sql, const QVariantList& degerler, const QString& tablo,
         const QString& anahtar) {
    dm.TarvoDB.execute(sql, degerler);
    return scalar(dm.TarvoDB, QStringLiteral("SELECT MAX(%1) FROM %2").arg(anahtar, tablo)).toInt();
}

} // namespace

int islemEkle(TDM1& dm, int girisCikis, const QString& tescilNo) {
    // DOSYASIRA is bound to the current row count plus one, so operations inserted one after
    // another get 1, 2, 3; the declaration type follows the direction: 0 gives AN, any other value
    // gives IM.
    return ekle(
        dm,
        QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, BEYANTURU, "
                       "ANTREPOKODU, DEVIR, SAYIMTUTANAKKG) VALUES (2025, :S, :G, :T, :B, 'A3301', 0, 0)"),
        {scalar(dm.TarvoDB, QStringLiteral("SELECT COUNT(*) + 1 FROM ANT_BEYANNAME")), girisCikis, tescilNo,
         girisCikis == 0 ? QStringLiteral("AN") : QStringLiteral("IM")},
        QStringLiteral("ANT_BEYANNAME"), QStringLiteral("ANTBEYANNAMEID"));
}

int kalemEkle(TDM1& dm, int beyannameId, int kalemSiraNo, const QString& gtip) {
    return ekle(dm,
                QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO, GTIP, TICARITANIMI) "
                               "VALUES (:B, :K, :G, 'KALEM')"),
                {beyannameId, kalemSiraNo, gtip}, QStringLiteral("ANT_HAREKET"),
                QStringLiteral("ANTHAREKETID"));
}

int ozetBeyanEkle(TDM1& dm, int hareketId, const QString& no) {
    return ekle(dm, QStringLiteral("INSERT INTO ANT_OZETBEYAN (ANTHAREKETID, OZETBEYANNO) VALUES (:H, :N)"),
                {hareketId, no}, QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("ANTOZETBEYANID"));
}

// The opened declaration's item number is fixed at 1; only its number and the amount come from the
// caller.
int acmaEkle(TDM1& dm, int hareketId, const QString& no, double miktar) {
    return ekle(dm,
                QStringLiteral("INSERT INTO ANT_ACMA (ANTHAREKETID, ACILACAKBEYANNAMENUMARASI, "
                               "ACILACAKKALEMSIRANO, ACMAMIKTARI) VALUES (:H, :N, 1, :M)"),
                {hareketId, no, miktar}, QStringLiteral("ANT_ACMA"), QStringLiteral("ANTACMAID"));
}

// The amount is taken as a QVariant, so a test can also bind a null one.
int teminatEkle(TDM1& dm, int beyannameId, const QString& turu, const QVariant& tutar) {
    return ekle(dm,
                QStringLiteral("INSERT INTO ANT_TEMINAT (ANTBEYANNAMEID, TEMINATTURUKODU, TEMINATTUTARI) "
                               "VALUES (:B, :T, :M)"),
                {beyannameId, turu, tutar}, QStringLiteral("ANT_TEMINAT"), QStringLiteral("ANTTEMINATID"));
}

void islemiAc(TDM1& dm, int beyannameId) {
    // Closing and reopening re-reads the table, so a row just inserted straight into the database
    // is there to be located.
    dm.AQANT_Beyanname.close();
    dm.AQANT_Beyanname.open();
    // QVERIFY returns from this function when the row is not found, so neither the edit nor the
    // child datasets happen then.
    QVERIFY(dm.AQANT_Beyanname.locate(QStringLiteral("ANTBEYANNAMEID"), beyannameId));
    dm.AQANT_Beyanname.edit();
    // Each child dataset is closed before its parameter changes and reopened after, so it queries
    // again for this operation.
    for (db::Dataset* ds : {&dm.AQANT_Teminat, &dm.AQANT_Hareket}) {
        ds->close();
        ds->setParam(QStringLiteral("ANTBEYANNAMEID"), beyannameId);
        ds->open();
    }
}

void kalemeGit(TDM1& dm, int hareketId) {
    QVERIFY(dm.AQANT_Hareket.locate(QStringLiteral("ANTHAREKETID"), hareketId));
}

// The condition goes verbatim after WHERE and its placeholders are bound from degerler; an empty
// condition counts every row.
int sayi(TDM1& dm, const QString& tablo, const QString& kosul, const QVariantList& degerler) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + tablo;
    if (!kosul.isEmpty()) sql += QStringLiteral(" WHERE ") + kosul;
    return scalar(dm.TarvoDB, sql, degerler).toInt();
}

} // namespace testing
