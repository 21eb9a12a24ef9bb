// The commands that run without a window: how the command line names them, and --print run as
// a process the way a scheduled job runs it.
#include "support/Program.h"
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "startup/KomutSatiri.h"
#include "startup/Kripto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A --print command with one value named TÜR and the options --operation and --pdf, whose own
// check rejects the value "bad" with its own text; okunur registers it so the reader treats those
// options as the command's.
startup::Komut ornekKomut() {
    startup::Komut k;
    k.secenek = QStringLiteral("--print");
    k.degerAdlari = {QStringLiteral("TÜR")};
    k.secenekler = {QStringLiteral("--operation"), QStringLiteral("--pdf")};
    k.denetle = [](const startup::KomutArgumanlari& a) {
        return a.degerler.value(0) == QStringLiteral("bad") ? QStringLiteral("kötü tür") : QString();
    };
    return k;
}

// Both users receive the same Scrypt value with the same salt and differ only in TARVOANTREPOYETKI
// (1 for ADMIN, 0 for VELI), so a run as VELI with ADMIN's password gets past the password and
// stops on the right check.
void kullaniciHazirla(db::Connection& c) {
    // ADMIN: password PAROLA, warehouse right; VELI: password GIZLI, no right
    c.execute(QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = :Y WHERE LOGONADI = :L"),
              {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true), 1, QStringLiteral("ADMIN")});
    c.execute(QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = :Y WHERE LOGONADI = :L"),
              {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true), 0, QStringLiteral("VELI")});
}

// Inserts one 2024 operation with file order sira; the registration number is "24330100IM" plus
// sira zero-padded to six digits, so sira 57 gives "24330100IM000057", and that operation is asked
// for as "2024/000057" or "2024/57".
void islemEkle(db::Connection& c, int sira, int girisCikis) {
    c.execute(
        QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, TESCILTARIHI, "
                       "ANTREPOKODU, FIRMA, KAPADEDI, BRUTKG, NETKG, SAYIMTUTANAKKG) "
                       "VALUES (2024, :S, :G, :T, '2024-03-05T00:00:00', 'A1', 'DENİZ TİCARET', 12, "
                       "1250.5, 1200, 0)"),
        {sira, girisCikis, QStringLiteral("24330100IM%1").arg(sira, 6, 10, QLatin1Char('0'))});
}

// Runs pdftotext with "-" as the output so the page text arrives on standard output, with a form
// feed after each page; callers check first that pdftotext can be found.
QString pdfMetni(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class KomutlarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // Path of the connection settings file written in init for the temporary database; every
    // process run passes it after --config.
    QString m_ini;

private slots:
    // Rows for reading a command: the values after --print, the --operation option, the login
    // values and the error; on rows with an error only the error is compared.
    void okunur_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("degerler");
        QTest::addColumn<QString>("operasyon");
        QTest::addColumn<QStringList>("giris");
        QTest::addColumn<QString>("hata");
        const QStringList ok{"--print", "count",   "--operation", "2024/000057",
                             "--pdf",   "a b.pdf", "ADMIN",       "x"};
        QTest::newRow("whole") << ok << QStringList{"count"} << "2024/000057" << QStringList{"ADMIN", "x"}
                               << "";
        // "--config" may come before the command, and "--operation=2024/1" gives the option its
        // value in a single argument.
        QTest::newRow("option=value, config before")
            << QStringList{"--config", "t.ini", "--print", "label", "--operation=2024/1", "ADMIN"}
            << QStringList{"label"} << "2024/1" << QStringList{"ADMIN"} << "";
        QTest::newRow("dash password after --")
            << QStringList{"--print", "count", "--operation", "2024/1", "--", "ADMIN", "-p"}
            << QStringList{"count"} << "2024/1" << QStringList{"ADMIN", "-p"} << "";
        QTest::newRow("no user") << QStringList{"--print", "count", "--operation", "2024/1"}
                                 << QStringList{"count"} << "2024/1" << QStringList{}
                                 << "--print için kullanıcı adı gerekir.";
        // The message names the missing value by the name TÜR that ornekKomut gives it.
        QTest::newRow("value missing") << QStringList{"--print"} << QStringList{} << "" << QStringList{}
                                       << "--print seçeneği TÜR ister.";
        QTest::newRow("option value missing")
            << QStringList{"--print", "count", "ADMIN", "--operation"} << QStringList{"count"} << ""
            << QStringList{"ADMIN"} << "--operation seçeneği bir değer ister.";
        QTest::newRow("option twice")
            << QStringList{"--print", "count", "--pdf", "a", "--pdf", "b", "U"} << QStringList{"count"} << ""
            << QStringList{} << "--pdf seçeneği iki kez verilmiş.";
        // With no --print before it, --operation belongs to no command, so it gets the same
        // unknown-option message as any other dashed argument.
        QTest::newRow("option of no command")
            << QStringList{"--operation", "2024/1", "ADMIN"} << QStringList{} << "" << QStringList{}
            << "Bilinmeyen seçenek: --operation. \"-\" ile başlayan bir kullanıcı adı ya da şifre \"--\" "
               "ardından "
               "yazılır.";
        // The command's denetle runs on what was read: the value "bad" turns its returned text
        // into the error.
        QTest::newRow("command's own check") << QStringList{"--print", "bad", "U", "P"} << QStringList{"bad"}
                                             << "" << QStringList{"U", "P"} << "kötü tür";
        QTest::newRow("three after the values")
            << QStringList{"--print", "count", "U", "P", "Q"} << QStringList{"count"} << ""
            << QStringList{"U", "P"} << "Fazla argüman: Q. Yalnız kullanıcı adı ve şifre verilebilir.";
    }
    void okunur() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, degerler);
        QFETCH(QString, operasyon);
        QFETCH(QStringList, giris);
        QFETCH(QString, hata);
        // The command list is emptied before and after the read, so ornekKomut is the only command
        // the reader knows and no later test finds it registered.
        startup::KomutlariTemizle();
        startup::KomutEkle(ornekKomut());
        const auto k = startup::KomutSatiriniOku(args);
        startup::KomutlariTemizle();
        QCOMPARE(k.hata, hata);
        // The other fields are compared only for accepted lists.
        if (!hata.isEmpty()) return;
        QVERIFY(k.komut);
        QCOMPARE(k.komutArgumanlari.degerler, degerler);
        QCOMPARE(k.komutArgumanlari.secenek(QStringLiteral("--operation")), operasyon);
        QCOMPARE(k.giris, giris);
    }

    // Each test starts from a fresh database with the two users and three 2024 operations: 57
    // entry, 58 exit and 59 neither; the connection lives only in the inner block, before the
    // settings file is written for the program runs.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        {
            db::Connection c;
            c.openSqliteFile(m_tmp->path());
            kullaniciHazirla(c);
            islemEkle(c, 57, 0);
            islemEkle(c, 58, 1);
            islemEkle(c, 59, 2); // neither entry nor exit
        }
        m_ini = m_tmp->writeConfig();
    }
    void cleanup() { m_tmp.reset(); }

    // Each row: the print kind, the file number as typed and a text the PDF must contain;
    // "2024/58" without zero padding and " 2024/000057 " with spaces both have to find their
    // operation.
    void yazdirir_data() {
        QTest::addColumn<QString>("tur");
        QTest::addColumn<QString>("dosyaNo");
        QTest::addColumn<QString>("metin");
        QTest::newRow("entry count report") << "count"
                                            << "2024/000057"
                                            << "SAYIM TUTANAĞI";
        QTest::newRow("exit count report") << "count"
                                           << "2024/58"
                                           << "SAYIM TUTANAĞI";
        QTest::newRow("label") << "label"
                               << " 2024/000057 "
                               << "DENİZ TİCARET";
    }
    void yazdirir() {
        QFETCH(QString, tur);
        QFETCH(QString, dosyaNo);
        QFETCH(QString, metin);
        testing::Ortam o;
        const QString pdf = o.yol(QStringLiteral("çıktı %1.pdf").arg(tur));
        const auto s = o.calistir({QStringLiteral("--config"), m_ini, QStringLiteral("--print"), tur,
                                   QStringLiteral("--operation"), dosyaNo, QStringLiteral("--pdf"), pdf,
                                   QStringLiteral("ADMIN"), QStringLiteral("parola")});
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        // On success standard output is one line: the file number with its spaces trimmed, a tab
        // and the PDF path, so " 2024/000057 " prints "2024/000057", a tab, the path and a
        // newline.
        QCOMPARE(s.cikti, dosyaNo.trimmed() + u'\t' + pdf + u'\n');
        QVERIFY(testing::mesajlar(s.hata).isEmpty());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file has to begin with the PDF header bytes; the text check after this runs only
        // where pdftotext is installed.
        QVERIFY(f.read(5) == "%PDF-");
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
        QVERIFY2(pdfMetni(pdf).contains(metin), qPrintable(pdfMetni(pdf)));
    }

    // Everything that ends the command before a file is written: the exit code, the one message,
    // and no file.
    void reddeder_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("sifreDegiskeni");
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("mesaj");
        // The shared arguments; each row adds login values or changes one argument, so a single
        // cause ends the run.
        const QStringList yazdir{"--print", "count", "--operation", "2024/000057", "--pdf", "out.pdf"};
        // Exit codes as the rows expect them: 5 for a failed login, 2 for a usage error and 1 when
        // the operation is missing or cannot be printed.
        QTest::newRow("wrong password")
            << yazdir + QStringList{"ADMIN", "yanlis"} << "" << 5 << "HATA: Hatalı şifre girişi!";
        QTest::newRow("no warehouse right")
            << yazdir + QStringList{"VELI", "parola"} << "" << 5
            << "HATA: VELI Kullanıcısı TarvoAntrepo uygulamasını kullanmaya yetkili değildir!";
        // A user name with no password and no TARVO_SIFRE is a usage error, code 2, not a failed
        // login.
        QTest::newRow("user alone, no TARVO_SIFRE")
            << yazdir + QStringList{"ADMIN"} << "" << 2
            << "HATA: --print için kullanıcı adı ve şifre gerekir (şifre TARVO_SIFRE ortam değişkeninden de "
               "verilebilir).";
        QTest::newRow("wrong TARVO_SIFRE")
            << yazdir + QStringList{"ADMIN"} << "yanlis" << 5 << "HATA: Hatalı şifre girişi!";
        QTest::newRow("unknown operation")
            << QStringList{"--print", "count",   "--operation", "2023/000057",
                           "--pdf",   "out.pdf", "ADMIN",       "parola"}
            << "" << 1 << "HATA: 2023/000057 dosya numaralı antrepo işlemi bulunamadı!";
        QTest::newRow("no direction for a count report")
            << QStringList{"--print", "count",   "--operation", "2024/000059",
                           "--pdf",   "out.pdf", "ADMIN",       "parola"}
            << "" << 1 << "HATA: İşlem giriş ya da çıkış olmadığından sayım tutanağı yazılamaz!";
        QTest::newRow("usage: kind") << QStringList{"--print", "sayim",   "--operation", "2024/000057",
                                                    "--pdf",   "out.pdf", "ADMIN",       "parola"}
                                     << "" << 2 << "HATA: --print ardından count ya da label yazılır: sayim";
        QTest::newRow("usage: no --pdf")
            << QStringList{"--print", "count", "--operation", "2024/000057", "ADMIN", "parola"} << "" << 2
            << "HATA: --print için --pdf DOSYA gerekir.";
    }
    void reddeder() {
        QFETCH(QStringList, args);
        QFETCH(QString, sifreDegiskeni);
        QFETCH(int, kod);
        QFETCH(QString, mesaj);
        testing::Ortam o;
        if (!sifreDegiskeni.isEmpty()) o.ortamaEkle(QStringLiteral("TARVO_SIFRE"), sifreDegiskeni);
        // --config is put in front of every row, so all rows run against the database prepared in
        // init.
        const auto s = o.calistir(QStringList{QStringLiteral("--config"), m_ini} + args);
        QCOMPARE(s.kod, kod);
        QCOMPARE(testing::mesajlar(s.hata), QStringList{mesaj});
        QVERIFY(s.cikti.isEmpty());
        // Besides the exit code and the single message, the run must print nothing on standard
        // output and leave no out.pdf.
        QVERIFY(!QFile::exists(o.yol(QStringLiteral("out.pdf"))));
    }

    // An exit whose item opens 60 entry declarations prints every one of them: the notes go
    // on on a second sheet, the signatures stay on the first with the minute, and the run says
    // so on standard error.
    void altmisGirisBeyannamesininHepsiBasilir() {
        // The checks read page text, so the test is skipped rather than failed without pdftotext.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QStringList numaralar;
        {
            db::Connection c;
            c.openSqliteFile(m_tmp->path());
            const QVariant islem =
                testing::scalar(c, QStringLiteral("SELECT ANTBEYANNAMEID FROM ANT_BEYANNAME WHERE DOSYASIRA = 58"));
            // One item on exit operation 58 with 60 openings, numbered 23330100AN000001 to
            // 23330100AN000060 and dated one day apart from 2.1.2023; the 60th is 1.1.2023 plus 60
            // days, 2.3.2023, which the last page check expects.
            const int kalem = testing::satirEkle(c, QStringLiteral("ANT_HAREKET"),
                                                 {{QStringLiteral("ANTBEYANNAMEID"), islem},
                                                  {QStringLiteral("KALEMSIRANO"), 1}});
            for (int i = 1; i <= 60; ++i) {
                numaralar << QStringLiteral("23330100AN%1").arg(i, 6, 10, QLatin1Char('0'));
                testing::satirEkle(c, QStringLiteral("ANT_ACMA"),
                                   {{QStringLiteral("ANTHAREKETID"), kalem},
                                    {QStringLiteral("ACILACAKBEYANNAMENUMARASI"), numaralar.last()},
                                    {QStringLiteral("ACILACAKBEYANNAMETARIHI"),
                                     QDateTime(QDate(2023, 1, 1).addDays(i), QTime(0, 0))}});
            }
        }
        testing::Ortam o;
        const QString pdf = o.yol(QStringLiteral("cikis.pdf"));
        const auto s = o.calistir({QStringLiteral("--config"), m_ini, QStringLiteral("--print"),
                                   QStringLiteral("count"), QStringLiteral("--operation"),
                                   QStringLiteral("2024/000058"), QStringLiteral("--pdf"), pdf,
                                   QStringLiteral("ADMIN"), QStringLiteral("parola")});
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        QCOMPARE(testing::mesajlar(s.hata),
                 QStringList{QStringLiteral("BİLGİ: Notlar tek sayfaya sığmadı; sonraki sayfada devam ediyor. "
                                            "Sayım tutanağı 2 sayfadır, imzalar ilk sayfadadır.")});
        // Splitting on form feeds with empty parts skipped gives one string per page; the form
        // feed after the last page would otherwise add an empty third part.
        const QStringList sayfalar = pdfMetni(pdf).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(sayfalar.size(), 2);
        const QString hepsi = sayfalar.join(u' ');
        // the first in the sentence, the other 59 in the notes: each once
        for (const QString& n : std::as_const(numaralar))
            QVERIFY2(hepsi.count(n) == 1, qPrintable(n + QStringLiteral("\n") + hepsi));
        // The first page must hold the declaration sentence, the signature area ("Taşıyıcı /") and
        // the continuation note; the second the heading with "(devamı)" and no signature area.
        QVERIFY(sayfalar[0].contains(QStringLiteral("tescil sayılı gümrük beyannamesi")));
        QVERIFY(sayfalar[0].contains(QStringLiteral("Taşıyıcı /")));
        QVERIFY(sayfalar[0].contains(QStringLiteral("(devamı sonraki sayfada)")));
        QVERIFY(sayfalar[1].contains(QStringLiteral("SAYIM TUTANAĞI (devamı)")));
        QVERIFY(!sayfalar[1].contains(QStringLiteral("Taşıyıcı /")));
        // the list ends whole, with the last one's date
        QVERIFY2(sayfalar[1].simplified().contains(numaralar.last() + QStringLiteral(" - 2.03.2023")),
                 qPrintable(sayfalar[1]));

        // renderings to look at, on request
        const QString png = qEnvironmentVariable("TARVO_RAPOR_PNG_DIR");
        // Page images are written only when TARVO_RAPOR_PNG_DIR is set; pdftoppm renders at 110
        // dpi and names each page from the "sayim-60-beyanname" prefix in that folder.
        if (!png.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                           QStringLiteral("110"), pdf,
                                                           QDir(png).filePath(QStringLiteral("sayim-60-beyanname"))});
    }

    // With only the user name on the command line, the password is read from TARVO_SIFRE; the
    // label for operation 58 must then be written and not empty.
    void sifreOrtamDegiskenindenAlinir() {
        testing::Ortam o;
        o.ortamaEkle(QStringLiteral("TARVO_SIFRE"), QStringLiteral("parola"));
        const QString pdf = o.yol(QStringLiteral("e.pdf"));
        const auto s =
            o.calistir({QStringLiteral("--config"), m_ini, QStringLiteral("--print"), QStringLiteral("label"),
                        QStringLiteral("--operation"), QStringLiteral("2024/000058"), QStringLiteral("--pdf"),
                        pdf, QStringLiteral("ADMIN")});
        QVERIFY2(s.kod == 0, qPrintable(s.hata));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // A file that cannot be written is reported, and nothing is left under its name.
    void yazilamayanDosya() {
        testing::Ortam o;
        testing::dosyaYaz(o.yol(QStringLiteral("dosya")), "x");
        const QString pdf = o.yol(QStringLiteral("dosya/alt.pdf")); // a folder that is a file
        const auto s =
            o.calistir({QStringLiteral("--config"), m_ini, QStringLiteral("--print"), QStringLiteral("count"),
                        QStringLiteral("--operation"), QStringLiteral("2024/000057"), QStringLiteral("--pdf"),
                        pdf, QStringLiteral("ADMIN"), QStringLiteral("parola")});
        // A write failure ends the run with code 1, like the other print failures, and its one
        // message starts with the path that could not be written.
        QCOMPARE(s.kod, 1);
        const QStringList m = testing::mesajlar(s.hata);
        QCOMPARE(m.size(), 1);
        QVERIFY2(m.first().startsWith(QStringLiteral("HATA: PDF dosyası yazılamadı: ") + pdf),
                 qPrintable(m.first()));
        QVERIFY(s.cikti.isEmpty());
        // Nothing is left under the requested name after the failure.
        QVERIFY(!QFile::exists(pdf));
    }

    // --help exits with code 0 and prints on standard output the --print usage line with its
    // options and the TARVO_SIFRE note.
    void yardimKomutlariAnlatir() {
        testing::Ortam o;
        const auto s = o.calistir({QStringLiteral("--help")});
        QCOMPARE(s.kod, 0);
        QVERIFY(s.cikti.contains(QStringLiteral(
            "TarvoAntrepo [--config DOSYA] --print count|label --operation YYYY/NNNNNN --pdf DOSYA "
            "kullanıcı [şifre]")));
        QVERIFY(s.cikti.contains(QStringLiteral("TARVO_SIFRE")));
    }
};

TARVO_TEST_MAIN(KomutlarTest)
#include "test_komutlar.moc"
