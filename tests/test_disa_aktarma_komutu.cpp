// --export run as a process, the way a scheduled job runs it: the file read back, and the
// runs that must leave no file.
#include "support/ExportReaders.h"
#include "support/Program.h"
#include "support/TestSupport.h"

#include "operations/ListeSorgusu.h"
#include "platform/db/Connection.h"
#include "reports/StokDurumu.h"
#include "startup/Kripto.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Every fixture date falls in 2024 at 10:00, so the --from, --to and --as-of days in the data rows
// compare against whole days. For example, gun(3, 20) is 2024-03-20 10:00.
QDateTime gun(int ay, int gun) {
    return QDateTime(QDate(2024, ay, gun), QTime(10, 0));
}

// Keeps the column titles in their given order. The result is the exact header row the CSV must
// start with.
QStringList basliklar(const QList<ui::DbGridColumn>& kolonlar) {
    QStringList out;
    for (const auto& k : kolonlar)
        out << k.title;
    return out;
}

// The named columns of every row after the header.
QList<QStringList> kolonlari(const QList<QStringList>& csv, const QStringList& adlar) {
    // Row 0 is the header, so the loop starts at 1. An empty CSV gives an empty list.
    QList<QStringList> out;
    for (int r = 1; r < csv.size(); ++r) {
        QStringList satir;
        for (const QString& ad : adlar)
            satir << csv[r].value(csv[0].indexOf(ad), QStringLiteral("<yok>"));
        out << satir;
    }
    return out;
}

} // namespace

class DisaAktarmaKomutuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    QString m_ini;

    // Puts --config with this test's INI in front and the ADMIN user and password last. Callers
    // pass only the export arguments in between.
    testing::Sonuc calistir(const testing::Ortam& o, const QStringList& args) {
        return o.calistir(QStringList{QStringLiteral("--config"), m_ini} + args +
                          QStringList{QStringLiteral("ADMIN"), QStringLiteral("parola")});
    }

private slots:
    // An entry of March 5th with one item; exits of March 20th and April 10th open 0,10 and
    // 0,20 of it; an operation recorded in February.
    void init() {
        // init runs before each test function, so every run starts from a fresh temporary database
        // holding only the rows added below.
        m_tmp = std::make_unique<testing::TempDb>();
        db::Connection c;
        c.openSqliteFile(m_tmp->path());
        // Gives ADMIN the password hash and sets TARVOANTREPOYETKI to 1 before any process logs in
        // with the credentials calistir appends.
        c.execute(
            QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = 1 WHERE LOGONADI = 'ADMIN'"),
            {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true)});
        // yon 0 is shown as GİRİŞ and 1 as ÇIKIŞ in the expected list rows. The registration time
        // doubles as the record time. The value satirEkle returns is passed on as the operation's
        // id to kalem.
        const auto islem = [&](int sira, int yon, const char* no, const QDateTime& t) {
            return testing::satirEkle(c, QStringLiteral("ANT_BEYANNAME"),
                                      {{"DOSYAYIL", 2024},
                                       {"DOSYASIRA", sira},
                                       {"GIRISCIKIS", yon},
                                       {"TESCILNO", no},
                                       {"TESCILTARIHI", t},
                                       {"KAYITZAMANI", t},
                                       {"ANTREPOKODU", "C1"},
                                       {"FIRMA", "AKDENİZ GIDA"}});
        };
        // The trade name holds a semicolon and Turkish letters. It must come back from the CSV
        // unchanged, which checks both the field quoting and the encoding.
        const auto kalem = [&](int islemId, double miktar) {
            return testing::satirEkle(c, QStringLiteral("ANT_HAREKET"),
                                      {{"ANTBEYANNAMEID", islemId},
                                       {"KALEMSIRANO", 1},
                                       {"MIKTAR31", miktar},
                                       {"OLCUBIRIMI31", "KGM"},
                                       {"TICARITANIMI", "ÇİĞ KAHVE; 1. kalite"}});
        };
        // Each opening points at item 1 of declaration G1. This is how an exit draws down the
        // entry's stock.
        const auto acma = [&](int hareketId, double miktar) {
            testing::satirEkle(c, QStringLiteral("ANT_ACMA"),
                               {{"ANTHAREKETID", hareketId},
                                {"ACILACAKBEYANNAMENUMARASI", "G1"},
                                {"ACILACAKKALEMSIRANO", 1},
                                {"ACMAMIKTARI", miktar}});
        };
        // The entry G1 on March 5 carries 2400.25 KGM. Every stock figure below is derived from
        // this amount.
        kalem(islem(1, 0, "G1", gun(3, 5)), 2400.25);
        // The exit C1 on March 20 opens 0.1 of G1. Its item amount and its opening amount are the
        // same.
        acma(kalem(islem(2, 1, "C1", gun(3, 20)), 0.1), 0.1);
        acma(kalem(islem(3, 1, "C2", gun(4, 10)), 0.2), 0.2);
        // The February entry has no item. It lies before every list range used here, and it adds
        // no stock row.
        islem(4, 0, "G0", gun(2, 1));
        // The config is written after the rows exist. Its path goes first in every run through
        // calistir.
        m_ini = m_tmp->writeConfig();
    }
    void cleanup() { m_tmp.reset(); }

    // The CSV has the window's captions and the values it shows; the result line names the
    // file and its rows.
    void csvOkunur_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("basliklar");
        QTest::addColumn<QStringList>("kolonlar");
        QTest::addColumn<QList<QStringList>>("satirlar");
        // The expected headers come from the same column definitions the windows use, so the CSV
        // must carry the windows' captions.
        const QStringList liste = basliklar(operations::ListeKolonlari());
        const QStringList stok = basliklar(reports::StokKolonlari());
        // G0 (February 1) falls outside the range. The three remaining rows come newest first: C2
        // on April 10, C1 on March 20, G1 on March 5.
        QTest::newRow("list in a range") << QStringList{"list", "--from", "2024-03-01", "--to", "2024-04-30"}
                                         << liste << QStringList{"G./Ç.", "Dosya Sıra", "Tescil No", "Firma"}
                                         << QList<QStringList>{{"ÇIKIŞ", "3", "C2", "AKDENİZ GIDA"},
                                                               {"ÇIKIŞ", "2", "C1", "AKDENİZ GIDA"},
                                                               {"GİRİŞ", "1", "G1", "AKDENİZ GIDA"}};
        // With no --to there is no upper bound. The range starts on March 15, so only C1 and C2
        // qualify, again newest first.
        QTest::newRow("list, from alone") << QStringList{"list", "--from", "2024-03-15"} << liste
                                          << QStringList{"Tescil No"} << QList<QStringList>{{"C2"}, {"C1"}};
        // On March 31 only C1's 0.10 has been opened, so 2400.25 − 0.10 = 2400.15 remains. The day
        // count is March 5 to 31, which is 26. Amounts use a decimal comma and two decimals.
        QTest::newRow("stock, the first exit counted")
            << QStringList{"stock", "--as-of", "2024-03-31"} << stok
            << QStringList{"Tescil No",    "Ticari Tanımı", "Giren Miktar", "Açılan Miktar",
                           "Kalan Miktar", "Gün",           "Durum"}
            << QList<QStringList>{{"G1", "ÇİĞ KAHVE; 1. kalite", "2400,25", "0,10", "2400,15", "26", "Açık"}};
        // By April 30 both exits count: 0.10 + 0.20 = 0.30 opened and 2400.25 − 0.30 = 2399.95
        // left. The day count is 26 days through March plus 30 in April, which is 56.
        QTest::newRow("stock, both exits counted")
            << QStringList{"stock", "--as-of", "2024-04-30"} << stok
            << QStringList{"Tescil No", "Açılan Miktar", "Kalan Miktar", "Gün"}
            << QList<QStringList>{{"G1", "0,30", "2399,95", "56"}};
    }
    void csvOkunur() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, basliklar);
        QFETCH(QStringList, kolonlar);
        QFETCH(QList<QStringList>, satirlar);
        testing::Ortam o;
        // The output name contains a space and non-ASCII letters, so the path is passed through
        // the command line and the file system as it stands.
        const QString dosya = o.yol(QStringLiteral("liste çıktısı.csv"));
        const auto s = calistir(o, QStringList{QStringLiteral("--export")} + args +
                                       QStringList{QStringLiteral("--format"), QStringLiteral("csv"),
                                                   QStringLiteral("--output"), dosya});
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        QVERIFY(testing::mesajlar(s.hata).isEmpty());
        // Standard output holds only the path, a tab and the data row count, which excludes the
        // header. An example is "…/liste çıktısı.csv\t3\n".
        QCOMPARE(s.cikti, QStringLiteral("%1\t%2\n").arg(dosya).arg(satirlar.size()));
        bool bom = false;
        const QList<QStringList> csv = testing::readCsv(dosya, &bom);
        // The file must begin with a byte order mark. readCsv reports whether it found one through
        // the flag.
        QVERIFY(bom);
        QCOMPARE(csv.value(0), basliklar);
        // Only the named columns are compared, each located by its caption. The other columns'
        // values are not checked here.
        QCOMPARE(kolonlari(csv, kolonlar), satirlar);
    }

    // Wrong usage ends with 2 before anything starts, and no file is written.
    void kullanimHatasi_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mesaj");
        // "stok" is not one of the accepted kinds. It is echoed at the end of the message.
        QTest::newRow("list kind") << QStringList{"--export", "stok", "--format", "csv", "--output", "out"}
                                   << "HATA: --export ardından list, stock ya da history yazılır: stok";
        QTest::newRow("format") << QStringList{"--export", "list", "--format", "xls", "--output", "out"}
                                << "HATA: --format csv, xlsx ya da pdf olur: xls";
        QTest::newRow("no output") << QStringList{"--export", "list", "--format", "pdf"}
                                   << "HATA: --export için --output DOSYA gerekir.";
        QTest::newRow("date form") << QStringList{"--export", "list", "--format", "csv",
                                                  "--output", "out",  "--from",   "01.03.2024"}
                                   << "HATA: --from tarihi YYYY-AA-GG biçiminde yazılır: 01.03.2024";
        QTest::newRow("dates reversed")
            << QStringList{"--export", "list",   "--format",   "csv",  "--output",
                           "out",      "--from", "2024-03-10", "--to", "2024-03-01"}
            << "HATA: --from tarihi --to tarihinden sonra olamaz.";
        QTest::newRow("range for the stock")
            << QStringList{"--export", "stock", "--format", "csv", "--output", "out", "--to", "2024-03-01"}
            << "HATA: --from ve --to yalnız list ya da history ile verilir.";
        QTest::newRow("day for the list")
            << QStringList{"--export", "list", "--format", "csv", "--output", "out", "--as-of", "2024-03-01"}
            << "HATA: --as-of yalnız stock ile verilir.";
    }
    void kullanimHatasi() {
        QFETCH(QStringList, args);
        QFETCH(QString, mesaj);
        testing::Ortam o;
        // calistir still adds --config and the credentials. Only the export arguments are wrong,
        // so the usage check is what fails.
        const auto s = calistir(o, args);
        QCOMPARE(s.kod, 2);
        QCOMPARE(testing::mesajlar(s.hata), QStringList{mesaj});
        QVERIFY(s.cikti.isEmpty());
        // Every data row names "out" as the output where it gives one. That name must not exist
        // afterwards.
        QVERIFY(!QFile::exists(o.yol(QStringLiteral("out"))));
    }

    // A file that cannot be written is reported with its reason, ends with 1 and leaves
    // nothing under its name; a file already there stays as it was.
    void yazilamayanDosya_data() {
        QTest::addColumn<QString>("bicim");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("pdf") << "pdf";
    }
    void yazilamayanDosya() {
        QFETCH(QString, bicim);
        testing::Ortam o;
        // A regular file named "dosya" makes "dosya/stok.<format>" impossible to create, since its
        // parent is not a folder.
        testing::dosyaYaz(o.yol(QStringLiteral("dosya")), "x");
        const QString dosya = o.yol(QStringLiteral("dosya/stok.") + bicim); // a folder that is a file
        const auto s = calistir(o, {QStringLiteral("--export"), QStringLiteral("stock"),
                                    QStringLiteral("--format"), bicim, QStringLiteral("--output"), dosya});
        QCOMPARE(s.kod, 1);
        const QStringList m = testing::mesajlar(s.hata);
        QCOMPARE(m.size(), 1);
        // Only the prefix and the path are fixed. The reason that follows comes from the system
        // and is left open.
        QVERIFY2(m.first().startsWith(QStringLiteral("HATA: Liste dışa aktarılamadı. ")) &&
                     m.first().contains(dosya),
                 qPrintable(m.first()));
        QVERIFY(s.cikti.isEmpty());
        QVERIFY(!QFile::exists(dosya));
        // The file standing in the way must still hold its single "x" byte.
        QFile eski(o.yol(QStringLiteral("dosya")));
        QVERIFY(eski.open(QIODevice::ReadOnly));
        QCOMPARE(eski.readAll(), QByteArray("x"));
    }

    // A name that is not a regular file is refused and left as it was: the copy written
    // beside it would otherwise be renamed over it.
    void olaganOlmayanDosya_data() {
        QTest::addColumn<QString>("tur");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "aygit";
        QTest::newRow("link to a device") << "bag";
    }
    void olaganOlmayanDosya() {
        QFETCH(QString, tur);
        testing::Ortam o;
        QString dosya = o.yol(QStringLiteral("cikis"));
        // The POSIX calls below take the path in the local 8-bit encoding that Qt uses for file
        // names.
        const QByteArray yerel = QFile::encodeName(dosya);
        QString neden;
        if (tur == u"fifo") {
            QVERIFY(::mkfifo(yerel.constData(), 0600) == 0);
            neden = QStringLiteral("adlandırılmış bir boru (FIFO)");
        } else {
            // a device of the test's own (that of /dev/null), so that nothing of the machine's
            // is at stake; without the right to make one the program cannot replace
            // /dev/null either
            QString aygit = o.yol(QStringLiteral("bos-aygit"));
            // Device 1,3 is the one /dev/null has. If creation fails as root, the test is skipped.
            // Otherwise /dev/null itself is used as the target.
            if (::mknod(QFile::encodeName(aygit).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                if (::geteuid() == 0) QSKIP("no device can be made here");
                aygit = QStringLiteral("/dev/null");
            }
            // For "bag" the output name is a symbolic link to the device. For "aygit" it is the
            // device node itself.
            if (tur == u"bag")
                QVERIFY(QFile::link(aygit, dosya));
            else
                dosya = aygit;
            neden = QStringLiteral("bir aygıt");
        }
        struct stat once {};
        // lstat does not follow a link, so for "bag" the snapshot describes the link rather than
        // the device.
        QVERIFY(::lstat(QFile::encodeName(dosya).constData(), &once) == 0);
        // QDir::System lists FIFOs, devices and broken links as well. Comparing this listing after
        // the run shows that no copy was left beside the name.
        const QStringList klasorde =
            QDir(o.yol({})).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

        // The run exports the stock as CSV, with the FIFO, the device or the link as the output.
        const auto s =
            calistir(o, {QStringLiteral("--export"), QStringLiteral("stock"), QStringLiteral("--format"),
                         QStringLiteral("csv"), QStringLiteral("--output"), dosya});
        QCOMPARE(s.kod, 1);
        QCOMPARE(testing::mesajlar(s.hata),
                 QStringList{
                     QStringLiteral("HATA: Liste dışa aktarılamadı. %1 dosyası yazılamadı: bu ad %2, olağan "
                                    "bir dosya değil; liste yalnız olağan bir dosyaya yazılır.")
                         .arg(dosya, neden)});
        QVERIFY(s.cikti.isEmpty());
        struct stat sonra {};
        QVERIFY(::lstat(QFile::encodeName(dosya).constData(), &sonra) == 0);
        // The same inode, mode and device number mean the name still refers to the same object. It
        // was neither renamed over nor turned into a regular file.
        QCOMPARE(sonra.st_ino, once.st_ino);
        QCOMPARE(sonra.st_mode, once.st_mode);
        QCOMPARE(sonra.st_rdev, once.st_rdev);
        QCOMPARE(QDir(o.yol({})).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), klasorde);
    }

    // "-" is standard output: the list and nothing else there, the row count on standard
    // error. The same bytes as the file the same export writes.
    void standartCikti_data() {
        QTest::addColumn<QString>("bicim");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("pdf") << "pdf";
    }
    void standartCikti() {
        QFETCH(QString, bicim);
        testing::Ortam o;
        // The list ends with --output, so each run appends its own target: "-" for standard output
        // or a file path.
        const QStringList args{QStringLiteral("--export"), QStringLiteral("list"),
                               QStringLiteral("--from"),   QStringLiteral("2024-03-01"),
                               QStringLiteral("--to"),     QStringLiteral("2024-04-30"),
                               QStringLiteral("--format"), bicim,
                               QStringLiteral("--output")};
        const auto s = calistir(o, args + QStringList{QStringLiteral("-")});
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        // The row count goes to standard error as a BİLGİ line. Standard output carries only the
        // exported bytes.
        QCOMPARE(testing::mesajlar(s.hata),
                 QStringList{QStringLiteral("BİLGİ: 3 satır standart çıktıya yazıldı.")});
        // "-" must not be taken as a file name in the working folder.
        QVERIFY(!QFile::exists(o.yol(QStringLiteral("-"))));
        const QString gelen = o.yol(QStringLiteral("gelen.") + bicim);
        // The bytes from standard output are saved to a file so the same readers can open them as
        // the exported file.
        testing::dosyaYaz(gelen, s.ciktiBaytlari);
        const QString dosya = o.yol(QStringLiteral("dosya.") + bicim);
        // The second run writes the same export to a file for comparison.
        QCOMPARE(calistir(o, args + QStringList{dosya}).kod, 0);
        if (bicim == u"csv") {
            QFile f(dosya);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // For CSV the bytes must be identical. The read-back has 4 rows: the header and C2,
            // C1, G1.
            QCOMPARE(s.ciktiBaytlari, f.readAll());
            QCOMPARE(testing::readCsv(gelen).size(), 4);
        } else if (bicim == u"xlsx") {
            const auto zip = testing::readZip(gelen);
            QVERIFY(zip.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
            // For XLSX only the worksheet part of the two archives is compared.
            QCOMPARE(zip.value(QStringLiteral("xl/worksheets/sheet1.xml")),
                     testing::readZip(dosya).value(QStringLiteral("xl/worksheets/sheet1.xml")));
        } else {
            const QStringList sayfalar = testing::pdfPages(gelen);
            // For PDF the page counts must match, and C2 must appear somewhere in the text.
            QCOMPARE(sayfalar.size(), testing::pdfPages(dosya).size());
            QVERIFY(sayfalar.join(u'\n').contains(QStringLiteral("C2")));
        }
    }
};

TARVO_TEST_MAIN(DisaAktarmaKomutuTest)
#include "test_disa_aktarma_komutu.moc"
