#pragma once

#include <QString>
#include <stdexcept>

namespace soap {

// A call that brought no usable answer. message() is the text for the user.
class Error : public std::runtime_error {
public:
    enum class Kind {
        Transport, // no connection, a refused or broken one, an address that cannot be reached
        Timeout,   // no complete answer within the client's time-out
        Tls,       // the server's certificate was not accepted
        Http,      // an HTTP status other than success, without a SOAP fault
        Malformed, // an answer (or a request, on the server side) that cannot be read
        Fault,     // the service answered with a SOAP fault
    };
    Error(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}
    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// A SOAP fault: message() is the fault string (the code when the string is empty).
class Fault : public Error {
public:
    Fault(const QString& code, const QString& string)
        : Error(Kind::Fault, string.isEmpty() ? code : string), m_code(code), m_string(string) {}
    const QString& code() const { return m_code; }
    const QString& string() const { return m_string; }

private:
    QString m_code;
    QString m_string;
};

} // namespace soap
