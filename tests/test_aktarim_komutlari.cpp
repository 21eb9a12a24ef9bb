// --import and --fetch run as processes, the way a scheduled job runs them.
#include "support/BeyannameDosyasi.h"
#include "support/Program.h"
#include "support/TestSupport.h"
#include "support/WebServisi.h"

#include "platform/db/Connection.h"
#include "startup/Kripto.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <tuple>

using testing::satirlar;
using testing::say;

namespace {

// Builds a 2024 timestamp on the given day of March at the given hour, 10:00 by default; init uses
// it to place each declaration inside or outside an import range.
QDateTime mart(int gun, int saat = 10) {
    return QDateTime(QDate(2024, 3, gun), QTime(saat, 0));
}

// Starts every run at once and waits for all of them.
QList<testing::Sonuc> hepBirden(const testing::Ortam& o, const QList<QStringList>& argumanlar) {
    // Every process is configured before any starts, so the starting loop below does nothing but
    // start them and the runs overlap as much as possible.
    std::vector<std::unique_ptr<QProcess>> surecler;
    for (int i = 0; i < argumanlar.size(); ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(o.ortam());
        p->setWorkingDirectory(o.yol(QString()));
        surecler.push_back(std::move(p));
    }
    // Starting is kept apart from waiting: a combined loop would run the processes one after
    // another.
    for (size_t i = 0; i < surecler.size(); ++i)
        surecler[i]->start(testing::program(), argumanlar[int(i)]);
    QList<testing::Sonuc> out;
    // Each process is awaited in turn. Later ones have usually finished by then, and their output
    // stays buffered until it is read here.
    for (auto& p : surecler) {
        testing::Sonuc s;
        // a guard against a hang, not a measure
        if (p->waitForFinished(120000) && p->exitStatus() == QProcess::NormalExit)
            s.kod = p->exitCode();
        else
            p->kill();
        // Output is read even from a killed or crashed run, so a failing check can still show what
        // it printed.
        s.cikti = QString::fromUtf8(p->readAllStandardOutput());
        s.hata = QString::fromUtf8(p->readAllStandardError());
        out << s;
    }
    return out;
}

} // namespace

// Each test runs the program as a separate process against a fresh prepared database. It then
// checks the exit code, the standard output lines, the messages on standard error, and the rows
// left in the database through its own connection.
class AktarimKomutlariTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // A second connection to the same file, used to set up fixtures and to read back what the
    // child processes wrote.
    std::unique_ptr<db::Connection> m_c;
    // Path of the configuration file from TempDb::writeConfig; every run receives it through
    // --config.
    QString m_ini;

    db::Connection& c() { return *m_c; }

    // Command line order is --config, the file, the command's own arguments, then user and
    // password last.
    testing::Sonuc calistir(const QStringList& args, const QString& kullanici = QStringLiteral("ADMIN"),
                            const QString& sifre = QStringLiteral("parola")) {
        testing::Ortam o;
        return o.calistir(QStringList{QStringLiteral("--config"), m_ini} + args +
                          QStringList{kullanici, sifre});
    }

private slots:
    // Runs before every test, so each test starts from a new database with the same seven
    // declarations.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_c = std::make_unique<db::Connection>();
        m_c->openSqliteFile(m_tmp->path());
        // ADMIN gets a password hash and the TARVOANTREPOYETKI right, which the runs below log in
        // with.
        c().execute(
            QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = 1 WHERE LOGONADI = 'ADMIN'"),
            {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true)});
        // T0 was taken over before; T4 (7171) and the one without number are never listed
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 4, 'T0')"));
        // T0 already has its register row (file 4 of 2024), so imports print it as processed, and
        // new file numbers continue from 5.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T0"), .tescilTarihi = mart(2)});
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"),
                                 .tescilTarihi = mart(3),
                                 .kalemSiraNolari = {1, 2},
                                 .ozetBeyanSayisi = 2,
                                 .teminatSayisi = 1});
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T2"),
                                 .tescilTarihi = mart(4),
                                 .rejimKodu = QStringLiteral("4071"),
                                 .beyanTuru = QStringLiteral("IM")});
        // T3 is at 23:00 on the last day of the main import range, so it is listed only if the end
        // date covers the whole day.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T3"),
                                 .tescilTarihi = mart(10, 23),
                                 .rejimKodu = QStringLiteral("1710"),
                                 .beyanTuru = QStringLiteral("EX")});
        // Same day as T2 but with regime 7171; imports never list it.
        testing::dosyaEkle(
            c(),
            {.tescilNo = QStringLiteral("T4"), .tescilTarihi = mart(5), .rejimKodu = QStringLiteral("7171")});
        // A file with no registration number, which imports never list.
        testing::dosyaEkle(c(), {.tescilNo = QString(), .tescilTarihi = mart(5)});
        // Midnight of the day after the range: the first moment outside it, so the import leaves
        // it out.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("SONRA"), .tescilTarihi = mart(11, 0)});
        m_ini = m_tmp->writeConfig();
    }
    void cleanup() {
        m_c.reset();
        m_tmp.reset();
    }

    // One line per listed declaration; a second run adds nothing and still ends with 0.
    void importTakesOverTheNewOnesOnce() {
        // The range covers T0 through T3 and leaves out T4, the unnumbered file and SONRA.
        const QStringList args{QStringLiteral("--import"), QStringLiteral("2024-03-01"),
                               QStringLiteral("2024-03-10")};
        const auto s = calistir(args);
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        // Numbers follow T0's file 4 in registration order: T1 gets 5, T2 gets 6 and T3 gets 7.
        QCOMPARE(s.cikti,
                 QStringLiteral("T0\tİşlenmiş\nT1\t2024/000005\nT2\t2024/000006\nT3\t2024/000007\n"));
        QVERIFY(testing::mesajlar(s.hata).isEmpty());
        // ANTBEYANNAMEID > 1 skips the T0 row inserted in init. GIRISCIKIS is 1 only for T2, the
        // 4071/IM declaration.
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT TESCILNO, DOSYAYIL, DOSYASIRA, GIRISCIKIS, KULLANICI "
                                   "FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID > 1 ORDER BY ANTBEYANNAMEID")),
                 (QVariantList{"T1|2024|5|0|1", "T2|2024|6|1|1", "T3|2024|7|0|1"}));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")), 4);

        // Re-running the same range must find all four already processed, add no rows (still 4),
        // and still exit with 0.
        const auto ikinci = calistir(args);
        QCOMPARE(ikinci.kod, 0);
        QCOMPARE(ikinci.cikti, QStringLiteral("T0\tİşlenmiş\nT1\tİşlenmiş\nT2\tİşlenmiş\nT3\tİşlenmiş\n"));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 4);

        // A regime filter that matches nothing on a day holding only SONRA prints nothing and
        // still exits with 0.
        const auto secili =
            calistir({QStringLiteral("--import"), QStringLiteral("2024-03-11"), QStringLiteral("2024-03-11"),
                      QStringLiteral("--regime"), QStringLiteral("XX71")});
        QCOMPARE(secili.kod, 0);
        QCOMPARE(secili.cikti, QString());
    }

    // A declaration that fails is told on its line, the others are stored, and the run ends
    // with 1; its regime and warehouse filters narrow the list.
    void importWithAFailure() {
        // The trigger aborts any summary declaration insert whose operation belongs to T1, so T1
        // fails partway through its write.
        c().execute(
            QStringLiteral("CREATE TRIGGER ariza BEFORE INSERT ON ANT_OZETBEYAN WHEN (SELECT b.TESCILNO FROM "
                           "ANT_HAREKET h JOIN ANT_BEYANNAME b ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID "
                           "WHERE h.ANTHAREKETID = NEW.ANTHAREKETID) = 'T1' "
                           "BEGIN SELECT RAISE(ABORT, 'özet beyan yazılamadı'); END"));
        // With these filters only T0 and T1 are listed, so the failure of T1 is the only thing
        // tested.
        const auto s =
            calistir({QStringLiteral("--import"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-10"),
                      QStringLiteral("--regime"), QStringLiteral("71XX"), QStringLiteral("--warehouse"),
                      QStringLiteral("A001")});
        QCOMPARE(s.kod, 1);
        const QStringList satir = s.cikti.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(satir.size(), 2);
        QCOMPARE(satir.at(0), QStringLiteral("T0\tİşlenmiş"));
        QVERIFY2(satir.at(1).startsWith(QStringLiteral("T1\t")) &&
                     satir.at(1).contains(QStringLiteral("özet beyan yazılamadı")),
                 qPrintable(satir.at(1)));
        // Only T0's row remains and there are no operations, so nothing of T1 stays once its write
        // is aborted.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 0);
    }

    // A number too large for numeric(18,2) in the customs database fails its declaration with
    // the reason on its line; the others are stored and the run ends with 1. Nothing of the
    // failed ones, and no infinity, reaches the register.
    void importRefusesNumbersOutOfRange() {
        // 1e20 is too large for the register's numeric(18,2) gross weight.
        c().execute(QStringLiteral("UPDATE DOSYALAR SET BRUTAGIRLIK = 1e20 WHERE TESCILNO = 'T1'"));
        // 9e999 is beyond double range, so SQLite stores it as infinity. That is the "invalid
        // number" case, as opposed to the "too large" case of T1.
        c().execute(QStringLiteral("UPDATE KALEMLER SET NETAGIRLIK = 9e999 WHERE DOSYAID = "
                                   "(SELECT DOSYAID FROM DOSYALAR WHERE TESCILNO = 'T3')"));
        const auto s = calistir(
            {QStringLiteral("--import"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-10")});
        QCOMPARE(s.kod, 1);
        const QStringList satir = s.cikti.split(u'\n', Qt::SkipEmptyParts);
        // Four lines, one per listed declaration: both failures and both successes are reported.
        QCOMPARE(satir.size(), 4);
        QCOMPARE(satir.at(0), QStringLiteral("T0\tİşlenmiş"));
        QVERIFY2(satir.at(1).startsWith(QStringLiteral("T1\tBRUTKG alanı için sayı çok büyük: 1e+20")),
                 qPrintable(satir.at(1)));
        // T2 gets 5, the number after T0's 4: the failed T1 does not use up a file number.
        QCOMPARE(satir.at(2), QStringLiteral("T2\t2024/000005"));
        QVERIFY2(satir.at(3).startsWith(QStringLiteral("T3\tNETKG alanı için geçersiz sayı")), qPrintable(satir.at(3)));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME ORDER BY ANTBEYANNAMEID")),
                 (QVariantList{"T0", "T2"}));
        // One operation, T2's single item, is all that reaches ANT_HAREKET.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 1);
        // 1e16 is the first value numeric(18,2) cannot hold, and infinity also passes this test,
        // so neither table may contain such a value.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE ABS(BRUTKG) >= 1e16 OR "
                                         "ABS(NETKG) >= 1e16")),
                 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET WHERE ABS(BRUTKG) >= 1e16 OR "
                                         "ABS(NETKG) >= 1e16")),
                 0);
    }

    // Firm names longer than the 60 characters of older registers are taken over whole, by
    // --fetch and by --import, and printed whole: the carrier in the count report's signature
    // block, the consignee on the label.
    void longFirmNamesAreTakenOverAndPrintedWhole() {
        const QString alici =
            QStringLiteral("AKDENİZ ULUSLARARASI GIDA TARIM HAYVANCILIK SANAYİ VE DIŞ TİCARET ANONİM ŞİRKETİ.");
        const QString tasiyici =
            QStringLiteral("KUZEY ULUSLARARASI NAKLİYAT LOJİSTİK DEPOLAMA SANAYİ VE DIŞ TİCARET LTD. ŞİRKETİ.");
        // 81 characters each, longer than the 60-character limit the test names for older
        // registers.
        QCOMPARE(alici.size(), 81);
        QCOMPARE(tasiyici.size(), 81);
        const int aliciId = testing::adresEkle(c(), alici);
        const int tasiyiciId = testing::adresEkle(c(), tasiyici);
        // U1 (7100) and U2 (4071) share the consignee and the carrier, so each path, --fetch and
        // --import, writes both long names.
        for (const auto& [no, gun, rejim] : {std::tuple{"U1", 6, "7100"}, {"U2", 7, "4071"}})
            testing::dosyaEkle(c(), {.tescilNo = QString::fromLatin1(no),
                                     .tescilTarihi = mart(gun),
                                     .rejimKodu = QString::fromLatin1(rejim),
                                     .aliciAdresId = aliciId,
                                     .tasiyiciAdresId = tasiyiciId});

        // The fetch comes first, so the import that follows finds U1 already processed and only
        // numbers U2.
        const auto getir = calistir({QStringLiteral("--fetch"), QStringLiteral("U1"), QStringLiteral("--source"),
                                     QStringLiteral("0")});
        QVERIFY2(getir.kod == 0, qPrintable(getir.hata));
        QCOMPARE(getir.cikti, QStringLiteral("U1\t2024/000005\n"));
        const auto aktar =
            calistir({QStringLiteral("--import"), QStringLiteral("2024-03-06"), QStringLiteral("2024-03-07")});
        QVERIFY2(aktar.kod == 0, qPrintable(aktar.hata));
        QCOMPARE(aktar.cikti, QStringLiteral("U1\tİşlenmiş\nU2\t2024/000006\n"));
        // Both rows must keep the full 81-character names in FIRMA and TASIYICIFIRMA.
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO, FIRMA, TASIYICIFIRMA FROM ANT_BEYANNAME "
                                              "WHERE TESCILNO LIKE 'U%' ORDER BY TESCILNO")),
                 (QVariantList{QStringList{"U1", alici, tasiyici}.join(u'|'),
                               QStringList{"U2", alici, tasiyici}.join(u'|')}));

        // The PDF checks need pdftotext; without it the test is skipped after the database checks
        // have passed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        testing::Ortam o;
        // Count reports for both operations carry the carrier, and the label for 2024/000005 (U1)
        // carries the consignee.
        for (const auto& [tur, dosyaNo, ad] : {std::tuple{"count", "2024/000006", tasiyici},
                                               {"count", "2024/000005", tasiyici},
                                               {"label", "2024/000005", alici}}) {
            const QString pdf = o.yol(QStringLiteral("%1.pdf").arg(QLatin1String(tur)));
            const auto yaz = calistir({QStringLiteral("--print"), QString::fromLatin1(tur),
                                       QStringLiteral("--operation"), QString::fromLatin1(dosyaNo),
                                       QStringLiteral("--pdf"), pdf});
            QVERIFY2(yaz.kod == 0, qPrintable(yaz.hata));
            // in the order drawn; a long name wraps, so blanks and line ends count alike
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
            QVERIFY(p.waitForFinished());
            // simplified() turns the line breaks from wrapping into single spaces, so a wrapped
            // name still matches as one string.
            const QString metin = QString::fromUtf8(p.readAllStandardOutput()).simplified();
            QVERIFY2(metin.contains(ad), qPrintable(metin));
            // renderings to look at, on request
            const QString png = qEnvironmentVariable("TARVO_RAPOR_PNG_DIR");
            // A PNG of each page is written only when TARVO_RAPOR_PNG_DIR is set. The file name
            // ends with the last digit of the file number, so the two count reports do not
            // overwrite each other.
            if (!png.isEmpty())
                QProcess::execute(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                                   QStringLiteral("-singlefile"), pdf,
                                   QDir(png).filePath(QStringLiteral("uzun-firma-%1-%2")
                                                          .arg(QLatin1String(tur), QString::fromLatin1(dosyaNo).right(1)))});
        }
    }

    void fetchMakesOneNewOperation() {
        // Source 0 reads the local customs tables; T2 gets file 5 after T0's 4.
        const auto s = calistir({QStringLiteral("--fetch"), QStringLiteral("T2"), QStringLiteral("--source"),
                                 QStringLiteral("0")});
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        QCOMPARE(s.cikti, QStringLiteral("T2\t2024/000005\n"));
        // Direction 1 comes from the 4071/IM regime. DEVIR and SAYIMTUTANAKKG start at 0, and
        // KAYITZAMANI must be filled.
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT DOSYAYIL, DOSYASIRA, GIRISCIKIS, REJIMKODU, BEYANTURU, KULLANICI, "
                                   "DEVIR, SAYIMTUTANAKKG, KAYITZAMANI IS NOT NULL FROM ANT_BEYANNAME "
                                   "WHERE TESCILNO = 'T2'")),
                 QVariantList{"2024|5|1|4071|IM|1|0|0|1"});
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 1);

        // Without --source the preferred source is used, and the declaration already in the
        // register is refused with exit 1.
        const auto ikinci = calistir({QStringLiteral("--fetch"), QStringLiteral("T2")});
        QCOMPARE(ikinci.kod, 1);
        QVERIFY(ikinci.cikti.isEmpty());
        QCOMPARE(testing::mesajlar(ikinci.hata),
                 QStringList{
                     QStringLiteral("HATA: Kaydedilmek istenen antrepo işleme ait T2 tescil nolu beyanname "
                                    "daha önceden  sayım tutanak numarası ile kaydedilmiştir! Yeniden "
                                    "kayıt yapılamaz.")});
        // Two rows, T0 and T2: the refused second fetch writes nothing.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 2);
    }

    // Everything that ends the command without writing: exit code and the one message.
    void refused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("mesaj");
        // The argument list shared by the rows that only vary the password or the regime filter.
        const QStringList ice{"--import", "2024-03-01", "2024-03-10"};
        // Exit codes are 5 for a wrong password, 2 for malformed or inconsistent arguments, and 1
        // for a valid request that cannot be served.
        QTest::newRow("wrong password") << ice << "yanlis" << 5 << "HATA: Hatalı şifre girişi!";
        QTest::newRow("date form")
            << QStringList{"--import", "01.03.2024", "2024-03-10"} << "parola" << 2
            << "HATA: --import tarihleri YYYY-AA-GG biçiminde yazılır: 01.03.2024 2024-03-10";
        QTest::newRow("dates reversed")
            << QStringList{"--import", "2024-03-10", "2024-03-01"} << "parola" << 2
            << "HATA: --import başlangıç tarihi bitiş tarihinden sonra olamaz.";
        QTest::newRow("regime") << ice + QStringList{"--regime", "7100"} << "parola" << 2
                                << "HATA: --regime 71XX, XX71 ya da 71XX+XX71 olur: 7100";
        QTest::newRow("source") << QStringList{"--fetch", "T1", "--source", "5"} << "parola" << 2
                                << "HATA: --source 0 ile 4 arasında bir sayıdır: 5";
        QTest::newRow("unknown number")
            << QStringList{"--fetch", "YOK", "--source", "0"} << "parola" << 1
            << "HATA: YOK tescil numaralı beyanname yerel veritabanında bulunamadı.";
        // Source 2 is named here but not enabled in the prepared constants.
        QTest::newRow("service off") << QStringList{"--fetch", "T1", "--source", "2"} << "parola" << 1
                                     << "HATA: WS2 veri kaynağı etkin değil.";
        // The only row without --source, so only it reaches the preferred source of 7 that refused
        // sets.
        QTest::newRow("preferred source invalid")
            << QStringList{"--fetch", "T1"} << "parola" << 1
            << "HATA: Standart veri kaynağı (7) geçersiz; --source ile bir kaynak seçiniz.";
    }
    void refused() {
        QFETCH(QStringList, args);
        QFETCH(QString, sifre);
        QFETCH(int, kod);
        QFETCH(QString, mesaj);
        // An out-of-range preferred source is set for every row; rows with --source must not be
        // affected by it.
        c().execute(QStringLiteral("UPDATE ANT_SABITLER SET STANDARTVERIKAYNAK = 7"));
        const auto s = calistir(args, QStringLiteral("ADMIN"), sifre);
        QCOMPARE(s.kod, kod);
        QCOMPARE(testing::mesajlar(s.hata), QStringList{mesaj});
        QVERIFY(s.cikti.isEmpty());
        // Only T0's row is left, so no refused command wrote a register row.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
    }

    // A web source that cannot be reached: its message, nothing written, exit 1.
    void fetchFromAnUnreachableService() {
        // Service 1 is enabled at a local port with no server behind it, and it is the preferred
        // source, so --fetch without --source tries it.
        c().execute(QStringLiteral("UPDATE ANT_SABITLER SET STANDARTVERIKAYNAK = 1, EXTSERVIS1AKTIF = 1, "
                                   "EXTSERVIS1ADI = 'Merkez', EXTSERVIS1ADRES = 'http://127.0.0.1:9', "
                                   "EXTSERVIS1KULLANICI = 'u', EXTSERVIS1SIFRE = 'p'"));
        const auto s = calistir({QStringLiteral("--fetch"), QStringLiteral("T1")});
        QCOMPARE(s.kod, 1);
        const QStringList m = testing::mesajlar(s.hata);
        QCOMPARE(m.size(), 1);
        // The one message must be an error, but not the generic "Beyanname getirilemedi" one. The
        // specific reason for failing to reach the service is expected instead.
        QVERIFY2(m.first().startsWith(QStringLiteral("HATA: ")) &&
                     !m.first().startsWith(QStringLiteral("HATA: Beyanname getirilemedi")),
                 qPrintable(m.first()));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
    }

    // --fetch from web source N: a new operation filed under the declaration's registration
    // year, its direction from the regime. The service's error code, or no answer within the
    // settings' WebZamanAsimi, ends with 1 and writes nothing.
    void fetchFromAWebSource_data() {
        QTest::addColumn<QString>("tescilNo");
        // With sessiz set, the service takes the request and never answers, which exercises the
        // timeout.
        QTest::addColumn<bool>("sessiz");        // the service takes the request and never answers
        QTest::addColumn<QByteArray>("ayarEki"); // added to the settings file
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("cikti");
        QTest::addColumn<QString>("mesaj"); // %1: the service's base address
        // With yanit set, that fixed answer replaces what the service would build from its own
        // database, so malformed or mismatched answers can be tested.
        QTest::addColumn<QByteArray>("yanit"); // the service's answer whatever is asked; empty: its own
        const QString n = QStringLiteral("25330100AN000123");
        QTest::newRow("declaration") << n << false << QByteArray() << 0 << n + "\t2025/000001\n"
                                     << QString() << QByteArray();
        // The service's own error code and text appear as the message, with exit 1.
        QTest::newRow("code 01") << "YOK" << false << QByteArray() << 1 << QString()
                                 << "01 - YOK tescil numaralı beyanname bulunamadı." << QByteArray();
        // WebZamanAsimi=1 limits the wait to one second, and the message names the service's
        // address through %1.
        QTest::newRow("never answers")
            << n << true << QByteArray("WebZamanAsimi=1\n") << 1 << QString()
            << "HATA: Web servisi 1 saniye içinde yanıt vermedi (%1/soap/ITarvoWS)." << QByteArray();
        QTest::newRow("answer without a number")
            << n << false << QByteArray() << 1 << QString()
            << "HATA: Web servisinin yanıtında tescil numarası yok; beyanname alınmadı."
            << testing::beyannameYaniti(QString());
        QTest::newRow("answer for another declaration")
            << n << false << QByteArray() << 1 << QString()
            << "HATA: Web servisi istenen " + n +
                   " yerine 25330100AN000999 tescil numaralı beyannameyi gönderdi; beyanname alınmadı."
            << testing::beyannameYaniti(QStringLiteral("25330100AN000999"));
    }
    // Each row uses a new service with its own database, holding one declaration with two items,
    // one summary declaration and one guarantee.
    void fetchFromAWebSource() {
        QFETCH(QString, tescilNo);
        QFETCH(bool, sessiz);
        QFETCH(QByteArray, ayarEki);
        QFETCH(int, kod);
        QFETCH(QString, cikti);
        QFETCH(QString, mesaj);
        QFETCH(QByteArray, yanit);
        tarvows::Ayarlar ayar = testing::WebServisi::varsayilan();
        ayar.sessiz = sessiz;
        ayar.sabitYanit = yanit;
        testing::WebServisi servis(ayar);
        testing::gumrukBeyannamesiEkle(servis.gumruk(), QStringLiteral("25330100AN000123"), 2, 1, 1);
        // 4071/IM makes the fetched operation direction 1.
        servis.gumruk().execute(QStringLiteral("UPDATE DOSYALAR SET REJIMKODU = '4071', BEYANTURU = 'IM'"));
        // the preferred service 1 cannot be reached: --source 3 is the one asked
        c().execute(
            QStringLiteral("UPDATE ANT_SABITLER SET STANDARTVERIKAYNAK = 1, EXTSERVIS1AKTIF = 1, "
                           "EXTSERVIS1ADRES = 'http://127.0.0.1:9', EXTSERVIS3AKTIF = 1, "
                           "EXTSERVIS3ADI = 'Merkez', EXTSERVIS3ADRES = :A, EXTSERVIS3KULLANICI = 'u', "
                           "EXTSERVIS3SIFRE = 'p'"),
            {servis.adres()});
        // The extra setting is appended after the [Baglanti] lines, so it lands in that section.
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::Append));
        ini.write(ayarEki);
        ini.close();

        // --source 3 bypasses the unreachable preferred service 1.
        const auto s =
            calistir({QStringLiteral("--fetch"), tescilNo, QStringLiteral("--source"), QStringLiteral("3")});
        QVERIFY2(s.kod == kod, qPrintable(s.hata));
        QCOMPARE(s.cikti, cikti);
        QCOMPARE(testing::mesajlar(s.hata),
                 mesaj.isEmpty() ? QStringList()
                                 : QStringList{QString(mesaj).replace(QStringLiteral("%1"), servis.adres())});
        // Every row, the timeout included, must have made exactly one request to the service.
        QCOMPARE(servis.istekler().size(), 1);
        // On failure only T0's row remains and there are no operations.
        if (kod != 0) {
            QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
            QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 0);
            return;
        }
        // The file is filed under 2025, the declaration's registration year, as file 1, since 2025
        // has no earlier files. The consignee's name comes from the service's ADRES row.
        QCOMPARE(
            satirlar(c(), QStringLiteral("SELECT DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, TESCILTARIHI, "
                                         "REJIMKODU, BEYANTURU, FIRMA, KULLANICI FROM ANT_BEYANNAME "
                                         "WHERE TESCILNO <> 'T0'")),
            QVariantList{"2025|1|1|25330100AN000123|2025-03-14 00:00:00|4071|IM|Alıcı Tekstil A.Ş.|1"});
        // Two operations and two openings match the declaration's two items.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 2);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_ACMA")), 2);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")), 2);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT")), 1);
    }

    // Four workstations at once over the same declarations: each is stored once, under a
    // number of its own, and every run ends well; of four fetches of one number one stores it.
    void fourAtOnce() {
        // E01 to E12 fall on the 6th, i minutes apart, each with three items. They are the only
        // declarations on that day.
        for (int i = 1; i <= 12; ++i)
            testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')),
                                     .tescilTarihi = mart(6).addSecs(i * 60),
                                     .kalemSiraNolari = {1, 2, 3}});
        testing::Ortam o;
        // The password comes through TARVO_SIFRE, so the argument lists end with the user alone.
        o.ortamaEkle(QStringLiteral("TARVO_SIFRE"), QStringLiteral("parola"));
        const QStringList ice{QStringLiteral("--config"),   m_ini,
                              QStringLiteral("--import"),   QStringLiteral("2024-03-06"),
                              QStringLiteral("2024-03-06"), QStringLiteral("ADMIN")};
        const QStringList getir{QStringLiteral("--config"), m_ini,
                                QStringLiteral("--fetch"),  QStringLiteral("T1"),
                                QStringLiteral("--source"), QStringLiteral("0"),
                                QStringLiteral("ADMIN")};
        // The first four results are the imports and the last four are fetches of T1, all started
        // together.
        const auto sonuclar = hepBirden(o, {ice, ice, ice, ice, getir, getir, getir, getir});

        // Every file number printed for a declaration is collected across the four import runs.
        QMap<QString, QStringList> numaralar; // declaration -> file numbers printed
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(sonuclar[i].kod == 0, qPrintable(sonuclar[i].hata));
            const QStringList satir = sonuclar[i].cikti.split(u'\n', Qt::SkipEmptyParts);
            // Each import lists all 12 declarations, either with a new number or as processed.
            QCOMPARE(satir.size(), 12);
            for (const QString& s : satir)
                if (!s.endsWith(QStringLiteral("İşlenmiş")))
                    numaralar[s.section(u'\t', 0, 0)] << s.section(u'\t', 1);
        }
        // Each of the 12 declarations was numbered by exactly one run.
        QCOMPARE(numaralar.size(), 12);
        for (const QStringList& n : numaralar)
            QCOMPARE(n.size(), 1);
        int getirilen = 0;
        for (int i = 4; i < 8; ++i) {
            if (sonuclar[i].kod == 0) {
                ++getirilen;
                // The winning fetch must print the number stored for T1, zero-padded to six
                // digits: 13, for example, prints as 2024/000013.
                const QString t1 = satirlar(c(), QStringLiteral("SELECT DOSYASIRA FROM ANT_BEYANNAME "
                                                                "WHERE TESCILNO = 'T1'"))
                                       .value(0)
                                       .toString();
                QCOMPARE(sonuclar[i].cikti,
                         QStringLiteral("T1\t2024/%1\n").arg(t1.toInt(), 6, 10, QLatin1Char('0')));
            } else {
                // The losing fetches end with 1 and a message naming T1.
                QCOMPARE(sonuclar[i].kod, 1);
                QVERIFY2(
                    testing::mesajlar(sonuclar[i].hata).value(0).contains(QStringLiteral("T1 tescil nolu")),
                    qPrintable(sonuclar[i].hata));
            }
        }
        QCOMPARE(getirilen, 1);
        // 14 rows are T0, the twelve E declarations and T1, all with different registration
        // numbers.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 14);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(DISTINCT TESCILNO) FROM ANT_BEYANNAME")), 14);
        // File numbers 4 to 17 are all distinct, so no two concurrent runs got the same number.
        QCOMPARE(say(c(), QStringLiteral(
                              "SELECT COUNT(DISTINCT DOSYASIRA) FROM ANT_BEYANNAME WHERE DOSYAYIL = 2024")),
                 14);
        // 17 is T0's 4 plus the 13 new files, with no gaps.
        QCOMPARE(say(c(), QStringLiteral("SELECT MAX(DOSYASIRA) FROM ANT_BEYANNAME")), 17);
        // 36 operations come from the twelve three-item E files, and 2 come from T1's two items.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 12 * 3 + 2);
    }
};

// Sets up the Turkish locale, the time zone and an offscreen display before QApplication is
// created, then runs the test slots.
TARVO_TEST_MAIN(AktarimKomutlariTest)
#include "test_aktarim_komutlari.moc"
