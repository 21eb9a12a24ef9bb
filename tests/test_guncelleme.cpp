/*
 * Exercises the start-up update logic against a temporary SQLite database and temporary folders.
 * It covers the minute-level time comparison, the file size and time lookup, refreshing the
 * updater file from the ACTIVKEY row, the new-build question driven by the EXEUPGRADE row, and the
 * whole start-up sequence. Helpers write files with chosen bytes and modification times and insert
 * rows. Two RAII hooks replace real side effects: one records launch requests instead of starting
 * programs, and the other answers the question dialog the way a user would. Each hook is installed
 * before the call under test and cleared in its destructor, so it does not carry over into later
 * test functions.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/system/Files.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"
#include "startup/Guncelleme.h"
#include "startup/formGuncellemeSorusu.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

#ifdef Q_OS_WIN
// The updater and program file names carry the .exe suffix only on Windows; the paths and expected
// messages below are built from these two names.
const QString kGuncelle = QStringLiteral("guncelle.exe");
const QString kProgram = QStringLiteral("TarvoAntrepo.exe");
#else
const QString kGuncelle = QStringLiteral("guncelle");
const QString kProgram = QStringLiteral("TarvoAntrepo");
#endif

// Expected message texts are built from the platform's updater name, so rows compare them exactly
// on either platform.
const QString kIndirildi = QStringLiteral("\"%1\" uygulamasının yeni derlemesi indirildi.").arg(kGuncelle);
const QString kTarihHatasi = QStringLiteral("HATA: %1 tarihi düzeltilemedi...").arg(kGuncelle);

// Builds a time on one fixed day at hour 10, so rows differ only in minute, second and
// millisecond; for example, zaman(15, 7) is 10:15:07.000.
QDateTime zaman(int dakika, int saniye, int ms = 0) {
    return QDateTime(QDate(2024, 3, 5), QTime(10, dakika, saniye, ms));
}

// Flushing before setting the time matters: data still buffered would be written on close and move
// the modification time again. Any failure ends the run through qFatal, so a row cannot pass on a
// file that was never written.
void dosyaYaz(const QString& path, const QByteArray& bytes, const QDateTime& t) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush() ||
        !f.setFileTime(t, QFileDevice::FileModificationTime))
        qFatal("cannot write %s", qPrintable(path));
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// alike here.
QByteArray oku(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The stored size is passed separately from the blob, so rows can declare a size the blob does not
// have. An invalid time is bound as a null QDateTime variant, so the column holds NULL.
void activKeyEkle(const testing::TempDb& db, const QByteArray& exe, int boyu, const QDateTime& t) {
    db::Connection c;
    c.openSqliteFile(db.path());
    c.execute(
        QStringLiteral(
            "INSERT INTO ACTIVKEY (GUNCELLEEXE, GUNCELLEEXESIZE, GUNCELLEEXEDATETIME) VALUES (:E, :S, :T)"),
        {exe, boyu, t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QDateTime))});
}

// EXESIZE is given independently of the two-byte blob, so rows set the stored size freely; the
// version '1.0' reappears in the informational message checked in the read-only folder test.
void exeUpgradeEkle(const testing::TempDb& db, const QString& ad, int boyu, const QDateTime& t) {
    db::Connection c;
    c.openSqliteFile(db.path());
    c.execute(QStringLiteral("INSERT INTO EXEUPGRADE (NAME, EXEFILE, EXESIZE, EXEDATETIME, VERSION) "
                             "VALUES (:N, :F, :S, :T, '1.0')"),
              {ad, QByteArray("MZ"), boyu, t});
}

// Records what would have been started.
struct Baslatilan {
    // Holds the launch requests in call order. The hook returns true, so the code under test sees
    // every start as successful while nothing actually runs.
    QList<sys::LaunchRequest> istekler;
    Baslatilan() {
        sys::setLaunchHook([this](const sys::LaunchRequest& r) {
            istekler.append(r);
            return true;
        });
    }
    // Clearing the hook on destruction hands launching back to the default path for later test
    // functions.
    ~Baslatilan() { sys::setLaunchHook({}); }
};

// The ways SoruSurucu can answer: click EVET, press Enter, press Esc, click Hayır, or close the
// window.
enum class Cevap { EvetTikla, Enter, Esc, HayirTikla, Kapat };

// Answers the question dialog the way a user would and keeps what it showed.
struct SoruSurucu {
    // Counts how often the dialog reached the hook; the tests expect 0 or 1.
    int gosterilme = 0;
    // The memo lines are captured before the window is shown and before any key or click.
    QStringList satirlar;
    // Records whether EVET held keyboard focus once the window was exposed, which is what makes
    // Enter act as a yes in the answer rows.
    bool evetOdakli = false;
    explicit SoruSurucu(Cevap cevap) {
        ui::setModalHook([this, cevap](QDialog& d) {
            // A reference dynamic_cast throws std::bad_cast when any other dialog reaches the
            // hook, so an unexpected dialog does not pass unnoticed.
            auto& soru = dynamic_cast<TfrmGuncellemeSorusu&>(d);
            ++gosterilme;
            satirlar = soru.Memo1->toPlainText().split(u'\n');
            d.show();
            // Returning -1 when the window never becomes exposed gives the caller a result that is
            // neither Accepted nor Rejected.
            if (!QTest::qWaitForWindowExposed(&d)) return -1;
            evetOdakli = d.focusWidget() == soru.BtnEvet;
            switch (cevap) {
            case Cevap::EvetTikla:
                QTest::mouseClick(soru.BtnEvet, Qt::LeftButton);
                break;
            case Cevap::Enter:
                // Keys go to the focused widget, falling back to the dialog itself, so focus and
                // the default button decide what Enter and Esc do.
                QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
                break;
            case Cevap::Esc:
                QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
                break;
            case Cevap::HayirTikla:
                QTest::mouseClick(soru.BtnHayir, Qt::LeftButton);
                break;
            case Cevap::Kapat:
                d.close();
                break;
            }
            // A dialog still visible after the action did not close and is reported as -1;
            // otherwise the dialog's own result code goes back to the caller.
            return d.isVisible() ? -1 : d.result();
        });
    }
    ~SoruSurucu() { ui::setModalHook({}); }
};

} // namespace

class GuncellemeTest : public QObject {
    Q_OBJECT
private slots:
    // The rows pin minute-level comparison: 10:15:00 and 10:15:59.999 are equal, but 10:15:59 and
    // 10:16:00 are not. An invalid time is never equal to anything, not even to another invalid
    // time.
    void tarihlerEsit_data() {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<bool>("esit");
        QTest::newRow("seconds and ms differ") << zaman(15, 0) << zaman(15, 59, 999) << true;
        QTest::newRow("next minute") << zaman(15, 59) << zaman(16, 0) << false;
        QTest::newRow("other day") << zaman(15, 0) << zaman(15, 0).addDays(1) << false;
        QTest::newRow("missing time") << QDateTime() << zaman(15, 0) << false;
        QTest::newRow("both missing") << QDateTime() << QDateTime() << false;
    }

    void tarihlerEsit() {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(bool, esit);
        // Both argument orders are checked, so the comparison must be symmetric.
        QCOMPARE(startup::TarihlerEsit(a, b), esit);
        QCOMPARE(startup::TarihlerEsit(b, a), esit);
    }

    void dosyaBoyuHesapla() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x"));
        // The 456 ms written here must come back unchanged in tarihi; a missing file must give
        // size -1 and a null time.
        dosyaYaz(path, QByteArray(77, 'a'), zaman(20, 31, 456));
        const startup::DosyaBilgisi var = startup::DosyaBoyuHesapla(path);
        QCOMPARE(var.boyu, qint64(77));
        QCOMPARE(var.tarihi, zaman(20, 31, 456));
        const startup::DosyaBilgisi yok = startup::DosyaBoyuHesapla(dir.filePath(QStringLiteral("yok")));
        QCOMPARE(yok.boyu, qint64(-1));
        QVERIFY(yok.tarihi.isNull());
    }

    void guncelleUpgradeCheck_data() {
        QTest::addColumn<int>("kayitliBoy"); // -1: no ACTIVKEY row
        QTest::addColumn<QByteArray>("kayitli");
        QTest::addColumn<QDateTime>("kayitliZaman");
        QTest::addColumn<QByteArray>("yerel"); // null: no local updater
        QTest::addColumn<QDateTime>("yerelZaman");
        QTest::addColumn<bool>("yenilendi");
        QTest::addColumn<QStringList>("mesajlar");

        // A 20-byte stored updater at 10:15:07 against a 20-byte local one at 10:15:48 falls in
        // the same minute and is left alone. A 21-byte local file, or a local time of 10:16:07,
        // triggers a rewrite. With stored sizes of 10 or 0, a 3-byte local file from another
        // minute stays as it is.
        const QByteArray yeni(20, 'N');
        const QByteArray eski(20, 'E');
        QTest::newRow("same size, seconds differ")
            << 20 << yeni << zaman(15, 7) << eski << zaman(15, 48) << false << QStringList();
        QTest::newRow("one byte longer") << 20 << yeni << zaman(15, 7) << QByteArray(21, 'E') << zaman(15, 7)
                                         << true << QStringList{kIndirildi};
        QTest::newRow("same size, other minute")
            << 20 << yeni << zaman(15, 7) << eski << zaman(16, 7) << true << QStringList{kIndirildi};
        QTest::newRow("stored size 10") << 10 << QByteArray(10, 'N') << zaman(15, 7) << QByteArray(3, 'E')
                                        << zaman(40, 0) << false << QStringList();
        QTest::newRow("stored size 0")
            << 0 << yeni << zaman(15, 7) << QByteArray(3, 'E') << zaman(40, 0) << false << QStringList();
        QTest::newRow("no local updater")
            << 20 << yeni << zaman(15, 7) << QByteArray() << QDateTime() << true << QStringList{kIndirildi};
        // A missing stored time gives the date error first and then the download message, and the
        // file is still written.
        QTest::newRow("stored time missing") << 20 << yeni << QDateTime() << eski << zaman(15, 7) << true
                                             << QStringList{kTarihHatasi, kIndirildi};
        // nothing stored to write: no empty updater appears
        QTest::newRow("no row, no local updater")
            << -1 << QByteArray() << QDateTime() << QByteArray() << QDateTime() << false << QStringList();
        // An empty but non-null blob behaves like a missing row: nothing is written, even though
        // the stored size is 20.
        QTest::newRow("empty blob, no local updater")
            << 20 << QByteArray("") << zaman(15, 7) << QByteArray() << QDateTime() << false << QStringList();
    }

    void guncelleUpgradeCheck() {
        QFETCH(int, kayitliBoy);
        QFETCH(QByteArray, kayitli);
        QFETCH(QDateTime, kayitliZaman);
        QFETCH(QByteArray, yerel);
        QFETCH(QDateTime, yerelZaman);
        QFETCH(bool, yenilendi);
        QFETCH(QStringList, mesajlar);

        testing::TempDb db;
        // A negative size means no ACTIVKEY row is inserted at all.
        if (kayitliBoy >= 0) activKeyEkle(db, kayitli, kayitliBoy, kayitliZaman);
        QTemporaryDir klasor;
        const QString path = klasor.filePath(kGuncelle);
        // Only a null array skips writing the local file, so each row decides separately whether
        // an updater already exists.
        if (!yerel.isNull()) dosyaYaz(path, yerel, yerelZaman);

        testing::MessageRecorder msgs;
        auto dm = db.openDataModule();
        startup::GuncelleUpgradeCheck(*dm, klasor.path());

        QCOMPARE(msgs.texts(), mesajlar);
        if (yenilendi) {
            QCOMPARE(oku(path), kayitli);
            if (kayitliZaman.isValid()) {
                const QTime t = kayitliZaman.time();
                QCOMPARE(sys::FileLastWriteTime(path),
                         QDateTime(kayitliZaman.date(), QTime(t.hour(), t.minute(), t.second() / 2 * 2)));
            }
#ifndef Q_OS_WIN
            // Outside Windows, a written updater must also be executable by its owner.
            QVERIFY(QFile::permissions(path) & QFile::ExeOwner);
#endif
        } else if (yerel.isNull()) {
            // When nothing is refreshed and there was no local file, none may be created.
            QVERIFY(!QFile::exists(path));
        } else {
            QCOMPARE(oku(path), yerel);
            // An untouched file keeps its own bytes and its exact time, milliseconds included.
            QCOMPARE(sys::FileLastWriteTime(path), yerelZaman);
        }
    }

    // After a refresh the next start finds the updater current.
    void refreshedUpdaterIsLeftAloneNextTime() {
        testing::TempDb db;
        // The 250 ms and the odd second are lost on write. The second call still finds the same
        // size and the same minute, so it stays silent.
        activKeyEkle(db, QByteArray(50, 'N'), 50, zaman(15, 7, 250));
        QTemporaryDir klasor;
        testing::MessageRecorder msgs;
        auto dm = db.openDataModule();
        startup::GuncelleUpgradeCheck(*dm, klasor.path());
        QCOMPARE(msgs.texts(), QStringList{kIndirildi});
        msgs.clear();
        startup::GuncelleUpgradeCheck(*dm, klasor.path());
        QVERIFY(msgs.texts().isEmpty());
    }

    // A folder the updater cannot be written to: an error, and no claim that it was updated.
    void updaterNotWritable() {
        testing::TempDb db;
        activKeyEkle(db, QByteArray(50, 'N'), 50, zaman(15, 7));
        QTemporaryDir dir;
        // Two nested folders that do not exist; the check must report a write error rather than
        // create them.
        const QString klasor = dir.filePath(QStringLiteral("olmayan/klasor"));
        testing::MessageRecorder msgs;
        auto dm = db.openDataModule();
        startup::GuncelleUpgradeCheck(*dm, klasor);
        QCOMPARE(msgs.texts().size(), 1);
        // Only the prefix is compared, because the rest of the message carries the underlying
        // error text.
        QVERIFY2(msgs.texts().first().startsWith(QStringLiteral("HATA: %1 yazılamadı: ").arg(kGuncelle)),
                 qPrintable(msgs.texts().first()));
        // A failed write must leave no updater file behind.
        QVERIFY(!QFile::exists(QDir(klasor).filePath(kGuncelle)));
    }

    void yeniDerlemeSorusu_data() {
        QTest::addColumn<QString>("kayitAdi"); // empty: no EXEUPGRADE row
        QTest::addColumn<int>("kayitliBoy");
        QTest::addColumn<QDateTime>("kayitliZaman");
        QTest::addColumn<int>("yerelBoy"); // -1: no local program file
        QTest::addColumn<QDateTime>("yerelZaman");
        QTest::addColumn<bool>("soruldu");

        // Stored sizes of 0 and 100 never ask, even against a 5000-byte local file. Otherwise the
        // question appears when the size differs or the minute differs (10:14:59 against
        // 10:15:00), when the stored build is 30 days older, or when no local program exists. It
        // never appears for a missing row or for a row stored under another name.
        const QString ad = QStringLiteral("TarvoAntrepo");
        QTest::newRow("size 0, same minute") << ad << 0 << zaman(15, 2) << 5000 << zaman(15, 30) << false;
        QTest::newRow("size 100, same minute") << ad << 100 << zaman(15, 2) << 5000 << zaman(15, 30) << false;
        QTest::newRow("other size, same minute")
            << ad << 6000 << zaman(15, 2) << 5000 << zaman(15, 30) << true;
        QTest::newRow("same size, same minute")
            << ad << 5000 << zaman(15, 2) << 5000 << zaman(15, 30) << false;
        QTest::newRow("same size, other minute")
            << ad << 5000 << zaman(14, 59) << 5000 << zaman(15, 0) << true;
        QTest::newRow("stored build older")
            << ad << 5000 << zaman(15, 0).addDays(-30) << 5000 << zaman(15, 0) << true;
        QTest::newRow("no local program file") << ad << 5000 << zaman(15, 2) << -1 << QDateTime() << true;
        QTest::newRow("no row for the program")
            << QString() << 6000 << zaman(15, 2) << 5000 << zaman(15, 30) << false;
        QTest::newRow("only another program's row")
            << QStringLiteral("TarvoBeyanname") << 6000 << zaman(1, 2) << 5000 << zaman(15, 30) << false;
    }

    void yeniDerlemeSorusu() {
        QFETCH(QString, kayitAdi);
        QFETCH(int, kayitliBoy);
        QFETCH(QDateTime, kayitliZaman);
        QFETCH(int, yerelBoy);
        QFETCH(QDateTime, yerelZaman);
        QFETCH(bool, soruldu);

        testing::TempDb db;
        if (!kayitAdi.isEmpty()) exeUpgradeEkle(db, kayitAdi, kayitliBoy, kayitliZaman);
        QTemporaryDir klasor;
        if (yerelBoy >= 0) dosyaYaz(klasor.filePath(kProgram), QByteArray(yerelBoy, 'P'), yerelZaman);

        // Answering with Esc keeps YeniDerlemeKontrol returning Yok in every row, so the only
        // thing that varies is whether the question appeared.
        SoruSurucu soru(Cevap::Esc);
        Baslatilan baslatilan;
        auto dm = db.openDataModule();
        QCOMPARE(startup::YeniDerlemeKontrol(*dm, klasor.path()), startup::YeniDerleme::Yok);
        QCOMPARE(soru.gosterilme, soruldu ? 1 : 0);
        // A declined question must start nothing, even when it was shown.
        QVERIFY(baslatilan.istekler.isEmpty());
    }

    void soruPenceresi() {
        testing::TempDb db;
        exeUpgradeEkle(db, QStringLiteral("TarvoAntrepo"), 6000, zaman(15, 2));
        QTemporaryDir klasor;
        dosyaYaz(klasor.filePath(kProgram), QByteArray(5000, 'P'), zaman(15, 30, 400));

        QString baslik, cerceve, metin;
        QStringList dugmeler;
        bool saltOkunur = false, kaydirma = false, varsayilan = false, cevapYok = false;
        // This hook reads the dialog's widgets without showing the window and answers Rejected, so
        // no window is ever exposed.
        ui::setModalHook([&](QDialog& d) {
            auto& s = dynamic_cast<TfrmGuncellemeSorusu&>(d);
            baslik = s.windowTitle();
            cerceve = s.GroupBox1->title();
            metin = s.LblSoru->text();
            dugmeler = {s.BtnEvet->text(), s.BtnHayir->text()};
            saltOkunur = s.Memo1->isReadOnly();
            kaydirma = s.Memo1->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
            varsayilan = s.BtnEvet->isDefault() && !s.BtnHayir->isDefault();
            // GuncellemeYap is read before any answer is given, so it must start out false.
            cevapYok = !s.GuncellemeYap;
            return int(QDialog::Rejected);
        });
        auto dm = db.openDataModule();
        startup::YeniDerlemeKontrol(*dm, klasor.path());
        // The hook is cleared by hand here, because no RAII helper installed it.
        ui::setModalHook({});

        QCOMPARE(baslik, QStringLiteral("Yeni Derleme"));
        QCOMPARE(cerceve, QStringLiteral(" Dosya Bilgileri "));
        QCOMPARE(metin, QStringLiteral("TarvoAntrepo'nun yeni derlemesi var. Güncelleme yapılsın mı?"));
        QCOMPARE(dugmeler, (QStringList{QStringLiteral("&EVET"), QStringLiteral("&Hayır")}));
        QVERIFY(saltOkunur);
        QVERIFY(kaydirma);
        QVERIFY(varsayilan);
        QVERIFY(cevapYok);
    }

    void soruSatirlari() {
        testing::TempDb db;
        exeUpgradeEkle(db, QStringLiteral("TarvoAntrepo"), 6000, zaman(15, 2));
        QTemporaryDir klasor;
        dosyaYaz(klasor.filePath(kProgram), QByteArray(5000, 'P'), zaman(15, 30, 400));
        SoruSurucu soru(Cevap::Esc);
        auto dm = db.openDataModule();
        startup::YeniDerlemeKontrol(*dm, klasor.path());
        // The first memo line is the running application's own path, while the sizes and times
        // come from the file in the temporary folder. Times show seconds but no milliseconds, so
        // the 400 ms written to disk do not appear.
        QCOMPARE(soru.satirlar, (QStringList{
                                    QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                                    QString(),
                                    QStringLiteral("Diskteki dosya boyu     : 5000 bytes"),
                                    QStringLiteral("Diskteki dosya tarihi   : 5.03.2024 10:15:30"),
                                    QString(),
                                    QStringLiteral("Sunucudaki dosya boyu   : 6000 bytes"),
                                    QStringLiteral("Sunucudaki dosya tarihi : 5.03.2024 10:15:02"),
                                }));
        // EVET must receive focus when the dialog opens.
        QVERIFY(soru.evetOdakli);
    }

    // The start-up step as a whole: refresh first, then the question and its answer.
    void guncellemeKontrolCevaplari_data() {
        QTest::addColumn<int>("cevap");
        QTest::addColumn<bool>("devam");
        // EVET and Enter both start the update; Esc, Hayır and closing the window let start-up
        // continue.
        QTest::newRow("EVET clicked") << int(Cevap::EvetTikla) << false;
        QTest::newRow("Enter") << int(Cevap::Enter) << false;
        QTest::newRow("Esc") << int(Cevap::Esc) << true;
        QTest::newRow("Hayır clicked") << int(Cevap::HayirTikla) << true;
        QTest::newRow("window closed") << int(Cevap::Kapat) << true;
    }

    void guncellemeKontrolCevaplari() {
        QFETCH(int, cevap);
        QFETCH(bool, devam);
        testing::TempDb db;
        // Both rows are present, so the updater refresh and the question happen within one call.
        activKeyEkle(db, QByteArray(30, 'G'), 30, zaman(15, 7));
        exeUpgradeEkle(db, QStringLiteral("TarvoAntrepo"), 6000, zaman(15, 2));
        QTemporaryDir klasor;
        dosyaYaz(klasor.filePath(kProgram), QByteArray(5000, 'P'), zaman(15, 30));

        testing::MessageRecorder msgs;
        SoruSurucu soru{Cevap(cevap)};
        Baslatilan baslatilan;
        auto dm = db.openDataModule();
        QCOMPARE(startup::GuncellemeKontrolKlasorde(*dm, klasor.path()),
                 devam ? int(startup::Devam) : int(startup::GuncellemeBasladi));

        QCOMPARE(msgs.texts(), QStringList{kIndirildi}); // the updater was refreshed before the question
        QCOMPARE(oku(klasor.filePath(kGuncelle)), QByteArray(30, 'G'));
        QCOMPARE(soru.gosterilme, 1);
        if (devam) {
            QVERIFY(baslatilan.istekler.isEmpty());
        } else {
            QCOMPARE(baslatilan.istekler.size(), 1);
            const sys::LaunchRequest& r = baslatilan.istekler.first();
            QCOMPARE(r.kind, sys::LaunchRequest::Kind::Program);
            // The updater is started by its absolute native path, with a fixed parameter string
            // and the folder as the working directory.
            QCOMPARE(r.target, QDir::toNativeSeparators(QDir(klasor.path()).absoluteFilePath(kGuncelle)));
            QCOMPARE(r.parameters, QStringLiteral("AUTO TARVOANTREPO"));
            QCOMPARE(r.workingDir, QDir::toNativeSeparators(QDir(klasor.path()).absolutePath()));
        }
    }

    // The user said yes but the updater does not start: start-up says why and ends with its
    // own exit code instead of closing silently.
    void guncelleyiciBaslatilamiyor_data() {
        QTest::addColumn<bool>("dosyaVar");
        // Without an ACTIVKEY row nothing writes an updater, so the missing file stays missing.
        QTest::newRow("updater missing") << false;
#ifndef Q_OS_WIN
        QTest::newRow("updater not executable") << true;
#endif
    }
    void guncelleyiciBaslatilamiyor() {
        QFETCH(bool, dosyaVar);
        testing::TempDb db;
        exeUpgradeEkle(db, QStringLiteral("TarvoAntrepo"), 6000, zaman(15, 2));
        QTemporaryDir klasor;
        const QString guncelle = QDir(klasor.path()).absoluteFilePath(kGuncelle);
        if (dosyaVar) {
            // the stored one, already in place: nothing is refreshed, its mode stays
            activKeyEkle(db, QByteArray(30, 'G'), 30, zaman(15, 7));
            dosyaYaz(guncelle, QByteArray(30, 'G'), zaman(15, 7));
            // Removing the owner's execute bit makes the start fail on POSIX systems, which is why
            // this row exists only outside Windows.
            QFile::setPermissions(guncelle, QFile::ReadOwner | QFile::WriteOwner);
        }

        testing::MessageRecorder msgs;
        // No Baslatilan is installed here, so the real launch path runs and must fail on its own.
        SoruSurucu soru(Cevap::EvetTikla);
        bool giris = false;
        startup::Adimlar adimlar;
        // Overriding the step ties the check to the temporary folder instead of the running
        // program's folder.
        adimlar.guncellemeKontrol = [&](TDM1& dm) { return startup::GuncellemeKontrolKlasorde(dm, klasor.path()); };
        adimlar.giris = [&](TDM1& dm) {
            giris = true;
            dm.LogonOK = true;
        };
        startup::BaglantiAyarlari ayar;
        // Points the connection settings at the temporary database file, so BaslangicSirasi opens
        // it into dm itself.
        ayar.SunucuAdi = db.path();
        TDM1 dm;
        QCOMPARE(startup::BaslangicSirasi(dm, ayar, adimlar), int(startup::GuncelleyiciBaslatilamadi));
        QCOMPARE(soru.gosterilme, 1);
        QCOMPARE(msgs.texts().size(), 1);
        const QString bas = QStringLiteral("HATA: %1 başlatılamadı: ").arg(QDir::toNativeSeparators(guncelle));
        // The message must carry a reason after the prefix, not stop at the colon.
        QVERIFY2(msgs.texts().first().startsWith(bas) && msgs.texts().first().size() > bas.size(),
                 qPrintable(msgs.texts().first()));
        // Neither the login step nor LogonOK may be reached after the failed start.
        QVERIFY(!giris);
        QVERIFY(!dm.LogonOK);
    }

    // An installed program: its folder is not the user's to write and the package manager
    // replaces it. A newer stored build is told, the start goes on to the login, and nothing
    // is written: no updater beside the program, no question, nothing started.
    void saltOkunurKlasordeYalnizBildirir() {
        testing::TempDb db;
        activKeyEkle(db, QByteArray(30, 'G'), 30, zaman(15, 7));
        exeUpgradeEkle(db, QStringLiteral("TarvoAntrepo"), 6000, zaman(15, 2));
        QTemporaryDir klasor;
        dosyaYaz(klasor.filePath(kProgram), QByteArray(5000, 'P'), zaman(15, 30));
        // Grants only read and search rights, for everyone, so the folder cannot be written.
        QFile::setPermissions(klasor.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // This listing is taken before the run and compared afterwards to show that nothing was
        // added.
        const QStringList once = QDir(klasor.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // root may write anywhere: only another user sees the folder as it is
        if (::geteuid() != 0) QVERIFY(!startup::ProgramKlasoruYazilabilir(klasor.path()));
        // A folder that does not exist also counts as not writable.
        QVERIFY(!startup::ProgramKlasoruYazilabilir(klasor.filePath(QStringLiteral("yok"))));

        testing::MessageRecorder msgs;
        int pencereler = 0;
        // Counts and rejects every dialog; any count above zero fails the test.
        ui::setModalHook([&](QDialog&) { return ++pencereler, int(QDialog::Rejected); });
        Baslatilan baslatilan;
        bool giris = false;
        startup::Adimlar adimlar;
        adimlar.guncellemeKontrol = [&](TDM1& dm) {
            // The third argument, false, is what separates this call from the ones in the answer
            // tests.
            return startup::GuncellemeKontrolKlasorde(dm, klasor.path(), false);
        };
        adimlar.giris = [&](TDM1& dm) {
            giris = true;
            dm.LogonOK = true;
        };
        startup::BaglantiAyarlari ayar;
        ayar.SunucuAdi = db.path();
        TDM1 dm;
        QCOMPARE(startup::BaslangicSirasi(dm, ayar, adimlar), int(startup::Devam));
        ui::setModalHook({});
        QVERIFY(giris);
        QCOMPARE(pencereler, 0);
        QVERIFY(baslatilan.istekler.isEmpty());
        QCOMPARE(msgs.texts().size(), 1);
        // Only the prefix is checked; the version and the 6000-byte size in it come from the
        // EXEUPGRADE row.
        QVERIFY2(msgs.texts().first().startsWith(
                     QStringLiteral("BİLGİ: TarvoAntrepo'nun yeni derlemesi var (sunucudaki sürüm 1.0: 6000 bytes, ")),
                 qPrintable(msgs.texts().first()));
        QCOMPARE(QDir(klasor.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), once);
        // Restoring write permission lets QTemporaryDir delete the folder's contents when it is
        // destroyed.
        QFile::setPermissions(klasor.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The start-up entry works on the running program's folder.
    void guncellemeKontrolProgramKlasorunde() {
        testing::TempDb db;
        exeUpgradeEkle(db, QStringLiteral("TarvoAntrepo"), 6000, zaman(15, 2));
        SoruSurucu soru(Cevap::EvetTikla);
        Baslatilan baslatilan;
        auto dm = db.openDataModule();
        // There is no ACTIVKEY row, so only the question runs. With EVET clicked, the launch
        // targets the updater beside the running application.
        QCOMPARE(startup::GuncellemeKontrol(*dm), int(startup::GuncellemeBasladi));
        QCOMPARE(baslatilan.istekler.size(), 1);
        const QDir klasor(QCoreApplication::applicationDirPath());
        QCOMPARE(baslatilan.istekler.first().target,
                 QDir::toNativeSeparators(klasor.absoluteFilePath(kGuncelle)));
        QCOMPARE(baslatilan.istekler.first().workingDir, QDir::toNativeSeparators(klasor.absolutePath()));
    }
};

TARVO_TEST_MAIN(GuncellemeTest)
#include "test_guncelleme.moc"
