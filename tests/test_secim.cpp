/*
 * Tests the lookup dialog TfrmSecim through TabloDegerGetir on a temporary customs database. sec
 * installs a modal hook, so that when the lookup shows its dialog, a test lambda can inspect the
 * listed rows in DM1->QryGenel and click or type as a user would; the hook then hands the dialog's
 * result back. init builds a TempDb and a data module per test and points the global DM1 at it.
 * cleanup clears the hook and DM1 before destroying the module. The checks cover the SQL built for
 * each table and category, the starting row, what each way of closing returns and leaves in
 * SecimSonucu, search behaviour with Turkish upper-casing, and how a refused statement is
 * reported.
 */
#include "support/TestSupport.h"

#include "fixture/CustomsTables.h"
#include "fixture/DemoData.h"
#include "lookup/formSecim.h"
#include "platform/db/Connection.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// One lookup as a caller asks for it.
struct Istek {
    // Becomes the dialog's window title, as statementPerTable checks.
    QString baslik;
    // The table named after FROM. It goes into the SQL as text, so a bad value is refused before
    // the dialog shows.
    QString tablo;
    // Comma-separated fields placed between SELECT and FROM exactly as given.
    QString liste;
    // The field whose value the lookup returns: KODU for code tables, and ADRESID for firms, where
    // the ID comes back as text such as "1".
    QString donecek;
    // The caller's current value. It places the starting row, and Kapat or Escape hand it back
    // unchanged, blanks included.
    QString kodu;
    // When true the list is ordered by ADI (ADI,SUBE for BANKALAR) instead of KODU, per the
    // statementPerTable rows.
    bool trkli = false;
    // A category. It picks ADRESSAHIBICINSI for ADRES, a code pattern for REJIMKODLARI and a
    // number for BIRLIKKODLARI; 9 adds no such filter.
    int tur = 9;
};

// A lookup on GUMRUKLER, ordered by KODU and returning KODU.
Istek gumruk(const QString& kodu = {}) {
    return {QStringLiteral("Gümrük Seçimi"),
            QStringLiteral("GUMRUKLER"),
            QStringLiteral("KODU,ADI"),
            QStringLiteral("KODU"),
            kodu,
            false,
            9};
}

// A lookup on ADRES, ordered by ADI and returning ADRESID. tur filters ADRESSAHIBICINSI unless it
// is 9.
Istek firma(int tur, const QString& kodu = {}) {
    return {QStringLiteral("Yurt İçi Firma Seçimi"),
            QStringLiteral("ADRES"),
            QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE"),
            QStringLiteral("ADRESID"),
            kodu,
            true,
            tur};
}

// A REJIMKODLARI lookup with no caller value. tur 0 and 1 choose the code patterns tested in
// regimeCategories.
Istek rejim(int tur) {
    return {QStringLiteral("Rejim Kodu Seçimi"),
            QStringLiteral("REJIMKODLARI"),
            QStringLiteral("KODU,ADI"),
            QStringLiteral("KODU"),
            {},
            false,
            tur};
}

// The dataset the dialog lists. It is reached through the global DM1, so it only works while DM1
// points at a live module.
db::Dataset& liste() {
    return DM1->QryGenel;
}

// A column of the listed rows, in the list's order.
QStringList sutun(const QString& alan) {
    QStringList out;
    const int i = liste().fieldIndex(alan);
    for (int r = 0; r < liste().recordCount(); ++r)
        out << liste().valueAt(r, i).toString();
    return out;
}

// The named field in the current record, which is how the tests see where a search or button moved
// to.
QString simdiki(const QString& alan) {
    return liste().value(alan).toString();
}

// For ADRES lists this gives five headers for six listed fields: ADRESID is not a grid column.
QStringList basliklar(const TfrmSecim& frm) {
    QStringList out;
    const auto* m = frm.grdSecim->gridModel();
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

// QTest::keyClicks narrows every character to Latin-1 and so cannot type "ç": each
// character goes as a key press of its own carrying the character as its text.
void yaz(QWidget* w, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A point 10 px inside column 0, halfway down the row, in viewport coordinates as mouseDClick on
// the viewport expects.
QPoint hucreOrtasi(const ui::DbGrid* grid, int row) {
    return QPoint(grid->columnViewportPosition(0) + 10,
                  grid->rowViewportPosition(row) + grid->rowHeight(row) / 2);
}

} // namespace

class SecimTest : public QObject {
    Q_OBJECT
private:
    // Owns the temporary database, and cleanup resets it after m_dm. m_dm is opened from it, so
    // the data module must go first.
    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;

    // The table name is spliced in, while the values are bound. IPTAL defaults to NULL, which the
    // code-table filter "IPTAL IS NULL OR IPTAL = 0" still lists.
    void kod(const char* tablo, const QString& kodu, const QString& adi, const QVariant& iptal = {}) {
        m_dm->TarvoDB.execute(
            QStringLiteral("INSERT INTO %1 (KODU, ADI, IPTAL) VALUES (:K, :A, :I)").arg(QLatin1String(tablo)),
            {kodu, adi, iptal});
    }
    // Every other column gets a fixed value. cinsi fills ADRESSAHIBICINSI. iptal defaults to 0
    // because the firm filter is "IPTAL = 0" and would drop a NULL.
    void firmaEkle(int id, const QString& adi, int cinsi, int iptal = 0) {
        m_dm->TarvoDB.execute(
            QStringLiteral("INSERT INTO ADRES (ADRESID, ADI, VERGINO, CADDE, POSTAKODU, ILILCE, "
                           "ADRESSAHIBICINSI, IPTAL) VALUES (:I, :A, '1234567890', 'Liman Cad. 1', "
                           "'33010', 'MERSİN / AKDENİZ', :C, :X)"),
            {id, adi, cinsi, iptal});
    }

    // Runs a lookup as a caller does; surucu acts on the shown dialog as the user would.
    // A dialog the driver leaves open is closed by its frame.
    QString sec(const Istek& r, const std::function<void(TfrmSecim&)>& surucu, bool* goruldu = nullptr) {
        // The hook captures locals by reference, which holds because it is removed before sec
        // returns. If TabloDegerGetir throws, that removal is skipped, so cleanup clears the hook
        // as well.
        ui::setModalHook([&](QDialog& d) {
            // A reference dynamic_cast throws std::bad_cast if the lookup ever shows a different
            // dialog.
            auto& frm = dynamic_cast<TfrmSecim&>(d);
            if (goruldu) *goruldu = true;
            // The dialog is shown and activated so that the visibility, focus and key checks
            // inside surucu see a real window.
            frm.show();
            frm.activateWindow();
            surucu(frm);
            // A driver that already closed the dialog leaves it hidden. Otherwise closing it here
            // ends the test's interaction like a frame close.
            if (frm.isVisible()) frm.close();
            return frm.result();
        });
        // This call reaches the hook only once the statement is accepted. Refused statements throw
        // before any dialog appears.
        const QString sonuc = TabloDegerGetir(r.baslik, r.tablo, r.liste, r.donecek, r.kodu, r.trkli, r.tur);
        ui::setModalHook({});
        return sonuc;
    }

private slots:
    // A new database per test, so rows added by kod or firmaEkle never leak between tests. The
    // base rows are listed below.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>(testing::TempDb::CustomsOnly);
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        // basic rows: GUMRUKLER 330100 Mersin, 340100 İstanbul Erenköy; REJIMKODLARI 7100, 4071
    }
    // The hook is cleared and DM1 nulled before the module is destroyed, so a test that failed
    // mid-way leaves no dangling pointer or lambda.
    void cleanup() {
        ui::setModalHook({});
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    // The expected texts are compared literally, including the double space after SELECT and the
    // leading space before a name order. EKKODLAR gets no IPTAL filter, ADRES with tur 9 has no
    // WHERE, and secretariat 14 gets no code restriction.
    void statementPerTable_data() {
        QTest::addColumn<QString>("tablo");
        QTest::addColumn<QString>("alanlar");
        QTest::addColumn<bool>("trkli");
        QTest::addColumn<int>("tur");
        QTest::addColumn<QString>("sql");
        const QString adres = QStringLiteral("ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE");
        QTest::newRow("customs office") << "GUMRUKLER"
                                        << "KODU,ADI" << false << 9
                                        << "SELECT  KODU,ADI FROM GUMRUKLER\n"
                                           "WHERE (IPTAL IS NULL OR IPTAL = 0)\n"
                                           "ORDER BY KODU";
        QTest::newRow("domestic firm") << "ADRES" << adres << true << 0
                                       << "SELECT  ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE FROM ADRES\n"
                                          "WHERE  ADRESSAHIBICINSI = 0 AND IPTAL = 0\n"
                                          " ORDER BY ADI";
        QTest::newRow("every address") << "ADRES" << adres << true << 9
                                       << "SELECT  ADI,VERGINO,ADRESID,CADDE,POSTAKODU,ILILCE FROM ADRES\n"
                                          " ORDER BY ADI";
        QTest::newRow("regime for entry")
            << "REJIMKODLARI"
            << "KODU,ADI" << false << 0
            << "SELECT  KODU,ADI FROM REJIMKODLARI\n"
               "WHERE (IPTAL IS NULL OR IPTAL = 0) AND (KODU LIKE '71%' AND KODU <> "
               "'7171')\n"
               "ORDER BY KODU";
        QTest::newRow("regime for exit") << "REJIMKODLARI"
                                         << "KODU,ADI" << false << 1
                                         << "SELECT  KODU,ADI FROM REJIMKODLARI\n"
                                            "WHERE (IPTAL IS NULL OR IPTAL = 0) AND (KODU LIKE '%71')\n"
                                            "ORDER BY KODU";
        QTest::newRow("banks by name") << "BANKALAR"
                                       << "KODU,ADI,SUBE" << true << 9
                                       << "SELECT  KODU,ADI,SUBE FROM BANKALAR\n"
                                          "WHERE (IPTAL IS NULL OR IPTAL = 0)\n"
                                          " ORDER BY ADI,SUBE";
        QTest::newRow("no cancellation flag") << "EKKODLAR"
                                              << "KODU,ADI" << false << 9
                                              << "SELECT  KODU,ADI FROM EKKODLAR\n"
                                                 "ORDER BY KODU";
        QTest::newRow("unions of secretariat 8")
            << "BIRLIKKODLARI"
            << "KODU,ADI" << true << 8
            << "SELECT  KODU,ADI FROM BIRLIKKODLARI\n"
               "WHERE (IPTAL IS NULL OR IPTAL = 0) AND (KODU = '6' OR KODU = "
               "'18')\n"
               " ORDER BY ADI";
        QTest::newRow("unions of unknown secretariat") << "BIRLIKKODLARI"
                                                       << "KODU,ADI" << false << 14
                                                       << "SELECT  KODU,ADI FROM BIRLIKKODLARI\n"
                                                          "WHERE (IPTAL IS NULL OR IPTAL = 0)\n"
                                                          "ORDER BY KODU";
    }
    void statementPerTable() {
        QFETCH(QString, tablo);
        QFETCH(QString, alanlar);
        QFETCH(bool, trkli);
        QFETCH(int, tur);
        QFETCH(QString, sql);
        // donecek is taken as the first listed field, e.g. "ADI" from the firm list.
        const Istek r{QStringLiteral("Başlık"), tablo, alanlar, alanlar.section(u',', 0, 0), {}, trkli, tur};
        bool goruldu = false;
        sec(
            r,
            [&](TfrmSecim& frm) {
                QCOMPARE(liste().sql(), sql);
                // The query is already open while the dialog is up, so the statement was accepted.
                QVERIFY(liste().active()); // the server took it
                QCOMPARE(frm.windowTitle(), QStringLiteral("Başlık"));
            },
            &goruldu);
        QVERIFY(goruldu);
        // After the dialog closes the dataset is closed again.
        QVERIFY(!liste().active());
    }

    // Code 18 is cancelled, so secretariat 8, whose filter is "KODU = '6' OR KODU = '18'", lists
    // only 6. " 12 " checks that blanks are trimmed. An empty list means no restriction.
    void unionCodesBySecretariat_data() {
        QTest::addColumn<QString>("genSek");
        QTest::addColumn<QStringList>("beklenen");
        QTest::newRow("1") << "1" << QStringList{"1", "2", "3", "4"};
        QTest::newRow("2") << "2"
                           << QStringList{"1", "2", "3", "5", "6", "7", "8", "9", "11", "14", "15", "17"};
        QTest::newRow("8, one cancelled") << "8" << QStringList{"6"};
        QTest::newRow("12 with blanks") << " 12 " << QStringList{"9", "10", "11", "12", "23", "24"};
        QTest::newRow("13") << "13" << QStringList{"6"};
        QTest::newRow("0: every union") << "0" << QStringList{};
        QTest::newRow("14: every union") << "14" << QStringList{};
    }
    void unionCodesBySecretariat() {
        QFETCH(QString, genSek);
        QFETCH(QStringList, beklenen);
        QStringList hepsi;
        // Codes 1 to 27 are inserted, with only 18 cancelled (IPTAL 1), so an unrestricted list
        // has 26 codes.
        for (int n = 1; n <= 27; ++n) {
            kod("BIRLIKKODLARI", QString::number(n), QStringLiteral("Birlik %1").arg(n),
                n == 18 ? QVariant(1) : QVariant());
            if (n != 18) hepsi << QString::number(n);
        }
        if (beklenen.isEmpty()) {
            // No filter text for this secretariat. The expected list becomes every non-cancelled
            // code.
            QCOMPARE(BirlikForGenSek(genSek), QString());
            beklenen = hepsi;
        }
        // The secretariat text becomes tur after trimming, so " 12 " gives 12.
        const int tur = genSek.trimmed().toInt();
        sec({QStringLiteral("Birlik"),
             QStringLiteral("BIRLIKKODLARI"),
             QStringLiteral("KODU,ADI"),
             QStringLiteral("KODU"),
             {},
             false,
             tur},
            [&](TfrmSecim&) {
                QStringList kodlar = sutun(QStringLiteral("KODU"));
                // The list is ordered by KODU as text, where "10" comes before "2", so the codes
                // are sorted numerically before comparing.
                std::sort(kodlar.begin(), kodlar.end(),
                          [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
                QCOMPARE(kodlar, beklenen);
            });
        // A non-empty filter has the form seen in statementPerTable, starting "KODU = '".
        if (!BirlikForGenSek(genSek).isEmpty())
            QVERIFY(BirlikForGenSek(genSek).startsWith(QStringLiteral("KODU = '")));
    }

    // Tamam, Enter and a double click return the current row's KODU. Kapat and Escape return the
    // caller's "  3401 " untouched and leave SecimSonucu empty. A frame close returns and stores
    // the trimmed "3401".
    void callerCodeWithBlanks_data() {
        QTest::addColumn<QString>("nasil");
        QTest::addColumn<QString>("donen");
        QTest::addColumn<QString>("sonuc"); // DM1->SecimSonucu afterwards
        QTest::newRow("frame") << "frame"
                               << "3401"
                               << "3401";
        QTest::newRow("Tamam") << "Tamam"
                               << "340100"
                               << "340100";
        QTest::newRow("Enter") << "Enter"
                               << "340100"
                               << "340100";
        QTest::newRow("double click on another row") << "double"
                                                     << "340200"
                                                     << "340200";
        QTest::newRow("Kapat") << "Kapat"
                               << "  3401 "
                               << "";
        QTest::newRow("Escape") << "Escape"
                                << "  3401 "
                                << "";
    }
    void callerCodeWithBlanks() {
        QFETCH(QString, nasil);
        QFETCH(QString, donen);
        QFETCH(QString, sonuc);
        kod("GUMRUKLER", QStringLiteral("340200"), QStringLiteral("İstanbul Havalimanı"));
        const QString cevap = sec(gumruk(QStringLiteral("  3401 ")), [&](TfrmSecim& frm) {
            // The caller's value, trimmed to 3401, puts the current row on 340100, which is row 1.
            QCOMPARE(sutun(QStringLiteral("KODU")), (QStringList{"330100", "340100", "340200"}));
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("340100"));
            QCOMPARE(frm.grdSecim->currentIndex().row(), 1);
            if (nasil == u"Tamam")
                QTest::mouseClick(frm.btnTamam, Qt::LeftButton);
            else if (nasil == u"Enter")
                QTest::keyClick(frm.edtKelime, Qt::Key_Return);
            else if (nasil == u"double")
                QTest::mouseDClick(frm.grdSecim->viewport(), Qt::LeftButton, {},
                                   hucreOrtasi(frm.grdSecim, 2));
            else if (nasil == u"Kapat")
                QTest::mouseClick(frm.btnKapat, Qt::LeftButton);
            else if (nasil == u"Escape")
                QTest::keyClick(frm.edtKelime, Qt::Key_Escape);
            else
                frm.close();
            // Every way of leaving, except the frame case that the driver closes itself, must
            // close the dialog.
            QVERIFY(!frm.isVisible());
        });
        QCOMPARE(cevap, donen);
        QCOMPARE(m_dm->SecimSonucu, sonuc);
        QVERIFY(!liste().active());
    }

    void firmKeyMustEqualTheCallersValue() {
        firmaEkle(12, QStringLiteral("AAA DIŞ TİCARET"), 0);
        firmaEkle(1, QStringLiteral("ZİRVE GIDA"), 0);
        // ADRESIDs list in name order as 12, 1. The caller's " 1 " must land on ID 1 exactly and
        // not on 12, whose text also starts with 1.
        const QString cevap = sec(firma(0, QStringLiteral(" 1 ")), [](TfrmSecim& frm) {
            QCOMPARE(sutun(QStringLiteral("ADRESID")), (QStringList{"12", "1"}));
            QCOMPARE(simdiki(QStringLiteral("ADRESID")), QStringLiteral("1"));
            QTest::mouseClick(frm.btnTamam, Qt::LeftButton);
        });
        QCOMPARE(cevap, QStringLiteral("1"));
    }

    // OZETBEYANTURLERI has no rows here. Searching and pressing Tamam on the empty list store
    // nothing in SecimSonucu, and the caller's " 7 " comes back with its blanks.
    void emptyListHandsBackTheCallersValue() {
        QCOMPARE(sec({QStringLiteral("Ek Kod"), QStringLiteral("OZETBEYANTURLERI"),
                      QStringLiteral("KODU,ADI"), QStringLiteral("KODU"), QStringLiteral(" 7 "), false, 9},
                     [this](TfrmSecim& frm) {
                         QVERIFY(liste().isEmpty());
                         QTest::mouseClick(frm.btnArastir, Qt::LeftButton);
                         yaz(frm.edtKelime, QStringLiteral("x"));
                         QTest::mouseClick(frm.btnTamam, Qt::LeftButton);
                         QCOMPARE(m_dm->SecimSonucu, QString());
                     }),
                 QStringLiteral(" 7 "));
    }

    // Base codes 7100 and 4071 plus the rows added below. Entry (LIKE '71%', not 7171) gives 7100
    // and 7151. Exit (LIKE '%71') gives 3171, 4071, 5171 and 7171. Cancelled 7131 and 4171 never
    // appear.
    void regimeCategories_data() {
        QTest::addColumn<int>("tur");
        QTest::addColumn<QStringList>("kodlar");
        QTest::newRow("entry") << 0 << QStringList{"7100", "7151"};
        QTest::newRow("exit") << 1 << QStringList{"3171", "4071", "5171", "7171"};
        QTest::newRow("other") << 5 << QStringList{"1000", "3171", "4071", "5171", "7100", "7151", "7171"};
    }
    void regimeCategories() {
        QFETCH(int, tur);
        QFETCH(QStringList, kodlar);
        // IPTAL is mixed between NULL, 0 and 1 so that both non-cancelled forms are listed and
        // only 1 is dropped.
        kod("REJIMKODLARI", QStringLiteral("7171"), QStringLiteral("Antrepodan antrepoya nakil"));
        kod("REJIMKODLARI", QStringLiteral("7151"), QStringLiteral("Dahilde işlemeden antrepoya giriş"), 0);
        kod("REJIMKODLARI", QStringLiteral("3171"), QStringLiteral("Antrepodan yeniden ihracat"));
        kod("REJIMKODLARI", QStringLiteral("1000"), QStringLiteral("Kesin ihracat"));
        kod("REJIMKODLARI", QStringLiteral("5171"), QStringLiteral("Antrepodan dahilde işlemeye"), 0);
        kod("REJIMKODLARI", QStringLiteral("7131"), QStringLiteral("Eski rejim"), 1);
        kod("REJIMKODLARI", QStringLiteral("4171"), QStringLiteral("Eski çıkış rejimi"), 1);
        sec(rejim(tur), [&](TfrmSecim& frm) {
            QCOMPARE(sutun(QStringLiteral("KODU")), kodlar);
            // the name panel follows the current row
            QVERIFY(frm.pnlAdi->isVisible());
            QCOMPARE(frm.memAdi->toPlainText(), simdiki(QStringLiteral("ADI")));
            // After moving to the last row, the name panel must show that row's ADI.
            QTest::mouseClick(frm.navSecim->button(ui::DbNavigator::Last), Qt::LeftButton);
            QCOMPARE(simdiki(QStringLiteral("KODU")), kodlar.last());
            QCOMPARE(frm.memAdi->toPlainText(), simdiki(QStringLiteral("ADI")));
            QVERIFY(frm.memAdi->isReadOnly());
        });
    }

    // ESKİ FİRMA is cancelled, so it appears only under 9, which has no WHERE. The category bar
    // pnlAdresTuru shows for 0 and 6 but not for 9.
    void firmCategories_data() {
        QTest::addColumn<int>("tur");
        QTest::addColumn<bool>("cubuk");
        QTest::addColumn<QStringList>("adlar");
        QTest::newRow("domestic") << 0 << true << QStringList{"AAA BAKIR", "AKDENİZ GIDA"};
        QTest::newRow("carriers") << 6 << true << QStringList{"MERSİN NAKLİYAT"};
        QTest::newRow("every address")
            << 9 << false
            << QStringList{"AAA BAKIR", "AKDENİZ GIDA", "ESKİ FİRMA", "HAMBURG GMBH", "MERSİN NAKLİYAT"};
    }
    void firmCategories() {
        QFETCH(int, tur);
        QFETCH(bool, cubuk);
        QFETCH(QStringList, adlar);
        firmaEkle(1, QStringLiteral("AKDENİZ GIDA"), 0);
        firmaEkle(2, QStringLiteral("AAA BAKIR"), 0);
        firmaEkle(3, QStringLiteral("ESKİ FİRMA"), 0, 1);
        firmaEkle(4, QStringLiteral("HAMBURG GMBH"), 1);
        firmaEkle(5, QStringLiteral("MERSİN NAKLİYAT"), 6);
        sec(firma(tur), [&](TfrmSecim& frm) {
            QCOMPARE(sutun(QStringLiteral("ADI")), adlar);
            QCOMPARE(frm.pnlAdresTuru->isVisible(), cubuk);
            // Only five headers for six fields: ADRESID is listed but not shown.
            QCOMPARE(basliklar(frm), (QStringList{"Adı", "Vergi No", "Cadde", "P.Kodu", "İl/İlçe"}));
            QVERIFY(!frm.pnlAdi->isVisible());
            QVERIFY(frm.edtSube->isHidden());
        });
    }

    void switchingCategoryRebuildsTheList() {
        firmaEkle(1, QStringLiteral("AKDENİZ GIDA"), 0);
        firmaEkle(4, QStringLiteral("HAMBURG GMBH"), 1);
        firmaEkle(6, QStringLiteral("BERLIN AG"), 1);
        // firma(0) opens on the first of the seven AdresTurleri entries.
        const QString cevap = sec(firma(0), [&](TfrmSecim& frm) {
            QVERIFY(frm.pnlAdresTuru->isVisible());
            QCOMPARE(frm.cbAdresTuru->count(), 7);
            for (int i = 0; i < 7; ++i)
                QCOMPARE(frm.cbAdresTuru->itemText(i), AdresTurleri().at(i));
            QCOMPARE(frm.cbAdresTuru->currentText(), QStringLiteral("YURT İÇİ FİRMALAR"));
            QTest::mouseClick(frm.chkIcinde, Qt::LeftButton);
            QVERIFY(frm.chkIcinde->isChecked());

            frm.cbAdresTuru->setFocus();
            // Key_Down moves the combo to index 1. That sets SecimAdresTuru to 1, rebuilds the SQL
            // with ADRESSAHIBICINSI = 1 and clears chkIcinde, while the dialog stays open.
            QTest::keyClick(frm.cbAdresTuru, Qt::Key_Down);
            QVERIFY(frm.isVisible());
            QCOMPARE(frm.cbAdresTuru->currentText(), QStringLiteral("YURT DIŞI FİRMALAR"));
            QCOMPARE(m_dm->SecimAdresTuru, 1);
            QVERIFY(liste().sql().contains(QStringLiteral("WHERE  ADRESSAHIBICINSI = 1 AND IPTAL = 0")));
            QCOMPARE(sutun(QStringLiteral("ADI")), (QStringList{"BERLIN AG", "HAMBURG GMBH"}));
            QVERIFY(frm.pnlAdresTuru->isVisible());
            QVERIFY(!frm.chkIcinde->isChecked()); // firm names again by their beginning
            // Next moves from BERLIN AG to HAMBURG GMBH, whose ADRESID 4 is returned.
            QTest::mouseClick(frm.navSecim->button(ui::DbNavigator::Next), Qt::LeftButton);
            QTest::mouseClick(frm.btnTamam, Qt::LeftButton);
        });
        QCOMPARE(cevap, QStringLiteral("4"));
    }

    void firmSearchMatchesTheBeginning() {
        firmaEkle(1, QStringLiteral("AAA BAKIR"), 0); // "AK" inside the name
        firmaEkle(2, QStringLiteral("Akdeniz Gıda"), 0);
        firmaEkle(3, QStringLiteral("AKSU TEKSTİL"), 0);
        sec(firma(0), [&](TfrmSecim& frm) {
            // In firm lookups both field choices are disabled, the name is searched, and matching
            // starts from the beginning.
            QVERIFY(!frm.rbKodu->isEnabled());
            QVERIFY(!frm.rbAdi->isEnabled());
            QVERIFY(frm.rbAdi->isChecked());
            QVERIFY(!frm.chkIcinde->isChecked());
            // "ak" is upper-cased to AK. The first name starting with it in list order is Akdeniz
            // Gıda, found even though it is written in small letters.
            yaz(frm.edtKelime, QStringLiteral("ak"));
            QCOMPARE(frm.edtKelime->text(), QStringLiteral("AK"));
            // listed in Turkish order, capitals and small letters alike
            QCOMPARE(simdiki(QStringLiteral("ADI")),
                     QStringLiteral("Akdeniz Gıda")); // upper-cased to compare
            QTest::mouseClick(frm.btnSonraki, Qt::LeftButton);
            QCOMPARE(simdiki(QStringLiteral("ADI")), QStringLiteral("AKSU TEKSTİL"));
            // matching anywhere finds the first name holding the text
            QTest::mouseClick(frm.chkIcinde, Qt::LeftButton);
            // With chkIcinde on, Araştır finds AAA BAKIR first because BAKIR contains AK.
            QTest::mouseClick(frm.btnArastir, Qt::LeftButton);
            QCOMPARE(simdiki(QStringLiteral("ADI")), QStringLiteral("AAA BAKIR"));
        });
    }

    void emptySearchText_data() {
        QTest::addColumn<bool>("icinde");
        QTest::addColumn<QString>("kodu");
        QTest::newRow("anywhere: never matches") << true << "340100";
        QTest::newRow("beginning: always matches") << false << "330100";
    }
    // Next puts the current row on 340100. An empty text in anywhere mode matches nothing, so the
    // row stays. In beginning mode every row matches and the search lands on 330100, so Araştır
    // searches from the top, not after the current row.
    void emptySearchText() {
        QFETCH(bool, icinde);
        QFETCH(QString, kodu);
        sec(gumruk(), [&](TfrmSecim& frm) {
            QVERIFY(frm.rbKodu->isEnabled());
            // Code tables start in anywhere mode, unlike firm lookups.
            QVERIFY(frm.chkIcinde->isChecked());
            QTest::mouseClick(frm.navSecim->button(ui::DbNavigator::Next), Qt::LeftButton);
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("340100"));
            if (!icinde) QTest::mouseClick(frm.chkIcinde, Qt::LeftButton);
            QCOMPARE(frm.chkIcinde->isChecked(), icinde);
            QVERIFY(frm.edtKelime->text().isEmpty());
            QTest::mouseClick(frm.btnArastir, Qt::LeftButton);
            QCOMPARE(simdiki(QStringLiteral("KODU")), kodu);
        });
    }

    void codeSearchAndOptions() {
        kod("GUMRUKLER", QStringLiteral("353400"), QStringLiteral("Çeşme Gümrük Müdürlüğü"));
        sec(gumruk(), [&](TfrmSecim& frm) {
            // Choosing code search turns off anywhere matching and puts focus back in edtKelime,
            // ready to type.
            QTest::mouseClick(frm.rbKodu, Qt::LeftButton);
            QVERIFY(frm.rbKodu->isChecked());
            QVERIFY(!frm.chkIcinde->isChecked()); // code search: by the beginning
            QCOMPARE(frm.focusWidget(), frm.edtKelime);
            // "34" from the beginning finds 340100, not 353400.
            yaz(frm.edtKelime, QStringLiteral("34"));
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("340100"));
            // Going back to name search turns anywhere matching on again.
            QTest::mouseClick(frm.rbAdi, Qt::LeftButton);
            QVERIFY(frm.chkIcinde->isChecked());
            QCOMPARE(frm.focusWidget(), frm.edtKelime);
            frm.edtKelime->clear();
            // The typed text is upper-cased by Turkish rules (ç to Ç, ş to Ş), and ÇEŞ is found
            // inside the name of 353400.
            yaz(frm.edtKelime, QStringLiteral("çeş"));
            QCOMPARE(frm.edtKelime->text(), QStringLiteral("ÇEŞ"));
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("353400"));
        });
    }

    void nextWrapsAround() {
        kod("GUMRUKLER", QStringLiteral("350100"), QStringLiteral("Mersin Serbest Bölge Gümrük Müdürlüğü"));
        kod("GUMRUKLER", QStringLiteral("360100"), QStringLiteral("Ankara Gümrük Müdürlüğü"));
        sec(gumruk(), [&](TfrmSecim& frm) {
            // "mersin" becomes MERSİN with a dotted capital İ. It matches 330100 and 350100, and
            // Sonraki after the last match returns to the first.
            yaz(frm.edtKelime, QStringLiteral("mersin"));
            QCOMPARE(frm.edtKelime->text(), QStringLiteral("MERSİN"));
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("330100"));
            QTest::mouseClick(frm.btnSonraki, Qt::LeftButton);
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("350100"));
            QTest::mouseClick(frm.btnSonraki, Qt::LeftButton);
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("330100")); // from the top again

            frm.edtKelime->clear();
            // Ankara matches only 360100, the fourth row at index 3. Sonraki finds no other match
            // and keeps it current.
            yaz(frm.edtKelime, QStringLiteral("ankara"));
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("360100"));
            QTest::mouseClick(frm.btnSonraki, Qt::LeftButton);
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("360100")); // the only match stays
            QCOMPARE(frm.grdSecim->currentIndex().row(), 3);
        });
    }

    void backspaceSearchesForNothing() {
        sec(gumruk(), [&](TfrmSecim& frm) {
            yaz(frm.edtKelime, QStringLiteral("gümrük"));
            // 330100 matches GÜMRÜK, so it also matches GÜMRÜ. A search after Backspace would land
            // there, so staying on 340100 shows Backspace does not search.
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("330100"));
            QTest::mouseClick(frm.navSecim->button(ui::DbNavigator::Next), Qt::LeftButton);
            QTest::keyClick(frm.edtKelime, Qt::Key_Backspace);
            QCOMPARE(frm.edtKelime->text(), QStringLiteral("GÜMRÜ"));
            QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("340100"));
        });
    }

    void dottedSmallIFoundWhenTypedNotWhenPasted_data() {
        QTest::addColumn<bool>("yapistir");
        QTest::newRow("typed") << false;
        QTest::newRow("pasted") << true;
    }
    // A typed "izmir" is upper-cased to İZMİR and finds "izmir liman müdürlüğü". Pasted text stays
    // "izmir", and Araştır leaves the current row on 330100.
    void dottedSmallIFoundWhenTypedNotWhenPasted() {
        QFETCH(bool, yapistir);
        kod("GUMRUKLER", QStringLiteral("350100"), QStringLiteral("izmir liman müdürlüğü"));
        sec(gumruk(), [&](TfrmSecim& frm) {
            if (yapistir) {
                QGuiApplication::clipboard()->setText(QStringLiteral("izmir"));
                QTest::keyClick(frm.edtKelime, Qt::Key_V, Qt::ControlModifier);
                QCOMPARE(frm.edtKelime->text(), QStringLiteral("izmir"));
                QTest::mouseClick(frm.btnArastir, Qt::LeftButton);
                QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("330100"));
            } else {
                yaz(frm.edtKelime, QStringLiteral("izmir"));
                QCOMPARE(frm.edtKelime->text(), QStringLiteral("İZMİR"));
                QCOMPARE(simdiki(QStringLiteral("KODU")), QStringLiteral("350100"));
            }
        });
    }

    void bankSearchNeedsTheBranch() {
        m_dm->TarvoDB.execute(QStringLiteral(
            "INSERT INTO BANKALAR (KODU, ADI, SUBE) VALUES ('0064', 'Türkiye İş Bankası', 'Mersin Şubesi'), "
            "('0064', 'Türkiye İş Bankası', 'İstanbul Halkalı Şubesi'), ('0067', 'Yapı Kredi', 'İstanbul "
            "Şubesi')"));
        // Three BANKALAR rows ordered by ADI,SUBE. Two share code 0064, so the branch is needed to
        // tell them apart.
        sec({QStringLiteral("Banka Seçimi"),
             QStringLiteral("BANKALAR"),
             QStringLiteral("KODU,ADI,SUBE"),
             QStringLiteral("KODU"),
             {},
             true,
             9},
            [&](TfrmSecim& frm) {
                QVERIFY(frm.lblSube->isVisible());
                QVERIFY(frm.edtSube->isVisible());
                QCOMPARE(basliklar(frm), (QStringList{"Kodu", "Adı", "Şubesi"}));
                yaz(frm.edtKelime, QStringLiteral("türkiye iş"));
                // branches in Turkish order: İ before M
                QCOMPARE(simdiki(QStringLiteral("SUBE")), QStringLiteral("İstanbul Halkalı Şubesi"));
                // The branch text narrows the name match to the İş Bankası row whose SUBE starts
                // with MER.
                yaz(frm.edtSube, QStringLiteral("mer"));
                QCOMPARE(frm.edtSube->text(), QStringLiteral("MER"));
                QCOMPARE(simdiki(QStringLiteral("SUBE")), QStringLiteral("Mersin Şubesi"));
                // a code search leaves the branch out, and typing there does not search
                QTest::mouseClick(frm.rbKodu, Qt::LeftButton);
                frm.edtKelime->clear();
                QTest::mouseClick(frm.navSecim->button(ui::DbNavigator::Last), Qt::LeftButton);
                // Last then Prior gives a known row. Typing into edtSube during a code search must
                // not move it.
                QTest::mouseClick(frm.navSecim->button(ui::DbNavigator::Prior), Qt::LeftButton);
                QCOMPARE(liste().row(), 2);
                yaz(frm.edtSube, QStringLiteral("x"));
                QCOMPARE(liste().row(), 2);
            });
    }

    void codeLookupWindow() {
        // The caller's 340100 makes row 1 current, which the colour check below relies on.
        sec(gumruk(QStringLiteral("340100")), [&](TfrmSecim& frm) {
            // the size it was drawn at in a small font, at least; larger in a larger one
            QVERIFY(frm.width() >= 685 && frm.height() >= 518);
            QCOMPARE(frm.windowTitle(), QStringLiteral("Gümrük Seçimi"));
            QCOMPARE(frm.focusWidget(), frm.edtKelime);
            QCOMPARE(basliklar(frm), (QStringList{"Kodu", "Adı"}));
            QVERIFY(!frm.pnlAdresTuru->isVisible());
            QVERIFY(!frm.pnlAdi->isVisible());
            QVERIFY(!frm.lblSube->isVisible());
            QVERIFY(!frm.edtSube->isVisible());
            QVERIFY(frm.btnTamam->isDefault());
            QCOMPARE(frm.btnTamam->text(), QStringLiteral("&Tamam"));
            QCOMPARE(frm.btnKapat->text(), QStringLiteral("&Kapat"));
            QCOMPARE(frm.btnArastir->text(), QStringLiteral("&Araştır"));
            QCOMPARE(frm.btnSonraki->text(), QStringLiteral("S&onraki"));
            QCOMPARE(frm.rbKodu->text(), QStringLiteral("Kod&u alanından ara (Alt+U)"));
            QCOMPARE(frm.rbAdi->text(), QStringLiteral("A&dı alanından ara (Alt+D)"));
            QCOMPARE(frm.chkIcinde->text(), QStringLiteral("İçerisinde aranan kelime &geçen tüm kayıtlar"));
            QVERIFY(frm.rbAdi->isChecked());
            // the search buttons are not in the tab order
            QSet<QWidget*> sekme;
            QWidget* w = frm.edtKelime;
            // The focus chain is circular, so the walk is capped at 20 steps. Only visible widgets
            // that take Tab focus are collected.
            for (int i = 0; i < 20; ++i, w = w->nextInFocusChain())
                if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&frm)) sekme.insert(w);
            QVERIFY(sekme.contains(frm.btnTamam));
            QVERIFY(!sekme.contains(frm.btnArastir));
            QVERIFY(!sekme.contains(frm.btnSonraki));

            // the current row in light sky blue, the others in the window colour
            frm.grdSecim->viewport()->update();
            const QImage img = frm.grdSecim->viewport()->grab().toImage();
            // One pixel is sampled per row at the same x, 4 px inside the right edge of column 1
            // and 2 px below the row's top.
            const int x = frm.grdSecim->columnViewportPosition(1) + frm.grdSecim->columnWidth(1) - 4;
            const auto renk = [&](int row) {
                return QColor(img.pixel(x, frm.grdSecim->rowViewportPosition(row) + 2));
            };
            QCOMPARE(renk(1), QColor(166, 202, 240));
            QCOMPARE(renk(0), frm.grdSecim->palette().color(QPalette::Base));
        });
    }

    void refusedStatementGoesToTheErrorDisplay_data() {
        QTest::addColumn<QString>("tablo");
        QTest::addColumn<QString>("alanlar");
        QTest::addColumn<bool>("trkli");
        QTest::addColumn<QString>("hata");
        // Each case must be refused before the dialog shows, with a message naming hata. For ADRES
        // with trkli false the list is ordered by KODU, which the message must mention.
        QTest::newRow("missing column") << "GUMRUKLER"
                                        << "KODU,YOKALAN" << false << "YOKALAN";
        QTest::newRow("code order without a code") << "ADRES"
                                                   << "ADI,ADRESID" << false << "KODU";
        QTest::newRow("not a name") << "GUMRUKLER; DELETE FROM ADRES"
                                    << "KODU,ADI" << false << "tablo";
    }
    void refusedStatementGoesToTheErrorDisplay() {
        QFETCH(QString, tablo);
        QFETCH(QString, alanlar);
        QFETCH(bool, trkli);
        QFETCH(QString, hata);
        testing::MessageRecorder mesajlar;
        bool goruldu = false;
        QString alan = QStringLiteral("ESKİ");
        // sec throws inside runCommand, so alan keeps "ESKİ" and the hook stays installed until
        // cleanup removes it.
        const bool tamam = ui::runCommand([&] {
            alan = sec(
                {QStringLiteral("Seçim"), tablo, alanlar, QStringLiteral("KODU"), QStringLiteral("330100"),
                 trkli, 0},
                [](TfrmSecim&) {}, &goruldu);
        });
        QVERIFY(!tamam);
        QVERIFY(!goruldu);
        QCOMPARE(alan, QStringLiteral("ESKİ"));
        // The failure produces exactly one message for the error display.
        QCOMPARE(mesajlar.entries().size(), 1);
        QVERIFY2(mesajlar.texts().first().contains(hata, Qt::CaseInsensitive),
                 qPrintable(mesajlar.texts().first()));
        QVERIFY(!liste().active());
        // The two base GUMRUKLER rows must still be there afterwards.
        QCOMPARE(testing::scalar(m_dm->TarvoDB, QStringLiteral("SELECT COUNT(*) FROM GUMRUKLER")).toInt(), 2);
    }

    // The domestic-firm lookup over the demo data, as the operation editor opens it.
    void demoFirmLookup() {
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("demo.db"));
        {
            db::Connection c;
            c.openSqliteFile(yol, true);
            fixture::createCustomsTables(c);
            fixture::fillCustomsDemoData(c, QDate(2026, 6, 1));
        }
        TDM1 demo;
        demo.TarvoDB.openSqliteFile(yol);
        // DM1 is pointed at the local module and restored at the end. If a check returns early,
        // cleanup still nulls DM1.
        DM1 = &demo;
        const int yurtIci =
            testing::scalar(
                demo.TarvoDB,
                QStringLiteral("SELECT COUNT(*) FROM ADRES WHERE ADRESSAHIBICINSI = 0 AND IPTAL = 0"))
                .toInt();
        // More than five domestic firms, so the count check covers a real list.
        QVERIFY(yurtIci > 5);
        const QString cevap = sec(firma(0), [&](TfrmSecim& frm) {
            QCOMPARE(liste().recordCount(), yurtIci);
            yaz(frm.edtKelime, QStringLiteral("me"));
            QCOMPARE(simdiki(QStringLiteral("ADI")),
                     QStringLiteral("MERSİN TEKNOLOJİ İTHALAT İHRACAT LTD. ŞTİ."));
            // A screenshot is saved only when TARVO_SCREENSHOT_DIR is set, after pending events so
            // the image is fully painted.
            const QString klasor = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
            if (!klasor.isEmpty()) {
                QApplication::processEvents();
                QVERIFY(frm.grab().save(klasor + QStringLiteral("/lookup.png")));
            }
            // Return accepts the current row, whose ADRESID in the demo data is 2.
            QTest::keyClick(frm.edtKelime, Qt::Key_Return);
        });
        QCOMPARE(cevap, QStringLiteral("2"));
        DM1 = m_dm.get();
    }
};

TARVO_TEST_MAIN(SecimTest)
#include "test_secim.moc"
