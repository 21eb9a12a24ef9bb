/*
 * Test helpers that write a customs declaration file and its dependent rows straight into the
 * database, then read statements back as text. dosyaEkle inserts the DOSYALAR row and reads
 * SQLite's last_insert_rowid() after each parent insert. It uses those ids to link the activity
 * report, the items with their openings, the summary declarations and the guarantees. satirlar and
 * say read any statement back so tests can compare plain strings and numbers.
 */
#include "support/BeyannameDosyasi.h"

#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace testing {

int adresEkle(db::Connection& c, const QString& adi, const QString& vergiNo) {
    c.execute(QStringLiteral("INSERT INTO ADRES (ADI, VERGINO, ADRESSAHIBICINSI, IPTAL) VALUES (:A, :V, 0, 0)"),
              {adi, vergiNo});
    // last_insert_rowid() belongs to the connection, so it is read on c right after the insert,
    // before any other insert.
    QSqlQuery q = c.run(QStringLiteral("SELECT last_insert_rowid()"), {});
    q.next();
    return q.value(0).toInt();
}

int dosyaEkle(db::Connection& c, const DosyaOrnegi& d) {
    // KALEMSAYISI is stored as the number of item numbers given; the other columns without a
    // placeholder get fixed values.
    c.execute(
        QStringLiteral(
            "INSERT INTO DOSYALAR (DOSYAYIL, DOSYANO, TESCILNO, TESCILTARIHI, BEYANTURU, REJIMKODU, "
            "GONDERILENGUMRUKKODU, ANTREPOKODU, KAPADEDI, KALEMSAYISI, GONDERICIADRESID, ALICIADRESID, "
            "CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTAGIRLIK, NETAGIRLIK, FATURATUTARI, "
            "FATURADK, ESYANINBULUNDUGUYER) VALUES (:Y, :N, :T, :TT, :BT, :R, '330100', :A, 42, :KS, "
            ":G, :AL, '3', '33 ABC 123', 1234.56, 1100.25, 5000.75, 'USD', 'MERSİN LİMANI')"),
        {d.dosyaYil, d.dosyaNo, d.tescilNo, d.tescilTarihi, d.beyanTuru, d.rejimKodu, d.antrepoKodu,
         int(d.kalemSiraNolari.size()), d.gondericiAdresId, d.aliciAdresId});
    QSqlQuery idq = c.run(QStringLiteral("SELECT last_insert_rowid()"), {});
    idq.next();
    const int dosyaId = idq.value(0).toInt();
    // The activity report row is written only when a carrier id is set; a null QVariant writes
    // none.
    if (!d.tasiyiciAdresId.isNull())
        c.execute(QStringLiteral("INSERT INTO FAALIYETRAPOREK (DOSYAID, TASIYICIFIRMAID) VALUES (:D, :T)"),
                  {dosyaId, d.tasiyiciAdresId});
    for (int n : d.kalemSiraNolari) {
        c.execute(QStringLiteral(
                      "INSERT INTO KALEMLER (DOSYAID, KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, KAPADEDI, "
                      "KAPKONTEYNERMARKASI, KAPKONTEYNERNUMARASI, BRUTAGIRLIK, NETAGIRLIK, MIKTAR31, "
                      "OLCUBIRIMI31) VALUES (:D, :S, :G, :TT, 'PK', :K, :M, :KN, :B, :NE, :MI, 'KGM')"),
                  {dosyaId, n, QStringLiteral("84713000000%1").arg(n),
                   QStringLiteral("DİZÜSTÜ BİLGİSAYAR %1").arg(n), 10 * n, QStringLiteral("MARKA%1").arg(n),
                   QStringLiteral("KONT%1").arg(n), 100.5 * n, 90.25 * n, 3.0 * n});
        QSqlQuery k = c.run(QStringLiteral("SELECT last_insert_rowid()"), {});
        k.next();
        const int kalemId = k.value(0).toInt();
        // Openings are numbered from 1 to acmaSayisi for each item and point at that item's new
        // id; a count of 0 writes none.
        for (int a = 1; a <= d.acmaSayisi; ++a)
            c.execute(QStringLiteral(
                          "INSERT INTO TCGBACMA (KALEMID, ACILACAKBEYANNAMENUMARASI, ACILACAKKALEMSIRANO, "
                          "ACMAMIKTARI, BILGININTANIMI) VALUES (:K, :A, :S, :M, :B)"),
                      {kalemId, QStringLiteral("ACILAN-%1-%2").arg(n).arg(a), a, 1.5 * a,
                       QStringLiteral("AÇMA %1").arg(a)});
    }
    for (int o = 1; o <= d.ozetBeyanSayisi; ++o)
        c.execute(
            QStringLiteral(
                "INSERT INTO OZETBEYAN (DOSYAID, OZETBEYANNO, OZETBEYANTARIHI) VALUES (:D, :N, :T)"),
            {dosyaId, QStringLiteral("OB-%1").arg(o), QDateTime(QDate(2024, 3, 1).addDays(o), QTime(0, 0))});
    for (int t = 1; t <= d.teminatSayisi; ++t)
        c.execute(QStringLiteral("INSERT INTO TEMINAT (DOSYAID, TEMINATTURUKODU, TOPLAMTEMINATTUTARI) "
                                 "VALUES (:D, 'NK', :T)"),
                  {dosyaId, 1000.0 * t});
    return dosyaId;
}

QVariantList satirlar(db::Connection& c, const QString& sql) {
    QVariantList out;
    QSqlQuery q = c.run(sql, {});
    while (q.next()) {
        QStringList alanlar;
        for (int i = 0; i < q.record().count(); ++i)
            alanlar << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << alanlar.join(u'|');
    }
    return out;
}

int say(db::Connection& c, const QString& sql) {
    QSqlQuery q = c.run(sql, {});
    // -1 means the statement returned no row, which a count of 0 never gives.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace testing
