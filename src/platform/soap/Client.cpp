/*
 * Sends one SOAP request over a connection of its own, HTTP or HTTPS, and turns the answer into a
 * Value. Client::call writes the envelope, builds the request bytes by hand and runs a local event
 * loop on the calling thread. The loop ends when the answer is complete, the envelope reader is
 * finished or refuses, the connection ends, or the timer fires. AnswerReader parses the HTTP
 * framing as bytes arrive and passes body bytes to a sink that feeds the EnvelopeReader, so only
 * the head is buffered. After the loop, the outcome is mapped to one Error or Fault in a fixed
 * order of checks.
 */
#include "platform/soap/Client.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace soap {

namespace {

// Shared by every thread, hence atomic. Each Client copies it when constructed, so a later
// setDefaultTimeoutMs leaves existing clients on their old time-out.
std::atomic<int> g_defaultTimeoutMs{60000};

// The head of an answer (status line and header lines) is read whole before anything else;
// a server that sends more is refused rather than buffered.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// More 1xx heads than this before a final status makes the answer malformed; see headEnded.
constexpr qsizetype kMaxInterimAnswers = 8;
// Upper bound on the buffered line while reading a chunk's size line or the blank line after a
// chunk.
constexpr qsizetype kMaxChunkLine =
    1024; // a chunk's size (with extensions) or its end // "100 Continue" and the like before the answer
// what the socket takes from the system before this thread has read it
constexpr qint64 kSocketBuffer = 64 * 1024;

class BusyCursor {
public:
    // The cursor is touched only under a QGuiApplication; under a plain QCoreApplication the cast
    // yields null and both the constructor and the destructor do nothing.
    BusyCursor() : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_on) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() {
        if (m_on) QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_on;
};

// Whole seconds are shown in seconds, anything else in milliseconds: 60000 gives the seconds form
// with 60, 1500 the milliseconds form with 1500.
QString duration(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 saniye").arg(ms / 1000)
                          : QStringLiteral("%1 milisaniye").arg(ms);
}

// The answer's framing (HTTP/1.1, RFC 9112) as its bytes arrive: status line and headers,
// then a body of a stated length, in chunks, or up to the end of the connection. The body
// goes to the sink as it comes; nothing but the head is kept.
class AnswerReader {
public:
    using Sink = std::function<void(const char* data, qsizetype size)>;
    explicit AnswerReader(Sink sink) : m_sink(std::move(sink)) {}

    // Throws Error(Malformed) for an answer that is not HTTP.
    void feed(const char* p, qsizetype n) {
        // Each pass consumes part of the input in the current part's way. Once Done, any remaining
        // bytes are dropped, as are bytes fed later.
        while (n > 0 && !complete()) {
            qsizetype used = 0;
            switch (m_part) {
            case Part::Head:
            case Part::ChunkSize:
            case Part::ChunkEnd:
            case Part::Trailer:
                used = line(p, n);
                break;
            case Part::Body:
            case Part::Chunk: {
                // A negative m_left means the body runs to the connection's end, so all n bytes go
                // to the sink. Otherwise at most what is left is taken: with m_left 10 and n 25,
                // 10 bytes are used, the part moves on, and the next pass reads the other 15 as a
                // line.
                used = m_left < 0 ? n : qsizetype(qMin<qint64>(n, m_left));
                m_sink(p, used);
                if (m_left >= 0) {
                    m_left -= used;
                    if (m_left == 0) m_part = m_part == Part::Chunk ? Part::ChunkEnd : Part::Done;
                }
                break;
            }
            case Part::Done:
                break;
            }
            p += used;
            n -= used;
        }
    }

    // The connection has ended: complete only when the body runs to the end of it.
    void closed() {
        // A body with a stated length, or a chunked one, stays incomplete here, and call reports
        // that as a connection broken during the answer.
        if (m_part == Part::Body && m_left < 0) m_part = Part::Done;
    }

    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    bool complete() const { return m_part == Part::Done; }

private:
    enum class Part { Head, Body, ChunkSize, Chunk, ChunkEnd, Trailer, Done };

    [[noreturn]] static void malformed(const QString& why) {
        throw Error(Error::Kind::Malformed, QStringLiteral("Web servisinin yanıtı okunamadı: ") + why);
    }

    // Takes bytes up to the end of a line; returns how many it used.
    qsizetype line(const char* p, qsizetype n) {
        // Without a newline all n bytes are buffered and the line waits for more input.
        // m_headBytes adds up over lines until it is reset, so the limit covers the whole head or
        // trailer, not one line.
        const char* end = static_cast<const char*>(memchr(p, '\n', size_t(n)));
        const qsizetype used = end ? end - p + 1 : n;
        m_line.append(p, used);
        m_headBytes += used;
        if ((m_part == Part::ChunkSize || m_part == Part::ChunkEnd) && m_line.size() > kMaxChunkLine)
            malformed(m_part == Part::ChunkSize ? QStringLiteral("parça boyu okunamadı")
                                                : QStringLiteral("parça sonu bozuk"));
        if (m_headBytes > kMaxHeadBytes)
            malformed(QStringLiteral("yanıtın başlıkları %1 baytı aşıyor").arg(kMaxHeadBytes));
        if (end) {
            QByteArray l = std::exchange(m_line, {});
            // A bare LF is accepted as a line end as well as CRLF.
            l.chop(l.endsWith("\r\n") ? 2 : 1);
            takeLine(l);
        }
        return used;
    }

    void takeLine(const QByteArray& l) {
        switch (m_part) {
        case Part::Head:
            // m_status stays 0 until the status line is read, so the first line is always taken as
            // the status line; an empty line later ends the head.
            if (m_status == 0)
                statusLine(l);
            else if (!l.isEmpty())
                m_headers.append(l);
            else
                headEnded();
            break;
        case Part::ChunkSize: {
            bool ok = false;
            // Extensions after ';' are ignored and the size is hex: "1a;x=y" gives a chunk of 26
            // bytes. More than 15 digits are refused. A zero size moves to Trailer, whose lines
            // are skipped up to a blank one.
            const qsizetype extension = l.indexOf(';');
            const QByteArray size = (extension < 0 ? l : l.left(extension)).trimmed();
            const qint64 n = size.toLongLong(&ok, 16);
            if (!ok || n < 0 || size.size() > 15) malformed(QStringLiteral("parça boyu okunamadı"));
            // Reset per chunk, so a long body made of many chunks does not add up to the head
            // limit.
            m_headBytes = 0;
            m_left = n;
            m_part = n == 0 ? Part::Trailer : Part::Chunk;
            break;
        }
        case Part::ChunkEnd:
            if (!l.isEmpty()) malformed(QStringLiteral("parça sonu bozuk"));
            m_part = Part::ChunkSize;
            break;
        case Part::Trailer:
            if (l.isEmpty()) m_part = Part::Done;
            break;
        case Part::Body:
        case Part::Chunk:
        case Part::Done:
            break;
        }
    }

    void statusLine(const QByteArray& l) {
        // HTTP/1.1 200 OK
        const QList<QByteArray> p = l.split(' ');
        bool ok = false;
        const int code = p.value(1).toInt(&ok);
        // The status must be exactly three digits between 100 and 999 in the second
        // space-separated field. The reason starts after the version, a space, three digits and a
        // space: for "HTTP/1.1 200 OK", p[0] has 8 characters, so mid(13) gives "OK".
        if (!l.startsWith("HTTP/1.") || !ok || code < 100 || code > 999 || p.value(1).size() != 3)
            malformed(QStringLiteral("HTTP yanıtı değil"));
        m_status = code;
        m_reason = l.mid(p[0].size() + 5).trimmed();
    }

    void headEnded() {
        // A 1xx head is discarded and reading starts again at a fresh status line, with the header
        // byte count cleared.
        if (m_status < 200) {
            // an interim answer; the real one follows
            if (++m_interim > kMaxInterimAnswers) malformed(QStringLiteral("ara yanıtlar bitmiyor"));
            m_status = 0;
            m_headers.clear();
            m_headBytes = 0;
            return;
        }
        std::optional<qint64> length;
        bool chunked = false;
        for (const QByteArray& h : std::as_const(m_headers)) {
            const qsizetype colon = h.indexOf(':');
            if (colon <= 0) malformed(QStringLiteral("başlık satırı bozuk"));
            const QByteArray name = h.left(colon).trimmed().toLower();
            const QByteArray value = h.mid(colon + 1).trimmed();
            if (name == "transfer-encoding") {
                // Only the last listed coding counts, so "gzip, chunked" is read as chunked.
                // Chunked takes precedence over Content-Length in the choice below, and repeated
                // Content-Length headers must agree.
                chunked = value.toLower().split(',').last().trimmed() == "chunked";
            } else if (name == "content-length") {
                bool ok = false;
                const qint64 n = value.toLongLong(&ok);
                if (!ok || n < 0 || (length && *length != n))
                    malformed(QStringLiteral("Content-Length bozuk"));
                length = n;
            }
        }
        m_headers.clear();
        m_headBytes = 0;
        // 204 and 304 carry no body, whatever their headers state.
        if (m_status == 204 || m_status == 304) {
            m_part = Part::Done;
        } else if (chunked) {
            m_part = Part::ChunkSize;
        } else if (length) {
            m_left = *length;
            m_part = m_left == 0 ? Part::Done : Part::Body;
        } else {
            m_left = -1; // to the end of the connection
            m_part = Part::Body;
        }
    }

    Sink m_sink;
    Part m_part = Part::Head;
    QByteArray m_line;
    qsizetype m_headBytes = 0;
    QList<QByteArray> m_headers;
    int m_status = 0;
    int m_interim = 0;
    QByteArray m_reason;
    qint64 m_left = -1;
};

} // namespace

// The time-out is fixed here from the shared default.
Client::Client(const QString& endpoint) : m_endpoint(endpoint), m_timeoutMs(g_defaultTimeoutMs.load()) {}

int Client::defaultTimeoutMs() {
    return g_defaultTimeoutMs.load();
}

void Client::setDefaultTimeoutMs(int ms) {
    g_defaultTimeoutMs.store(ms);
}

Value Client::call(const Contract& contract, const QString& operationName, const Value& parameters) {
    const Operation* operation = contract.operation(operationName);
    // An operation the contract lacks is a programming error, hence logic_error rather than Error.
    if (!operation) throw std::logic_error("unknown operation " + operationName.toStdString());
    const QByteArray body = writeRequest(contract, *operation, parameters);

    const QUrl url(m_endpoint);
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == u"https";
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && !tls))
        throw Error(
            Error::Kind::Transport,
            QStringLiteral("Web servisinin adresi geçersiz, bir HTTP ya da HTTPS adresi olmalı: \"%1\"")
                .arg(m_endpoint));
    const QString where = url.toDisplayString();
    if (tls && !QSslSocket::supportsSsl())
        throw Error(
            Error::Kind::Tls,
            QStringLiteral("Bu bilgisayarda HTTPS kullanılamıyor (TLS kitaplığı yok): %1").arg(where));

    // One request on a connection of its own, read on this thread as it arrives, so that the
    // time-out and the size limit hold whatever the server sends.
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    // An IPv6 literal contains ':' and is bracketed. The port is appended only when the URL states
    // one; otherwise the scheme's default is used but not written.
    QByteArray hostHeader = url.host(QUrl::FullyEncoded).toUtf8();
    if (hostHeader.contains(':')) hostHeader = '[' + hostHeader + ']';
    if (url.port() != -1) hostHeader += ':' + QByteArray::number(port);
    // a repeated slash folded, as browsers and Qt's own HTTP client send it
    QByteArray target = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded).toUtf8();
    // An empty path becomes "/", and an encoded query is kept.
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    // Connection: close means a single answer per connection, which is what lets an answer without
    // length or chunking run to the connection's end.
    const QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: " + hostHeader +
                               "\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \"" +
                               contract.soapAction(operation->name).toUtf8() +
                               "\"\r\nContent-Length: " + QByteArray::number(body.size()) +
                               "\r\nConnection: close\r\nUser-Agent: TarvoAntrepo\r\n\r\n" + body;

    EnvelopeReader reader(limits);
    bool readable = true;
    QString unreadable;
    std::optional<Error> failed; // the exchange itself went wrong
    bool timedOut = false;
    bool ended = false;
    QList<QSslError> sslErrors;
    // Once the envelope reader is finished or has refused, later body bytes are ignored. A parse
    // error is recorded rather than thrown, so the HTTP status can still be reported ahead of it.
    AnswerReader answer([&](const char* p, qsizetype n) {
        if (!readable || reader.finished()) return; // what follows the envelope is not read
        try {
            reader.feed(QByteArray::fromRawData(p, n));
        } catch (const Error& e) {
            readable = false;
            unreadable = e.message();
        }
    });

    BusyCursor busy;
    QEventLoop loop;
    // For HTTPS, certificate errors are collected only so that the message can list them when no
    // answer arrives.
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        auto* s = new QSslSocket;
        QObject::connect(s, &QSslSocket::sslErrors, &loop,
                         [&](const QList<QSslError>& errors) { sslErrors += errors; });
        socket.reset(s);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    // Bounds what the socket takes from the system ahead of readSome.
    socket->setReadBufferSize(kSocketBuffer);
    // ended makes handlers that run after the loop's end return at once.
    const auto finish = [&] {
        ended = true;
        loop.quit();
    };
    const auto readSome = [&] {
        char chunk[16 * 1024];
        // Reads in 16 KiB pieces until the socket is drained or the exchange has ended. A framing
        // Error is stored in failed, not thrown out of a signal handler.
        while (!ended && socket->bytesAvailable() > 0) {
            const qint64 n = socket->read(chunk, sizeof chunk);
            if (n <= 0) break;
            try {
                answer.feed(chunk, n);
            } catch (const Error& e) {
                failed = e;
            }
            // a refused envelope needs no more of the answer, nor does a finished one
            if (failed || answer.complete() || !readable || reader.finished()) finish();
        }
    };
    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, readSome);
    // Bytes still waiting are read before closed(), so a body that runs to the close receives its
    // last bytes.
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, [&] {
        readSome();
        if (ended) return;
        answer.closed();
        finish();
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError e) {
                         if (ended) return;
                         readSome();
                         if (ended) return;
                         // Only a remote close is a normal end for a body that runs to the close;
                         // any other error ends the loop and leaves the answer incomplete.
                         if (e == QAbstractSocket::RemoteHostClosedError) answer.closed();
                         finish();
                     });
    // The request is written only once the TCP connection, or for HTTPS the TLS handshake, is up.
    const auto send = [&] { socket->write(request); };
    if (tls)
        QObject::connect(static_cast<QSslSocket*>(socket.get()), &QSslSocket::encrypted, &loop, send);
    else
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, send);

    QTimer timer;
    timer.setSingleShot(true);
    // One timer spans the whole exchange, connecting included, not each read.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        finish();
    });
    timer.start(m_timeoutMs);
    if (tls)
        static_cast<QSslSocket*>(socket.get())->connectToHostEncrypted(url.host(), port);
    else
        socket->connectToHost(url.host(), port);
    // finish may already have run during the connect call; without this check the loop would then
    // wait for the timer. User input is held back while the call runs.
    if (!ended) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // The error is read before abort, and disconnect removes every handler first, so signals
    // raised by abort never reach lambdas holding this frame's locals.
    const QString socketError = socket->errorString();
    const QAbstractSocket::SocketError socketErrorCode = socket->error();
    socket->disconnect();
    socket->abort();

    // Checks run in order: time-out, framing error, no status line, broken answer, SOAP fault,
    // HTTP status, unreadable envelope.
    if (timedOut)
        throw Error(
            Error::Kind::Timeout,
            QStringLiteral("Web servisi %1 içinde yanıt vermedi (%2).").arg(duration(m_timeoutMs), where));
    if (failed) throw *failed;
    const int status = answer.status();
    // Status 0 means no status line arrived. Certificate errors are reported first, then a failed
    // handshake, else a plain connection failure.
    if (status == 0) {
        if (!sslErrors.isEmpty()) {
            QStringList reasons;
            for (const QSslError& e : std::as_const(sslErrors))
                reasons << e.errorString();
            throw Error(Error::Kind::Tls, QStringLiteral("Web servisinin sertifikası kabul edilmedi (%1): %2")
                                              .arg(where, reasons.join(QStringLiteral("; "))));
        }
        if (socketErrorCode == QAbstractSocket::SslHandshakeFailedError ||
            socketErrorCode == QAbstractSocket::SslInternalError)
            throw Error(Error::Kind::Tls,
                        QStringLiteral("Web servisiyle güvenli bağlantı kurulamadı (%1): %2")
                            .arg(where, socketError));
        throw Error(Error::Kind::Transport,
                    QStringLiteral("Web servisine bağlanılamadı (%1): %2").arg(where, socketError));
    }
    // the connection broke after the answer had begun
    if (!answer.complete() && readable && !reader.finished())
        throw Error(Error::Kind::Transport,
                    QStringLiteral("Web servisiyle bağlantı yanıt gelirken kesildi (%1): %2")
                        .arg(where, socketError));

    // Ending the envelope may still find it incomplete or invalid, which counts as unreadable.
    if (readable) {
        try {
            reader.finish();
        } catch (const Error& e) {
            readable = false;
            unreadable = e.message();
        }
    }
    // A fault is thrown before the status check, so a fault sent with a non-200 status still
    // arrives as a Fault.
    if (readable && reader.isFault()) throw reader.fault();
    if (status != 200)
        throw Error(Error::Kind::Http, QStringLiteral("Web servisi HTTP %1 %2 ile yanıt verdi (%3).")
                                           .arg(status)
                                           .arg(QString::fromLatin1(answer.reason()), where));
    if (!readable)
        throw Error(Error::Kind::Malformed,
                    QStringLiteral("Web servisinin yanıtı okunamadı: %1").arg(unreadable));
    // A Fault passes through unchanged; any other Error from decoding the result becomes a
    // Malformed error.
    try {
        return reader.response(operation->result);
    } catch (const Fault&) {
        throw;
    } catch (const Error& e) {
        throw Error(Error::Kind::Malformed,
                    QStringLiteral("Web servisinin yanıtı okunamadı: %1").arg(e.message()));
    }
}

} // namespace soap
