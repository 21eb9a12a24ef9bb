// The program itself, started as a process the way a user or a script starts it.
#include "support/Program.h"
#include "support/TestSupport.h"

#include "fixture/CustomsTables.h"
#include "platform/db/Connection.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <unistd.h>

namespace {

using testing::dosyaYaz;
using testing::mesajlar;
using testing::Ortam;
using testing::program;
using testing::Sonuc;

// Expected stderr message when the database cannot be reached; in these tests it comes with exit
// code 3.
const QString kBaglantiHatasi =
    QStringLiteral("HATA: Veritabanı bağlantısı kurulamadı! Lütfen bağlantı ayarlarınızı kontrol ediniz...");

// Expected message for settings that name no server; it ends with the settings file's path, which
// is how the tests tell which file was read.
QString sunucuYok(const QString& dosya) {
    return QStringLiteral("HATA: Veritabanı sunucusu ayarlanmamış. Bağlantı ayarlarını [Baglanti] bölümüne "
                          "yazınız: ") +
           dosya;
}

// Settings giving a driver but no server, so a run using them stops with exit code 2 and the
// sunucuYok message.
const QByteArray kSunucusuz = "[Baglanti]\nSurucu=sqlite\n";

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    // Every slot starts the program named by program(), so a missing binary stops the run here.
    void initTestCase() { QVERIFY2(QFile::exists(program()), "TARVO_TEST_BIN does not name the program"); }

    void yardimTurkce() {
        Ortam o;
        const Sonuc s = o.calistir({QStringLiteral("--help")});
        // Help exits with code 0, writes the usage text to stdout and writes nothing on stderr
        // that mesajlar counts as a message.
        QCOMPARE(s.kod, 0);
        QVERIFY2(s.cikti.startsWith(QStringLiteral("Kullanım: TarvoAntrepo")), qPrintable(s.cikti));
        QVERIFY(s.cikti.contains(QStringLiteral("--config DOSYA")));
        QVERIFY(mesajlar(s.hata).isEmpty());

        // also in a terminal without a display (ssh, the manual page's maker)
        QProcess p;
        // Same environment with every display variable removed; help must still print, within 60 s
        // and with exit code 0.
        QProcessEnvironment env = o.ortam();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(program(), {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).startsWith(QStringLiteral("Kullanım: TarvoAntrepo")));
    }

    void komutSatiriHatasi() {
        Ortam o;
        // A value starting with "-" before any "--" is taken as an unknown option: exit code 9 and
        // exactly this one message.
        const Sonuc s = o.calistir({QStringLiteral("ALI"), QStringLiteral("-gizli")});
        QCOMPARE(s.kod, 9);
        QCOMPARE(mesajlar(s.hata),
                 QStringList{
                     QStringLiteral("HATA: Bilinmeyen seçenek: -gizli. \"-\" ile başlayan bir kullanıcı adı "
                                    "ya da şifre \"--\" ardından yazılır.")});
    }

    // Values after "--" are the login's, also those Qt would otherwise take as its own.
    void tirelidenSonrasiGirisin() {
        Ortam o;
        const QString ini = o.yol(QStringLiteral("a.ini"));
        dosyaYaz(ini, kSunucusuz);
        // "-reverse" and "-style" come after "--", so neither Qt nor the option parser may take
        // them. The run gets as far as the settings file and stops with exit 2 naming it.
        const Sonuc s = o.calistir({QStringLiteral("--config"), ini, QStringLiteral("--"),
                                    QStringLiteral("-reverse"), QStringLiteral("-style")});
        QCOMPARE(s.kod, 2);
        QCOMPARE(mesajlar(s.hata), QStringList{sunucuYok(ini)});
    }

    // --config first, then TarvoAntrepo.ini beside the program, then the user's folder, then
    // the site-wide file.
    void ayarDosyasiSirasi_data() {
        // Each flag says whether a settings file exists at that place; okunan is the key of the
        // file the message must name.
        QTest::addColumn<bool>("secenek");
        QTest::addColumn<bool>("yaninda");
        QTest::addColumn<bool>("kullanici");
        QTest::addColumn<bool>("site");
        QTest::addColumn<QString>("okunan");
        QTest::newRow("--config wins") << true << true << true << true << "secenek";
        QTest::newRow("beside the program next") << false << true << true << true << "yaninda";
        QTest::newRow("user folder next") << false << false << true << true << "kullanici";
        QTest::newRow("site file last") << false << false << false << true << "site";
        // When no file exists anywhere, the message names the user-folder path even though nothing
        // is there.
        QTest::newRow("none: the user folder is named") << false << false << false << false << "kullanici";
    }
    void ayarDosyasiSirasi() {
        QFETCH(bool, secenek);
        QFETCH(bool, yaninda);
        QFETCH(bool, kullanici);
        QFETCH(bool, site);
        QFETCH(QString, okunan);
        Ortam o;
        // the program in a folder of its own, so that a file can lie beside it
        QDir(o.yol(QString())).mkpath(QStringLiteral("bin"));
        const QString exe = o.yol(QStringLiteral("bin/TarvoAntrepo"));
        // A hard link is tried first; if it fails, for example across file systems, the program is
        // copied and the copy must succeed.
        if (::link(QFile::encodeName(program()).constData(), QFile::encodeName(exe).constData()) != 0)
            QVERIFY(QFile::copy(program(), exe));
        // The four candidate paths, keyed by the same words the okunan column uses.
        const QMap<QString, QString> dosyalar{
            {QStringLiteral("secenek"), o.yol(QStringLiteral("secilen.ini"))},
            {QStringLiteral("yaninda"), o.yol(QStringLiteral("bin/TarvoAntrepo.ini"))},
            {QStringLiteral("kullanici"), o.kullaniciAyari()},
            {QStringLiteral("site"), o.siteAyari()}};
        // Every file present has the same content, so only the path in the message shows which one
        // was read.
        if (site) dosyaYaz(dosyalar[QStringLiteral("site")], kSunucusuz);
        if (yaninda) dosyaYaz(dosyalar[QStringLiteral("yaninda")], kSunucusuz);
        if (kullanici) dosyaYaz(dosyalar[QStringLiteral("kullanici")], kSunucusuz);
        QStringList args;
        if (secenek) {
            dosyaYaz(dosyalar[QStringLiteral("secenek")], kSunucusuz);
            args << QStringLiteral("--config") << dosyalar[QStringLiteral("secenek")];
        }
        // Runs the linked copy, so "beside the program" means the bin folder.
        const Sonuc s = o.calistir(args, exe);
        QCOMPARE(s.kod, 2);
        QCOMPARE(mesajlar(s.hata), QStringList{sunucuYok(dosyalar[okunan])});
    }

    // A real site's settings reach the server they name, not "no server configured": port 1,
    // where nothing listens, and a port of this test, which sees the program knock.
    void sqlServerDenenir_data() {
        QTest::addColumn<bool>("dinle");
        QTest::newRow("127.0.0.1,1") << false;
        QTest::newRow("127.0.0.1,<listening port>") << true;
    }
    void sqlServerDenenir() {
        QFETCH(bool, dinle);
        QTcpServer sunucu;
        int gelen = 0;
        // Port 1 is the default when no server listens, so the connection is refused.
        quint16 port = 1;
        if (dinle) {
            QVERIFY(sunucu.listen(QHostAddress::LocalHost));
            port = sunucu.serverPort();
            // Counts each incoming connection and drops it at once, so the program's login fails
            // quickly.
            connect(&sunucu, &QTcpServer::newConnection, &sunucu, [&] {
                while (QTcpSocket* b = sunucu.nextPendingConnection()) {
                    ++gelen;
                    b->abort(); // no SQL Server here: the login fails at once
                    b->deleteLater();
                }
            });
        }
        Ortam o;
        const QString ini = o.yol(QStringLiteral("TarvoAntrepo.ini"));
        dosyaYaz(ini, "[Baglanti]\nSurucu=sqlserver\nSunucuAdi=127.0.0.1," + QByteArray::number(port) +
                          "\nDatabaseAdi=TarvoDB\nDatabaseKullanici=tarvo\nDatabaseSifre=gizli;parola\n");
        const Sonuc s = o.calistir({QStringLiteral("--config"), ini});
        // Exit code 3 with only the connection message counted. The detail line with its prefix is
        // still on stderr but is not counted by mesajlar.
        QCOMPARE(s.kod, 3);
        QCOMPARE(mesajlar(s.hata), QStringList{kBaglantiHatasi});
        QVERIFY2(s.hata.contains(QStringLiteral("TarvoAntrepo bağlantı: ")), qPrintable(s.hata));
        // At least one connection proves the program knocked on the port the settings named.
        if (dinle) QVERIFY(gelen >= 1);
    }

    void cikisKodlari_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("mesaj");
        // The third line has no '='. The expected text holds %1, which cikisKodlari replaces with
        // the settings path.
        QTest::newRow("malformed settings: 7")
            << QByteArray("[Baglanti]\nSurucu=sqlite\nSunucuAdi tarvo.db\n") << 7
            << "HATA: Bağlantı ayarları okunamadı. %1, satır 3: satır "
               "\"anahtar=değer\" biçiminde değil";
        // The settings name a database file that does not exist; exit code 3.
        QTest::newRow("missing database file: 3")
            << QByteArray("[Baglanti]\nSunucuAdi=yok.db\n") << 3 << kBaglantiHatasi;
        // The comma-named file prepared below; the trigger's text must reach the message, with
        // exit code 4.
        QTest::newRow("database error while preparing: 4")
            << QByteArray("[Baglanti]\nSunucuAdi=veri,2024.db\n") << 4
            << "ANT_SABITLER tablosuna yazma izni yok";
    }
    void cikisKodlari() {
        QFETCH(QByteArray, ini);
        QFETCH(int, kod);
        QFETCH(QString, mesaj);
        Ortam o;
        {
            // ANT_SABITLER refuses its first row, in a file whose name holds a comma
            db::Connection c;
            c.openSqliteFile(o.yol(QStringLiteral("veri,2024.db")), true);
            fixture::createCustomsTables(c);
            fixture::seedBasics(c);
            c.execute(
                QStringLiteral("CREATE TABLE ANT_SABITLER (ANTSABITID INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "EXTSERVIS1AKTIF bit, EXTSERVIS2AKTIF bit, EXTSERVIS3AKTIF bit, "
                               "EXTSERVIS4AKTIF bit, STANDARTVERIKAYNAK int, RAPORLINK varchar(255))"));
            // Aborts every insert into ANT_SABITLER with the message the row expects.
            c.execute(QStringLiteral("CREATE TRIGGER no_insert BEFORE INSERT ON ANT_SABITLER BEGIN "
                                     "SELECT RAISE(ABORT, 'ANT_SABITLER tablosuna yazma izni yok'); END"));
        }
        const QString dosya = o.yol(QStringLiteral("ayar.ini"));
        dosyaYaz(dosya, ini);
        const Sonuc s = o.calistir({QStringLiteral("--config"), dosya});
        QCOMPARE(s.kod, kod);
        const QStringList m = mesajlar(s.hata);
        QCOMPARE(m.size(), 1);
        // A containment test, so the message may carry more than the expected text.
        QVERIFY2(m.first().contains(mesaj.contains(QStringLiteral("%1")) ? mesaj.arg(dosya) : mesaj),
                 qPrintable(m.first()));
    }
};

TARVO_TEST_MAIN(ProgramTest)
#include "test_program.moc"
