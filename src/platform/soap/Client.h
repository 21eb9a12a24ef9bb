#pragma once

#include "platform/soap/Envelope.h"

#include <QString>

namespace soap {

// A SOAP 1.1 client over HTTP or HTTPS (QtNetwork): posts one envelope per call to the
// endpoint, with the contract's SOAP action, and reads the answer as it arrives.
//
// A call is synchronous: the calling (GUI) thread runs a local event loop that takes no user
// input, under a busy cursor, until the answer is complete, has failed, or the time-out ends
// it. Every failure is an Error whose message() says what happened, in words for the user:
// no connection, an HTTP error status, a certificate that the system does not trust (HTTPS
// uses the system's trust store, or the process's default QSslConfiguration), a time-out, an
// answer that cannot be read, or the service's SOAP fault (its fault string).
class Client {
public:
    explicit Client(const QString& endpoint = {});

    QString endpoint() const { return m_endpoint; }
    void setEndpoint(const QString& endpoint) { m_endpoint = endpoint; }

    // The longest a call waits for its complete answer; new clients take the default.
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    static int defaultTimeoutMs();
    static void setDefaultTimeoutMs(int ms); // 60 000 unless set

    Limits limits;

    // Calls the contract's operation with the parameters (a structure, members by parameter
    // name) and returns its result decoded as the operation's result type.
    Value call(const Contract& contract, const QString& operationName, const Value& parameters);

private:
    QString m_endpoint;
    int m_timeoutMs;
};

} // namespace soap
