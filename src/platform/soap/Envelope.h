#pragma once

#include "platform/soap/Contract.h"
#include "platform/soap/SoapError.h"
#include "platform/soap/Value.h"

#include <QByteArray>
#include <memory>

namespace soap {

inline const QString kEnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kEncodingNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString kXsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// What a reader accepts of a document before it refuses it. An answer never decides how much
// is allocated: counts and array sizes it states are checked against what it holds.
struct Limits {
    qint64 maxBytes = 32 * 1024 * 1024;
    int maxDepth = 48;         // nesting of elements, and of values decoded through references
    int maxElements = 400'000; // elements in the document
    int maxValues = 1'000'000; // values decoded; a shared multi-reference element counts each time
    qint64 maxTokenBytes = 1024 * 1024; // one text, tag or comment; the XML reader holds it whole
};

// Objects and arrays written inside their parent, or as multi-reference elements of the body
// (href="#n" in the parent, id="n" on the element).
enum class Encoding { Inline, MultiRef };

// SOAP 1.1 envelopes, RPC style with SOAP encoding. The writers throw Error(Malformed) when a
// value does not fit its type or holds a character that XML cannot carry.

// The call: one element named after the operation in the contract's operation namespace,
// holding the parameters (members of `parameters`) in the operation's order.
QByteArray writeRequest(const Contract& contract, const Operation& operation, const Value& parameters);
// The answer: an element named after the operation + "Response" holding the result as `partName`.
QByteArray writeResponse(const Contract& contract, const Operation& operation, const Value& result,
                         Encoding encoding, const QString& partName = QStringLiteral("return"));
QByteArray writeFault(const QString& code, const QString& string);

// Reads one envelope as it arrives, with QXmlStreamReader. A DTD, a document that is not a
// SOAP 1.1 envelope, or one beyond the limits is refused at the point where it shows. The
// document ends with the envelope's end tag: what follows is not read, however it arrives. The
// values are decoded against their types once the document is complete: references are
// followed only inside the document, a dangling or circular one is refused, and so is an
// array holding more items than it declares.
class EnvelopeReader {
public:
    explicit EnvelopeReader(const Limits& limits = {});
    ~EnvelopeReader();
    EnvelopeReader(const EnvelopeReader&) = delete;
    EnvelopeReader& operator=(const EnvelopeReader&) = delete;

    // Throws Error(Malformed) at the first fault; the reader then refuses everything after.
    void feed(const QByteArray& data);
    // The document is complete: throws Error(Malformed) when it ends early or holds no body.
    void finish();
    bool finished() const;

    // After finish. True when the body holds a SOAP fault.
    bool isFault() const;
    // The body's fault as an exception (isFault() only).
    Fault fault() const;
    // The first part of the response element, decoded as resultType. Throws the fault when the
    // body holds one, Error(Malformed) when the answer does not fit.
    Value response(const Type* resultType) const;

    struct Call {
        const Operation* operation = nullptr;
        Value parameters; // a structure, members by parameter name
    };
    // The operation element of a request and its parameters (the server side).
    Call call(const Contract& contract) const;

    struct Impl; // the document read so far; opaque

private:
    std::unique_ptr<Impl> d;
};

// One-piece forms of the reader.
Value readResponse(const QByteArray& document, const Type* resultType, const Limits& limits = {});
EnvelopeReader::Call readRequest(const QByteArray& document, const Contract& contract,
                                 const Limits& limits = {});

} // namespace soap
