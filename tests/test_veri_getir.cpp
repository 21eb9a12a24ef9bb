/*
 * Tests the declaration-fetch dialog as a user drives it, while the test plays the operation
 * editor's part. Each test fills the settings row ANT_SABITLER, places a declaration either in the
 * local customs tables (testing::dosyaEkle) or in a local web service (testing::WebServisi), and
 * readies the current AQANT_Beyanname row as a new or stored operation. It then calls ac(), which
 * opens the dialog through acquisition::VeriGetirAc with a modal hook that runs a driver lambda in
 * place of the event loop. Afterwards it checks the recorded message texts, the rows in the
 * operation tables, the dataset's state, the editor's child lists and that no transaction is left
 * open. init() and cleanup() share the temporary database, the data module (also published as the
 * global DM1), the message recorder and the fixed clock across every test.
 */
#include "support/BeyannameDosyasi.h"
#include "support/TestSupport.h"
#include "support/WebServisi.h"

#include "acquisition/formVeriGetir.h"
#include "fixture/DemoData.h"
#include "operations/AntBeyannameKayit.h"
#include "platform/soap/Client.h"
#include "platform/soap/Envelope.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <optional>

using acquisition::TfrmVeriGetir;
using testing::satirlar;
using testing::say;

namespace {

// Tail of the "not found" message. Tests prefix it with "HATA: " and the number exactly as passed,
// so " T1 " yields "HATA:  T1 " plus this text.
const QString kBulunamadi = QStringLiteral(" tescil numaralı beyanname yerel veritabanında bulunamadı.");
// The confirmation every fetch asks once its checks pass. The recorder answers it yes unless
// answer(false) was set, as in cancelledQuestionKeepsTheDialogOpen.
const QString kSoru = QStringLiteral("Beyanname bilgileri getirilsin mi?");
// the declaration that testing::gumrukBeyannamesiEkle puts into a service's customs database
const QString kWebTescil = QStringLiteral("25330100AN000123");

// A port where nothing listens.
quint16 kapaliPort() {
    // Listening on port 0 lets the system pick a free port; closing the server again leaves that
    // port with no listener, so a connection to it is refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

// Spells a double the way QVariant converts it, with the shortest form and a point, so 100.5 * 2
// becomes "201" and 90.25 * 2 becomes "180.5", matching the expected row strings.
QString sayi(double d) {
    return QVariant(d).toString();
}

// What the dialog showed when it opened and whether it was still open after the driver.
struct Gorunen {
    // -2 means the hook never recorded anything; -1 is what itemIndex() reports when no source is
    // selected.
    int secim = -2;
    // One entry per radio button of rgKaynak, in button order, taken as the dialog opened.
    QList<bool> etkin;
    QStringList basliklar;
    // Read after the driver ran but before the hook rejects a still-visible dialog.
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
    // Records each message box text and answers the yes/no question; recreated per test so texts()
    // holds only that test's messages.
    std::unique_ptr<testing::MessageRecorder> m_mesajlar;

    db::Connection& c() { return m_dm->TarvoDB; }

    // As the editor opens a new operation on 2 January 2025.
    db::Dataset& yeniIslem(const QString& tescilNo) {
        // Appends a row without posting it, so ANT_BEYANNAME stays unchanged until the fetch
        // stores it. DOSYASIRA 1 is the provisional number, and ACIKLAMA "ELLE YAZILAN" is a value
        // the tests expect any fetch or fault to keep.
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("DOSYAYIL"), 2025);
        ds.setValue(QStringLiteral("DOSYASIRA"), 1);
        ds.setValue(QStringLiteral("GIRISCIKIS"), 0);
        // The clock is fixed by init() to 2 January 2025 09:30, which matches DOSYAYIL 2025.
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
        // Inserts the operation directly and then moves to the dataset's last row to edit it, so
        // the dataset sits in Edit state on a row that already exists.
        c().execute(
            QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, ACIKLAMA) "
                           "VALUES (2025, 1, 0, :T, 'KAYITLI')"),
            {tescilNo});
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.last();
        ds.edit();
        // The editor's item and guarantee lists are opened on this operation's id; the fault test
        // records whether they were active and expects that unchanged.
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
        // The hook stands in for the dialog's modal run: it shows the form, records what was
        // visible, runs the driver, and returns the form's result. It captures locals by
        // reference, which holds only because the hook is removed again before ac() returns.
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
            // A dialog the driver left open is rejected so VeriGetirAc can return; acikKaldi was
            // read before this.
            if (frm.isVisible()) frm.reject();
            return frm.result();
        });
        // The tests read the result as whether the operation is still unsaved. It is true when a
        // new operation fetched nothing, false once the declaration stored it, and false for an
        // operation that was stored already.
        const bool sonuc = acquisition::VeriGetirAc(nullptr, *m_dm, tescilNo, yeni);
        // Clearing the hook keeps a later dialog from calling a lambda whose captured locals are
        // gone.
        ui::setModalHook({});
        return sonuc;
    }

    static void getir(TfrmVeriGetir& frm) { QTest::mouseClick(frm.btnGetir, Qt::LeftButton); }

    // Service 1 "Merkez" at that base address. The customs database stays the preferred
    // source, so that the user has to choose the service.
    void webKaynagi(const QString& adres, const QString& sifre = QStringLiteral("p")) {
        // STANDARTVERIKAYNAK 0 preselects the customs database, so the web service is reached only
        // through the click in webdenGetir.
        c().execute(QStringLiteral("UPDATE ANT_SABITLER SET STANDARTVERIKAYNAK = 0, EXTSERVIS1AKTIF = 1, "
                                   "EXTSERVIS1ADI = 'Merkez', EXTSERVIS1ADRES = :A, "
                                   "EXTSERVIS1KULLANICI = 'u', EXTSERVIS1SIFRE = :S"),
                    {adres, sifre});
    }

    // The user chooses "WS1 - Merkez" and presses "Bilgileri &Getir".
    static void webdenGetir(TfrmVeriGetir& frm) {
        QRadioButton* ws1 = frm.rgKaynak->button(TfrmVeriGetir::WS1);
        QCOMPARE(ws1->text(), QStringLiteral("WS1 - Merkez"));
        // on its circle: the button is wider than its caption
        QTest::mouseClick(ws1, Qt::LeftButton, {}, QPoint(ws1->height() / 2, ws1->height() / 2));
        // Proves the click on the indicator really changed the selection before Getir is pressed.
        QCOMPARE(frm.rgKaynak->itemIndex(), int(TfrmVeriGetir::WS1));
        getir(frm);
    }

private slots:
    // DM1 is set before anything reads the global data module, and the clock is fixed so record
    // times and years are predictable.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        m_mesajlar = std::make_unique<testing::MessageRecorder>();
        sys::Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
    }
    // Teardown runs in reverse of init: the global pointer is cleared before the data module is
    // destroyed, and the data module goes before the temporary database it uses.
    void cleanup() {
        ui::setModalHook({});
        m_mesajlar.reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        sys::Clock::setFixed({});
    }

    // Buttons are index 0 (customs database), WS1 to WS4 at 1 to 4, and 5, which only the local
    // rows enable. For example, with STANDARTVERIKAYNAK 2 but only services 1 and 3 active,
    // buttons 0, 1, 3 and 5 are enabled, the selection falls back to 0, and WS2 is captioned
    // without a name.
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
        // A preferred source of 7 names no button, so nothing is selected and only the two local
        // sources are enabled.
        QTest::newRow("7 selects nothing") << true << 7 << QList<int>{} << -1 << yalnizYerel << "WS2";
        QTest::newRow("0 the customs database")
            << true << 0 << QList<int>{1, 2, 3, 4} << 0 << QList<bool>(6, true) << "WS2 - Servis 2";
        // With the settings row deleted no service is active; the preferred source 3 is not used
        // and the selection is the customs database.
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
        // The dialog must not leave the settings dataset open after reading it.
        QVERIFY(!m_dm->AQANT_Sabitler.active());
    }

    // A service name as long as the settings hold it is shown whole.
    void aLongServiceNameIsShownWhole() {
        // The name is stored with Turkish capitals so the caption's width is measured with them.
        c().execute(QStringLiteral("UPDATE ANT_SABITLER SET EXTSERVIS3AKTIF = 1, EXTSERVIS3ADI = :A"),
                    {QStringLiteral("GÜMRÜK MÜŞAVİRLİĞİ MERKEZ OFİSİ")});
        yeniIslem(QStringLiteral("T1"));
        QString baslik;
        int genislik = 0;
        int gereken = 0;
        ac(QStringLiteral("T1"), true, [&](TfrmVeriGetir& frm) {
            const QRadioButton* ws3 = frm.rgKaynak->button(TfrmVeriGetir::WS3);
            baslik = ws3->text();
            genislik = ws3->width();
            gereken = ws3->sizeHint().width();
        });
        QCOMPARE(baslik, QStringLiteral("WS3 - GÜMRÜK MÜŞAVİRLİĞİ MERKEZ OFİSİ"));
        // A width at least the size hint means the caption is not clipped.
        QVERIFY2(genislik >= gereken, qPrintable(QStringLiteral("%1 < %2").arg(genislik).arg(gereken)));
    }

    // With nothing selected (or the XML file) the dialog asks, fetches nothing and closes.
    void withoutASourceNothingIsFetched_data() {
        // -1 leaves the preselection from ayarlar(7, {}), which is nothing; the other row clicks
        // the XML file button.
        QTest::addColumn<int>("secim");
        QTest::newRow("none") << -1;
        QTest::newRow("XML file") << int(TfrmVeriGetir::XmlDosyasi);
    }
    void withoutASourceNothingIsFetched() {
        QFETCH(int, secim);
        // The number exists locally, so nothing being written is due to the source choice and not
        // to a missing declaration.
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
        // Still true: the new operation was not stored.
        QVERIFY(yeni);
        QVERIFY(!g.acikKaldi);
        QCOMPARE(m_mesajlar->texts(), QStringList{QStringLiteral("Beyanname bilgileri getirilsin mi?")});
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
    }

    // The checks before the question: each shows its message and keeps the dialog open.
    void refusedBeforeTheQuestion_data() {
        // The number is typed into the dialog's field, so the checks see what the user typed and
        // not what the editor held.
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<bool>("kalemVar");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("odakNumarada");
        // Blanks only count as empty, whereas blanks around a real number are kept (see
        // blanksAroundTheNumberAreKeptAndAMissingNumberIsTold).
        QTest::newRow("blank number") << "   " << false << "HATA: Tescil No alanı boş olamaz!" << true;
        QTest::newRow("operation with items")
            << "T1" << true
            << "HATA: Bu antrepo işlem kaydında hareket bilgileri mevcuttur! Yeni bir beyanname işlenemez."
            << false;
        // "eski" is typed in lower case, but the message shows ESKI because the field upper-cases
        // keys; 4711 is the count report number inserted below.
        QTest::newRow("number of another operation")
            << "eski" << false
            << "HATA: Kaydedilmek istenen antrepo işleme ait ESKI tescil nolu beyanname daha önceden 4711 "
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
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("ESKI")});
        c().execute(
            QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO, SAYIMTUTANAKNUMARASI) "
                           "VALUES (2024, 3, 'ESKI', 4711)"));
        // An empty number in the editor, so the dialog's field starts blank and the driver's keys
        // are all it holds.
        yeniIslem(QString());
        if (kalemVar) {
            // items typed in by hand are shown in the editor's list
            c().execute(
                QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO) VALUES (1, 1)"));
            // The items check reads the editor's open item list, so the list is opened on the id
            // the rows were inserted under.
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
        // The single row is the ESKI operation; the refused new operation was never posted.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
    }

    void cancelledQuestionKeepsTheDialogOpen() {
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1")});
        yeniIslem(QStringLiteral("T1"));
        // Answering no to the question must leave the dialog open and write nothing.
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
        // One declaration dated 20 December 2024 with two items, one summary declaration and one
        // guarantee.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"),
                                 .tescilTarihi = QDateTime(QDate(2024, 12, 20), QTime(11, 0)),
                                 .kalemSiraNolari = {1, 2},
                                 .ozetBeyanSayisi = 1,
                                 .teminatSayisi = 1});
        // Another workstation's 2025/1 makes the fetch number the new operation 2025/2, the next
        // free number in its own year.
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2025, 1, 'X')"));
        // The highest 2024 number is 9, so moving the operation to 2024 later gives it 10.
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 9, 'Y')"));
        db::Dataset& ds = yeniIslem(QStringLiteral("T1"));
        Gorunen g;
        // False because the operation is stored now; the dataset was reopened on it in Edit state.
        QVERIFY(!ac(QStringLiteral("T1"), true, getir, &g));
        QVERIFY(!g.acikKaldi);
        QCOMPARE(m_mesajlar->texts(), QStringList{QStringLiteral("Beyanname bilgileri getirilsin mi?")});
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
        // TESCILTARIHI comes from the declaration, while KULLANICI 2 and ACIKLAMA are the user's
        // values from yeniIslem and must survive the fetch.
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT DOSYAYIL, DOSYASIRA, TESCILTARIHI, KULLANICI, ACIKLAMA "
                                              "FROM ANT_BEYANNAME WHERE TESCILNO = 'T1'")),
                 QVariantList{"2025|2|2024-12-20 11:00:00|2|ELLE YAZILAN"});
        const int id = ds.value(QStringLiteral("ANTBEYANNAMEID")).toInt();
        // Both editor lists are reparameterised to the new operation's id and show its two items
        // and one guarantee.
        QCOMPARE(m_dm->AQANT_Hareket.param(QStringLiteral("ANTBEYANNAMEID")).toInt(), id);
        QCOMPARE(m_dm->AQANT_Hareket.recordCount(), 2);
        QCOMPARE(m_dm->AQANT_Teminat.param(QStringLiteral("ANTBEYANNAMEID")).toInt(), id);
        QCOMPARE(m_dm->AQANT_Teminat.recordCount(), 1);
        QVERIFY(!c().inTransaction());

        // DosyaYiliniDuzelt returns the year it moved to, and the number is renumbered in that
        // year: 2024/9 exists, so 2024/10.
        QCOMPARE(operations::DosyaYiliniDuzelt(*m_dm), 2024); // the editor's follow-up
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT DOSYAYIL, DOSYASIRA FROM ANT_BEYANNAME WHERE TESCILNO = 'T1'")),
                 QVariantList{"2024|10"});
    }

    // Only a never-saved operation is checked for a duplicate: a stored one may fetch a
    // number that another operation carries, as long as it has no items.
    void aStoredOperationMayFetchAUsedNumber() {
        // The stored operation "BOŞ" fetches T1 although the operation 2024/3 already carries T1;
        // that one has no items of its own.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"), .kalemSiraNolari = {1}});
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 3, 'T1')"));
        db::Dataset& ds = kayitliIslem(QStringLiteral("BOŞ"));
        QVERIFY(!ac(QStringLiteral("T1"), false, getir));
        QCOMPARE(m_mesajlar->texts(), QStringList{QStringLiteral("Beyanname bilgileri getirilsin mi?")});
        // Both rows carry T1 afterwards; the older one has no ACIKLAMA, the fetched one keeps
        // "KAYITLI".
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
        // The number is passed with blanks, so neither the local file T1 nor the operation T1
        // matches it.
        db::Dataset& ds = yeniIslem(QStringLiteral(" T1 "));
        Gorunen g;
        QVERIFY(ac(QStringLiteral(" T1 "), true, getir, &g));
        QVERIFY(!g.acikKaldi);
        QCOMPARE(m_mesajlar->texts(), (QStringList{QStringLiteral("Beyanname bilgileri getirilsin mi?"),
                                                   QStringLiteral("HATA:  T1 ") + kBulunamadi}));
        // The only row is the pre-existing 2024/3 operation.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        // The provisional number is untouched because nothing was stored.
        QCOMPARE(ds.value(QStringLiteral("DOSYASIRA")).toInt(), 1);
    }

    void aMissingNumberLeavesAStoredOperationAsItWas() {
        kayitliIslem(QStringLiteral("YOK"));
        // False because the operation was stored before; its row keeps its number and description.
        QVERIFY(!ac(QStringLiteral("YOK"), false, getir));
        QCOMPARE(m_mesajlar->texts().last(), QStringLiteral("HATA: YOK") + kBulunamadi);
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO, ACIKLAMA FROM ANT_BEYANNAME")),
                 QVariantList{"YOK|KAYITLI"});
    }

    // A fault while the declaration is written (the second item refused, or the commit)
    // takes back everything, says why, and leaves the operation's row with what the user had
    // and the editor's item and guarantee lists as they were.
    void aFaultInTheMiddleWritesNothing_data() {
        QTest::addColumn<bool>("yeni");
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("ariza"); // "kalem": the second item; "onay": the commit
        QTest::addColumn<QString>("neden"); // the database's reason, shown in the message
        // The trigger's own text, which the error message must carry as its reason.
        const QString kalem2 = QStringLiteral("kalem 2 yazılamadı");
        const QString fk = QStringLiteral("FOREIGN KEY constraint failed");
        QTest::newRow("new operation") << true << false << "kalem" << kalem2;
        QTest::newRow("stored operation") << false << false << "kalem" << kalem2;
        QTest::newRow("web, new operation") << true << true << "kalem" << kalem2;
        QTest::newRow("web, stored operation") << false << true << "kalem" << kalem2;
        QTest::newRow("web, new operation, at the commit") << true << true << "onay" << fk;
        QTest::newRow("stored operation, at the commit") << false << false << "onay" << fk;
    }
    void aFaultInTheMiddleWritesNothing() {
        QFETCH(bool, yeni);
        QFETCH(bool, web);
        QFETCH(QString, ariza);
        QFETCH(QString, neden);
        std::optional<testing::WebServisi> servis;
        if (web) {
            servis.emplace();
            testing::gumrukBeyannamesiEkle(servis->gumruk(), QStringLiteral("T1"), 3, 2, 1);
            webKaynagi(servis->adres());
        } else {
            testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"),
                                     .kalemSiraNolari = {1, 2, 3},
                                     .ozetBeyanSayisi = 2,
                                     .teminatSayisi = 1});
        }
        // RAISE(ABORT) fails the insert of item 2 after item 1 was written, so only a rollback can
        // remove item 1.
        if (ariza == u"kalem") {
            c().execute(
                QStringLiteral("CREATE TRIGGER ariza BEFORE INSERT ON ANT_HAREKET WHEN NEW.KALEMSIRANO = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'kalem 2 yazılamadı'); END"));
        } else {
            // a deferred constraint: only the commit finds it broken, after every row is written
            c().execute(QStringLiteral("CREATE TABLE ariza_ana (id INTEGER PRIMARY KEY)"));
            // The reference is checked at commit because it is deferred: every row is written,
            // then the commit fails with the foreign key message.
            c().execute(QStringLiteral("CREATE TABLE ariza_cocuk (ana INTEGER REFERENCES ariza_ana (id) "
                                       "DEFERRABLE INITIALLY DEFERRED)"));
            // Each guarantee insert adds a child row whose parent 1 never exists, breaking the
            // deferred reference.
            c().execute(QStringLiteral("CREATE TRIGGER ariza AFTER INSERT ON ANT_TEMINAT "
                                       "BEGIN INSERT INTO ariza_cocuk VALUES (1); END"));
        }
        // Web rows choose WS1 in the dialog; the others fetch from the preselected customs
        // database.
        const auto surucu = web ? webdenGetir : getir;
        db::Dataset& ds = yeni ? yeniIslem(QStringLiteral("T1")) : kayitliIslem(QStringLiteral("T1"));
        // 0 for a new operation and 1 for a stored one; the count must be the same after the
        // fault.
        const int oncekiSayi = say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME"));
        const bool hareketAcik = m_dm->AQANT_Hareket.active();
        const bool teminatAcik = m_dm->AQANT_Teminat.active();
        Gorunen g;
        // A new operation stays unsaved and a stored one stays stored.
        QCOMPARE(ac(QStringLiteral("T1"), yeni, surucu, &g), yeni);
        QVERIFY(!g.acikKaldi);
        // The question and then the fault message, which ends with ")" after the database's
        // reason.
        QCOMPARE(m_mesajlar->texts().size(), 2);
        QVERIFY2(
            m_mesajlar->texts().last().startsWith(QStringLiteral("HATA: Beyanname getirilemedi! (") + neden),
            qPrintable(m_mesajlar->texts().last()));
        QVERIFY(m_mesajlar->texts().last().endsWith(u')'));
        QVERIFY(!c().inTransaction());
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), oncekiSayi);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")), 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT")), 0);
        // No header field of the declaration may remain on any row after the rollback.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE REJIMKODU IS NOT NULL")),
                 0);
        QCOMPARE(ds.state(), yeni ? db::Dataset::State::Insert : db::Dataset::State::Edit);
        QVERIFY(ds.value(QStringLiteral("REJIMKODU")).isNull());
        QCOMPARE(ds.value(QStringLiteral("ACIKLAMA")).toString(),
                 yeni ? QStringLiteral("ELLE YAZILAN") : QStringLiteral("KAYITLI"));
        // The provisional number is restored, not the one given while storing.
        if (yeni) QCOMPARE(ds.value(QStringLiteral("DOSYASIRA")).toInt(), 1);
        // the editor decides on its item commands by these
        QCOMPARE(m_dm->AQANT_Hareket.active(), hareketAcik);
        QCOMPARE(m_dm->AQANT_Teminat.active(), teminatAcik);
        if (hareketAcik) QCOMPARE(m_dm->AQANT_Hareket.recordCount(), 0);
        if (teminatAcik) QCOMPARE(m_dm->AQANT_Teminat.recordCount(), 0);

        // once the fault is gone the same operation takes the declaration
        c().execute(QStringLiteral("DROP TRIGGER ariza"));
        QVERIFY(!ac(QStringLiteral("T1"), yeni, surucu));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 3);
        // Three items with two summary declarations each give 6 rows, from either source.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")), 6);
        // A new operation now exists as the only row; a stored one still counts as before.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), yeni ? 1 : oncekiSayi);
        QCOMPARE(m_dm->AQANT_Hareket.recordCount(), 3);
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
        // The failure comes from the call itself, before any writing, so the write-fault message
        // must not appear.
        QVERIFY(!m_mesajlar->texts().last().startsWith(QStringLiteral("HATA: Beyanname getirilemedi")));
        // WSUrl takes the service's address from the settings even though the call failed.
        QCOMPARE(m_dm->WSUrl, QStringLiteral("http://127.0.0.1:9/ws1"));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
    }

    // The web path through the dialog: the user chooses the service; the declaration's
    // header, its items with their openings, the summary declarations under every item and
    // its guarantees are stored in one go, and the editor's lists show them.
    void webFetchWritesTheDeclaration_data() {
        QTest::addColumn<int>("kalem");
        QTest::addColumn<int>("ozet");
        QTest::addColumn<int>("teminat");
        // 2.9 packages are stored as 2: the fraction is dropped, not rounded.
        QTest::addColumn<double>("kapAdedi");  // packages of each item in the answer
        QTest::addColumn<int>("kap");          // as stored
        QTest::addColumn<bool>("yeni");        // a new operation; else a stored one with a guarantee
        QTest::addColumn<QString>("yazilan");  // the number in the editor's field
        QTest::addColumn<QString>("adresEki"); // after the service's base address in the settings
        const QString n = kWebTescil;
        QTest::newRow("three items, two summary declarations")
            << 3 << 2 << 2 << 3.0 << 3 << true << n << QString();
        QTest::newRow("no items") << 0 << 2 << 1 << 3.0 << 3 << true << n << QString();
        QTest::newRow("2.9 packages") << 1 << 0 << 0 << 2.9 << 2 << true << n << QString();
        QTest::newRow("stored operation keeps its guarantee")
            << 1 << 1 << 2 << 3.0 << 3 << false << n << QString();
        QTest::newRow("blanks around the number")
            << 1 << 1 << 1 << 3.0 << 3 << true << QStringLiteral("  %1 ").arg(n) << QString();
        // The base address ends in "/", yet the request path is still "/soap/ITarvoWS", so the
        // joining does not double the slash; WSUrl keeps the address as set.
        QTest::newRow("base address ending in /") << 1 << 0 << 0 << 3.0 << 3 << true << n << "/";
    }
    void webFetchWritesTheDeclaration() {
        QFETCH(int, kalem);
        QFETCH(int, ozet);
        QFETCH(int, teminat);
        QFETCH(double, kapAdedi);
        QFETCH(int, kap);
        QFETCH(bool, yeni);
        QFETCH(QString, yazilan);
        QFETCH(QString, adresEki);
        testing::WebServisi servis;
        testing::gumrukBeyannamesiEkle(servis.gumruk(), kWebTescil, kalem, ozet, teminat, kapAdedi);
        webKaynagi(servis.adres() + adresEki);
        db::Dataset& ds = yeni ? yeniIslem(yazilan) : kayitliIslem(yazilan);
        // A header field the user filled in by hand must survive the declaration's header.
        ds.setValue(QStringLiteral("TASIYICIFIRMA"), QStringLiteral("ELLE TAŞIYICI"));
        QVariantList teminatlar;
        if (!yeni) {
            // A stored operation's guarantee stays and the fetched ones follow it; the list is
            // reopened so the editor shows it, and the expected rows start with "ESKİ|50".
            c().execute(
                QStringLiteral("INSERT INTO ANT_TEMINAT (ANTBEYANNAMEID, TEMINATTURUKODU, TEMINATTUTARI) "
                               "VALUES (:I, 'ESKİ', 50)"),
                {ds.value(QStringLiteral("ANTBEYANNAMEID"))});
            m_dm->AQANT_Teminat.close();
            m_dm->AQANT_Teminat.open();
            teminatlar << QStringLiteral("ESKİ|50");
        }
        // left open by an item editor, say
        for (db::Dataset* d : {&m_dm->AQANT_Acma, &m_dm->AQANT_OzetBeyan}) {
            // Parameter 0 matches no item; the lists only need to be active so the test can see
            // whether the fetch closes them.
            d->setParam(QStringLiteral("ANTHAREKETID"), 0);
            d->open();
        }
        std::optional<Qt::CursorShape> imlec; // while the service has the request
        // The cursor is read while the service handles the request; ArrowCursor stands for no
        // override, so only a set wait cursor matches.
        connect(&servis.sunucu(), &tarvows::Sunucu::istekGeldi, this, [&] {
            imlec =
                QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        });

        Gorunen g;
        QVERIFY(!ac(yazilan, yeni, webdenGetir, &g));
        QCOMPARE(m_mesajlar->texts(), QStringList{kSoru});
        QVERIFY(!g.acikKaldi);
        QCOMPARE(imlec, std::optional(Qt::WaitCursor));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(m_dm->WSUrl, servis.adres() + adresEki);
        QCOMPARE(servis.istekler().size(), 1);
        const tarvows::Istek& istek = servis.istekler().first();
        QCOMPARE(istek.yol, QByteArray("/soap/ITarvoWS"));
        // The request carries the number without the blanks typed around it, unlike the local
        // path, which searches as typed.
        QVERIFY2(
            QString::fromUtf8(istek.govde)
                .contains(QRegularExpression(QStringLiteral("<TescilNo[^>]*>%1</TescilNo>").arg(kWebTescil))),
            istek.govde.constData());

        QVERIFY(!c().inTransaction());
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
        const QVariant id = ds.value(QStringLiteral("ANTBEYANNAMEID"));
        // A new operation gets 2025/1 because no other operation holds 2025; a stored one keeps
        // 2025/1. TESCILNO is the answer's number even when it was typed with blanks.
        QCOMPARE(
            satirlar(c(), QStringLiteral("SELECT DOSYAYIL, DOSYASIRA, TESCILNO, TESCILTARIHI, GUMRUKKODU, "
                                         "ANTREPOKODU, KAPADEDI, BEYANTURU, REJIMKODU, FIRMA, "
                                         "CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTKG, NETKG, "
                                         "TASIYICIFIRMA, ACIKLAMA FROM ANT_BEYANNAME")),
            QVariantList{
                QStringLiteral("2025|1|%1|2025-03-14 00:00:00|330100|C3301001|12|AN|7100|"
                               "Alıcı Tekstil A.Ş.|3|34 ABC 123|1500.25|1400.5|ELLE TAŞIYICI|%2")
                    .arg(kWebTescil, yeni ? QStringLiteral("ELLE YAZILAN") : QStringLiteral("KAYITLI"))});
        QVariantList kalemler, acmalar, ozetler;
        for (int i = 1; i <= kalem; ++i) {
            // The expected item text for i = 2 and kap = 3 is "2|847130000002|Dizüstü bilgisayar
            // 2|CT|3|MARKA 2|KONT 2|201|180.5|20|C62".
            kalemler << QStringLiteral(
                            "%1|84713000000%1|Dizüstü bilgisayar %1|CT|%2|MARKA %1|KONT %1|%3|%4|%5|C62")
                            .arg(i)
                            .arg(kap)
                            .arg(sayi(100.5 * i), sayi(90.25 * i), sayi(10.0 * i));
            // One opening per item; for i = 1 this is "1|24330100AN000001|1|5|açma 1".
            acmalar << QStringLiteral("%1|24330100AN00000%1|%1|%2|açma %1").arg(i).arg(sayi(5.0 * i));
            for (int j = 1; j <= ozet; ++j)
                ozetler << QStringLiteral("%1|25330100OB00000%2|2025-03-0%2 00:00:00").arg(i).arg(j);
        }
        for (int j = 1; j <= teminat; ++j)
            teminatlar << QStringLiteral("%1|%2").arg(j % 2 ? QStringLiteral("NK") : QStringLiteral("BM"),
                                                      sayi(1000.0 * j));
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, KAPADEDI, MARKA, "
                                   "KONTEYNERNO, BRUTKG, NETKG, MIKTAR31, OLCUBIRIMI31 FROM ANT_HAREKET "
                                   "ORDER BY ANTHAREKETID")),
                 kalemler);
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT h.KALEMSIRANO, a.ACILACAKBEYANNAMENUMARASI, "
                                   "a.ACILACAKKALEMSIRANO, a.ACMAMIKTARI, a.BILGININTANIMI FROM ANT_ACMA a "
                                   "JOIN ANT_HAREKET h ON h.ANTHAREKETID = a.ANTHAREKETID "
                                   "ORDER BY a.ANTACMAID")),
                 acmalar);
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT h.KALEMSIRANO, o.OZETBEYANNO, o.OZETBEYANTARIHI FROM "
                                              "ANT_OZETBEYAN o JOIN ANT_HAREKET h ON h.ANTHAREKETID = "
                                              "o.ANTHAREKETID ORDER BY o.ANTOZETBEYANID")),
                 ozetler);
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TEMINATTURUKODU, TEMINATTUTARI FROM ANT_TEMINAT "
                                              "ORDER BY ANTTEMINATID")),
                 teminatlar);

        // the editor's lists: items and guarantees of the operation; the item editor's closed
        for (db::Dataset* d : {&m_dm->AQANT_Hareket, &m_dm->AQANT_Teminat}) {
            QVERIFY(d->active());
            QCOMPARE(d->param(QStringLiteral("ANTBEYANNAMEID")).toInt(), id.toInt());
        }
        QCOMPARE(m_dm->AQANT_Hareket.recordCount(), kalem);
        QCOMPARE(m_dm->AQANT_Teminat.recordCount(), teminatlar.size());
        // The opening and summary lists the test opened are still active only when the answer had
        // no items.
        QCOMPARE(m_dm->AQANT_Acma.active(), kalem == 0);
        QCOMPARE(m_dm->AQANT_OzetBeyan.active(), kalem == 0);
    }

    // A web fetch that brings no declaration to store says why, writes nothing and closes;
    // the operation stays a new one with what the user had typed.
    void webFailureWritesNothing_data() {
        QTest::addColumn<QString>("durum");
        // %1 is replaced by the address actually used, which for the closed-port row is the
        // substituted one.
        QTest::addColumn<QString>("mesaj"); // %1: the base address in the settings
        QTest::addColumn<bool>("basi");     // the message begins so; the rest is the system's text
        QTest::newRow("code 01") << "yok"
                                 << "01 - " + kWebTescil + " tescil numaralı beyanname bulunamadı." << false;
        QTest::newRow("code 02") << "sifre"
                                 << "02 - Kullanıcı adı ya da şifre hatalı." << false;
        QTest::newRow("nothing listens") << "kapali"
                                         << "HATA: Web servisine bağlanılamadı (%1/soap/ITarvoWS): " << true;
        QTest::newRow("SOAP fault") << "fault"
                                    << "HATA: Servis bakımda: yarın gelin." << false;
        QTest::newRow("empty address")
            << "bos"
            << "HATA: Web servisinin adresi geçersiz, bir HTTP ya da HTTPS adresi olmalı: \"/soap/ITarvoWS\""
            << false;
        QTest::newRow("never answers")
            << "sessiz"
            << "HATA: Web servisi 300 milisaniye içinde yanıt vermedi (%1/soap/ITarvoWS)." << false;
        // an answer that is not for the number asked is not taken over
        QTest::newRow("answer without a number")
            << "numarasiz"
            << "HATA: Web servisinin yanıtında tescil numarası yok; beyanname alınmadı." << false;
        QTest::newRow("answer for another declaration")
            << "baska"
            << "HATA: Web servisi istenen " + kWebTescil +
                   " yerine 25330100AN000999 tescil numaralı beyannameyi gönderdi; beyanname alınmadı."
            << false;
        // blanks around the typed number hide the stored operation from the dialog's check; the
        // answer's number is the one stored, and it is checked under the lock
        QTest::newRow("number of another operation")
            << "kayitli"
            << "HATA: Kaydedilmek istenen antrepo işleme ait " + kWebTescil +
                   " tescil nolu beyanname daha önceden 4711 sayım tutanak numarası ile kaydedilmiştir! "
                   "Yeniden kayıt yapılamaz."
            << false;
    }
    void webFailureWritesNothing() {
        QFETCH(QString, durum);
        QFETCH(QString, mesaj);
        QFETCH(bool, basi);
        // Defaults of the local service, changed per row. sessiz makes it never answer, and
        // sabitYanit sends a fixed body whatever was asked.
        tarvows::Ayarlar ayar = testing::WebServisi::varsayilan();
        ayar.sessiz = durum == u"sessiz";
        if (durum == u"fault")
            ayar.sabitYanit = soap::writeFault(QStringLiteral("SOAP-ENV:Server"),
                                               QStringLiteral("Servis bakımda: yarın gelin."));
        if (durum == u"numarasiz") ayar.sabitYanit = testing::beyannameYaniti(QVariant());
        if (durum == u"baska") ayar.sabitYanit = testing::beyannameYaniti(QStringLiteral("25330100AN000999"));
        testing::WebServisi servis(ayar);
        // Without the declaration the service answers with its code 01.
        if (durum != u"yok") testing::gumrukBeyannamesiEkle(servis.gumruk(), kWebTescil, 2, 1, 1);
        QString adres = servis.adres();
        if (durum == u"kapali") adres = QStringLiteral("http://127.0.0.1:%1").arg(kapaliPort());
        // An empty address: the message quotes only "/soap/ITarvoWS", so the path is appended
        // before the address is validated.
        if (durum == u"bos") adres.clear();
        webKaynagi(adres, durum == u"sifre" ? QStringLiteral("yanlis") : QStringLiteral("p"));
        const int zamanAsimi = soap::Client::defaultTimeoutMs();
        // The guard restores the client's timeout even when a check returns early, so later tests
        // do not inherit 300 ms.
        const auto geriAl = qScopeGuard([&] { soap::Client::setDefaultTimeoutMs(zamanAsimi); });
        if (durum == u"sessiz") soap::Client::setDefaultTimeoutMs(300);
        // A stored operation with the service's number and count report 4711. Typed with blanks,
        // the number passes the dialog's local check, and only the check made on the answer's
        // number finds it.
        if (durum == u"kayitli")
            c().execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO, "
                                       "SAYIMTUTANAKNUMARASI) VALUES (2025, 1, :T, 4711)"),
                        {kWebTescil});
        const QString yazilan = durum == u"kayitli" ? QStringLiteral(" %1 ").arg(kWebTescil) : kWebTescil;
        db::Dataset& ds = yeniIslem(yazilan);
        const int oncekiSayi = say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME"));

        Gorunen g;
        QVERIFY(ac(yazilan, true, webdenGetir, &g));
        QVERIFY(!g.acikKaldi);
        // QString::replace is used rather than arg so only the %1 placeholder is touched.
        const QString beklenen = QString(mesaj).replace(QStringLiteral("%1"), adres);
        QCOMPARE(m_mesajlar->texts().size(), 2);
        QCOMPARE(m_mesajlar->texts().first(), kSoru);
        if (basi)
            QVERIFY2(m_mesajlar->texts().last().startsWith(beklenen), qPrintable(m_mesajlar->texts().last()));
        else
            QCOMPARE(m_mesajlar->texts().last(), beklenen);
        QCOMPARE(m_dm->WSUrl, adres);
        // When nothing listens or the address is empty, no request reaches the service.
        QCOMPARE(servis.istekler().size(), durum == u"kapali" || durum == u"bos" ? 0 : 1);
        QVERIFY(!QApplication::overrideCursor());

        QVERIFY(!c().inTransaction());
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), oncekiSayi);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT")), 0);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        // The number stays exactly as typed, blanks included.
        QCOMPARE(ds.value(QStringLiteral("TESCILNO")).toString(), yazilan);
        QCOMPARE(ds.value(QStringLiteral("ACIKLAMA")).toString(), QStringLiteral("ELLE YAZILAN"));
        QVERIFY(ds.value(QStringLiteral("REJIMKODU")).isNull());
        QCOMPARE(ds.value(QStringLiteral("DOSYASIRA")).toInt(), 1);
    }

    // A consignee's name longer than the 60 characters of older registers arrives whole, from
    // the customs database and from a web answer alike.
    void longConsigneeArrivesWhole_data() {
        QTest::addColumn<bool>("web");
        QTest::newRow("customs database") << false;
        QTest::newRow("web") << true;
    }
    void longConsigneeArrivesWhole() {
        QFETCH(bool, web);
        // 81 characters, more than the 60 the comment above mentions, so any truncation would
        // show.
        const QString alici =
            QStringLiteral("AKDENİZ ULUSLARARASI GIDA TARIM HAYVANCILIK SANAYİ VE DIŞ TİCARET ANONİM ŞİRKETİ.");
        QCOMPARE(alici.size(), 81);
        std::optional<testing::WebServisi> servis;
        if (web) {
            servis.emplace();
            testing::gumrukBeyannamesiEkle(servis->gumruk(), QStringLiteral("T1"), 2, 1, 1);
            // Every address row of the service's database gets the long name, so the consignee has
            // it whatever row it links.
            servis->gumruk().execute(QStringLiteral("UPDATE ADRES SET ADI = :A"), {alici});
            webKaynagi(servis->adres());
        } else {
            // The consignee's address row is created with the long name and linked to the
            // declaration.
            testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"), .aliciAdresId = testing::adresEkle(c(), alici)});
        }
        yeniIslem(QStringLiteral("T1"));
        QVERIFY(!ac(QStringLiteral("T1"), true, web ? webdenGetir : getir));
        // Only the question was shown, so the long name raised no error.
        QCOMPARE(m_mesajlar->texts().size(), 1); // the question only
        QCOMPARE(testing::scalar(c(), QStringLiteral("SELECT FIRMA FROM ANT_BEYANNAME")).toString(), alici);
    }

    // A weight or amount too large for numeric(18,2), from the customs database or from a web
    // answer, refuses the whole declaration with a message naming the column; nothing is
    // written, no infinity reaches the register.
    void numbersOutOfRangeWriteNothing_data() {
        // numeric(18,2) leaves 16 integer digits. 1e20 and 10^16 (17 digits) are too large; 9e999
        // exceeds a double's range.
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("kaynak"); // the source statement that puts the value in
        QTest::addColumn<QString>("kolon");  // named in the message
        QTest::newRow("customs database, header 1e20")
            << false << "UPDATE DOSYALAR SET BRUTAGIRLIK = 1e20" << "BRUTKG";
        QTest::newRow("customs database, item infinite")
            << false << "UPDATE KALEMLER SET NETAGIRLIK = 9e999 WHERE KALEMSIRANO = 2" << "NETKG";
        QTest::newRow("customs database, guarantee 10^16")
            << false << "UPDATE TEMINAT SET TOPLAMTEMINATTUTARI = 10000000000000000" << "TEMINATTUTARI";
        QTest::newRow("web, header 1e308") << true << "UPDATE DOSYALAR SET BRUTAGIRLIK = 1e308" << "BRUTKG";
        QTest::newRow("web, item twenty nines")
            << true << "UPDATE KALEMLER SET MIKTAR31 = 99999999999999999999 WHERE KALEMSIRANO = 2" << "MIKTAR31";
    }
    void numbersOutOfRangeWriteNothing() {
        QFETCH(bool, web);
        QFETCH(QString, kaynak);
        QFETCH(QString, kolon);
        std::optional<testing::WebServisi> servis;
        db::Connection* gumruk = &c();
        if (web) {
            servis.emplace();
            gumruk = &servis->gumruk();
            testing::gumrukBeyannamesiEkle(*gumruk, QStringLiteral("T1"), 3, 1, 1);
            webKaynagi(servis->adres());
        } else {
            testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"),
                                     .kalemSiraNolari = {1, 2, 3},
                                     .ozetBeyanSayisi = 1,
                                     .teminatSayisi = 1});
        }
        // Corrupts one value in whichever database the chosen path reads.
        gumruk->execute(kaynak);
        db::Dataset& ds = yeniIslem(QStringLiteral("T1"));
        Gorunen g;
        QVERIFY(ac(QStringLiteral("T1"), true, web ? webdenGetir : getir, &g));
        QVERIFY(!g.acikKaldi);
        QCOMPARE(m_mesajlar->texts().size(), 2);
        const QString mesaj = m_mesajlar->texts().last();
        // The message names the offending column followed by a space, e.g. "(NETKG ".
        QVERIFY2(mesaj.startsWith(QStringLiteral("HATA: Beyanname getirilemedi! (") + kolon + u' '), qPrintable(mesaj));
        QVERIFY(!c().inTransaction());
        // Nothing of the declaration may be in any of the five operation tables.
        for (const char* t : {"ANT_BEYANNAME", "ANT_HAREKET", "ANT_ACMA", "ANT_OZETBEYAN", "ANT_TEMINAT"})
            QVERIFY2(say(c(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))) == 0, t);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        QVERIFY(ds.value(QStringLiteral("BRUTKG")).isNull());

        // the same declaration within range arrives
        gumruk->execute(QStringLiteral("UPDATE DOSYALAR SET BRUTAGIRLIK = 9999999999999998"));
        // Clears both item corruptions at once, whichever row set them.
        gumruk->execute(QStringLiteral("UPDATE KALEMLER SET NETAGIRLIK = 1, MIKTAR31 = 1"));
        // The negative bound must arrive too, so the check is on magnitude.
        gumruk->execute(QStringLiteral("UPDATE TEMINAT SET TOPLAMTEMINATTUTARI = -9999999999999998"));
        QVERIFY(!ac(QStringLiteral("T1"), true, web ? webdenGetir : getir));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 3);
        QCOMPARE(testing::scalar(c(), QStringLiteral("SELECT BRUTKG FROM ANT_BEYANNAME")).toDouble(), 9999999999999998.0);
        QCOMPARE(testing::scalar(c(), QStringLiteral("SELECT TEMINATTUTARI FROM ANT_TEMINAT")).toDouble(),
                 -9999999999999998.0);
    }

    // Every key typed into the number is upper-cased as a code's: a registration number holds
    // A to Z and digits, so the "i" of a Turkish keyboard is "I" there.
    void theNumberIsUpperCasedAsTyped() {
        // The local declaration's number uses a plain capital I, so the fetch finds it only if "i"
        // was upper-cased to "I" and not to a dotted capital.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("24IM1")});
        yeniIslem(QString());
        QVERIFY(!ac(QString(), true, [](TfrmVeriGetir& frm) {
            QTest::keyClicks(frm.EditTescilNo, QStringLiteral("24im1"));
            // Upper-casing happens key by key in the field, before Getir is pressed.
            QCOMPARE(frm.EditTescilNo->text(), QStringLiteral("24IM1"));
            getir(frm);
        }));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME")), QVariantList{"24IM1"});
    }

    // On the demo database a declaration not taken over yet arrives whole.
    // TARVO_SCREENSHOT_DIR=folder keeps a picture of the dialog.
    void demoDatabase() {
        // Uses its own database built by the fixture for 2 January 2025; DM1 points to it for the
        // test and back at the end.
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("demo.db"));
        fixture::createDemoDatabase(yol, QDate(2025, 1, 2));
        TDM1 demo;
        demo.TarvoDB.openSqliteFile(yol);
        DM1 = &demo;
        // Picks the newest declaration with a regime code starting with 71 and a non-empty number
        // that no operation has taken yet.
        const QString tescilNo =
            testing::scalar(demo.TarvoDB,
                            QStringLiteral("SELECT d.TESCILNO FROM DOSYALAR d WHERE d.REJIMKODU "
                                           "LIKE '71%' AND d.TESCILNO <> '' AND NOT EXISTS "
                                           "(SELECT 1 FROM ANT_BEYANNAME b WHERE b.TESCILNO = "
                                           "d.TESCILNO) ORDER BY d.TESCILTARIHI DESC"))
                .toString();
        QVERIFY(!tescilNo.isEmpty());
        // The number of items the editor's list must show after the fetch.
        const int kalemler =
            testing::scalar(
                demo.TarvoDB,
                QStringLiteral("SELECT COUNT(*) FROM KALEMLER k JOIN DOSYALAR d ON d.DOSYAID = k.DOSYAID "
                               "WHERE d.TESCILNO = :T"),
                {tescilNo})
                .toInt();
        // Two named active services, so the dialog and any screenshot show their captions.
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
        // This hook neither rejects nor records: Getir is expected to store the declaration and
        // close the dialog itself.
        ui::setModalHook([&](QDialog& d) {
            auto& frm = dynamic_cast<TfrmVeriGetir&>(d);
            frm.show();
            if (!klasor.isEmpty()) {
                // Pending events are processed so the form is laid out and painted before it is
                // grabbed.
                QApplication::processEvents();
                frm.grab().save(QDir(klasor).filePath(QStringLiteral("veri-getir.png")));
            }
            getir(frm);
            return frm.result();
        });
        // False means the new operation was stored by the fetch.
        QVERIFY(!acquisition::VeriGetirAc(nullptr, demo, tescilNo, true));
        ui::setModalHook({});
        QCOMPARE(demo.AQANT_Hareket.recordCount(), kalemler);
        QCOMPARE(ds.value(QStringLiteral("TESCILNO")).toString(), tescilNo);
        DM1 = m_dm.get();
    }
};

TARVO_TEST_MAIN(VeriGetirTest)
#include "test_veri_getir.moc"
