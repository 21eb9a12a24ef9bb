#include "support/BeyannameDosyasi.h"
#include "support/TestSupport.h"

#include "acquisition/formVeriGetir.h"
#include "fixture/DemoData.h"
#include "operations/AntBeyannameKayit.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using acquisition::TfrmVeriGetir;
using testing::satirlar;
using testing::say;

namespace {

const QString kBulunamadi = QStringLiteral(" tescil numaralı beyanname yerel veritabanında bulunamadı.");

// What the dialog showed when it opened and whether it was still open after the driver.
struct Gorunen {
    int secim = -2;
    QList<bool> etkin;
    QStringList basliklar;
    bool acikKaldi = false;
    bool odakNumarada = false;
};

} // namespace

// The fetch dialog driven as the user would, the operation editor's part played by the test:
// the operation is the current row of AQANT_Beyanname, in insert (new) or edit.
class VeriGetirTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<testing::MessageRecorder> m_mesajlar;

    db::Connection& c() { return m_dm->TarvoDB; }

    // As the editor opens a new operation on 2 January 2025.
    db::Dataset& yeniIslem(const QString& tescilNo) {
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("DOSYAYIL"), 2025);
        ds.setValue(QStringLiteral("DOSYASIRA"), 1);
        ds.setValue(QStringLiteral("GIRISCIKIS"), 0);
        ds.setValue(QStringLiteral("KAYITZAMANI"), sys::Clock::now());
        ds.setValue(QStringLiteral("KULLANICI"), 2);
        ds.setValue(QStringLiteral("BEYANTURU"), QStringLiteral("AN"));
        ds.setValue(QStringLiteral("DEVIR"), false);
        ds.setValue(QStringLiteral("SAYIMTUTANAKKG"), 0);
        ds.setValue(QStringLiteral("TESCILNO"), tescilNo);
        ds.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("ELLE YAZILAN"));
        return ds;
    }

    // A stored operation opened for editing, with its children shown as the editor does.
    db::Dataset& kayitliIslem(const QString& tescilNo) {
        c().execute(
            QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, ACIKLAMA) "
                           "VALUES (2025, 1, 0, :T, 'KAYITLI')"),
            {tescilNo});
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.last();
        ds.edit();
        for (db::Dataset* cocuk : {&m_dm->AQANT_Hareket, &m_dm->AQANT_Teminat}) {
            cocuk->setParam(QStringLiteral("ANTBEYANNAMEID"), ds.value(QStringLiteral("ANTBEYANNAMEID")));
            cocuk->open();
        }
        return ds;
    }

    void ayarlar(int standart, QList<int> aktifler) {
        c().execute(QStringLiteral("UPDATE ANT_SABITLER SET STANDARTVERIKAYNAK = :S"), {standart});
        for (int n : aktifler)
            c().execute(
                QStringLiteral("UPDATE ANT_SABITLER SET EXTSERVIS%1AKTIF = 1, EXTSERVIS%1ADI = :A, "
                               "EXTSERVIS%1ADRES = :D, EXTSERVIS%1KULLANICI = 'u', EXTSERVIS%1SIFRE = 'p'")
                    .arg(n),
                {QStringLiteral("Servis %1").arg(n), QStringLiteral("http://127.0.0.1:9/ws%1").arg(n)});
    }

    // Opens the dialog as the editor does; the driver acts on it while it is shown.
    bool ac(const QString& tescilNo, bool yeni, const std::function<void(TfrmVeriGetir&)>& surucu,
            Gorunen* gorunen = nullptr) {
        ui::setModalHook([&](QDialog& d) {
            auto& frm = dynamic_cast<TfrmVeriGetir&>(d);
            frm.show();
            frm.activateWindow();
            if (gorunen) {
                gorunen->secim = frm.rgKaynak->itemIndex();
                for (int i = 0; i < frm.rgKaynak->count(); ++i) {
                    gorunen->etkin << frm.rgKaynak->button(i)->isEnabled();
                    gorunen->basliklar << frm.rgKaynak->button(i)->text();
                }
            }
            surucu(frm);
            if (gorunen) {
                gorunen->acikKaldi = frm.isVisible();
                gorunen->odakNumarada = frm.focusWidget() == frm.EditTescilNo;
            }
            if (frm.isVisible()) frm.reject();
            return frm.result();
        });
        const bool sonuc = acquisition::VeriGetirAc(nullptr, *m_dm, tescilNo, yeni);
        ui::setModalHook({});
        return sonuc;
    }

    static void getir(TfrmVeriGetir& frm) { QTest::mouseClick(frm.btnGetir, Qt::LeftButton); }

private slots:
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        m_mesajlar = std::make_unique<testing::MessageRecorder>();
        sys::Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
    }
    void cleanup() {
        ui::setModalHook({});
        m_mesajlar.reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        sys::Clock::setFixed({});
    }

    void preferredSource_data() {
        QTest::addColumn<bool>("satirVar");
        QTest::addColumn<int>("standart");
        QTest::addColumn<QList<int>>("aktifler");
        QTest::addColumn<int>("secim");
        QTest::addColumn<QList<bool>>("etkin");
        QTest::addColumn<QString>("ws2Basligi");
        const QList<bool> yalnizYerel{true, false, false, false, false, true};
        QTest::newRow("2 with service 2 off") << true << 2 << QList<int>{1, 3} << 0
                                              << QList<bool>{true, true, false, true, false, true} << "WS2";
        QTest::newRow("2 with service 2 on")
            << true << 2 << QList<int>{2} << 2 << QList<bool>{true, false, true, false, false, true}
            << "WS2 - Servis 2";
        QTest::newRow("7 selects nothing") << true << 7 << QList<int>{} << -1 << yalnizYerel << "WS2";
        QTest::newRow("0 the customs database")
            << true << 0 << QList<int>{1, 2, 3, 4} << 0 << QList<bool>(6, true) << "WS2 - Servis 2";
        QTest::newRow("no settings row") << false << 3 << QList<int>{3} << 0 << yalnizYerel << "WS2";
    }
    void preferredSource() {
        QFETCH(bool, satirVar);
        QFETCH(int, standart);
        QFETCH(QList<int>, aktifler);
        QFETCH(int, secim);
        QFETCH(QList<bool>, etkin);
        QFETCH(QString, ws2Basligi);
        ayarlar(standart, aktifler);
        if (!satirVar) c().execute(QStringLiteral("DELETE FROM ANT_SABITLER"));
        yeniIslem(QStringLiteral("T1"));
        Gorunen g;
        ac(
            QStringLiteral("T1"), true, [](TfrmVeriGetir&) {}, &g);
        QCOMPARE(g.secim, secim);
        QCOMPARE(g.etkin, etkin);
        QCOMPARE(g.basliklar.at(2), ws2Basligi);
        QVERIFY(!m_dm->AQANT_Sabitler.active());
    }

    // With nothing selected (or the XML file) the dialog asks, fetches nothing and closes.
    void withoutASourceNothingIsFetched_data() {
        QTest::addColumn<int>("secim");
        QTest::newRow("none") << -1;
        QTest::newRow("XML file") << int(TfrmVeriGetir::XmlDosyasi);
    }
    void withoutASourceNothingIsFetched() {
        QFETCH(int, secim);
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1")});
        ayarlar(7, {});
        yeniIslem(QStringLiteral("T1"));
        Gorunen g;
        const bool yeni = ac(
            QStringLiteral("T1"), true,
            [&](TfrmVeriGetir& frm) {
                if (secim >= 0) QTest::mouseClick(frm.rgKaynak->button(secim), Qt::LeftButton);
                getir(frm);
            },
            &g);
        QVERIFY(yeni);
        QVERIFY(!g.acikKaldi);
        QCOMPARE(m_mesajlar->texts(), QStringList{QStringLiteral("Beyanname bilgileri getirilsin mi?")});
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
    }

    // The checks before the question: each shows its message and keeps the dialog open.
    void refusedBeforeTheQuestion_data() {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<bool>("kalemVar");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("odakNumarada");
        QTest::newRow("blank number") << "   " << false << "HATA: Tescil No alanı boş olamaz!" << true;
        QTest::newRow("operation with items")
            << "T1" << true
            << "HATA: Bu antrepo işlem kaydında hareket bilgileri mevcuttur! Yeni bir beyanname işlenemez."
            << false;
        QTest::newRow("number of another operation")
            << "eski" << false
            << "HATA: Kaydedilmek istenen antrepo işleme ait ESKİ tescil nolu beyanname daha önceden 4711 "
               "sayım "
               "tutanak numarası ile kaydedilmiştir! Yeniden kayıt yapılamaz."
            << true;
    }
    void refusedBeforeTheQuestion() {
        QFETCH(QString, yazilan);
        QFETCH(bool, kalemVar);
        QFETCH(QString, mesaj);
        QFETCH(bool, odakNumarada);
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1")});
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("ESKİ")});
        c().execute(
            QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO, SAYIMTUTANAKNUMARASI) "
                           "VALUES (2024, 3, 'ESKİ', 4711)"));
        yeniIslem(QString());
        if (kalemVar) {
            // items typed in by hand are shown in the editor's list
            c().execute(
                QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO) VALUES (1, 1)"));
            m_dm->AQANT_Hareket.setParam(QStringLiteral("ANTBEYANNAMEID"), 1);
            m_dm->AQANT_Hareket.open();
        }
        Gorunen g;
        const bool yeni = ac(
            QString(), true,
            [&](TfrmVeriGetir& frm) {
                QTest::keyClicks(frm.EditTescilNo, yazilan);
                getir(frm);
            },
            &g);
        QCOMPARE(m_mesajlar->texts(), QStringList{mesaj});
        QVERIFY(g.acikKaldi);
        QCOMPARE(g.odakNumarada, odakNumarada);
        QVERIFY(yeni);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
    }

    void cancelledQuestionKeepsTheDialogOpen() {
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1")});
        yeniIslem(QStringLiteral("T1"));
        m_mesajlar->answer(false);
        Gorunen g;
        QVERIFY(ac(QStringLiteral("T1"), true, getir, &g));
        QVERIFY(g.acikKaldi);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
    }

    // A new operation: checked again, numbered in the year it holds and stored under the
    // file-number lock together with the declaration. Another workstation has meanwhile
    // stored the provisional number 2025/1, so the fetch gets 2025/2. The declaration is of
    // 2024: the editor then moves the operation to that year.
    void aNewOperationIsNumberedAndStoredWithTheDeclaration() {
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"),
                                 .tescilTarihi = QDateTime(QDate(2024, 12, 20), QTime(11, 0)),
                                 .kalemSiraNolari = {1, 2},
                                 .ozetBeyanSayisi = 1,
                                 .teminatSayisi = 1});
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2025, 1, 'X')"));
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 9, 'Y')"));
        db::Dataset& ds = yeniIslem(QStringLiteral("T1"));
        Gorunen g;
        QVERIFY(!ac(QStringLiteral("T1"), true, getir, &g));
        QVERIFY(!g.acikKaldi);
        QCOMPARE(m_mesajlar->texts(), QStringList{QStringLiteral("Beyanname bilgileri getirilsin mi?")});
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT DOSYAYIL, DOSYASIRA, TESCILTARIHI, KULLANICI, ACIKLAMA "
                                              "FROM ANT_BEYANNAME WHERE TESCILNO = 'T1'")),
                 QVariantList{"2025|2|2024-12-20 11:00:00|2|ELLE YAZILAN"});
        const int id = ds.value(QStringLiteral("ANTBEYANNAMEID")).toInt();
        QCOMPARE(m_dm->AQANT_Hareket.param(QStringLiteral("ANTBEYANNAMEID")).toInt(), id);
        QCOMPARE(m_dm->AQANT_Hareket.recordCount(), 2);
        QCOMPARE(m_dm->AQANT_Teminat.param(QStringLiteral("ANTBEYANNAMEID")).toInt(), id);
        QCOMPARE(m_dm->AQANT_Teminat.recordCount(), 1);
        QVERIFY(!c().inTransaction());

        QCOMPARE(operations::DosyaYiliniDuzelt(*m_dm), 2024); // the editor's follow-up
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT DOSYAYIL, DOSYASIRA FROM ANT_BEYANNAME WHERE TESCILNO = 'T1'")),
                 QVariantList{"2024|10"});
    }

    // Only a never-saved operation is checked for a duplicate: a stored one may fetch a
    // number that another operation carries, as long as it has no items.
    void aStoredOperationMayFetchAUsedNumber() {
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"), .kalemSiraNolari = {1}});
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 3, 'T1')"));
        db::Dataset& ds = kayitliIslem(QStringLiteral("BOŞ"));
        QVERIFY(!ac(QStringLiteral("T1"), false, getir));
        QCOMPARE(m_mesajlar->texts(), QStringList{QStringLiteral("Beyanname bilgileri getirilsin mi?")});
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT DOSYAYIL, DOSYASIRA, ACIKLAMA FROM ANT_BEYANNAME "
                                              "WHERE TESCILNO = 'T1' ORDER BY ANTBEYANNAMEID")),
                 (QVariantList{"2024|3|NULL", "2025|1|KAYITLI"}));
        QCOMPARE(m_dm->AQANT_Hareket.recordCount(), 1);
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
    }

    // The local path and the duplicate check use the number as typed: with blanks around it
    // neither the operation "T1" nor the file "T1" has it. The dialog says so and the
    // operation stays a new one.
    void blanksAroundTheNumberAreKeptAndAMissingNumberIsTold() {
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1")});
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 3, 'T1')"));
        db::Dataset& ds = yeniIslem(QStringLiteral(" T1 "));
        Gorunen g;
        QVERIFY(ac(QStringLiteral(" T1 "), true, getir, &g));
        QVERIFY(!g.acikKaldi);
        QCOMPARE(m_mesajlar->texts(), (QStringList{QStringLiteral("Beyanname bilgileri getirilsin mi?"),
                                                   QStringLiteral("HATA:  T1 ") + kBulunamadi}));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        QCOMPARE(ds.value(QStringLiteral("DOSYASIRA")).toInt(), 1);
    }

    void aMissingNumberLeavesAStoredOperationAsItWas() {
        kayitliIslem(QStringLiteral("YOK"));
        QVERIFY(!ac(QStringLiteral("YOK"), false, getir));
        QCOMPARE(m_mesajlar->texts().last(), QStringLiteral("HATA: YOK") + kBulunamadi);
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO, ACIKLAMA FROM ANT_BEYANNAME")),
                 QVariantList{"YOK|KAYITLI"});
    }

    // A fault in the middle of the writing (the second item) takes back everything, says
    // why, and leaves the operation's row with what the user had.
    void aFaultInTheMiddleWritesNothing_data() {
        QTest::addColumn<bool>("yeni");
        QTest::newRow("new operation") << true;
        QTest::newRow("stored operation") << false;
    }
    void aFaultInTheMiddleWritesNothing() {
        QFETCH(bool, yeni);
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"),
                                 .kalemSiraNolari = {1, 2, 3},
                                 .ozetBeyanSayisi = 2,
                                 .teminatSayisi = 1});
        c().execute(
            QStringLiteral("CREATE TRIGGER ariza BEFORE INSERT ON ANT_HAREKET WHEN NEW.KALEMSIRANO = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'kalem 2 yazılamadı'); END"));
        db::Dataset& ds = yeni ? yeniIslem(QStringLiteral("T1")) : kayitliIslem(QStringLiteral("T1"));
        const int oncekiSayi = say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME"));
        Gorunen g;
        QCOMPARE(ac(QStringLiteral("T1"), yeni, getir, &g), yeni);
        QVERIFY(!g.acikKaldi);
        QCOMPARE(m_mesajlar->texts().size(), 2);
        QVERIFY2(
            m_mesajlar->texts().last().startsWith(QStringLiteral("HATA: Beyanname getirilemedi! (kalem 2 "
                                                                 "yazılamadı")),
            qPrintable(m_mesajlar->texts().last()));
        QVERIFY(m_mesajlar->texts().last().endsWith(u')'));
        QVERIFY(!c().inTransaction());
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), oncekiSayi);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")), 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT")), 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE REJIMKODU IS NOT NULL")),
                 0);
        QCOMPARE(ds.state(), yeni ? db::Dataset::State::Insert : db::Dataset::State::Edit);
        QVERIFY(ds.value(QStringLiteral("REJIMKODU")).isNull());
        QCOMPARE(ds.value(QStringLiteral("ACIKLAMA")).toString(),
                 yeni ? QStringLiteral("ELLE YAZILAN") : QStringLiteral("KAYITLI"));
        if (yeni) QCOMPARE(ds.value(QStringLiteral("DOSYASIRA")).toInt(), 1);

        // once the fault is gone the same operation takes the declaration
        c().execute(QStringLiteral("DROP TRIGGER ariza"));
        QVERIFY(!ac(QStringLiteral("T1"), yeni, getir));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 3);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")), 6);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), yeni ? 1 : oncekiSayi);
    }

    // The web path as far as this build reaches it: a call that fails says why, writes
    // nothing and the dialog closes.
    void aFailedWebCallIsShownAndWritesNothing() {
        ayarlar(1, {1});
        db::Dataset& ds = yeniIslem(QStringLiteral("T1"));
        QVERIFY(ac(QStringLiteral("T1"), true, getir));
        QCOMPARE(m_mesajlar->texts().size(), 2);
        QVERIFY2(m_mesajlar->texts().last().startsWith(QStringLiteral("HATA: ")),
                 qPrintable(m_mesajlar->texts().last()));
        QVERIFY(!m_mesajlar->texts().last().startsWith(QStringLiteral("HATA: Beyanname getirilemedi")));
        QCOMPARE(m_dm->WSUrl, QStringLiteral("http://127.0.0.1:9/ws1"));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
    }

    // Every key typed into the number is upper-cased the Turkish way.
    void theNumberIsUpperCasedAsTyped() {
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("24İM1")});
        yeniIslem(QString());
        QVERIFY(!ac(QString(), true, [](TfrmVeriGetir& frm) {
            QTest::keyClicks(frm.EditTescilNo, QStringLiteral("24im1"));
            QCOMPARE(frm.EditTescilNo->text(), QStringLiteral("24İM1"));
            getir(frm);
        }));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME")), QVariantList{"24İM1"});
    }

    // On the demo database a declaration not taken over yet arrives whole.
    // TARVO_SCREENSHOT_DIR=folder keeps a picture of the dialog.
    void demoDatabase() {
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("demo.db"));
        fixture::createDemoDatabase(yol, QDate(2025, 1, 2));
        TDM1 demo;
        demo.TarvoDB.openSqliteFile(yol);
        DM1 = &demo;
        const QString tescilNo =
            testing::scalar(demo.TarvoDB,
                            QStringLiteral("SELECT d.TESCILNO FROM DOSYALAR d WHERE d.REJIMKODU "
                                           "LIKE '71%' AND d.TESCILNO <> '' AND NOT EXISTS "
                                           "(SELECT 1 FROM ANT_BEYANNAME b WHERE b.TESCILNO = "
                                           "d.TESCILNO) ORDER BY d.TESCILTARIHI DESC"))
                .toString();
        QVERIFY(!tescilNo.isEmpty());
        const int kalemler =
            testing::scalar(
                demo.TarvoDB,
                QStringLiteral("SELECT COUNT(*) FROM KALEMLER k JOIN DOSYALAR d ON d.DOSYAID = k.DOSYAID "
                               "WHERE d.TESCILNO = :T"),
                {tescilNo})
                .toInt();
        demo.TarvoDB.execute(QStringLiteral("UPDATE ANT_SABITLER SET EXTSERVIS1AKTIF = 1, "
                                            "EXTSERVIS1ADI = 'Merkez Ofis', EXTSERVIS2AKTIF = 1, "
                                            "EXTSERVIS2ADI = 'Mersin Şube'"));
        db::Dataset& ds = demo.AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("DOSYAYIL"), 2025);
        ds.setValue(QStringLiteral("DOSYASIRA"), 1);
        ds.setValue(QStringLiteral("GIRISCIKIS"), 0);
        ds.setValue(QStringLiteral("TESCILNO"), tescilNo);
        const QString klasor = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
        ui::setModalHook([&](QDialog& d) {
            auto& frm = dynamic_cast<TfrmVeriGetir&>(d);
            frm.show();
            if (!klasor.isEmpty()) {
                QApplication::processEvents();
                frm.grab().save(QDir(klasor).filePath(QStringLiteral("veri-getir.png")));
            }
            getir(frm);
            return frm.result();
        });
        QVERIFY(!acquisition::VeriGetirAc(nullptr, demo, tescilNo, true));
        ui::setModalHook({});
        QCOMPARE(demo.AQANT_Hareket.recordCount(), kalemler);
        QCOMPARE(ds.value(QStringLiteral("TESCILNO")).toString(), tescilNo);
        DM1 = m_dm.get();
    }
};

TARVO_TEST_MAIN(VeriGetirTest)
#include "test_veri_getir.moc"
