// The program's --backup of a large register against a plain copy of the same file by the
// operating system, measured in this run: wall time and the backup process's peak memory,
// beside the same backup of an empty register (the program's own start and login).
//
// bench_yedek [OPERATIONS=100000] [RUNS=2]   (3 items and a guarantee per operation)
#include "fixture/CustomsTables.h"
#include "platform/db/Connection.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"
#include "startup/Kripto.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The process's environment, handed to posix_spawn so each child inherits the QT_QPA_PLATFORM and
// TARVO_SIFRE values that main sets with qputenv before the first run.
extern char** environ;

namespace {

// One measured child process. The fields keep their defaults only if nothing fills them; calistir
// always sets all three.
struct Olcum {
    // Wall seconds from just before posix_spawn until wait4 returns, so the spawn cost is
    // included.
    double saniye = 0;
    double megabayt = 0; // peak resident memory of the process
    // Exit status of a normal exit; -1 when the child ended any other way, such as by a signal,
    // which main counts as a failed run.
    int kod = -1;
};

// Runs a program to its end: wall time and its peak resident memory.
Olcum calistir(const QStringList& args) {
    // Owns the encoded argument bytes. It must outlive argv, whose pointers point into these
    // buffers.
    std::vector<QByteArray> tut;
    for (const QString& a : args)
        tut.push_back(QFile::encodeName(a));
    // argv is built only after tut is complete, so no pointer is taken while tut can still
    // reallocate.
    std::vector<char*> argv;
    for (QByteArray& a : tut)
        argv.push_back(a.data());
    // posix_spawn wants the argument vector closed by a null pointer.
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    // argv[0] is used as a path, not searched on PATH, because this is posix_spawn and not
    // posix_spawnp. Callers therefore pass a full path, /bin/cp or the built program. A failed
    // start aborts the whole benchmark.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) qFatal("cannot start %s", argv[0]);
    int status = 0;
    rusage ru{};
    // Blocks until this child ends and fills ru with that child's own resource use. The return
    // value is not checked.
    wait4(pid, &status, 0, &ru);
    Olcum o;
    o.saniye = double(t.nsecsElapsed()) / 1e9;
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes. For example, 204800
    // gives 200.0.
    o.megabayt = double(ru.ru_maxrss) / 1024.0;
    o.kod = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

// A prepared register with `adet` operations, the ADMIN login set; returns its settings file.
QString kayitHazirla(const QString& klasor, int adet) {
    // The file name must match SunucuAdi in the settings file written below, since that is all the
    // child program is told about the register.
    const QString path = QDir(klasor).filePath(QStringLiteral("tarvo.db"));
    {
        // Scoped so this connection is closed before TDM1 opens the same file.
        db::Connection c;
        c.openSqliteFile(path, true);
        fixture::createCustomsTables(c);
        fixture::seedBasics(c);
    }
    TDM1 dm;
    dm.Derleme = QStringLiteral("28");
    dm.TarvoDB.openSqliteFile(path);
    // the program's own columns of the user table come with the preparation
    startup::VeritabaniniHazirla(dm);
    db::Connection& c = dm.TarvoDB;
    // Gives ADMIN a password hash and the warehouse permission so the spawned --backup can log in
    // as ADMIN.
    c.execute(QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = 1 WHERE LOGONADI = 'ADMIN'"),
              {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true)});
    {
        // One transaction around the whole fill. Each operation adds five rows (one operation,
        // three items, one guarantee), so the default 100000 operations write 500000 rows in a
        // single commit.
        db::Transaction tr(c);
        // The three statements are prepared once and re-bound for every row.
        QSqlQuery op(c.database()), kalem(c.database()), teminat(c.database());
        op.prepare(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, TESCILTARIHI, ANTREPOKODU, FIRMA, "
            "ACIKLAMA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        kalem.prepare(QStringLiteral(
            "INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO, GTIP, TICARITANIMI, KAPADEDI, BRUTKG, NETKG, "
            "MIKTAR31, OLCUBIRIMI31) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        teminat.prepare(QStringLiteral(
            "INSERT INTO ANT_TEMINAT (ANTBEYANNAMEID, TEMINATTURUKODU, TEMINATTUTARI) VALUES (?, ?, ?)"));
        // Binds by position, aborts on any failed insert, and returns the new row's key. That key
        // is the parent of the operation's items and guarantee.
        const auto yap = [](QSqlQuery& q, const QVariantList& v) {
            for (int i = 0; i < v.size(); ++i)
                q.bindValue(i, v[i]);
            if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
            return q.lastInsertId().toInt();
        };
        // With adet 0 the loop writes nothing: that is the empty register used as a baseline.
        for (int i = 1; i <= adet; ++i) {
            // One operation in three (i % 3 == 0) gets GIRISCIKIS 1. The number is zero-padded to
            // six digits: i = 42 gives 25330100AN000042. Warehouse codes cycle over four values
            // and firms over 300.
            const int id = yap(op, {2025, i, i % 3 == 0 ? 1 : 0, QStringLiteral("25330100AN%1").arg(i, 6, 10, QLatin1Char('0')),
                                    QStringLiteral("2025-03-01 10:00:00"), QStringLiteral("C330100%1").arg(i % 4),
                                    QStringLiteral("FİRMA %1").arg(i % 300), QStringLiteral("İŞLEM AÇIKLAMASI %1").arg(i)});
            // Three items per operation, with quantities scaled by k.
            for (int k = 1; k <= 3; ++k)
                yap(kalem, {id, k, QStringLiteral("8471300000%1").arg(k), QStringLiteral("TİCARİ TANIM %1").arg(k), 10 * k,
                            105.25 * k, 100.5 * k, 1000.25 + k, QStringLiteral("KGM")});
            // The guarantee amount cycles over seven values: i = 6 gives 7000, i = 7 gives 1000.
            yap(teminat, {id, QStringLiteral("NK"), 1000.0 * (i % 7 + 1)});
        }
        tr.commit();
    }
    // Moves the write-ahead log into the main file and truncates the log. This makes the cp of
    // tarvo.db alone carry all the data and makes the printed file size the full register.
    c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString ini = QDir(klasor).filePath(QStringLiteral("TarvoAntrepo.ini"));
    QFile f(ini);
    // The settings file names only the driver and the file, so the child opens the register
    // prepared here.
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(ini));
    f.write("[Baglanti]\nSurucu=sqlite\nSunucuAdi=tarvo.db\n");
    return ini;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number. A bad OPERATIONS value therefore benchmarks an
    // empty register, and a bad RUNS value runs nothing.
    const int adet = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int tur = argc > 2 ? QByteArray(argv[2]).toInt() : 2;
    // The program path comes from the TARVO_PROGRAM macro, which this file does not define.
    const QString program = QStringLiteral(TARVO_PROGRAM);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TARVO_SIFRE", "parola");

    // Both directories and everything written into them are removed when main returns.
    QTemporaryDir buyuk, bos;
    QElapsedTimer doldurma;
    doldurma.start();
    const QString buyukIni = kayitHazirla(buyuk.path(), adet);
    // The empty register goes through the same preparation, so the difference between the two
    // backups is the data's share.
    const QString bosIni = kayitHazirla(bos.path(), 0);
    const QString dosya = QDir(buyuk.path()).filePath(QStringLiteral("tarvo.db"));
    // Bytes to MiB: 1048576 bytes print as 1.0.
    std::printf("register: %d operations, %d items, %.1f MB (filled in %.1f s)\n", adet, 3 * adet,
                double(QFileInfo(dosya).size()) / 1048576.0, double(doldurma.elapsed()) / 1000.0);

    for (int r = 1; r <= tur; ++r) {
        // Output names are fixed. They are removed at the start of each run so every run writes
        // new files.
        const QString hedef = QDir(buyuk.path()).filePath(QStringLiteral("yedek.db"));
        const QString kopya = QDir(buyuk.path()).filePath(QStringLiteral("kopya.db"));
        QFile::remove(hedef);
        QFile::remove(kopya);
        // no connection of this process is open on the file: the plain copy drops no lock
        const Olcum cp = calistir({QStringLiteral("/bin/cp"), dosya, kopya});
        const Olcum yedek = calistir({program, QStringLiteral("--config"), buyukIni, QStringLiteral("--backup"), hedef,
                                      QStringLiteral("ADMIN")});
        const Olcum bosYedek = calistir({program, QStringLiteral("--config"), bosIni, QStringLiteral("--backup"),
                                         QDir(bos.path()).filePath(QStringLiteral("yedek.db")), QStringLiteral("ADMIN")});
        // Any non-zero or abnormal exit aborts the benchmark before a misleading line is printed.
        if (yedek.kod != 0 || bosYedek.kod != 0 || cp.kod != 0) qFatal("a run failed");
        std::printf("run %d: --backup %.2f s, %.1f MB peak | cp %.2f s | empty register's --backup %.2f s, %.1f MB peak\n",
                    r, yedek.saniye, yedek.megabayt, cp.saniye, bosYedek.saniye, bosYedek.megabayt);
        // For example, --backup 3.0 s, empty register's 0.5 s and cp 0.5 s print 6.00 and 5.00.
        std::printf("       time: --backup / cp %.2f, (--backup - empty's) / cp %.2f; peak memory: large / empty %.2f\n",
                    yedek.saniye / cp.saniye, (yedek.saniye - bosYedek.saniye) / cp.saniye,
                    yedek.megabayt / bosYedek.megabayt);
    }
    return 0;
}
