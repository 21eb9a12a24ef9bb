// Opening the operation list's dataset, with its calculated names, against a plain
// QSqlQuery fetch of the same rows, both measured in this run; then the main window's
// query with its first paint, reading every value once, and the memory they hold.
//
//   bench_beyanname [rows]            one register size (default 100000)
//   bench_beyanname [rows] --growth   also the table of sizes rows and 1000000, each
//                                     measured in a process of its own
//   bench_beyanname --one N           one size as a single line (what --growth runs)
#include "Olcum.h"
#include "fixture/CustomsTables.h"
#include "fixture/DemoData.h"
#include "platform/db/Connection.h"
#include "platform/system/LocalZone.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"

#include "operations/formMain.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

double peakMiB() {
    return double(statusKb("VmHWM:")) / 1024.0;
}

double residentMiB() {
    return double(statusKb("VmRSS:")) / 1024.0;
}

using bench::loadAverage;
using bench::medianMs;

struct Figures {
    int rows = 0;
    double generateMs = 0;
    double plainMs = 0;
    double openMs = 0;
    double readAllMs = 0;
    double windowMs = 0;
    double heldMiB = 0;
    double peakMiB = 0;
};

Figures measure(int rows, int runs) {
    Figures out;
    out.rows = rows;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    {
        db::Connection c;
        c.openSqliteFile(path, true);
        fixture::createCustomsTables(c);
        fixture::seedBasics(c);
    }
    TDM1 dm;
    dm.TarvoDB.openSqliteFile(path);
    dm.Derleme = QStringLiteral("28");
    startup::VeritabaniniHazirla(dm);
    QElapsedTimer gen;
    gen.start();
    fixture::insertOperations(dm.TarvoDB, rows, QDate(2026, 12, 1), 42);
    out.generateMs = double(gen.elapsed());

    long checksum = 0;
    out.plainMs = medianMs(runs, [&] {
        QSqlQuery q(dm.TarvoDB.database());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM ANT_BEYANNAME"));
        const int cols = q.record().count();
        while (q.next())
            for (int i = 0; i < cols; ++i)
                checksum += q.value(i).isNull() ? 0 : 1;
    });

    const double before = residentMiB();
    out.openMs = medianMs(runs, [&] {
        dm.AQANT_Beyanname.close();
        dm.AQANT_Beyanname.open();
        checksum += dm.AQANT_Beyanname.recordCount();
    });
    out.heldMiB = residentMiB() - before;
    // every shown value once, right after an open, as a grid scrolled through all rows reads
    // them; each run on a fresh open, so that no run reads what an earlier one left behind
    std::vector<double> reads;
    for (int i = 0; i < runs; ++i) {
        dm.AQANT_Beyanname.close();
        dm.AQANT_Beyanname.open();
        QElapsedTimer e;
        e.start();
        const db::Dataset& ds = dm.AQANT_Beyanname;
        for (int r = 0; r < ds.recordCount(); ++r)
            for (int f = 0; f < ds.fieldCount(); ++f)
                checksum += ds.valueAt(r, f).isNull() ? 0 : 1;
        reads.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(reads.begin(), reads.end());
    out.readAllMs = reads[reads.size() / 2];

    // the main window: its query over every operation and the first paint of the list
    dm.AQANT_Beyanname.close();
    TfrmMain frm(dm);
    frm.resize(1366, 768);
    frm.show();
    frm.dtBaslangic->setDate(QDate(2000, 1, 1));
    frm.dtBitis->setDate(QDate(2100, 1, 1));
    out.windowMs = medianMs(runs, [&] {
        frm.Sorgula();
        checksum += frm.grab().width();
    });
    if (dm.AQANT_Beyanname.recordCount() != rows)
        std::fprintf(stderr, "the window listed %d of %d rows\n", dm.AQANT_Beyanname.recordCount(), rows);
    out.peakMiB = peakMiB();
    std::fprintf(stderr, "(checksum %ld)\n", checksum);
    return out;
}

void printOne(const Figures& f, int runs) {
    std::printf("%d operations (generated in %.0f ms), median of %d runs, load average %s\n", f.rows,
                f.generateMs, runs, loadAverage().constData());
    std::printf("plain QSqlQuery fetch (baseline):            %8.1f ms\n", f.plainMs);
    std::printf("AQANT_Beyanname open with its names:         %8.1f ms\n", f.openMs);
    std::printf("main window query + first paint:             %8.1f ms\n", f.windowMs);
    std::printf("reading every value of the open dataset:     %8.1f ms\n", f.readAllMs);
    std::printf("ratio open / plain fetch:                    %8.2fx  (goal <= 0.6x)\n",
                f.openMs / f.plainMs);
    std::printf("ratio window / plain fetch:                  %8.2fx  (goal <= 0.8x)\n",
                f.windowMs / f.plainMs);
    std::printf("ratio reading every value / plain fetch:     %8.2fx  (goal <= 0.5x)\n",
                f.readAllMs / f.plainMs);
    std::printf("memory held by the open dataset:             %8.1f MiB\n", f.heldMiB);
    std::printf("process peak:                                %8.1f MiB  (goal <= 150 MiB)\n", f.peakMiB);
}

QString line(const Figures& f) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(f.rows)
        .arg(f.plainMs)
        .arg(f.openMs)
        .arg(f.windowMs)
        .arg(f.readAllMs)
        .arg(f.heldMiB)
        .arg(f.peakMiB);
}

} // namespace

int main(int argc, char** argv) {
    sys::resolveLocalZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int runs = 5;
    if (args.size() == 2 && args[0] == QLatin1String("--one")) {
        const Figures f = measure(args[1].toInt(), runs);
        std::printf("%s\n", qPrintable(line(f)));
        return 0;
    }
    const int rows = !args.isEmpty() && args[0].toInt() > 0 ? args[0].toInt() : 100000;
    printOne(measure(rows, runs), runs);
    if (!args.contains(QLatin1String("--growth"))) return 0;

    // each size in a process of its own, so that each peak is its own
    std::printf("\ngrowth with the register's size (one process per size; times in ms, memory in MiB):\n");
    std::printf("%9s %9s %9s %6s %9s %6s %9s %6s %9s %9s\n", "rows", "plain", "open", "ratio", "window",
                "ratio", "read all", "ratio", "held", "peak");
    for (const int n : {rows, 1000000}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(n)});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::printf("%9d failed\n", n);
            continue;
        }
        const QStringList v = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u' ');
        if (v.size() != 7) continue;
        const double plain = v[1].toDouble(), open = v[2].toDouble(), window = v[3].toDouble(),
                     read = v[4].toDouble();
        std::printf("%9d %9.1f %9.1f %5.2fx %9.1f %5.2fx %9.1f %5.2fx %9.1f %9.1f\n", n, plain, open,
                    open / plain, window, window / plain, read, read / plain, v[5].toDouble(),
                    v[6].toDouble());
    }
    std::printf("load average at the end: %s\n", loadAverage().constData());
    return 0;
}
