/*
 * Tests the warehouse stock report and its screens against a small register of entry and exit
 * declarations, with the clock pinned to noon on 04.04.2024. Before each test, init builds the
 * register through islem, kalem and acma. The tests then either run reports::StokAc or
 * reports::EslesmeyenAc over a db::Dataset and compare rows rendered as text, or drive the main
 * window's stock page, its own window and the over-opening check in operations. Dialogs and
 * message boxes are answered through ui::setModalHook and testing::MessageRecorder. cleanup undoes
 * the hook, the global DM1 and the clock.
 */
#include "support/ExportReaders.h"
#include "support/TestSupport.h"

#include "fixture/DemoData.h"
#include "lookup/formSecim.h"
#include "operations/AcmaFazlasi.h"
#include "operations/formMain.h"
#include "platform/db/TurkishCollation.h"
#include "platform/export/TableExport.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Modal.h"
#include "reports/StokDurumu.h"
#include "reports/formStokDurumu.h"
#include "schema/DataModule1.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

using reports::StokFiltresi;

namespace {

// Parses fixture timestamps; text not in exactly this form gives an invalid QDateTime.
QDateTime zaman(const char* text) {
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Renders a quantity the way the expected rows spell it, with a decimal comma and two places (100
// gives 100,00). A null gives an empty string, so a missing quantity is told apart from zero.
QString miktar(const QVariant& v) {
    return v.isNull() ? QString() : exporter::decimalText(v.toDouble(), false);
}

// Registration numbers of entries E1 and E2, used both when storing them and when openings name
// their items.
const QString kE1 = QStringLiteral("24330100AN000101");
const QString kE2 = QStringLiteral("24330100AN000202");

} // namespace

// Each test starts from a fresh temporary database holding the register that stokKur builds.
class StokDurumuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // The data module under test; every helper reads and writes through its TarvoDB connection.
    std::unique_ptr<TDM1> m_dm;
    // ids of the fixture's rows
    int m_e1 = 0, m_x4 = 0, m_e1k3Acma = 0;
    // Ids of every item row kalem stored, split by whether its operation is an entry (GIRISCIKIS
    // 0) or an exit (any other value).
    QList<int> m_girisKalemleri, m_cikisKalemleri;

    db::Connection& db() { return m_dm->TarvoDB; }

    // Stores one ANT_BEYANNAME row and returns its id. Keys in more are written after the two base
    // fields, so they can override them.
    int islem(int girisCikis, const QString& tescilNo, const QVariantMap& more) {
        QVariantMap v{{QStringLiteral("GIRISCIKIS"), girisCikis}, {QStringLiteral("TESCILNO"), tescilNo}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v[it.key()] = it.value();
        return testing::satirEkle(db(), QStringLiteral("ANT_BEYANNAME"), v);
    }
    // Stores an item with its quantity and unit, then reads back its operation's direction to file
    // the new id under entries or exits. An unknown islemId reads as 0 and is filed as an entry.
    int kalem(int islemId, int sira, double miktar, const char* birim, const QVariantMap& more = {}) {
        QVariantMap v{{QStringLiteral("ANTBEYANNAMEID"), islemId},
                      {QStringLiteral("KALEMSIRANO"), sira},
                      {QStringLiteral("MIKTAR31"), miktar},
                      {QStringLiteral("OLCUBIRIMI31"), QString::fromLatin1(birim)}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v[it.key()] = it.value();
        const int id = testing::satirEkle(db(), QStringLiteral("ANT_HAREKET"), v);
        (testing::scalar(db(),
                         QStringLiteral("SELECT GIRISCIKIS FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = :I"),
                         {islemId})
                     .toInt() == 0
             ? m_girisKalemleri
             : m_cikisKalemleri)
            << id;
        return id;
    }
    // Records that item hareketId opens quantity miktar of item sira of declaration no. The number
    // is stored exactly as given, blanks included.
    int acma(int hareketId, const QString& no, int sira, double miktar) {
        return testing::satirEkle(db(), QStringLiteral("ANT_ACMA"),
                                  {{QStringLiteral("ANTHAREKETID"), hareketId},
                                   {QStringLiteral("ACILACAKBEYANNAMENUMARASI"), no},
                                   {QStringLiteral("ACILACAKKALEMSIRANO"), sira},
                                   {QStringLiteral("ACMAMIKTARI"), miktar}});
    }

    // Entries E1 (three items: partly, wholly and over-opened), E2 (stored with blanks around
    // its number; hundredths that binary sums would miss) and E3 (after the day); exits X1 to X4.
    void stokKur() {
        // E1 counts its days from ESYACIKISTARIHI: 10.01 to 04.04.2024 is 85 days, not the 87 that
        // its registration date would give.
        m_e1 = islem(0, kE1,
                     {{"TESCILTARIHI", zaman("2024-01-08 09:00:00")},
                      {"ESYACIKISTARIHI", zaman("2024-01-10 00:00:00")},
                      {"ANTREPOKODU", "C1"},
                      {"FIRMA", "AKDENİZ GIDA"},
                      {"DOSYAYIL", 2024},
                      {"DOSYASIRA", 5}});
        kalem(m_e1, 1, 100, "KGM",
              {{"GTIP", "090111000000"},
               {"TICARITANIMI", "ÇİĞ KAHVE"},
               {"KAPADEDI", 10},
               {"BRUTKG", 105.5},
               {"NETKG", 100}});
        kalem(m_e1, 2, 50, "KGM", {{"GTIP", "170199100000"}, {"TICARITANIMI", "ŞEKER"}, {"KAPADEDI", 2}});
        kalem(m_e1, 3, 10, "C62", {{"GTIP", "847130000000"}, {"TICARITANIMI", "BİLGİSAYAR"}});
        // The stored number has a blank on each side. The report trims it for display, and
        // openings made against the bare number still match it.
        const int e2 = islem(0, QStringLiteral(" ") + kE2 + QStringLiteral(" "),
                             {{"TESCILTARIHI", zaman("2024-03-01 00:00:00")},
                              {"ANTREPOKODU", "C2"},
                              {"FIRMA", "MERSİN TEKNOLOJİ"},
                              {"DOSYAYIL", 2024},
                              {"DOSYASIRA", 6}});
        const int e2k1 = kalem(e2, 1, 2400.25, "KGM", {{"TICARITANIMI", "PAMUK"}});
        kalem(e2, 2, 0.30, "KGM", {{"TICARITANIMI", "NUMUNE"}});
        kalem(e2, 3, 1.00, "KGM", {{"TICARITANIMI", "NUMUNE 2"}});
        // E3 enters on 10.04.2024, so it is in stock only on days from then on. It has no
        // TESCILTARIHI.
        const int e3 = islem(0, QStringLiteral("24330100AN000303"),
                             {{"ESYACIKISTARIHI", zaman("2024-04-10 00:00:00")}, {"ANTREPOKODU", "C1"}});
        kalem(e3, 1, 5, "KGM");
        // an opening recorded on an entry's item takes nothing out
        acma(e2k1, kE1, 1, 99);

        // X1, dated 01.02.2024 by its ESYACIKISTARIHI, opens 40 of E1/1 and all 50 of E1/2.
        const int x1 = islem(1, QStringLiteral("24330100IM000111"),
                             {{"ESYACIKISTARIHI", zaman("2024-02-01 00:00:00")}, {"ANTREPOKODU", "C1"}});
        const int x1k = kalem(x1, 1, 0, "KGM");
        acma(x1k, kE1, 1, 40);
        acma(x1k, kE1, 2, 50);
        // E2/1 is opened by 0,10 here, with two trailing blanks, and by 0,20 in X2, with a leading
        // blank. Both match, giving the 0,30 opened and 2399,95 left in the expected rows.
        acma(x1k, kE2 + QStringLiteral("  "), 1, 0.10);
        acma(x1k, kE2, 2, 0.10);
        // Ten openings of 0,10 against the 1,00 of E2/3. Adding 0.1 ten times in binary doubles
        // gives slightly less than 1.0, so the expected 0,00 and Kapandı need exact hundredths.
        for (int i = 0; i < 10; ++i)
            acma(x1k, kE2, 3, 0.10);
        // late on the day itself: counted
        const int x2 = islem(1, QStringLiteral("24330100IM000222"),
                             {{"TESCILTARIHI", zaman("2024-04-04 23:30:00")}, {"ANTREPOKODU", "C2"}});
        const int x2k = kalem(x2, 1, 0, "KGM");
        // Kept so the over-opening check can leave this stored opening out when it is edited. It
        // takes 12,50 from E1/3's 10, making that item Fazla Açma.
        m_e1k3Acma = acma(x2k, kE1, 3, 12.50);
        acma(x2k, QStringLiteral(" ") + kE2, 1, 0.20);
        acma(x2k, kE2 + QStringLiteral(" "), 2, 0.20);
        // the next day: counted only from then on
        const int x3 = islem(1, QStringLiteral("24330100IM000333"),
                             {{"ESYACIKISTARIHI", zaman("2024-04-05 08:00:00")}, {"ANTREPOKODU", "C1"}});
        // X3's 30 on E1/1 shows on 05.04 (70 opened, 30 left) but not on 04.04 (40 opened, 60
        // left).
        acma(kalem(x3, 1, 0, "KGM"), kE1, 1, 30);
        // carried over from an earlier register, and an item E1 does not have
        m_x4 = islem(1, QStringLiteral("24330100IM000444"),
                     {{"ESYACIKISTARIHI", zaman("2024-03-15 00:00:00")},
                      {"ANTREPOKODU", "C1"},
                      {"DEVIR", 1},
                      {"FIRMA", "AKDENİZ GIDA"},
                      {"DOSYAYIL", 2024},
                      {"DOSYASIRA", 9}});
        const int x4k = kalem(m_x4, 1, 0, "KGM");
        // A declaration that is not in the register; listed among unmatched openings as Beyanname
        // kayıtta yok.
        acma(x4k, QStringLiteral("23330100AN000999"), 1, 5);
        // E1 exists but has no item 9; listed as Kalem kayıtta yok.
        acma(x4k, kE1, 9, 1);
    }

    // "TESCILNO/KALEM giren açılan kalan durum gün", one per row, in the list's order.
    static QStringList satirlar(db::Dataset& ds) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            auto v = [&](const char* f) { return ds.valueAt(r, ds.fieldIndex(QLatin1String(f))); };
            // TESCILNO is trimmed so E2's stored blanks do not show. Quantities go through miktar,
            // and the day count comes from GUN.
            out << QStringLiteral("%1/%2 %3 %4 %5 %6 %7")
                       .arg(v("TESCILNO").toString().trimmed(), v("KALEMSIRANO").toString(),
                            miktar(v("GIRENMIKTAR")), miktar(v("ACILANMIKTAR")), miktar(v("KALANMIKTAR")),
                            v("DURUM").toString(), v("GUN").toString());
        }
        return out;
    }
    // Keys the rows as trimmed TESCILNO/KALEMSIRANO in the dataset's order, so filtering and
    // sorting can be checked by the list alone.
    static QStringList anahtarlar(db::Dataset& ds) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, ds.fieldIndex(QStringLiteral("TESCILNO"))).toString().trimmed() + u'/' +
                       ds.valueAt(r, ds.fieldIndex(QStringLiteral("KALEMSIRANO"))).toString();
        return out;
    }

    // A filter holding only the stock day, parsed as dd.MM.yyyy; every other field keeps its
    // default.
    StokFiltresi gunu(const char* tarih) {
        StokFiltresi f;
        f.stokTarihi = QDate::fromString(QLatin1String(tarih), QStringLiteral("dd.MM.yyyy"));
        return f;
    }

    // Adds both fixture firms to ADRES so that the firm lookup dialog has them to offer.
    void firmalar() {
        for (const char* f : {"AKDENİZ GIDA", "MERSİN TEKNOLOJİ"})
            testing::satirEkle(
                db(), QStringLiteral("ADRES"),
                {{"ADI", QString::fromUtf8(f)}, {"ADRESSAHIBICINSI", 0}, {"IPTAL", 0}, {"VERGINO", "1"}});
    }

    // Opens the main window on its second page. Returns null if the window never becomes active,
    // which callers check with QVERIFY.
    std::unique_ptr<TfrmMain> anaPencere() {
        auto w = std::make_unique<TfrmMain>(*m_dm);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
        w->lstSayfalar->setCurrentRow(1);
        return w;
    }

    // Finds a row of the page's stock dataset by its trimmed TESCILNO/KALEMSIRANO key; returns -1
    // when it is not listed.
    static int satirBul(TStokDurumuPaneli& p, const QString& anahtar) {
        for (int r = 0; r < p.dsStok.recordCount(); ++r)
            if (p.dsStok.valueAt(r, p.dsStok.fieldIndex(QStringLiteral("TESCILNO"))).toString().trimmed() +
                    u'/' +
                    p.dsStok.valueAt(r, p.dsStok.fieldIndex(QStringLiteral("KALEMSIRANO"))).toString() ==
                anahtar)
                return r;
        return -1;
    }

    // Double-clicks the centre of the row's first cell, so the grid's own double-click handling
    // runs as it would for a user.
    static void ciftTikla(ui::DbGrid* g, int row) {
        const QRect r = g->visualRect(g->model()->index(row, 0));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }

private slots:
    void init() {
        // Every fixture date is judged against this fixed now, so 04.04.2024 is the default stock
        // day.
        sys::Clock::setFixed(zaman("2024-04-04 12:00:00"));
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        // The global DM1 points at this test's data module while the test runs; cleanup clears it
        // before the module is freed.
        DM1 = m_dm.get();
        // stokKur refills these lists, so they are emptied first to keep out ids from the previous
        // test.
        m_girisKalemleri.clear();
        m_cikisKalemleri.clear();
        stokKur();
    }
    void cleanup() {
        // Teardown runs in reverse of setup: hook first, then the global pointer, then the data
        // module before its temporary database, and the clock last.
        ui::setModalHook({});
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        sys::Clock::reset();
    }

    void stockAsOfTheDay_data() {
        QTest::addColumn<QString>("gun");
        QTest::addColumn<QStringList>("beklenen");
        // E1/3 has 12,50 opened against 10, so 10 - 12,50 = -2,50 and its state is Fazla Açma. The
        // 99 recorded on E2/1 against E1/1 is not counted.
        QTest::newRow("the day") << "04.04.2024"
                                 << QStringList{"24330100AN000101/1 100,00 40,00 60,00 Açık 85",
                                                "24330100AN000101/2 50,00 50,00 0,00 Kapandı 85",
                                                "24330100AN000101/3 10,00 12,50 -2,50 Fazla Açma 85",
                                                "24330100AN000202/1 2400,25 0,30 2399,95 Açık 34",
                                                "24330100AN000202/2 0,30 0,30 0,00 Kapandı 34",
                                                "24330100AN000202/3 1,00 1,00 0,00 Kapandı 34"};
        // X3, dated 05.04, now counts: E1/1 has 100 - 40 - 30 = 30 left, and every day count is
        // one higher.
        QTest::newRow("the next day")
            << "05.04.2024" << QStringList{"24330100AN000101/1 100,00 70,00 30,00 Açık 86",
                                           "24330100AN000101/2 50,00 50,00 0,00 Kapandı 86",
                                           "24330100AN000101/3 10,00 12,50 -2,50 Fazla Açma 86",
                                           "24330100AN000202/1 2400,25 0,30 2399,95 Açık 35",
                                           "24330100AN000202/2 0,30 0,30 0,00 Kapandı 35",
                                           "24330100AN000202/3 1,00 1,00 0,00 Kapandı 35"};
        // E2 is not registered until 01.03 and X1 is dated 01.02, so only E1 is listed. It is
        // wholly open, 21 days after 10.01.
        QTest::newRow("before the first exit") << "31.01.2024"
                                               << QStringList{"24330100AN000101/1 100,00 0,00 100,00 Açık 21",
                                                              "24330100AN000101/2 50,00 0,00 50,00 Açık 21",
                                                              "24330100AN000101/3 10,00 0,00 10,00 Açık 21"};
        // E3, entered 10.04, now appears with its 5 untouched after 5 days; E1 is at 96 days.
        QTest::newRow("after the last entry")
            << "15.04.2024"
            << QStringList{"24330100AN000101/1 100,00 70,00 30,00 Açık 96",
                           "24330100AN000101/2 50,00 50,00 0,00 Kapandı 96",
                           "24330100AN000101/3 10,00 12,50 -2,50 Fazla Açma 96",
                           "24330100AN000202/1 2400,25 0,30 2399,95 Açık 45",
                           "24330100AN000202/2 0,30 0,30 0,00 Kapandı 45",
                           "24330100AN000202/3 1,00 1,00 0,00 Kapandı 45",
                           "24330100AN000303/1 5,00 0,00 5,00 Açık 5"};
    }
    void stockAsOfTheDay() {
        QFETCH(QString, gun);
        QFETCH(QStringList, beklenen);
        db::Dataset ds(&db());
        reports::StokAc(ds, gunu(gun.toLatin1().constData()));
        QCOMPARE(satirlar(ds), beklenen);
    }

    void quantitiesAreExactHundredths() {
        db::Dataset ds(&db());
        reports::StokAc(ds, gunu("04.04.2024"));
        const auto deger = [&](const char* anahtar, const char* alan) {
            const int r = int(anahtarlar(ds).indexOf(QLatin1String(anahtar)));
            return ds.valueAt(r, ds.fieldIndex(QLatin1String(alan))).toDouble();
        };
        // compared bit for bit: a sum of binary fractions would be off in the last place
        QVERIFY(deger("24330100AN000202/1", "KALANMIKTAR") == 2399.95);
        QVERIFY(deger("24330100AN000202/1", "ACILANMIKTAR") == 0.30);
        QVERIFY(deger("24330100AN000202/2", "KALANMIKTAR") == 0.0); // 0,30 - 0,10 - 0,20
        QVERIFY(deger("24330100AN000202/3", "KALANMIKTAR") == 0.0); // 1,00 - ten times 0,10
        // The grid model shows column 11 (Kalan Miktar) with a dot between thousands, unlike
        // miktar's plain 2399,95.
        ui::DbGridModel model;
        model.setDataset(&ds);
        model.setColumns(reports::StokKolonlari());
        const int r = int(anahtarlar(ds).indexOf(QStringLiteral("24330100AN000202/1")));
        QCOMPARE(model.index(r, 11).data().toString(), QStringLiteral("2.399,95"));
    }

    void exitItemsAreListedNowhere() {
        db::Dataset ds(&db());
        // On 15.04 every entry, E3 included, is in range, so every entry item should be listed.
        reports::StokAc(ds, gunu("15.04.2024"));
        // the items listed, by operation and item number, against those of the register
        QStringList listelenen;
        for (int r = 0; r < ds.recordCount(); ++r)
            listelenen << ds.valueAt(r, ds.fieldIndex(QStringLiteral("ANTBEYANNAMEID"))).toString() + u'/' +
                              ds.valueAt(r, ds.fieldIndex(QStringLiteral("KALEMSIRANO"))).toString();
        // Maps stored item ids to operation/item keys with SQLite's || concatenation, the same
        // form as listelenen.
        const auto kalemler = [&](const QList<int>& ids) {
            QStringList out;
            for (int id : ids)
                out << testing::scalar(db(),
                                       QStringLiteral("SELECT ANTBEYANNAMEID || '/' || KALEMSIRANO FROM "
                                                      "ANT_HAREKET WHERE ANTHAREKETID = :I"),
                                       {id})
                           .toString();
            return out;
        };
        listelenen.sort();
        QStringList girisler = kalemler(m_girisKalemleri);
        girisler.sort();
        // Both sides are sorted, since the report's own order is not what this test checks.
        QCOMPARE(listelenen, girisler);
        // No exit's item may appear as stock.
        for (const QString& k : kalemler(m_cikisKalemleri))
            QVERIFY2(!listelenen.contains(k), qPrintable(k));
    }

    void filters_data() {
        QTest::addColumn<QString>("antrepo");
        QTest::addColumn<QString>("firma");
        QTest::addColumn<bool>("kalanlar");
        QTest::addColumn<int>("gun");
        QTest::addColumn<QStringList>("beklenen");
        const QStringList e1 = {"24330100AN000101/1", "24330100AN000101/2", "24330100AN000101/3"};
        const QStringList e2 = {"24330100AN000202/1", "24330100AN000202/2", "24330100AN000202/3"};
        // C1 keeps only E1. E3 is also of C1 but enters after the day.
        QTest::newRow("warehouse") << "C1"
                                   << "" << false << -1 << e1;
        QTest::newRow("firm") << ""
                              << "MERSİN TEKNOLOJİ" << false << -1 << e2;
        // Only items with something left: E1/3 at -2,50 and the closed items drop out.
        QTest::newRow("remaining") << ""
                                   << "" << true << -1
                                   << QStringList{"24330100AN000101/1", "24330100AN000202/1"};
        // E2 is exactly 34 days old and E1 is 85, so the filter keeps items strictly older than
        // the number. The -1 in the other rows leaves this filter off.
        QTest::newRow("older than 34 days") << ""
                                            << "" << false << 34 << e1;
        QTest::newRow("older than 33 days") << ""
                                            << "" << false << 33 << e1 + e2;
        // E1 is exactly 85 days old, not older, so nothing is left.
        QTest::newRow("older than 85 days") << ""
                                            << "" << false << 85 << QStringList{};
        QTest::newRow("warehouse and remaining") << "C2"
                                                 << "" << true << -1 << QStringList{"24330100AN000202/1"};
        // A firm with no rows gives an empty list, not an error.
        QTest::newRow("unknown firm") << ""
                                      << "YOK" << false << -1 << QStringList{};
    }
    void filters() {
        QFETCH(QString, antrepo);
        QFETCH(QString, firma);
        QFETCH(bool, kalanlar);
        QFETCH(int, gun);
        QFETCH(QStringList, beklenen);
        StokFiltresi f = gunu("04.04.2024");
        f.antrepoKodu = antrepo;
        f.firma = firma;
        f.yalnizKalanlar = kalanlar;
        f.gundenEski = gun;
        db::Dataset ds(&db());
        reports::StokAc(ds, f);
        QCOMPARE(anahtarlar(ds), beklenen);
    }

    // Every column sorts both ways, by the values it shows (the state by its severity).
    void sortsByEveryColumn() {
        // The states in order of severity. DURUM is compared by its index in this list, not by its
        // text.
        const QStringList durumlar = {reports::DurumAcik, reports::DurumKapandi, reports::DurumFazlaAcma};
        for (const bool stok : {true, false}) {
            const auto& kolonlar = stok ? reports::StokKolonlari() : reports::EslesmeyenKolonlari();
            for (int k = 0; k < kolonlar.size(); ++k) {
                for (const bool azalan : {false, true}) {
                    // On 15.04 there are seven stock items and two unmatched openings, so every
                    // column has at least one adjacent pair to compare.
                    StokFiltresi f = gunu("15.04.2024");
                    f.siralamaKolonu = k;
                    f.azalan = azalan;
                    db::Dataset ds(&db());
                    stok ? reports::StokAc(ds, f) : reports::EslesmeyenAc(ds, f);
                    QVERIFY(ds.recordCount() >= 2);
                    const int fi = ds.fieldIndex(kolonlar[k].field);
                    QVERIFY(fi >= 0);
                    for (int r = 1; r < ds.recordCount(); ++r) {
                        QVariant a = ds.valueAt(r - 1, fi), b = ds.valueAt(r, fi);
                        if (kolonlar[k].field == QLatin1String("DURUM")) {
                            a = durumlar.indexOf(a.toString());
                            b = durumlar.indexOf(b.toString());
                        }
                        // Swapping the pair lets a single ascending check cover the descending
                        // run.
                        if (azalan) std::swap(a, b);
                        // text in the Turkish order of the site's server
                        const bool metin = a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString;
                        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
                        // A null first value always passes, and a null second value after a
                        // non-null one never does. So nulls must come first ascending and last
                        // descending. Text goes through db::compareTurkish on UTF-8 bytes;
                        // anything else goes through QVariant::compare.
                        const bool sirali =
                            a.isNull() ||
                            (!b.isNull() && (metin ? db::compareTurkish(x.constData(), x.size(), y.constData(),
                                                                         y.size()) <= 0
                                                   : QVariant::compare(a, b) != QPartialOrdering::Greater));
                        QVERIFY2(sirali, qPrintable(QStringLiteral("%1 %2: %3 / %4")
                                                        .arg(kolonlar[k].title, azalan ? "azalan" : "artan",
                                                             a.toString(), b.toString())));
                    }
                }
            }
        }
    }

    void unmatchedOpenings_data() {
        QTest::addColumn<QString>("gun");
        QTest::addColumn<QStringList>("beklenen");
        // X4 is dated 15.03.2024, and its file number 2024 and 9 shows as 2024/000009. Each row
        // gives its own item 1 and the declaration number, item and amount it opened.
        QTest::newRow("the day") << "04.04.2024"
                                 << QStringList{
                                        "24330100IM000444 15.03.2024 2024/000009 1 23330100AN000999 1 5,00 "
                                        "Beyanname kayıtta yok",
                                        "24330100IM000444 15.03.2024 2024/000009 1 24330100AN000101 9 1,00 "
                                        "Kalem kayıtta yok"};
        // 14.03 is before X4, so its openings are not yet counted.
        QTest::newRow("before the exit") << "14.03.2024" << QStringList{};
    }
    void unmatchedOpenings() {
        QFETCH(QString, gun);
        QFETCH(QStringList, beklenen);
        db::Dataset ds(&db());
        reports::EslesmeyenAc(ds, gunu(gun.toLatin1().constData()));
        ui::DbGridModel model;
        model.setDataset(&ds);
        model.setColumns(reports::EslesmeyenKolonlari());
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList hucre;
            // Firma and Antrepo Kodu (4, 5) and the displayed amount (8) are skipped. The amount
            // is taken from the dataset through miktar instead.
            for (int c : {0, 1, 2, 3, 6, 7})
                hucre << model.index(r, c).data().toString();
            hucre << miktar(ds.valueAt(r, ds.fieldIndex(QStringLiteral("ACMAMIKTARI"))))
                  << model.index(r, 9).data().toString();
            out << hucre.join(u' ');
        }
        QCOMPARE(out, beklenen);
        // All ten column titles are checked, including those left out of the rows above.
        const QStringList basliklar = {"Çıkış Tescil No",
                                       "Çıkış Tarihi",
                                       "Dosya No",
                                       "Kalem Sıra",
                                       "Firma",
                                       "Antrepo Kodu",
                                       "Açılan Beyanname Tescil No",
                                       "Açılan Kalem Sıra No",
                                       "Açma Miktarı",
                                       "Durum"};
        for (int c = 0; c < basliklar.size(); ++c)
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), basliklar[c]);
    }

    void overOpeningQuestion_data() {
        QTest::addColumn<QString>("no");
        QTest::addColumn<int>("sira");
        QTest::addColumn<double>("miktar");
        QTest::addColumn<bool>("haric"); // editing the stored opening of E1/3
        QTest::addColumn<QString>("soru");
        // The question names the declaration, the item, the amount left and the amount asked for,
        // each with the item's unit and two decimals.
        const QString s = QStringLiteral("%1 beyannamesinin %2. kaleminde kalan miktar %3; açma miktarı %4. "
                                         "Açma, kalan miktarı aşıyor. Yine de kaydedilsin mi?");
        // every stored exit counts, whatever its date: E1/1 has 100 - 40 - 30 = 30 left
        QTest::newRow("within") << kE1 << 1 << 20.0 << false << QString();
        // Exactly what is left is allowed; only going over asks.
        QTest::newRow("all that remains") << kE1 << 1 << 30.0 << false << QString();
        QTest::newRow("a hundredth more")
            << kE1 << 1 << 30.01 << false << s.arg(kE1, "1", "30,00 KGM", "30,01 KGM");
        // The number is trimmed before lookup, and the question shows it trimmed.
        QTest::newRow("blanks around the number") << QStringLiteral("  ") + kE1 + u' ' << 1 << 31.0 << false
                                                  << s.arg(kE1, "1", "30,00 KGM", "31,00 KGM");
        // E1/3 already stands at -2,50, so any further amount asks.
        QTest::newRow("already over") << kE1 << 3 << 1.0 << false << s.arg(kE1, "3", "-2,50 C62", "1,00 C62");
        // Leaving out the stored 12,50 opening (m_e1k3Acma) gives E1/3 its 10 back, so 10 is
        // within.
        QTest::newRow("editing the opening that took it") << kE1 << 3 << 10.0 << true << QString();
        QTest::newRow("editing it to more")
            << kE1 << 3 << 10.01 << true << s.arg(kE1, "3", "10,00 C62", "10,01 C62");
        // E2/2 is left with exactly 0 only if 0,30 - 0,10 - 0,20 is computed in exact hundredths;
        // one hundredth more must still ask.
        QTest::newRow("exactly nothing left")
            << kE2 << 2 << 0.01 << false << s.arg(kE2, "2", "0,00 KGM", "0,01 KGM");
        // Neither an unknown item nor an unknown declaration is asked about, whatever the amount.
        QTest::newRow("unknown item") << kE1 << 9 << 1000.0 << false << QString();
        QTest::newRow("unknown declaration") << "23330100AN000999" << 1 << 1000.0 << false << QString();
    }
    void overOpeningQuestion() {
        QFETCH(QString, no);
        QFETCH(int, sira);
        QFETCH(double, miktar);
        QFETCH(bool, haric);
        QFETCH(QString, soru);
        // Passing 0 as the last argument leaves no stored opening out.
        QCOMPARE(operations::AcmaFazlasiSorusu(*m_dm, no, sira, miktar, haric ? m_e1k3Acma : 0), soru);
    }

    void overOpeningIsAskedAndAnswered_data() {
        QTest::addColumn<double>("miktar");
        // Answers queued for the message boxes; an empty list means no box is expected.
        QTest::addColumn<QList<bool>>("cevap");
        QTest::addColumn<bool>("kaydet");
        QTest::newRow("OK stores") << 40.0 << QList<bool>{true} << true;
        QTest::newRow("Cancel goes back") << 40.0 << QList<bool>{false} << false;
        QTest::newRow("nothing to ask") << 30.0 << QList<bool>{} << true;
    }
    void overOpeningIsAskedAndAnswered() {
        QFETCH(double, miktar);
        QFETCH(QList<bool>, cevap);
        QFETCH(bool, kaydet);
        testing::MessageRecorder rec;
        for (bool c : cevap)
            rec.answer(c);
        // 40 against the 30 left on E1/1 asks: OK stores and Cancel does not. 30 stores without
        // asking.
        QCOMPARE(operations::AcmaFazlasiOnayi(*m_dm, kE1, 1, miktar, 0), kaydet);
        // One recorded message per queued answer: exactly one question when over, none otherwise.
        QCOMPARE(rec.entries().size(), cevap.size());
        if (!cevap.isEmpty()) {
            QCOMPARE(rec.entries().first().kind, ui::MessageKind::OkCancel);
            QVERIFY(rec.entries().first().text.contains(
                QStringLiteral("kalan miktar 30,00 KGM; açma miktarı 40,00 KGM")));
        }
    }

    // The page of the main window: its lists, the red rows, double clicks into the editor.
    void stockPageOpensOperations() {
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        QCOMPARE(w->lstSayfalar->item(1)->text(), QStringLiteral("Stok Durumu"));
        TStokDurumuPaneli& p = *w->stok;
        QCOMPARE(w->sayfalar->currentWidget(), &p);
        // The stock day defaults to the fixed clock's date, and the page has already listed its
        // rows without F7.
        QCOMPARE(p.dtStokTarihi->date(), QDate(2024, 4, 4));
        QCOMPARE(p.grdStok->gridModel()->rowCount(), 6);
        QCOMPARE(p.grdEslesmeyen->gridModel()->rowCount(), 2);
        // The summary counts the six items by state: E1/1 and E2/1 open, three closed, and E1/3
        // over-opened.
        QCOMPARE(p.lblOzet->text(), QStringLiteral("Kalem: 6   Açık: 2   Kapandı: 3   Fazla Açma: 1"));
        QStringList basliklar;
        for (int c = 0; c < p.grdStok->gridModel()->columnCount(); ++c)
            basliklar << p.grdStok->gridModel()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(basliklar, (QStringList{"Tescil No", "Tescil Tarihi", "Dosya No", "Kalem Sıra", "G.T.İ.P.",
                                         "Ticari Tanımı", "Firma", "Antrepo Kodu", "Giren Miktar", "Birim",
                                         "Açılan Miktar", "Kalan Miktar", "Kap Adedi", "Brüt KG", "Net KG",
                                         "Giriş Tarihi", "Gün", "Durum"}));
        const int fazla = satirBul(p, QStringLiteral("24330100AN000101/3"));
        QStringList gorunen;
        for (int c = 0; c < 18; ++c)
            gorunen << p.grdStok->gridModel()
                           ->index(satirBul(p, QStringLiteral("24330100AN000101/1")), c)
                           .data()
                           .toString();
        // Dates show as dd.MM.yyyy, with the time for Tescil Tarihi. Dosya No joins DOSYAYIL and
        // DOSYASIRA padded to six digits. KAPADEDI shows as a plain 10 and BRUTKG as 105,50.
        QCOMPARE(gorunen,
                 (QStringList{"24330100AN000101", "08.01.2024 09:00:00", "2024/000005", "1", "090111000000",
                              "ÇİĞ KAHVE", "AKDENİZ GIDA", "C1", "100,00", "KGM", "40,00", "60,00", "10",
                              "105,50", "100,00", "10.01.2024", "85", "Açık"}));
        // Only the Fazla Açma row is red; every other row has no colour.
        for (int r = 0; r < p.dsStok.recordCount(); ++r)
            QCOMPARE(p.satirRengi(r), r == fazla ? QColor(Qt::red) : QColor());

        QList<int> acilan;
        // Replaces the editor launch with a recorder of the operation that AQANT_Beyanname is on.
        // The flag it receives must be false for every double click here.
        w->AntBeyannameAc = [&](bool yeni) {
            QVERIFY(!yeni);
            acilan << m_dm->AQANT_Beyanname.value(QStringLiteral("ANTBEYANNAMEID")).toInt();
        };
        // A stock row opens the entry that its item belongs to.
        ciftTikla(p.grdStok, fazla);
        QCOMPARE(acilan, QList<int>{m_e1});
        QCOMPARE(w->edTescilNo->text(), kE1); // the operation list shows it now
        // An unmatched row opens the exit that made the opening, X4.
        ciftTikla(p.grdEslesmeyen, 0);
        QCOMPARE(acilan, (QList<int>{m_e1, m_x4}));
        // No message box may appear anywhere on this path.
        QVERIFY(rec.entries().isEmpty());
    }

    void stockPageFiltersAndSorts() {
        firmalar();
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        TStokDurumuPaneli& p = *w->stok;
        QCOMPARE(p.grdStok->gridModel()->rowCount(), 6);

        // typed code waits for F7 and is upper-cased as typed
        QTest::keyClicks(p.edAntrepoKodu, QStringLiteral("c1"));
        QCOMPARE(p.edAntrepoKodu->text(), QStringLiteral("C1"));
        // Typing alone does not rerun the query: there are still six rows.
        QCOMPARE(p.grdStok->gridModel()->rowCount(), 6);
        QTest::keyClick(p.edAntrepoKodu, Qt::Key_F7);
        QCOMPARE(anahtarlar(p.dsStok),
                 (QStringList{"24330100AN000101/1", "24330100AN000101/2", "24330100AN000101/3"}));
        QCOMPARE(p.grdEslesmeyen->gridModel()->rowCount(), 2); // X4 is of C1
        // Clearing the box does not rerun either; the firm pick below does.
        p.edAntrepoKodu->clear();

        // the firm through the lookup, as the user picks it
        ui::setModalHook([&](QDialog& d) {
            // The hook plays the lookup: typing mer narrows the list, and OK returns the firm that
            // is picked.
            auto& frm = dynamic_cast<TfrmSecim&>(d);
            frm.show();
            QTest::keyClicks(frm.edtKelime, QStringLiteral("mer"));
            frm.btnTamam->click();
            return frm.result();
        });
        p.btnFirmaSec->click();
        QCOMPARE(p.edFirma->text(), QStringLiteral("MERSİN TEKNOLOJİ"));
        QCOMPARE(anahtarlar(p.dsStok),
                 (QStringList{"24330100AN000202/1", "24330100AN000202/2", "24330100AN000202/3"}));
        // X4 belongs to AKDENİZ GIDA, so no unmatched opening remains.
        QCOMPARE(p.grdEslesmeyen->gridModel()->rowCount(), 0);
        p.chkKalanlar->click(); // runs at once
        QCOMPARE(anahtarlar(p.dsStok), QStringList{"24330100AN000202/1"});
        // Clearing the firm reruns too, with remaining-only still on: E1/1 and E2/1.
        p.btnFirmaTemizle->click();
        QVERIFY(p.edFirma->text().isEmpty());
        QCOMPARE(anahtarlar(p.dsStok), (QStringList{"24330100AN000101/1", "24330100AN000202/1"}));
        // Turns remaining-only off again, so the sort below sees all six rows.
        p.chkKalanlar->click();

        // a header click sorts by its column, a second one the other way round
        const int kalan = 11;
        // Emitting the header's signal sorts by Kalan Miktar. Ascending puts E1/3 (-2,50) first
        // and E2/1 (2399,95) last.
        p.grdStok->horizontalHeader()->sectionClicked(kalan);
        QCOMPARE(anahtarlar(p.dsStok).first(), QStringLiteral("24330100AN000101/3"));
        QCOMPARE(anahtarlar(p.dsStok).last(), QStringLiteral("24330100AN000202/1"));
        QCOMPARE(p.grdStok->horizontalHeader()->sortIndicatorSection(), kalan);
        QCOMPARE(p.grdStok->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        p.grdStok->horizontalHeader()->sectionClicked(kalan);
        QCOMPARE(anahtarlar(p.dsStok).first(), QStringLiteral("24330100AN000202/1"));
        QCOMPARE(p.grdStok->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // the order stays through a new query; the day is taken at F7
        p.dtStokTarihi->setDate(QDate(2024, 1, 31));
        // F7 on the grid reruns as well. On 31.01 only E1 is listed, in descending remaining order
        // 100, 50, 10, so items 1, 2, 3.
        QTest::keyClick(p.grdStok, Qt::Key_F7);
        QCOMPARE(anahtarlar(p.dsStok),
                 (QStringList{"24330100AN000101/1", "24330100AN000101/2", "24330100AN000101/3"}));
        QVERIFY(rec.entries().isEmpty());
    }

    void stockListsExport_data() {
        QTest::addColumn<QString>("tur");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
    }
    void stockListsExport() {
        QFETCH(QString, tur);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stok.") + tur);
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        TStokDurumuPaneli& p = *w->stok;
        // Only the file dialog is accepted, with the path chosen; any other dialog is refused.
        ui::setModalHook([&](QDialog& d) {
            auto* fd = qobject_cast<QFileDialog*>(&d);
            if (!fd) return int(QDialog::Rejected);
            fd->selectFile(path);
            return int(QDialog::Accepted);
        });
        QAction* disaAktar = nullptr;
        // The export action is found by its menu text.
        for (QAction* a : p.popupStok->actions())
            if (a->text() == QStringLiteral("Dışa Aktar…")) disaAktar = a;
        QVERIFY(disaAktar);
        disaAktar->trigger();
        // A single information message gives the row count and the path.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("BİLGİ: 6 satır dışa aktarıldı: ") + path});
        const int r = satirBul(p, QStringLiteral("24330100AN000202/1")) + 2; // header row, 1-based
        if (tur == QLatin1String("csv")) {
            const QList<QStringList> rows = testing::readCsv(path);
            // Seven rows, the header and the six items, each with all 18 columns.
            QCOMPARE(rows.size(), 7);
            QCOMPARE(rows[0].size(), 18);
            QCOMPARE(rows[0][11], QStringLiteral("Kalan Miktar"));
            // Columns 8 to 11 (Giren Miktar, Birim, Açılan Miktar, Kalan Miktar) hold
            // comma-decimal text in the CSV.
            QCOMPARE(rows[r - 1].mid(8, 4), (QStringList{"2400,25", "KGM", "0,30", "2399,95"}));
        } else {
            const QByteArray sheet = testing::readZip(path).value(QStringLiteral("xl/worksheets/sheet1.xml"));
            // quantities as numbers: Giren, Açılan, Kalan Miktar in columns I, K, L
            for (const auto& [kolon, deger] : {std::pair{"I", "2400.25"}, {"K", "0.3"}, {"L", "2399.95"}}) {
                // The pattern allows any style index, but the cell value must be the plain number
                // with a dot, not the displayed text.
                const QString ref = QStringLiteral("<c r=\"%1%2\" s=\"\\d+\"><v>%3</v></c>")
                                        .arg(QLatin1String(kolon))
                                        .arg(r)
                                        .arg(QLatin1String(deger));
                QVERIFY2(QRegularExpression(ref).match(QString::fromUtf8(sheet)).hasMatch(), qPrintable(ref));
            }
        }
    }

    void stockInItsOwnWindow() {
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        QString baslik;
        int satir = -1;
        // The hook reads the stock window while it is open, then closes it so the modal call
        // returns.
        ui::setModalHook([&](QDialog& d) {
            auto& frm = dynamic_cast<TfrmStokDurumu&>(d);
            frm.show();
            baslik = frm.windowTitle();
            satir = frm.panel->grdStok->gridModel()->rowCount();
            frm.btnKapat->click();
            return frm.result();
        });
        w->btnStokPenceresi->click();
        QCOMPARE(baslik, QStringLiteral("Antrepo Stok Durumu"));
        // The separate window lists the same six items for the same day.
        QCOMPARE(satir, 6);
    }

    // The demo database shows every state.
    void demoShowsEveryState() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        // Builds the demo database for 14.03.2025 and pins the clock to that day, so its day
        // counts and states are fixed.
        fixture::createDemoDatabase(path, QDate(2025, 3, 14));
        sys::Clock::setFixed(zaman("2025-03-14 10:00:00"));
        // DM1 is cleared before the module made by init is replaced, so it never points at a freed
        // one.
        DM1 = nullptr;
        m_dm = std::make_unique<TDM1>();
        m_dm->Uyarlama = QStringLiteral("1.0");
        m_dm->Derleme = QStringLiteral("28");
        m_dm->TarvoDB.openSqliteFile(path);
        DM1 = m_dm.get();
        testing::MessageRecorder rec;
        auto w = anaPencere();
        QVERIFY(w);
        TStokDurumuPaneli& p = *w->stok;
        QSet<QString> durumlar;
        for (int r = 0; r < p.dsStok.recordCount(); ++r)
            durumlar << p.dsStok.valueAt(r, p.dsStok.fieldIndex(QStringLiteral("DURUM"))).toString();
        QCOMPARE(durumlar,
                 (QSet<QString>{reports::DurumAcik, reports::DurumKapandi, reports::DurumFazlaAcma}));
        QSet<QString> nedenler;
        for (int r = 0; r < p.dsEslesmeyen.recordCount(); ++r)
            nedenler
                << p.dsEslesmeyen.valueAt(r, p.dsEslesmeyen.fieldIndex(QStringLiteral("NEDEN"))).toString();
        // At least one opening in the demo names a declaration the register does not have.
        QVERIFY(nedenler.contains(QStringLiteral("Beyanname kayıtta yok")));
        QVERIFY(rec.entries().isEmpty());
    }
};

TARVO_TEST_MAIN(StokDurumuTest)
#include "test_stok_durumu.moc"
