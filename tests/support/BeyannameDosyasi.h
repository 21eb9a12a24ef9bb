#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

namespace testing {

// A declaration file of the customs product for a test. Item values derive from the line
// number n: GTIP "84713000000n", packages 10*n, gross 100.5*n, net 90.25*n, quantity 3*n.
// Summary declaration k is "OB-k" of 1 March 2024 + k days; guarantee k is "NK", 1000*k.
// Opening k of item n opens "ACILAN-n-k", line k, 1.5*k.
struct DosyaOrnegi {
    QString tescilNo{};
    QDateTime tescilTarihi = QDateTime(QDate(2024, 3, 5), QTime(10, 15));
    QString rejimKodu = QStringLiteral("7100");
    QString beyanTuru = QStringLiteral("AN");
    QString antrepoKodu = QStringLiteral("A001");
    QVariant aliciAdresId{};       // consignee; null: none
    QVariant gondericiAdresId{};   // consignor
    QVariant tasiyiciAdresId{};    // carrier of the activity report; null: no report
    QList<int> kalemSiraNolari{1}; // in the order stored
    int acmaSayisi = 0;            // openings per item
    int ozetBeyanSayisi = 0;
    int teminatSayisi = 0;
    int dosyaYil = 2024;
    int dosyaNo = 1;
};

int adresEkle(db::Connection& c, const QString& adi, const QString& vergiNo = QStringLiteral("1234567890"));
int dosyaEkle(db::Connection& c, const DosyaOrnegi& d);

// Every row of the statement, its columns joined by "|", NULL written as NULL.
QVariantList satirlar(db::Connection& c, const QString& sql);
// The first column of the first row as a number.
int say(db::Connection& c, const QString& sql);

} // namespace testing
