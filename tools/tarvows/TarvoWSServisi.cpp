/*
 * A small HTTP or HTTPS server that answers one SOAP operation, GetBeyannameWithTescilNo, by
 * reading a declaration and its related rows from a SQLite database. Sunucu::baslat opens the
 * database and the optional TLS certificate and key. Each accepted socket is wrapped in a
 * Baglanti, which buffers bytes until the header and the Content-Length body are complete, records
 * the request through kaydet, and sends the reply built by Yanitla. Yanitla checks the path, the
 * method and any fixed reply, parses the envelope against the contract, checks the login, and
 * builds the answer with BeyannameOku; database and SOAP errors become faults. The ...Koy helpers
 * skip null columns, so a missing value leaves its element out.
 */
#include "TarvoWSServisi.h"

#include "acquisition/ITarvoWS1.h"
#include "common/Fonksiyonlar.h"
#include "platform/db/Connection.h"
#include "platform/soap/Envelope.h"
#include "startup/Kripto.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace tarvows {

namespace {

using soap::Value;

// Key passed to Scrypt in girisGecerli when checking a stored password.
const QString kSifreAnahtari = QStringLiteral("517294"); // the customs product's password key
// A header that grows past this size without its blank line gets 431; a Content-Length above
// kEnCokGovde gets 413.
constexpr qsizetype kEnCokBaslik = 64 * 1024;
constexpr qsizetype kEnCokGovde = 8 * 1024 * 1024;

// ---------------------------------------------------------------- the declaration

void metinKoy(Value& v, const QString& ad, const QVariant& deger) {
    // A null value adds no element at all rather than an empty one; the other ...Koy helpers
    // follow the same rule.
    if (!deger.isNull()) v.set(ad, deger.toString());
}

void tamsayiKoy(Value& v, const QString& ad, const QVariant& deger) {
    // toInt gives 0 for text that is not a number, so such a column is sent as 0 rather than left
    // out.
    if (!deger.isNull()) v.set(ad, qint32(deger.toInt()));
}

void sayiKoy(Value& v, const QString& ad, const QVariant& deger) {
    if (!deger.isNull()) v.set(ad, deger.toDouble());
}

void tarihKoy(Value& v, const QString& ad, const QVariant& deger) {
    if (deger.isNull()) return;
    // The date part of a datetime value is used. When that date is invalid, the value is read as a
    // plain date instead. If neither is valid, the element is omitted.
    QDate d = deger.toDateTime().date();
    if (!d.isValid()) d = deger.toDate();
    if (d.isValid()) v.set(ad, d);
}

// A count and its array.
void diziKoy(Value& v, const QString& sayac, const QString& dizi, const Value& ogeler = Value::array()) {
    // The count is always taken from the array itself, so with the default argument the count is 0
    // and the array is empty.
    v.set(sayac, qint32(ogeler.items().size()));
    v.set(dizi, ogeler);
}

struct Firma {
    QVariant adi, adres, vergiNo;
};

Firma firmaOku(db::Connection& c, const QVariant& adresId) {
    // A null address id, or an id with no ADRES row, gives a Firma of three null values, which the
    // ...Koy helpers then omit.
    if (adresId.isNull()) return {};
    QSqlQuery q =
        c.run(QStringLiteral("SELECT ADI, CADDE, ILILCE, VERGINO FROM ADRES WHERE ADRESID = :A"), {adresId});
    if (!q.next()) return {};
    // Street and city/district are joined by a space and trimmed, so a missing part leaves no
    // stray space: "X" and "" give "X".
    const QString adres = (q.value(1).toString() + u' ' + q.value(2).toString()).trimmed();
    return {q.value(0), adres, q.value(3)};
}

Value firmaBilgisi(const QVariant& adresId, const QString& tip, const Firma& f) {
    Value v = Value::structure();
    metinKoy(v, QStringLiteral("TarvoAdresKodu"), adresId);
    // Tip is always written; the address id and the firm fields only when they are not null.
    v.set(QStringLiteral("Tip"), tip);
    metinKoy(v, QStringLiteral("Adi"), f.adi);
    metinKoy(v, QStringLiteral("Adres"), f.adres);
    metinKoy(v, QStringLiteral("VergiNo"), f.vergiNo);
    return v;
}

Value kalemOku(db::Connection& c, const QSqlQuery& k) {
    Value v = Value::structure();
    // Columns are read by name from the current row, so k must be positioned on a KALEMLER row
    // selected with all columns, including KALEMID.
    metinKoy(v, QStringLiteral("Gtip"), k.value(QStringLiteral("GTIP")));
    tamsayiKoy(v, QStringLiteral("Kalem_Sira_No"), k.value(QStringLiteral("KALEMSIRANO")));
    sayiKoy(v, QStringLiteral("Brut_Agirlik"), k.value(QStringLiteral("BRUTAGIRLIK")));
    sayiKoy(v, QStringLiteral("Net_Agirlik"), k.value(QStringLiteral("NETAGIRLIK")));
    metinKoy(v, QStringLiteral("Ticari_Tanimi"), k.value(QStringLiteral("TICARITANIMI")));
    metinKoy(v, QStringLiteral("Marka"), k.value(QStringLiteral("KAPKONTEYNERMARKASI")));
    metinKoy(v, QStringLiteral("Numara"), k.value(QStringLiteral("KAPKONTEYNERNUMARASI")));
    metinKoy(v, QStringLiteral("Cinsi"), k.value(QStringLiteral("KAPCINSI")));
    sayiKoy(v, QStringLiteral("Adedi"), k.value(QStringLiteral("KAPADEDI")));
    metinKoy(v, QStringLiteral("Miktar_Birimi"), k.value(QStringLiteral("OLCUBIRIMI31")));
    sayiKoy(v, QStringLiteral("Miktar"), k.value(QStringLiteral("MIKTAR31")));

    // Arrays with no data source are still written with a count of 0, so every item carries every
    // count/array pair.
    diziKoy(v, QStringLiteral("Tamamlayici_count"), QStringLiteral("Tamamlayicilar"));
    Value acmalar = Value::array();
    // One extra query runs per item to fetch its TCGBACMA rows, in id order.
    QSqlQuery a = c.run(QStringLiteral("SELECT ACILACAKBEYANNAMENUMARASI, ACILACAKKALEMSIRANO, ACMAMIKTARI, "
                                       "BILGININTANIMI FROM TCGBACMA WHERE KALEMID = :K ORDER BY TCGBACMAID"),
                        {k.value(QStringLiteral("KALEMID"))});
    while (a.next()) {
        Value acma = Value::structure();
        metinKoy(acma, QStringLiteral("Kapatilan_Beyanname_No"), a.value(0));
        tamsayiKoy(acma, QStringLiteral("Kapatilan_Kalem_No"), a.value(1));
        sayiKoy(acma, QStringLiteral("Kapatilan_Miktar"), a.value(2));
        metinKoy(acma, QStringLiteral("Aciklama"), a.value(3));
        acmalar.append(acma);
    }
    diziKoy(v, QStringLiteral("TCGBAcmaKapatma_count"), QStringLiteral("TCGBAcmaKapatmalar"), acmalar);
    diziKoy(v, QStringLiteral("Marka_count"), QStringLiteral("Markalar"));
    diziKoy(v, QStringLiteral("Konteyner_count"), QStringLiteral("Konteynerler"));
    diziKoy(v, QStringLiteral("VergiMuafiyeti_count"), QStringLiteral("VergiMuafiyetleri"));
    diziKoy(v, QStringLiteral("HavacilikYakitTuru_count"), QStringLiteral("HavacilikYakitTurleri"));
    return v;
}

// ---------------------------------------------------------------- answers

bool girisGecerli(db::Connection& c, const Ayarlar& ayarlar, const QString& kullanici, const QString& sifre) {
    // When the settings name a user, only that exact user/password pair is accepted and the
    // database is not consulted.
    if (!ayarlar.kullanici.isEmpty()) return kullanici == ayarlar.kullanici && sifre == ayarlar.sifre;
    QSqlQuery q = c.run(
        QStringLiteral("SELECT SIFRE, WINDOWSYETKILENDIRME FROM KULLANICI WHERE LOGONADI = :L"), {kullanici});
    // An unknown logon, or a user flagged for Windows authentication, is refused.
    if (!q.next() || q.value(1).toBool()) return false;
    // The stored value, passed through Scrypt with kSifreAnahtari, must equal the entered password
    // after TurkceKelimeBuyut.
    return Scrypt(q.value(0).toString(), kSifreAnahtari, false) == TurkceKelimeBuyut(sifre);
}

Yanit soapYaniti(const QByteArray& govde, int durum = 200) {
    return {durum, QByteArrayLiteral("text/xml; charset=utf-8"), govde};
}

Yanit hata(const QString& kod, const QString& metin) {
    // Faults are sent with HTTP status 500 and the SOAP content type.
    return soapYaniti(soap::writeFault(kod, metin), 500);
}

// Beyanname is set first when given, then HataKodu and Bilgi. The codes used here are 00 (found),
// 01 (not found) and 02 (bad login).
Value sonuc(const QString& kod, const QString& bilgi, const Value& beyanname = {}) {
    Value s = Value::structure();
    if (!beyanname.isNull()) s.set(QStringLiteral("Beyanname"), beyanname);
    return s.set(QStringLiteral("HataKodu"), kod).set(QStringLiteral("Bilgi"), bilgi);
}

} // namespace

Value BeyannameOku(db::Connection& c, const QString& tescilNo) {
    // Returns a null Value when no DOSYALAR row has this number. With several matching rows, the
    // one with the lowest DOSYAID is used.
    QSqlQuery d = c.run(QStringLiteral("SELECT * FROM DOSYALAR WHERE TESCILNO = :T ORDER BY DOSYAID"),
                        {tescilNo}, false);
    if (!d.next()) return {};
    const QVariant dosyaId = d.value(QStringLiteral("DOSYAID"));
    const auto alan = [&](const char* ad) { return d.value(QString::fromLatin1(ad)); };

    Value b = Value::structure();
    metinKoy(b, QStringLiteral("TescilNo"), alan("TESCILNO"));
    tarihKoy(b, QStringLiteral("TescilTarihi"), alan("TESCILTARIHI"));
    tamsayiKoy(b, QStringLiteral("TarvoDosyaYil"), alan("DOSYAYIL"));
    tamsayiKoy(b, QStringLiteral("TarvoDosyaNo"), alan("DOSYANO"));
    metinKoy(b, QStringLiteral("BeyanTuru"), alan("BEYANTURU"));
    metinKoy(b, QStringLiteral("GonderilenGumrukKodu"), alan("GONDERILENGUMRUKKODU"));
    metinKoy(b, QStringLiteral("RejimKodu"), alan("REJIMKODU"));
    metinKoy(b, QStringLiteral("EsyaninBulunduguYer"), alan("ESYANINBULUNDUGUYER"));
    metinKoy(b, QStringLiteral("AntrepoKodu"), alan("ANTREPOKODU"));
    metinKoy(b, QStringLiteral("CikistakiAracinTipininKodu"), alan("CIKISTAKIARACINTIPININKODU"));
    metinKoy(b, QStringLiteral("CikistakiAracinKimligi"), alan("CIKISTAKIARACINKIMLIGI"));
    // Both firms are read once and written twice: as flat sender/receiver fields, and again inside
    // the Firma_Bilgiler array below.
    const Firma gonderici = firmaOku(c, alan("GONDERICIADRESID"));
    const Firma alici = firmaOku(c, alan("ALICIADRESID"));
    metinKoy(b, QStringLiteral("GondericiFirmaAdresTarvoKodu"), alan("GONDERICIADRESID"));
    metinKoy(b, QStringLiteral("GondericiFirmaAdi"), gonderici.adi);
    metinKoy(b, QStringLiteral("GondericiFirmaAdresi"), gonderici.adres);
    metinKoy(b, QStringLiteral("GondericiFirmaVergiNo"), gonderici.vergiNo);
    metinKoy(b, QStringLiteral("AliciFirmaAdresTarvoKodu"), alan("ALICIADRESID"));
    metinKoy(b, QStringLiteral("AliciFirmaAdi"), alici.adi);
    metinKoy(b, QStringLiteral("AliciFirmaAdresi"), alici.adres);
    metinKoy(b, QStringLiteral("AliciFirmaVergiNo"), alici.vergiNo);
    sayiKoy(b, QStringLiteral("FaturaTutari"), alan("FATURATUTARI"));
    metinKoy(b, QStringLiteral("FaturaDK"), alan("FATURADK"));
    tamsayiKoy(b, QStringLiteral("KapAdedi"), alan("KAPADEDI"));
    tamsayiKoy(b, QStringLiteral("KalemSayisi"), alan("KALEMSAYISI"));
    sayiKoy(b, QStringLiteral("BrutAgirlik"), alan("BRUTAGIRLIK"));
    sayiKoy(b, QStringLiteral("NetAgirlik"), alan("NETAGIRLIK"));

    Value firmalar = Value::array();
    firmalar.append(firmaBilgisi(alan("GONDERICIADRESID"), QStringLiteral("GONDERICI"), gonderici));
    firmalar.append(firmaBilgisi(alan("ALICIADRESID"), QStringLiteral("ALICI"), alici));
    diziKoy(b, QStringLiteral("Firma_Bilgi_count"), QStringLiteral("Firma_Bilgiler"), firmalar);

    Value teminatlar = Value::array();
    QSqlQuery t =
        c.run(QStringLiteral("SELECT TEMINATTURUKODU, TOPLAMTEMINATTUTARI FROM TEMINAT WHERE DOSYAID = :D "
                             "ORDER BY TEMINATID"),
              {dosyaId});
    while (t.next()) {
        Value teminat = Value::structure();
        metinKoy(teminat, QStringLiteral("TeminatTuru"), t.value(0));
        sayiKoy(teminat, QStringLiteral("ToplamTeminatTutari"), t.value(1));
        teminatlar.append(teminat);
    }
    diziKoy(b, QStringLiteral("Teminat_count"), QStringLiteral("Teminatlar"), teminatlar);

    Value ozetler = Value::array();
    QSqlQuery o =
        c.run(QStringLiteral("SELECT OZETBEYANNO, OZETBEYANTARIHI FROM OZETBEYAN WHERE DOSYAID = :D "
                             "ORDER BY OZETBEYANID"),
              {dosyaId});
    while (o.next()) {
        Value ozet = Value::structure();
        metinKoy(ozet, QStringLiteral("OzetBeyanNo"), o.value(0));
        tarihKoy(ozet, QStringLiteral("OzetBeyanTarihi"), o.value(1));
        diziKoy(ozet, QStringLiteral("TasimaSenet_Count"), QStringLiteral("TasimaSenetleri"));
        ozetler.append(ozet);
    }
    diziKoy(b, QStringLiteral("OzetBeyan_count"), QStringLiteral("OzetBeyanlar"), ozetler);
    diziKoy(b, QStringLiteral("GumrukKiymet_count"), QStringLiteral("GumrukKiymetler"));

    Value kalemler = Value::array();
    // Items are ordered by KALEMSIRANO. kalemOku runs its own TCGBACMA query for each item while k
    // is still being stepped.
    QSqlQuery k = c.run(QStringLiteral("SELECT * FROM KALEMLER WHERE DOSYAID = :D ORDER BY KALEMSIRANO"),
                        {dosyaId}, false);
    while (k.next())
        kalemler.append(kalemOku(c, k));
    diziKoy(b, QStringLiteral("Kalem_count"), QStringLiteral("Kalemler"), kalemler);
    diziKoy(b, QStringLiteral("Soru_Cevap_count"), QStringLiteral("Sorular_Cevaplar"));
    diziKoy(b, QStringLiteral("Dokuman_count"), QStringLiteral("Dokumanlar"));
    diziKoy(b, QStringLiteral("GidenVergi_count"), QStringLiteral("GidenVergiler"));
    return b;
}

Yanit Yanitla(db::Connection& c, const Ayarlar& ayarlar, const Istek& istek) {
    static const QRegularExpression tekrar(QStringLiteral("/{2,}"));
    // Runs of slashes collapse to one, so "//a///b" is compared as "/a/b".
    const QString yol = QString::fromLatin1(istek.yol).replace(tekrar, QStringLiteral("/"));
    if (yol != acquisition::kITarvoWSYolu)
        return {404, QByteArrayLiteral("text/plain; charset=utf-8"), QByteArrayLiteral("Bulunamadı\n")};
    if (istek.yontem != "POST")
        return {405, QByteArrayLiteral("text/plain; charset=utf-8"), QByteArrayLiteral("Yalnızca POST\n")};
    // When a fixed reply is configured, every POST to the service path gets it and the body is
    // never parsed.
    if (!ayarlar.sabitYanit.isEmpty()) return soapYaniti(ayarlar.sabitYanit);

    const soap::Contract& sozlesme = acquisition::ITarvoWSSozlesmesi();
    soap::EnvelopeReader::Call cagri;
    try {
        cagri = soap::readRequest(istek.govde, sozlesme);
    } catch (const soap::Error& e) {
        return hata(QStringLiteral("SOAP-ENV:Client"), QStringLiteral("İstek okunamadı: ") + e.message());
    }
    // Any other operation in the contract parses without error but gets a server fault.
    if (cagri.operation->name != u"GetBeyannameWithTescilNo")
        return hata(QStringLiteral("SOAP-ENV:Server"),
                    QStringLiteral("Bu servis %1 işlemini yanıtlamıyor; yalnızca GetBeyannameWithTescilNo.")
                        .arg(cagri.operation->name));

    const Value& p = cagri.parameters;
    const QString tescilNo = p.text(QStringLiteral("TescilNo"));
    try {
        Value s;
        // A failed login is answered with a normal response carrying code 02, not with a fault.
        if (!girisGecerli(c, ayarlar, p.text(QStringLiteral("Kullanici")), p.text(QStringLiteral("Sifre")))) {
            s = sonuc(QStringLiteral("02"), QStringLiteral("Kullanıcı adı ya da şifre hatalı."));
        } else {
            const Value beyanname = BeyannameOku(c, tescilNo);
            s = beyanname.isNull()
                    ? sonuc(QStringLiteral("01"),
                            QStringLiteral("%1 tescil numaralı beyanname bulunamadı.").arg(tescilNo))
                    : sonuc(QStringLiteral("00"), QStringLiteral("Beyanname bulundu."), beyanname);
        }
        // ayarlar.multiRef chooses between multi-reference and inline encoding of the response.
        return soapYaniti(
            soap::writeResponse(sozlesme, *cagri.operation, s,
                                ayarlar.multiRef ? soap::Encoding::MultiRef : soap::Encoding::Inline));
    } catch (const db::DbError& e) {
        return hata(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Veritabanı hatası: ") + e.message());
    } catch (const soap::Error& e) {
        return hata(QStringLiteral("SOAP-ENV:Server"), e.message());
    }
}

// ---------------------------------------------------------------- HTTP

struct Sunucu::Tls {
    QSslCertificate sertifika;
    QSslKey anahtar;
};

// One connection: reads one request, answers it and closes.
class Baglanti : public QObject {
public:
    // Baglanti is a child of the socket, so it is destroyed along with the socket when
    // disconnected triggers deleteLater.
    Baglanti(Sunucu& sunucu, QTcpSocket* soket) : QObject(soket), m_sunucu(sunucu), m_soket(soket) {
        connect(soket, &QTcpSocket::readyRead, this, [this] { oku(); });
        connect(soket, &QTcpSocket::disconnected, soket, &QObject::deleteLater);
    }

private:
    void oku() {
        // Once a reply has been sent, or a request recorded in silent mode, further bytes are read
        // and discarded.
        if (m_bitti) {
            m_soket->readAll();
            return;
        }
        m_tampon += m_soket->readAll();
        // Bytes accumulate until the blank line that ends the header appears.
        const qsizetype son = m_tampon.indexOf("\r\n\r\n");
        if (son < 0) {
            if (m_tampon.size() > kEnCokBaslik) gonder({431, "text/plain", "Başlık çok uzun\n"});
            return;
        }
        Istek istek;
        const QList<QByteArray> satirlar = m_tampon.left(son).split('\n');
        // The request line must have exactly three space-separated parts, the last an HTTP/1.x
        // version, as in "POST /x HTTP/1.1".
        const QList<QByteArray> ilk = satirlar.first().trimmed().split(' ');
        if (ilk.size() != 3 || !ilk[2].startsWith("HTTP/1.")) {
            gonder({400, "text/plain", "Hatalı istek\n"});
            return;
        }
        istek.yontem = ilk[0];
        istek.yol = ilk[1];
        for (qsizetype i = 1; i < satirlar.size(); ++i) {
            // Header names are trimmed and lower-cased. Lines without a colon, or starting with
            // one, are ignored.
            const qsizetype iki = satirlar[i].indexOf(':');
            if (iki > 0)
                istek.basliklar.insert(satirlar[i].left(iki).trimmed().toLower(),
                                       satirlar[i].mid(iki + 1).trimmed());
        }
        bool sayi = true;
        // A missing Content-Length counts as 0. Non-numeric text, a negative value, or more than
        // kEnCokGovde gets 413.
        const qint64 uzunluk = istek.basliklar.value("content-length", "0").toLongLong(&sayi);
        if (!sayi || uzunluk < 0 || uzunluk > kEnCokGovde) {
            gonder({413, "text/plain", "Gövde çok büyük ya da uzunluğu okunamadı\n"});
            return;
        }
        // For example, with the blank line found at index 100 and Content-Length 50, at least 154
        // bytes must be buffered. Bytes past the body are ignored.
        if (m_tampon.size() - son - 4 < uzunluk) return; // the rest is on its way
        istek.govde = m_tampon.mid(son + 4, uzunluk);
        m_bitti = true;
        // The request is recorded before any answer is sent, so listeners to istekGeldi see it
        // even in silent mode.
        m_sunucu.kaydet(istek);
        if (m_sunucu.ayarlar().sessiz) return; // the connection stays open, unanswered
        gonder(Yanitla(*m_sunucu.m_db, m_sunucu.ayarlar(), istek));
    }

    void gonder(const Yanit& y) {
        m_bitti = true;
        // Status codes missing from this map get an empty reason phrase.
        static const QMap<int, QByteArray> nedenler = {{200, "OK"},
                                                       {400, "Bad Request"},
                                                       {404, "Not Found"},
                                                       {405, "Method Not Allowed"},
                                                       {413, "Payload Too Large"},
                                                       {431, "Request Header Fields Too Large"},
                                                       {500, "Internal Server Error"}};
        // Every reply closes the connection, and Content-Length is the body's size in bytes.
        QByteArray basliklar = "HTTP/1.1 " + QByteArray::number(y.durum) + ' ' + nedenler.value(y.durum) +
                               "\r\nContent-Type: " + y.tur +
                               "\r\nContent-Length: " + QByteArray::number(y.govde.size()) +
                               "\r\nConnection: close\r\n\r\n";
        m_soket->write(basliklar + y.govde);
        m_soket->disconnectFromHost();
    }

    Sunucu& m_sunucu;
    QTcpSocket* m_soket;
    QByteArray m_tampon;
    bool m_bitti = false;
};

Sunucu::Sunucu(Ayarlar ayarlar, QObject* parent) : QTcpServer(parent), m_ayarlar(std::move(ayarlar)) {}

Sunucu::~Sunucu() = default;

bool Sunucu::baslat(const QHostAddress& adres, quint16 port, QString* hata) {
    try {
        // The database is opened once and shared by every connection through m_db.
        m_db = std::make_unique<db::Connection>();
        m_db->openSqliteFile(m_ayarlar.veritabani);
    } catch (const db::DbError& e) {
        *hata = QStringLiteral("Veritabanı açılamadı: ") + e.message();
        return false;
    }
    // TLS is enabled when either file is named; both files must then be readable.
    if (!m_ayarlar.sertifika.isEmpty() || !m_ayarlar.anahtar.isEmpty()) {
        QFile s(m_ayarlar.sertifika), a(m_ayarlar.anahtar);
        if (!s.open(QIODevice::ReadOnly) || !a.open(QIODevice::ReadOnly)) {
            *hata = QStringLiteral("Sertifika ya da anahtar dosyası okunamadı.");
            return false;
        }
        auto tls = std::make_unique<Tls>();
        tls->sertifika = QSslCertificate(&s, QSsl::Pem);
        const QByteArray anahtar = a.readAll();
        tls->anahtar = QSslKey(anahtar, QSsl::Rsa, QSsl::Pem);
        // The key is read as RSA first, then as EC.
        if (tls->anahtar.isNull()) tls->anahtar = QSslKey(anahtar, QSsl::Ec, QSsl::Pem);
        if (tls->sertifika.isNull() || tls->anahtar.isNull()) {
            *hata = QStringLiteral("Sertifika ya da anahtar PEM olarak okunamadı.");
            return false;
        }
        if (!QSslSocket::supportsSsl()) {
            *hata = QStringLiteral("Bu sistemde TLS kullanılamıyor.");
            return false;
        }
        m_tls = std::move(tls);
    }
    if (!listen(adres, port)) {
        *hata = QStringLiteral("Dinlenemiyor: ") + errorString();
        return false;
    }
    return true;
}

QString Sunucu::tabanAdres() const {
    QHostAddress a = serverAddress();
    if (a == QHostAddress::Any || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6)
        a = QHostAddress::LocalHost;
    const QString host =
        a.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + a.toString() + u']' : a.toString();
    return QStringLiteral("%1://%2:%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(serverPort());
}

void Sunucu::incomingConnection(qintptr tanitici) {
    QTcpSocket* soket;
    // With TLS, the server handshake starts at once and no client certificate is requested or
    // checked.
    if (m_tls) {
        auto* ssl = new QSslSocket(this);
        // If the descriptor cannot be taken over, the socket is deleted and the connection is
        // dropped.
        if (!ssl->setSocketDescriptor(tanitici)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(m_tls->sertifika);
        ssl->setPrivateKey(m_tls->anahtar);
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->startServerEncryption();
        soket = ssl;
    } else {
        soket = new QTcpSocket(this);
        if (!soket->setSocketDescriptor(tanitici)) {
            delete soket;
            return;
        }
    }
    // Baglanti parents itself to the socket, so no pointer to it is kept here.
    new Baglanti(*this, soket);
}

void Sunucu::kaydet(const Istek& istek) {
    // Requests are appended in arrival order before the signal is emitted.
    m_istekler.append(istek);
    emit istekGeldi();
}

} // namespace tarvows
