/*
 * Runs the interactive backup. On the embedded database it asks for a target file, proposing the
 * folder used last and a time-stamped name. It then calls schema::VeritabaniniYedekle with a
 * progress callback tied to a cancellable dialog, and reports success, a stop or an error as a
 * message.
 */
#include "schema/YedekPenceresi.h"

#include "platform/system/Clock.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"
#include "schema/Yedekleme.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QProgressDialog>
#include <QStandardPaths>
#include <memory>

namespace {

// Holds the folder of the last chosen target for the life of the process. It is empty until the
// first backup, so the dialog starts in the user's documents folder.
QString& sonKlasor() {
    static QString klasor;
    return klasor;
}

} // namespace

void VeritabaniYedekle(QWidget* parent, TDM1& dm) {
    if (dm.TarvoDB.backend() != db::Backend::Sqlite) {
        ui::ShowMessage(schema::SunucuYedegiMesaji());
        return;
    }
    QFileDialog dlg(parent, QStringLiteral("Veritabanını Yedekle"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters({QStringLiteral("Veritabanı yedeği (*.db)"), QStringLiteral("Tüm dosyalar (*)")});
    dlg.setDefaultSuffix(QStringLiteral("db"));
    dlg.setDirectory(sonKlasor().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                           : sonKlasor());
    dlg.selectFile(schema::YedekAdi(sys::Clock::now()));
    if (ui::execModal(dlg) != QDialog::Accepted) return;
    const QString dosya = dlg.selectedFiles().value(0);
    if (dosya.isEmpty()) return;
    sonKlasor() = QFileInfo(dosya).absolutePath();

    // shown only when the copy takes long enough to be watched
    QProgressDialog bar(QStringLiteral("Veritabanı yedekleniyor: %1").arg(QFileInfo(dosya).fileName()),
                        QStringLiteral("İptal"), 0, 1000, parent);
    bar.setWindowTitle(QStringLiteral("Veritabanını Yedekle"));
    bar.setWindowModality(Qt::WindowModal);
    // The bar appears only if the copy is still running after 500 ms. Auto-close is off, so
    // reaching the maximum does not close it before reset().
    bar.setMinimumDuration(500);
    bar.setAutoClose(false);
    bar.setValue(0);
    // Maps progress onto 0..1000: 250 of 1000 gives 250, and 3 of 4 gives 750. A total of 0 shows
    // the bar full. Returning false once Cancel was pressed asks the copy to stop, which arrives
    // as db::CopyStopped.
    const auto ilerleme = [&bar](qint64 yapilan, qint64 toplam) {
        bar.setValue(toplam > 0 ? int(yapilan * 1000 / toplam) : 1000);
        return !bar.wasCanceled();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const schema::YedekSonucu s = schema::VeritabaniniYedekle(dm, dosya, ilerleme);
        QApplication::restoreOverrideCursor();
        bar.reset();
        ui::ShowMessage(QStringLiteral("BİLGİ: Veritabanı yedeklendi: %1 (%2, %3 antrepo işlemi)")
                            .arg(s.dosya, QLocale().formattedDataSize(s.boyu), QString::number(s.islemSayisi)));
    } catch (const db::CopyStopped&) {
        QApplication::restoreOverrideCursor();
        ui::ShowMessage(QStringLiteral("BİLGİ: Yedekleme durduruldu; dosya yazılmadı."));
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        ui::ShowMessage(QStringLiteral("HATA: Veritabanı yedeklenemedi. ") + e.message());
    }
}
