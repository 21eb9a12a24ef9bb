// libFuzzer target: a web service's answer to GetBeyannameWithTescilNo, as the program reads it
// (SOAP envelope -> TSonuc -> warehouse rows). Whatever the bytes, reading ends in a result or
// a refusal, never a crash or a hang; read in one piece or in two it gives the same; and what
// is taken over holds together: every mapped date is there, every count was honoured.

#include "acquisition/ITarvoWS1.h"
#include "acquisition/WebKaynagi.h"
#include "platform/soap/Envelope.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

const soap::Type* tsonuc() {
    static const soap::Type* t = acquisition::ITarvoWSSozlesmesi().type(QStringLiteral("TSonuc"));
    return t;
}

std::optional<soap::Value> oku(const QByteArray& belge, qsizetype bolum) {
    try {
        soap::EnvelopeReader r;
        if (bolum > 0) {
            r.feed(belge.left(bolum));
            r.feed(belge.mid(bolum));
        } else {
            r.feed(belge);
        }
        r.finish();
        return r.response(tsonuc());
    } catch (const soap::Error&) {
        return std::nullopt;
    }
}

void sart(bool kosul) {
    if (!kosul) __builtin_trap();
}

bool gunBasi(const QVariant& v) {
    return v.metaType().id() == QMetaType::QDateTime && v.toDateTime().isValid() &&
           v.toDateTime().time() == QTime(0, 0);
}

qsizetype sayac(const soap::Value& v, const char* ad) {
    return v.integer(QString::fromLatin1(ad)).value_or(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray belge = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<soap::Value> tek = oku(belge, 0);
    const std::optional<soap::Value> iki = oku(belge, qsizetype(size / 2));
    sart(tek.has_value() == iki.has_value());
    if (!tek) return 0;
    sart(*tek == *iki);

    acquisition::WebCevabi c;
    try {
        c = acquisition::TSonucuEsle(*tek);
    } catch (const acquisition::WebHatasi&) {
        return 0;
    }
    const acquisition::BeyannameVerisi& v = c.Beyanname;
    if (c.HataKodu != u"00") {
        sart(v.baslik.isEmpty() && v.kalemler.isEmpty() && v.ozetBeyanlar.isEmpty() &&
             v.teminatlar.isEmpty());
        return 0;
    }
    const soap::Value& b = tek->member(QStringLiteral("Beyanname"));
    sart(b.isStruct());
    sart(gunBasi(v.baslik.value(QStringLiteral("TESCILTARIHI"))));
    sart(v.kalemler.size() == sayac(b, "Kalem_count"));
    for (qsizetype i = 0; i < v.kalemler.size(); ++i) {
        const soap::Value& k = b.member(QStringLiteral("Kalemler")).items()[size_t(i)];
        sart(v.kalemler[i].acmalar.size() == sayac(k, "TCGBAcmaKapatma_count"));
        const QVariant adet = v.kalemler[i].alanlar.value(QStringLiteral("KAPADEDI"));
        sart(adet.isNull() || adet.metaType().id() == QMetaType::Int);
    }
    sart(v.ozetBeyanlar.size() == sayac(b, "OzetBeyan_count"));
    for (const QVariantMap& o : v.ozetBeyanlar)
        sart(gunBasi(o.value(QStringLiteral("OZETBEYANTARIHI"))));
    sart(v.teminatlar.size() == sayac(b, "Teminat_count"));
    return 0;
}
