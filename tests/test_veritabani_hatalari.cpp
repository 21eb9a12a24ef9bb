// SQLite's common failures as the user reads them: in Turkish with what to do, SQLite's own
// words in parentheses and kept with the error; at start-up instead of the general connection
// message; once for a bulk import rather than once per declaration.
#include "support/BeyannameDosyasi.h"
#include "support/Izinler.h"
#include "support/TestSupport.h"

#include "acquisition/AktarimKomutlari.h"
#include "acquisition/TopluBeyanname.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"
#include "startup/Komutlar.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

using db::DbError;

namespace {

const QString kMesgul = QStringLiteral("Veritabanında şu anda başka bir iş istasyonu yazıyor; biraz sonra "
                                       "yeniden deneyiniz. (database is locked)");

QString klasorMesaji(const QString& klasor) {
    return QStringLiteral("Veritabanının klasörüne yazılamıyor (%1); SQLite veritabanının yanında günlük "
                          "dosyaları açar. Klasöre yazma izni verip yeniden deneyiniz. (attempt to write a "
                          "readonly database)")
        .arg(QDir::toNativeSeparators(klasor));
}

QString dosyaMesaji(const QString& dosya) {
    return QStringLiteral(
               "Veritabanı dosyasına yazılamıyor, dosya salt okunur (%1); dosyaya yazma izni verip "
               "yeniden deneyiniz. (attempt to write a readonly database)")
        .arg(QDir::toNativeSeparators(dosya));
}

// Gives the permissions back when the test ends, however it ends.
class IzinGeriAl {
public:
    explicit IzinGeriAl(const QString& yol) : m_yol(yol), m_izin(QFile::permissions(yol)) {}
    ~IzinGeriAl() { QFile::setPermissions(m_yol, m_izin); }

private:
    QString m_yol;
    QFileDevice::Permissions m_izin;
};

constexpr auto kOkunur =
    QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr auto kKlasorOkunur =
    kOkunur | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

} // namespace

class VeritabaniHatalariTest : public QObject {
    Q_OBJECT

private slots:
    // Another connection holds the write lock past the wait: whichever way the statement
    // goes to SQLite, the user reads what to do.
    void busy_data() {
        QTest::addColumn<QString>("yol");
        QTest::newRow("statement") << "execute";
        QTest::newRow("query") << "run";
        QTest::newRow("write transaction") << "begin";
    }
    void busy() {
        QFETCH(QString, yol);
        testing::TempDb tmp;
        db::Connection yazan, bekleyen;
        yazan.openSqliteFile(tmp.path());
        bekleyen.openSqliteFile(tmp.path());
        yazan.beginWriteTrans(QStringLiteral("kilit"), 0);
        bekleyen.execute(QStringLiteral("PRAGMA busy_timeout = 50"));
        const QString ekle =
            QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA) VALUES (2024, 1)");
        try {
            if (yol == u"execute")
                bekleyen.execute(ekle);
            else if (yol == u"run")
                bekleyen.run(ekle, {});
            else
                bekleyen.beginWriteTrans(QStringLiteral("kilit"), 50);
            QFAIL("written");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::Busy);
            QCOMPARE(e.message(), kMesgul);
            QCOMPARE(e.serverText(), QStringLiteral("database is locked"));
            QVERIFY(!e.statement().isEmpty());
            QCOMPARE(dynamic_cast<const db::LockTimeout*>(&e) != nullptr, yol == u"begin");
        }
        yazan.rollbackTrans();
    }

    // No room left: SQLite is held to the pages the file has.
    void full() {
        testing::TempDb tmp;
        db::Connection c;
        c.openSqliteFile(tmp.path());
        c.execute(QStringLiteral("CREATE TABLE DOLGU (X TEXT)"));
        c.execute(QStringLiteral("PRAGMA max_page_count = %1")
                      .arg(c.scalar(QStringLiteral("PRAGMA page_count")).toInt() + 1));
        try {
            for (int i = 0; i < 100; ++i)
                c.execute(QStringLiteral("INSERT INTO DOLGU VALUES (:X)"), {QString(2000, u'x')});
            QFAIL("written");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::Full);
            QCOMPARE(e.message(),
                     QStringLiteral("Veritabanının bulunduğu diskte yer kalmadı (%1); diskte yer açıp "
                                    "yeniden deneyiniz. (database or disk is full)")
                         .arg(QDir::toNativeSeparators(tmp.path())));
            QCOMPARE(e.serverText(), QStringLiteral("database or disk is full"));
        }
    }

    // What cannot be written is named: the file, or its folder (SQLite keeps its logs beside
    // the file); a connection that may only read, with both writable, says so.
    void readOnly_data() {
        QTest::addColumn<QString>("ne");
        QTest::newRow("file") << "dosya";
        QTest::newRow("folder") << "klasor";
        QTest::newRow("read-only connection") << "baglanti";
    }
    void readOnly() {
        QFETCH(QString, ne);
        testing::TempDb tmp;
        const IzinGeriAl dosyaIzni(tmp.path());
        const IzinGeriAl klasorIzni(tmp.dir());
        if (ne == u"dosya") QVERIFY(QFile::setPermissions(tmp.path(), kOkunur));
        if (ne == u"klasor") QVERIFY(QFile::setPermissions(tmp.dir(), kKlasorOkunur));
        testing::IzinlereBagli izinler;
        if (!izinler.gecerli()) QSKIP("the rights to pass over permissions cannot be dropped here");
        QString beklenen;
        try {
            db::Connection c;
            c.openSqliteFile(tmp.path()); // the folder: SQLite cannot make its log beside the file
            if (ne == u"baglanti") c.execute(QStringLiteral("PRAGMA query_only = 1"));
            c.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA) VALUES (2024, 1)"));
            QFAIL("written");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::ReadOnly);
            QCOMPARE(e.serverText(), QStringLiteral("attempt to write a readonly database"));
            beklenen = ne == u"dosya"    ? dosyaMesaji(tmp.path())
                       : ne == u"klasor" ? klasorMesaji(tmp.dir())
                                         : QStringLiteral("Veritabanı salt okunur açılmış (%1); dosyanın ve "
                                                          "klasörünün yazma iznini denetleyiniz. (attempt to "
                                                          "write a readonly database)")
                                               .arg(QDir::toNativeSeparators(tmp.path()));
            QCOMPARE(e.message(), beklenen);
        }
    }

    // A database folder that cannot be written stops the start with what to do, in the one
    // message of a connection that failed.
    void startInAFolderThatCannotBeWritten() {
        testing::TempDb tmp;
        const IzinGeriAl klasorIzni(tmp.dir());
        QVERIFY(QFile::setPermissions(tmp.dir(), kKlasorOkunur));
        testing::IzinlereBagli izinler;
        if (!izinler.gecerli()) QSKIP("the rights to pass over permissions cannot be dropped here");
        testing::MessageRecorder mesajlar;
        startup::BaglantiAyarlari a;
        a.dosya = QStringLiteral("test.ini");
        a.SunucuAdi = tmp.path();
        bool giris = false;
        startup::Adimlar adimlar;
        adimlar.giris = [&](TDM1&) { giris = true; };
        TDM1 dm;
        QCOMPARE(startup::BaslangicSirasi(dm, a, adimlar), int(startup::BaglantiHatasi));
        QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral("HATA: Veritabanı bağlantısı kurulamadı! ") +
                                               klasorMesaji(tmp.dir())});
        QVERIFY(!giris);
    }

    // An import over a file that cannot be written says so once and stops: every declaration
    // after the first would fail the same way. Nothing is stored.
    void anImportSaysItOnce() {
        testing::TempDb tmp;
        {
            db::Connection c;
            c.openSqliteFile(tmp.path());
            for (int i = 1; i <= 3; ++i)
                testing::dosyaEkle(c, {.tescilNo = QStringLiteral("T%1").arg(i), .dosyaNo = i});
        }
        const IzinGeriAl dosyaIzni(tmp.path());
        QVERIFY(QFile::setPermissions(tmp.path(), kOkunur));
        testing::MessageRecorder mesajlar;
        QString cikti;
        {
            testing::IzinlereBagli izinler;
            if (!izinler.gecerli()) QSKIP("the rights to pass over permissions cannot be dropped here");
            auto dm = tmp.openDataModule();
            DM1 = dm.get();
            dm->KullaniciId = 1;
            acquisition::TopluFiltre f;
            f.baslangic = QDate(2024, 3, 1);
            f.bitis = QDate(2024, 3, 31);
            f.rejim = acquisition::RejimSecimi::R71XX_XX71;
            QTextStream out(&cikti);
            QCOMPARE(acquisition::TopluIceAktar(*dm, f, out), int(startup::KomutBasarisiz));
            DM1 = nullptr;
        }
        QCOMPARE(mesajlar.texts(), QStringList{QStringLiteral("HATA: ") + dosyaMesaji(tmp.path())});
        QCOMPARE(cikti, QString());
        db::Connection c;
        c.openSqliteFile(tmp.path());
        QCOMPARE(testing::say(c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
    }
};

TARVO_TEST_MAIN(VeritabaniHatalariTest)
#include "test_veritabani_hatalari.moc"
