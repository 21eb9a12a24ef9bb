// A declaration fetched from a web source: asked of the tools' declaration service over HTTP
// and HTTPS, mapped to the warehouse rows, or refused with the text the user is shown.
#include "support/TestSupport.h"
#include "support/WebServisi.h"

#include "acquisition/ITarvoWS1.h"
#include "acquisition/WebKaynagi.h"
#include "fixture/DemoData.h"
#include "platform/soap/Client.h"
#include "schema/DataModule1.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QTcpServer>

using acquisition::WebCevabi;
using acquisition::WebHatasi;
using soap::Value;

// Registers soap::Value with the meta-type system, so malformedAnswersAreRefused_data can declare
// a Value column and QFETCH can take it back out of the QVariant the test data is held in.
Q_DECLARE_METATYPE(soap::Value)

namespace {

// The registration number used across this file. iste asks for it by default, beklenen expects it
// in TESCILNO, and the service's declarations are stored under it. So a row asking for another
// number, such as YOK1, finds nothing.
const QString kTescil = QStringLiteral("25330100AN000123");

// Gives a midnight QDateTime, not a QDate. ayni compares meta types as well as values, so the
// expected registration and summary dates must be date-times to match what the mapping gives.
QDateTime gun(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The rows that gumrukBeyannamesiEkle's declaration gives, as the web path maps them.
acquisition::BeyannameVerisi beklenen(int kalem, int ozet, int teminat, const QVariant& kapAdedi = 3) {
    acquisition::BeyannameVerisi v;
    v.baslik = {{QStringLiteral("TESCILNO"), kTescil},
                {QStringLiteral("TESCILTARIHI"), gun(2025, 3, 14)},
                {QStringLiteral("GUMRUKKODU"), QStringLiteral("330100")},
                {QStringLiteral("ANTREPOKODU"), QStringLiteral("C3301001")},
                {QStringLiteral("KAPADEDI"), 12},
                {QStringLiteral("BEYANTURU"), QStringLiteral("AN")},
                {QStringLiteral("REJIMKODU"), QStringLiteral("7100")},
                {QStringLiteral("FIRMA"), QStringLiteral("Alıcı Tekstil A.Ş.")},
                {QStringLiteral("CIKISTAKIARACINTIPININKODU"), QStringLiteral("3")},
                {QStringLiteral("CIKISTAKIARACINKIMLIGI"), QStringLiteral("34 ABC 123")},
                {QStringLiteral("BRUTKG"), 1500.25},
                {QStringLiteral("NETKG"), 1400.5}};
    // Items are numbered from 1, and KALEMSIRANO, the GTIP suffix and the text suffixes all carry
    // the same i. With kalem = 0 the list stays empty.
    for (int i = 1; i <= kalem; ++i) {
        acquisition::KalemVerisi k;
        k.alanlar = {{QStringLiteral("KALEMSIRANO"), i},
                     {QStringLiteral("GTIP"), QStringLiteral("84713000000%1").arg(i)},
                     {QStringLiteral("TICARITANIMI"), QStringLiteral("Dizüstü bilgisayar %1").arg(i)},
                     {QStringLiteral("KAPCINSI"), QStringLiteral("CT")},
                     {QStringLiteral("KAPADEDI"), kapAdedi},
                     {QStringLiteral("MARKA"), QStringLiteral("MARKA %1").arg(i)},
                     {QStringLiteral("KONTEYNERNO"), QStringLiteral("KONT %1").arg(i)},
                     {QStringLiteral("BRUTKG"), 100.5 * i},
                     {QStringLiteral("NETKG"), 90.25 * i},
                     {QStringLiteral("MIKTAR31"), 10.0 * i},
                     {QStringLiteral("OLCUBIRIMI31"), QStringLiteral("C62")}};
        // Each item gets exactly one opening row, and its ACILACAKKALEMSIRANO equals the item's
        // own number.
        k.acmalar.append(
            {{QStringLiteral("ACILACAKBEYANNAMENUMARASI"), QStringLiteral("24330100AN00000%1").arg(i)},
             {QStringLiteral("ACILACAKKALEMSIRANO"), i},
             {QStringLiteral("ACMAMIKTARI"), 5.0 * i},
             {QStringLiteral("BILGININTANIMI"), QStringLiteral("açma %1").arg(i)}});
        v.kalemler.append(k);
    }
    // Summary declaration j is dated March j 2025, so ozet = 2 expects dates of the 1st and 2nd.
    for (int j = 1; j <= ozet; ++j)
        v.ozetBeyanlar.append({{QStringLiteral("OZETBEYANNO"), QStringLiteral("25330100OB00000%1").arg(j)},
                               {QStringLiteral("OZETBEYANTARIHI"), gun(2025, 3, j)}});
    // The guarantee type alternates on parity: j = 1 gives NK and j = 2 gives BM. The amount is
    // 1000·j.
    for (int j = 1; j <= teminat; ++j)
        v.teminatlar.append(
            {{QStringLiteral("TEMINATTURUKODU"), j % 2 ? QStringLiteral("NK") : QStringLiteral("BM")},
             {QStringLiteral("TEMINATTUTARI"), 1000.0 * j}});
    return v;
}

// Field by field, so that a failure names the column.
void ayni(const QVariantMap& gelen, const QVariantMap& beklenen, const QString& nerede) {
    // Comparing the sorted key lists first makes a missing or extra column fail on its own, before
    // any value is looked at.
    QCOMPARE(gelen.keys(), beklenen.keys());
    for (auto it = beklenen.cbegin(); it != beklenen.cend(); ++it) {
        const QVariant g = gelen.value(it.key());
        // The meta-type check is needed because QVariant equality compares numbers across types.
        // An int 3 would equal a double 3.0, but here it fails, and the message shows where, the
        // column, and then got / expected.
        QVERIFY2(g == *it && g.metaType() == it->metaType(),
                 qPrintable(nerede + u' ' + it.key() + QStringLiteral(": ") + g.toString() +
                            QStringLiteral(" / ") + it->toString()));
    }
}

// Compares a whole declaration in order: header, items with their openings, summaries, guarantees.
// Each list's size is checked before its entries. On a mismatch QCOMPARE returns from this helper,
// so the loops never index past the end of g's lists.
void ayni(const acquisition::BeyannameVerisi& g, const acquisition::BeyannameVerisi& b) {
    ayni(g.baslik, b.baslik, QStringLiteral("başlık"));
    QCOMPARE(g.kalemler.size(), b.kalemler.size());
    for (int i = 0; i < b.kalemler.size(); ++i) {
        ayni(g.kalemler[i].alanlar, b.kalemler[i].alanlar, QStringLiteral("kalem %1").arg(i + 1));
        QCOMPARE(g.kalemler[i].acmalar.size(), b.kalemler[i].acmalar.size());
        for (int j = 0; j < b.kalemler[i].acmalar.size(); ++j)
            ayni(g.kalemler[i].acmalar[j], b.kalemler[i].acmalar[j], QStringLiteral("açma %1").arg(j + 1));
    }
    QCOMPARE(g.ozetBeyanlar.size(), b.ozetBeyanlar.size());
    for (int j = 0; j < b.ozetBeyanlar.size(); ++j)
        ayni(g.ozetBeyanlar[j], b.ozetBeyanlar[j], QStringLiteral("özet beyan %1").arg(j + 1));
    QCOMPARE(g.teminatlar.size(), b.teminatlar.size());
    for (int j = 0; j < b.teminatlar.size(); ++j)
        ayni(g.teminatlar[j], b.teminatlar[j], QStringLiteral("teminat %1").arg(j + 1));
}

// A port where nothing listens.
quint16 kapaliPort() {
    // Port 0 lets the system pick a free local port. Closing the server right after leaves that
    // port with no listener, so a connection to it is refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

// Starts from the test service's default settings and applies one change, so each test states only
// the setting it cares about.
tarvows::Ayarlar ayar(const std::function<void(tarvows::Ayarlar&)>& degistir) {
    tarvows::Ayarlar a = testing::WebServisi::varsayilan();
    degistir(a);
    return a;
}

} // namespace

// Each test function gets its own temporary warehouse database and data module, created in init
// and torn down in cleanup. iste points the module's WSUrl at whichever service a test started.
class WebKaynagiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // Declared after m_tmp, so on destruction the module goes before the database it was opened
    // on. cleanup resets them in the same order.
    std::unique_ptr<TDM1> m_dm;

    // WSUrl is set on the shared data module before every call, so one test can talk to several
    // services in turn. The default user and password are the ones the service accepts; the
    // wrong-password row differs only in case.
    WebCevabi iste(const QString& adres, const QString& tescil = kTescil,
                   const QString& kullanici = QStringLiteral("u"),
                   const QString& sifre = QStringLiteral("p")) {
        m_dm->WSUrl = adres;
        return acquisition::WebdenBeyannameIste(*m_dm, kullanici, sifre, tescil);
    }

    // Turns a refusal into its text so tests can compare prefixes. When an answer does come, it
    // returns a marker instead, which fails those comparisons with a readable message. Exceptions
    // other than WebHatasi still propagate.
    QString hata(const QString& adres) {
        try {
            iste(adres);
        } catch (const WebHatasi& e) {
            return e.metin();
        }
        return QStringLiteral("(yanıt geldi)");
    }

private slots:
    // DM1 is pointed at this test's module, presumably for code that reads the global rather than
    // taking the module as an argument.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
    }
    // DM1 is cleared before the module is freed, so the global never points at a destroyed module.
    // The SOAP client's default time-out goes back to 60000 ms because
    // silentServiceEndsAtTheTimeOut lowers it process-wide.
    void cleanup() {
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        soap::Client::setDefaultTimeoutMs(60000);
    }

    // three items, two summary declarations (written under each item), two guarantees
    void mapsTheDeclaration_data() {
        // Runs the same mapping check once with inline encoding and once with multi-reference
        // encoding.
        QTest::addColumn<bool>("multiRef");
        QTest::newRow("inline") << false;
        QTest::newRow("multi-reference") << true;
    }
    void mapsTheDeclaration() {
        // The service is told which encoding to answer in; the client must map both the same way.
        QFETCH(bool, multiRef);
        testing::WebServisi servis(ayar([&](tarvows::Ayarlar& a) { a.multiRef = multiRef; }));
        testing::gumrukBeyannamesiEkle(servis.gumruk(), kTescil, 3, 2, 2);
        // The number is sent with blanks on both sides. The check below reads the recorded request
        // body back through the contract and finds TescilNo already trimmed.
        const WebCevabi c = iste(servis.adres(), QStringLiteral("  ") + kTescil + QStringLiteral(" "));
        QCOMPARE(c.HataKodu, QStringLiteral("00"));
        ayni(c.Beyanname, beklenen(3, 2, 2));
        // sent trimmed; the answer was written the way asked for
        QCOMPARE(soap::readRequest(servis.istekler().first().govde, acquisition::ITarvoWSSozlesmesi())
                     .parameters.text(QStringLiteral("TescilNo")),
                 kTescil);
    }

    // Two services hold identical data (4 items, 3 summaries, 1 guarantee, package count 2.9) and
    // differ only in encoding. So any difference between the two mapped declarations comes from
    // how the answer was decoded.
    void inlineAndMultiRefAnswersGiveTheSameRows() {
        testing::WebServisi icte;
        testing::WebServisi cokluBasvuru(ayar([](tarvows::Ayarlar& a) { a.multiRef = true; }));
        for (auto* s : {&icte, &cokluBasvuru})
            testing::gumrukBeyannamesiEkle(s->gumruk(), kTescil, 4, 3, 1, 2.9);
        const WebCevabi a = iste(icte.adres());
        const WebCevabi b = iste(cokluBasvuru.adres());
        QVERIFY(a.Beyanname.kalemler.size() == 4);
        ayni(a.Beyanname, b.Beyanname);
        // Confirms the inline service really answered through its server rather than the call
        // failing over elsewhere.
        QVERIFY(!icte.sunucu().istekler().isEmpty());
    }

    // A declaration with no items must still map its header, its 2 summaries and its 2 guarantees;
    // the empty item list is not an error.
    void noItemsStillGivesHeaderAndGuarantees() {
        testing::WebServisi servis;
        testing::gumrukBeyannamesiEkle(servis.gumruk(), kTescil, 0, 2, 2);
        const WebCevabi c = iste(servis.adres());
        QCOMPARE(c.HataKodu, QStringLiteral("00"));
        ayni(c.Beyanname, beklenen(0, 2, 2));
        QVERIFY(c.Beyanname.kalemler.isEmpty());
        QCOMPARE(c.Beyanname.teminatlar.size(), 2);
    }

    // Fractional package counts become integers by truncation toward zero: 2.9 becomes 2, 0.99
    // becomes 0 and -2.9 becomes -2. An integer 7 passes unchanged.
    void packageCountTruncatedTowardZero_data() {
        QTest::addColumn<QVariant>("adet");
        QTest::addColumn<int>("kayit");
        QTest::newRow("2.9") << QVariant(2.9) << 2;
        QTest::newRow("0.99") << QVariant(0.99) << 0;
        QTest::newRow("-2.9") << QVariant(-2.9) << -2;
        QTest::newRow("7") << QVariant(7) << 7;
    }
    void packageCountTruncatedTowardZero() {
        QFETCH(QVariant, adet);
        QFETCH(int, kayit);
        testing::WebServisi servis;
        // One item, no summaries or guarantees, with the row's package count given to the service
        // as sent.
        testing::gumrukBeyannamesiEkle(servis.gumruk(), kTescil, 1, 0, 0, adet);
        const WebCevabi c = iste(servis.adres());
        QCOMPARE(c.Beyanname.kalemler.size(), 1);
        QCOMPARE(c.Beyanname.kalemler.first().alanlar.value(QStringLiteral("KAPADEDI")), QVariant(kayit));
    }

    // Service-level refusals: an unknown number gives code 01, and a password differing only in
    // case gives 02. Each row comes with the exact Bilgi text.
    void serviceErrorCodesComeBackWithoutDeclaration_data() {
        QTest::addColumn<QString>("tescil");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("bilgi");
        QTest::newRow("unknown number")
            << QStringLiteral("YOK1") << QStringLiteral("p") << QStringLiteral("01")
            << QStringLiteral("YOK1 tescil numaralı beyanname bulunamadı.");
        QTest::newRow("wrong password") << kTescil << QStringLiteral("P") << QStringLiteral("02")
                                        << QStringLiteral("Kullanıcı adı ya da şifre hatalı.");
    }
    // These codes come back as an answer, not as a WebHatasi, and the declaration's header, items
    // and guarantees are all left empty.
    void serviceErrorCodesComeBackWithoutDeclaration() {
        QFETCH(QString, tescil);
        QFETCH(QString, sifre);
        QFETCH(QString, kod);
        QFETCH(QString, bilgi);
        testing::WebServisi servis;
        testing::gumrukBeyannamesiEkle(servis.gumruk(), kTescil, 1, 1, 1);
        const WebCevabi c = iste(servis.adres(), tescil, QStringLiteral("u"), sifre);
        QCOMPARE(c.HataKodu, kod);
        QCOMPARE(c.Bilgi, bilgi);
        QVERIFY(c.Beyanname.baslik.isEmpty() && c.Beyanname.kalemler.isEmpty() &&
                c.Beyanname.teminatlar.isEmpty());
    }

    // the customs users log on with their own passwords when the service has no fixed user
    void customsUsersLogOn() {
        // With the fixed user cleared, the service checks logons against the customs database's
        // KULLANICI table instead.
        testing::WebServisi servis(ayar([](tarvows::Ayarlar& a) { a.kullanici.clear(); }));
        // AHMET's stored password is set to the fixture's stored form of gizli1, so only that
        // plain password should log on.
        servis.gumruk().execute(QStringLiteral("UPDATE KULLANICI SET SIFRE = :S WHERE LOGONADI = 'AHMET'"),
                                {fixture::demoSifre(QStringLiteral("gizli1"))});
        testing::gumrukBeyannamesiEkle(servis.gumruk(), kTescil, 1, 0, 0);
        // The right password gives 00, and a wrong one for the same user gives 02.
        QCOMPARE(iste(servis.adres(), kTescil, QStringLiteral("AHMET"), QStringLiteral("gizli1")).HataKodu,
                 QStringLiteral("00"));
        QCOMPARE(iste(servis.adres(), kTescil, QStringLiteral("AHMET"), QStringLiteral("gizli2")).HataKodu,
                 QStringLiteral("02"));
    }

    // Each metin is only a prefix: the test checks startsWith, so variable tails such as the port
    // number or the server's reason text are not compared.
    void failuresCarryTheClientsText_data() {
        QTest::addColumn<QString>("durum");
        QTest::addColumn<QString>("metin");
        QTest::newRow("nothing listens")
            << QStringLiteral("kapali") << QStringLiteral("Web servisine bağlanılamadı (http://127.0.0.1:");
        QTest::newRow("SOAP fault") << QStringLiteral("fault")
                                    << QStringLiteral("Servis bakımda: yarın gelin.");
        QTest::newRow("HTTP error") << QStringLiteral("404")
                                    << QStringLiteral("Web servisi HTTP 404 Not Found ile");
        // With an empty address, the text shows only the service path, which means the path is
        // appended to whatever WSUrl holds.
        QTest::newRow("empty WSUrl")
            << QStringLiteral("bos")
            << QStringLiteral(
                   "Web servisinin adresi geçersiz, bir HTTP ya da HTTPS adresi olmalı: \"/soap/ITarvoWS\"");
        QTest::newRow("not a SOAP answer")
            << QStringLiteral("html")
            << QStringLiteral("Web servisinin yanıtı okunamadı: satır 1: SOAP 1.1 zarfı değil");
        QTest::newRow("code 00 without declaration")
            << QStringLiteral("bos00")
            << QStringLiteral("Web servisinin yanıtı bozuk: HataKodu 00, ama beyanname yok.");
    }
    void failuresCarryTheClientsText() {
        QFETCH(QString, durum);
        QFETCH(QString, metin);
        // Canned bodies for the cases that need one. bos00 is a well-formed answer with code 00
        // and no Beyanname. For any other case, value() gives an empty QByteArray.
        const QHash<QString, QByteArray> yanitlar = {
            {QStringLiteral("fault"), soap::writeFault(QStringLiteral("SOAP-ENV:Server"),
                                                       QStringLiteral("Servis bakımda: yarın gelin."))},
            {QStringLiteral("html"), QByteArrayLiteral("<html><body>Bakım</body></html>")},
            {QStringLiteral("bos00"),
             soap::writeResponse(
                 acquisition::ITarvoWSSozlesmesi(),
                 *acquisition::ITarvoWSSozlesmesi().operation(QStringLiteral("GetBeyannameWithTescilNo")),
                 Value::structure().set(QStringLiteral("HataKodu"), QStringLiteral("00")),
                 soap::Encoding::Inline)},
        };
        testing::WebServisi servis(ayar([&](tarvows::Ayarlar& a) { a.sabitYanit = yanitlar.value(durum); }));
        QString adres = servis.adres();
        // The closed-port case replaces the whole address. The 404 case adds an extra path segment
        // that is expected to answer HTTP 404. The empty case clears the address, so the client
        // refuses it before sending anything.
        if (durum == u"kapali") adres = QStringLiteral("http://127.0.0.1:%1").arg(kapaliPort());
        if (durum == u"404") adres += QStringLiteral("/baska");
        if (durum == u"bos") adres.clear();
        const QString gelen = hata(adres);
        QVERIFY2(gelen.startsWith(metin), qPrintable(gelen));
    }

    // The declaration taken over must be the one asked for: an answer without a number or
    // with another one is refused; blanks around the number do not count.
    void theAnswerIsForTheNumberAsked_data() {
        QTest::addColumn<QVariant>("gelen"); // the answer's TescilNo; null: none
        QTest::addColumn<QString>("metin");  // the refusal; empty: taken over
        // One refusal text covers a missing number, an empty one and one of blanks only, since
        // trimmed they are all empty.
        const QString yok =
            QStringLiteral("Web servisinin yanıtında tescil numarası yok; beyanname alınmadı.");
        QTest::newRow("no number") << QVariant() << yok;
        QTest::newRow("empty number") << QVariant(QString()) << yok;
        QTest::newRow("blanks only") << QVariant(QStringLiteral("   ")) << yok;
        QTest::newRow("another declaration")
            << QVariant(QStringLiteral("25330100AN000999"))
            << QStringLiteral("Web servisi istenen %1 yerine 25330100AN000999 tescil numaralı beyannameyi "
                              "gönderdi; beyanname alınmadı.")
                   .arg(kTescil);
        // The comparison is exact, not by prefix: one extra letter is another declaration.
        QTest::newRow("one letter more")
            << QVariant(kTescil + u'X')
            << QStringLiteral("Web servisi istenen %1 yerine %1X tescil numaralı "
                              "beyannameyi gönderdi; beyanname alınmadı.")
                   .arg(kTescil);
        // Blanks around the right number are trimmed away, so the answer is taken over. An empty
        // metin marks this row.
        QTest::newRow("blanks around it") << QVariant(QStringLiteral("  %1 ").arg(kTescil)) << QString();
    }
    void theAnswerIsForTheNumberAsked() {
        QFETCH(QVariant, gelen);
        QFETCH(QString, metin);
        testing::WebServisi servis(
            ayar([&](tarvows::Ayarlar& a) { a.sabitYanit = testing::beyannameYaniti(gelen); }));
        m_dm->WSUrl = servis.adres();
        try {
            // The request itself has a leading blank, so trimming on both sides is exercised.
            const WebCevabi c = acquisition::WebdenBeyannameIste(*m_dm, QStringLiteral("u"),
                                                                 QStringLiteral("p"), u' ' + kTescil);
            // Reaching this point means the answer was taken over, which only the row with an
            // empty refusal text allows.
            QVERIFY2(metin.isEmpty(), "taken over");
            QCOMPARE(c.Beyanname.baslik.value(QStringLiteral("TESCILNO")), QVariant(kTescil));
            QCOMPARE(c.Beyanname.kalemler.size(), 1);
        } catch (const WebHatasi& e) {
            QCOMPARE(e.metin(), metin);
        }
        // Exactly one request reaches the service whether the answer is taken or refused, so a
        // refusal does not retry.
        QCOMPARE(servis.istekler().size(), 1);
    }

    // a service that takes the request and never answers: the call ends at the time-out
    void silentServiceEndsAtTheTimeOut() {
        // The silent service takes the request and never answers.
        testing::WebServisi servis(ayar([](tarvows::Ayarlar& a) { a.sessiz = true; }));
        // Lowers the client's time-out to 300 ms for every call in the process; cleanup puts 60000
        // back.
        soap::Client::setDefaultTimeoutMs(300);
        const QString gelen = hata(servis.adres());
        // The text names the time-out in milliseconds and the full endpoint, which is the service
        // address plus /soap/ITarvoWS.
        QCOMPARE(gelen, QStringLiteral("Web servisi 300 milisaniye içinde yanıt vermedi (%1/soap/ITarvoWS).")
                            .arg(servis.adres()));
        QCOMPARE(servis.istekler().size(), 1); // it did arrive
    }

    void httpsTrustedWorksUntrustedIsRefused() {
        QTemporaryDir dir;
        QString sertifika, anahtar;
        // The self-signed certificate and key are made with openssl, so the test is skipped where
        // it cannot run.
        if (!testing::sertifikaYap(dir.path(), &sertifika, &anahtar)) QSKIP("openssl is not installed");
        testing::WebServisi servis(ayar([&](tarvows::Ayarlar& a) {
            a.sertifika = sertifika;
            a.anahtar = anahtar;
        }));
        testing::gumrukBeyannamesiEkle(servis.gumruk(), kTescil, 1, 1, 1);
        // Giving the service a certificate and key makes it serve HTTPS, which the address scheme
        // shows.
        QVERIFY(servis.adres().startsWith(QStringLiteral("https://127.0.0.1:")));

        // not in the trust store: refused, and the request never reached the service
        const QString gelen = hata(servis.adres());
        QVERIFY2(
            gelen.startsWith(QStringLiteral("Web servisinin sertifikası kabul edilmedi (https://127.0.0.1:")),
            qPrintable(gelen));
        // The TLS handshake fails before any HTTP is exchanged, so no request is recorded.
        QVERIFY(servis.istekler().isEmpty());

        // The certificate is added to the process-wide default SSL configuration. The scope guard
        // puts the previous configuration back even if a later check returns early, so other tests
        // do not trust it.
        const QSslConfiguration onceki = QSslConfiguration::defaultConfiguration();
        QSslConfiguration guvenen = onceki;
        guvenen.addCaCertificates(sertifika);
        QSslConfiguration::setDefaultConfiguration(guvenen);
        const auto geriAl = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(onceki); });
        const WebCevabi c = iste(servis.adres());
        QCOMPARE(c.HataKodu, QStringLiteral("00"));
        QCOMPARE(c.Beyanname.kalemler.size(), 1);
    }

    // These answers are fed straight to the mapping, not sent over HTTP. Each row gives one
    // malformed result and the exact refusal text.
    void malformedAnswersAreRefused_data() {
        QTest::addColumn<Value>("sonuc");
        QTest::addColumn<QString>("metin");
        // Wraps a declaration in a result with code 00, so only the declaration's own shape is at
        // fault.
        const auto tamam = [](const Value& b) {
            return Value::structure()
                .set(QStringLiteral("Beyanname"), b)
                .set(QStringLiteral("HataKodu"), QStringLiteral("00"));
        };
        // Builds an item whose opening count and opening array can disagree, with a package count
        // that is 1 unless given.
        const auto kalem = [](const Value& acmalar, qint32 acmaSayisi, double adet = 1) {
            return Value::structure()
                .set(QStringLiteral("Adedi"), adet)
                .set(QStringLiteral("TCGBAcmaKapatma_count"), acmaSayisi)
                .set(QStringLiteral("TCGBAcmaKapatmalar"), acmalar);
        };
        const auto dizi = [](std::initializer_list<Value> ogeler) {
            Value a = Value::array();
            for (const Value& o : ogeler)
                a.append(o);
            return a;
        };
        // A declaration holding only its registration date, which the mapping requires, so each
        // later row fails on the one flaw it adds.
        const Value b = Value::structure().set(QStringLiteral("TescilTarihi"), QDate(2025, 3, 14));
        const QString on = QStringLiteral("Web servisinin yanıtı bozuk: ");
        // A null Value stands for no result at all.
        QTest::newRow("no result") << Value() << on + QStringLiteral("sonuç (TSonuc) yok.");
        QTest::newRow("no registration date")
            << tamam(Value::structure().set(QStringLiteral("TescilNo"), QStringLiteral("X")))
            << on + QStringLiteral("TescilTarihi tarihi yok.");
        QTest::newRow("more items counted than sent")
            << tamam(Value(b)
                         .set(QStringLiteral("Kalem_count"), 2)
                         .set(QStringLiteral("Kalemler"), dizi({kalem(dizi({}), 0)})))
            << on + QStringLiteral("Kalem_count 2, ama Kalemler dizisinde 1 kayıt var.");
        // A count with no array is checked as an array of 0 entries, so Teminat_count 1 fails.
        QTest::newRow("count without array")
            << tamam(Value(b).set(QStringLiteral("Teminat_count"), 1))
            << on + QStringLiteral("Teminat_count 1, ama Teminatlar dizisinde 0 kayıt var.");
        QTest::newRow("negative count") << tamam(Value(b).set(QStringLiteral("OzetBeyan_count"), -1))
                                        << on + QStringLiteral("OzetBeyan_count sıfırdan küçük (-1).");
        // A null entry inside the array is refused and named by its 1-based position.
        QTest::newRow("nil entry") << tamam(Value(b)
                                                .set(QStringLiteral("Kalem_count"), 1)
                                                .set(QStringLiteral("Kalemler"), dizi({Value()})))
                                   << on + QStringLiteral("Kalemler dizisinin 1. kaydı boş.");
        QTest::newRow("opening counted beyond its array")
            << tamam(Value(b)
                         .set(QStringLiteral("Kalem_count"), 1)
                         .set(QStringLiteral("Kalemler"), dizi({kalem(dizi({}), 1)})))
            << on + QStringLiteral(
                        "1. kalem: TCGBAcmaKapatma_count 1, ama TCGBAcmaKapatmalar dizisinde 0 kayıt var.");
        // 3e9 is past the 32-bit int maximum of 2147483647, so the package count is refused rather
        // than truncated. The text shows it as 3e+09.
        QTest::newRow("package count beyond int")
            << tamam(Value(b)
                         .set(QStringLiteral("Kalem_count"), 1)
                         .set(QStringLiteral("Kalemler"), dizi({kalem(dizi({}), 0, 3e9)})))
            << on + QStringLiteral("1. kalem: Adedi (3e+09) tamsayı aralığının dışında.");
        QTest::newRow("summary declaration without date")
            << tamam(Value(b)
                         .set(QStringLiteral("OzetBeyan_count"), 1)
                         .set(QStringLiteral("OzetBeyanlar"),
                              dizi({Value::structure().set(QStringLiteral("OzetBeyanNo"),
                                                           QStringLiteral("OB1"))})))
            << on + QStringLiteral("1. özet beyan: OzetBeyanTarihi tarihi yok.");
    }
    // Calls the mapping directly on the prepared value, so the refusal text depends on no network
    // or service.
    void malformedAnswersAreRefused() {
        QFETCH(Value, sonuc);
        QFETCH(QString, metin);
        try {
            acquisition::TSonucuEsle(sonuc);
            QFAIL("taken over");
        } catch (const WebHatasi& e) {
            QCOMPARE(e.metin(), metin);
        }
    }

    // A count smaller than its array takes that many entries from the front. Here 3 guarantees
    // with Teminat_count 2 give 2, and the second maps TeminatTuru T2 to TEMINATTURUKODU.
    void countsBelowTheirArraysTakeTheFirstEntries() {
        Value teminatlar = Value::array();
        for (int i = 1; i <= 3; ++i)
            teminatlar.append(
                Value::structure().set(QStringLiteral("TeminatTuru"), QStringLiteral("T%1").arg(i)));
        // Kalemler carries entries but no Kalem_count, which shows that entries are taken by count
        // rather than by what the array holds.
        const Value sonuc =
            Value::structure()
                .set(QStringLiteral("HataKodu"), QStringLiteral("00"))
                .set(QStringLiteral("Beyanname"), Value::structure()
                                                      .set(QStringLiteral("TescilTarihi"), QDate(2025, 1, 1))
                                                      .set(QStringLiteral("Teminat_count"), 2)
                                                      .set(QStringLiteral("Teminatlar"), teminatlar)
                                                      .set(QStringLiteral("Kalemler"), teminatlar));
        const WebCevabi c = acquisition::TSonucuEsle(sonuc);
        QCOMPARE(c.Beyanname.teminatlar.size(), 2);
        QCOMPARE(c.Beyanname.teminatlar[1].value(QStringLiteral("TEMINATTURUKODU")),
                 QVariant(QStringLiteral("T2")));
        QVERIFY(c.Beyanname.kalemler.isEmpty()); // no Kalem_count: none taken
    }

    // The fuzz target's seeds are the service's own answers; with TARVO_FUZZ_TOHUM_DIR set they
    // are written there anew (fuzz/corpus/tsonuc).
    void seedCorpusHoldsRealAnswers_data() {
        QTest::addColumn<QString>("dosya");
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QString>("tescil");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<bool>("multiRef");
        QTest::addColumn<QString>("kod"); // "fault": a SOAP fault
        QTest::addColumn<int>("kalem");
        const QString op2 = QStringLiteral("GetBeyannameWithTescilNo");
        QTest::newRow("00 inline") << QStringLiteral("00-inline.xml") << op2 << kTescil << QStringLiteral("p")
                                   << false << QStringLiteral("00") << 3;
        QTest::newRow("00 multiref") << QStringLiteral("00-multiref.xml") << op2 << kTescil
                                     << QStringLiteral("p") << true << QStringLiteral("00") << 3;
        QTest::newRow("00 no items") << QStringLiteral("00-kalemsiz.xml") << op2
                                     << QStringLiteral("KALEMSIZ1") << QStringLiteral("p") << true
                                     << QStringLiteral("00") << 0;
        QTest::newRow("01") << QStringLiteral("01-bulunamadi.xml") << op2 << QStringLiteral("YOK1")
                            << QStringLiteral("p") << false << QStringLiteral("01") << 0;
        QTest::newRow("02") << QStringLiteral("02-sifre.xml") << op2 << kTescil << QStringLiteral("x")
                            << false << QStringLiteral("02") << 0;
        QTest::newRow("fault") << QStringLiteral("fault.xml") << QStringLiteral("GetTalimat") << kTescil
                               << QStringLiteral("p") << false << QStringLiteral("fault") << 0;
    }
    void seedCorpusHoldsRealAnswers() {
        QFETCH(QString, dosya);
        QFETCH(QString, islem);
        QFETCH(QString, tescil);
        QFETCH(QString, sifre);
        QFETCH(bool, multiRef);
        QFETCH(QString, kod);
        QFETCH(int, kalem);
        // When the variable is set, each seed file is regenerated from a live answer and written
        // there. Otherwise the checked-in file is read, and the same checks run on it either way.
        const QString yaz = qEnvironmentVariable("TARVO_FUZZ_TOHUM_DIR");
        QByteArray belge;
        if (!yaz.isEmpty()) {
            // A service object is made only for its customs database and settings; the answer is
            // produced by calling tarvows::Yanitla directly, without HTTP.
            testing::WebServisi servis(ayar([&](tarvows::Ayarlar& a) { a.multiRef = multiRef; }));
            testing::gumrukBeyannamesiEkle(servis.gumruk(), kTescil, 3, 2, 2, 2.9);
            // Adds a declaration with no items under KALEMSIZ1, which the no-items row asks for.
            testing::gumrukBeyannamesiEkle(servis.gumruk(), QStringLiteral("KALEMSIZ1"), 0, 1, 1);
            const soap::Contract& c = acquisition::ITarvoWSSozlesmesi();
            tarvows::Istek istek;
            istek.yontem = "POST";
            istek.yol = "/soap/ITarvoWS";
            // The request body is written through the contract for the row's operation. GetTalimat
            // takes TalimatNo where GetBeyannameWithTescilNo takes TescilNo.
            istek.govde = soap::writeRequest(
                c, *c.operation(islem),
                Value::structure()
                    .set(QStringLiteral("Kullanici"), QStringLiteral("u"))
                    .set(QStringLiteral("Sifre"), sifre)
                    .set(islem == u"GetTalimat" ? QStringLiteral("TalimatNo") : QStringLiteral("TescilNo"),
                         tescil));
            belge = tarvows::Yanitla(servis.gumruk(), servis.sunucu().ayarlar(), istek).govde;
            QFile f(yaz + u'/' + dosya);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(belge);
        } else {
            // QFINDTESTDATA resolves the corpus path relative to the test's sources.
            QFile f(QFINDTESTDATA(QStringLiteral("../fuzz/corpus/tsonuc/") + dosya));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(dosya));
            belge = f.readAll();
        }
        const soap::Type* tsonuc = acquisition::ITarvoWSSozlesmesi().type(QStringLiteral("TSonuc"));
        try {
            // The document is read as a TSonuc and mapped. A SOAP fault is thrown instead and
            // handled below.
            const WebCevabi c = acquisition::TSonucuEsle(soap::readResponse(belge, tsonuc));
            QCOMPARE(c.HataKodu, kod);
            QCOMPARE(c.Beyanname.kalemler.size(), kalem);
            // Only a 00 answer carries a header; 01, 02 and the others leave it empty.
            QCOMPARE(c.Beyanname.baslik.isEmpty(), kod != u"00");
            // A multi-reference document points at its parts with href="#…", so this also checks
            // each seed was written in the encoding its row names.
            QCOMPARE(belge.contains("href=\"#"), multiRef);
        } catch (const soap::Fault& f) {
            // Only the fault row may end here, and its message must name the GetTalimat operation
            // it was raised for.
            QCOMPARE(kod, QStringLiteral("fault"));
            QVERIFY(f.message().contains(QStringLiteral("GetTalimat")));
        }
    }

    // the program of the tools, started as a user starts it
    void serviceProgramAnswers() {
        // This service is never asked anything; it only prepares the customs database file that
        // the program is pointed at.
        testing::WebServisi hazirlik; // only for its customs database
        testing::gumrukBeyannamesiEkle(hazirlik.gumruk(), kTescil, 2, 1, 1);
        QProcess p;
        // The program's path comes from the environment. Port 0 lets it pick a free port, and
        // --multiref makes it answer in multi-reference encoding.
        p.start(qEnvironmentVariable("TARVO_TARVOWS_BIN"),
                {QStringLiteral("--veritabani"), hazirlik.klasor() + QStringLiteral("/gumruk.db"),
                 QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--kullanici"),
                 QStringLiteral("u"), QStringLiteral("--sifre"), QStringLiteral("p"),
                 QStringLiteral("--multiref")});
        // Kills and reaps the program however the test ends, so no server is left running.
        const auto dur = qScopeGuard([&] {
            p.kill();
            p.waitForFinished();
        });
        QVERIFY(p.waitForStarted());
        // The program announces its address on its first output line; the wait allows up to 30 s
        // for it to start.
        QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 30000);
        const QString satir = QString::fromUtf8(p.readLine()).trimmed();
        QVERIFY2(satir.startsWith(QStringLiteral("TarvoWS dinliyor: http://127.0.0.1:")), qPrintable(satir));
        const WebCevabi c = iste(satir.section(u' ', 2));
        QCOMPARE(c.HataKodu, QStringLiteral("00"));
        // 2 items, 1 summary and 1 guarantee with the default package count of 3, as added to the
        // prepared database.
        ayni(c.Beyanname, beklenen(2, 1, 1));
    }
};

TARVO_TEST_MAIN(WebKaynagiTest)
#include "test_web_kaynagi.moc"
