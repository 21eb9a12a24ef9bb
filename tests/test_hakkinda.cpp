/*
 * Tests the server-information rows behind the about box, and the box itself. A fake query
 * callable answers each diagnostic statement from a table keyed by its exact text and records
 * every call. That lets the tests check the rows built, the order and parameters of the queries,
 * the version gate, and what happens on empty or failing answers. The later tests open a real
 * temporary SQLite data module through the global DM1. They drive the about dialog through the
 * modal hook and compare its labels with the main window's support page. cleanup clears DM1 and
 * the hook after every test function.
 */
#include "support/TestSupport.h"

#include "common/Satici.h"
#include "diagnostics/SunucuBilgisi.h"
#include "diagnostics/formHakkinda.h"
#include "operations/formMain.h"
#include "platform/db/DbError.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

using diag::Kayit;
using diag::Satir;
using diag::Sonuc;

namespace {

// A server that answers each statement text from a table and records what it was asked.
struct SahteSunucu {
    // Keyed by the exact statement text. A statement missing from the table answers an empty
    // Sonuc, because QHash::value returns a default value; the code under test reads that as "no
    // row".
    QHash<QString, Sonuc> cevaplar;
    QString hataVeren; // this statement fails
    // Each call's statement and parameters, in call order. The failing statement is included,
    // because it is appended before the throw.
    QList<QPair<QString, QVariantMap>> sorulan;

    // The returned callable captures this, so take it from the object the test keeps. The tests
    // call sorgu() on their local copy after tamSunucu has returned, never before.
    diag::Sorgu sorgu() {
        return [this](const QString& sql, const QVariantMap& params) {
            sorulan.append({sql, params});
            // The DbError is thrown after the call is recorded, so a test can see which statement
            // failed and that nothing was asked after it.
            if (sql == hataVeren)
                throw db::DbError(QStringLiteral("VIEW SERVER STATE permission was denied"), sql);
            return cevaplar.value(sql);
        };
    }
    // Only the statement texts, in asking order, so a test can compare the query sequence with one
    // QStringList.
    QStringList sorulanMetinler() const {
        QStringList t;
        for (const auto& s : sorulan)
            t << s.first;
        return t;
    }
};

// A one-row answer holding only PRODUCTVERSION, the shape that urunSurumu's statement returns and
// that SurumNumarasi reads.
Sonuc surum(const QString& v) {
    return {{{QStringLiteral("PRODUCTVERSION"), v}}};
}

// A version-15 server with two files: every diagnostic statement answers.
SahteSunucu tamSunucu() {
    SahteSunucu s;
    // The version answer and the product answer carry the same version, so both the gate and the
    // "Veritabanı" row see 15.
    s.cevaplar[diag::sql::urunSurumu()] = surum(QStringLiteral("15.0.2000.5"));
    s.cevaplar[diag::sql::urunBilgisi()] = {
        {{QStringLiteral("PRODUCTVERSION"), QStringLiteral("15.0.2000.5")},
         {QStringLiteral("PRODUCTLEVEL"), QStringLiteral("RTM")},
         {QStringLiteral("EDITION"), QStringLiteral("Express Edition (64-bit)")}}};
    // With the high signal true and the low signal false, this row produces "Boş bellek miktarı
    // yüksek". The four sizes come out unchanged, with " MB" appended.
    s.cevaplar[diag::sql::bellek()] = {
        {{QStringLiteral("SERVERNAME"), QStringLiteral("SRV01\\SQLEXPRESS")},
         {QStringLiteral("total_physical_memory_mb"), qint64(16303)},
         {QStringLiteral("available_physical_memory_mb"), qint64(5120)},
         {QStringLiteral("total_page_file_mb"), qint64(18735)},
         {QStringLiteral("available_page_file_mb"), qint64(4096)},
         {QStringLiteral("system_high_memory_signal_state"), true},
         {QStringLiteral("system_low_memory_signal_state"), false},
         {QStringLiteral("system_memory_state_desc"), QStringLiteral("Available physical memory is high")}}};
    s.cevaplar[diag::sql::islemci()] = {{{QStringLiteral("cpu_count"), 8}}};
    s.cevaplar[diag::sql::baglanti()] = {{{QStringLiteral("Machine Name"), QStringLiteral("SRV01")},
                                          {QStringLiteral("Instance Name"), QStringLiteral("SQLEXPRESS")},
                                          {QStringLiteral("SQLServerIP"), QStringLiteral("10.0.0.5")},
                                          {QStringLiteral("ClientIp"), QStringLiteral("10.0.0.23")}}};
    // Two files of the same database. 512 stays in MB, and 2048 crosses 1024, so it is shown as
    // "2,00 GB".
    s.cevaplar[diag::sql::dosyalar()] = {
        {{QStringLiteral("DatabaseName"), QStringLiteral("MUSTERIDB")},
         {QStringLiteral("Logical_Name"), QStringLiteral("TarvoDB")},
         {QStringLiteral("Physical_Name"), QStringLiteral("D:\\Data\\TarvoDB.mdf")},
         {QStringLiteral("SizeMB"), 512}},
        {{QStringLiteral("DatabaseName"), QStringLiteral("MUSTERIDB")},
         {QStringLiteral("Logical_Name"), QStringLiteral("TarvoDB_log")},
         {QStringLiteral("Physical_Name"), QStringLiteral("D:\\Data\\TarvoDB_log.ldf")},
         {QStringLiteral("SizeMB"), 2048}}};
    s.cevaplar[diag::sql::kullanici()] = {{{QStringLiteral("KULLANICI"), QStringLiteral("sa")}}};
    return s;
}

// The same fake answers both query callables. The default database name equals the DatabaseName of
// the fake's file rows. The list starts empty on every call.
QList<Satir> doldur(SahteSunucu& s, const QString& databaseAdi = QStringLiteral("MUSTERIDB")) {
    QList<Satir> satirlar;
    diag::SqlServerSatirlari(s.sorgu(), s.sorgu(), databaseAdi, satirlar);
    return satirlar;
}

// Reads columns 0 and 1 of each top-level item into a Satir, so the tree's contents compare
// directly with a filled row list.
QList<Satir> listedekiler(const QTreeWidget* lv) {
    QList<Satir> s;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        s.append({lv->topLevelItem(i)->text(0), lv->topLevelItem(i)->text(1)});
    return s;
}

} // namespace

namespace QTest {
// Lets QCOMPARE print a failing Satir, or a list of them, as "[bilgi | deger]". QTest frees the
// returned buffer, hence qstrdup.
template <> char* toString(const Satir& s) {
    return qstrdup(qPrintable(QStringLiteral("[%1 | %2]").arg(s.bilgi, s.deger)));
}
} // namespace QTest

class HakkindaTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function. Tests point DM1 at data modules owned by their own locals,
    // so leaving it set would let a later test reach a destroyed module.
    void cleanup() {
        ui::setModalHook({});
        DM1 = nullptr;
    }

    // The fake server finds its answers by exact text, so any change in spacing, case or line
    // breaks in these statements would make every lookup miss.
    void statementsAreSentAsWritten() {
        QCOMPARE(diag::sql::urunSurumu(),
                 QStringLiteral("select SERVERPROPERTY('productversion') as PRODUCTVERSION"));
        QCOMPARE(diag::sql::urunBilgisi(),
                 QStringLiteral("select SERVERPROPERTY('productversion') as PRODUCTVERSION,SERVERPROPERTY "
                                "('productlevel') as PRODUCTLEVEL,SERVERPROPERTY('edition') as EDITION"));
        QCOMPARE(
            diag::sql::bellek(),
            QStringLiteral("SELECT @@SERVERNAME as SERVERNAME,(total_physical_memory_kb/1024) as "
                           "total_physical_memory_mb,"
                           "(available_physical_memory_kb/1024) as available_physical_memory_mb,\n"
                           "(total_page_file_kb/1024) as total_page_file_mb,(available_page_file_kb/1024) as "
                           "available_page_file_mb,\n"
                           "system_high_memory_signal_state,system_low_memory_signal_state,system_memory_"
                           "state_desc from "
                           "sys.dm_os_sys_memory"));
        QCOMPARE(diag::sql::islemci(), QStringLiteral("SELECT cpu_count FROM sys.dm_os_sys_info"));
        QCOMPARE(diag::sql::baglanti(),
                 QStringLiteral("SELECT SERVERPROPERTY('ComputerNamePhysicalNetBIOS') [Machine "
                                "Name],SERVERPROPERTY('InstanceName') AS [Instance Name],\n"
                                "LOCAL_NET_ADDRESS AS [SQLServerIP],CLIENT_NET_ADDRESS AS [ClientIp] FROM "
                                "SYS.dm_exec_connections WHERE SESSION_ID = @@SPID"));
        QCOMPARE(diag::sql::kullanici(), QStringLiteral("SELECT SUSER_NAME(SUSER_ID()) AS KULLANICI"));
        // the file query neither switches the connection's database nor names a fixed one
        QCOMPARE(
            diag::sql::dosyalar(),
            QStringLiteral("SELECT DB_NAME(database_id) AS DatabaseName,Name AS Logical_Name,Physical_Name, "
                           "(size*8)/1024 SizeMB\n"
                           "FROM sys.master_files WHERE DB_NAME(database_id) = "
                           "COALESCE(NULLIF(:DATABASEADI, ''), DB_NAME())"));
    }

    void fullListOfAVersion15Server() {
        SahteSunucu s = tamSunucu();
        const QList<Satir> satirlar = doldur(s);
        // Row order differs from query order: "Veritabanı" comes second, yet its product query is
        // asked third. The version text starts with a blank, which is how SunucuTanimi joins an
        // empty product prefix for version 15.
        const QList<Satir> beklenen = {
            {QStringLiteral("Sunucu Adı"), QStringLiteral("SRV01\\SQLEXPRESS")},
            {QStringLiteral("Veritabanı"), QStringLiteral(" RTM Express Edition (64-bit) 15.0.2000.5")},
            {QStringLiteral("Toplam Fiziksel Bellek"), QStringLiteral("16303 MB")},
            {QStringLiteral("Boştaki Fiziksel Bellek"), QStringLiteral("5120 MB")},
            {QStringLiteral("Disk Belleği Havuzu"), QStringLiteral("18735 MB")},
            {QStringLiteral("Disk Belleği Olmayan Havuz"), QStringLiteral("4096 MB")},
            {QStringLiteral("Boş Bellek Durumu"), QStringLiteral("Boş bellek miktarı yüksek")},
            {QStringLiteral("Sunucu İşlemci Çekirdek Sayısı"), QStringLiteral("8")},
            {QStringLiteral("Sunucu IP Adresi"), QStringLiteral("10.0.0.5")},
            {QStringLiteral("İstemci IP Adresi"), QStringLiteral("10.0.0.23")},
            {QStringLiteral("TarvoDB"), QStringLiteral("D:\\Data\\TarvoDB.mdf  (512 MB)")},
            {QStringLiteral("TarvoDB_log"), QStringLiteral("D:\\Data\\TarvoDB_log.ldf  (2,00 GB)")},
            {QStringLiteral("Kullanıcı"), QStringLiteral("sa")},
        };
        QCOMPARE(satirlar, beklenen);
        // Version first, then memory, then product details. The product query is asked only after
        // the memory answer has given the server name.
        QCOMPARE(s.sorulanMetinler(),
                 (QStringList{diag::sql::urunSurumu(), diag::sql::bellek(), diag::sql::urunBilgisi(),
                              diag::sql::islemci(), diag::sql::baglanti(), diag::sql::dosyalar(),
                              diag::sql::kullanici()}));
        // the files of the configured database are asked for
        QCOMPARE(s.sorulan[5].second,
                 (QVariantMap{{QStringLiteral("DATABASEADI"), QStringLiteral("MUSTERIDB")}}));

        // a second fill starts from nothing
        QList<Satir> tekrar = satirlar;
        // tekrar already holds the 13 rows. Getting exactly beklenen back shows that the list is
        // cleared before it is filled, not appended to.
        diag::SqlServerSatirlari(s.sorgu(), s.sorgu(), QStringLiteral("MUSTERIDB"), tekrar);
        QCOMPARE(tekrar, beklenen);
    }

    void optionalRowsAreLeftOutWhenTheirQueryIsEmpty() {
        SahteSunucu s = tamSunucu();
        s.cevaplar.remove(diag::sql::islemci());
        s.cevaplar.remove(diag::sql::baglanti());
        s.cevaplar.remove(diag::sql::dosyalar());
        s.cevaplar.remove(diag::sql::kullanici());
        // A null bool makes BellekDurumu return no value, so the "Boş Bellek Durumu" row is left
        // out. Together with the four removed queries, only the first six rows remain.
        s.cevaplar[diag::sql::bellek()].first()[QStringLiteral("system_low_memory_signal_state")] =
            QVariant(QMetaType(QMetaType::Bool));
        QStringList basliklar;
        for (const auto& r : doldur(s))
            basliklar << r.bilgi;
        QCOMPARE(basliklar, (QStringList{QStringLiteral("Sunucu Adı"), QStringLiteral("Veritabanı"),
                                         QStringLiteral("Toplam Fiziksel Bellek"),
                                         QStringLiteral("Boştaki Fiziksel Bellek"),
                                         QStringLiteral("Disk Belleği Havuzu"),
                                         QStringLiteral("Disk Belleği Olmayan Havuz")}));

        // no memory row: nothing at all is listed and nothing more is asked
        s.cevaplar.remove(diag::sql::bellek());
        // Cleared so that only the queries of the next fill are counted.
        s.sorulan.clear();
        QVERIFY(doldur(s).isEmpty());
        // Without a memory row, the fill stops right after asking for it. The product, processor,
        // connection, file and user queries are never sent.
        QCOMPARE(s.sorulanMetinler(), (QStringList{diag::sql::urunSurumu(), diag::sql::bellek()}));
    }

    // The gate reads the number before the first dot of PRODUCTVERSION. 8 is blocked, and 9 and
    // above pass. An empty answer, or a text without a dot, gives 0, which is also blocked.
    void versionGate_data() {
        QTest::addColumn<Sonuc>("cevap");
        QTest::addColumn<int>("surum");
        QTest::addColumn<bool>("engelli");
        QTest::newRow("2000") << surum(QStringLiteral("8.00.2039")) << 8 << true;
        QTest::newRow("2005") << surum(QStringLiteral("9.00.5000.00")) << 9 << false;
        QTest::newRow("2019") << surum(QStringLiteral("15.0.2000.5")) << 15 << false;
        QTest::newRow("no row") << Sonuc() << 0 << true;
        QTest::newRow("no dot") << surum(QStringLiteral("15")) << 0 << true;
    }
    void versionGate() {
        QFETCH(Sonuc, cevap);
        QFETCH(int, surum);
        QFETCH(bool, engelli);
        QCOMPARE(diag::SurumNumarasi(cevap), surum);
        SahteSunucu s = tamSunucu();
        s.cevaplar[diag::sql::urunSurumu()] = cevap;
        const QList<Satir> satirlar = doldur(s);
        if (engelli) {
            // A blocked server gets exactly these two rows; the second one has an empty bilgi.
            QCOMPARE(satirlar, (QList<Satir>{{QStringLiteral("BİLGİ"),
                                              QStringLiteral("Sadece SQL Server 2005 ve üzerinde")},
                                             {QString(), QStringLiteral("bu bilgiler görüntülenebilir")}}));
            // When blocked, nothing is asked after the version query.
            QCOMPARE(s.sorulanMetinler(), QStringList{diag::sql::urunSurumu()});
        } else {
            // Thirteen rows: the full list of the version-15 fake.
            QCOMPARE(satirlar.size(), 13);
        }
    }

    void versionThatIsNoNumberFails() {
        // Unlike "15", which has no dot and gives 0, a text before the dot that is not a number
        // raises DbError instead of falling back to 0.
        QVERIFY_THROWS_EXCEPTION(db::DbError, diag::SurumNumarasi(surum(QStringLiteral("abc.1"))));
    }

    // The description is a product name for majors 8 to 12, and empty otherwise. Then a blank with
    // the level, a blank with the edition and a blank with the version follow. For example,
    // "8.00.2039" gives "SQL Server 2000" + " SP4" + " Standard Edition" + " 8.00.2039".
    void productDescription_data() {
        QTest::addColumn<QString>("surum");
        QTest::addColumn<QString>("tanim");
        QTest::newRow("8") << "8.00.2039"
                           << "SQL Server 2000 SP4 Standard Edition 8.00.2039";
        QTest::newRow("9") << "9.00.5000.00"
                           << "SQL Server 2005 SP4 Standard Edition 9.00.5000.00";
        QTest::newRow("10") << "10.50.6000.34"
                            << "SQL Server 2008 SP4 Standard Edition 10.50.6000.34";
        QTest::newRow("11") << "11.0.7001.0"
                            << "SQL Server 2012 SP4 Standard Edition 11.0.7001.0";
        QTest::newRow("12") << "12.0.6024.0"
                            << "SQL Server 2014 SP4 Standard Edition 12.0.6024.0";
        QTest::newRow("13") << "13.0.5026.0"
                            << " SP4 Standard Edition 13.0.5026.0";
        QTest::newRow("no dot") << "12"
                                << " SP4 Standard Edition 12";
    }
    void productDescription() {
        QFETCH(QString, surum);
        QFETCH(QString, tanim);
        const Sonuc cevap{{{QStringLiteral("PRODUCTVERSION"), surum},
                           {QStringLiteral("PRODUCTLEVEL"), QStringLiteral("SP4")},
                           {QStringLiteral("EDITION"), QStringLiteral("Standard Edition")}}};
        QCOMPARE(diag::SunucuTanimi(cevap), tanim);
        // An answer with no row gives an empty description.
        QCOMPARE(diag::SunucuTanimi({}), QString());
    }

    // Both signals true (given here as the int 1) means a transition; high alone means high, low
    // alone means low, neither means steady. A null on either side gives no value at all.
    void memoryState_data() {
        QTest::addColumn<QVariant>("yuksek");
        QTest::addColumn<QVariant>("dusuk");
        // A null metin marks "no row expected", which an empty string could not express.
        QTest::addColumn<QString>("metin"); // null: no row
        const QVariant bos(QMetaType(QMetaType::Bool));
        QTest::newRow("high") << QVariant(true) << QVariant(false) << "Boş bellek miktarı yüksek";
        QTest::newRow("low") << QVariant(false) << QVariant(true) << "Boş bellek miktarı düşük!";
        QTest::newRow("steady") << QVariant(false) << QVariant(false) << "Bellek kulllanımı iyi durumda";
        QTest::newRow("transition") << QVariant(1) << QVariant(1) << "Bellek kullanımı geçiş durumunda";
        QTest::newRow("high null") << bos << QVariant(false) << QString();
        QTest::newRow("low null") << QVariant(true) << bos << QString();
    }
    void memoryState() {
        QFETCH(QVariant, yuksek);
        QFETCH(QVariant, dusuk);
        QFETCH(QString, metin);
        QCOMPARE(diag::BellekDurumu(yuksek, dusuk).value_or(QString()), metin);
        // value_or alone cannot tell no value from an empty text, so has_value is checked against
        // the null-ness of metin.
        QCOMPARE(diag::BellekDurumu(yuksek, dusuk).has_value(), !metin.isNull());
    }

    // Under 1024 MB the size is a whole number with a dot for thousands; 0 gives an empty number.
    // From 1024 MB on, it is divided by 1024 and shown with two decimals and a decimal comma. For
    // example, 3000000 / 1024 = 2929.6875, which gives "2.929,69".
    void fileSizesUnderTurkishLocale_data() {
        QTest::addColumn<int>("mb");
        QTest::addColumn<QString>("deger");
        QTest::newRow("below one MB") << 0 << "F.mdf  ( MB)";
        QTest::newRow("512") << 512 << "F.mdf  (512 MB)";
        QTest::newRow("1023") << 1023 << "F.mdf  (1.023 MB)";
        QTest::newRow("1024") << 1024 << "F.mdf  (1,00 GB)";
        QTest::newRow("1536") << 1536 << "F.mdf  (1,50 GB)";
        QTest::newRow("2048") << 2048 << "F.mdf  (2,00 GB)";
        QTest::newRow("1 TB") << 1048576 << "F.mdf  (1.024,00 GB)";
        QTest::newRow("rounded") << 3000000 << "F.mdf  (2.929,69 GB)";
    }
    void fileSizesUnderTurkishLocale() {
        QFETCH(int, mb);
        // QTEST fetches the "deger" column itself and compares it with the formatted text for the
        // file name "F.mdf".
        QTEST(diag::DosyaDegeri(QStringLiteral("F.mdf"), mb), "deger");
    }

    // The connection query fails. The eight rows built before it remain: server name, product,
    // four memory sizes, memory state and processor count.
    void failingStatementKeepsTheRowsBeforeIt() {
        SahteSunucu s = tamSunucu();
        s.hataVeren = diag::sql::baglanti();
        QList<Satir> satirlar;
        // The exception is not caught inside the fill; it reaches the caller, with the rows
        // already appended left in the list.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 diag::SqlServerSatirlari(s.sorgu(), s.sorgu(), QString(), satirlar));
        QCOMPARE(satirlar.size(), 8);
        QCOMPARE(satirlar.last().bilgi, QStringLiteral("Sunucu İşlemci Çekirdek Sayısı"));
    }

    // With DM1 on an SQLite data module, the rows describe the SQLite file instead of asking the
    // SQL Server statements.
    void sqliteRowsOfARealDatabase() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        QList<Satir> satirlar;
        diag::SunucuBilgileriniDoldur(satirlar);

        // Runs one statement and returns the first column of the first row, or an invalid QVariant
        // when there is no row.
        const auto tek = [&](const char* sql) {
            QSqlQuery q = dm->TarvoDB.run(QLatin1String(sql), {});
            return q.next() ? q.value(0) : QVariant();
        };
        const qint64 sayfa = tek("pragma page_size").toLongLong();
        const qint64 sayfaSayisi = tek("pragma page_count").toLongLong();
        QVERIFY(sayfa > 0 && sayfaSayisi > 0);
        // a file of some kilobytes: two decimals with a decimal comma
        const QString mb = QLocale().toString(double(sayfa * sayfaSayisi) / (1024 * 1024), 'f', 2);
        QVERIFY2(mb.startsWith(QStringLiteral("0,")), qPrintable(mb));

        const QList<Satir> beklenen = {
            {QStringLiteral("Veritabanı"),
             QStringLiteral("SQLite ") + tek("select sqlite_version()").toString()},
            {QStringLiteral("main"),
             QFileInfo(tmp.path()).absoluteFilePath() + QStringLiteral("  (") + mb + QStringLiteral(" MB)")},
            {QStringLiteral("Sayfa Boyutu"), QString::number(sayfa) + QStringLiteral(" bayt")},
            {QStringLiteral("Sayfa Sayısı"), QString::number(sayfaSayisi)},
            {QStringLiteral("Günlük Kipi"), QStringLiteral("wal")}, // the connection's own choice
        };
        // Five rows in this order; the file row uses the same "path  (size MB)" layout as the
        // server file rows.
        QCOMPARE(satirlar, beklenen);
        // The fill leaves both general datasets closed.
        QVERIFY(!dm->QryGenel.active());
        QVERIFY(!dm->QryGenel2.active());
    }

    // HakkindaGoster shows the dialog through ui's modal hook. The hook runs the checks on the
    // live dialog and returns its result, so no real modal loop blocks the test.
    void aboutBoxShowsVersionLocationAndServer() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        dm->LOKASYONADI = QStringLiteral("MERSİN ANTREPO");
        testing::MessageRecorder messages;
        QList<Satir> beklenen;
        // The expected rows are filled the same way the dialog fills its list.
        diag::SunucuBilgileriniDoldur(beklenen);

        bool goruldu = false;
        const auto sur = [&](TfrmHakkinda& frm) {
            goruldu = true;
            frm.show();
            QCOMPARE(frm.windowTitle(), QStringLiteral("Program Hakkında"));
            QCOMPARE(frm.Sayfalar->currentIndex(), 0);
            // The version text comes from the build, and the location from the data module's
            // LOKASYONADI.
            QCOMPARE(frm.lblUyarlama->text(), QStringLiteral("1.0  Derleme: 28"));
            QCOMPARE(frm.lblLokasyon->text(), QStringLiteral("MERSİN ANTREPO"));
            // The memo repeats the "Veritabanı" row's value, which is the first filled row.
            QCOMPARE(frm.memoBilgi->toPlainText(), QStringLiteral("Veritabanı: ") + beklenen.first().deger);
            QVERIFY(frm.grab().save(QDir(tmp.dir()).filePath(QStringLiteral("hakkinda_sayfa1.png"))));

            // The server list stays empty until its page is shown, so the queries run only on
            // demand.
            QVERIFY(listedekiler(frm.lvSunucu).isEmpty());
            frm.Sayfalar->setCurrentIndex(1);
            QCOMPARE(listedekiler(frm.lvSunucu), beklenen);
            // Leaving the page, coming back and refreshing twice must still list each row once.
            // This shows that every fill clears the tree before adding.
            frm.Sayfalar->setCurrentIndex(0);
            frm.Sayfalar->setCurrentIndex(1);
            QTest::mouseClick(frm.btnTazele, Qt::LeftButton);
            QTest::mouseClick(frm.btnTazele, Qt::LeftButton);
            QCOMPARE(listedekiler(frm.lvSunucu), beklenen); // never duplicated
            QVERIFY(frm.grab().save(QDir(tmp.dir()).filePath(QStringLiteral("hakkinda_sayfa2.png"))));

            // Escape rejects the dialog, which ends it; d.result() then gives the hook's return
            // value.
            QTest::keyClick(&frm, Qt::Key_Escape);
        };
        ui::setModalHook([&](QDialog& d) {
            sur(dynamic_cast<TfrmHakkinda&>(d));
            return d.result();
        });
        HakkindaGoster();
        // goruldu shows that the hook ran, so the checks inside it were not skipped.
        QVERIFY(goruldu);
        // No message box or logged message came up while the box was shown.
        QVERIFY(messages.entries().isEmpty());
    }

    // One vendor: the about box and the main window's "Destek" page give the same company,
    // address, telephone, web address and e-mail.
    void oneVendorAddress() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        const auto yazilar = [](QWidget& w) {
            QStringList out;
            for (QLabel* l : w.findChildren<QLabel*>())
                out << l->text();
            return out;
        };
        TfrmHakkinda hakkinda;
        TfrmMain ana(*dm);
        const QStringList kutuda = yazilar(hakkinda);
        // The main window's last page is the "Destek" page searched here.
        const QStringList destekte = yazilar(*ana.sayfalar->widget(ana.sayfalar->count() - 1));
        // Each vendor text must appear as the whole text of some label on both pages.
        for (const QString& satir :
             {satici::Firma, satici::Adres, satici::TelefonFaks, satici::Web, satici::DestekEPosta}) {
            QVERIFY2(kutuda.contains(satir), qPrintable(satir));
            QVERIFY2(destekte.contains(satir), qPrintable(satir));
        }
        // and no other address or telephone in either
        for (const QStringList& l : {kutuda, destekte})
            for (const QString& t : l)
                if (t.contains(QLatin1String("Tel:")) || t.contains(QLatin1String("Mersin")))
                    QVERIFY2(t == satici::TelefonFaks || t == satici::Adres, qPrintable(t));
        // Reset before dm goes out of scope; cleanup resets it again.
        DM1 = nullptr;
    }

    // An empty location must leave the label empty instead of keeping the text it was built with.
    // FormShow is called directly, without showing the form.
    void emptyLocationReplacesTheDesignText() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        DM1 = dm.get();
        dm->LOKASYONADI.clear();
        TfrmHakkinda frm;
        frm.FormShow();
        QCOMPARE(frm.lblLokasyon->text(), QString());
    }
};

TARVO_TEST_MAIN(HakkindaTest)
#include "test_hakkinda.moc"
