// Backups of the embedded database and their restore: as processes, the way a nightly job and
// an administrator run them, and from the main window.
#include "support/BeyannameDosyasi.h"
#include "support/Program.h"
#include "support/TestSupport.h"

#include "operations/formMain.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteBackup.h"
#include "platform/system/Clock.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"
#include "schema/YedekPenceresi.h"
#include "schema/Yedekleme.h"
#include "startup/Kripto.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>
#include <QTextStream>

using testing::say;

namespace {

// Password passed after ADMIN on every command line that logs in; calistir appends it by default,
// and baslat callers put it in their own arguments.
const QString kSifre = QStringLiteral("parola");

void adminSifresi(db::Connection& c) {
    // Gives the ADMIN user a Scrypt hash and a permission flag of 1 so that processes started by
    // the tests can log in; init runs this before writing the config, so every test starts with
    // it.
    c.execute(QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = 1 WHERE LOGONADI = 'ADMIN'"),
              {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true)});
}

// Operations whose items, summary declarations or guarantees differ in number from their
// declaration's: an operation copied in the middle of its transaction would be one.
int eksikIslemler(db::Connection& c) {
    // Only declarations with a DOSYALAR row of the same TESCILNO are checked, because of the inner
    // join. Example: a file with KALEMSAYISI 3 needs 3 items, 6 summary rows and 1 guarantee; an
    // operation holding 3 items but only 4 summaries adds 1 to the count.
    return say(c, QStringLiteral(
                      "SELECT COUNT(*) FROM ANT_BEYANNAME B JOIN DOSYALAR D ON D.TESCILNO = B.TESCILNO WHERE "
                      "(SELECT COUNT(*) FROM ANT_HAREKET H WHERE H.ANTBEYANNAMEID = B.ANTBEYANNAMEID) <> D.KALEMSAYISI "
                      "OR (SELECT COUNT(*) FROM ANT_OZETBEYAN O JOIN ANT_HAREKET H ON H.ANTHAREKETID = O.ANTHAREKETID "
                      "WHERE H.ANTBEYANNAMEID = B.ANTBEYANNAMEID) <> 2 * D.KALEMSAYISI "
                      "OR (SELECT COUNT(*) FROM ANT_TEMINAT T WHERE T.ANTBEYANNAMEID = B.ANTBEYANNAMEID) <> 1"));
}

int islemSayisi(const QString& dosya) {
    // Opens its own connection, so it counts what is committed in the file, independent of any
    // data module the test holds.
    db::Connection c;
    c.openSqliteFile(dosya);
    return say(c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME"));
}

QStringList klasorde(const QString& klasor) {
    // Files only, hidden ones included and sorted by name, so a leftover partial copy under any
    // name would show up in the comparisons.
    return QDir(klasor).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A line of a command: its tab-separated fields.
QStringList alanlar(const QString& cikti) {
    // Trimming drops the trailing newline first so the last field compares cleanly; an empty
    // output gives a single empty field, so value(n) for any n returns an empty string.
    return cikti.trimmed().split(u'\t');
}

} // namespace

// Runs the backup and restore commands as separate processes and from the main window. init gives
// each test a fresh temporary database whose ADMIN can log in, and cleanup undoes the fixed clock
// and drops the database.
class YedeklemeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // Path of the config written by init; every process gets it through --config, so processes
    // work on m_tmp's database.
    QString m_ini;

    // Runs the program to completion. With giris true, ADMIN and kSifre are appended after the
    // arguments; restore commands pass false because a login there is refused with exit code 2
    // (see restoreRefusals).
    testing::Sonuc calistir(const QStringList& args, bool giris = true) {
        testing::Ortam o;
        return o.calistir(QStringList{QStringLiteral("--config"), m_ini} + args +
                          (giris ? QStringList{QStringLiteral("ADMIN"), kSifre} : QStringList{}));
    }
    // Path of a name inside the test's temporary directory.
    QString yol(const QString& ad) const { return QDir(m_tmp->dir()).filePath(ad); }

    // A process of the program in the background, with the settings of this test.
    std::unique_ptr<QProcess> baslat(const QStringList& args, const testing::Ortam& o) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(o.ortam());
        p->setWorkingDirectory(o.yol(QString()));
        // Unlike calistir, no login is appended, and the call returns while the process runs; the
        // caller must wait for it or kill it.
        p->start(testing::program(), QStringList{QStringLiteral("--config"), m_ini} + args);
        // qFatal ends the whole test run, not just this test.
        if (!p->waitForStarted()) qFatal("program did not start");
        return p;
    }

    // Adds filler so that a copy takes long enough to be caught in the middle.
    void dolgu(int megabayt) {
        db::Connection c;
        c.openSqliteFile(m_tmp->path());
        // CREATE TABLE without IF NOT EXISTS: call this at most once per test.
        c.execute(QStringLiteral("CREATE TABLE DOLGU (V BLOB)"));
        // One transaction for all rows; each row is a 1 MiB random blob, so 96 adds about 96 MiB
        // to the file.
        db::Transaction t(c);
        for (int i = 0; i < megabayt; ++i)
            c.execute(QStringLiteral("INSERT INTO DOLGU VALUES (randomblob(1048576))"));
        t.commit();
    }

private slots:
    void init() {
        // A new database for every test, so a restore or a corrupted page in one test never
        // reaches the next.
        m_tmp = std::make_unique<testing::TempDb>();
        db::Connection c;
        c.openSqliteFile(m_tmp->path());
        adminSifresi(c);
        m_ini = m_tmp->writeConfig();
    }
    void cleanup() {
        // keepLeavesTheNewest and fromTheMainWindow fix the clock; resetting it here keeps a
        // failed test from leaving it fixed.
        sys::Clock::reset();
        m_tmp.reset();
    }

    // 600 files in one committed transaction. Item counts are 1 + i % 5 via mid, e.g. i=1 gives 2
    // items, i=4 gives 5, i=5 gives 1, so operations differ in size. Each file has 2 summaries per
    // item and 1 guarantee, which is what eksikIslemler checks.
    void backupWhileAnImportRuns() {
        const int adet = 600;
        {
            db::Connection c;
            c.openSqliteFile(m_tmp->path());
            db::Transaction t(c);
            for (int i = 1; i <= adet; ++i)
                testing::dosyaEkle(c, {.tescilNo = QStringLiteral("24330100AN%1").arg(i, 6, 10, QLatin1Char('0')),
                                       .kalemSiraNolari = QList<int>{1, 2, 3, 4, 5}.mid(0, 1 + i % 5),
                                       .ozetBeyanSayisi = 2,
                                       .teminatSayisi = 1,
                                       .dosyaNo = i});
            t.commit();
        }
        testing::Ortam o;
        // The import runs in the background with its own login arguments, while this process polls
        // the database through separate connections.
        auto ice = baslat({QStringLiteral("--import"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-10"),
                           QStringLiteral("ADMIN"), kSifre},
                          o);
        // the backup starts once the import has stored its first operations
        QVERIFY(QTest::qWaitFor([&] {
            db::Connection c;
            c.openSqliteFile(m_tmp->path());
            return say(c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")) >= 20;
        }, 60000));
        const QString kopya = yol(QStringLiteral("yedek/gece.db"));
        QDir().mkpath(QFileInfo(kopya).path());
        const testing::Sonuc y = calistir({QStringLiteral("--backup"), kopya});
        // Sampled right after the backup process has returned: if the import is still running, the
        // copy was taken while it wrote.
        const bool aktarimSuruyordu = ice->state() != QProcess::NotRunning;
        QVERIFY(ice->waitForFinished(120000));
        QCOMPARE(ice->exitCode(), 0);
        QCOMPARE(y.kod, 0);

        // Nothing but the finished copy in its folder, so no partial file was left behind.
        QCOMPARE(klasorde(QFileInfo(kopya).path()), QStringList{QStringLiteral("gece.db")}); // one file
        QVERIFY(db::sqliteFileProblems(kopya).isEmpty());
        db::Connection c;
        c.openSqliteFile(kopya);
        const int kopyada = say(c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME"));
        // The backup prints the copy's path, its size in bytes and its declaration count,
        // tab-separated.
        QCOMPARE(alanlar(y.cikti), (QStringList{kopya, QString::number(QFileInfo(kopya).size()), QString::number(kopyada)}));
        // taken in the middle of the import, and no operation without all of its rows
        qInfo("kopyada %d / %d işlem", kopyada, adet);
        // At least 20 and fewer than 600 means the copy neither waited for the import nor started
        // before it. eksikIslemler then shows that each copied operation has all of its rows, and
        // the source ends with all 600.
        QVERIFY2(aktarimSuruyordu && kopyada >= 20 && kopyada < adet,
                 qPrintable(QStringLiteral("kopyada %1 işlem").arg(kopyada)));
        QCOMPARE(eksikIslemler(c), 0);
        QCOMPARE(islemSayisi(m_tmp->path()), adet);
    }

    void killedBackupLeavesNothingUnderItsName() {
        // About 96 MiB of filler so the copy lasts long enough to be killed midway.
        dolgu(96);
        const QString kopya = yol(QStringLiteral("yedek.db"));
        testing::Ortam o;
        auto p = baslat({QStringLiteral("--backup"), kopya, QStringLiteral("ADMIN"), kSifre}, o);
        // Partial copies are written under the target name plus ".yedekleniyor-" and the writing
        // process's id, so they never collide with the final name or with another process.
        const QString yarim = kopya + QStringLiteral(".yedekleniyor-%1").arg(p->processId());
        // killed as soon as the copy has begun
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(yarim) || QFileInfo::exists(kopya) ||
                                             p->state() == QProcess::NotRunning; },
                                60000));
        p->kill();
        if (p->state() != QProcess::NotRunning) QVERIFY(p->waitForFinished());
        // A NormalExit would mean the backup finished before the kill, and the test would prove
        // nothing.
        QCOMPARE(p->exitStatus(), QProcess::CrashExit); // killed, not ended by itself
        QVERIFY(!QFileInfo::exists(kopya));

        // the next backup of the same name is taken as if nothing had happened
        const testing::Sonuc y = calistir({QStringLiteral("--backup"), kopya});
        QCOMPARE(y.kod, 0);
        QVERIFY(db::sqliteFileProblems(kopya).isEmpty());
    }

    void unsoundDatabaseGivesNoBackup() {
        {
            db::Connection c;
            c.openSqliteFile(m_tmp->path());
            c.execute(QStringLiteral("CREATE TABLE T (A TEXT)"));
            c.execute(QStringLiteral("CREATE INDEX IX_T ON T (A)"));
            for (int i = 0; i < 200; ++i)
                c.execute(QStringLiteral("INSERT INTO T VALUES (:A)"), {QStringLiteral("değer %1").arg(i)});
            // Moves the WAL contents into the main file; otherwise the page written below could
            // still be read from the WAL instead.
            c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        auto dm = m_tmp->openDataModule();
        const int sayfa = dm->TarvoDB.scalar(QStringLiteral("PRAGMA page_size")).toInt();
        const int kok = dm->TarvoDB.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'IX_T'")).toInt();
        // The data module is closed before the raw write so no connection holds the file or caches
        // the page.
        dm.reset();
        {
            // the index's page no longer reads as one (no connection has the file open)
            QFile f(m_tmp->path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Pages are numbered from 1, so page N starts at (N-1)*page_size; with a 4096-byte
            // page and root page 5 the write lands at byte 16384, over the index page's header.
            f.seek(qint64(kok - 1) * sayfa);
            f.write(QByteArray(16, '\x7f'));
        }
        dm = m_tmp->openDataModule();
        const QString kopya = yol(QStringLiteral("yedek.db"));
        try {
            // The backup is expected to run SQLite's integrity_check first and throw DbError,
            // leaving neither the copy nor its partial file.
            schema::VeritabaniniYedekle(*dm, kopya);
            QFAIL("a copy of an unsound database was taken");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("integrity_check")), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(kopya));
        QVERIFY(!QFileInfo::exists(db::partialCopyName(kopya)));
    }

    void stoppedOrMisnamedBackupLeavesNothing() {
        auto dm = m_tmp->openDataModule();
        const QString kopya = yol(QStringLiteral("yedek.db"));
        // A progress callback that returns false stops the copy with CopyStopped, and both names
        // must be absent afterwards.
        QVERIFY_THROWS_EXCEPTION(db::CopyStopped,
                                 schema::VeritabaniniYedekle(*dm, kopya, [](qint64, qint64) { return false; }));
        QVERIFY(!QFileInfo::exists(kopya));
        QVERIFY(!QFileInfo::exists(db::partialCopyName(kopya)));
        // never over the database itself
        QVERIFY_THROWS_EXCEPTION(db::DbError, schema::VeritabaniniYedekle(*dm, m_tmp->path()));
        QVERIFY(dm->TarvoDB.scalar(QStringLiteral("SELECT COUNT(*) FROM KULLANICI")).toInt() > 0);
        QVERIFY(db::sqliteFileProblems(m_tmp->path()).isEmpty());
    }

    void keepLeavesTheNewest() {
        auto dm = m_tmp->openDataModule();
        const QString klasor = yol(QStringLiteral("yedekler"));
        QDir().mkpath(klasor);
        // what is not a backup of this name stays
        testing::dosyaYaz(QDir(klasor).filePath(QStringLiteral("notlar.txt")), "x");
        testing::dosyaYaz(QDir(klasor).filePath(QStringLiteral("tarvo-elle.db")), "x");
        // The folder command is run in-process with a KomutArgumanlari built by hand, equivalent
        // to --backup-dir with --keep 3.
        const startup::Komut komut = schema::YedekKlasoruKomutu();
        startup::KomutArgumanlari a;
        a.degerler = {klasor};
        a.secenekler.insert(QStringLiteral("--keep"), QStringLiteral("3"));
        QStringList satirlar;
        for (int gun = 1; gun <= 5; ++gun) {
            // Each run fixes the clock one day and one second later, so names, built as tarvo-
            // then date and time, are distinct and sort by age.
            sys::Clock::setFixed(QDateTime(QDate(2026, 1, gun), QTime(2, 30, gun)));
            QString cikti;
            QTextStream out(&cikti);
            QCOMPARE(komut.calistir(*dm, a, out), int(startup::KomutTamam));
            satirlar << cikti;
        }
        QCOMPARE(alanlar(satirlar.last()).value(0), QDir(klasor).filePath(QStringLiteral("tarvo-20260105-023005.db")));
        // Of five backups the three newest remain; notlar.txt and tarvo-elle.db stay because their
        // names do not match the timestamped form.
        QCOMPARE(klasorde(klasor), (QStringList{QStringLiteral("notlar.txt"), QStringLiteral("tarvo-20260103-023003.db"),
                                                QStringLiteral("tarvo-20260104-023004.db"),
                                                QStringLiteral("tarvo-20260105-023005.db"),
                                                QStringLiteral("tarvo-elle.db")}));
    }

    void backupDirFromTheCommandLine() {
        const QString klasor = yol(QStringLiteral("yedekler"));
        QDir().mkpath(klasor);
        testing::dosyaYaz(QDir(klasor).filePath(QStringLiteral("tarvo-20200101-000000.db")), "eski");
        const testing::Sonuc y =
            calistir({QStringLiteral("--backup-dir"), klasor, QStringLiteral("--keep"), QStringLiteral("1")});
        QCOMPARE(y.kod, 0);
        const QStringList kalan = klasorde(klasor);
        QCOMPARE(kalan.size(), 1);
        QVERIFY(kalan.first() != QStringLiteral("tarvo-20200101-000000.db"));
        QCOMPARE(alanlar(y.cikti).value(0), QDir(klasor).filePath(kalan.first()));
        // The deletion is reported on standard error as one BİLGİ message naming the removed file.
        QCOMPARE(testing::mesajlar(y.hata),
                 QStringList{QStringLiteral("BİLGİ: Eski yedek silindi: %1")
                                 .arg(QDir(klasor).filePath(QStringLiteral("tarvo-20200101-000000.db")))});
        // Keeping zero backups is refused with exit code 2.
        QCOMPARE(calistir({QStringLiteral("--backup-dir"), klasor, QStringLiteral("--keep"), QStringLiteral("0")}).kod, 2);
    }

    void restoreIsRefusedWhileTheProgramRuns() {
        const QString yedek = yol(QStringLiteral("yedek.db"));
        QCOMPARE(calistir({QStringLiteral("--backup"), yedek}).kod, 0);
        {
            // work done after the backup, which the restore takes back
            db::Connection c;
            c.openSqliteFile(m_tmp->path());
            // One operation more in the live database than in the backup; the restore must take it
            // back.
            c.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2026, 1, 'YENI')"));
        }
        const int yedekte = islemSayisi(yedek);
        const int simdi = islemSayisi(m_tmp->path());
        QCOMPARE(simdi, yedekte + 1);

        testing::Ortam o;
        // Started with only the login, so the process opens the main window on the database and
        // keeps it open.
        auto program = baslat({QStringLiteral("ADMIN"), kSifre}, o);
        // the main window is up once the program stops writing its start to standard error
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(m_tmp->path() + QStringLiteral("-wal")); }, 60000));
        // A fixed extra wait after the WAL file appears, so the program holds the database before
        // the restore is tried.
        QTest::qWait(500);
        QCOMPARE(program->state(), QProcess::Running);
        const testing::Sonuc ret = calistir({QStringLiteral("--restore"), yedek}, false);
        // Refused with exit code 1 and exactly one message, and the live database is not moved
        // aside.
        QCOMPARE(ret.kod, 1);
        QCOMPARE(testing::mesajlar(ret.hata).size(), 1);
        QVERIFY2(testing::mesajlar(ret.hata).first().contains(QStringLiteral("başka bir programda açık")),
                 qPrintable(ret.hata));
        QVERIFY(!QFileInfo::exists(schema::OncekiDosyaAdi(m_tmp->path())));
        program->kill();
        QVERIFY(program->waitForFinished());
        QCOMPARE(islemSayisi(m_tmp->path()), simdi);

        const testing::Sonuc ok = calistir({QStringLiteral("--restore"), yedek}, false);
        QCOMPARE(ok.kod, 0);
        const QString onceki = schema::OncekiDosyaAdi(m_tmp->path());
        // A successful restore prints the database path, its size, the backup's declaration count
        // and the name the replaced database was kept under.
        QCOMPARE(alanlar(ok.cikti), (QStringList{m_tmp->path(), QString::number(QFileInfo(m_tmp->path()).size()),
                                                 QString::number(yedekte), onceki}));
        QCOMPARE(islemSayisi(m_tmp->path()), yedekte);
        // The replaced database is kept whole under OncekiDosyaAdi, with the extra operation in
        // it.
        QCOMPARE(islemSayisi(onceki), simdi);
        QVERIFY(db::sqliteFileProblems(m_tmp->path()).isEmpty());
        // the program starts on the restored database
        QCOMPARE(calistir({QStringLiteral("--backup"), yol(QStringLiteral("sonra.db"))}).kod, 0);
    }

    void restoreRefusals_data() {
        // durum selects how the test spoils the setup; mesaj is a substring expected on standard
        // error.
        QTest::addColumn<QString>("durum");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("no backup") << "yok" << "Yedek dosyası bulunamadı";
        QTest::newRow("unsound backup") << "bozuk" << "bütünlük denetiminden";
        QTest::newRow("not the register") << "yabanci" << "bir TarvoAntrepo veritabanı değil";
        QTest::newRow("earlier file kept") << "onceki" << "zaten var";
        QTest::newRow("open in this process") << "acik" << "başka bir programda açık";
        QTest::newRow("with a login") << "giris" << "kullanıcı adı ve şifre almaz";
    }
    void restoreRefusals() {
        QFETCH(QString, durum);
        QFETCH(QString, mesaj);
        const QString yedek = yol(QStringLiteral("yedek.db"));
        // Every case except yok first takes a real backup to restore from.
        if (durum != QLatin1String("yok")) {
            auto dm = m_tmp->openDataModule();
            schema::VeritabaniniYedekle(*dm, yedek);
        }
        if (durum == QLatin1String("bozuk")) {
            QFile f(yedek);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096); // the pages after the schema's: the tables' own
            f.write(QByteArray(8192, '\x55'));
        } else if (durum == QLatin1String("yabanci")) {
            QFile::remove(yedek);
            db::Connection c;
            // A fresh SQLite file with an ANT_BEYANNAME table of the wrong shape: having the table
            // name alone is not enough for a restore.
            c.openSqliteFile(yedek, true);
            c.execute(QStringLiteral("CREATE TABLE ANT_BEYANNAME (X INT)"));
        } else if (durum == QLatin1String("onceki")) {
            // A file already under the earlier-database name, which a restore would otherwise have
            // to overwrite.
            testing::dosyaYaz(schema::OncekiDosyaAdi(m_tmp->path()), "eski");
        }
        {
            // what only the database has, and a refused restore keeps
            db::Connection c;
            c.openSqliteFile(m_tmp->path());
            // A row only the live database has; finding it at the end shows the refused restore
            // left the database in place.
            c.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2026, 1, 'SONRA')"));
        }
        db::Connection acik;
        if (durum == QLatin1String("acik")) {
            // The query makes this test process actually hold the file, so the restore sees it as
            // in use.
            acik.openSqliteFile(m_tmp->path());
            acik.scalar(QStringLiteral("SELECT COUNT(*) FROM KULLANICI"));
        }
        const testing::Sonuc s = durum == QLatin1String("giris")
                                     ? calistir({QStringLiteral("--restore"), yedek})
                                     : calistir({QStringLiteral("--restore"), yedek}, false);
        // Exit code 2 when a login was given, 1 for every other refusal, and nothing on standard
        // output in any case.
        QCOMPARE(s.kod, durum == QLatin1String("giris") ? 2 : 1);
        QVERIFY2(s.hata.contains(mesaj), qPrintable(s.hata));
        QCOMPARE(s.cikti, QString());
        // The earlier-file case is skipped here because the test created that file itself.
        if (durum != QLatin1String("onceki")) QVERIFY(!QFileInfo::exists(schema::OncekiDosyaAdi(m_tmp->path())));
        // Closed before the checks so the file is read without this process holding it.
        acik.close();
        QVERIFY(db::sqliteFileProblems(m_tmp->path()).isEmpty());
        db::Connection c;
        c.openSqliteFile(m_tmp->path());
        QCOMPARE(say(c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE TESCILNO = 'SONRA'")), 1);
    }

    void restoreMakesAMissingDatabase() {
        const QString yedek = yol(QStringLiteral("yedek.db"));
        QCOMPARE(calistir({QStringLiteral("--backup"), yedek}).kod, 0);
        for (const char* ek : {"", "-wal", "-shm"})
            QFile::remove(m_tmp->path() + QLatin1String(ek));
        const testing::Sonuc s = calistir({QStringLiteral("--restore"), yedek}, false);
        QCOMPARE(s.kod, 0);
        QCOMPARE(alanlar(s.cikti).value(3), QString()); // nothing was there to keep
        QVERIFY(db::sqliteFileProblems(m_tmp->path()).isEmpty());
        // A logged-in backup afterwards shows the restored file is a working database.
        QCOMPARE(calistir({QStringLiteral("--backup"), yol(QStringLiteral("sonra.db"))}).kod, 0);
    }

    void onSqlServerNothingIsDone() {
        // Replaces the config with a SQL Server connection, so the restore must refuse before
        // doing anything to a file.
        testing::dosyaYaz(m_ini, "[Baglanti]\nSurucu=sqlserver\nSunucuAdi=127.0.0.1,1\nDatabaseAdi=TarvoDB\n");
        const QString yedek = yol(QStringLiteral("yedek.db"));
        const testing::Sonuc s = calistir({QStringLiteral("--restore"), yedek}, false);
        QCOMPARE(s.kod, 1);
        QVERIFY2(s.hata.contains(QStringLiteral("SQL Server")), qPrintable(s.hata));

        // the window's command on a server connection: the message, no file dialog
        TDM1 dm;
        // SQLite behind ODBC but marked as the SqlServer backend: the window command must decide
        // by the backend flag alone.
        dm.TarvoDB.openOdbc(QStringLiteral("DRIVER=SQLite3;Database=") + m_tmp->path(), db::Backend::SqlServer);
        testing::MessageRecorder rec;
        int pencereler = 0;
        // Counts every modal dialog and rejects it; zero dialogs means no file dialog was offered.
        ui::setModalHook([&](QDialog&) { return ++pencereler, int(QDialog::Rejected); });
        VeritabaniYedekle(nullptr, dm);
        ui::setModalHook({});
        QCOMPARE(pencereler, 0);
        QCOMPARE(rec.texts(), QStringList{schema::SunucuYedegiMesaji()});
        QVERIFY(!QFileInfo::exists(yedek));
    }

    void fromTheMainWindow() {
        auto dm = m_tmp->openDataModule();
        // The window code reads the global DM1, so it points at this data module until the window
        // is destroyed.
        DM1 = dm.get();
        // A fixed clock makes the suggested file name predictable.
        sys::Clock::setFixed(QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6)));
        const QString kopya = yol(QStringLiteral("pencereden.db"));
        testing::MessageRecorder rec;
        QString onerilen;
        {
            TfrmMain w(*dm);
            // The action calls the backup with the window as parent.
            w.VeritabaniYedekle = [&] { VeritabaniYedekle(&w, *dm); };
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The file dialog's preselected name is recorded as the suggestion, then replaced by
            // kopya and accepted; any other dialog is rejected.
            ui::setModalHook([&](QDialog& d) {
                auto* fd = qobject_cast<QFileDialog*>(&d);
                if (!fd) return int(QDialog::Rejected);
                onerilen = QFileInfo(fd->selectedFiles().value(0)).fileName();
                fd->selectFile(kopya);
                return int(QDialog::Accepted);
            });
            QCOMPARE(w.actYedekle->text(), QStringLiteral("Veritabanını Yedekle…"));
            w.actYedekle->trigger();
            ui::setModalHook({});
        }
        DM1 = nullptr;
        QCOMPARE(onerilen, QStringLiteral("tarvo-20260203-140506.db"));
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY2(rec.texts().first().startsWith(QStringLiteral("BİLGİ: Veritabanı yedeklendi: %1 (").arg(kopya)),
                 qPrintable(rec.texts().first()));
        // One information message naming the copy; the count is 0 because the fresh database has
        // no operations.
        QVERIFY(rec.texts().first().endsWith(QStringLiteral(", 0 antrepo işlemi)")));
        QVERIFY(db::sqliteFileProblems(kopya).isEmpty());
    }

    // The pictures of the command for a look under a real X server:
    // TARVO_SCREENSHOT_DIR=DIR xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/test_yedekleme -platform xcb screenshots
    void screenshots() {
        // Skipped unless a folder for the pictures is given.
        const QString klasor = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
        if (klasor.isEmpty()) QSKIP("TARVO_SCREENSHOT_DIR is not set");
        // About 600 MiB of filler so the progress dialog stays up long enough for the 50 ms timer
        // to catch it.
        dolgu(600);
        auto dm = m_tmp->openDataModule();
        DM1 = dm.get();
        const auto ekran = [&](const QString& ad) {
            // grabWindow(0) captures the whole screen, so the dialogs over the main window appear
            // in the picture.
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(klasor).filePath(ad)));
        };
        testing::MessageRecorder rec;
        {
            TfrmMain w(*dm);
            w.VeritabaniYedekle = [&] { VeritabaniYedekle(&w, *dm); };
            w.resize(1400, 900);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            bool barGoruldu = false;
            QTimer izle;
            QObject::connect(&izle, &QTimer::timeout, [&] {
                for (QWidget* p : QApplication::topLevelWidgets())
                    if (qobject_cast<QProgressDialog*>(p) && p->isVisible() && !barGoruldu) {
                        // Set before qWait, because qWait runs events and the timer can fire again
                        // inside it; the flag keeps the picture from being taken twice.
                        barGoruldu = true;
                        QTest::qWait(200);
                        ekran(QStringLiteral("yedek-ilerleme.png"));
                    }
            });
            izle.start(50);
            ui::setModalHook([&](QDialog& d) {
                auto* fd = qobject_cast<QFileDialog*>(&d);
                if (!fd) return int(QDialog::Rejected);
                // The dialog is really shown and captured, then accepted with a suggested name in
                // the temporary folder, so the backup and its progress dialog go ahead.
                fd->setDirectory(m_tmp->dir());
                fd->selectFile(schema::YedekAdi(sys::Clock::now()));
                fd->show();
                if (!QTest::qWaitForWindowExposed(fd)) return int(QDialog::Rejected);
                QTest::qWait(300);
                ekran(QStringLiteral("yedek-dosya.png"));
                fd->hide();
                return int(QDialog::Accepted);
            });
            w.actYedekle->trigger();
            ui::setModalHook({});
            QVERIFY(barGoruldu);
        }
        DM1 = nullptr;
        // Prints the messages the backup produced, for reading beside the pictures.
        qInfo("%s", qPrintable(rec.texts().join(u'\n')));
    }
};

TARVO_TEST_MAIN(YedeklemeTest)
#include "test_yedekleme.moc"
