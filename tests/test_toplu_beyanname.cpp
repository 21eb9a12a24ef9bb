/*
 * Tests the bulk import window TfrmTopluBeyannameGetir and its listing query TopluListeyiAc
 * against a fresh SQLite database for each test. The list is checked under its regime, warehouse,
 * firm-role and date filters, along with its computed columns, the window's query triggers, firm
 * lookup and export. The run is checked as it turns new declarations into ANT_BEYANNAME records.
 * init opens the database, points the global DM1 at the data module, fixes the clock and records
 * messages; cleanup undoes these in reverse order. Modal dialogs are answered through
 * ui::setModalHook, and the run's progress is watched through the beyannameIslendi signal.
 */
#include "support/BeyannameDosyasi.h"
#include "support/ExportReaders.h"
#include "support/TestSupport.h"

#include "acquisition/formTopluBeyannameGetir.h"
#include "common/Fonksiyonlar.h"
#include "fixture/DemoData.h"
#include "lookup/formSecim.h"
#include "platform/system/Clock.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using acquisition::FirmaRolu;
using acquisition::RejimSecimi;
using acquisition::TfrmTopluBeyannameGetir;
using acquisition::TopluFiltre;
using testing::satirlar;
using testing::say;

namespace {

// Always in 2024 and at 10:00 unless told otherwise; 2024 is a leap year, so zaman(2, 29, ...) is
// a valid date.
QDateTime zaman(int ay, int gun, int saat = 10, int dakika = 0, int saniye = 0, int ms = 0) {
    return QDateTime(QDate(2024, ay, gun), QTime(saat, dakika, saniye, ms));
}

// Looks the field index up once, then reads every record in dataset order as text, so whole
// columns compare as ordered string lists.
QStringList sutun(const db::Dataset& ds, const QString& alan) {
    QStringList out;
    const int i = ds.fieldIndex(alan);
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.valueAt(r, i).toString();
    return out;
}

// Tail of the confirmation question; the tests prefix it with "Toplam N", where N counts only the
// declarations still new.
const QString kSoru =
    QStringLiteral(" beyanname antrepo işlem kaydı olarak girişi yapılacaktır. Onaylıyor musunuz?");

// Builds the closing message with its parts joined by "\r"; for example, bitti(2, 1) reports 2
// processed and 1 not. Cancel and stop cases append a further "\r" line to it.
QString bitti(int islenen, int islenemeyen) {
    return QStringLiteral("BİLGİ: İşlem tamamlandı.\rToplam işlenen beyanname sayısı: %1\r"
                          "İşlenemeyen beyanname sayısı: %2")
        .arg(islenen)
        .arg(islenemeyen);
}

} // namespace

// The bulk import: its list (filters, computed columns) and its run, one transaction per
// declaration.
class TopluBeyannameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // Opened on the temporary database in init; the global DM1 points at it for the whole test.
    std::unique_ptr<TDM1> m_dm;
    // Collects every message text shown; answer(false) makes the next question be answered no.
    std::unique_ptr<testing::MessageRecorder> m_mesajlar;
    // Address ids set by listeDosyalari; they stay 0 in tests that do not call it, and 0 also
    // means no firm in the filter.
    int m_gonderici = 0;
    int m_alici = 0;

    db::Connection& c() { return m_dm->TarvoDB; }

    // Overwrites the key fields of the given sample, so callers pass only the extras through
    // designated initializers; the declaration type is derived from the regime.
    int dosya(const QString& tescilNo, const QString& rejim, const QDateTime& tarih, int no,
              testing::DosyaOrnegi d = {}) {
        d.tescilNo = tescilNo;
        d.rejimKodu = rejim;
        d.tescilTarihi = tarih;
        d.dosyaNo = no;
        d.beyanTuru = BeyanTuruVerTest(rejim);
        return testing::dosyaEkle(c(), d);
    }
    // Goes by the first character: "7100" gives AN, "1710" gives EX, and anything else, such as
    // "4071", gives IM.
    static QString BeyanTuruVerTest(const QString& rejim) {
        return rejim.startsWith(u'7')   ? QStringLiteral("AN")
               : rejim.startsWith(u'1') ? QStringLiteral("EX")
                                        : QStringLiteral("IM");
    }

    // The files of the list tests, registered around 1-10 March 2024.
    void listeDosyalari() {
        // The first address is used as the consignor of T1 and, below, as the consignee of T2; the
        // firm-role rows depend on that overlap.
        m_gonderici = testing::adresEkle(c(), QStringLiteral("GÖNDEREN A.Ş."));
        m_alici = testing::adresEkle(c(), QStringLiteral("ALAN LTD."));
        dosya(QStringLiteral("T1"), QStringLiteral("7100"), zaman(3, 5), 11,
              {.aliciAdresId = m_alici, .gondericiAdresId = m_gonderici});
        // T2 has the consignor firm as its consignee, so filtering firm 1 as consignee returns T2
        // and not T1.
        dosya(QStringLiteral("T2"), QStringLiteral("4071"), zaman(3, 6), 12, {.aliciAdresId = m_gonderici});
        dosya(QStringLiteral("T3"), QStringLiteral("1710"), zaman(3, 7), 13);
        // Regime 7171 and the empty registration number on the next line are expected in no row of
        // any filter.
        dosya(QStringLiteral("T4"), QStringLiteral("7171"), zaman(3, 6), 14);
        dosya(QString(), QStringLiteral("7100"), zaman(3, 6), 15);
        // B1 sits on the start boundary (1 March 00:00:00) and is listed; B2 is one second earlier
        // and is not.
        dosya(QStringLiteral("B1"), QStringLiteral("7100"), zaman(3, 1, 0, 0, 0), 16);
        dosya(QStringLiteral("B2"), QStringLiteral("7100"), zaman(2, 29, 23, 59, 59), 17);
        // E1 at 23:59:59 on 10 March is listed; E2, half a second later, and E3 at midnight of 11
        // March are not.
        dosya(QStringLiteral("E1"), QStringLiteral("7100"), zaman(3, 10, 23, 59, 59), 18);
        dosya(QStringLiteral("E2"), QStringLiteral("7100"), zaman(3, 10, 23, 59, 59, 500), 19);
        dosya(QStringLiteral("E3"), QStringLiteral("7100"), zaman(3, 11, 0, 0, 0), 20);
        // The only file with its own warehouse code; the quote in "A'1" must still match exactly
        // W1 in the warehouse filter row.
        dosya(QStringLiteral("W1"), QStringLiteral("7100"), zaman(3, 5, 12), 21,
              {.antrepoKodu = QStringLiteral("A'1")});
    }

    // Only the date range is set; regime, warehouse and firm keep their defaults.
    TopluFiltre mart() const {
        TopluFiltre f;
        f.baslangic = QDate(2024, 3, 1);
        f.bitis = QDate(2024, 3, 10);
        return f;
    }

    // Uses the same 1–10 March range as mart(), so window and direct-query tests see the same
    // files.
    std::unique_ptr<TfrmTopluBeyannameGetir> pencere() {
        auto frm = std::make_unique<TfrmTopluBeyannameGetir>(*m_dm);
        frm->show();
        frm->dtBaslangic->setDate(QDate(2024, 3, 1));
        frm->dtBitis->setDate(QDate(2024, 3, 10));
        return frm;
    }

    // Sends a real press and release, so the click takes the same event path as a user's.
    static void tikla(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

private slots:
    // The database comes before the data module that opens it. DM1 is set because the code under
    // test reaches the module through it. The fixed clock reappears as KAYITZAMANI "2025-01-05
    // 09:30:00" in stored records.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        m_dm->KullaniciId = 2;
        m_mesajlar = std::make_unique<testing::MessageRecorder>();
        sys::Clock::setFixed(QDateTime(QDate(2025, 1, 5), QTime(9, 30)));
        // the main window's list, to which the run appends
        m_dm->AQANT_Beyanname.open();
    }
    // The modal hook is cleared first, so no lambda capturing a finished test's locals survives;
    // DM1 is nulled before the module it points at is destroyed.
    void cleanup() {
        ui::setModalHook({});
        m_mesajlar.reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        sys::Clock::setFixed({});
    }

    // rejim and rol are cast to RejimSecimi and FirmaRolu; by the row names, rejim 0 is 71XX, 1 is
    // XX71 and 2 is both, and rol 0 is either party, 1 consignor and 2 consignee.
    void listedFiles_data() {
        QTest::addColumn<int>("rejim");
        QTest::addColumn<QString>("antrepo");
        QTest::addColumn<int>("firma"); // 0 none, 1 the consignor of T1, 2 the consignee of T1
        QTest::addColumn<int>("rol");
        QTest::addColumn<QStringList>("tescilNolari");
        // 7171 and files without number never; the first day from 00:00:00, the last to 23:59:59
        QTest::newRow("71XX") << 0 << "" << 0 << 0 << QStringList{"B1", "T1", "W1", "E1"};
        QTest::newRow("XX71") << 1 << "" << 0 << 0 << QStringList{"T2"};
        QTest::newRow("71XX + XX71") << 2 << "" << 0 << 0 << QStringList{"B1", "T1", "W1", "T2", "T3", "E1"};
        QTest::newRow("warehouse code") << 2 << "A'1" << 0 << 0 << QStringList{"W1"};
        QTest::newRow("consignor or consignee") << 2 << "" << 1 << 0 << QStringList{"T1", "T2"};
        QTest::newRow("consignor") << 2 << "" << 1 << 1 << QStringList{"T1"};
        QTest::newRow("consignee") << 2 << "" << 1 << 2 << QStringList{"T2"};
        // Firm 2 (ALAN LTD.) is the consignee only of T1.
        QTest::newRow("consignee, other firm") << 2 << "" << 2 << 2 << QStringList{"T1"};
    }
    void listedFiles() {
        QFETCH(int, rejim);
        QFETCH(QString, antrepo);
        QFETCH(int, firma);
        QFETCH(int, rol);
        QFETCH(QStringList, tescilNolari);
        listeDosyalari();
        TopluFiltre f = mart();
        f.rejim = RejimSecimi(rejim);
        f.antrepoKodu = antrepo;
        // Maps the row's firm code to the address id seeded by listeDosyalari; 0 leaves the firm
        // filter off.
        f.firmaId = firma == 1 ? m_gonderici : firma == 2 ? m_alici : 0;
        f.firmaRolu = FirmaRolu(rol);
        db::Dataset liste;
        acquisition::TopluListeyiAc(*m_dm, liste, f);
        QCOMPARE(sutun(liste, QStringLiteral("TESCILNO")), tescilNolari);
    }

    // File number, names, direction by the first two characters, status.
    void computedColumns() {
        listeDosyalari();
        // An existing operation with registration number T2 is enough to make the T2 file show
        // "İşlenmiş"; the other files stay "Yeni".
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 1, 'T2')"));
        TopluFiltre f = mart();
        f.rejim = RejimSecimi::R71XX_XX71;
        db::Dataset liste;
        acquisition::TopluListeyiAc(*m_dm, liste, f);
        QCOMPARE(sutun(liste, QStringLiteral("TESCILNO")), (QStringList{"B1", "T1", "W1", "T2", "T3", "E1"}));
        QCOMPARE(sutun(liste, QStringLiteral("GIRISCIKISSTR")),
                 (QStringList{"Giriş", "Giriş", "Giriş", "Çıkış", "Çıkış", "Giriş"}));
        QCOMPARE(sutun(liste, QStringLiteral("STATUSTR")),
                 (QStringList{"Yeni", "Yeni", "Yeni", "İşlenmiş", "Yeni", "Yeni"}));
        // Rows 1–2 are T1 and W1; the file number is the year plus six digits, so file 11 becomes
        // "2024/000011".
        QCOMPARE(sutun(liste, QStringLiteral("DOSYANOSTR")).mid(1, 2),
                 (QStringList{"2024/000011", "2024/000021"}));
        // Rows 1–3 are T1, W1 and T2; a missing address gives an empty name, and T2's consignee
        // column shows the consignor firm's name.
        QCOMPARE(sutun(liste, QStringLiteral("GONDERICIADISTR")).mid(1, 3),
                 (QStringList{"GÖNDEREN A.Ş.", "", ""}));
        QCOMPARE(sutun(liste, QStringLiteral("ALICIADISTR")).mid(1, 3),
                 (QStringList{"ALAN LTD.", "", "GÖNDEREN A.Ş."}));
    }

    // The window: opens empty; "&Sorgula" and every change of the regime choice query;
    // the firm choice through the lookup, the role switch only while a firm is chosen, "X".
    void windowQueries() {
        listeDosyalari();
        auto frm = pencere();
        QCOMPARE(frm->windowTitle(),
                 QStringLiteral("Yerel Veritabanından Toplu Beyanname Getirerek Antrepo İşlem Oluşturma"));
        // 1400 or 98% of the screen, never narrower than the controls need
        QCOMPARE(frm->width(), qMax(MaxFormWidth(1400), frm->minimumSizeHint().width()));
        // Opening the window runs no query.
        QVERIFY(!frm->Liste.active());
        QCOMPARE(frm->dtBitis->date(), QDate(2024, 3, 10));
        QCOMPARE(frm->rgRejim->itemIndex(), 0);
        QCOMPARE(frm->rgFirma->itemIndex(), 0);
        tikla(frm->btnSorgula);
        QCOMPARE(sutun(frm->Liste, QStringLiteral("TESCILNO")), (QStringList{"B1", "T1", "W1", "E1"}));
        // Choosing a regime option re-queries at once: the combined choice gives the six rows.
        frm->rgRejim->button(2)->click();
        QCOMPARE(frm->Liste.recordCount(), 6);

        // Picking a role with no firm chosen changes nothing, but the choice stays and applies
        // once a firm is picked.
        frm->rgFirma->button(1)->click(); // no firm chosen: nothing happens
        QCOMPARE(frm->Liste.recordCount(), 6);

        // Stands in for the lookup dialog: it locates the consignor's ADRESID in QryGenel and
        // confirms with Tamam. If the row is not found it returns 0, so the lookup counts as
        // closed without a choice.
        ui::setModalHook([&](QDialog& d) {
            auto& secim = dynamic_cast<TfrmSecim&>(d);
            secim.show();
            if (!m_dm->QryGenel.locate(QStringLiteral("ADRESID"), m_gonderici)) return 0;
            tikla(secim.btnTamam);
            return secim.result();
        });
        tikla(frm->btnFirmaSec);
        // The chosen id is held as text; clearing the firm sets it to "0".
        QCOMPARE(frm->SecilenFirmaID, QString::number(m_gonderici));
        QCOMPARE(frm->edFirmaAdi->text(), QStringLiteral("GÖNDEREN A.Ş."));
        QCOMPARE(frm->edFirmaVergiNo->text(), QStringLiteral("1234567890"));
        // The consignor role chosen earlier applies immediately, leaving only T1.
        QCOMPARE(sutun(frm->Liste, QStringLiteral("TESCILNO")),
                 QStringList{"T1"}); // "Gönderici" still chosen
        frm->rgFirma->button(2)->click();
        QCOMPARE(sutun(frm->Liste, QStringLiteral("TESCILNO")), QStringList{"T2"});
        frm->rgFirma->button(0)->click();
        QCOMPARE(sutun(frm->Liste, QStringLiteral("TESCILNO")), (QStringList{"T1", "T2"}));

        // the lookup closed without a choice keeps the firm
        ui::setModalHook([&](QDialog& d) {
            auto& secim = dynamic_cast<TfrmSecim&>(d);
            secim.show();
            // Closing with btnKapat must leave the earlier firm, its role filter and the two-row
            // list untouched.
            tikla(secim.btnKapat);
            return secim.result();
        });
        tikla(frm->btnFirmaSec);
        QCOMPARE(frm->SecilenFirmaID, QString::number(m_gonderici));
        QCOMPARE(frm->Liste.recordCount(), 2);

        // Clearing the firm empties its fields and re-queries without a firm filter, back to six
        // rows.
        tikla(frm->btnFirmaIptal);
        QCOMPARE(frm->SecilenFirmaID, QStringLiteral("0"));
        QVERIFY(frm->edFirmaAdi->text().isEmpty());
        QCOMPARE(frm->Liste.recordCount(), 6);
        // No message appears anywhere in this flow.
        QVERIFY(m_mesajlar->texts().isEmpty());
    }

    // Ctrl+E on the list (also "Dışa Aktar…" in its pop-up menu) writes its rows and columns
    // as shown, under the filters they were fetched with.
    void exportOfTheList() {
        listeDosyalari();
        auto frm = pencere();
        // With the warehouse code A001 and the default 71XX regime, three of the four 71XX files
        // in range are returned; W1, with its own code, is not.
        frm->edAntrepoKodu->setText(QStringLiteral("A001"));
        tikla(frm->btnSorgula);
        // Edited after the query; the PDF header below must still show A001, the value used for
        // the fetch.
        frm->edAntrepoKodu->clear(); // changed after the query: the rows are not of it
        QCOMPARE(frm->Liste.recordCount(), 3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("toplu.csv"));
        // Selects the target path in a file dialog and rejects any other dialog.
        ui::setModalHook([&](QDialog& d) {
            auto* fd = qobject_cast<QFileDialog*>(&d);
            if (!fd) return int(QDialog::Rejected);
            fd->selectFile(path);
            return int(QDialog::Accepted);
        });
        QStringList menu;
        for (const QAction* a : frm->popup->actions())
            menu << a->text() + u' ' + a->shortcut().toString();
        QCOMPARE(menu, QStringList{QStringLiteral("Dışa Aktar… Ctrl+E")});
        // The Ctrl+E shortcut only reaches the grid once the window is active and the grid has
        // focus.
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        frm->grid->setFocus();
        QTest::keyClick(frm->grid, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_mesajlar->texts(), QStringList{QStringLiteral("BİLGİ: 3 satır dışa aktarıldı: ") + path});

        const QList<QStringList> rows = testing::readCsv(path);
        const auto* model = frm->grid->gridModel();
        // One header row plus one row per grid row; 17 columns, with headers matching the grid's
        // in order.
        QCOMPARE(rows.size(), model->rowCount() + 1);
        QCOMPARE(rows[0].size(), 17);
        for (int col = 0; col < model->columnCount(); ++col)
            QCOMPARE(rows[0][col], model->headerData(col, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(rows[r + 1][3], model->index(r, 3).data().toString());
        QCOMPARE(rows[1].mid(0, 4), (QStringList{"Yeni", "Giriş", "2024/000016", "B1"}));
        // Amounts are written without the thousands separator but keep the comma decimal: the
        // shown "5.000,75" becomes "5000,75".
        QCOMPARE(rows[1][10], QStringLiteral("5000,75")); // shown "5.000,75"

        // the PDF prints those filters above the list
        const QString pdf = dir.filePath(QStringLiteral("toplu.pdf"));
        // The same export action with a .pdf name is expected to produce a PDF whose first page
        // carries the filters.
        ui::setModalHook([&](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(pdf);
            return int(QDialog::Accepted);
        });
        frm->popup->actions().first()->trigger();
        const QStringList sayfalar = testing::pdfPages(pdf);
        QVERIFY(!sayfalar.isEmpty());
        for (const char* metin : {"Toplu Beyanname Listesi", "Tescil Tarihi: 01.03.2024 - 10.03.2024",
                                  "Rejim: 71XX", "Antrepo Kodu: A001"})
            QVERIFY2(sayfalar.first().contains(QLatin1String(metin)), metin);
    }

    // Two cases end with nothing to do at all; the third has only declarations already taken over.
    void nothingToDo_data() {
        QTest::addColumn<bool>("sorgula");
        QTest::addColumn<bool>("islenmis");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("before a query") << false << false << "HATA: İşlem yapılacak beyanname yok!";
        QTest::newRow("empty list") << true << false << "HATA: İşlem yapılacak beyanname yok!";
        QTest::newRow("only taken over")
            << true << true << "HATA: İşlenecek yeni beyanname yok! Devam edilemez.";
    }
    void nothingToDo() {
        QFETCH(bool, sorgula);
        QFETCH(bool, islenmis);
        QFETCH(QString, mesaj);
        // The pre-inserted operation makes the only listed file "İşlenmiş"; the count staying at 1
        // shows nothing was written.
        if (islenmis) {
            dosya(QStringLiteral("T1"), QStringLiteral("7100"), zaman(3, 5), 1);
            c().execute(QStringLiteral(
                "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 1, 'T1')"));
        }
        auto frm = pencere();
        if (sorgula) tikla(frm->btnSorgula);
        tikla(frm->btnOlustur);
        QCOMPARE(m_mesajlar->texts(), QStringList{mesaj});
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), islenmis ? 1 : 0);
    }

    // Three new declarations and one taken over before; the second new one fails in the
    // middle (its first item). The run goes on: 2 processed, 1 not; the first and third are
    // stored whole, nothing of the second, whose row says why. Direction from characters 3
    // and 4 of the regime, file year and number from the registration date.
    void aRunWithOneFailure() {
        // An existing 2024 record with number 4 means new files get 5, 6 and so on; T0 is already
        // taken over and is not counted as new.
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 4, 'T0')"));
        dosya(QStringLiteral("T0"), QStringLiteral("7100"), zaman(3, 2), 1);
        // T1 carries two items, two summary declarations and one guarantee; T3 carries one item
        // and one opening; T2 carries two items.
        dosya(QStringLiteral("T1"), QStringLiteral("4071"), zaman(3, 3), 2,
              {.kalemSiraNolari = {1, 2}, .ozetBeyanSayisi = 2, .teminatSayisi = 1});
        dosya(QStringLiteral("T2"), QStringLiteral("7100"), zaman(3, 4), 3, {.kalemSiraNolari = {1, 2}});
        dosya(QStringLiteral("T3"), QStringLiteral("1710"), zaman(3, 5), 4,
              {.kalemSiraNolari = {1}, .acmaSayisi = 1});
        // The trigger looks up T2's header row by id, so the abort comes after that row is written
        // and while its first item is written. The run must roll back the header too.
        c().execute(
            QStringLiteral("CREATE TRIGGER ariza BEFORE INSERT ON ANT_HAREKET WHEN (SELECT TESCILNO FROM "
                           "ANT_BEYANNAME WHERE ANTBEYANNAMEID = NEW.ANTBEYANNAMEID) = 'T2' "
                           "BEGIN SELECT RAISE(ABORT, 'T2 kalemi yazılamadı'); END"));
        auto frm = pencere();
        // The combined regime lists all four files, with T0 first as "İşlenmiş".
        frm->rgRejim->button(2)->click();
        QCOMPARE(sutun(frm->Liste, QStringLiteral("STATUSTR")),
                 (QStringList{"İşlenmiş", "Yeni", "Yeni", "Yeni"}));
        QList<int> ilerleme;
        // Emitted once per declaration with its ordinal; the progress bar must be visible each
        // time and hidden after the run.
        connect(frm.get(), &TfrmTopluBeyannameGetir::beyannameIslendi, this, [&](int sira, const auto&) {
            QVERIFY(frm->ilerleme->isVisible());
            ilerleme << sira;
        });
        tikla(frm->btnOlustur);

        // "Toplam 3" counts only the new files; 2 are processed and T2 is the 1 failure.
        QCOMPARE(m_mesajlar->texts(), (QStringList{QStringLiteral("Toplam 3") + kSoru, bitti(2, 1)}));
        QCOMPARE(ilerleme, (QList<int>{1, 2, 3}));
        QVERIFY(!frm->ilerleme->isVisible());
        // No transaction may stay open after a failed declaration.
        QVERIFY(!c().inTransaction());
        // T0 keeps the NULLs of its direct insert. T1 gets number 5 and T3 gets 6, since T2's
        // rolled-back attempt used no number. KULLANICI 2 comes from init, and GIRISCIKIS is 1 for
        // 4071 and 0 for 1710.
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT TESCILNO, DOSYAYIL, DOSYASIRA, GIRISCIKIS, REJIMKODU, BEYANTURU, "
                                   "KAYITZAMANI, KULLANICI, DEVIR, SAYIMTUTANAKKG FROM ANT_BEYANNAME "
                                   "ORDER BY ANTBEYANNAMEID")),
                 (QVariantList{"T0|2024|4|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                               "T1|2024|5|1|4071|IM|2025-01-05 09:30:00|2|0|0",
                               "T3|2024|6|0|1710|EX|2025-01-05 09:30:00|2|0|0"}));
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT b.TESCILNO, COUNT(*) FROM ANT_HAREKET h JOIN ANT_BEYANNAME b "
                                   "ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID GROUP BY b.TESCILNO")),
                 (QVariantList{"T1|2", "T3|1"}));
        // These counts come only from the declarations stored whole; T2 left nothing behind.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")), 4);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_ACMA")), 1);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT")), 1);

        // Only the failed file shows "Hata", and only its HATANEDENI carries the database's error
        // text.
        QCOMPARE(sutun(frm->Liste, QStringLiteral("STATUSTR")),
                 (QStringList{"İşlenmiş", "İşlenmiş", "Hata", "İşlenmiş"}));
        const QStringList nedenler = sutun(frm->Liste, QStringLiteral("HATANEDENI"));
        QCOMPARE(nedenler.at(0) + nedenler.at(1) + nedenler.at(3), QString());
        QVERIFY2(nedenler.at(2).contains(QStringLiteral("T2 kalemi yazılamadı")), qPrintable(nedenler.at(2)));
        // the operations were appended to the main list
        QCOMPARE(m_dm->AQANT_Beyanname.recordCount(), 2);
        QCOMPARE(m_dm->AQANT_Beyanname.state(), db::Dataset::State::Browse);

        // once the fault is gone the failed one is taken over by the next run
        c().execute(QStringLiteral("DROP TRIGGER ariza"));
        m_mesajlar->clear();
        tikla(frm->btnOlustur);
        QCOMPARE(m_mesajlar->texts(), (QStringList{QStringLiteral("Toplam 1") + kSoru, bitti(1, 0)}));
        QCOMPARE(
            satirlar(c(),
                     QStringLiteral(
                         "SELECT DOSYAYIL, DOSYASIRA, GIRISCIKIS FROM ANT_BEYANNAME WHERE TESCILNO = 'T2'")),
            QVariantList{"2024|7|0"});
        QCOMPARE(sutun(frm->Liste, QStringLiteral("STATUSTR")), QStringList(4, QStringLiteral("İşlenmiş")));
    }

    // Cancel stops after the declaration being processed; Cancel on the question does nothing.
    void cancel() {
        // Three 7100 files registered 1–3 March with file numbers 1–3.
        for (int i = 1; i <= 3; ++i)
            dosya(QStringLiteral("T%1").arg(i), QStringLiteral("7100"), zaman(3, i), i);
        auto frm = pencere();
        tikla(frm->btnSorgula);
        // Answering no to the confirmation question writes nothing.
        m_mesajlar->answer(false);
        tikla(frm->btnOlustur);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);

        // Cancel is pressed while the first declaration is reported, so T1 is kept and the other
        // two stay "Yeni".
        connect(frm.get(), &TfrmTopluBeyannameGetir::beyannameIslendi, this, [&](int sira, const auto&) {
            if (sira == 1) tikla(frm->btnIptal);
        });
        m_mesajlar->clear();
        tikla(frm->btnOlustur);
        QCOMPARE(m_mesajlar->texts().last(),
                 bitti(1, 0) + QStringLiteral("\rİptal edildi; işlenmeden kalan beyanname sayısı: 2"));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME")), QVariantList{"T1"});
        QCOMPARE(sutun(frm->Liste, QStringLiteral("STATUSTR")), (QStringList{"İşlenmiş", "Yeni", "Yeni"}));
    }

    // The database cannot be written any more after the first declaration: the run stops
    // there and says so once (what to do, SQLite's words), not once for each declaration after.
    void aDatabaseThatCannotBeWrittenStopsTheRun() {
        // Two items each, so every declaration writes item rows after its header.
        for (int i = 1; i <= 3; ++i)
            dosya(QStringLiteral("T%1").arg(i), QStringLiteral("7100"), zaman(3, i), i,
                  {.kalemSiraNolari = {1, 2}});
        auto frm = pencere();
        tikla(frm->btnSorgula);
        connect(frm.get(), &TfrmTopluBeyannameGetir::beyannameIslendi, this, [&](int sira, const auto&) {
            // After the first declaration the connection becomes read-only. T2's write fails and
            // the run stops before T3: one "Hata" and one left "Yeni".
            if (sira == 1) c().execute(QStringLiteral("PRAGMA query_only = 1"));
        });
        tikla(frm->btnOlustur);
        // Made writable again so the checks below and cleanup can run.
        c().execute(QStringLiteral("PRAGMA query_only = 0"));
        // Only the question and a single closing message: the failure is reported once. The
        // message includes the database path in native separators.
        QCOMPARE(m_mesajlar->texts().size(), 2);
        QCOMPARE(
            m_mesajlar->texts().last(),
            QStringLiteral("HATA: Veritabanı salt okunur açılmış (%1); dosyanın ve klasörünün yazma iznini "
                           "denetleyiniz. (attempt to write a readonly database)\rToplam işlenen beyanname "
                           "sayısı: 1\rİşlenemeyen beyanname sayısı: 1\rDurduruldu; işlenmeden kalan "
                           "beyanname sayısı: 1")
                .arg(QDir::toNativeSeparators(m_tmp->path())));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME")), QVariantList{"T1"});
        QCOMPARE(sutun(frm->Liste, QStringLiteral("STATUSTR")), (QStringList{"İşlenmiş", "Hata", "Yeni"}));
    }

    // A declaration registered in December and taken over in January is filed in December's
    // year, with the next number of that year; without the main list the run uses its own.
    void fileYearFromTheRegistrationDate() {
        // 2024 already has number 41 and 2025 has number 3.
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 41, 'A')"));
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2025, 3, 'B')"));
        // Registered 30 December 2024 while the fixed clock says 5 January 2025, so it is filed as
        // 2024 number 42, not 2025 number 4.
        dosya(QStringLiteral("ARALIK"), QStringLiteral("7100"), zaman(12, 30), 1);
        // With the main list closed the run still works, and it must not reopen that list.
        m_dm->AQANT_Beyanname.close();
        auto frm = pencere();
        // The range spans the year end so the December file is listed.
        frm->dtBaslangic->setDate(QDate(2024, 12, 6));
        frm->dtBitis->setDate(QDate(2025, 1, 5));
        tikla(frm->btnSorgula);
        tikla(frm->btnOlustur);
        QCOMPARE(m_mesajlar->texts().last(), bitti(1, 0));
        QCOMPARE(
            satirlar(c(), QStringLiteral(
                              "SELECT DOSYAYIL, DOSYASIRA FROM ANT_BEYANNAME WHERE TESCILNO = 'ARALIK'")),
            QVariantList{"2024|42"});
        QVERIFY(!m_dm->AQANT_Beyanname.active());
    }

    // The demo database: the list of the last four months shows new and taken-over
    // declarations (the latter in red), and a run takes every new one over.
    // TARVO_SCREENSHOT_DIR=folder keeps a picture of the list.
    void demoDatabase() {
        // Uses its own data module on a generated demo database; DM1 is switched to it and
        // restored at the end. The window lives in an inner scope, so it is destroyed before that
        // module.
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("demo.db"));
        const QDate bugun = QDate(2026, 6, 1);
        // Overrides init's clock so the demo data and the run share one date.
        sys::Clock::setFixed(QDateTime(bugun, QTime(9, 0)));
        fixture::createDemoDatabase(yol, bugun);
        TDM1 demo;
        demo.TarvoDB.openSqliteFile(yol);
        demo.KullaniciId = 1;
        DM1 = &demo;
        {
            TfrmTopluBeyannameGetir frm(demo);
            frm.show();
            // Starts 120 days back, about four months, with the combined regime.
            frm.dtBaslangic->setDate(bugun.addDays(-120));
            frm.rgRejim->button(2)->click();
            const QStringList statu = sutun(frm.Liste, QStringLiteral("STATUSTR"));
            const int yeni = int(statu.count(QStringLiteral("Yeni")));
            QVERIFY(yeni > 0);
            QVERIFY(statu.count(QStringLiteral("İşlenmiş")) > 0);
            // Cross-checks each row: "İşlenmiş" exactly when an ANT_BEYANNAME row with that
            // registration number exists.
            for (int r = 0; r < frm.Liste.recordCount(); ++r) {
                frm.Liste.moveTo(r);
                const QString tescil = frm.Liste.value(QStringLiteral("TESCILNO")).toString();
                QCOMPARE(
                    frm.Liste.value(QStringLiteral("STATUSTR")).toString() == QStringLiteral("İşlenmiş"),
                    testing::scalar(demo.TarvoDB,
                                    QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE TESCILNO = :T"),
                                    {tescil})
                            .toInt() > 0);
            }
            frm.Liste.first();
            // Only when the variable names a folder is a picture of the window at 1400×640 saved
            // there.
            const QString klasor = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
            if (!klasor.isEmpty()) {
                frm.resize(1400, 640);
                QApplication::processEvents();
                QVERIFY(frm.grab().save(QDir(klasor).filePath(QStringLiteral("toplu-beyanname.png"))));
            }
            // Every new file is processed with no failures, after which every row reads
            // "İşlenmiş".
            tikla(frm.btnOlustur);
            QCOMPARE(m_mesajlar->texts().last(), bitti(yeni, 0));
            QCOMPARE(sutun(frm.Liste, QStringLiteral("STATUSTR")).count(QStringLiteral("İşlenmiş")),
                     statu.size());
        }
        // Points DM1 back at the test's own module before the demo module goes out of scope.
        DM1 = m_dm.get();
    }
};

TARVO_TEST_MAIN(TopluBeyannameTest)
#include "test_toplu_beyanname.moc"
