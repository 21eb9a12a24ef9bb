// A site's SQL Server settings, tried as the site does: the program started as a process with
// FreeTDS and unixODBC, against the stand-in server, which records what reaches it.
#include "support/Program.h"
#include "support/SqlServerStandIn.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>

using testing::dosyaYaz;
using testing::mesajlar;
using testing::Ortam;
using testing::SqlServerStandIn;
using testing::Sonuc;

namespace {

const QString kBaglantiHatasi =
    QStringLiteral("HATA: Veritabanı bağlantısı kurulamadı! Lütfen bağlantı ayarlarınızı kontrol ediniz...");

// [Baglanti] for SQL Server with these lines added.
QByteArray ayarlar(const QString& sunucu, const QByteArray& digerleri) {
    return "[Baglanti]\nSurucu=sqlserver\nSunucuAdi=" + sunucu.toUtf8() + "\nDatabaseAdi=TarvoDB\n" + digerleri;
}

QString sunucuAdi(QString yazilan, const SqlServerStandIn& s) {
    return yazilan.replace(QStringLiteral("HOST"), s.host()).replace(QStringLiteral("PORT"), QString::number(s.port()));
}

} // namespace

class SqlServerBaglantiTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_odbc;

    // The program's environment: FreeTDS registered as "FreeTDS", whatever the machine has.
    void hazirla(Ortam& o) const { o.ortamaEkle(QStringLiteral("ODBCSYSINI"), m_odbc.path()); }

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(testing::program()), "TARVO_TEST_BIN does not name the program");
        QVERIFY2(!testing::registerFreeTds(m_odbc.path()).isEmpty(), "tdsodbc (FreeTDS) is not installed");
    }

    // Setting written -> what the server received. The stand-in refuses every login (error
    // 18456) after decoding it, so each run ends with the connection message and exit 3; a value
    // FreeTDS cannot carry is refused at start instead, naming its setting, and nothing is sent.
    void ayarSunucuyaYazildigiGibiUlasir_data() {
        QTest::addColumn<QString>("sunucu");      // SunucuAdi, HOST and PORT the stand-in's
        QTest::addColumn<QString>("ornek");       // the instance the stand-in's Browser knows
        QTest::addColumn<bool>("port1433");       // the stand-in on the default port
        QTest::addColumn<QByteArray>("giris");    // the user and password lines
        QTest::addColumn<QString>("kullanici");   // received
        QTest::addColumn<QString>("sifre");       // received
        QTest::addColumn<QStringList>("tarayici"); // instances asked on UDP 1434
        QTest::addColumn<QString>("ret");         // the message of a refusal at start

        const QByteArray tarvo = "DatabaseKullanici=tarvo\n";
        QTest::newRow("host,port") << "HOST,PORT" << "" << false << tarvo + "DatabaseSifre=gizli\n" << "tarvo"
                                   << "gizli" << QStringList{} << "";
        QTest::newRow("host alone (1433)") << "HOST" << "" << true << tarvo + "DatabaseSifre=gizli\n" << "tarvo"
                                           << "gizli" << QStringList{} << "";
        QTest::newRow("SRV\\INSTANCE") << "HOST\\SQL2019" << "SQL2019" << false << tarvo + "DatabaseSifre=gizli\n"
                                       << "tarvo" << "gizli" << QStringList{"SQL2019"} << "";
        QTest::newRow("host\\INSTANCE,port") << "HOST\\SQL2019,PORT" << "SQL2019" << false
                                             << tarvo + "DatabaseSifre=gizli\n" << "tarvo" << "gizli"
                                             << QStringList{} << "";
        QTest::newRow("password p;a}s\"s=w\\o{rd ğşİ x")
            << "HOST,PORT" << "" << false << tarvo + "DatabaseSifre=p;a}s\"s=w\\o{rd ğşİ x\n"
            << "tarvo" << "p;a}s\"s=w\\o{rd ğşİ x" << QStringList{} << "";
        QTest::newRow("password ab}cd") << "HOST,PORT" << "" << false << tarvo + "DatabaseSifre=ab}cd\n" << "tarvo"
                                        << "ab}cd" << QStringList{} << "";
        QTest::newRow("password q\";Data Source=x")
            << "HOST,PORT" << "" << false << tarvo + "DatabaseSifre=q\";Data Source=x\n" << "tarvo"
            << "q\";Data Source=x" << QStringList{} << "";
        const QString yuz = QStringLiteral("Şifre;}{=\"x").repeated(10);
        QTest::newRow("password of 100 characters") << "HOST,PORT" << "" << false
                                                    << tarvo + "DatabaseSifre=" + yuz.toUtf8() + "\n" << "tarvo"
                                                    << yuz << QStringList{} << "";
        QTest::newRow("password with blanks at both ends (.base64)")
            << "HOST,PORT" << "" << false
            << tarvo + "DatabaseSifre.base64=" + QStringLiteral(" gizli şifre ").toUtf8().toBase64() + "\n"
            << "tarvo" << " gizli şifre " << QStringList{} << "";
        QTest::newRow("user DOMAIN\\user (NTLMv2)") << "HOST,PORT" << "" << false
                                                    << QByteArray("DatabaseKullanici=DOMAIN\\user\nDatabaseSifre=gizli;x\n")
                                                    << "DOMAIN\\user" << "gizli;x" << QStringList{} << "";
        QTest::newRow("Turkish user name") << "HOST,PORT" << "" << false
                                           << QByteArray("DatabaseKullanici=Şükrü_İğdır\nDatabaseSifre=gizli\n")
                                           << "Şükrü_İğdır" << "gizli" << QStringList{} << "";
        QTest::newRow("password a};b: not for FreeTDS")
            << "HOST,PORT" << "" << false << tarvo + "DatabaseSifre=a};b\n" << "" << "" << QStringList{}
            << "HATA: Bağlantı ayarı DatabaseSifre kullanılamıyor: FreeTDS sürücüsü \"};\" (kapanan süslü ayraç ve "
               "hemen ardından noktalı virgül) içeren bir değeri sunucuya iletemez. Ayarı düzeltiniz: %1";
        QTest::newRow("port out of range")
            << "HOST,70000" << "" << false << tarvo + "DatabaseSifre=gizli\n" << "" << "" << QStringList{}
            << "HATA: Bağlantı ayarı SunucuAdi kullanılamıyor: port \"70000\" 1 ile 65535 arasında bir sayı değil. "
               "Ayarı düzeltiniz: %1";
    }
    void ayarSunucuyaYazildigiGibiUlasir() {
        QFETCH(QString, sunucu);
        QFETCH(QString, ornek);
        QFETCH(bool, port1433);
        QFETCH(QByteArray, giris);
        QFETCH(QString, kullanici);
        QFETCH(QString, sifre);
        QFETCH(QStringList, tarayici);
        QFETCH(QString, ret);
        SqlServerStandIn::Options so;
        so.behaviour = SqlServerStandIn::Behaviour::Refuse;
        so.instance = ornek;
        so.port = port1433 ? 1433 : 0;
        SqlServerStandIn s(so);
        QVERIFY(s.isListening());
        Ortam o;
        hazirla(o);
        const QString ini = o.yol(QStringLiteral("TarvoAntrepo.ini"));
        dosyaYaz(ini, ayarlar(sunucuAdi(sunucu, s), giris));
        const Sonuc r = o.calistir({QStringLiteral("--config"), ini});

        if (!ret.isEmpty()) {
            QCOMPARE(r.kod, 7);
            QCOMPARE(mesajlar(r.hata), QStringList{ret.arg(ini)});
            QCOMPARE(s.connections(), 0);
            return;
        }
        QCOMPARE(r.kod, 3);
        QCOMPARE(mesajlar(r.hata), QStringList{kBaglantiHatasi});
        QCOMPARE(s.browserRequests(), tarayici);
        const auto logins = s.logins();
        QCOMPARE(logins.size(), 1);
        const testing::TdsLogin& l = logins[0];
        QCOMPARE(l.tdsVersion, quint32(0x74000004));
        QCOMPARE(l.hostName, QStringLiteral("ZOVARUDID"));
        QCOMPARE(l.database, QStringLiteral("TarvoDB"));
        if (!l.ntlmUser.isEmpty()) {
            // a domain login: the name in NTLM's AUTHENTICATE, the password proved by NTLMv2
            QCOMPARE(l.ntlmDomain + u'\\' + l.ntlmUser, kullanici);
            QVERIFY2(testing::ntlmv2Proves(l, sifre), "the NTLMv2 response is not of this password");
            QVERIFY(!testing::ntlmv2Proves(l, sifre + u'x'));
        } else {
            QCOMPARE(l.userName, kullanici);
            QCOMPARE(l.password, sifre);
        }
        QCOMPARE(s.tds50Logins(), 0);
    }

    // Whatever the network or the server does, the message and exit 3 within 30 s. Run at once:
    // a server that takes the connection and stays silent (the login time-out, 15 s), one that
    // answers a byte every 2 s and so never lets the driver's time-out run out (the program's own
    // limit, 25 s), and an instance the server's Browser does not know (FreeTDS asks 16 times,
    // once a second).
    void yanitsizSunucu30SaniyedeBiter() {
        struct Durum {
            const char* ad;
            SqlServerStandIn::Options secenek;
            QString sunucu;
            std::unique_ptr<SqlServerStandIn> sunucuTaklidi;
            std::unique_ptr<Ortam> ortam;
            std::unique_ptr<QProcess> surec;
            QElapsedTimer sure;
            qint64 ms = -1;
        };
        SqlServerStandIn::Options sessiz, damla, ornekli;
        sessiz.behaviour = SqlServerStandIn::Behaviour::Silent;
        damla.behaviour = SqlServerStandIn::Behaviour::Trickle;
        damla.trickleMs = 2000;
        ornekli.instance = QStringLiteral("SQL2019");
        Durum durumlar[] = {{"silent server", sessiz, QStringLiteral("HOST,PORT"), {}, {}, {}, {}},
                            {"server answering a byte every 2 s", damla, QStringLiteral("HOST,PORT"), {}, {}, {}, {}},
                            {"unknown instance", ornekli, QStringLiteral("HOST\\YOK"), {}, {}, {}, {}}};
        for (Durum& d : durumlar) {
            d.sunucuTaklidi = std::make_unique<SqlServerStandIn>(d.secenek);
            QVERIFY(d.sunucuTaklidi->isListening());
            d.ortam = std::make_unique<Ortam>();
            hazirla(*d.ortam);
            const QString ini = d.ortam->yol(QStringLiteral("TarvoAntrepo.ini"));
            dosyaYaz(ini, ayarlar(sunucuAdi(d.sunucu, *d.sunucuTaklidi),
                                  "DatabaseKullanici=tarvo\nDatabaseSifre=gizli\n"));
            d.surec = std::make_unique<QProcess>();
            d.surec->setProcessEnvironment(d.ortam->ortam());
            d.surec->setWorkingDirectory(d.ortam->yol(QString()));
            // the time of each end, as it happens
            connect(d.surec.get(), &QProcess::finished, this, [&d] { d.ms = d.sure.elapsed(); });
            d.sure.start();
            d.surec->start(testing::program(), {QStringLiteral("--config"), ini});
            QVERIFY(d.surec->waitForStarted());
        }
        // a limit of the test only; what counts is the time measured
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(std::begin(durumlar), std::end(durumlar), [](const Durum& d) { return d.ms >= 0; }),
                                 60000);
        for (Durum& d : durumlar) {
            const QString ad = QLatin1String(d.ad);
            qInfo().noquote() << ad << "ended after" << d.ms << "ms";
            QCOMPARE(d.surec->exitStatus(), QProcess::NormalExit);
            QCOMPARE(d.surec->exitCode(), 3);
            QCOMPARE(mesajlar(QString::fromUtf8(d.surec->readAllStandardError())), QStringList{kBaglantiHatasi});
            QVERIFY2(d.ms < 30000, qPrintable(QStringLiteral("%1: %2 ms").arg(ad).arg(d.ms)));
            QCOMPARE(d.sunucuTaklidi->tds50Logins(), 0);
            QVERIFY(d.sunucuTaklidi->logins().isEmpty());
        }
        // one connection each for the servers, never a second one with another login
        QCOMPARE(durumlar[0].sunucuTaklidi->connections(), 1);
        QCOMPARE(durumlar[0].sunucuTaklidi->preLogins(), 1);
        QVERIFY2(durumlar[0].ms >= 14000, "the login time-out is 15 s");
        QCOMPARE(durumlar[1].sunucuTaklidi->connections(), 1);
        QVERIFY2(durumlar[1].ms >= 24000, "the program's own limit is 25 s");
        QCOMPARE(durumlar[2].sunucuTaklidi->connections(), 0);
        QVERIFY(durumlar[2].sunucuTaklidi->browserRequests().contains(QStringLiteral("YOK")));
    }

    // Integrated security on Linux goes through Kerberos: without a ticket the message says so,
    // and nothing is sent to the server.
    void kerberosBiletiYoksaSoylenir() {
        SqlServerStandIn s;
        Ortam o;
        hazirla(o);
        dosyaYaz(o.yol(QStringLiteral("krb5.conf")), "[libdefaults]\n default_realm = ANTREPO.TEST\n");
        o.ortamaEkle(QStringLiteral("KRB5_CONFIG"), o.yol(QStringLiteral("krb5.conf")));
        o.ortamaEkle(QStringLiteral("KRB5CCNAME"), QStringLiteral("FILE:") + o.yol(QStringLiteral("krb5cc_yok")));
        o.ortamaEkle(QStringLiteral("KRB5_CLIENT_KTNAME"), QStringLiteral("FILE:") + o.yol(QStringLiteral("yok.keytab")));
        const QString ini = o.yol(QStringLiteral("TarvoAntrepo.ini"));
        dosyaYaz(ini, ayarlar(s.host() + u',' + QString::number(s.port()),
                              "DatabaseKullanici=windowsdomainuser\nDatabaseSifre=yok sayilir\n"));
        const Sonuc r = o.calistir({QStringLiteral("--config"), ini});
        QCOMPARE(r.kod, 3);
        QCOMPARE(mesajlar(r.hata),
                 QStringList{kBaglantiHatasi + QStringLiteral(" Windows tümleşik güvenliği (DatabaseKullanici="
                                                              "windowsdomainuser) için Kerberos bileti yok: bileti "
                                                              "\"kinit kullanici@ALAN.ADI\" ile alınız; zamanlanmış "
                                                              "işler için bir keytab kullanınız.")});
        QCOMPARE(s.connections(), 0);
    }
};

TARVO_TEST_MAIN(SqlServerBaglantiTest)
#include "test_sqlserver_baglanti.moc"
