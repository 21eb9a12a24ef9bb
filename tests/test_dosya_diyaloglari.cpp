// The file dialogs on the database's own folder: SQLite's locks stay with the process while
// a dialog lists tarvo.db, -wal and -shm, and another process writing meanwhile does not take
// itself for the only one.
#include "support/BeyannameDosyasi.h"
#include "support/ModalDriver.h"
#include "support/Program.h"
#include "support/TestSupport.h"

#include "operations/formMain.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "schema/DataModule1.h"
#include "startup/Kripto.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList kDosyalar{QStringLiteral("tarvo.db"), QStringLiteral("tarvo.db-wal"),
                            QStringLiteral("tarvo.db-shm")};

// The POSIX locks this process holds on the files, as the kernel lists them for every
// process: "inode start end READ|WRITE".
QSet<QString> kilitler(const QString& klasor) {
    QSet<QString> inodeler;
    for (const QString& ad : kDosyalar) {
        struct stat st {};
        if (::stat(QFile::encodeName(klasor + u'/' + ad).constData(), &st) == 0)
            inodeler << QString::number(st.st_ino);
    }
    QSet<QString> out;
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QString pid = QString::number(::getpid());
    for (const QByteArray& satir : f.readAll().split('\n')) {
        QStringList p = QString::fromLatin1(satir).split(u' ', Qt::SkipEmptyParts);
        if (p.size() > 1 && p[1] == u"->") p.removeAt(1); // a waiter
        if (p.size() < 8 || p[1] != u"POSIX" || p[4] != pid) continue;
        const QString inode = p[5].section(u':', 2);
        if (inodeler.contains(inode)) out << QStringList{inode, p[6], p[7], p[3]}.join(u' ');
    }
    return out;
}

// What the dialog's view asks of its model for each of the database's files it shows (a
// file type filter may hide them): the icon and the type, as when their rows are drawn.
void dosyalariGoster(QFileSystemModel* model, const QString& klasor) {
    QVERIFY(model);
    for (const QString& ad : kDosyalar) {
        const QModelIndex i = model->index(klasor + u'/' + ad);
        if (!i.isValid()) continue;
        model->data(i, Qt::DecorationRole);
        model->data(i.siblingAtColumn(2), Qt::DisplayRole);
    }
}

// Shows the folder in the dialog and waits until its listing has been taken in.
void klasoruAc(QFileDialog& d, const QString& klasor) {
    auto* model = d.findChild<QFileSystemModel*>();
    QVERIFY(model);
    QStringList yuklenen;
    const QMetaObject::Connection dinle =
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &d,
                         [&](const QString& p) { yuklenen << QDir(p).absolutePath(); });
    const auto birak = qScopeGuard([&] { QObject::disconnect(dinle); });
    d.setDirectory(klasor);
    if (model->rowCount(model->index(klasor)) < kDosyalar.size())
        QTRY_VERIFY(yuklenen.contains(QDir(klasor).absolutePath()));
    dosyalariGoster(model, klasor);
}

report::Report kucukRapor() {
    report::Report r;
    r.title = QStringLiteral("Deneme");
    r.pageSize = QPageSize(QSizeF(100, 100), QPageSize::Millimeter);
    report::Item i;
    i.text = QStringLiteral("SAYFA");
    r.pageHeader.height = 10;
    r.pageHeader.items = {i};
    return r;
}

} // namespace

class DosyaDiyaloglariTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;
    QSet<QString> m_once;

    QString klasor() const { return m_tmp->dir(); }

    // The locks the process held before the dialog are all still held.
    void kilitlerDuruyor(const char* nerede) {
        const QSet<QString> simdi = kilitler(klasor());
        QVERIFY2(simdi == m_once, qPrintable(QStringLiteral("%1: önce {%2}, şimdi {%3}")
                                                 .arg(QLatin1String(nerede), m_once.values().join(u','),
                                                      simdi.values().join(u','))));
    }

    // The main window's "Dışa Aktar…", its dialog driven by the function.
    void disaAktar(const std::function<void(QFileDialog&)>& surucu) {
        testing::MessageRecorder mesajlar;
        TfrmMain w(*m_dm);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        testing::ModalDriver modal;
        modal.then<QFileDialog>(surucu);
        w.actDisaAktar->trigger();
        QCOMPARE(modal.pending(), 0);
    }

private slots:
    void init() {
        if (!QFile::exists(QStringLiteral("/proc/locks"))) QSKIP("the kernel does not list its locks");
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        for (const QString& ad : kDosyalar)
            QVERIFY2(QFile::exists(klasor() + u'/' + ad), qPrintable(ad)); // the write-ahead log is in use
        m_once = kilitler(klasor());
        QVERIFY2(!m_once.isEmpty(), "SQLite holds no lock: nothing to show");
    }
    void cleanup() {
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    void exportDialog() {
        disaAktar([&](QFileDialog& d) {
            klasoruAc(d, klasor());
            kilitlerDuruyor("dialog open");
            d.reject();
        });
        kilitlerDuruyor("dialog closed");
    }

    void previewSave() {
        report::PreviewDialog onizleme(report::prepare(kucukRapor()), 100, false);
        testing::ModalDriver surucu;
        surucu.then<QFileDialog>([&](QFileDialog& d) {
            klasoruAc(d, klasor());
            kilitlerDuruyor("dialog open");
            d.reject();
        });
        onizleme.saveReport();
        QCOMPARE(surucu.pending(), 0);
        kilitlerDuruyor("dialog closed");
    }

    // The file name's completer and the "..." button of "print to file".
    void previewPrintToFile() {
        report::PreviewDialog onizleme(report::prepare(kucukRapor()), 100, false);
        const QString pdf = klasor() + QStringLiteral("/rapor.pdf");
        testing::ModalDriver surucu;
        surucu.then<QPrintDialog>([&](QPrintDialog& d) {
            // the file printer, which comes last
            auto* yazicilar = d.findChild<QComboBox*>(QStringLiteral("printers"));
            QVERIFY(yazicilar);
            yazicilar->setCurrentIndex(yazicilar->count() - 1);
            auto* ad = d.findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(ad && ad->completer() && ad->isEnabled());
            ad->setFocus();
            ad->clear();
            QTest::keyClicks(ad, klasor() + u'/');
            auto* tamamlayici = qobject_cast<QFileSystemModel*>(ad->completer()->model());
            QVERIFY(tamamlayici);
            QTRY_VERIFY(tamamlayici->rowCount(tamamlayici->index(klasor())) >= kDosyalar.size());
            dosyalariGoster(tamamlayici, klasor());
            kilitlerDuruyor("completer");

            ad->setText(pdf);
            auto* gozat = d.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
            QVERIFY(gozat && gozat->isEnabled());
            // Qt's own "..." would open a dialog of its making past the program's, and wait
            QTimer kapat;
            kapat.setSingleShot(true);
            QObject::connect(&kapat, &QTimer::timeout, [] {
                if (auto* m = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) m->close();
            });
            kapat.start(10000);
            gozat->click();
            kapat.stop();
            QCOMPARE(ad->text(), QDir::toNativeSeparators(klasor() + QStringLiteral("/cikti.pdf")));
            d.reject();
        });
        surucu.then<QFileDialog>([&](QFileDialog& d) {
            QCOMPARE(QDir(d.directory()).absolutePath(), QDir(klasor()).absolutePath());
            klasoruAc(d, klasor());
            kilitlerDuruyor("print to file dialog");
            if (const QString png = qEnvironmentVariable("TARVO_SCREENSHOT_DIR"); !png.isEmpty())
                d.grab().save(png + QStringLiteral("/dosyaya-yazdir.png"));
            auto* ad = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(ad);
            ad->setText(QStringLiteral("cikti.pdf"));
            static_cast<QDialog&>(d).accept(); // as the "Kaydet" button does
        });
        onizleme.printReport();
        QCOMPARE(surucu.pending(), 0);
        QCOMPARE(surucu.unexpected(), 0);
        kilitlerDuruyor("dialog closed");
    }

    // While this process shows the export dialog on the database's folder, a scheduled
    // --import writes and, ending, checkpoints. This process then stores, the next scheduled
    // run writes, this process stores again and ends. The file stays whole and holds the
    // rows of all of them.
    void anotherProcessWritesWhileTheDialogIsOpen() {
        db::Connection& c = m_dm->TarvoDB;
        c.execute(
            QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = 1 WHERE LOGONADI = 'ADMIN'"),
            {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true)});
        testing::dosyaEkle(c, {.tescilNo = QStringLiteral("ITHAL-1"), .kalemSiraNolari = {1, 2}});
        testing::dosyaEkle(c, {.tescilNo = QStringLiteral("ITHAL-2"),
                               .tescilTarihi = QDateTime(QDate(2024, 3, 6), QTime(9, 0)),
                               .kalemSiraNolari = {1, 2, 3}});
        int sira = 0;
        const auto kaydet = [&](const QString& tescil) {
            c.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES "
                                     "(2023, :S, :T)"),
                      {++sira, tescil});
        };
        const QString ini = m_tmp->writeConfig();
        const auto aktar = [&](const QString& gun) {
            testing::Ortam o;
            const testing::Sonuc s =
                o.calistir({QStringLiteral("--config"), ini, QStringLiteral("--import"), gun, gun,
                            QStringLiteral("ADMIN"), QStringLiteral("parola")});
            return s.kod == 0 ? s.cikti.section(u'\t', 0, 0) : QString::number(s.kod) + u' ' + s.hata;
        };
        kaydet(QStringLiteral("ONCE"));

        QString ilkAktarim;
        disaAktar([&](QFileDialog& d) {
            klasoruAc(d, klasor());
            ilkAktarim = aktar(QStringLiteral("2024-03-05"));
            d.reject();
        });
        QCOMPARE(ilkAktarim, QStringLiteral("ITHAL-1"));
        kaydet(QStringLiteral("SONRA"));
        QCOMPARE(aktar(QStringLiteral("2024-03-06")), QStringLiteral("ITHAL-2"));
        kaydet(QStringLiteral("SON"));
        DM1 = nullptr;
        m_dm.reset(); // this process ends too

        db::Connection yeni;
        yeni.openSqliteFile(m_tmp->path());
        QCOMPARE(yeni.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(testing::satirlar(yeni, QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME ORDER BY "
                                                        "ANTBEYANNAMEID")),
                 (QVariantList{"ONCE", "ITHAL-1", "SONRA", "ITHAL-2", "SON"}));
        QCOMPARE(testing::say(yeni, QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 5);
    }
};

TARVO_TEST_MAIN(DosyaDiyaloglariTest)
#include "test_dosya_diyaloglari.moc"
