#pragma once

#include "acquisition/BeyannameVerisi.h"

#include <QString>
#include <stdexcept>

class TDM1;
namespace soap {
class Value;
}

namespace acquisition {

// A web call that did not bring an answer (transport, HTTP status, SOAP fault, time-out) or
// brought one that cannot be read; what() is the text to show after "HATA: ".
class WebHatasi : public std::runtime_error {
public:
    explicit WebHatasi(const QString& metin) : std::runtime_error(metin.toStdString()), m_metin(metin) {}
    QString metin() const { return m_metin; }

private:
    QString m_metin;
};

// A declaration service's answer to the request for one declaration.
struct WebCevabi {
    QString HataKodu; // "00": success, and Beyanname holds the declaration
    QString Bilgi;
    BeyannameVerisi Beyanname; // mapped to the warehouse rows
};

// The TSonuc of GetBeyannameWithTescilNo mapped to the warehouse rows: header, the first
// Kalem_count items each with its first TCGBAcmaKapatma_count openings, the first
// OzetBeyan_count summary declarations, the first Teminat_count guarantees; dates at 00:00,
// package counts truncated toward zero. A HataKodu other than "00" comes back without
// declaration. Throws WebHatasi for an answer that cannot be taken over: "00" without a
// declaration, a mapped date missing, a count below zero or beyond its array, an entry that
// is nil, a package count beyond the integer range.
WebCevabi TSonucuEsle(const soap::Value& TSonuc);

// Asks the declaration service whose base address is dm.WSUrl for the declaration registered
// under tescilNo (sent without the blanks around it), as kullanici / sifre. Throws WebHatasi
// when the call fails, the answer is malformed, or a declaration comes without a
// registration number or with another one than asked (blanks around it aside); nothing is to
// be written then. The declaration carries the number as asked.
WebCevabi WebdenBeyannameIste(TDM1& dm, const QString& kullanici, const QString& sifre,
                              const QString& tescilNo);

} // namespace acquisition
