/*
 * Describes the --print command: its option names, its usage text, a validator run before the
 * runner, and the runner itself. The runner looks up the operation by its file number and picks
 * the report type. RaporPdfYaz then writes the PDF, after which any notices it returns are shown.
 * Every failure is reported through ShowMessage and returns KomutBasarisiz. Success writes the
 * file number, a tab and the PDF path on out.
 */
#include "reports/RaporKomutu.h"

#include "platform/ui/Messages.h"
#include "reports/formRaporlar.h"

#include <QTextStream>

namespace reports {

namespace {

const QString kOperasyon = QStringLiteral("--operation");
const QString kPdf = QStringLiteral("--pdf");

} // namespace

startup::Komut YazdirKomutu() {
    startup::Komut k;
    k.secenek = QStringLiteral("--print");
    k.degerAdlari = {QStringLiteral("count|label")};
    k.secenekler = {kOperasyon, kPdf};
    k.kullanim = QStringLiteral("--operation YYYY/NNNNNN --pdf DOSYA");
    k.aciklama =
        QStringLiteral("İşlemin sayım tutanağını (yönünün düzeniyle) ya da etiketini PDF dosyasına yazar.");
    // Returns an empty string when the arguments are acceptable, otherwise the message to show.
    // Only presence is checked here; the shape of the file number is not.
    k.denetle = [](const startup::KomutArgumanlari& a) -> QString {
        const QString tur = a.degerler.value(0);
        if (tur != QStringLiteral("count") && tur != QStringLiteral("label"))
            return QStringLiteral("--print ardından count ya da label yazılır: %1").arg(tur);
        if (a.secenek(kOperasyon).trimmed().isEmpty())
            return QStringLiteral("--print için --operation YYYY/NNNNNN gerekir.");
        if (a.secenek(kPdf).isEmpty()) return QStringLiteral("--print için --pdf DOSYA gerekir.");
        return {};
    };
    k.calistir = [](TDM1& dm, const startup::KomutArgumanlari& a, QTextStream& out) {
        const QString dosyaNo = a.secenek(kOperasyon).trimmed();
        const int id = IslemBul(dm, dosyaNo);
        // IslemBul yields 0 when no operation carries the number.
        if (id == 0) {
            ui::ShowMessage(
                QStringLiteral("HATA: %1 dosya numaralı antrepo işlemi bulunamadı!").arg(dosyaNo));
            return int(startup::KomutBasarisiz);
        }
        const RaporTuru tur =
            a.degerler.value(0) == QStringLiteral("label") ? RaporTuru::Etiket : RaporTuru::SayimTutanagi;
        QStringList bildirimler;
        try {
            bildirimler = RaporPdfYaz(dm, id, tur, a.secenek(kPdf));
        } catch (const report::ReportError& e) {
            ui::ShowMessage(e.message());
            return int(startup::KomutBasarisiz);
        }
        // the file is whole; what the reader must know is said on standard error
        for (const QString& b : std::as_const(bildirimler))
            ui::ShowMessage(b);
        out << dosyaNo << '\t' << a.secenek(kPdf) << Qt::endl;
        return int(startup::KomutTamam);
    };
    return k;
}

} // namespace reports
