/*
 * Decides whether storing an opening needs confirmation. It reads how much remains of the
 * declaration item, leaving out the opening being edited, and compares that with the requested
 * quantity after reports::Yuzdelik converts it to an integer. Only when the request is greater
 * does it build a question, which AcmaFazlasiOnayi then asks.
 */
#include "operations/AcmaFazlasi.h"

#include "platform/export/TableExport.h"
#include "platform/ui/Messages.h"
#include "reports/StokDurumu.h"
#include "schema/DataModule1.h"

namespace operations {

QString AcmaFazlasiSorusu(TDM1& dm, const QString& tescilNo, int kalemSiraNo, double miktar,
                          int haricAcmaId) {
    const auto kalan = reports::KalemKalani(dm.TarvoDB, tescilNo, kalemSiraNo, haricAcmaId);
    // With no remaining figure for the item, there is nothing to compare, so no question is asked.
    if (!kalan) return {};
    const qint64 istenen = reports::Yuzdelik(miktar);
    // A request exactly equal to what remains passes without a question.
    if (istenen <= kalan->kalan()) return {};
    // A blank unit adds nothing; any other unit gets a leading space, so the number and unit read
    // "5 KG".
    const QString birim = kalan->birim.trimmed().isEmpty() ? QString() : u' ' + kalan->birim.trimmed();
    // one arg() call: a typed number holding "%1" must not be taken for a place holder
    return QStringLiteral("%1 beyannamesinin %2. kaleminde kalan miktar %3%4; açma miktarı %5%4. "
                          "Açma, kalan miktarı aşıyor. Yine de kaydedilsin mi?")
        .arg(tescilNo.trimmed(), QString::number(kalemSiraNo),
             exporter::decimalText(reports::Miktar(kalan->kalan()), true), birim,
             exporter::decimalText(reports::Miktar(istenen), true));
}

bool AcmaFazlasiOnayi(TDM1& dm, const QString& tescilNo, int kalemSiraNo, double miktar, int haricAcmaId) {
    const QString soru = AcmaFazlasiSorusu(dm, tescilNo, kalemSiraNo, miktar, haricAcmaId);
    // The short-circuit means no dialog appears when there is no question.
    return soru.isEmpty() || ui::ConfirmOkCancelDefaultCancel(soru);
}

} // namespace operations
