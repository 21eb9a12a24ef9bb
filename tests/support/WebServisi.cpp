/*
 * Runs a declaration service inside the test process and fills its own customs SQLite database in
 * a temporary folder. The constructor creates the customs tables and basic rows before the server
 * is built, so the server starts on a file that is already filled. Tests then add declarations
 * through gumruk() with gumrukBeyannamesiEkle. That helper writes a consignee, a file, its items
 * with one opening each, summaries and guarantees, and reads each new key back with MAX before
 * using it as a foreign key. beyannameYaniti builds a fixed answer through the acquisition
 * contract, and sertifikaYap makes a certificate with openssl.
 */
#include "support/WebServisi.h"

#include "acquisition/ITarvoWS1.h"
#include "fixture/CustomsTables.h"
#include "platform/soap/Envelope.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>

namespace testing {

// Only the credentials are set here; the constructor always overwrites veritabani with a path in
// its own folder.
tarvows::Ayarlar WebServisi::varsayilan() {
    tarvows::Ayarlar a;
    a.kullanici = QStringLiteral("u");
    a.sifre = QStringLiteral("p");
    return a;
}

// The settings are taken by value so the database path can be set on this copy before the server
// is built from it.
WebServisi::WebServisi(tarvows::Ayarlar ayarlar) {
    if (!m_dir.isValid()) qFatal("no temporary folder");
    // This must come before the Sunucu is constructed, because the server receives the settings at
    // construction.
    ayarlar.veritabani = m_dir.filePath(QStringLiteral("gumruk.db"));
    m_gumruk.openSqliteFile(ayarlar.veritabani, true);
    fixture::createCustomsTables(m_gumruk);
    fixture::seedBasics(m_gumruk);
    m_sunucu = std::make_unique<tarvows::Sunucu>(ayarlar);
    QString hata;
    // Port 0 asks the system for a free port; if the start fails, qFatal ends the whole test run
    // with the server's reason.
    if (!m_sunucu->baslat(QHostAddress::LocalHost, 0, &hata)) qFatal("service: %s", qPrintable(hata));
}

// Each call inserts a new ADRES row with the same tax number, so calling it twice gives two
// consignees and two files.
void gumrukBeyannamesiEkle(db::Connection& c, const QString& tescilNo, int kalem, int ozet, int teminat,
                           const QVariant& kapAdedi) {
    c.execute(QStringLiteral("INSERT INTO ADRES (ADI, VERGINO) VALUES (:A, '1234567890')"),
              {QStringLiteral("Alıcı Tekstil A.Ş.")});
    // MAX(ADRESID) stands for the id just inserted; this relies on new ids being larger than
    // earlier ones.
    QSqlQuery q = c.run(QStringLiteral("SELECT MAX(ADRESID) FROM ADRES"), {});
    q.next();
    const int aliciId = q.value(0).toInt();
    c.execute(QStringLiteral(
                  "INSERT INTO DOSYALAR (DOSYAYIL, DOSYANO, TESCILNO, TESCILTARIHI, BEYANTURU, REJIMKODU, "
                  "GONDERILENGUMRUKKODU, ANTREPOKODU, KAPADEDI, KALEMSAYISI, ALICIADRESID, "
                  "CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTAGIRLIK, NETAGIRLIK) VALUES "
                  "(2025, 7, :T, :D, 'AN', '7100', '330100', 'C3301001', 12, :K, :A, '3', '34 ABC 123', "
                  "1500.25, 1400.5)"),
              {tescilNo, QDateTime(QDate(2025, 3, 14), QTime(10, 30)), kalem, aliciId});
    QSqlQuery d = c.run(QStringLiteral("SELECT MAX(DOSYAID) FROM DOSYALAR"), {});
    d.next();
    const int dosya = d.value(0).toInt();
    // Counting down inserts the items out of order: with kalem 2, item 2 is written before item 1.
    // Readers therefore have to order by KALEMSIRANO, not by insertion.
    for (int i = kalem; i >= 1; --i) {
        c.execute(QStringLiteral(
                      "INSERT INTO KALEMLER (DOSYAID, KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, KAPADEDI, "
                      "KAPKONTEYNERMARKASI, KAPKONTEYNERNUMARASI, BRUTAGIRLIK, NETAGIRLIK, MIKTAR31, "
                      "OLCUBIRIMI31) VALUES (:D, :S, :G, :T, 'CT', :K, :M, :N, :B, :E, :Q, 'C62')"),
                  {dosya, i, QStringLiteral("84713000000%1").arg(i),
                   QStringLiteral("Dizüstü bilgisayar %1").arg(i), kapAdedi,
                   QStringLiteral("MARKA %1").arg(i), QStringLiteral("KONT %1").arg(i), 100.5 * i, 90.25 * i,
                   10.0 * i});
        // The largest KALEMID is the item just written, and its opening row is tied to it.
        QSqlQuery k = c.run(QStringLiteral("SELECT MAX(KALEMID) FROM KALEMLER"), {});
        k.next();
        c.execute(
            QStringLiteral("INSERT INTO TCGBACMA (KALEMID, ACILACAKBEYANNAMENUMARASI, ACILACAKKALEMSIRANO, "
                           "ACMAMIKTARI, BILGININTANIMI) VALUES (:K, :B, :S, :M, :A)"),
            {k.value(0), QStringLiteral("24330100AN00000%1").arg(i), i, 5.0 * i,
             QStringLiteral("açma %1").arg(i)});
    }
    // Summary j is dated day j of the month at 08:00, so summaries 1 and 2 fall on days 1 and 2.
    for (int j = 1; j <= ozet; ++j)
        c.execute(
            QStringLiteral(
                "INSERT INTO OZETBEYAN (DOSYAID, OZETBEYANNO, OZETBEYANTARIHI) VALUES (:D, :N, :T)"),
            {dosya, QStringLiteral("25330100OB00000%1").arg(j), QDateTime(QDate(2025, 3, j), QTime(8, 0))});
    // Odd j gives "NK" and even j gives "BM", with amounts 1000, 2000 and so on.
    for (int j = 1; j <= teminat; ++j)
        c.execute(QStringLiteral("INSERT INTO TEMINAT (DOSYAID, TEMINATTURUKODU, TOPLAMTEMINATTUTARI) VALUES "
                                 "(:D, :T, :M)"),
                  {dosya, j % 2 ? QStringLiteral("NK") : QStringLiteral("BM"), 1000.0 * j});
}

// The count fields are set next to their arrays (Kalem_count 1, Teminat_count 1) to match the one
// item and the one guarantee.
QByteArray beyannameYaniti(const QVariant& tescilNo) {
    soap::Value kalemler = soap::Value::array();
    kalemler.append(soap::Value::structure()
                        .set(QStringLiteral("Kalem_Sira_No"), 1)
                        .set(QStringLiteral("Gtip"), QStringLiteral("8471300000"))
                        .set(QStringLiteral("Adedi"), 10.0)
                        .set(QStringLiteral("TCGBAcmaKapatma_count"), 0));
    soap::Value teminatlar = soap::Value::array();
    teminatlar.append(soap::Value::structure()
                          .set(QStringLiteral("TeminatTuru"), QStringLiteral("NK"))
                          .set(QStringLiteral("ToplamTeminatTutari"), 1000.0));
    soap::Value b = soap::Value::structure();
    // A null tescilNo leaves the TescilNo key out, which produces an answer without a registration
    // number.
    if (!tescilNo.isNull()) b.set(QStringLiteral("TescilNo"), tescilNo.toString());
    b.set(QStringLiteral("TescilTarihi"), QDate(2025, 3, 14))
        .set(QStringLiteral("RejimKodu"), QStringLiteral("4071"))
        .set(QStringLiteral("BeyanTuru"), QStringLiteral("IM"))
        .set(QStringLiteral("Kalem_count"), 1)
        .set(QStringLiteral("Kalemler"), kalemler)
        .set(QStringLiteral("Teminat_count"), 1)
        .set(QStringLiteral("Teminatlar"), teminatlar);
    // The answer is encoded through the same contract as the acquisition side, as the response of
    // GetBeyannameWithTescilNo with HataKodu "00".
    const soap::Contract& c = acquisition::ITarvoWSSozlesmesi();
    return soap::writeResponse(c, *c.operation(QStringLiteral("GetBeyannameWithTescilNo")),
                               soap::Value::structure()
                                   .set(QStringLiteral("Beyanname"), b)
                                   .set(QStringLiteral("HataKodu"), QStringLiteral("00")),
                               soap::Encoding::Inline);
}

// When openssl is not on PATH, it returns false before either output is written.
bool sertifikaYap(const QString& dir, QString* sertifika, QString* anahtar) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) return false;
    *sertifika = dir + QStringLiteral("/sertifika.pem");
    *anahtar = dir + QStringLiteral("/anahtar.pem");
    QProcess p;
    p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                      QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                      *anahtar, QStringLiteral("-out"), *sertifika, QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                      QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Success needs the process to finish within 60 seconds, exit with 0, and leave the
    // certificate file on disk.
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFileInfo::exists(*sertifika);
}

} // namespace testing
