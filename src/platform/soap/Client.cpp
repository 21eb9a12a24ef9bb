#include "platform/soap/Client.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <stdexcept>

namespace soap {

namespace {

std::atomic<int> g_defaultTimeoutMs{60000};

class BusyCursor {
public:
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

QString duration(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 saniye").arg(ms / 1000)
                          : QStringLiteral("%1 milisaniye").arg(ms);
}

} // namespace

Client::Client(const QString& endpoint) : m_endpoint(endpoint), m_timeoutMs(g_defaultTimeoutMs.load()) {}

int Client::defaultTimeoutMs() {
    return g_defaultTimeoutMs.load();
}

void Client::setDefaultTimeoutMs(int ms) {
    g_defaultTimeoutMs.store(ms);
}

Value Client::call(const Contract& contract, const QString& operationName, const Value& parameters) {
    const Operation* operation = contract.operation(operationName);
    if (!operation) throw std::logic_error("unknown operation " + operationName.toStdString());
    const QByteArray body = writeRequest(contract, *operation, parameters);

    const QUrl url(m_endpoint);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw Error(
            Error::Kind::Transport,
            QStringLiteral("Web servisinin adresi geçersiz, bir HTTP ya da HTTPS adresi olmalı: \"%1\"")
                .arg(m_endpoint));
    const QString where = url.toDisplayString();

    // What the answer brought; declared before the network objects, which go first.
    EnvelopeReader reader(limits);
    bool readable = true;
    bool abortedHere = false;
    bool timedOut = false;
    QString unreadable;
    QList<QSslError> sslErrors;

    BusyCursor busy;
    QNetworkAccessManager network;
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + contract.soapAction(operation->name).toUtf8() + '"');
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = network.post(request, body);

    QObject context; // ends the connections below before the reply goes
    const auto feed = [&] {
        const QByteArray chunk = reply->readAll();
        if (!readable) return;
        try {
            reader.feed(chunk);
        } catch (const Error& e) {
            readable = false;
            unreadable = e.message();
            abortedHere = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &context, feed);
    QObject::connect(reply, &QNetworkReply::sslErrors, &context,
                     [&](const QList<QSslError>& errors) { sslErrors = errors; });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &context, [&] {
        timedOut = true;
        reply->abort();
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    if (!timedOut && !abortedHere) feed();

    if (timedOut)
        throw Error(
            Error::Kind::Timeout,
            QStringLiteral("Web servisi %1 içinde yanıt vermedi (%2).").arg(duration(m_timeoutMs), where));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (status == 0) {
        if (!sslErrors.isEmpty()) {
            QStringList reasons;
            for (const QSslError& e : sslErrors)
                reasons << e.errorString();
            throw Error(Error::Kind::Tls, QStringLiteral("Web servisinin sertifikası kabul edilmedi (%1): %2")
                                              .arg(where, reasons.join(QStringLiteral("; "))));
        }
        if (error == QNetworkReply::SslHandshakeFailedError)
            throw Error(Error::Kind::Tls,
                        QStringLiteral("Web servisiyle güvenli bağlantı kurulamadı (%1): %2")
                            .arg(where, reply->errorString()));
        throw Error(Error::Kind::Transport,
                    QStringLiteral("Web servisine bağlanılamadı (%1): %2").arg(where, reply->errorString()));
    }
    // the connection broke after the answer had begun
    if (error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError && !abortedHere)
        throw Error(Error::Kind::Transport,
                    QStringLiteral("Web servisiyle bağlantı yanıt gelirken kesildi (%1): %2")
                        .arg(where, reply->errorString()));

    if (readable) {
        try {
            reader.finish();
        } catch (const Error& e) {
            readable = false;
            unreadable = e.message();
        }
    }
    if (readable && reader.isFault()) throw reader.fault();
    if (status != 200) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw Error(
            Error::Kind::Http,
            QStringLiteral("Web servisi HTTP %1 %2 ile yanıt verdi (%3).").arg(status).arg(reason, where));
    }
    if (!readable)
        throw Error(Error::Kind::Malformed,
                    QStringLiteral("Web servisinin yanıtı okunamadı: %1").arg(unreadable));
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
