/*
 * Checks the command-line reader startup::KomutSatiriniOku against a table of argument lists,
 * comparing for each row the config file, the login values, the help flag and the error text it
 * returns. It also checks that startup::KomutSatiriYardimi returns the program's own Turkish usage
 * text, with the options, their descriptions and an example of a dash value after "--".
 */
#include "support/TestSupport.h"

#include "startup/KomutSatiri.h"

class KomutSatiriTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the arguments, then the expected config path, the login values (user, then
    // password), the help flag and the error message; an empty error means the list was accepted.
    void okunur_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("giris");
        QTest::addColumn<bool>("yardim");
        QTest::addColumn<QString>("hata");
        QTest::newRow("nothing") << QStringList{} << "" << QStringList{} << false << "";
        QTest::newRow("user and password") << QStringList{"AHMET", "parola"} << "" << QStringList{"AHMET", "parola"}
                                           << false << "";
        QTest::newRow("config, then login") << QStringList{"--config", "/a b/x.ini", "AHMET", "p"} << "/a b/x.ini"
                                            << QStringList{"AHMET", "p"} << false << "";
        QTest::newRow("config=") << QStringList{"AHMET", "--config=x,1.ini"} << "x,1.ini" << QStringList{"AHMET"}
                                 << false << "";
        // After "--" every argument is taken as a login value, even one such as "--help" that
        // looks like an option, while "--config" given before it still applies.
        QTest::newRow("dash values after --")
            << QStringList{"--config", "a.ini", "--", "-ALI", "--help"} << "a.ini" << QStringList{"-ALI", "--help"}
            << false << "";
        // Only the first "--" ends option reading: the second one is kept as an ordinary value and
        // becomes the password here.
        QTest::newRow("-- then a second --") << QStringList{"--", "ALI", "--"} << "" << QStringList{"ALI", "--"}
                                             << false << "";
        QTest::newRow("lone dash is a value") << QStringList{"ALI", "-"} << "" << QStringList{"ALI", "-"} << false
                                              << "";
        QTest::newRow("--help") << QStringList{"--help"} << "" << QStringList{} << true << "";
        QTest::newRow("-h") << QStringList{"ALI", "-h"} << "" << QStringList{"ALI"} << true << "";
        // An error row still records what was read before the fault: "ALI" stays the user although
        // the unknown option makes the list rejected.
        QTest::newRow("dash password without --")
            << QStringList{"ALI", "-gizli"} << "" << QStringList{"ALI"} << false
            << "Bilinmeyen seçenek: -gizli. \"-\" ile başlayan bir kullanıcı adı ya da şifre \"--\" ardından "
               "yazılır.";
        QTest::newRow("config without a file") << QStringList{"--config"} << "" << QStringList{} << false
                                               << "--config seçeneği bir dosya adı ister.";
        // Values beyond two are not dropped silently: the first two fill the login and the third
        // is named in the error text.
        QTest::newRow("three values") << QStringList{"A", "B", "C"} << "" << QStringList{"A", "B"} << false
                                      << "Fazla argüman: C. Yalnız kullanıcı adı ve şifre verilebilir.";
    }
    void okunur() {
        QFETCH(QStringList, args);
        QFETCH(QString, config);
        QFETCH(QStringList, giris);
        QFETCH(bool, yardim);
        QFETCH(QString, hata);
        const auto k = startup::KomutSatiriniOku(args);
        QCOMPARE(k.config, config);
        QCOMPARE(k.giris, giris);
        QCOMPARE(k.yardim, yardim);
        QCOMPARE(k.hata, hata);
    }

    void yardimTurkce() {
        const QString t = startup::KomutSatiriYardimi();
        // The usage line must open the text and end with a newline, so it is the first line the
        // user sees; the option list comes after it.
        QVERIFY(t.startsWith(QStringLiteral("Kullanım: TarvoAntrepo [seçenekler] [--] [kullanıcı [şifre]]\n")));
        QVERIFY(t.contains(QStringLiteral("  --config DOSYA")));
        QVERIFY(t.contains(QStringLiteral("Bağlantı ayarları dosyası.")));
        QVERIFY(t.contains(QStringLiteral("  -h, --help")));
        QVERIFY(t.contains(QStringLiteral("Bu yardımı gösterir ve çıkar.")));
        QVERIFY(t.contains(QStringLiteral("Giriş için şifre.")));
        QVERIFY(t.contains(QStringLiteral("TarvoAntrepo -- -ALI -gizli")));
        QVERIFY(!t.contains(QStringLiteral("Displays"))); // nothing of Qt's English help
    }
};

TARVO_TEST_MAIN(KomutSatiriTest)
#include "test_komut_satiri.moc"
