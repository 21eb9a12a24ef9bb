// Reading a large web-service answer (a declaration of 999 items) against merely tokenizing the
// same bytes with QXmlStreamReader, in this run: the cost of building the index tree, following
// the references and decoding against the contract's types, inline and multi-reference.
#include "acquisition/ITarvoWS1.h"
#include "acquisition/WebKaynagi.h"
#include "platform/soap/Envelope.h"
#include "platform/system/LocalZone.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using soap::Value;

// Builds a TSonuc answer of kalemSayisi items, each holding one opening. The values grow with the
// item number, so no two items are alike. For item 7, the closed declaration number is padded to
// six digits as 24330100AN000007, Brut_Agirlik is 701.75 and Net_Agirlik is 633.5.
Value beyanname(int kalemSayisi) {
    Value kalemler = Value::array();
    for (int i = 1; i <= kalemSayisi; ++i) {
        Value acma = Value::array();
        acma.append(Value::structure()
                        .set(QStringLiteral("Kapatilan_Beyanname_No"),
                             QStringLiteral("24330100AN%1").arg(i, 6, 10, QChar(u'0')))
                        .set(QStringLiteral("Kapatilan_Kalem_No"), i)
                        .set(QStringLiteral("Kapatilan_Miktar"), 5.5 * i)
                        .set(QStringLiteral("Aciklama"), QStringLiteral("açma")));
        // Each item's TCGBAcmaKapatma_count of 1 matches its one-element acma array, just as
        // Kalem_count and OzetBeyan_count below match their arrays.
        kalemler.append(
            Value::structure()
                .set(QStringLiteral("Gtip"), QStringLiteral("847130000000"))
                .set(QStringLiteral("Kalem_Sira_No"), i)
                .set(QStringLiteral("Brut_Agirlik"), 100.25 * i)
                .set(QStringLiteral("Net_Agirlik"), 90.5 * i)
                .set(QStringLiteral("Ticari_Tanimi"), QStringLiteral("Dizüstü bilgisayar, 15 inç, %1").arg(i))
                .set(QStringLiteral("Marka"), QStringLiteral("MARKA"))
                .set(QStringLiteral("Numara"), QStringLiteral("MSKU%1").arg(i, 7, 10, QChar(u'0')))
                .set(QStringLiteral("Cinsi"), QStringLiteral("CT"))
                .set(QStringLiteral("Adedi"), 12.0)
                .set(QStringLiteral("Miktar_Birimi"), QStringLiteral("C62"))
                .set(QStringLiteral("Miktar"), 10.0 * i)
                .set(QStringLiteral("TCGBAcmaKapatma_count"), 1)
                .set(QStringLiteral("TCGBAcmaKapatmalar"), acma));
    }
    Value ozet = Value::array();
    ozet.append(Value::structure()
                    .set(QStringLiteral("OzetBeyanNo"), QStringLiteral("25330100OB000001"))
                    .set(QStringLiteral("OzetBeyanTarihi"), QDate(2025, 3, 1)));
    return Value::structure()
        .set(QStringLiteral("HataKodu"), QStringLiteral("00"))
        .set(QStringLiteral("Bilgi"), QStringLiteral("Beyanname bulundu."))
        .set(QStringLiteral("Beyanname"),
             Value::structure()
                 .set(QStringLiteral("TescilNo"), QStringLiteral("25330100AN000123"))
                 .set(QStringLiteral("TescilTarihi"), QDate(2025, 3, 14))
                 .set(QStringLiteral("OzetBeyan_count"), 1)
                 .set(QStringLiteral("OzetBeyanlar"), ozet)
                 .set(QStringLiteral("Kalem_count"), kalemSayisi)
                 .set(QStringLiteral("Kalemler"), kalemler));
}

// The median is t[size/2], the middle for an odd count: with 7 runs it is the fourth fastest. runs
// must be at least one for t to have that element.
double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer e;
        e.start();
        work();
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    sys::resolveLocalZone();
    QCoreApplication app(argc, argv);
    // QByteArray::toInt gives 0 for text that is not a number, which yields an answer with an
    // empty Kalemler.
    const int kalem = argc > 1 ? QByteArray(argv[1]).toInt() : 999;
    const int runs = 7;
    // The operation and the type are looked up by name and op is dereferenced below, so both names
    // must exist in the contract.
    const soap::Contract& c = acquisition::ITarvoWSSozlesmesi();
    const soap::Operation* op = c.operation(QStringLiteral("GetBeyannameWithTescilNo"));
    const soap::Type* tsonuc = c.type(QStringLiteral("TSonuc"));
    const Value sonuc = beyanname(kalem);

    std::printf("answer of %d items; median of %d runs; ratio against tokenizing the same bytes\n", kalem,
                runs);
    // Each encoding writes the same value once, outside the timing, so only the reading of its
    // bytes is measured.
    for (const soap::Encoding kodlama : {soap::Encoding::Inline, soap::Encoding::MultiRef}) {
        const QByteArray belge = soap::writeResponse(c, *op, sonuc, kodlama);
        size_t ogeler = 0;
        // The baseline only tokenizes and counts start elements. ogeler is reset in each run, so
        // the printed count is that of a single pass.
        const double taban = medianMs(runs, [&] {
            QXmlStreamReader x(belge);
            ogeler = 0;
            while (!x.atEnd())
                if (x.readNext() == QXmlStreamReader::StartElement) ++ogeler;
        });
        const double okuma = medianMs(runs, [&] {
            // The result is compared with an empty Value, so the read is used and a failed read
            // aborts instead of counting as a fast one.
            if (soap::readResponse(belge, tsonuc) == Value()) std::abort();
        });
        // This adds mapping to the acquisition structures on top of reading. The mapped item count
        // must equal kalem, otherwise the run aborts.
        const double esleme = medianMs(runs, [&] {
            if (acquisition::TSonucuEsle(soap::readResponse(belge, tsonuc)).Beyanname.kalemler.size() !=
                kalem)
                std::abort();
        });
        // Ratios are against tokenizing the same bytes. The size is cast to long long to match
        // %lld.
        std::printf(
            "%-9s %8lld bytes %7zu elements | tokenize %7.2f ms | read %7.2f ms (x%.2f) | read+map %7.2f ms "
            "(x%.2f)\n",
            kodlama == soap::Encoding::Inline ? "inline" : "multiref", static_cast<long long>(belge.size()),
            ogeler, taban, okuma, okuma / taban, esleme, esleme / taban);
    }
    return 0;
}
