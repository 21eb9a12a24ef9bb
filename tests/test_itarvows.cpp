// The ITarvoWS contract: its types as the service knows them, the request on the wire, the six
// operations, and where a client sends its requests.
#include "support/TestSupport.h"
#include "support/WebServisi.h"

#include "acquisition/ITarvoWS1.h"
#include "schema/DataModule1.h"

#include <QXmlStreamReader>

using acquisition::ITarvoWSSozlesmesi;

namespace {

// One XML element as islemOgesi records it: local name, namespace URI, the value of its xsi:type
// attribute (empty when the attribute is absent) and its text, which is only gathered for children
// of the operation element.
struct Oge {
    QString ad;
    QString nsUri;
    QString xsiTip;
    QString metin;
};

// The operation element of a request body and its child elements, read as XML.
std::pair<Oge, QList<Oge>> islemOgesi(const QByteArray& govde) {
    QXmlStreamReader x(govde);
    Oge islem;
    QList<Oge> cocuklar;
    // Depth counts open elements; the envelope and body take levels 1 and 2, so the operation
    // element sits at 3 and its parameters at 4.
    int derinlik = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++derinlik;
            const Oge o{x.name().toString(),
                        x.namespaceUri().toString(),
                        x.attributes().value(soap::kXsiNamespace, QStringLiteral("type")).toString(),
                        {}};
            // When a body holds more than one element at level 3, the last one read wins.
            if (derinlik == 3) islem = o;
            if (derinlik == 4) cocuklar.append(o);
        } else if (t == QXmlStreamReader::Characters && derinlik == 4) {
            // Character data at depth 4 can only follow a depth-4 start element, so last() is the
            // child being read; text inside grandchildren (depth 5) is not added.
            cocuklar.last().metin += x.text();
        } else if (t == QXmlStreamReader::EndElement) {
            --derinlik;
        }
    }
    // A parse error only warns; whatever was read so far is returned, so a broken body shows up as
    // failed comparisons in the caller.
    if (x.hasError()) qWarning() << x.errorString();
    return {islem, cocuklar};
}

} // namespace

class ITarvoWSTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function so DM1 never keeps pointing at the data module that
    // endpointIsTheBaseAddressAndThePath owns through a local and destroys on return.
    void cleanup() { DM1 = nullptr; }

    // Each row names a contract type (also used as the row name) with its element count and its
    // first and last element names.
    void typesAsTheServiceKnowsThem_data() {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("sayi");
        QTest::addColumn<QString>("ilk");
        QTest::addColumn<QString>("son");
        const auto s = [](const char* t, int n, const char* ilk, const char* son) {
            QTest::newRow(t) << QString::fromLatin1(t) << n << QString::fromLatin1(ilk)
                             << QString::fromLatin1(son);
        };
        s("TBeyanname", 125, "TescilNo", "GidenVergiler");
        s("TKalem", 97, "Gtip", "HavacilikYakitTurleri");
        s("TOzetBeyan", 8, "OzetBeyanNo", "TasimaSenetleri");
        s("TGumrukKiymet", 19, "TeslimSekli", "GumrukKiymetKalemler");
        s("TTasimaSenet", 3, "TasimaSenediNo", "TasimaSatirlari");
        s("TDokuman", 6, "Kalem_No", "Vize_Tarihi");
        s("TTescilSonuc", 20, "PesinToplamVergiTutari", "KalemSonuclar");
        s("TKalemSonuc", 9, "KalemSiraNo", "KalemVergiler");
        s("TSonuc", 3, "Beyanname", "Bilgi");
        s("TSonuc2", 4, "Beyanname_Count", "Bilgi");
        s("TLSonuc", 3, "BeyannameList", "Bilgi");
        s("TTalimat", 6, "TalimatNo", "GonderilenGumrukKodu");
        s("TTalimatSonuc", 4, "HataKodu", "Talimat");
        s("THavacilikYakitTuru", 6, "VergiNumarasi", "YakitTuru");
        s("TBeyannameList", 2, "count", "items");
        s("TBeyannameListItem", 14, "TescilNo", "KalemSayisi");
        s("TVergiMuafiyeti", 1, "VergiMuafiyetKodu", "VergiMuafiyetKodu");
        s("TKonteyner", 3, "Konteyner_No", "Ulke_Adi");
        s("TTamamlayici", 2, "Tamamlayici_Bilgi", "Tamamlayici_Bilgi_Orani");
        s("TMarka", 10, "Marka_Turu", "Renk");
        s("TTasimaSatir", 3, "Tasimasatirno", "Acilacakmiktar");
        s("TGumrukKiymetKalem", 19, "KiymetKalemNo", "VergiHarcFon");
        s("TKalemVergi", 7, "Tipi", "VergiMatrahi");
        s("TTCGBAcmaKapatma", 4, "Kapatilan_Beyanname_No", "Aciklama");
        s("TSoru_Cevap", 3, "Kalem_No", "Cevap");
        s("TVergi", 7, "Kalem_No", "Vergi_Matrahi");
        s("TDosyaVergi", 4, "Tipi", "Tutari");
        s("TTeminat", 9, "TeminatTuru", "ToplamTeminatTutari");
        s("TFirma_Bilgi", 5, "TarvoAdresKodu", "VergiNo");
    }
    void typesAsTheServiceKnowsThem() {
        QFETCH(QString, tip);
        QFETCH(int, sayi);
        QFETCH(QString, ilk);
        QFETCH(QString, son);
        // The type is looked up by name; a name the contract lacks gives null, which the next line
        // rejects before any dereference.
        const soap::Type* t = ITarvoWSSozlesmesi().type(tip);
        QVERIFY(t);
        QCOMPARE(t->kind, soap::Type::Kind::Struct);
        QCOMPARE(t->elements.size(), sayi);
        QCOMPARE(t->elements.first().name, ilk);
        QCOMPARE(t->elements.last().name, son);
        // every array comes right after the int that counts it
        for (int i = 0; i < t->elements.size(); ++i)
            if (t->elements[i].type->kind == soap::Type::Kind::Array) {
                // Guards the i - 1 index: an array as the first element fails here instead of
                // reading before the list.
                QVERIFY(i > 0);
                QCOMPARE(t->elements[i - 1].type->kind, soap::Type::Kind::Int);
                // Accepts names such as "Kalemler_Count" in any case, or exactly "count"; e.g. in
                // TBeyannameList, where "count" is first and "items" last, an array at index 1
                // needs index 0 to be an Int named "count".
                QVERIFY2(t->elements[i - 1].name.endsWith(QStringLiteral("_count"), Qt::CaseInsensitive) ||
                             t->elements[i - 1].name == u"count",
                         qPrintable(t->elements[i - 1].name));
            }
    }

    // Type names are looked up case-sensitively: the contract holds "arrayofTTeminat" and
    // "arrayOFDosyaVergi", and the two checks at the end prove the differently cased spellings are
    // not found.
    void arrayNamesKeepTheirCapitals() {
        const soap::Contract& c = ITarvoWSSozlesmesi();
        const soap::Type* b = c.type(QStringLiteral("TBeyanname"));
        QCOMPARE(b->elements[b->elementIndex(QStringLiteral("Teminatlar"))].type->name,
                 QStringLiteral("arrayofTTeminat"));
        // For an array type, item is the type of its entries; here Kalemler holds TKalem entries.
        QCOMPARE(b->elements[b->elementIndex(QStringLiteral("Kalemler"))].type->item->name,
                 QStringLiteral("TKalem"));
        QCOMPARE(b->elements[b->elementIndex(QStringLiteral("TescilSonuc"))].type->name,
                 QStringLiteral("TTescilSonuc"));
        for (const char* ad :
             {"arrayofTBeyannameListItem", "arrayofTBeyanname", "arrayofTTeminat", "arrayofTFirma_Bilgi",
              "arrayOFDosyaVergi", "arrayOfKalem", "arrayOfTCGBAcmaKapatma"})
            QVERIFY2(c.type(QLatin1String(ad)) && c.type(QLatin1String(ad))->kind == soap::Type::Kind::Array,
                     ad);
        QVERIFY(!c.type(QStringLiteral("arrayOfTTeminat")));
        QVERIFY(!c.type(QStringLiteral("arrayOfDosyaVergi")));
    }

    // operation 2 for user "u", password "p", number "N", as the service receives it
    void requestOnTheWire() {
        testing::WebServisi servis;
        // Mode false with an explicit address; the client posts straight to that address plus the
        // service path.
        auto ws = acquisition::GetITarvoWS(false, acquisition::ITarvoWSAdresi(servis.adres()));
        const soap::Value sonuc =
            ws->GetBeyannameWithTescilNo(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("N"));
        QCOMPARE(sonuc.text(QStringLiteral("HataKodu")), QStringLiteral("01")); // no such declaration there

        // Exactly one HTTP request per call; header keys are read in lower case.
        QCOMPARE(servis.istekler().size(), 1);
        const tarvows::Istek& istek = servis.istekler().first();
        QCOMPARE(istek.yontem, QByteArray("POST"));
        QCOMPARE(istek.yol, QByteArray("/soap/ITarvoWS"));
        // SOAPAction is the quoted namespace, a '#', then the operation name.
        QCOMPARE(istek.basliklar.value("soapaction"),
                 QByteArray("\"urn:TarvoWSIntf-ITarvoWS#GetBeyannameWithTescilNo\""));
        QVERIFY(istek.basliklar.value("content-type").startsWith("text/xml"));
        // The credentials travel only in the body, as the Kullanici and Sifre elements, never as
        // an HTTP header.
        QVERIFY(!istek.basliklar.contains("authorization"));

        const auto [islem, cocuklar] = islemOgesi(istek.govde);
        QCOMPARE(islem.ad, QStringLiteral("GetBeyannameWithTescilNo"));
        QCOMPARE(islem.nsUri, QStringLiteral("urn:TarvoWSIntf-ITarvoWS"));
        // Parameters come in the operation's order, unqualified (empty namespace), each marked
        // xsd:string and carrying the argument text.
        QCOMPARE(cocuklar.size(), 3);
        const QStringList adlar = {QStringLiteral("Kullanici"), QStringLiteral("Sifre"),
                                   QStringLiteral("TescilNo")};
        const QStringList degerler = {QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("N")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(cocuklar[i].ad, adlar[i]);
            QCOMPARE(cocuklar[i].nsUri, QString());
            QCOMPARE(cocuklar[i].xsiTip, QStringLiteral("xsd:string"));
            QCOMPARE(cocuklar[i].metin, degerler[i]);
        }
    }

    // One row per contract operation, so an operation added to the contract without an entry in
    // cagrilar fails at the contains check below.
    void everyOperationOfTheContractTravels_data() {
        QTest::addColumn<QString>("islem");
        for (const soap::Operation* o : ITarvoWSSozlesmesi().operations())
            QTest::newRow(qPrintable(o->name)) << o->name;
    }
    void everyOperationOfTheContractTravels() {
        QFETCH(QString, islem);
        testing::WebServisi servis;
        auto ws = acquisition::GetITarvoWS(false, acquisition::ITarvoWSAdresi(servis.adres()));
        const QString u = QStringLiteral("u"), p = QStringLiteral("p");
        // Lambdas capture ws, u and p by reference; they are called only inside this function,
        // while those locals still live.
        const QHash<QString, std::function<soap::Value()>> cagrilar = {
            {QStringLiteral("GetBeyannameWithReferansNo"),
             [&] { return ws->GetBeyannameWithReferansNo(u, p, QStringLiteral("R1")); }},
            {QStringLiteral("GetBeyannameWithTescilNo"),
             [&] { return ws->GetBeyannameWithTescilNo(u, p, QStringLiteral("T1")); }},
            {QStringLiteral("GetBeyannameWithTalimatNo"),
             [&] { return ws->GetBeyannameWithTalimatNo(u, p, QStringLiteral("TL1")); }},
            {QStringLiteral("GetBeyannameList"),
             [&] { return ws->GetBeyannameList(u, p, QDate(2025, 1, 2)); }},
            {QStringLiteral("SendTalimatV1"),
             [&] {
                 return ws->SendTalimatV1(u, p,
                                          soap::Value::structure()
                                              .set(QStringLiteral("TalimatNo"), QStringLiteral("TL1"))
                                              .set(QStringLiteral("Sureli"), true)
                                              .set(QStringLiteral("TamamlamaZamani"), QDate(2025, 2, 3)));
             }},
            {QStringLiteral("GetTalimat"), [&] { return ws->GetTalimat(u, p, QStringLiteral("TL1")); }},
        };
        QVERIFY(cagrilar.contains(islem));
        try {
            // Only GetBeyannameWithTescilNo comes back as a value; for every other operation the
            // service replies with a fault whose message names the operation, and the call throws
            // soap::Fault.
            const soap::Value v = cagrilar.value(islem)();
            QCOMPARE(islem, QStringLiteral("GetBeyannameWithTescilNo")); // the one the service answers
            QCOMPARE(v.text(QStringLiteral("HataKodu")), QStringLiteral("01"));
        } catch (const soap::Fault& f) {
            QVERIFY(islem != u"GetBeyannameWithTescilNo");
            QCOMPARE(f.message(), QStringLiteral("Bu servis %1 işlemini yanıtlamıyor; yalnızca "
                                                 "GetBeyannameWithTescilNo.")
                                      .arg(islem));
        }
        // the service read the request as that operation, so name, namespace and parameters fit
        QCOMPARE(servis.istekler().size(), 1);
        // The header is rebuilt from the row's operation name, e.g. "GetTalimat" gives
        // "urn:TarvoWSIntf-ITarvoWS#GetTalimat" in quotes.
        QCOMPARE(servis.istekler().first().basliklar.value("soapaction"),
                 QByteArray("\"urn:TarvoWSIntf-ITarvoWS#") + islem.toLatin1() + '"');
        // The body is parsed back against the same contract, so a wrong operation name, namespace
        // or parameter set fails here.
        const soap::EnvelopeReader::Call cagri =
            soap::readRequest(servis.istekler().first().govde, ITarvoWSSozlesmesi());
        QCOMPARE(cagri.operation->name, islem);
        QCOMPARE(cagri.parameters.text(QStringLiteral("Kullanici")), u);
        // Each of the six calls passes user, password and one more argument, hence three
        // parameters.
        QCOMPARE(cagri.parameters.names().size(), size_t(3));
    }

    void endpointIsTheBaseAddressAndThePath_data() {
        QTest::addColumn<QString>("ek"); // after the service's base address; "-" for no base at all
        QTest::addColumn<QString>("uc"); // the endpoint after the base address
        QTest::newRow("base address") << QString() << QStringLiteral("/soap/ITarvoWS");
        // joined as text; on the wire Qt sends the path with its repeated slash folded
        QTest::newRow("base address ending in /") << QStringLiteral("/") << QStringLiteral("//soap/ITarvoWS");
        QTest::newRow("empty WSUrl") << QStringLiteral("-") << QStringLiteral("/soap/ITarvoWS");
    }
    void endpointIsTheBaseAddressAndThePath() {
        QFETCH(QString, ek);
        QFETCH(QString, uc);
        testing::TempDb tmp(testing::TempDb::CustomsOnly);
        auto dm = tmp.openDataModule();
        // GetITarvoWS reads the base address from DM1 when it is given an empty one; cleanup
        // clears DM1 afterwards.
        DM1 = dm.get();
        testing::WebServisi servis;
        const QString taban = ek == u"-" ? QString() : servis.adres() + ek;
        dm->WSUrl = taban;
        // an empty address: the client goes to DM1's WSUrl
        auto istemci = std::make_shared<soap::Client>();
        // Passing our own client lets the test read back the endpoint that GetITarvoWS set on it.
        auto ws = acquisition::GetITarvoWS(false, QString(), istemci);
        // With no base the endpoint is just the path "/soap/ITarvoWS", with no scheme or host.
        QCOMPARE(istemci->endpoint(), (taban.isEmpty() ? QString() : servis.adres()) + uc);
        try {
            const soap::Value v =
                ws->GetBeyannameWithTescilNo(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("N"));
            // Reaching this line means the call succeeded, which must only happen when a base
            // address was set.
            QVERIFY(!taban.isEmpty());
            QCOMPARE(v.text(QStringLiteral("HataKodu")), QStringLiteral("01"));
            QCOMPARE(servis.istekler().size(), 1);
            QCOMPARE(servis.istekler().first().yol, QByteArray("/soap/ITarvoWS"));
        } catch (const soap::Error& e) {
            QVERIFY(taban.isEmpty());
            // A bare path cannot be sent, so the call fails as a transport error whose message
            // quotes that path, and the service sees no request.
            QCOMPARE(e.kind(), soap::Error::Kind::Transport);
            QVERIFY2(e.message().contains(QStringLiteral("\"/soap/ITarvoWS\"")), qPrintable(e.message()));
            QVERIFY(servis.istekler().isEmpty());
        }
    }

    void givenClientIsUsedAndWsdlModeIsNotOffered() {
        auto istemci = std::make_shared<soap::Client>();
        // The timeout set before the call must survive GetITarvoWS, which only sets the endpoint
        // on a client it is given.
        istemci->setTimeoutMs(1234);
        // No call is made, so nothing is sent to this unreachable address; the test only checks
        // the configuration.
        auto ws = acquisition::GetITarvoWS(false, QStringLiteral("http://127.0.0.1:1/x"), istemci);
        QVERIFY(ws);
        QCOMPARE(istemci->endpoint(), QStringLiteral("http://127.0.0.1:1/x"));
        QCOMPARE(istemci->timeoutMs(), 1234);
        // Mode true is not offered: GetITarvoWS returns null instead of a service object.
        QVERIFY(!acquisition::GetITarvoWS(true, QString(), nullptr));
    }
};

TARVO_TEST_MAIN(ITarvoWSTest)
#include "test_itarvows.moc"
