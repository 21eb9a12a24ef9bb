/*
 * Tests of acquisition::YerelVeritabanindanBeyannameGetir, which copies one declaration file into
 * an operation. Each test seeds the file tables (DOSYALAR, KALEMLER, TEMINAT and addresses)
 * through testing::dosyaEkle on the data module's own connection. yeniIslem, or an explicit edit,
 * then puts AQANT_Beyanname into insert or edit state, and getir calls the reader inside a
 * transaction. The test then reads the ANT_* tables back with satirlar, which joins columns with
 * '|' and shows NULL as the text NULL, and with say. init publishes the data module through DM1,
 * and cleanup clears DM1 before it destroys the module and the temporary database.
 */
#include "support/BeyannameDosyasi.h"
#include "support/TestSupport.h"

#include "acquisition/YerelVeritabani.h"
#include "platform/db/DbError.h"
#include "schema/DataModule1.h"

using testing::satirlar;
using testing::say;

// The customs-database reader copying one declaration file into an operation, inside the
// transaction its callers hold.
class YerelOkuyucuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    // The data module of m_tmp; c() is its connection, so rows seeded through it are seen inside
    // the reader's transaction.
    std::unique_ptr<TDM1> m_dm;

    db::Connection& c() { return m_dm->TarvoDB; }

    db::Dataset& yeniIslem() {
        // Leaves AQANT_Beyanname in Insert state with an unsaved row. The carrier and the
        // description are caller values whose survival the tests check: the description must stay,
        // and the carrier is replaced only when the file names one.
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("DOSYAYIL"), 2024);
        ds.setValue(QStringLiteral("DOSYASIRA"), 7);
        ds.setValue(QStringLiteral("GIRISCIKIS"), 0);
        ds.setValue(QStringLiteral("TASIYICIFIRMA"), QStringLiteral("ÖNCEKİ TAŞIYICI"));
        ds.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("ELLE YAZILAN"));
        return ds;
    }

    bool getir(const QString& tescilNo) {
        // The commit runs only if the reader returns; if it throws, t goes out of scope
        // uncommitted, and anErrorReachesTheCaller shows that this takes back the writes.
        db::Transaction t(c());
        const bool bulundu =
            acquisition::YerelVeritabanindanBeyannameGetir(*m_dm, m_dm->AQANT_Beyanname, tescilNo);
        t.commit();
        return bulundu;
    }

private slots:
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        // Set after the module exists and cleared in cleanup before it is destroyed, so DM1 never
        // points at a destroyed module.
        DM1 = m_dm.get();
    }
    void cleanup() {
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
    }

    // Header, items in ascending line number whatever the stored order, openings under
    // their item, both summary declarations under every item, guarantees, names of the
    // consignee and the carrier, and the caller's own columns saved with the row.
    void copiesTheWholeDeclaration() {
        testing::DosyaOrnegi d;
        // The number contains a single quote, so the lookup must cope with a quote inside the
        // number.
        d.tescilNo = QStringLiteral("24330100IM000") + u'\'' + QStringLiteral("01");
        d.aliciAdresId = testing::adresEkle(c(), QStringLiteral("ALICI TİCARET A.Ş."));
        d.tasiyiciAdresId = testing::adresEkle(c(), QStringLiteral("TAŞIMA LOJİSTİK"));
        d.kalemSiraNolari = {2, 3, 1};
        d.acmaSayisi = 1;
        d.ozetBeyanSayisi = 2;
        d.teminatSayisi = 2;
        testing::dosyaEkle(c(), d);
        // A second file under another number, which must not be copied.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("BAŞKA")});

        db::Dataset& ds = yeniIslem();
        QVERIFY(getir(d.tescilNo));
        // The reader saved the new row, which now has an id, and left the dataset in Edit.
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
        const int id = ds.value(QStringLiteral("ANTBEYANNAMEID")).toInt();
        QVERIFY(id > 0);

        const QVariantList baslik{
            d.tescilNo.prepend(QStringLiteral("2024|7|")) +
            QStringLiteral("|2024-03-05 10:15:00|330100|A001|42|AN|7100|ALICI TİCARET A.Ş.|"
                           "TAŞIMA LOJİSTİK|3|33 ABC 123|1234.56|1100.25|ELLE YAZILAN")};
        QCOMPARE(
            satirlar(c(), QStringLiteral("SELECT DOSYAYIL, DOSYASIRA, TESCILNO, TESCILTARIHI, GUMRUKKODU, "
                                         "ANTREPOKODU, KAPADEDI, BEYANTURU, REJIMKODU, FIRMA, TASIYICIFIRMA, "
                                         "CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTKG, NETKG, "
                                         "ACIKLAMA FROM ANT_BEYANNAME")),
            baslik);
        // Ordered by ANTHAREKETID, which is write order: the items were stored as 2, 3, 1 but must
        // come out 1, 2, 3.
        QCOMPARE(
            satirlar(c(),
                     QStringLiteral("SELECT KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, KAPADEDI, MARKA, "
                                    "KONTEYNERNO, BRUTKG, NETKG, MIKTAR31, OLCUBIRIMI31 FROM ANT_HAREKET "
                                    "WHERE ANTBEYANNAMEID = %1 ORDER BY ANTHAREKETID")
                         .arg(id)),
            (QVariantList{
                QStringLiteral("1|847130000001|DİZÜSTÜ BİLGİSAYAR 1|PK|10|MARKA1|KONT1|100.5|90.25|3|KGM"),
                QStringLiteral("2|847130000002|DİZÜSTÜ BİLGİSAYAR 2|PK|20|MARKA2|KONT2|201|180.5|6|KGM"),
                QStringLiteral(
                    "3|847130000003|DİZÜSTÜ BİLGİSAYAR 3|PK|30|MARKA3|KONT3|301.5|270.75|9|KGM")}));
        QCOMPARE(
            satirlar(c(), QStringLiteral(
                              "SELECT h.KALEMSIRANO, a.ACILACAKBEYANNAMENUMARASI, a.ACILACAKKALEMSIRANO, "
                              "a.ACMAMIKTARI, a.BILGININTANIMI FROM ANT_ACMA a JOIN ANT_HAREKET h "
                              "ON h.ANTHAREKETID = a.ANTHAREKETID ORDER BY h.KALEMSIRANO")),
            (QVariantList{QStringLiteral("1|ACILAN-1-1|1|1.5|AÇMA 1"),
                          QStringLiteral("2|ACILAN-2-1|1|1.5|AÇMA 1"),
                          QStringLiteral("3|ACILAN-3-1|1|1.5|AÇMA 1")}));
        // 3 items times 2 summary declarations gives 6 rows.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")), 6);
        QCOMPARE(
            satirlar(c(), QStringLiteral(
                              "SELECT h.KALEMSIRANO, o.OZETBEYANNO, o.OZETBEYANTARIHI FROM ANT_OZETBEYAN o "
                              "JOIN ANT_HAREKET h ON h.ANTHAREKETID = o.ANTHAREKETID "
                              "ORDER BY h.KALEMSIRANO, o.OZETBEYANNO")),
            (QVariantList{QStringLiteral("1|OB-1|2024-03-02 00:00:00"),
                          QStringLiteral("1|OB-2|2024-03-03 00:00:00"),
                          QStringLiteral("2|OB-1|2024-03-02 00:00:00"),
                          QStringLiteral("2|OB-2|2024-03-03 00:00:00"),
                          QStringLiteral("3|OB-1|2024-03-02 00:00:00"),
                          QStringLiteral("3|OB-2|2024-03-03 00:00:00")}));
        // Both guarantees hang on the operation itself, not on its items.
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT ANTBEYANNAMEID, TEMINATTURUKODU, TEMINATTUTARI FROM ANT_TEMINAT "
                                   "ORDER BY ANTTEMINATID")),
                 (QVariantList{QStringLiteral("%1|NK|1000").arg(id), QStringLiteral("%1|NK|2000").arg(id)}));
    }

    void carrierAndConsignee_data() {
        QTest::addColumn<int>("alici");    // 0: none, -1: unknown key, 1: a firm
        QTest::addColumn<int>("tasiyici"); // 0: no activity report, 1: a firm
        QTest::addColumn<QString>("firma");
        QTest::addColumn<QString>("tasiyiciFirma");
        // The carrier from yeniIslem survives when the file has no carrier address.
        QTest::newRow("no activity report keeps the carrier") << 1 << 0 << "ALICI"
                                                              << "ÖNCEKİ TAŞIYICI";
        QTest::newRow("carrier from the activity report") << 1 << 1 << "ALICI"
                                                          << "TAŞIYICI";
        // an empty name is stored as NULL, like every empty text of the operation
        QTest::newRow("unknown consignee") << -1 << 1 << "NULL"
                                           << "TAŞIYICI";
        QTest::newRow("no consignee") << 0 << 0 << "NULL"
                                      << "ÖNCEKİ TAŞIYICI";
    }
    // With alici -1 the key is 999, which no address added here has; the firm is then stored as
    // NULL, like a missing consignee.
    void carrierAndConsignee() {
        QFETCH(int, alici);
        QFETCH(int, tasiyici);
        QFETCH(QString, firma);
        QFETCH(QString, tasiyiciFirma);
        testing::DosyaOrnegi d{.tescilNo = QStringLiteral("T1")};
        if (alici == 1) d.aliciAdresId = testing::adresEkle(c(), QStringLiteral("ALICI"));
        if (alici == -1) d.aliciAdresId = 999;
        if (tasiyici == 1) d.tasiyiciAdresId = testing::adresEkle(c(), QStringLiteral("TAŞIYICI"));
        testing::dosyaEkle(c(), d);
        yeniIslem();
        QVERIFY(getir(d.tescilNo));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT FIRMA, TASIYICIFIRMA FROM ANT_BEYANNAME")),
                 QVariantList{firma + u'|' + tasiyiciFirma});
    }

    void withoutOpeningsSummariesOrGuaranteesTheOperationAndItemsAreWritten() {
        // No openings, summaries or guarantees in the file: the operation and its two items are
        // still written.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"), .kalemSiraNolari = {1, 2}});
        yeniIslem();
        QVERIFY(getir(QStringLiteral("T1")));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE TESCILNO = 'T1'")), 1);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 2);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_ACMA")) +
                     say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN")) +
                     say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT")),
                 0);
    }

    // An operation that already has an item and a guarantee keeps them; the fetched ones
    // come beside them.
    void existingItemsAndGuaranteesAreKept() {
        testing::dosyaEkle(c(),
                           {.tescilNo = QStringLiteral("T1"), .kalemSiraNolari = {1, 2}, .teminatSayisi = 1});
        // This operation gets id 1 in the empty table, which the item and guarantee below
        // hard-code; it is then put into edit, so the reader updates it instead of inserting a new
        // one.
        c().execute(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, TESCILNO) VALUES (2024, 1, 'ESKİ')"));
        c().execute(QStringLiteral(
            "INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO, GTIP) VALUES (1, 9, 'ELLE')"));
        c().execute(QStringLiteral("INSERT INTO ANT_TEMINAT (ANTBEYANNAMEID, TEMINATTURUKODU, TEMINATTUTARI) "
                                   "VALUES (1, 'BM', 5)"));
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.first();
        ds.edit();
        QVERIFY(getir(QStringLiteral("T1")));
        // The hand-written item 9 stays first, and the fetched items come after it under the same
        // operation.
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT ANTBEYANNAMEID, KALEMSIRANO, GTIP FROM ANT_HAREKET "
                                              "ORDER BY ANTHAREKETID")),
                 (QVariantList{QStringLiteral("1|9|ELLE"), QStringLiteral("1|1|847130000001"),
                               QStringLiteral("1|2|847130000002")}));
        QCOMPARE(satirlar(c(), QStringLiteral(
                                   "SELECT ANTBEYANNAMEID, TEMINATTURUKODU, TEMINATTUTARI FROM ANT_TEMINAT "
                                   "ORDER BY ANTTEMINATID")),
                 (QVariantList{QStringLiteral("1|BM|5"), QStringLiteral("1|NK|1000")}));
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
        // Still one operation, and its number is overwritten by the fetched file's.
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME")), QVariantList{"T1"});
    }

    void ofTwoFilesWithOneNumberTheFirstIsCopied() {
        testing::dosyaEkle(c(),
                           {.tescilNo = QStringLiteral("T1"), .kalemSiraNolari = {1}, .teminatSayisi = 1});
        // Same number, different regime, 3 items and 3 guarantees; only the first file inserted is
        // copied, as the counts of 1 below show.
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"),
                                 .rejimKodu = QStringLiteral("4071"),
                                 .kalemSiraNolari = {1, 2, 3},
                                 .teminatSayisi = 3});
        yeniIslem();
        QVERIFY(getir(QStringLiteral("T1")));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT REJIMKODU FROM ANT_BEYANNAME")), QVariantList{"7100"});
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 1);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT")), 1);
    }

    // The number is used exactly as passed: with blanks around it no file has it, and nothing
    // is written nor saved.
    void anUnknownNumberWritesNothing() {
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1")});
        db::Dataset& ds = yeniIslem();
        // " T1 " is not trimmed, so it finds nothing: the result is false, the dataset stays in
        // Insert, and neither operation nor items are written.
        QVERIFY(!getir(QStringLiteral(" T1 ")));
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 0);
    }

    void aNullInTheSourceStaysNull() {
        const int dosya = testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"), .teminatSayisi = 1});
        // Header, item and guarantee columns are set to NULL in the source; the copy keeps them
        // NULL while the net weights still arrive, showing the other columns were copied.
        c().execute(
            QStringLiteral("UPDATE DOSYALAR SET KAPADEDI = NULL, BRUTAGIRLIK = NULL, TESCILTARIHI = NULL, "
                           "ANTREPOKODU = NULL"));
        c().execute(QStringLiteral("UPDATE KALEMLER SET GTIP = NULL, KAPADEDI = NULL, MIKTAR31 = NULL"));
        c().execute(QStringLiteral("UPDATE TEMINAT SET TOPLAMTEMINATTUTARI = NULL WHERE DOSYAID = :D"),
                    {dosya});
        yeniIslem();
        QVERIFY(getir(QStringLiteral("T1")));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT KAPADEDI, BRUTKG, TESCILTARIHI, ANTREPOKODU, NETKG "
                                              "FROM ANT_BEYANNAME")),
                 QVariantList{"NULL|NULL|NULL|NULL|1100.25"});
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT GTIP, KAPADEDI, MIKTAR31, NETKG FROM ANT_HAREKET")),
                 QVariantList{"NULL|NULL|NULL|90.25"});
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT TEMINATTUTARI FROM ANT_TEMINAT")),
                 QVariantList{"NULL"});
    }

    // An error ends the reader where it happened and reaches the caller, whose transaction
    // takes back what was written.
    void anErrorReachesTheCaller() {
        testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T1"), .kalemSiraNolari = {1, 2, 3}});
        // The trigger aborts the insert of item 2, after the header and item 1 are written.
        c().execute(
            QStringLiteral("CREATE TRIGGER ariza BEFORE INSERT ON ANT_HAREKET WHEN NEW.KALEMSIRANO = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'kalem 2 yazılamadı'); END"));
        yeniIslem();
        {
            db::Transaction t(c());
            try {
                acquisition::YerelVeritabanindanBeyannameGetir(*m_dm, m_dm->AQANT_Beyanname,
                                                               QStringLiteral("T1"));
                QFAIL("no error");
            } catch (const db::DbError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("kalem 2 yazılamadı")), qPrintable(e.message()));
            }
            // Inside the still-open transaction, item 1 is visible: the reader does not undo its
            // own writes.
            QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 1);
        }
        // Leaving the block without commit discards the header and item 1.
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET")), 0);
    }
};

TARVO_TEST_MAIN(YerelOkuyucuTest)
#include "test_yerel_okuyucu.moc"
