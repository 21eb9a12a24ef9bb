// The web client against hostile servers, each in a process of its own: the peak memory of a
// call that meets a 2 GB answer (streamed by the server, never held) against one that gets a
// small declaration, and how long a call lasts against a flood of header lines or a trickle
// of bytes, against its time-out. Every call runs in a fresh client process, so that each
// peak is its own.
//
//   bench_web_istemci [MB]     the size of the large answer (default 2048)
#include "acquisition/ITarvoWS1.h"
#include "platform/soap/Client.h"
#include "platform/soap/Envelope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 3000;

// Writes it all or gives up (the client went away).
bool gonder(int s, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(s, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}
bool gonder(int s, const QByteArray& b) {
    return gonder(s, b.constData(), size_t(b.size()));
}

QByteArray kucukYanit() {
    const soap::Contract& c = acquisition::ITarvoWSSozlesmesi();
    soap::Value b = soap::Value::structure()
                        .set(QStringLiteral("TescilNo"), QStringLiteral("25330100AN000123"))
                        .set(QStringLiteral("TescilTarihi"), QDate(2025, 3, 14));
    return soap::writeResponse(c, *c.operation(QStringLiteral("GetBeyannameWithTescilNo")),
                               soap::Value::structure()
                                   .set(QStringLiteral("Beyanname"), b)
                                   .set(QStringLiteral("HataKodu"), QStringLiteral("00")),
                               soap::Encoding::Inline);
}

// One connection: reads the request's head, then answers as `tur` says.
int sunucu(const QByteArray& tur, qint64 mb) {
    const int dinle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(dinle, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(dinle, 1) != 0) return 1;
    ::getsockname(dinle, reinterpret_cast<sockaddr*>(&a), &n);
    std::printf("%d\n", ntohs(a.sin_port));
    std::fflush(stdout);
    const int s = ::accept(dinle, nullptr, nullptr);
    QByteArray istek;
    char tampon[4096];
    while (!istek.contains("\r\n\r\n")) {
        const ssize_t r = ::recv(s, tampon, sizeof tampon, 0);
        if (r <= 0) return 1;
        istek.append(tampon, r);
    }
    if (tur == "kucuk") {
        const QByteArray govde = kucukYanit();
        gonder(s, "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(govde.size()) + "\r\nConnection: close\r\n\r\n" + govde);
    } else if (tur == "buyuk" || tur == "ogeler") {
        // a document that never ends within the limit, generated as the client reads it: one
        // text, or short elements
        const qint64 boy = mb * 1024 * 1024;
        const QByteArray bas = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                               "<Dolgu>";
        gonder(s, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(boy) +
                      "\r\nConnection: close\r\n\r\n" + bas);
        QByteArray dolgu;
        if (tur == "buyuk")
            dolgu.fill('a', 1 << 16);
        else
            while (dolgu.size() < (1 << 16))
                dolgu += "<a>" + QByteArray(100, 'a') + "</a>";
        for (qint64 yazilan = bas.size(); yazilan < boy; yazilan += dolgu.size())
            if (!gonder(s, dolgu)) break;
    } else if (tur == "baslik") {
        // header lines as fast as the client takes them, for ever
        gonder(s, "HTTP/1.1 200 OK\r\n");
        QByteArray satirlar;
        for (int i = 0; i < 1000; ++i)
            satirlar += "X-Dolgu-" + QByteArray::number(i) + ": " + QByteArray(40, 'a') + "\r\n";
        while (gonder(s, satirlar)) {
        }
    } else if (tur == "damla") {
        // one byte of the answer's head every 100 ms
        const QByteArray bas = "HTTP/1.1 200 OK\r\nX-Dolgu: " + QByteArray(1 << 20, 'a');
        for (char c : bas) {
            if (!gonder(s, &c, 1)) break;
            ::usleep(100000);
        }
    }
    ::close(s);
    return 0;
}

// In the client process: one call to the server on that port; prints the outcome, the
// milliseconds it took and the peak resident memory in kB.
int istemci(quint16 port) {
    soap::Client c(QStringLiteral("http://127.0.0.1:%1/soap/ITarvoWS").arg(port));
    c.setTimeoutMs(kTimeoutMs);
    QElapsedTimer t;
    t.start();
    QString sonuc = QStringLiteral("yanıt");
    try {
        c.call(acquisition::ITarvoWSSozlesmesi(), QStringLiteral("GetBeyannameWithTescilNo"),
               soap::Value::structure()
                   .set(QStringLiteral("Kullanici"), QStringLiteral("u"))
                   .set(QStringLiteral("Sifre"), QStringLiteral("p"))
                   .set(QStringLiteral("TescilNo"), QStringLiteral("25330100AN000123")));
    } catch (const soap::Error& e) {
        sonuc = e.message();
    }
    const qint64 ms = t.elapsed();
    qint64 tepe = -1;
    QFile durum(QStringLiteral("/proc/self/status"));
    if (durum.open(QIODevice::ReadOnly))
        for (const QByteArray& satir : durum.readAll().split('\n'))
            if (satir.startsWith("VmHWM:")) tepe = satir.mid(6).trimmed().split(' ').value(0).toLongLong();
    std::printf("%lld %lld %s\n", static_cast<long long>(ms), static_cast<long long>(tepe),
                sonuc.left(90).toUtf8().constData());
    return 0;
}

struct Olcum {
    qint64 ms = -1;
    qint64 kb = -1;
    QString sonuc;
};

Olcum olc(const QByteArray& tur, qint64 mb) {
    const QString ben = QCoreApplication::applicationFilePath();
    QProcess s;
    s.start(ben, {QStringLiteral("--sunucu"), QString::fromLatin1(tur), QString::number(mb)});
    if (!s.waitForReadyRead(10000)) return {};
    const QByteArray port = s.readLine().trimmed();
    QProcess c;
    c.start(ben, {QStringLiteral("--istemci"), QString::fromLatin1(port)});
    Olcum o;
    if (c.waitForFinished(kTimeoutMs * 20)) {
        const QList<QByteArray> p = c.readAllStandardOutput().trimmed().split(' ');
        o.ms = p.value(0).toLongLong();
        o.kb = p.value(1).toLongLong();
        o.sonuc = QString::fromUtf8(p.mid(2).join(' '));
    } else {
        c.kill();
        c.waitForFinished();
    }
    s.kill();
    s.waitForFinished();
    return o;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.value(1) == u"--sunucu") return sunucu(a.value(2).toLatin1(), a.value(3).toLongLong());
    if (a.value(1) == u"--istemci") return istemci(quint16(a.value(2).toUInt()));

    const qint64 mb = a.size() > 1 ? a.value(1).toLongLong() : 2048;
    const Olcum taban = olc("kucuk", mb);
    std::printf("time-out %d ms; every call in a process of its own; baseline: a small declaration, "
                "peak %lld kB, %lld ms\n",
                kTimeoutMs, static_cast<long long>(taban.kb), static_cast<long long>(taban.ms));
    for (const auto& [tur, ad] :
         {std::pair{QByteArray("buyuk"), "one text"}, std::pair{QByteArray("ogeler"), "short elements"}}) {
        const Olcum o = olc(tur, mb);
        std::printf("%lld MB answer of %s: peak %lld kB (x%.2f of the baseline), %lld ms: %s\n",
                    static_cast<long long>(mb), ad, static_cast<long long>(o.kb),
                    double(o.kb) / double(taban.kb), static_cast<long long>(o.ms), qPrintable(o.sonuc));
    }
    for (const auto& [tur, ad] : {std::pair{QByteArray("baslik"), "header flood"},
                                  std::pair{QByteArray("damla"), "trickle of header bytes"}}) {
        const Olcum o = olc(tur, mb);
        std::printf("%s: %lld ms (x%.2f of the time-out), peak %lld kB: %s\n", ad,
                    static_cast<long long>(o.ms), double(o.ms) / kTimeoutMs, static_cast<long long>(o.kb),
                    qPrintable(o.sonuc));
    }
    return 0;
}
