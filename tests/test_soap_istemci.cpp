// The web client's exchange with servers that answer in every HTTP framing, and with ones that
// do not stop: an endless answer, a flood of header lines, a trickle of bytes.
#include "support/TestSupport.h"

#include "acquisition/ITarvoWS1.h"
#include "platform/soap/Client.h"
#include "platform/soap/Envelope.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using soap::Value;

namespace {

const QString kIslem = QStringLiteral("GetBeyannameWithTescilNo");

Value sonuc() {
    return Value::structure()
        .set(QStringLiteral("Beyanname"),
             Value::structure()
                 .set(QStringLiteral("TescilNo"), QStringLiteral("25330100AN000123"))
                 .set(QStringLiteral("TescilTarihi"), QDate(2025, 3, 14)))
        .set(QStringLiteral("HataKodu"), QStringLiteral("00"))
        .set(QStringLiteral("Bilgi"), QStringLiteral("çığ"));
}

QByteArray zarf() {
    const soap::Contract& c = acquisition::ITarvoWSSozlesmesi();
    return soap::writeResponse(c, *c.operation(kIslem), sonuc(), soap::Encoding::Inline);
}

// A server of raw bytes on 127.0.0.1. Once a request's head has arrived, it sends its head
// bytes, then the body that `govde` makes piece by piece (an empty piece ends it), each as
// the client takes the one before, every `aralikMs` milliseconds when given.
class HamSunucu : public QObject {
public:
    QByteArray bas;
    std::function<QByteArray(qint64 gonderilen)> govde;
    int aralikMs = 0;
    bool kapat = true; // closes the connection after the last piece

    HamSunucu() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_soket = m_server.nextPendingConnection();
            connect(m_soket, &QTcpSocket::readyRead, this, [this] {
                m_istek += m_soket->readAll();
                if (!m_basladi && m_istek.contains("\r\n\r\n")) {
                    m_basladi = true;
                    m_soket->write(bas);
                    devam();
                }
            });
            connect(m_soket, &QTcpSocket::bytesWritten, this, [this] {
                if (aralikMs == 0) devam();
            });
        });
        m_zaman.setSingleShot(true);
        connect(&m_zaman, &QTimer::timeout, this, [this] { devam(true); });
    }
    QString adres() const {
        return QStringLiteral("http://127.0.0.1:%1/soap/ITarvoWS").arg(m_server.serverPort());
    }
    qint64 gonderilen() const { return m_gonderilen; } // of the body
    bool bitti() const { return m_bitti; }

private:
    void devam(bool zamani = false) {
        if (!m_soket || m_bitti || m_soket->state() != QAbstractSocket::ConnectedState) return;
        if (aralikMs > 0 && !zamani) {
            if (!m_zaman.isActive()) m_zaman.start(aralikMs);
            return;
        }
        // no more than the connection holds: the rest waits until the client reads
        if (m_soket->bytesToWrite() > 256 * 1024) return;
        const QByteArray parca = govde ? govde(m_gonderilen) : QByteArray();
        if (parca.isEmpty()) {
            m_bitti = true;
            if (kapat) m_soket->disconnectFromHost();
            return;
        }
        m_gonderilen += parca.size();
        m_soket->write(parca);
        if (aralikMs > 0) m_zaman.start(aralikMs);
    }

    QTcpServer m_server;
    QTcpSocket* m_soket = nullptr;
    QByteArray m_istek;
    bool m_basladi = false;
    bool m_bitti = false;
    qint64 m_gonderilen = 0;
    QTimer m_zaman;
};

// A body given whole, in pieces of that size.
std::function<QByteArray(qint64)> parcalar(const QByteArray& tum, int boy) {
    return [tum, boy](qint64 gonderilen) { return tum.mid(gonderilen, boy); };
}

struct Cagri {
    Value deger;
    std::optional<soap::Error> hata;
    qint64 ms = 0;
};

Cagri cagir(const QString& adres, int zamanAsimiMs = 20000, qint64 sinir = -1) {
    soap::Client c(adres);
    c.setTimeoutMs(zamanAsimiMs);
    if (sinir > 0) c.limits.maxBytes = sinir;
    Cagri s;
    QElapsedTimer t;
    t.start();
    try {
        s.deger = c.call(acquisition::ITarvoWSSozlesmesi(), kIslem,
                         Value::structure()
                             .set(QStringLiteral("Kullanici"), QStringLiteral("u"))
                             .set(QStringLiteral("Sifre"), QStringLiteral("p"))
                             .set(QStringLiteral("TescilNo"), QStringLiteral("25330100AN000123")));
    } catch (const soap::Error& e) {
        s.hata = e;
    }
    s.ms = t.elapsed();
    return s;
}

QByteArray parcali(const QByteArray& govde, int boy) {
    QByteArray out;
    for (qsizetype i = 0; i < govde.size(); i += boy) {
        const QByteArray p = govde.mid(i, boy);
        out += QByteArray::number(p.size(), 16) + (i == 0 ? ";ad=deger" : "") + "\r\n" + p + "\r\n";
    }
    return out + "0\r\nX-Son: 1\r\n\r\n";
}

} // namespace

class SoapIstemciTest : public QObject {
    Q_OBJECT

private slots:
    // The same answer in the framings a server may choose.
    void framings_data() {
        QTest::addColumn<QByteArray>("bas");
        QTest::addColumn<QByteArray>("govde");
        QTest::addColumn<bool>("kapat");
        const QByteArray z = zarf();
        const QByteArray tur = "Content-Type: text/xml; charset=utf-8\r\n";
        const QByteArray uzunluk = "Content-Length: " + QByteArray::number(z.size()) + "\r\n";
        QTest::newRow("length") << "HTTP/1.1 200 OK\r\n" + tur + uzunluk + "\r\n" << z << false;
        QTest::newRow("chunks") << "HTTP/1.1 200 OK\r\n" + tur + "Transfer-Encoding: chunked\r\n\r\n"
                                << parcali(z, 7) << false;
        QTest::newRow("to the end of the connection") << "HTTP/1.1 200 OK\r\n" + tur + "\r\n" << z << true;
        QTest::newRow("after 100 Continue")
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + tur + uzunluk + "\r\n"
            << z << false;
        QTest::newRow("HTTP/1.0, bare line ends") << "HTTP/1.0 200 OK\n" + tur.chopped(2) + "\n\n"
                                                  << z << true;
        // what follows the envelope is not waited for
        QTest::newRow("more after the envelope")
            << "HTTP/1.1 200 OK\r\n" + tur + "Content-Length: 100000000\r\n\r\n"
            << z + "<sonra/>" << false;
    }
    void framings() {
        QFETCH(QByteArray, bas);
        QFETCH(QByteArray, govde);
        QFETCH(bool, kapat);
        HamSunucu s;
        s.bas = bas;
        s.govde = parcalar(govde, 5); // a few bytes at a time
        s.kapat = kapat;
        const Cagri c = cagir(s.adres());
        QVERIFY2(!c.hata, c.hata ? qPrintable(c.hata->message()) : "");
        QCOMPARE(c.deger, sonuc());
    }

    // The answer is read as it arrives and the call stops at the limit: a server in a thread
    // of its own, writing as fast as the connection takes it, gets to send no more than the
    // limit and what the connection holds, not the 2 GB it offers.
    void anEndlessAnswerIsReadToTheLimitOnly() {
        const int dinle = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        QVERIFY(::bind(dinle, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(dinle, 1) == 0);
        ::getsockname(dinle, reinterpret_cast<sockaddr*>(&a), &n);
        std::atomic<qint64> gonderilen{0};
        std::thread sunucu([&] {
            const int s = ::accept(dinle, nullptr, nullptr);
            char tampon[4096];
            QByteArray istek;
            while (!istek.contains("\r\n\r\n")) {
                const ssize_t r = ::recv(s, tampon, sizeof tampon, 0);
                if (r <= 0) break;
                istek.append(tampon, r);
            }
            QByteArray parca =
                "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 2147483648\r\n\r\n"
                "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
                "soap/envelope/\"><SOAP-ENV:Body><Dolgu>";
            QByteArray oge;
            while (oge.size() < 64 * 1024)
                oge += "<a>" + QByteArray(100, 'a') + "</a>";
            while (gonderilen < 2147483648LL) {
                const ssize_t w = ::send(s, parca.constData(), size_t(parca.size()), MSG_NOSIGNAL);
                if (w <= 0) break;
                gonderilen += w;
                parca = w == parca.size() ? oge : parca.mid(w);
            }
            ::close(s);
        });
        const qint64 sinir = 8 * 1024 * 1024;
        const Cagri c =
            cagir(QStringLiteral("http://127.0.0.1:%1/soap/ITarvoWS").arg(ntohs(a.sin_port)), 60000, sinir);
        ::shutdown(dinle, SHUT_RDWR); // wakes the accept of a server that was never reached
        sunucu.join();
        ::close(dinle);
        QVERIFY(c.hata);
        QCOMPARE(c.hata->kind(), soap::Error::Kind::Malformed);
        QCOMPARE(c.hata->message(),
                 QStringLiteral("Web servisinin yanıtı okunamadı: belge 8388608 baytı aşıyor"));
        // the limit and what the connection buffers at both ends, a few megabytes; reading the
        // whole answer as fast as it comes (and checking it afterwards) lets through much more
        QVERIFY2(gonderilen < sinir + 16 * 1024 * 1024, qPrintable(QString::number(gonderilen)));
    }

    // Refusals that do not wait for the time-out.
    void refusedAsSoonAsTheyShow_data() {
        QTest::addColumn<QByteArray>("bas");
        QTest::addColumn<QByteArray>("dolgu"); // sent again and again
        QTest::addColumn<QString>("metin");
        QByteArray satirlar;
        for (int i = 0; i < 100; ++i)
            satirlar += "X-Dolgu-" + QByteArray::number(i) + ": " + QByteArray(40, 'a') + "\r\n";
        QTest::newRow("header flood") << QByteArray("HTTP/1.1 200 OK\r\n") << satirlar
                                      << QStringLiteral("yanıtın başlıkları 65536 baytı aşıyor");
        QTest::newRow("endless status line") << QByteArray("HTTP/1.1 200 ") << QByteArray(4096, 'a')
                                             << QStringLiteral("yanıtın başlıkları 65536 baytı aşıyor");
        QTest::newRow("endless interim answers")
            << QByteArray() << QByteArray("HTTP/1.1 100 Continue\r\n\r\n")
            << QStringLiteral("ara yanıtlar bitmiyor");
        QTest::newRow("one endless text")
            << QByteArray("HTTP/1.1 200 OK\r\n\r\n<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\""
                          "http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><Dolgu>")
            << QByteArray(64 * 1024, 'a')
            << QStringLiteral("satır 1: tek bir metin ya da etiket 1048576 baytı aşıyor");
        QTest::newRow("endless chunk size line")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") << QByteArray(4096, '0')
            << QStringLiteral("parça boyu okunamadı");
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << QByteArray(4096, 'a')
                                  << QStringLiteral("HTTP yanıtı değil");
    }
    void refusedAsSoonAsTheyShow() {
        QFETCH(QByteArray, bas);
        QFETCH(QByteArray, dolgu);
        QFETCH(QString, metin);
        HamSunucu s;
        s.bas = bas;
        s.govde = [&](qint64) { return dolgu; };
        const Cagri c = cagir(s.adres(), 60000);
        QVERIFY(c.hata);
        QCOMPARE(c.hata->message(), QStringLiteral("Web servisinin yanıtı okunamadı: ") + metin);
        QCOMPARE(c.hata->kind(), soap::Error::Kind::Malformed);
        QVERIFY(!s.bitti());
    }

    // Whatever comes, slowly: the call ends at its time-out (the bound below only guards
    // against a hang; it is not a measure).
    void aTrickleEndsAtTheTimeOut_data() {
        QTest::addColumn<QByteArray>("bas");
        QTest::newRow("head") << QByteArray("HTTP/1.1 200 OK\r\n");
        QTest::newRow("body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<?xml "
                                            "version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://"
                                            "schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><Dolgu>");
    }
    void aTrickleEndsAtTheTimeOut() {
        QFETCH(QByteArray, bas);
        HamSunucu s;
        s.bas = bas;
        s.aralikMs = 50;
        s.govde = [](qint64) { return QByteArray("a"); };
        const Cagri c = cagir(s.adres(), 700);
        QVERIFY(c.hata);
        QCOMPARE(c.hata->kind(), soap::Error::Kind::Timeout);
        QVERIFY2(c.ms >= 690 && c.ms < 700 + 5000, qPrintable(QString::number(c.ms)));
        QVERIFY(s.gonderilen() > 3); // it was still sending
    }

    void anAnswerCutShortIsTold() {
        HamSunucu s;
        const QByteArray z = zarf();
        s.bas = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(z.size()) + "\r\n\r\n";
        s.govde = [&](qint64 gonderilen) { return gonderilen == 0 ? z.left(z.size() / 2) : QByteArray(); };
        const Cagri c = cagir(s.adres());
        QVERIFY(c.hata);
        QCOMPARE(c.hata->kind(), soap::Error::Kind::Transport);
        QVERIFY2(c.hata->message().startsWith(
                     QStringLiteral("Web servisiyle bağlantı yanıt gelirken kesildi (%1): ").arg(s.adres())),
                 qPrintable(c.hata->message()));
    }
};

TARVO_TEST_MAIN(SoapIstemciTest)
#include "test_soap_istemci.moc"
