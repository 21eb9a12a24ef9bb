#pragma once

#include "platform/report/Report.h"
#include "reports/RaporIcerigi.h"

#include <QObject>
#include <functional>
#include <optional>

class TDM1;
class QWidget;

// The report container: the two count-report layouts and the package label, over the
// data module's printing dataset AQANT_BeyannameQRP. Never shown; it exists for one printing.
class TfrmRaporlar : public QObject {
    Q_OBJECT
public:
    explicit TfrmRaporlar(TDM1& dm, QObject* owner = nullptr);

    report::Report QRepGirisSayimTutanagi;
    report::Report QRepCikisSayimTutanagi;
    report::Report QRepEtiket;

    // The entry declarations of the exit body being prepared.
    reports::BeyannameListesi Beyannameler;

private:
    void GirisDetayBeforePrint(report::Band& band);
    void CikisDetayBeforePrint(report::Band& band);
    void EtiketDetayBeforePrint(report::Band& band);

    TDM1& m_dm;
    report::DatasetSource m_kaynak;
};

namespace reports {

enum class Katman { GirisSayimTutanagi, CikisSayimTutanagi, Etiket };
enum class RaporTuru { SayimTutanagi, Etiket };

// The count report's layout for a direction; none when GIRISCIKIS is neither 0 nor 1.
std::optional<Katman> SayimTutanagiKatmani(const QVariant& girisCikis);

// The editor's two print commands from start to end, on the current operation of
// dm.AQANT_Beyanname. kaydet is the editor's ordinary save (true when it stored the row).
// The count report with a direction other than entry or exit does nothing, not even the save.
// A database error ends the command and is shown by the general error display.
void SayimTutanagiKomutu(QWidget* editor, TDM1& dm, const std::function<bool()>& kaydet);
void EtiketKomutu(QWidget* editor, TDM1& dm, const std::function<bool()>& kaydet);

// The print steps after the save: open AQANT_BeyannameQRP for the operation, preview the
// layout modally (zoom 140, maximised), free the container, close the dataset, also when
// something fails. The count report takes the layout of the stored direction; with none,
// nothing is shown. Throws db::DbError.
void SayimTutanagiOnizle(QWidget* parent, TDM1& dm, int antBeyannameId);
void EtiketOnizle(QWidget* parent, TDM1& dm, int antBeyannameId);
void RaporOnizle(QWidget* parent, TDM1& dm, int antBeyannameId, Katman katman);

// What the count report's preview and an unattended print tell when the notes go on on a
// following sheet; %1 is the number of pages.
inline const QString NotlarDevamEdiyor =
    QStringLiteral("BİLGİ: Notlar tek sayfaya sığmadı; sonraki sayfada devam ediyor. Sayım tutanağı %1 "
                   "sayfadır, imzalar ilk sayfadadır.");

// Writes the operation's count report (the layout of its direction) or its label to a PDF
// file without a window; gives what the reader must be told about it (notes continued on a
// following sheet). Throws db::DbError, or report::ReportError when the operation is
// missing, has no count-report direction or the file cannot be written.
QStringList RaporPdfYaz(TDM1& dm, int antBeyannameId, RaporTuru tur, const QString& pdfPath);

// The operation filed under "YYYY/NNNNNN" as the list shows it; 0 when there is none.
int IslemBul(TDM1& dm, const QString& dosyaNo);

} // namespace reports
