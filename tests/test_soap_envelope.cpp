// SOAP 1.1 envelopes: writing, and reading what a service may send, friendly or not.
#include "support/TestSupport.h"

#include "platform/soap/Envelope.h"

using soap::Value;

// Registering Value lets it serve as a QTest data column in writerRefusesWhatCannotTravel_data.
Q_DECLARE_METATYPE(soap::Value)

namespace {

// The contract is built once, on the first call, and shared by all tests. It holds two structures,
// an array of Dugum and one operation Sor that takes three parameters and returns a Dugum. Dugum
// refers to itself through Alt and through arrayOfDugum, so a reader has to bound nesting and
// catch cycles.
const soap::Contract& sozlesme() {
    static const soap::Contract c(QStringLiteral("urn:Deneme"), QStringLiteral("urn:Deneme-IDeneme"),
                                  QStringLiteral("urn:Deneme-IDeneme#%operationName%"),
                                  {
                                      {QStringLiteral("Olcum"),
                                       {{QStringLiteral("S"), QStringLiteral("string")},
                                        {QStringLiteral("I"), QStringLiteral("int")},
                                        {QStringLiteral("D"), QStringLiteral("double")},
                                        {QStringLiteral("B"), QStringLiteral("boolean")},
                                        {QStringLiteral("T"), QStringLiteral("date")}}},
                                      // a type that holds itself: what a service could nest without end
                                      {QStringLiteral("Dugum"),
                                       {{QStringLiteral("Ad"), QStringLiteral("string")},
                                        {QStringLiteral("Olcum"), QStringLiteral("Olcum")},
                                        {QStringLiteral("Alt"), QStringLiteral("Dugum")},
                                        {QStringLiteral("Alt_count"), QStringLiteral("int")},
                                        {QStringLiteral("Altlar"), QStringLiteral("arrayOfDugum")}}},
                                  },
                                  {{QStringLiteral("arrayOfDugum"), QStringLiteral("Dugum")}},
                                  {{QStringLiteral("Sor"),
                                    {{QStringLiteral("Kullanici"), QStringLiteral("string")},
                                     {QStringLiteral("Tarih"), QStringLiteral("date")},
                                     {QStringLiteral("Girdi"), QStringLiteral("Dugum")}},
                                    QStringLiteral("Dugum")}});
    return c;
}

// This is the return type that every readResponse call here decodes against.
const soap::Type* dugum() {
    return sozlesme().type(QStringLiteral("Dugum"));
}

// Each scalar goes in with the C++ type matching its declared member type: string, int, double,
// boolean and date.
Value olcum(const QString& s, qint32 i, double d, bool b, QDate t) {
    return Value::structure()
        .set(QStringLiteral("S"), s)
        .set(QStringLiteral("I"), i)
        .set(QStringLiteral("D"), d)
        .set(QStringLiteral("B"), b)
        .set(QStringLiteral("T"), t);
}

// A tree with every kind of value: Turkish text, an empty text, a nil member, nesting
// through a member and through an array, and an empty array.
Value agac() {
    // This name holds the XML specials <, &, > and a double quote, so a round trip checks escaping
    // as well as Turkish letters.
    Value yaprak1 = Value::structure().set(QStringLiteral("Ad"), QStringLiteral("çığ <&> \"ş\""));
    // The second leaf carries an empty string, a negative int, a double with no exact binary form,
    // false, a zero count and an empty array.
    Value yaprak2 = Value::structure()
                        .set(QStringLiteral("Ad"), QString())
                        .set(QStringLiteral("Olcum"),
                             olcum(QStringLiteral(" boşluklu "), -7, 0.1, false, QDate(1999, 12, 31)))
                        .set(QStringLiteral("Alt_count"), 0)
                        .set(QStringLiteral("Altlar"), Value::array());
    Value altlar = Value::array();
    altlar.append(yaprak1);
    altlar.append(yaprak2);
    // The root uses the largest 32-bit int, a leap day and an Alt whose Ad is a default Value,
    // which is the nil member.
    return Value::structure()
        .set(QStringLiteral("Ad"), QStringLiteral("kök"))
        .set(QStringLiteral("Olcum"),
             olcum(QStringLiteral("İĞÜŞÖÇ"), 2147483647, 2.9, true, QDate(2024, 2, 29)))
        .set(QStringLiteral("Alt"), Value::structure().set(QStringLiteral("Ad"), Value()))
        .set(QStringLiteral("Alt_count"), 2)
        .set(QStringLiteral("Altlar"), altlar);
}

// This wraps a body in a SOAP 1.1 envelope that declares the prefixes the tests' fragments use:
// NS1 for the interface, NS2 for types, SOAP-ENC for arrays and xsi for nil.
QByteArray zarf(const QByteArray& govde) {
    return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:NS1=\"urn:Deneme-IDeneme\" "
           "xmlns:NS2=\"urn:Deneme\"><SOAP-ENV:Body>" +
           govde + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The returned value goes inside <return> of SorResponse. ekler follows the response element
// within Body, which is where multi-ref elements with an id are placed.
QByteArray yanit(const QByteArray& donen, const QByteArray& ekler = {}) {
    return zarf("<NS1:SorResponse><return>" + donen + "</return></NS1:SorResponse>" + ekler);
}

// This returns a Fault's message prefixed with "FAULT ", any other Error's message as it is, or an
// empty string when the document reads without error. Fault is caught first so it keeps that
// prefix even if it would also match the Error clause.
QString hataMetni(const QByteArray& belge, const soap::Limits& sinir = {}) {
    try {
        soap::readResponse(belge, dugum(), sinir);
    } catch (const soap::Fault& f) {
        return QStringLiteral("FAULT ") + f.message();
    } catch (const soap::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

class SoapEnvelopeTest : public QObject {
    Q_OBJECT

private slots:
    // The reader must resolve the operation to the contract's own object, since pointers are
    // compared, and rebuild parameters equal to those written. describe prints what was read when
    // they differ.
    void requestRoundTrip() {
        const soap::Operation* sor = sozlesme().operation(QStringLiteral("Sor"));
        const Value parametreler = Value::structure()
                                       .set(QStringLiteral("Kullanici"), QStringLiteral("ayşe"))
                                       .set(QStringLiteral("Tarih"), QDate(2025, 1, 2))
                                       .set(QStringLiteral("Girdi"), agac());
        const QByteArray xml = soap::writeRequest(sozlesme(), *sor, parametreler);
        const soap::EnvelopeReader::Call cagri = soap::readRequest(xml, sozlesme());
        QCOMPARE(cagri.operation, sor);
        QVERIFY2(cagri.parameters == parametreler, qPrintable(soap::describe(cagri.parameters)));
    }

    // The encoding travels as an int column and is converted back with soap::Encoding(kodlama).
    void responseInlineAndMultiRefReadAlike_data() {
        QTest::addColumn<int>("kodlama");
        QTest::newRow("inline") << int(soap::Encoding::Inline);
        QTest::newRow("multiref") << int(soap::Encoding::MultiRef);
    }
    void responseInlineAndMultiRefReadAlike() {
        QFETCH(int, kodlama);
        const soap::Operation* sor = sozlesme().operation(QStringLiteral("Sor"));
        const QByteArray xml = soap::writeResponse(sozlesme(), *sor, agac(), soap::Encoding(kodlama));
        // Only the multi-ref encoding may write href="#..." references; the inline form must
        // contain none.
        QCOMPARE(xml.contains("href=\"#"), kodlama == int(soap::Encoding::MultiRef));
        const Value okunan = soap::readResponse(xml, dugum());
        QVERIFY2(okunan == agac(), qPrintable(soap::describe(okunan)));

        // the same, arriving a byte at a time
        soap::EnvelopeReader parca;
        // Feeding one byte per call makes the reader resume at every possible split point,
        // including inside tags, entities and the multi-byte UTF-8 sequences of the Turkish
        // letters.
        for (char c : xml)
            parca.feed(QByteArray(1, c));
        parca.finish();
        QVERIFY(parca.response(dugum()) == agac());
    }

    void scalars_data() {
        QTest::addColumn<QString>("oge");
        QTest::addColumn<QByteArray>("metin");
        // An invalid QVariant marks a row the reader must refuse.
        QTest::addColumn<QVariant>("beklenen"); // invalid: refused
        const auto satir = [](const char* ad, const char* oge, const QByteArray& metin, const QVariant& v) {
            QTest::newRow(ad) << QString::fromLatin1(oge) << metin << v;
        };
        // Strings keep their leading and trailing spaces, with entities and CDATA decoded.
        satir("string as written", "S", "  a&amp;b ", QStringLiteral("  a&b "));
        satir("string CDATA", "S", "<![CDATA[<x>]]>", QStringLiteral("<x>"));
        satir("int", "I", " -42 ", QVariant(qint32(-42)));
        satir("int plus", "I", "+7", QVariant(qint32(7)));
        // 2147483648 is one more than the largest 32-bit int.
        satir("int too big", "I", "2147483648", QVariant());
        satir("int not a number", "I", "12a", QVariant());
        satir("int empty", "I", "", QVariant());
        satir("double", "D", "2.9", QVariant(2.9));
        satir("double exponent", "D", "-1.5E3", QVariant(-1500.0));
        // A decimal comma is refused, and so are NaN, INF and a value that overflows a double.
        satir("double comma", "D", "2,9", QVariant());
        satir("double NaN", "D", "NaN", QVariant());
        satir("double INF", "D", "INF", QVariant());
        satir("double huge", "D", "1e999", QVariant());
        satir("boolean true", "B", "true", QVariant(true));
        satir("boolean 0", "B", "0", QVariant(false));
        satir("boolean yes", "B", "yes", QVariant());
        satir("date", "T", "2024-03-05", QVariant(QDate(2024, 3, 5)));
        // A zone suffix or a time part is accepted, and only the date is kept.
        satir("date with zone", "T", "2024-03-05+03:00", QVariant(QDate(2024, 3, 5)));
        satir("date-time: the date part", "T", "2024-03-05T23:59:59.5Z", QVariant(QDate(2024, 3, 5)));
        satir("date 30 February", "T", "2024-02-30", QVariant());
        satir("date year 0", "T", "0000-01-01", QVariant());
        satir("date Turkish form", "T", "05.03.2024", QVariant());
    }
    void scalars() {
        QFETCH(QString, oge);
        QFETCH(QByteArray, metin);
        QFETCH(QVariant, beklenen);
        const QByteArray belge =
            yanit("<Olcum><" + oge.toLatin1() + ">" + metin + "</" + oge.toLatin1() + "></Olcum>");
        if (!beklenen.isValid()) {
            // A refusal must name the element followed by " değeri".
            QVERIFY(hataMetni(belge).contains(oge + QStringLiteral(" değeri")));
            return;
        }
        const Value v = soap::readResponse(belge, dugum()).member(QStringLiteral("Olcum")).member(oge);
        QCOMPARE(v.scalar(), beklenen);
        // The type is checked too because QVariant equality can match across numeric types, so an
        // int read as a wider type would otherwise pass.
        QCOMPARE(v.scalar().metaType(), beklenen.metaType());
    }

    void hostileDocumentsAreRefused_data() {
        QTest::addColumn<QByteArray>("belge");
        QTest::addColumn<QString>("hata");
        const auto satir = [](const char* ad, const QByteArray& belge, const char* hata) {
            QTest::newRow(ad) << belge << QString::fromUtf8(hata);
        };
        // Alt points to #1, and #1's own Alt points back to #1.
        satir("cycle through a member",
              yanit("<Ad>a</Ad><Alt href=\"#1\"/>", "<NS2:Dugum id=\"1\"><Alt href=\"#1\"/></NS2:Dugum>"),
              "döngüsel başvuru");
        // The array points to Dugum d, whose Altlar points back to the same array.
        satir("cycle through an array",
              yanit("<Altlar href=\"#a\"/>",
                    "<SOAP-ENC:Array id=\"a\" SOAP-ENC:arrayType=\"NS2:Dugum[1]\"><item "
                    "href=\"#d\"/></SOAP-ENC:Array>"
                    "<NS2:Dugum id=\"d\"><Altlar href=\"#a\"/></NS2:Dugum>"),
              "döngüsel başvuru");
        // Each id element is itself only a reference to the other, so resolving #1 goes round
        // forever without reaching a value.
        satir("reference chain in a circle",
              yanit("<Alt href=\"#1\"/>", "<x id=\"1\" href=\"#2\"/><x id=\"2\" href=\"#1\"/>"),
              "başvuru zinciri");
        // The message is expected to carry the missing id.
        satir("dangling reference", yanit("<Alt href=\"#9\"/>"), "başvurulan öğe yok (#9)");
        satir("reference outside the document", yanit("<Alt href=\"http://x/y#1\"/>"),
              "belge dışına başvuru");
        // The two elements have different names but share id 1.
        satir("same id twice", yanit("<Alt id=\"1\"/><Olcum id=\"1\"/>"), "iki öğede");
        satir("more items than declared",
              yanit("<Altlar SOAP-ENC:arrayType=\"NS2:Dugum[1]\"><item/><item/></Altlar>"),
              "bildirilen 1 öğeden fazlası");
        satir("array size unreadable", yanit("<Altlar SOAP-ENC:arrayType=\"NS2:Dugum[x]\"><item/></Altlar>"),
              "dizi boyutu okunamadı");
        satir("array size beyond any count",
              yanit("<Altlar SOAP-ENC:arrayType=\"NS2:Dugum[99999999999]\"><item/></Altlar>"),
              "dizi boyutu okunamadı");
        satir("member twice", yanit("<Ad>a</Ad><Ad>b</Ad>"), "Ad öğesi Dugum içinde iki kez");
        satir("text with child elements", yanit("<Ad><b>kalın</b></Ad>"), "Ad metin olmalı");
        // Entity definitions let a few bytes expand into much more text; the reader must refuse
        // the DTD itself rather than expand it.
        satir("entity expansion",
              "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" +
                  yanit("<Ad>&b;</Ad>"),
              "DTD");
        satir("SOAP 1.2 envelope",
              "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
              "SOAP 1.1 zarfı değil");
        satir("not XML", "<html><body>Bakımda</body></html>", "SOAP 1.1 zarfı değil");
        satir("no body", "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"/>",
              "Body yok");
        satir("empty body", zarf(""), "gövdesi boş");
        const QByteArray tam = yanit("<Ad>a</Ad>");
        // Dropping the last 20 bytes cuts into the closing tags, so the document ends with
        // elements still open.
        satir("cut short", tam.left(tam.size() - 20), "yarıda kesilmiş");
        satir("empty", "", "belge boş");
        satir("undeclared prefix", yanit("<Ad q:x=\"1\">a</Ad>"), "satır 1");
    }
    void hostileDocumentsAreRefused() {
        QFETCH(QByteArray, belge);
        QFETCH(QString, hata);
        const QString metin = hataMetni(belge);
        QVERIFY2(metin.contains(hata), qPrintable(metin));
    }

    void limitsHoldAgainstSizeAndNesting_data() {
        QTest::addColumn<QByteArray>("belge");
        QTest::addColumn<QString>("hata");
        // nesting far beyond any stack: refused while reading, released without recursion
        QByteArray derin;
        // There are 100000 nested Alt tags that are never closed, so the depth refusal has to come
        // before the end of the document is noticed.
        for (int i = 0; i < 100000; ++i)
            derin += "<Alt>";
        QTest::newRow("deep elements") << yanit(derin) << QStringLiteral("düzeyden derin");
        // a chain of references as deep as the nesting limit allows elements
        QByteArray zincir;
        // Dugum 0 refers through Alt to Dugum 1, and so on up to #200, which does not exist. The
        // 48-level limit on values must stop the chain before that missing reference is reached.
        for (int i = 0; i < 200; ++i)
            zincir += "<NS2:Dugum id=\"" + QByteArray::number(i) + "\"><Alt href=\"#" +
                      QByteArray::number(i + 1) + "\"/></NS2:Dugum>";
        QTest::newRow("deep references")
            << yanit("<Alt href=\"#0\"/>", zincir) << QStringLiteral("değerler 48 düzeyden derin");
        // every level refers twice to the next: 2^20 and more values from a few kilobytes
        QByteArray katlanan;
        // At each level i, array i holds two references to Dugum di, and di's Altlar refers to
        // array i+1. Resolving every reference would give 2^20 copies of the last Dugum.
        for (int i = 0; i < 20; ++i) {
            const QByteArray n = QByteArray::number(i);
            katlanan += "<SOAP-ENC:Array id=\"" + n + "\"><item href=\"#d" + n + "\"/><item href=\"#d" + n +
                        "\"/></SOAP-ENC:Array><NS2:Dugum id=\"d" + n + "\">" +
                        (i < 19 ? "<Altlar href=\"#" + QByteArray::number(i + 1) + "\"/>"
                                : QByteArray("<Ad>x</Ad>")) +
                        "</NS2:Dugum>";
        }
        QTest::newRow("shared references multiplying")
            << yanit("<Altlar href=\"#0\"/>", katlanan) << QStringLiteral("değerden fazlası");
        QByteArray cok;
        // This gives 400001 empty items in one array, meant to go past the element count limit.
        for (int i = 0; i < 400001; ++i)
            cok += "<item/>";
        QTest::newRow("too many elements")
            << yanit("<Altlar>" + cok + "</Altlar>") << QStringLiteral("öğeden fazlası var");
        // This is a 33 MiB text inside a single element.
        QTest::newRow("too many bytes")
            << yanit("<Ad>" + QByteArray(33 * 1024 * 1024, 'a') + "</Ad>") << QStringLiteral("baytı aşıyor");
    }
    void limitsHoldAgainstSizeAndNesting() {
        QFETCH(QByteArray, belge);
        QFETCH(QString, hata);
        const QString metin = hataMetni(belge);
        QVERIFY2(metin.contains(hata), qPrintable(metin));
    }

    // The XML reader holds one text, tag or comment whole until it ends: one that runs on
    // is refused whether it comes in one piece or as it arrives.
    void oneTokenIsBounded_data() {
        QTest::addColumn<QByteArray>("belge");
        QTest::addColumn<int>("parca"); // fed in pieces of this size; 0: whole
        // The text is 1048577 bytes, one more than the bound.
        const QByteArray metin = yanit("<Ad>" + QByteArray(1024 * 1024 + 1, 'a') + "</Ad>");
        QTest::newRow("text, whole") << metin << 0;
        QTest::newRow("text, in pieces") << metin << 64 * 1024;
        // The raw text is 400 × 1024 × 4 = 1638400 bytes but decodes to only 409600 characters.
        // Its refusal shows the bound counts bytes as they arrive, not the decoded text.
        QTest::newRow("escaped text, in pieces")
            << yanit("<Ad>" + QByteArray(400 * 1024, 'x').replace("x", "&lt;") + "</Ad>") << 4096;
        QTest::newRow("tag, in pieces")
            << yanit("<Ad x=\"" + QByteArray(2 * 1024 * 1024, 'a') + "\"/>") << 64 * 1024;
        QTest::newRow("comment, in pieces")
            << yanit("<!--" + QByteArray(2 * 1024 * 1024, 'a') + "-->") << 64 * 1024;
    }
    void oneTokenIsBounded() {
        QFETCH(QByteArray, belge);
        QFETCH(int, parca);
        soap::EnvelopeReader r;
        try {
            // With parca at 0, the step is the whole size, so the document goes in as a single
            // feed.
            for (qsizetype i = 0; i < belge.size(); i += parca ? parca : belge.size())
                r.feed(belge.mid(i, parca ? parca : belge.size()));
            r.finish();
            r.response(dugum());
            // Reaching this line means the oversized token was accepted.
            QFAIL("read");
        } catch (const soap::Error& e) {
            QVERIFY2(e.message().endsWith(QStringLiteral("tek bir metin ya da etiket 1048576 baytı aşıyor")),
                     qPrintable(e.message()));
        }
        // a text of the bound is read
        const Value v = soap::readResponse(yanit("<Ad>" + QByteArray(1024 * 1024, 'a') + "</Ad>"), dugum());
        QCOMPARE(v.text(QStringLiteral("Ad")).size(), 1024 * 1024);
    }

    void lenientWhereHarmless() {
        // a size far beyond what is sent decides no allocation: the items present are read
        const Value v = soap::readResponse(
            yanit("<Alt_count>2</Alt_count><Altlar SOAP-ENC:arrayType=\"NS2:Dugum[2000000000]\">"
                  "<item><Ad>a</Ad></item><item xsi:nil=\"true\"/></Altlar>"),
            dugum());
        const Value& altlar = v.member(QStringLiteral("Altlar"));
        QCOMPARE(altlar.items().size(), size_t(2));
        QCOMPARE(altlar.items()[0].text(QStringLiteral("Ad")), QStringLiteral("a"));
        // An item marked xsi:nil reads as a null Value.
        QVERIFY(altlar.items()[1].isNull());
        // an element this side does not know is passed over, nil is absent, and what follows the
        // envelope is not read (in one piece or in two, alike)
        const QByteArray belge = yanit("<Yeni><x/></Yeni><Ad xsi:nil=\"1\"/>");
        // Trailing bytes after the envelope, including text that is not XML, must not change the
        // result. The piecewise reader, fed a comment and an element after the envelope, must
        // produce the same value.
        const Value w = soap::readResponse(belge + "<x/>garbage", dugum());
        soap::EnvelopeReader parcali;
        parcali.feed(belge);
        parcali.feed("<!-- c --><x/>");
        parcali.finish();
        QVERIFY(parcali.response(dugum()) == w);
        QVERIFY(w.isStruct());
        QVERIFY(w.member(QStringLiteral("Ad")).isNull());
        // text() on a nil member yields an empty string.
        QCOMPARE(w.text(QStringLiteral("Ad")), QString());
    }

    void faultCarriesItsText() {
        // writeFault builds a whole fault envelope from a code and a message.
        const QByteArray xml =
            soap::writeFault(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Oturum açılamadı: ş"));
        soap::EnvelopeReader r;
        r.feed(xml);
        r.finish();
        // The reader reports a fault through isFault and fault() rather than as a response.
        QVERIFY(r.isFault());
        QCOMPARE(r.fault().code(), QStringLiteral("SOAP-ENV:Server"));
        // readResponse raises the fault as soap::Fault, carrying the fault text.
        QCOMPARE(hataMetni(xml), QStringLiteral("FAULT Oturum açılamadı: ş"));
    }

    void writerRefusesWhatCannotTravel_data() {
        QTest::addColumn<Value>("girdi");
        QTest::addColumn<QString>("hata");
        // \x01 is a control character that XML 1.0 cannot carry.
        QTest::newRow("control character")
            << Value::structure().set(QStringLiteral("Ad"), QStringLiteral("a\x01"))
            << QStringLiteral("karakter");
        // 0xD800 is a high surrogate with no partner, so it has no UTF-8 form.
        QTest::newRow("lone surrogate")
            << Value::structure().set(QStringLiteral("Ad"), QString(QChar(0xD800)))
            << QStringLiteral("karakter");
        // Alt_count is declared int, and the writer must not convert a string to fit.
        QTest::newRow("text where an int belongs")
            << Value::structure().set(QStringLiteral("Alt_count"), QStringLiteral("2"))
            << QStringLiteral("xsd:int");
        QTest::newRow("unknown member")
            << Value::structure().set(QStringLiteral("Yok"), 1) << QStringLiteral("Yok öğesi yok");
        QTest::newRow("array where a structure belongs")
            << Value::structure().set(QStringLiteral("Alt"), Value::array())
            << QStringLiteral("yapısı beklenirdi");
    }
    void writerRefusesWhatCannotTravel() {
        QFETCH(Value, girdi);
        QFETCH(QString, hata);
        const soap::Operation* sor = sozlesme().operation(QStringLiteral("Sor"));
        try {
            // Each bad value is placed inside Girdi, so the writer has to check nested members,
            // not just the top-level parameters.
            soap::writeRequest(sozlesme(), *sor, Value::structure().set(QStringLiteral("Girdi"), girdi));
            QFAIL("written");
        } catch (const soap::Error& e) {
            QVERIFY2(e.message().contains(hata), qPrintable(e.message()));
        }
    }

    void contractDefinitionFaultsAreCaught() {
        // The Contract constructor must throw std::logic_error for a member of an undeclared type
        // ("Yok") and for the same member name declared twice.
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error,
            soap::Contract(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           {{QStringLiteral("T"), {{QStringLiteral("x"), QStringLiteral("Yok")}}}}, {}, {}));
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 soap::Contract(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                {{QStringLiteral("T"),
                                                  {{QStringLiteral("x"), QStringLiteral("int")},
                                                   {QStringLiteral("x"), QStringLiteral("int")}}}},
                                                {}, {}));
    }
};

TARVO_TEST_MAIN(SoapEnvelopeTest)
#include "test_soap_envelope.moc"
