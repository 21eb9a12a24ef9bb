// A save in the operation editor with its change history against the same save without, taken
// in turns in this run on one database that already holds many operations and their history.
// bench_kayit [SAVES=300] [OPERATIONS=20000] [FOLDER=temp]
// A save is what "Ka&ydet" does for a stored operation: two fields changed, the row posted.
#include "Olcum.h"
#include "fixture/CustomsTables.h"
#include "fixture/DemoData.h"
#include "history/DegisiklikKaydi.h"
#include "platform/db/Connection.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medyan(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int kayit = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    const int islemSayisi = argc > 2 ? QByteArray(argv[2]).toInt() : 20000;
    QTemporaryDir dir(argc > 3 && argv[3][0] ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_kayit-XXXXXX")
                                             : QDir::tempPath() + QStringLiteral("/bench_kayit-XXXXXX"));
    const QString yol = dir.filePath(QStringLiteral("kayit.db"));

    TDM1 dm;
    dm.TarvoDB.openSqliteFile(yol, true);
    fixture::createCustomsTables(dm.TarvoDB);
    fixture::seedBasics(dm.TarvoDB);
    dm.Derleme = QStringLiteral("28");
    DM1 = &dm;
    startup::VeritabaniniHazirla(dm);
    fixture::insertOperations(dm.TarvoDB, islemSayisi, QDate(2025, 3, 1), 11);
    dm.KullaniciId = 1;
    dm.KullaniciLOGON = QStringLiteral("ADMIN");

    db::Dataset& ds = dm.AQANT_Beyanname;
    ds.setSql(QStringLiteral("SELECT * FROM ANT_BEYANNAME"));
    ds.open();
    const auto kaydet = [&](int n) {
        ds.moveTo(n % ds.recordCount());
        ds.edit();
        ds.setValue(QStringLiteral("BRUTKG"), 1000.0 + n);
        ds.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("KAYIT %1").arg(n));
        QElapsedTimer z;
        z.start();
        ds.post();
        return double(z.nsecsElapsed()) / 1e6;
    };
    // a history of some size first, so that the saves do not write into an empty table
    history::GecmisKaydiniBaslat(dm);
    for (int n = 0; n < islemSayisi; n += 7)
        kaydet(n);
    const int gecmisSatiri = dm.TarvoDB.scalar(QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK")).toInt();

    std::vector<double> ile, olmadan;
    for (int n = 0; n < kayit; ++n) {
        dm.TarvoDB.setChangeRecorder(dm.Degisiklikler.get());
        ile.push_back(kaydet(3 * n + 1));
        dm.TarvoDB.setChangeRecorder(nullptr);
        olmadan.push_back(kaydet(3 * n + 2));
    }
    const double a = medyan(ile), b = medyan(olmadan);
    std::printf("editor save of a stored operation (2 fields), %d operations, %d history rows before; median of "
                "%d: with history %.3f ms, without %.3f ms; ratio %.2f; load average %s\n",
                islemSayisi, gecmisSatiri, kayit, a, b, a / b, bench::loadAverage().constData());
    DM1 = nullptr;
    return 0;
}
