/*
 * Tests reading of the connection settings file and how its values travel into the ADO-style
 * connection string, the SQL Server login, the ODBC connection string and the start-up sequence.
 * Each case writes raw bytes into a temporary folder with yaz, parses them with
 * startup::readConfig, and checks either the fields or an error text carrying the file path and
 * line. Values are checked to pass through unchanged, including semicolons, braces, quotes and
 * blanks; odbcOku reparses the ODBC string separately from the code under test. Start-up cases run
 * BaslangicSirasi on a fresh TDM1 with a MessageRecorder to check the return code, the messages
 * and whether the login step ran.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/soap/Client.h"
#include "schema/DataModule1.h"
#include "startup/Baglanti.h"
#include "startup/Baslangic.h"

#include <QFile>
#include <QSqlQuery>

namespace {

using Alanlar = QMap<QString, QString>;

// Writes the bytes as given, with no text conversion, so BOMs, CRLF and invalid UTF-8 reach the
// parser unchanged; a failed or short write aborts the whole run through qFatal.
QString yaz(const QTemporaryDir& dir, const QByteArray& icerik, const QString& ad = QStringLiteral("ayar.ini")) {
    const QString p = dir.filePath(ad);
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(icerik) != icerik.size())
        qFatal("cannot write %s", qPrintable(p));
    return p;
}

// The ODBC attributes as the standard's rule reads them: "{...}" holds anything, "}}" is one '}'.
QMap<QString, QString> odbcOku(const QString& s) {
    QMap<QString, QString> out;
    qsizetype i = 0;
    while (i < s.size()) {
        // A segment without '=' ends parsing; keys are upper-cased so lookups ignore case.
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0) break;
        const QString key = s.mid(i, eq - i).toUpper();
        qsizetype j = eq + 1;
        QString value;
        // Braced value, e.g. "PWD={a}}b};X=1": 'a' is read, "}}" adds one '}', 'b' is read, and
        // the lone '}' ends the value "a}b" with j on the ';'.
        if (j < s.size() && s[j] == u'{') {
            for (++j; j < s.size(); ++j) {
                if (s[j] == u'}') {
                    if (j + 1 < s.size() && s[j + 1] == u'}') {
                        value += u'}';
                        ++j;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += s[j];
            }
        } else {
            // Unbraced value: it runs to the next ';' or to the end of the string.
            const qsizetype semi = s.indexOf(u';', j);
            value = s.mid(j, (semi < 0 ? s.size() : semi) - j);
            j = semi < 0 ? s.size() : semi;
        }
        out.insert(key, value);
        // Steps over the ';' that follows the value.
        i = j + 1;
    }
    return out;
}

// Returns the value only when the key occurs exactly once; otherwise it returns "<n kez>" with the
// count, e.g. "<0 kez>" for a missing key, which cannot equal a real expected value and shows the
// count in the failure.
QString adoDegeri(const QList<QPair<QString, QString>>& kv, const QString& key) {
    QString v;
    int kez = 0;
    for (const auto& p : kv)
        if (p.first == key) {
            v = p.second;
            ++kez;
        }
    return kez == 1 ? v : QStringLiteral("<%1 kez>").arg(kez);
}

// Fixed tail of six attributes that follows Data Source; comparing the whole string pins their
// exact order.
const char* const kKuyruk = ";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                            "Workstation ID=ZOVARUDID;Use Encryption for Data=False;"
                            "Tag with column collation when possible=False";

} // namespace

class BaglantiAyarlariTest : public QObject {
    Q_OBJECT
private slots:
    // Values arrive as written, in the settings, in the connection string and in what the
    // ODBC driver is given.
    void degerlerYazildigiGibi_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("sunucu");
        QTest::addColumn<QString>("veritabani");
        QTest::addColumn<QString>("kullanici");
        QTest::addColumn<QString>("sifre");
        // Common prefix; each row adds its own server and password lines.
        const QByteArray bas = "[Baglanti]\nSurucu=sqlserver\nDatabaseAdi=TarvoDB\nDatabaseKullanici=tarvo\n";
        QTest::newRow("host,port") << bas + "SunucuAdi=sql01.antrepo.local,1433\nDatabaseSifre=gizli\n"
                                   << "sql01.antrepo.local,1433" << "TarvoDB" << "tarvo" << "gizli";
        QTest::newRow("named instance") << bas + "SunucuAdi=SRV\\SQL2019\nDatabaseSifre=gizli\n"
                                        << "SRV\\SQL2019" << "TarvoDB" << "tarvo" << "gizli";
        QTest::newRow("instance and port") << bas + "SunucuAdi=host\\INSTANCE,1433\nDatabaseSifre=x\n"
                                           << "host\\INSTANCE,1433" << "TarvoDB" << "tarvo" << "x";
        // Characters that take part in connection-string syntax must still arrive as one value.
        QTest::newRow("password with ; } \" # =")
            << bas + "SunucuAdi=SRV\nDatabaseSifre=gizli;parola}\"#=1\n"
            << "SRV" << "TarvoDB" << "tarvo" << "gizli;parola}\"#=1";
        QTest::newRow("password with \"; and a keyword")
            << bas + "SunucuAdi=SRV\nDatabaseSifre=a\";Mode=1\";b\n"
            << "SRV" << "TarvoDB" << "tarvo" << "a\";Mode=1\";b";
        QTest::newRow("password starting with a quote")
            << bas + "SunucuAdi=SRV\nDatabaseSifre=\"tırnak\"\n"
            << "SRV" << "TarvoDB" << "tarvo" << "\"tırnak\"";
        QTest::newRow("semicolon in database and user")
            << QByteArray("[Baglanti]\nSurucu=sqlserver\nSunucuAdi=SRV\nDatabaseAdi=Tarvo;DB\n"
                          "DatabaseKullanici=a;b\nDatabaseSifre=p\n")
            << "SRV" << "Tarvo;DB" << "a;b" << "p";
        // A UTF-8 BOM and CRLF line endings are stripped before the values are read.
        QTest::newRow("BOM and CRLF")
            << QByteArray("\xEF\xBB\xBF[Baglanti]\r\nSurucu=sqlserver\r\nSunucuAdi=SRV\\X,1433\r\n"
                          "DatabaseAdi=TarvoDB\r\nDatabaseKullanici=tarvo\r\nDatabaseSifre=a;b\r\n")
            << "SRV\\X,1433" << "TarvoDB" << "tarvo" << "a;b";
        // Blanks and tabs at the ends of keys and values are dropped, while inner double blanks
        // stay.
        QTest::newRow("blanks at the ends dropped, inner kept")
            << QByteArray("[Baglanti]\nSurucu = sqlserver\n  SunucuAdi =  SRV  \t\nDatabaseAdi= Tarvo  DB \n"
                          "DatabaseKullanici=tarvo\nDatabaseSifre= iki  boşluk \n")
            << "SRV" << "Tarvo  DB" << "tarvo" << "iki  boşluk";
        // Lines before any section, other sections and a malformed line outside [Baglanti] are
        // ignored; section and key names match in any case; ';' and '#' start a comment only at
        // the start of a line, not inside a value.
        QTest::newRow("comments, other sections, any case")
            << QByteArray("; yorum\n# yorum\nSunucuAdi=bolumsuz\n[Diger]\nSunucuAdi=baska\nbozuk satir\n"
                          "[baglanti]\nsurucu=SQLServer\nsunucuadi=SRV\n;DatabaseAdi=yorum\n"
                          "DATABASEADI=TarvoDB\nDatabaseKullanici=tarvo\nDatabaseSifre=#değil;yorum\n"
                          "[Sonra]\nDatabaseSifre=baska\n")
            << "SRV" << "TarvoDB" << "tarvo" << "#değil;yorum";
        // The .base64 form carries a value whose blanks at the ends would otherwise be trimmed.
        QTest::newRow("base64 for blanks at the ends")
            << bas + "SunucuAdi=SRV\nDatabaseSifre.base64=IGdpemxpIMWfaWZyZSA=\n"
            << "SRV" << "TarvoDB" << "tarvo" << " gizli şifre ";
        // An empty password is accepted and read as an empty string.
        QTest::newRow("empty password") << bas + "SunucuAdi=SRV\nDatabaseSifre=\n"
                                        << "SRV" << "TarvoDB" << "tarvo" << "";
    }
    void degerlerYazildigiGibi() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, sunucu);
        QFETCH(QString, veritabani);
        QFETCH(QString, kullanici);
        QFETCH(QString, sifre);
        QTemporaryDir dir;
        const auto a = startup::readConfig(yaz(dir, ini));
        // An empty hata means the file was read without error.
        QCOMPARE(a.hata, QString());
        QCOMPARE(a.surucu, db::Backend::SqlServer);
        QCOMPARE(a.SunucuAdi, sunucu);
        QCOMPARE(a.DatabaseAdi, veritabani);
        QCOMPARE(a.DatabaseKullanici, kullanici);
        QCOMPARE(a.DatabaseSifre, sifre);

        const QString ado = startup::BaglantiCumlesi(a.SunucuAdi, a.DatabaseAdi, a.DatabaseKullanici, a.DatabaseSifre);
        // The expected string inserts each value verbatim, with only the password wrapped in
        // double quotes.
        QCOMPARE(ado, QStringLiteral("Provider=SQLOLEDB.1;Password=\"") + sifre +
                          QStringLiteral("\";Persist Security Info=True;User ID=") + kullanici +
                          QStringLiteral(";Initial Catalog=") + veritabani + QStringLiteral(";Data Source=") +
                          sunucu + QLatin1String(kKuyruk));
        const auto kv = db::parseAdoConnectionString(ado);
        // Twelve pairs, 6 up to Data Source plus the 6 in kKuyruk; a value split by its own ';' or
        // quote would change the count.
        QCOMPARE(kv.size(), 12);
        QCOMPARE(adoDegeri(kv, QStringLiteral("Password")), sifre);
        QCOMPARE(adoDegeri(kv, QStringLiteral("User ID")), kullanici);
        QCOMPARE(adoDegeri(kv, QStringLiteral("Initial Catalog")), veritabani);
        QCOMPARE(adoDegeri(kv, QStringLiteral("Data Source")), sunucu);
        QCOMPARE(adoDegeri(kv, QStringLiteral("Workstation ID")), QStringLiteral("ZOVARUDID"));

        // SQL Server's login takes the values themselves, not the string above
        db::SqlServerLogin g =
            startup::SqlServerGirisi(a.SunucuAdi, a.DatabaseAdi, a.DatabaseKullanici, a.DatabaseSifre, a.OdbcSurucu);
        QCOMPARE(g.server, sunucu);
        QCOMPARE(g.database, veritabani);
        QCOMPARE(g.user, kullanici);
        QCOMPARE(g.password, sifre);
        QCOMPARE(g.workstation, QStringLiteral("ZOVARUDID"));
        // An ordinary user name gives a SQL login, not integrated security.
        QVERIFY(!g.integratedSecurity);
        // and Microsoft's driver, reading by the standard's rule, gets each of them whole
        g.odbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
        // Reparsing with odbcOku checks that values containing ';', '}' or quotes were quoted so
        // that each comes back whole.
        const auto ms = odbcOku(db::odbcConnectionString(g));
        QCOMPARE(ms.value(QStringLiteral("DRIVER")), QStringLiteral("ODBC Driver 18 for SQL Server"));
        QCOMPARE(ms.value(QStringLiteral("SERVER")), sunucu);
        QCOMPARE(ms.value(QStringLiteral("DATABASE")), veritabani);
        QCOMPARE(ms.value(QStringLiteral("UID")), kullanici);
        QCOMPARE(ms.value(QStringLiteral("PWD")), sifre);
    }

    // The user name written exactly as "windowsdomainuser" switches to a trusted connection and
    // drops both user and password.
    void integratedSecurityIgnoresThePassword() {
        QTemporaryDir dir;
        const auto a = startup::readConfig(
            yaz(dir, "[Baglanti]\nSurucu=sqlserver\nSunucuAdi=SRV\\I,1433\nDatabaseAdi=TarvoDB\n"
                     "DatabaseKullanici=windowsdomainuser\nDatabaseSifre=a;b\n"));
        const db::SqlServerLogin g =
            startup::SqlServerGirisi(a.SunucuAdi, a.DatabaseAdi, a.DatabaseKullanici, a.DatabaseSifre, a.OdbcSurucu);
        QVERIFY(g.integratedSecurity);
        QCOMPARE(g.user, QString());
        QCOMPARE(g.password, QString());
        // With no ODBC driver named in the file the string uses FreeTDS, and "SRV\I,1433" is split
        // into SERVER and PORT.
        QCOMPARE(db::odbcConnectionString(g),
                 QStringLiteral("DRIVER={FreeTDS};SERVER=SRV\\I;PORT=1433;DATABASE=TarvoDB;Trusted_Connection=Yes;"
                                "WSID=ZOVARUDID;TDS_Version=7.4;ClientCharset=UTF-8"));
        // only that very spelling
        const db::SqlServerLogin other =
            startup::SqlServerGirisi(a.SunucuAdi, a.DatabaseAdi, QStringLiteral("WindowsDomainUser"), QStringLiteral("a;b"), {});
        QVERIFY(!other.integratedSecurity);
        QCOMPARE(other.user, QStringLiteral("WindowsDomainUser"));
        QCOMPARE(other.password, QStringLiteral("a;b"));
    }

    // Anything that would have to be guessed at is reported with the file and the line.
    void hataliDosya_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("satir");
        QTest::addColumn<QString>("ne");
        QTest::newRow("line without =") << QByteArray("[Baglanti]\nSurucu=sqlserver\nSunucuAdi sql01\n") << 3
                                        << "satır \"anahtar=değer\" biçiminde değil";
        QTest::newRow("empty key") << QByteArray("\xEF\xBB\xBF[Baglanti]\r\nSunucuAdi=x\r\n=y\r\n") << 3
                                   << "satır \"anahtar=değer\" biçiminde değil";
        // "[Diger" without its ']' is not taken as a section, so it is reported as a bad key=value
        // line.
        QTest::newRow("unclosed section inside") << QByteArray("[Baglanti]\n[Diger\nSunucuAdi=x\n") << 2
                                                 << "satır \"anahtar=değer\" biçiminde değil";
        QTest::newRow("repeated key") << QByteArray("[Baglanti]\nSunucuAdi=a\n\nsunucuadi=b\n") << 4
                                      << "SunucuAdi ikinci kez yazılmış (ilki satır 2)";
        // A plain key and its .base64 form count as the same key, even in a second [Baglanti]
        // section.
        QTest::newRow("repeated across sections")
            << QByteArray("[Baglanti]\nDatabaseSifre=a\n[Baglanti]\nDatabaseSifre.base64=Yg==\n") << 4
            << "DatabaseSifre ikinci kez yazılmış (ilki satır 2)";
        QTest::newRow("unknown key") << QByteArray("[Baglanti]\nSunucu=a\n") << 2 << "bilinmeyen anahtar \"Sunucu\"";
        QTest::newRow("not UTF-8") << QByteArray("[Baglanti]\nSunucuAdi=a\nDatabaseSifre=\xFE\xFD\n") << 3
                                   << "metin UTF-8 değil; dosyayı UTF-8 olarak kaydediniz";
        QTest::newRow("unknown driver") << QByteArray("[Baglanti]\n\nSurucu=mssql\nSunucuAdi=a\n") << 3
                                        << "Surucu \"sqlite\" ya da \"sqlserver\" olmalı";
        QTest::newRow("bad base64") << QByteArray("[Baglanti]\nDatabaseSifre.base64=***\n") << 2
                                    << "DatabaseSifre.base64 geçerli bir base64 metni değil";
        // WebZamanAsimi must be a bare whole number of seconds from 1 to 3600, so "90 sn", 0 and
        // 3601 are all refused.
        const QString zamanAsimi =
            QStringLiteral("WebZamanAsimi 1 ile 3600 arasında bir saniye sayısı olmalı");
        QTest::newRow("web time-out with a unit")
            << QByteArray("[Baglanti]\nSunucuAdi=a\nWebZamanAsimi=90 sn\n") << 3 << zamanAsimi;
        QTest::newRow("web time-out 0") << QByteArray("[Baglanti]\nwebzamanasimi=0\n") << 2 << zamanAsimi;
        QTest::newRow("web time-out beyond an hour")
            << QByteArray("[Baglanti]\nWebZamanAsimi=3601\n") << 2 << zamanAsimi;
    }
    void hataliDosya() {
        QFETCH(QByteArray, ini);
        QFETCH(int, satir);
        QFETCH(QString, ne);
        QTemporaryDir dir;
        const QString dosya = yaz(dir, ini);
        const auto a = startup::readConfig(dosya);
        // The error text is the native path, the line and the message.
        QCOMPARE(a.hata, QStringLiteral("%1, satır %2: ").arg(QDir::toNativeSeparators(dosya)).arg(satir) + ne);
        // On error no partial settings are returned: SunucuAdi stays empty even when the file set
        // it before the bad line.
        QVERIFY(a.SunucuAdi.isEmpty());

        // start-up ends before connecting, with the file and line in its one message
        testing::MessageRecorder msgs;
        TDM1 dm;
        startup::Adimlar adimlar;
        bool giris = false;
        // Records whether start-up reached the login step.
        adimlar.giris = [&](TDM1&) { giris = true; };
        QCOMPARE(startup::BaslangicSirasi(dm, a, adimlar), int(startup::AyarHatasi));
        // Exactly one message, made of the fixed prefix and the parser's error text.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("HATA: Bağlantı ayarları okunamadı. ") + a.hata});
        QVERIFY(!dm.TarvoDB.isOpen());
        QVERIFY(!giris);
    }

    // The seconds a web service is given to answer, from the start on for every call.
    void webTimeOutSetsTheClientsDefault_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("ms");
        // Without the key the default is 60 seconds, i.e. 60000 ms.
        QTest::newRow("not given") << QByteArray("[Baglanti]\nSurucu=sqlite\n") << 60000;
        QTest::newRow("given") << QByteArray("[Baglanti]\nWebZamanAsimi = 5\n") << 5000;
        QTest::newRow("an hour") << QByteArray("[Baglanti]\nWebZamanAsimi=3600\n") << 3600000;
    }
    void webTimeOutSetsTheClientsDefault() {
        QFETCH(QByteArray, ini);
        QFETCH(int, ms);
        // The default is process-wide, so it is restored by a scope guard even when a QCOMPARE
        // returns early.
        const int onceki = soap::Client::defaultTimeoutMs();
        const auto geriAl = qScopeGuard([&] { soap::Client::setDefaultTimeoutMs(onceki); });
        // Setting 1 first makes the check below prove that start-up wrote the value.
        soap::Client::setDefaultTimeoutMs(1);
        QTemporaryDir dir;
        const auto a = startup::readConfig(yaz(dir, ini));
        QCOMPARE(a.hata, QString());
        // WebZamanAsimi is in seconds, e.g. 5 gives 5000 ms.
        QCOMPARE(a.WebZamanAsimi * 1000, ms);
        testing::MessageRecorder msgs;
        TDM1 dm;
        // Start-up stops with SunucuYok because these files name no server, yet the time-out is
        // already applied.
        QCOMPARE(startup::BaslangicSirasi(dm, a, {}), int(startup::SunucuYok)); // no server in these files
        QCOMPARE(soap::Client::defaultTimeoutMs(), ms);
        // A newly built client takes the default.
        QCOMPARE(soap::Client().timeoutMs(), ms);
    }

    void missingFileGivesEmptySettings() {
        QTemporaryDir dir;
        // A missing file is not an error; dosya still records the path asked for.
        const auto a = startup::readConfig(dir.filePath(QStringLiteral("yok.ini")));
        QCOMPARE(a.hata, QString());
        QVERIFY(a.SunucuAdi.isEmpty());
        QCOMPARE(a.dosya, dir.filePath(QStringLiteral("yok.ini")));
        // A folder in place of the file is reported as an error.
        QVERIFY(!startup::readConfig(dir.path()).hata.isEmpty()); // a folder is not a file
    }

    // A SQLite file named with a comma (and a semicolon) is the file that is opened.
    void sqlitePathWithComma_data() {
        QTest::addColumn<QString>("ad");
        QTest::newRow("comma") << "veri,2024.db";
        QTest::newRow("comma and semicolon") << "veri,2024;yedek.db";
    }
    void sqlitePathWithComma() {
        QFETCH(QString, ad);
        testing::TempDb tmp;
        const QString yol = QDir(tmp.dir()).filePath(ad);
        // Renames the temporary database to the name under test.
        QVERIFY(QFile::rename(tmp.path(), yol));
        {
            db::Connection c;
            c.openSqliteFile(yol);
            c.execute(QStringLiteral("UPDATE SABITLER SET LOKASYONADI = 'VİRGÜLLÜ DOSYA'"));
        }
        const QString ini = QDir(tmp.dir()).filePath(QStringLiteral("TarvoAntrepo.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Baglanti]\nSurucu=sqlite\nSunucuAdi=" + ad.toUtf8() + "\n");
        f.close();
        const auto a = startup::readConfig(ini);
        QCOMPARE(a.SunucuAdi, yol);

        testing::MessageRecorder msgs;
        TDM1 dm;
        startup::Adimlar adimlar;
        // The login stub just marks LogonOK so that start-up can continue.
        adimlar.giris = [](TDM1& d) { d.LogonOK = true; };
        QCOMPARE(startup::BaslangicSirasi(dm, a, adimlar), int(startup::Devam));
        QCOMPARE(msgs.texts(), QStringList());
        // The value written into the renamed file shows that this file is the one opened.
        QCOMPARE(dm.LOKASYONADI, QStringLiteral("VİRGÜLLÜ DOSYA"));
        QSqlQuery q = dm.TarvoDB.run(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"), {});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), yol);
    }
};

// The test class is declared in this source file, so its moc output is included right after it.
TARVO_TEST_MAIN(BaglantiAyarlariTest)
#include "test_baglanti_ayarlari.moc"
