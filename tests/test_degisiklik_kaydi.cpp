// The history of the register as it is written: one row per operation and transaction, holding
// every changed column of the rows written, in the transaction of the change, chained by
// hashes; refused writes that would bypass it, and --verify-history.
#include "support/BeyannameDosyasi.h"
#include "support/GecmisKayitlari.h"
#include "support/Program.h"
#include "support/TestSupport.h"
#include "support/WebServisi.h"

#include "acquisition/TopluBeyanname.h"
#include "acquisition/VeriGetirme.h"
#include "history/DegisiklikKaydi.h"
#include "history/GecmisListesi.h"
#include "operations/AntrepoIslemSil.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Rows.h"
#include "platform/system/Clock.h"
#include "platform/system/Sha256.h"
#include "schema/DataModule1.h"
#include "schema/WarehouseTables.h"
#include "startup/Baslangic.h"
#include "startup/Kripto.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <optional>

using testing::gecmis;
using testing::satirlar;
using testing::say;

namespace {

QDateTime mart(int gun, int saat = 10) {
    return QDateTime(QDate(2024, 3, gun), QTime(saat, 0));
}

const db::TableDef& gecmisTablosu(const QString& ad) {
    static const QList<db::TableDef> tablolar = schema::historyTables(db::Backend::SqlServer);
    for (const auto& t : tablolar)
        if (t.name == ad) return t;
    qFatal("no table %s", qPrintable(ad));
}

// Two workstations, each running its commands one after the other, both at the same time.
QList<testing::Sonuc> ikiIstasyon(const testing::Ortam& o, const QList<QList<QStringList>>& istasyonlar) {
    struct Akis {
        QList<QStringList> komutlar;
        std::unique_ptr<QProcess> surec;
    };
    std::vector<Akis> akislar;
    for (const auto& k : istasyonlar)
        akislar.push_back({k, nullptr});
    const auto baslat = [&](Akis& a) {
        a.surec = std::make_unique<QProcess>();
        a.surec->setProcessEnvironment(o.ortam());
        a.surec->setWorkingDirectory(o.yol(QString()));
        a.surec->start(testing::program(), a.komutlar.takeFirst());
    };
    for (Akis& a : akislar)
        baslat(a);
    QList<testing::Sonuc> out;
    QElapsedTimer sure;
    sure.start();
    // a guard against a hang, not a measure
    while (sure.elapsed() < 240000) {
        bool suruyor = false;
        for (Akis& a : akislar) {
            if (!a.surec) continue;
            suruyor = true;
            if (!a.surec->waitForFinished(5)) continue;
            testing::Sonuc s;
            s.kod = a.surec->exitStatus() == QProcess::NormalExit ? a.surec->exitCode() : -2;
            s.cikti = QString::fromUtf8(a.surec->readAllStandardOutput());
            s.hata = QString::fromUtf8(a.surec->readAllStandardError());
            out << s;
            a.surec.reset();
            if (!a.komutlar.isEmpty()) baslat(a);
        }
        if (!suruyor) break;
    }
    return out;
}

} // namespace

class DegisiklikKaydiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<testing::MessageRecorder> m_mesajlar;

    db::Connection& c() { return m_dm->TarvoDB; }
    int gecmisSayisi() { return say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK")); }
    // The chain's end: the last number the table's sequence gave, and the last row's hash.
    QString zincirBasi() {
        return satirlar(c(), QStringLiteral("SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = "
                                            "'ANT_DEGISIKLIK'), 0) || '|' || COALESCE((SELECT OZET FROM ANT_DEGISIKLIK "
                                            "ORDER BY DEGISIKLIKID DESC LIMIT 1), '')"))
            .value(0)
            .toString();
    }

    // ADMIN, logged in: from now on the changes are recorded.
    void girisYap() { testing::adminGirisi(*m_dm); }

    // A stored operation with its children, written before the recording began.
    int islemEkle(const QString& tescilNo, int dosyaSira = 57) {
        const int islem = testing::satirEkle(c(), QStringLiteral("ANT_BEYANNAME"),
                                             {{QStringLiteral("DOSYAYIL"), 2024},
                                              {QStringLiteral("DOSYASIRA"), dosyaSira},
                                              {QStringLiteral("GIRISCIKIS"), 0},
                                              {QStringLiteral("TESCILNO"), tescilNo},
                                              {QStringLiteral("TESCILTARIHI"), mart(2)},
                                              {QStringLiteral("ANTREPOKODU"), QStringLiteral("A01")},
                                              {QStringLiteral("BEYANTURU"), QStringLiteral("AN")},
                                              {QStringLiteral("BRUTKG"), 1234.5},
                                              {QStringLiteral("NETKG"), 1000},
                                              {QStringLiteral("FIRMA"), QStringLiteral("ÇİĞDEM DIŞ TİCARET")},
                                              {QStringLiteral("ACIKLAMA"), QStringLiteral("")},
                                              {QStringLiteral("DEVIR"), false},
                                              {QStringLiteral("SAYIMTUTANAKNUMARASI"), qint64(9000000001)},
                                              {QStringLiteral("KAYITZAMANI"), QDateTime(QDate(2024, 3, 2), QTime(9, 5, 7))},
                                              {QStringLiteral("KULLANICI"), 2}});
        for (int k = 1; k <= 2; ++k) {
            const int kalem = testing::satirEkle(c(), QStringLiteral("ANT_HAREKET"),
                                                 {{QStringLiteral("ANTBEYANNAMEID"), islem},
                                                  {QStringLiteral("KALEMSIRANO"), k},
                                                  {QStringLiteral("GTIP"), QStringLiteral("8471.30.00.00")},
                                                  {QStringLiteral("TICARITANIMI"), QStringLiteral("DİZÜSTÜ; \"15\"")},
                                                  {QStringLiteral("KAPADEDI"), 10 * k},
                                                  {QStringLiteral("BRUTKG"), 100.5 * k},
                                                  {QStringLiteral("MIKTAR31"), 3},
                                                  {QStringLiteral("OLCUBIRIMI31"), QStringLiteral("C62")}});
            for (int o = 1; o <= 2; ++o)
                testing::satirEkle(c(), QStringLiteral("ANT_OZETBEYAN"),
                                   {{QStringLiteral("ANTHAREKETID"), kalem},
                                    {QStringLiteral("OZETBEYANNO"), QStringLiteral("OB-%1-%2").arg(k).arg(o)},
                                    {QStringLiteral("OZETBEYANTARIHI"), mart(o)}});
            testing::satirEkle(c(), QStringLiteral("ANT_ACMA"),
                               {{QStringLiteral("ANTHAREKETID"), kalem},
                                {QStringLiteral("ACILACAKBEYANNAMENUMARASI"), QStringLiteral("ACILAN-%1").arg(k)},
                                {QStringLiteral("ACILACAKKALEMSIRANO"), k},
                                {QStringLiteral("ACMAMIKTARI"), 1.25},
                                {QStringLiteral("BILGININTANIMI"), QStringLiteral("açma")}});
        }
        for (int t = 1; t <= 2; ++t)
            testing::satirEkle(c(), QStringLiteral("ANT_TEMINAT"),
                               {{QStringLiteral("ANTBEYANNAMEID"), islem},
                                {QStringLiteral("TEMINATTURUKODU"), QStringLiteral("NK")},
                                {QStringLiteral("TEMINATTUTARI"), 1000 * t}});
        return islem;
    }

    // The operation as the main list shows it, current.
    void listede(int islem) { testing::listedeBul(*m_dm, islem); }

    // The rows of one operation in the warehouse tables.
    testing::TabloMetinleri islemSatirlari(int islem) {
        testing::TabloMetinleri hepsi = testing::antrepoTablolari(c());
        QSet<QString> kalemler;
        for (auto it = hepsi.cbegin(); it != hepsi.cend(); ++it)
            if (it.key().startsWith(QLatin1String("ANT_HAREKET#")) &&
                it->value(QStringLiteral("ANTBEYANNAMEID")) == QString::number(islem))
                kalemler << it.key().section(u'#', 1);
        testing::TabloMetinleri out;
        for (auto it = hepsi.cbegin(); it != hepsi.cend(); ++it) {
            const QString tablo = it.key().section(u'#', 0, 0);
            const bool bu = tablo == QLatin1String("ANT_BEYANNAME") ? it.key().section(u'#', 1) == QString::number(islem)
                            : tablo == QLatin1String("ANT_HAREKET") || tablo == QLatin1String("ANT_TEMINAT")
                                ? it->value(QStringLiteral("ANTBEYANNAMEID")) == QString::number(islem)
                                : kalemler.contains(it->value(QStringLiteral("ANTHAREKETID")));
            if (bu) out.insert(it.key(), *it);
        }
        return out;
    }

    // The settings row was there before the recording began: the history holds only its changes.
    static testing::TabloMetinleri sabitlerDisinda(testing::TabloMetinleri t) {
        for (auto it = t.begin(); it != t.end();)
            it = it.key().startsWith(QLatin1String("ANT_SABITLER#")) ? t.erase(it) : std::next(it);
        return t;
    }

    void dogrula() {
        const history::DogrulamaSonucu d = history::GecmisiDogrula(c());
        QVERIFY2(d.tamam, qPrintable(d.hata));
        QCOMPARE(d.satirSayisi, qint64(gecmisSayisi()));
    }

private slots:
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        m_mesajlar = std::make_unique<testing::MessageRecorder>();
        // the program's clock is not the history's: that is the server's
        sys::Clock::setFixed(QDateTime(QDate(2020, 6, 1), QTime(8, 0)));
    }
    void cleanup() {
        m_mesajlar.reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        sys::Clock::setFixed({});
    }

    // The history's text reads back as written, whatever the values hold, and is ASCII; a text
    // of another form reads as nothing.
    void theTextReadsBackAsWritten() {
        const QString ozel = QStringLiteral("\"tırnak\" \\ ters; ÇĞİÖŞÜ çğıöşü € \u0001\u001f\u007f\u00a0 "
                                            "\u202e \U0001F600 son");
        const QList<history::SatirDegisikligi> satirlar{
            {QStringLiteral("ANT_BEYANNAME"), 7, history::kGuncelleme,
             {{QStringLiteral("ACIKLAMA"), QStringLiteral(""), ozel},
              {QStringLiteral("BRUTKG"), QStringLiteral("1234.50"), QString()}}},
            {QStringLiteral("ANT_HAREKET"), 12, history::kEkleme, {{QStringLiteral("GTIP"), QString(), ozel}}},
            {QStringLiteral("ANT_TEMINAT"), 3, history::kSilme, {}},
            {QStringLiteral("ANT_SABITLER"), QVariant(), history::kSilme,
             {{QStringLiteral("RAPORLINK"), QStringLiteral("x"), QString()}}},
        };
        const QByteArray metin = history::DegisikliklerMetni(satirlar);
        for (const char ch : metin)
            QVERIFY2(uchar(ch) >= 0x20 && uchar(ch) < 0x7f, metin.constData());
        const QList<history::SatirDegisikligi> okunan = history::DegisiklikleriCoz(QString::fromLatin1(metin));
        QCOMPARE(okunan.size(), satirlar.size());
        for (int i = 0; i < satirlar.size(); ++i) {
            QCOMPARE(okunan[i].tablo, satirlar[i].tablo);
            QCOMPARE(okunan[i].anahtar.isNull(), satirlar[i].anahtar.isNull());
            QCOMPARE(okunan[i].anahtar.toLongLong(), satirlar[i].anahtar.toLongLong());
            QCOMPARE(okunan[i].islem, satirlar[i].islem);
            QCOMPARE(okunan[i].alanlar, satirlar[i].alanlar);
            // null and empty apart (QString's == takes them for one)
            for (int k = 0; k < satirlar[i].alanlar.size(); ++k) {
                QCOMPARE(okunan[i].alanlar[k].eski.isNull(), satirlar[i].alanlar[k].eski.isNull());
                QCOMPARE(okunan[i].alanlar[k].yeni.isNull(), satirlar[i].alanlar[k].yeni.isNull());
            }
        }
        for (const QString& bozuk : {QStringLiteral("[[\"ANT_HAREKET\",1,\"E\"]]"),
                                     QStringLiteral("[[\"ANT_HAREKET\",1,\"E\",[[\"A\",\"1\",\"2\"]]]]"),
                                     QStringLiteral("[[\"ANT_HAREKET\",1,\"G\",[[\"A\",\"1\"]]]]"), QStringLiteral("{")})
            QVERIFY2(history::DegisiklikleriCoz(bozuk).isEmpty(), qPrintable(bozuk));
    }

    // The hash is SHA-256 whatever computes it: the program's agrees with Qt's at every length
    // around the algorithm's blocks.
    void theHashIsSha256_data() {
        QTest::addColumn<int>("uzunluk");
        for (int n : {0, 1, 55, 56, 63, 64, 65, 119, 120, 4096, 100001})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void theHashIsSha256() {
        QFETCH(int, uzunluk);
        QByteArray veri(uzunluk, Qt::Uninitialized);
        for (int i = 0; i < uzunluk; ++i)
            veri[i] = char((i * 131 + 7) & 0xff);
        QCOMPARE(sys::sha256Hex(veri), QCryptographicHash::hash(veri, QCryptographicHash::Sha256).toHex());
    }

    // Start-up creates the history and its indexes (SQLite keeps no head row: the table's
    // sequence holds the chain's end); a second start changes nothing. A history of the first
    // layout, a row per changed column, is set aside whole and a new chain begins.
    void tablesAtStartUp() {
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK")), 0);
        const auto kolonlar = [&](const QString& tablo) {
            return satirlar(c(), QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('%1')").arg(tablo));
        };
        const auto indeksler = [&] {
            return satirlar(c(), QStringLiteral("SELECT tbl_name || '.' || name FROM sqlite_master WHERE type = 'index' "
                                                "AND name LIKE 'IX_ANT_DEGISIKLIK%' ORDER BY name"));
        };
        QCOMPARE(kolonlar(QStringLiteral("ANT_DEGISIKLIK")),
                 QVariantList{"DEGISIKLIKID,SIRA,ZAMAN,KULLANICIID,KULLANICILOGON,ISTASYON,KOMUT,ANTBEYANNAMEID,"
                              "DEGISIKLIKLER,OZET"});
        const QVariantList yeniIndeksler{"ANT_DEGISIKLIK.IX_ANT_DEGISIKLIK_BEYANNAME",
                                         "ANT_DEGISIKLIK.IX_ANT_DEGISIKLIK_ZAMAN"};
        QCOMPARE(indeksler(), yeniIndeksler);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ANT_DEGISIKLIKZINCIR'")), 0);
        startup::VeritabaniniHazirla(*m_dm);
        QCOMPARE(indeksler(), yeniIndeksler);
        QCOMPARE(zincirBasi(), QStringLiteral("0|"));

        // a register whose history was kept in the first layout
        c().execute(QStringLiteral("DROP TABLE ANT_DEGISIKLIK"));
        c().execute(QStringLiteral(
            "CREATE TABLE ANT_DEGISIKLIK (DEGISIKLIKID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, SIRA int, ZAMAN "
            "datetime, KULLANICIID int, KULLANICILOGON nvarchar(100), ISTASYON nvarchar(100), KOMUT nvarchar(100), "
            "TABLO varchar(30), ISLEM varchar(1), ANAHTAR int, ANTBEYANNAMEID int, KOLON varchar(30), ESKIDEGER "
            "nvarchar(1000), YENIDEGER nvarchar(1000), OZET varchar(64))"));
        c().execute(QStringLiteral("CREATE INDEX IX_ANT_DEGISIKLIK_BEYANNAME ON ANT_DEGISIKLIK (ANTBEYANNAMEID)"));
        c().execute(QStringLiteral("CREATE INDEX IX_ANT_DEGISIKLIK_ZAMAN ON ANT_DEGISIKLIK (ZAMAN)"));
        c().execute(QStringLiteral("CREATE TABLE ANT_DEGISIKLIKZINCIR (ZINCIRID INTEGER NOT NULL PRIMARY KEY "
                                   "AUTOINCREMENT, SONSIRA int, SONOZET varchar(64))"));
        c().execute(QStringLiteral("INSERT INTO ANT_DEGISIKLIK (SIRA, TABLO, KOLON, YENIDEGER, OZET) VALUES "
                                   "(1, 'ANT_SABITLER', 'RAPORLINK', 'http://eski', 'abc'), "
                                   "(2, 'ANT_SABITLER', 'RAPORLINK', 'http://yeni', 'def')"));
        c().execute(QStringLiteral("INSERT INTO ANT_DEGISIKLIKZINCIR (SONSIRA, SONOZET) VALUES (2, 'def')"));
        startup::VeritabaniniHazirla(*m_dm);
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT SIRA || ' ' || YENIDEGER || ' ' || OZET FROM ANT_DEGISIKLIK_ESKI "
                                              "ORDER BY SIRA")),
                 (QVariantList{"1 http://eski abc", "2 http://yeni def"}));
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT SONSIRA || ' ' || SONOZET FROM ANT_DEGISIKLIKZINCIR_ESKI")),
                 QVariantList{"2 def"});
        QCOMPARE(kolonlar(QStringLiteral("ANT_DEGISIKLIK")).value(0).toString().section(u',', -2),
                 QStringLiteral("DEGISIKLIKLER,OZET"));
        QCOMPARE(indeksler(), yeniIndeksler);
        QCOMPARE(zincirBasi(), QStringLiteral("0|"));

        girisYap();
        db::Dataset& ds = m_dm->AQANT_Sabitler;
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("RAPORLINK"), QStringLiteral("http://rapor"));
        ds.post();
        QVERIFY(zincirBasi().startsWith(QStringLiteral("1|")));
        startup::VeritabaniniHazirla(*m_dm);
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK_ESKI")), 2);
        dogrula();
    }

    // SQL Server receives the history's tables and indexes as these statements.
    void sqlServerStatements() {
        namespace sql = db::sqlserver;
        const QString gecmisTablo = sql::createTableSql(gecmisTablosu(QStringLiteral("ANT_DEGISIKLIK")));
        QVERIFY2(gecmisTablo.startsWith(QStringLiteral(
                     "create table ANT_DEGISIKLIK (DEGISIKLIKID         int                  identity,"
                     "SIRA                 int                  null,ZAMAN                datetime             null,")),
                 qPrintable(gecmisTablo));
        QVERIFY(gecmisTablo.contains(QStringLiteral(",KULLANICILOGON       nvarchar(100)        null,")));
        QVERIFY(gecmisTablo.contains(QStringLiteral(",ANTBEYANNAMEID       int                  null,"
                                                    "DEGISIKLIKLER        text                 null,")));
        QVERIFY2(gecmisTablo.endsWith(QStringLiteral("OZET                 varchar(64)          null,constraint "
                                                     "PK_ANT_DEGISIKLIK primary key (DEGISIKLIKID))")),
                 qPrintable(gecmisTablo));
        QCOMPARE(sql::createTableSql(gecmisTablosu(QStringLiteral("ANT_DEGISIKLIKZINCIR"))),
                 QStringLiteral("create table ANT_DEGISIKLIKZINCIR (ZINCIRID             int                  "
                                "identity,SONSIRA              int                  null,SONOZET              "
                                "varchar(64)          null,constraint PK_ANT_DEGISIKLIKZINCIR primary key (ZINCIRID))"));
        QStringList indeksler;
        for (const schema::IndexDef& i : schema::warehouseIndexes())
            if (i.table == QLatin1String("ANT_DEGISIKLIK")) indeksler << sql::createIndexSql(i.table, i.name, i.columns);
        QCOMPARE(indeksler,
                 (QStringList{QStringLiteral("if not exists (select 1 from sysindexes where name = "
                                             "'IX_ANT_DEGISIKLIK_BEYANNAME' AND id = object_id('ANT_DEGISIKLIK')) "
                                             "create index IX_ANT_DEGISIKLIK_BEYANNAME on ANT_DEGISIKLIK "
                                             "(ANTBEYANNAMEID)"),
                              QStringLiteral("if not exists (select 1 from sysindexes where name = "
                                             "'IX_ANT_DEGISIKLIK_ZAMAN' AND id = object_id('ANT_DEGISIKLIK')) "
                                             "create index IX_ANT_DEGISIKLIK_ZAMAN on ANT_DEGISIKLIK (ZAMAN)")}));
        QCOMPARE(db::Dialect::create(db::Backend::SqlServer)->currentDateTime(), QStringLiteral("GETDATE()"));
    }

    // A row stored by a dataset outside any transaction: its values in one history row, in a
    // transaction of their own with the row; who, where, which command and when by the
    // server's clock. An edit records only what changed, old and new.
    void aPostIsRecordedWithIt() {
        girisYap();
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("DOSYAYIL"), 2025);
        ds.setValue(QStringLiteral("DOSYASIRA"), 3);
        ds.setValue(QStringLiteral("TESCILNO"), QStringLiteral("25330100AN000001"));
        ds.setValue(QStringLiteral("TESCILTARIHI"), QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
        ds.setValue(QStringLiteral("BRUTKG"), 1234.5);
        ds.setValue(QStringLiteral("DEVIR"), false);
        ds.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral(""));
        const QDateTime once = QDateTime::currentDateTime().addSecs(-1);
        {
            const history::Komut komut(QStringLiteral("Deneme Komutu"));
            ds.post();
        }
        QVERIFY(!c().inTransaction());
        const int id = ds.value(QStringLiteral("ANTBEYANNAMEID")).toInt();
        QCOMPARE(gecmis(c(), QStringLiteral("SIRA, TABLO, ISLEM, ANAHTAR, ANTBEYANNAMEID, KOLON, ESKIDEGER, YENIDEGER")),
                 (QVariantList{QStringLiteral("1|ANT_BEYANNAME|E|%1|%1|DOSYAYIL|NULL|2025").arg(id),
                               QStringLiteral("1|ANT_BEYANNAME|E|%1|%1|DOSYASIRA|NULL|3").arg(id),
                               QStringLiteral("1|ANT_BEYANNAME|E|%1|%1|TESCILNO|NULL|25330100AN000001").arg(id),
                               QStringLiteral("1|ANT_BEYANNAME|E|%1|%1|TESCILTARIHI|NULL|2025-01-02 00:00:00").arg(id),
                               QStringLiteral("1|ANT_BEYANNAME|E|%1|%1|BRUTKG|NULL|1234.50").arg(id),
                               QStringLiteral("1|ANT_BEYANNAME|E|%1|%1|ACIKLAMA|NULL|").arg(id),
                               QStringLiteral("1|ANT_BEYANNAME|E|%1|%1|DEVIR|NULL|0").arg(id)}));
        QCOMPARE(gecmisSayisi(), 1);
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT FROM ANT_DEGISIKLIK")),
                 QVariantList{QStringLiteral("1|ADMIN|%1|Deneme Komutu").arg(QSysInfo::machineHostName())});
        const QDateTime zaman =
            db::parseDateTimeText(testing::scalar(c(), QStringLiteral("SELECT ZAMAN FROM ANT_DEGISIKLIK WHERE SIRA = 1")).toString());
        QVERIFY2(zaman >= once.addMSecs(-once.time().msec()) && zaman <= QDateTime::currentDateTime(),
                 qPrintable(zaman.toString(Qt::ISODate)));

        ds.edit();
        ds.setValue(QStringLiteral("BRUTKG"), 1300.75);
        ds.setValue(QStringLiteral("DOSYAYIL"), 2025); // set, not changed
        ds.setValue(QStringLiteral("ACIKLAMA"), QVariant());
        ds.post();
        QCOMPARE(gecmis(c(), QStringLiteral("SIRA, ISLEM, KOLON, ESKIDEGER, YENIDEGER, KOMUT"), QStringLiteral("SIRA > 1")),
                 (QVariantList{"2|G|BRUTKG|1234.50|1300.75|TarvoAntrepo", "2|G|ACIKLAMA||NULL|TarvoAntrepo"}));
        // the text as it is stored and hashed
        QCOMPARE(testing::scalar(c(), QStringLiteral("SELECT DEGISIKLIKLER FROM ANT_DEGISIKLIK WHERE SIRA = 2")).toString(),
                 QStringLiteral("[[\"ANT_BEYANNAME\",%1,\"G\",[[\"BRUTKG\",\"1234.50\",\"1300.75\"],"
                                "[\"ACIKLAMA\",\"\",null]]]]")
                     .arg(id));
        QVERIFY(zincirBasi().startsWith(QStringLiteral("2|")));
        dogrula();
    }

    // When the history cannot be written, the change is not written either: the store and the
    // record share one transaction, whether the dataset began it or the caller did. The record
    // is written as the transaction commits: a post of the dataset's own fails, and the row
    // stays as the user had it, to be stored again; a caller's commit fails, and its rows
    // go back to the stored ones.
    void aChangeThatCannotBeRecordedIsNotStored_data() {
        QTest::addColumn<bool>("cagiraninIslemi");
        QTest::newRow("own transaction") << false;
        QTest::newRow("caller's transaction") << true;
    }
    void aChangeThatCannotBeRecordedIsNotStored() {
        QFETCH(bool, cagiraninIslemi);
        girisYap();
        c().execute(QStringLiteral("CREATE TRIGGER ariza BEFORE INSERT ON ANT_DEGISIKLIK WHEN NEW.DEGISIKLIKLER LIKE "
                                   "'%FIRMA%' BEGIN SELECT RAISE(ABORT, 'geçmiş yazılamadı'); END"));
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("TESCILNO"), QStringLiteral("T1"));
        ds.setValue(QStringLiteral("FIRMA"), QStringLiteral("FİRMA"));
        try {
            std::optional<db::Transaction> t;
            if (cagiraninIslemi) t.emplace(c());
            ds.post();
            QVERIFY(cagiraninIslemi);
            // the caller reads its own write before the commit
            QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
            t->commit();
            QFAIL("stored without its history");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("geçmiş yazılamadı")), qPrintable(e.message()));
        }
        QVERIFY(!c().inTransaction());
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(gecmisSayisi(), 0);
        QCOMPARE(zincirBasi(), QStringLiteral("0|"));
        c().execute(QStringLiteral("DROP TRIGGER ariza"));
        if (cagiraninIslemi) {
            QCOMPARE(ds.state(), db::Dataset::State::Browse);
            QCOMPARE(ds.recordCount(), 0);
            ds.append();
            ds.setValue(QStringLiteral("TESCILNO"), QStringLiteral("T1"));
            ds.setValue(QStringLiteral("FIRMA"), QStringLiteral("FİRMA"));
        } else {
            QCOMPARE(ds.state(), db::Dataset::State::Insert);
            QCOMPARE(ds.value(QStringLiteral("FIRMA")).toString(), QStringLiteral("FİRMA"));
        }
        ds.post();
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
        QCOMPARE(gecmis(c(), QStringLiteral("SIRA, KOLON")), (QVariantList{"1|TESCILNO", "1|FIRMA"}));
        dogrula();
    }

    // A commit that fails after the history was written into the transaction (here a deferred
    // key) and is tried again stores the history once.
    void aCommitTriedAgainRecordsOnce() {
        c().execute(QStringLiteral("CREATE TABLE ana (id INTEGER PRIMARY KEY)"));
        c().execute(QStringLiteral("CREATE TABLE ertele (x INTEGER REFERENCES ana (id) DEFERRABLE INITIALLY DEFERRED)"));
        girisYap();
        db::Dataset& ds = m_dm->AQANT_Sabitler;
        ds.open();
        db::Transaction t(c());
        c().execute(QStringLiteral("INSERT INTO ertele (x) VALUES (5)"));
        ds.edit();
        ds.setValue(QStringLiteral("RAPORLINK"), QStringLiteral("http://rapor"));
        ds.post();
        QVERIFY_THROWS_EXCEPTION(db::DbError, t.commit());
        QVERIFY(c().inTransaction());
        c().execute(QStringLiteral("DELETE FROM ertele"));
        t.commit();
        QCOMPARE(gecmisSayisi(), 1);
        QCOMPARE(gecmis(c(), QStringLiteral("SIRA, KOLON, YENIDEGER")), QVariantList{"1|RAPORLINK|http://rapor"});
        dogrula();
    }

    // Once the history is kept, a statement that writes a warehouse table without it is
    // refused before it reaches the database; other tables are written as ever.
    void aWriteAroundTheHistoryIsRefused_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO ANT_TEMINAT (ANTBEYANNAMEID, TEMINATTUTARI) VALUES (1, 5)";
        QTest::newRow("update, lower case") << "  update ant_beyanname SET ACIKLAMA = 'X'";
        QTest::newRow("delete, bracketed") << "DELETE FROM [ANT_HAREKET] WHERE ANTHAREKETID = 1";
        QTest::newRow("insert or replace, schema") << "INSERT OR REPLACE INTO main.ANT_SABITLER (RAPORLINK) VALUES ('x')";
        QTest::newRow("delete without from") << "DELETE ANT_ACMA";
    }
    void aWriteAroundTheHistoryIsRefused() {
        QFETCH(QString, sql);
        const int islem = islemEkle(QStringLiteral("T1"));
        const testing::TabloMetinleri once = testing::antrepoTablolari(c());
        girisYap();
        try {
            c().execute(sql);
            QFAIL("written around the history");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("değişiklik geçmişine geçmeden")), qPrintable(e.message()));
        }
        QCOMPARE(testing::antrepoTablolari(c()), once);
        QCOMPARE(gecmisSayisi(), 0);
        // the customs product's tables are not the register's
        QCOMPARE(c().execute(QStringLiteral("UPDATE SABITLER SET LOKASYONADI = 'MERSİN'")), 1);
        c().setChangeRecorder(nullptr);
        c().execute(QStringLiteral("UPDATE ANT_BEYANNAME SET ACIKLAMA = 'Y' WHERE ANTBEYANNAMEID = :I"), {islem});
    }

    // "Antrepo İşlem Sil": the operation, its items with their summary declarations and
    // openings, its guarantees go, and the history keeps every value each of them had,
    // readable by the operation and by its file number.
    void aDeletedOperationKeepsEveryValue() {
        const int islem = islemEkle(QStringLiteral("T1"));
        const int baska = islemEkle(QStringLiteral("T2"), 58);
        const testing::TabloMetinleri silinecek = islemSatirlari(islem);
        QCOMPARE(silinecek.size(), 1 + 2 + 4 + 2 + 2);
        girisYap();
        listede(islem);
        m_mesajlar->answer(true);
        QVERIFY(operations::AntrepoIslemSil(*m_dm));
        QCOMPARE(m_mesajlar->texts().last(), QStringLiteral("BİLGİ: Antrepo işlemi silindi."));
        QCOMPARE(islemSatirlari(islem).size(), 0);
        QCOMPARE(islemSatirlari(baska).size(), silinecek.size());

        // every value back from the history of the delete: one row, every row written in it
        QCOMPARE(gecmisSayisi(), 1);
        testing::TabloMetinleri gecmisten;
        db::Rows r(c(), testing::gecmisSorgusu(QStringLiteral("TABLO, ANAHTAR, KOLON, ESKIDEGER, YENIDEGER, ISLEM, "
                                                              "KOMUT, ANTBEYANNAMEID")));
        while (r.next()) {
            QCOMPARE(r.value(5).toString(), history::kSilme);
            QCOMPARE(r.value(6).toString(), QStringLiteral("Antrepo İşlem Sil"));
            QCOMPARE(r.value(7).toInt(), islem);
            QVERIFY(r.value(4).isNull());
            gecmisten[r.value(0).toString() + u'#' + r.value(1).toString()].insert(r.value(2).toString(),
                                                                                r.value(3).toString());
        }
        QCOMPARE(gecmisten, silinecek);
        // children before their parents, as the keys require
        const QVariantList sira = gecmis(c(), QStringLiteral("TABLO"));
        QCOMPARE(sira.first().toString(), QStringLiteral("ANT_OZETBEYAN"));
        QCOMPARE(sira.last().toString(), QStringLiteral("ANT_BEYANNAME"));

        // the lists still find it, by the operation and by the number it had
        QCOMPARE(history::IslemDosyaNo(*m_dm, islem), QStringLiteral("2024/000057"));
        db::Dataset liste(&c());
        history::GecmisFiltresi f;
        f.antBeyannameId = islem;
        history::GecmisiAc(*m_dm, liste, f);
        QCOMPARE(liste.recordCount(), gecmisSayisi());
        f = {};
        f.dosyaNo = QStringLiteral("2024/57");
        history::GecmisiAc(*m_dm, liste, f);
        QCOMPARE(liste.recordCount(), gecmisSayisi());
        QCOMPARE(liste.value(QStringLiteral("DOSYANOSTR")).toString(), QStringLiteral("2024/000057"));
        QVERIFY2(liste.value(QStringLiteral("DEGISIKLIKLERSTR")).toString().endsWith(
                     QStringLiteral("; İşlem %1 silindi").arg(islem)),
                 qPrintable(liste.value(QStringLiteral("DEGISIKLIKLERSTR")).toString()));
        // and not by a number it never had
        f.dosyaNo = QStringLiteral("2024/5");
        history::GecmisiAc(*m_dm, liste, f);
        QCOMPARE(liste.recordCount(), 0);
        dogrula();
    }

    // A fetch or a bulk-import declaration that fails halfway leaves no history row: the rows
    // written before the fault go with the transaction, and the chain goes on from where it
    // stood.
    void aRolledBackDeclarationLeavesNoHistory_data() {
        QTest::addColumn<QString>("yol");
        QTest::newRow("customs database") << "yerel";
        QTest::newRow("web service") << "web";
        QTest::newRow("bulk import") << "toplu";
    }
    void aRolledBackDeclarationLeavesNoHistory() {
        QFETCH(QString, yol);
        std::optional<testing::WebServisi> servis;
        acquisition::VeriKaynagi kaynak;
        if (yol == u"web") {
            servis.emplace();
            testing::gumrukBeyannamesiEkle(servis->gumruk(), QStringLiteral("T1"), 3, 2, 1);
            kaynak = {1, servis->adres(), QStringLiteral("u"), QStringLiteral("p")};
        } else {
            for (int i = 1; i <= 3; ++i)
                testing::dosyaEkle(c(), {.tescilNo = QStringLiteral("T%1").arg(i),
                                         .tescilTarihi = mart(i + 2),
                                         .kalemSiraNolari = {1, 2, 3},
                                         .acmaSayisi = 1,
                                         .ozetBeyanSayisi = 2,
                                         .teminatSayisi = 1});
        }
        // the second item of T1 is refused, after the header and the first item are written
        c().execute(QStringLiteral(
            "CREATE TRIGGER ariza BEFORE INSERT ON ANT_HAREKET WHEN NEW.KALEMSIRANO = 2 AND (SELECT TESCILNO "
            "FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = NEW.ANTBEYANNAMEID) = 'T1' "
            "BEGIN SELECT RAISE(ABORT, 'kalem 2 yazılamadı'); END"));
        girisYap();
        // one change recorded before, so the chain does not start empty
        m_dm->AQANT_Sabitler.open();
        m_dm->AQANT_Sabitler.edit();
        m_dm->AQANT_Sabitler.setValue(QStringLiteral("RAPORLINK"), QStringLiteral("http://rapor"));
        m_dm->AQANT_Sabitler.post();
        const QString bas = zincirBasi();

        const auto islemler = [&] { return say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")); };
        const auto getir = [&](const QString& tescilNo) {
            auto islem = acquisition::IslemVeriKumesi(*m_dm);
            islem->append();
            islem->setValue(QStringLiteral("TESCILNO"), tescilNo);
            islem->setValue(QStringLiteral("KULLANICI"), 1);
            acquisition::GetirmeSecenekleri s;
            s.yeniIslem = true;
            return acquisition::BeyannameGetir(*m_dm, *islem, kaynak, tescilNo, s);
        };
        if (yol == u"toplu") {
            db::Dataset liste(&c());
            acquisition::TopluFiltre f;
            f.baslangic = QDate(2024, 3, 1);
            f.bitis = QDate(2024, 3, 31);
            acquisition::TopluListeyiAc(*m_dm, liste, f);
            QCOMPARE(liste.recordCount(), 3);
            auto islem = acquisition::IslemVeriKumesi(*m_dm);
            acquisition::TopluAktarim aktarim(*m_dm, *islem);
            QList<int> durumlar;
            QList<int> satirSayilari;
            for (int r = 0; r < liste.recordCount(); ++r) {
                liste.moveTo(r);
                durumlar << aktarim.isle(acquisition::TopluSatiri(liste)).durum;
                satirSayilari << gecmisSayisi();
            }
            QCOMPARE(durumlar, (QList<int>{acquisition::TopluSonuc::Hata, acquisition::TopluSonuc::Islendi,
                                           acquisition::TopluSonuc::Islendi}));
            QCOMPARE(satirSayilari.first(), 1); // nothing of T1
            QVERIFY(satirSayilari[1] > 1);
            QCOMPARE(islemler(), 2);
            QCOMPARE(gecmis(c(), QStringLiteral("KOLON"), QStringLiteral("YENIDEGER = 'T1'")).size(), 0);
            QCOMPARE(gecmis(c(), QStringLiteral("KOLON"), QStringLiteral("YENIDEGER = 'T2'")).size(), 1);
            QCOMPARE(gecmis(c(), QStringLiteral("DISTINCT KOMUT")), QVariantList{"TarvoAntrepo"});
        } else {
            const acquisition::GetirmeSonucu s = getir(QStringLiteral("T1"));
            QCOMPARE(s.durum, acquisition::GetirmeSonucu::Hata);
            QVERIFY2(s.mesaj.contains(QStringLiteral("kalem 2 yazılamadı")), qPrintable(s.mesaj));
            QCOMPARE(islemler(), 0);
            QCOMPARE(gecmisSayisi(), 1);
            QCOMPARE(zincirBasi(), bas);
            // the same declaration once the fault is gone: the chain goes on from row 1
            c().execute(QStringLiteral("DROP TRIGGER ariza"));
            QCOMPARE(getir(QStringLiteral("T1")).durum, acquisition::GetirmeSonucu::Getirildi);
            QCOMPARE(islemler(), 1);
            QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK WHERE SIRA = 2")), 1);
            QCOMPARE(gecmisSayisi(), 2);
        }
        QVERIFY(!c().inTransaction());
        QStringList farklar;
        QCOMPARE(testing::gecmistenKur(c(), {}, 1, &farklar), sabitlerDisinda(testing::antrepoTablolari(c())));
        QCOMPARE(farklar, QStringList());
        dogrula();
    }

    // The history read through the ODBC driver (here onto SQLite) gives back what was hashed:
    // the hash, null and empty texts, times; a chain written through the program's driver
    // verifies through the other. (SQLite's ODBC driver lacks the collation of the warehouse
    // tables' text columns: the rows are written through the program's own, and nothing
    // compares those columns here.)
    void throughOdbc() {
        girisYap();
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("TESCILNO"), QStringLiteral("ÇĞİÖŞÜ ğ"));
        ds.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral(""));
        ds.setValue(QStringLiteral("BRUTKG"), 0.1);
        ds.setValue(QStringLiteral("KAYITZAMANI"), QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6, 789)));
        ds.post();
        ds.edit();
        ds.setValue(QStringLiteral("ACIKLAMA"), QVariant());
        ds.post();
        ds.deleteRow();
        dogrula();
        QCOMPARE(gecmis(c(), QStringLiteral("KOLON, YENIDEGER"), QStringLiteral("SIRA = 1")),
                 (QVariantList{"TESCILNO|ÇĞİÖŞÜ ğ", "BRUTKG|0.10", "ACIKLAMA|", "KAYITZAMANI|2025-02-03 04:05:06.789"}));
        const QVariantList yazilan = satirlar(c(), QStringLiteral("SELECT DEGISIKLIKLER FROM ANT_DEGISIKLIK ORDER BY SIRA"));
        // kept in ASCII, whatever the server's code page
        QVERIFY(yazilan.first().toString().contains(QStringLiteral("\\u00c7\\u011e\\u0130")));
        DM1 = nullptr;
        m_dm.reset(); // the program's connection keeps the file's lock
        db::Connection odbc;
        odbc.openOdbc(QStringLiteral("DRIVER=SQLite3;Database=") + m_tmp->path(), db::Backend::Sqlite);
        const history::DogrulamaSonucu d = history::GecmisiDogrula(odbc);
        QVERIFY2(d.tamam, qPrintable(d.hata));
        QCOMPARE(d.satirSayisi, qint64(3));
        QCOMPARE(satirlar(odbc, QStringLiteral("SELECT DEGISIKLIKLER FROM ANT_DEGISIKLIK ORDER BY SIRA")), yazilan);
    }

    // Two workstations importing at once, each run in its own process and each declaration in
    // its own transaction: their declarations' rows interleave in one chain, numbered without gap
    // or repeat, that --verify-history passes, and every operation's rows are in it.
    void twoProcessesKeepOneChain() {
        c().execute(QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = 1 WHERE LOGONADI = 'ADMIN'"),
                    {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true)});
        // each workstation imports six days, three declarations a day, a day per run
        const int gun = 6, gunde = 3;
        {
            db::Transaction t(c());
            for (int i = 0; i < 2 * gun * gunde; ++i) {
                const bool a = i < gun * gunde;
                testing::dosyaEkle(c(), {.tescilNo = QLatin1String(a ? "A" : "B") +
                                                     QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                                         .tescilTarihi = QDateTime(QDate(2024, a ? 3 : 4, 1 + (i / gunde) % gun),
                                                                   QTime(9, 0).addSecs(i)),
                                         .kalemSiraNolari = {1, 2},
                                         .acmaSayisi = 1,
                                         .ozetBeyanSayisi = 1,
                                         .teminatSayisi = 1,
                                         .dosyaNo = i + 1});
            }
            t.commit();
        }
        const QString ini = m_tmp->writeConfig();
        testing::Ortam o;
        QList<QList<QStringList>> istasyonlar(2);
        for (int is = 0; is < 2; ++is)
            for (int g = 1; g <= gun; ++g) {
                const QString tarih = QDate(2024, is == 0 ? 3 : 4, g).toString(Qt::ISODate);
                istasyonlar[is] << QStringList{QStringLiteral("--config"), ini,  QStringLiteral("--import"), tarih,
                                               tarih, QStringLiteral("ADMIN"), QStringLiteral("parola")};
            }
        const QList<testing::Sonuc> sonuclar = ikiIstasyon(o, istasyonlar);
        QCOMPARE(sonuclar.size(), 2 * gun);
        for (const testing::Sonuc& s : sonuclar) {
            QVERIFY2(s.kod == 0, qPrintable(s.hata + s.cikti));
            QCOMPARE(s.cikti.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("\t2024/")).size(), gunde);
        }
        // the chain passes from one workstation's declarations to the other's and back
        int gecis = 0;
        QChar onceki;
        for (const QVariant& v : satirlar(c(), QStringLiteral("SELECT b.TESCILNO FROM ANT_DEGISIKLIK d JOIN "
                                                               "ANT_BEYANNAME b ON b.ANTBEYANNAMEID = d.ANTBEYANNAMEID "
                                                               "ORDER BY d.SIRA"))) {
            const QChar bu = v.toString().front();
            gecis += !onceki.isNull() && bu != onceki;
            onceki = bu;
        }
        QVERIFY2(gecis >= 2, qPrintable(QStringLiteral("the workstations did not write by turns: %1").arg(gecis)));
        const int n = gecmisSayisi();
        QCOMPARE(n, 2 * gun * gunde); // one per declaration
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(DISTINCT SIRA) FROM ANT_DEGISIKLIK")), n);
        QCOMPARE(say(c(), QStringLiteral("SELECT MAX(SIRA) FROM ANT_DEGISIKLIK")), n);
        QCOMPARE(gecmis(c(), QStringLiteral("DISTINCT KOMUT, KULLANICILOGON")), QVariantList{"--import|ADMIN"});
        QStringList farklar;
        QCOMPARE(testing::gecmistenKur(c(), {}, 0, &farklar), sabitlerDisinda(testing::antrepoTablolari(c())));
        QCOMPARE(farklar, QStringList());

        const testing::Sonuc d = o.calistir({QStringLiteral("--config"), ini, QStringLiteral("--verify-history"),
                                             QStringLiteral("ADMIN"), QStringLiteral("parola")});
        QVERIFY2(d.kod == 0, qPrintable(d.hata));
        QCOMPARE(d.cikti, QStringLiteral("OK %1\n").arg(n));
    }

    // Two connections to one database writing by turns, each keeping its transactions short:
    // each takes the chain from where the other left it.
    void twoConnectionsByTurns() {
        girisYap();
        auto ikinci = m_tmp->openDataModule();
        ikinci->KullaniciId = 2;
        ikinci->KullaniciLOGON = QStringLiteral("AHMET");
        history::GecmisKaydiniBaslat(*ikinci);
        for (TDM1* dm : {m_dm.get(), ikinci.get()})
            dm->AQANT_Beyanname.open();
        for (int i = 0; i < 6; ++i) {
            db::Dataset& ds = (i % 2 == 0 ? m_dm : ikinci)->AQANT_Beyanname;
            ds.append();
            ds.setValue(QStringLiteral("TESCILNO"), QStringLiteral("T%1").arg(i));
            ds.setValue(QStringLiteral("BRUTKG"), 10 * i);
            ds.post();
            // and a change in a transaction of the caller's, beside its other reads
            db::Transaction t(*ds.connection());
            ds.edit();
            ds.setValue(QStringLiteral("NETKG"), i);
            ds.post();
            t.commit();
        }
        QCOMPARE(gecmisSayisi(), 12);
        QCOMPARE(gecmis(c(), QStringLiteral("KULLANICILOGON || ' ' || KOLON")).size(), 18);
        QCOMPARE(gecmis(c(), QStringLiteral("SIRA || ' ' || KULLANICILOGON || ' ' || KOLON"),
                        QStringLiteral("SIRA IN (1, 4, 9, 12)")),
                 (QVariantList{"1 ADMIN TESCILNO", "1 ADMIN BRUTKG", "4 AHMET NETKG", "9 ADMIN TESCILNO",
                               "9 ADMIN BRUTKG", "12 AHMET NETKG"}));
        dogrula();
    }

    // A row changed or deleted outside the program is found: --verify-history names the first
    // row that does not match and ends with 1. A row changed and given a hash of its own
    // breaks the link of the next one; rows deleted at the end are found by the table's
    // sequence, also when the program has written more since.
    void verifyFindsTampering_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("sira");      // the row the statement is about; -1 the last
        QTest::addColumn<QString>("cikti"); // {ID}, {SIRA}: that row's; {SONRAKI}: the next row's id; {N}: rows
        const QString uyusmuyor = QStringLiteral("HATA: Değişiklik geçmişinin {SIRA}. satırı (DEGISIKLIKID {ID}) "
                                                 "özetiyle uyuşmuyor: içeriği ya da bir önceki satırla bağı "
                                                 "değiştirilmiş.\n");
        QTest::newRow("untouched") << QString() << 0 << "OK {N}\n";
        QTest::newRow("a value")
            << "UPDATE ANT_DEGISIKLIK SET DEGISIKLIKLER = REPLACE(DEGISIKLIKLER, '\"1305.00\"]', '\"9999.00\"]') "
               "WHERE SIRA = :S"
            << 5 << uyusmuyor;
        QTest::newRow("a null made empty")
            << "UPDATE ANT_DEGISIKLIK SET DEGISIKLIKLER = REPLACE(DEGISIKLIKLER, '\"\",null]', '\"\",\"\"]') "
               "WHERE SIRA = :S"
            << 2 << uyusmuyor;
        QTest::newRow("a written row left out")
            << "UPDATE ANT_DEGISIKLIK SET DEGISIKLIKLER = json_remove(DEGISIKLIKLER, '$[0]') WHERE SIRA = :S" << -1
            << uyusmuyor;
        QTest::newRow("the time") << "UPDATE ANT_DEGISIKLIK SET ZAMAN = '2020-01-01 00:00:00' WHERE SIRA = :S" << 8
                                  << uyusmuyor;
        QTest::newRow("the user") << "UPDATE ANT_DEGISIKLIK SET KULLANICILOGON = 'VELI' WHERE SIRA = :S" << 3
                                  << uyusmuyor;
        QTest::newRow("the operation") << "UPDATE ANT_DEGISIKLIK SET ANTBEYANNAMEID = 99 WHERE SIRA = :S" << 6
                                       << uyusmuyor;
        QTest::newRow("a row deleted")
            << "DELETE FROM ANT_DEGISIKLIK WHERE SIRA = :S" << 4
            << "HATA: Değişiklik geçmişinin 4. satırı eksik (silinmiş); ardından gelen satır: 5. satır, "
               "DEGISIKLIKID {SONRAKI}.\n";
        QTest::newRow("the first row deleted")
            << "DELETE FROM ANT_DEGISIKLIK WHERE SIRA = :S" << 1
            << "HATA: Değişiklik geçmişinin 1. satırı eksik (silinmiş); ardından gelen satır: 2. satır, "
               "DEGISIKLIKID {SONRAKI}.\n";
        QTest::newRow("the last row deleted")
            << "DELETE FROM ANT_DEGISIKLIK WHERE SIRA = :S" << -1
            << "HATA: Değişiklik geçmişinin {SIRA}. satırı eksik (silinmiş); zincir başı {SIRA}. satırı gösteriyor.\n";
        QTest::newRow("the last row deleted, then more written")
            << "DELETE FROM ANT_DEGISIKLIK WHERE SIRA = :S; yaz" << -1
            << "HATA: Değişiklik geçmişinin {SIRA}. satırının numarası (DEGISIKLIKID {N1}) sırasıyla uyuşmuyor: "
               "önceki satırlar silinmiş.\n";
        QTest::newRow("the sequence changed")
            << "UPDATE sqlite_sequence SET seq = seq + 1 WHERE name = 'ANT_DEGISIKLIK'" << -1
            << "HATA: Değişiklik geçmişinin {N1}. satırı eksik (silinmiş); zincir başı {N1}. satırı gösteriyor.\n";
        QTest::newRow("a value with its hash made again")
            << "yeniden" << 5
            << "HATA: Değişiklik geçmişinin 6. satırı (DEGISIKLIKID {SONRAKI}) özetiyle uyuşmuyor: içeriği ya da "
               "bir önceki satırla bağı değiştirilmiş.\n";
    }
    void verifyFindsTampering() {
        QFETCH(QString, sql);
        QFETCH(int, sira);
        QFETCH(QString, cikti);
        c().execute(QStringLiteral("UPDATE KULLANICI SET SIFRE = :S, TARVOANTREPOYETKI = 1 WHERE LOGONADI = 'ADMIN'"),
                    {Scrypt(QStringLiteral("PAROLA"), QStringLiteral("517294"), true)});
        const int islem = islemEkle(QStringLiteral("T1"));
        girisYap();
        // a few commands' rows: edits of the weight (row i sets 1300 + i), the second also
        // empties the remark, then the delete of an item
        listede(islem);
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        for (int i = 1; i <= 8; ++i) {
            ds.edit();
            ds.setValue(QStringLiteral("BRUTKG"), 1300 + i);
            if (i == 2) ds.setValue(QStringLiteral("ACIKLAMA"), QVariant());
            ds.post();
        }
        m_dm->AQANT_Hareket.setParam(QStringLiteral("ANTBEYANNAMEID"), islem);
        m_dm->AQANT_Hareket.open();
        QVERIFY(operations::HareketSil(*m_dm));
        const int n = gecmisSayisi();
        QCOMPARE(n, 9);
        if (sira < 0) sira = n;
        const auto id = [&](int s) {
            return testing::scalar(c(), QStringLiteral("SELECT DEGISIKLIKID FROM ANT_DEGISIKLIK WHERE SIRA = :S"), {s})
                .toString();
        };
        cikti.replace(QStringLiteral("{ID}"), id(sira))
            .replace(QStringLiteral("{SIRA}"), QString::number(sira))
            .replace(QStringLiteral("{SONRAKI}"), id(sira + 1))
            .replace(QStringLiteral("{N1}"), QString::number(n + 1))
            .replace(QStringLiteral("{N}"), QString::number(n));
        m_dm.reset(); // the program is not running while someone edits the file
        {
            db::Connection disari;
            disari.openSqliteFile(m_tmp->path());
            if (sql == u"yeniden") {
                // the row changed and hashed again from the row before: only the link of the next breaks
                disari.execute(QStringLiteral("UPDATE ANT_DEGISIKLIK SET DEGISIKLIKLER = REPLACE(DEGISIKLIKLER, "
                                              "'\"1305.00\"]', '\"1.00\"]') WHERE SIRA = :S"),
                               {sira});
                db::Rows r(disari, QStringLiteral("SELECT SIRA, ZAMAN, KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT, "
                                                  "ANTBEYANNAMEID, DEGISIKLIKLER FROM ANT_DEGISIKLIK WHERE SIRA = :S"),
                           {sira});
                QVERIFY(r.next());
                const auto metin = [&](int i) { return r.value(i).isNull() ? QString() : r.value(i).toString(); };
                QVERIFY(metin(7).contains(QStringLiteral("\"1.00\"")));
                history::GecmisSatiri s{r.value(0).toInt(), db::parseDateTimeText(r.value(1).toString()), r.value(2),
                                        metin(3), metin(4), metin(5), r.value(6), metin(7)};
                const QString onceki =
                    disari.scalar(QStringLiteral("SELECT OZET FROM ANT_DEGISIKLIK WHERE SIRA = :S"), {sira - 1}).toString();
                disari.execute(QStringLiteral("UPDATE ANT_DEGISIKLIK SET OZET = :O WHERE SIRA = :S"),
                               {history::SatirOzeti(onceki, s), sira});
            } else if (!sql.isEmpty()) {
                const QString ilki = sql.section(QStringLiteral("; "), 0, 0);
                QCOMPARE(disari.execute(ilki, ilki.contains(u':') ? QVariantList{sira} : QVariantList{}), 1);
            }
        }
        if (sql.endsWith(QLatin1String("; yaz"))) {
            // the program goes on writing after the rows at the end went
            m_dm = m_tmp->openDataModule();
            DM1 = m_dm.get();
            girisYap();
            listede(islem);
            m_dm->AQANT_Beyanname.edit();
            m_dm->AQANT_Beyanname.setValue(QStringLiteral("BRUTKG"), 1);
            m_dm->AQANT_Beyanname.post();
            QCOMPARE(gecmisSayisi(), n);
            m_dm.reset();
        }
        testing::Ortam o;
        const testing::Sonuc d =
            o.calistir({QStringLiteral("--config"), m_tmp->writeConfig(), QStringLiteral("--verify-history"),
                        QStringLiteral("ADMIN"), QStringLiteral("parola")});
        QCOMPARE(d.kod, sql.isEmpty() ? 0 : 1);
        QCOMPARE(d.cikti, cikti);
        QVERIFY2(testing::mesajlar(d.hata).isEmpty(), qPrintable(d.hata));
    }
};

TARVO_TEST_MAIN(DegisiklikKaydiTest)
#include "test_degisiklik_kaydi.moc"
