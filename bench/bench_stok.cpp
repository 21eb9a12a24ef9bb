// The stock list against a plain fetch of the same entry items (the same rows, their stored
// columns, the same order), in this run: the openings are summed by the database in one
// grouped statement. Also times the unmatched openings and the exports. Times are the CPU
// time of the thread, which work of others on a shared machine hardly moves.
//
// bench_stok [ITEMS] [OPENINGS]   (default 100000 each)
#include "fixture/CustomsTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/export/GridExport.h"
#include "platform/export/TableExport.h"
#include "platform/system/LocalZone.h"
#include "platform/ui/DbGrid.h"
#include "reports/StokDurumu.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>
#include <vector>

namespace {

// The number of items per declaration, for entries and exits alike. It also bounds the opened item
// number, drawn from 1 to 5.
constexpr int kItemsPerOperation = 5;

// Entries are inserted and opened under this same text, so an opening made with it finds its
// entry. For example, op 42 gives 24330100AN000042.
QString entryNo(int op) {
    return QStringLiteral("24330100AN%1").arg(op, 6, 10, QLatin1Char('0'));
}

// Entries with their items, then exits whose every item opens one entry item; one opening
// in fifty names a declaration the register does not have.
void fill(db::Connection& c, int items, int openings) {
    // With the fixed seed, every run of the benchmark builds the same register.
    QRandomGenerator rng(42);
    const QDateTime start(QDate(2023, 1, 2), QTime(9, 0));
    // All inserts go into one transaction, committed at the end of fill.
    db::Transaction tr(c);
    // The three statements are prepared once and rebound for every row.
    QSqlQuery op(c.database()), item(c.database()), acma(c.database());
    op.prepare(
        QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, TESCILTARIHI, "
                       "ESYACIKISTARIHI, ANTREPOKODU, FIRMA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    item.prepare(
        QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO, GTIP, TICARITANIMI, KAPADEDI, "
                       "BRUTKG, NETKG, MIKTAR31, OLCUBIRIMI31) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    acma.prepare(QStringLiteral("INSERT INTO ANT_ACMA (ANTHAREKETID, ACILACAKBEYANNAMENUMARASI, "
                                "ACILACAKKALEMSIRANO, ACMAMIKTARI) VALUES (?, ?, ?, ?)"));
    // Binds the values by position and aborts the process on any failed insert. It returns the new
    // row's key, which ties items to their declaration and openings to their item.
    const auto run = [](QSqlQuery& q, const QVariantList& v) {
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, v[i]);
        if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        return q.lastInsertId().toInt();
    };
    // Spreads index i over 700 days after start by i*700*86400/of seconds. qint64 keeps
    // 100000*700*86400 from overflowing an int. With of = 20000 and i = 10000, the result lies 350
    // days in.
    const auto when = [&](int i, int of) {
        return db::sqliteDateTimeText(start.addSecs(qint64(i) * 700 * 86400 / of));
    };
    // Rounds up: items = 12 gives 3 entries, the last with 2 items.
    const int entries = (items + kItemsPerOperation - 1) / kItemsPerOperation;
    int sira = 0;
    for (int e = 0; e < entries; ++e) {
        const QString t = when(e, entries);
        // sira runs on through entries and exits, so DOSYASIRA never repeats. The entries are
        // GIRISCIKIS 0, with four warehouse codes and 300 firms in turn.
        const int id = run(op, {2023, ++sira, 0, entryNo(e), t, t, QStringLiteral("C330100%1").arg(e % 4),
                                QStringLiteral("FİRMA %1").arg(e % 300)});
        // Stops at the items-th item, so exactly items entry items are written.
        for (int k = 1; k <= kItemsPerOperation && e * kItemsPerOperation + k <= items; ++k)
            run(item, {id, k, QStringLiteral("0901110000%1").arg(k, 2, 10, QLatin1Char('0')),
                       QStringLiteral("TİCARİ TANIM %1").arg(k), 10 + k, 105.25 * k, 100.5 * k,
                       1000 + rng.bounded(5000) + 0.25, QStringLiteral("KGM")});
    }
    // Rounds up the same way, so exactly openings exit items are written.
    const int exits = (openings + kItemsPerOperation - 1) / kItemsPerOperation;
    for (int x = 0; x < exits; ++x) {
        const QString t = when(x, exits);
        const int id =
            run(op, {2024, ++sira, 1, QStringLiteral("24330100IM%1").arg(x, 6, 10, QLatin1Char('0')), t, t,
                     QStringLiteral("C330100%1").arg(x % 4), QStringLiteral("FİRMA %1").arg(x % 300)});
        for (int k = 1; k <= kItemsPerOperation && x * kItemsPerOperation + k <= openings; ++k) {
            // An exit item carries empty GTIP and description fields; only its opening below ties
            // it to an entry.
            const int h = run(item, {id, k, QString(), QString(), 1, 1.0, 1.0, 10.0, QStringLiteral("KGM")});
            const int e = rng.bounded(entries);
            // The other text has a different prefix and no zero padding, so it matches none of the
            // numbers entryNo gives.
            const QString no = rng.bounded(50) == 0 ? QStringLiteral("22330100AN%1").arg(e) : entryNo(e);
            // Opens a random item number from 1 to 5, with an amount from 0.1 to 50.0.
            run(acma, {h, no, 1 + rng.bounded(kItemsPerOperation), 0.1 * (1 + rng.bounded(500))});
        }
    }
    tr.commit();
}

// CPU time of this thread: other work on a shared machine hardly moves it.
double ms(const std::function<void()>& f) {
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time, so waiting and other processes
    // add little.
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    f();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    // The nanosecond difference may be negative and is offset by the seconds. For example, 1 s
    // 900000000 ns to 2 s 100000000 ns gives 1000 - 800 = 200 ms.
    return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
}

// Takes a copy, so sorting leaves the caller's vector as it was. With 9 runs it returns the fifth
// fastest.
double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    sys::resolveLocalZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument becomes 0, and fill then writes no rows of that kind.
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int openings = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
    const int runs = 9;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stok.db"));
    {
        // The schema is created through a connection of its own, which is closed at the end of
        // this block before dm opens the file.
        db::Connection c;
        c.openSqliteFile(path, true);
        fixture::createCustomsTables(c);
        fixture::seedBasics(c);
    }
    TDM1 dm;
    dm.Derleme = QStringLiteral("28");
    dm.TarvoDB.openSqliteFile(path);
    startup::VeritabaniniHazirla(dm);
    // The fill time is wall-clock time, unlike the CPU times below.
    QElapsedTimer filling;
    filling.start();
    fill(dm.TarvoDB, items, openings);
    std::printf("register: %d entry items, %d openings (filled in %.1f s)\n", items, openings,
                double(filling.elapsed()) / 1000.0);

    reports::StokFiltresi f;
    // The stock date lies after every generated date, which span 700 days from the start.
    f.stokTarihi = QDate(2025, 12, 31);
    // the same entry items with the same columns, without the openings
    const QString plain = QStringLiteral(
        "SELECT b.ANTBEYANNAMEID, b.TESCILNO, b.TESCILTARIHI, b.DOSYAYIL, b.DOSYASIRA, "
        "h.KALEMSIRANO, h.GTIP, h.TICARITANIMI, b.FIRMA, b.ANTREPOKODU, h.OLCUBIRIMI31, h.KAPADEDI, "
        "h.BRUTKG, "
        "h.NETKG, COALESCE(b.ESYACIKISTARIHI, b.TESCILTARIHI) AS GIRISTARIHI, h.MIKTAR31 AS GIRENMIKTAR "
        "FROM ANT_HAREKET h JOIN ANT_BEYANNAME b ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID WHERE b.GIRISCIKIS = "
        "0 "
        "ORDER BY GIRISTARIHI, b.TESCILNO, h.KALEMSIRANO");
    int plainRows = 0, stockRows = 0, unmatchedRows = 0;
    long plainValues = 0;
    // The stock dataset is reopened by StokAc in each run and kept afterwards for the export. The
    // unmatched list uses a fresh dataset each time.
    db::Dataset stok(&dm.TarvoDB);
    // taken in turns, so that a machine busy with other work slows both alike
    std::vector<double> tPlain, tStock, tUnmatched;
    for (int r = 0; r < runs; ++r) {
        // read by Qt's driver, every value once: a dataset without a field list no longer is
        // a plain fetch, it reads SQLite's rows straight as the stock list does
        tPlain.push_back(ms([&] {
            // Forward-only, so the driver does not keep the rows already read.
            QSqlQuery q(dm.TarvoDB.database());
            q.setForwardOnly(true);
            q.exec(plain);
            const int cols = q.record().count();
            plainRows = 0;
            for (; q.next(); ++plainRows)
                for (int i = 0; i < cols; ++i)
                    plainValues += q.value(i).isNull() ? 0 : 1;
        }));
        tStock.push_back(ms([&] {
            reports::StokAc(stok, f);
            stockRows = stok.recordCount();
        }));
        tUnmatched.push_back(ms([&] {
            db::Dataset ds(&dm.TarvoDB);
            reports::EslesmeyenAc(ds, f);
            unmatchedRows = ds.recordCount();
        }));
    }
    std::fprintf(stderr, "(%ld values read)\n", plainValues);
    const double base = median(tPlain), stock = median(tStock), unmatched = median(tUnmatched);
    // The best stock run divided by the best plain run, each the minimum of its own nine.
    const double fastest =
        *std::min_element(tStock.begin(), tStock.end()) / *std::min_element(tPlain.begin(), tPlain.end());
    std::printf("open, CPU time of this thread, median of %d runs taken in turns\n", runs);
    std::printf("  plain fetch of the entry items: %8.1f ms  %d rows (baseline)\n", base, plainRows);
    std::printf("  stock list:                     %8.1f ms  %d rows  ratio %.2fx (goal: at most 2x); "
                "fastest runs %.2fx\n",
                stock, stockRows, stock / base, fastest);
    std::printf("  unmatched openings:             %8.1f ms  %d rows  ratio %.2fx\n", unmatched,
                unmatchedRows, unmatched / base);

    // The model shows the stock dataset as the last run left it open, through the stock list's
    // columns.
    ui::DbGridModel model;
    model.setDataset(&stok);
    model.setColumns(reports::StokKolonlari());
    // The export reads its rows through the grid model, as it would from the shown grid.
    const exporter::GridSource source(model);
    const exporter::Heading heading{reports::StokBasligi, reports::FiltreMetni(f, reports::StokKolonlari()),
                                    QDateTime::currentDateTime()};
    std::printf("export of the stock list (%d rows), one run each, against the plain fetch\n", stockRows);
    // Each format is timed once, in CPU time. A failed export prints the outcome's error, and
    // QFileInfo reports size 0 for a file that was not written.
    for (const auto format : {exporter::Format::Csv, exporter::Format::Xlsx, exporter::Format::Pdf}) {
        const QString out = dir.filePath(QStringLiteral("stok.") + exporter::suffixOf(format));
        exporter::Outcome o;
        const double t = ms([&] { o = exporter::writeTable(format, out, source, heading); });
        std::printf("  %-4s %9.1f ms  ratio %6.1fx  %s, %.1f MB\n", qPrintable(exporter::suffixOf(format)), t,
                    t / base, o.written() ? "written" : qPrintable(o.error),
                    double(QFileInfo(out).size()) / 1e6);
    }
    return 0;
}
