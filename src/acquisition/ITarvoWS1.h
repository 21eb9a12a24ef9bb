#pragma once

#include "platform/soap/Client.h"

#include <QDate>
#include <QString>
#include <memory>

namespace acquisition {

// The contract of the declaration web service ITarvoWS that the customs product publishes:
// SOAP 1.1, RPC style with SOAP encoding, operations in "urn:TarvoWSIntf-ITarvoWS", message
// and array types in "urn:TarvoWSIntf", SOAP action "urn:TarvoWSIntf-ITarvoWS#" + operation.
const soap::Contract& ITarvoWSSozlesmesi();

// Appended to a service's base address to give its endpoint.
inline const QString kITarvoWSYolu = QStringLiteral("/soap/ITarvoWS");

// The service, one method per operation in the contract's order. Every operation carries the
// service user and password (no HTTP authentication). A result is the decoded message object,
// read through soap::Value's typed accessors: TSonuc (HataKodu, Bilgi, Beyanname), TSonuc2,
// TLSonuc, TTalimatSonuc. A call that fails throws soap::Error (soap::Fault for a SOAP fault);
// a HataKodu other than "00" is an ordinary result.
class ITarvoWS {
public:
    virtual ~ITarvoWS() = default;
    virtual soap::Value GetBeyannameWithReferansNo(const QString& Kullanici, const QString& Sifre,
                                                   const QString& ReferansNo) = 0;
    virtual soap::Value GetBeyannameWithTescilNo(const QString& Kullanici, const QString& Sifre,
                                                 const QString& TescilNo) = 0;
    virtual soap::Value GetBeyannameWithTalimatNo(const QString& Kullanici, const QString& Sifre,
                                                  const QString& TalimatNo) = 0;
    virtual soap::Value GetBeyannameList(const QString& Kullanici, const QString& Sifre,
                                         const QDate& Tarih) = 0;
    // Talimat: a TTalimat structure
    virtual soap::Value SendTalimatV1(const QString& Kullanici, const QString& Sifre,
                                      const soap::Value& Talimat) = 0;
    virtual soap::Value GetTalimat(const QString& Kullanici, const QString& Sifre,
                                   const QString& TalimatNo) = 0;
};

// The endpoint of a service with that base address: the two joined as plain text, so that an
// empty base gives "/soap/ITarvoWS" (no host: the call fails as a transport error) and a
// base ending in "/" gives two slashes before "soap".
QString ITarvoWSAdresi(const QString& wsUrl);

// A client of ITarvoWS. An empty Addr means the endpoint of DM1's WSUrl (without UseWSDL).
// HTTPRIO is a SOAP client to use; without one a new client is made, living as long as the
// returned reference. The WSDL mode (service "ITarvoWSservice", port "ITarvoWSPort") is not
// offered: with UseWSDL no reference is returned.
std::shared_ptr<ITarvoWS> GetITarvoWS(bool UseWSDL = false, const QString& Addr = {},
                                      std::shared_ptr<soap::Client> HTTPRIO = {});

} // namespace acquisition
