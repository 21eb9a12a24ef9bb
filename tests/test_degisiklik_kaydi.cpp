// The history of the register as it is written: one row per changed column in the transaction of
// the change, chained by hashes, refused writes that would bypass it, and --verify-history.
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
#include "schema/DataModule1.h"
#include "schema/WarehouseTables.h"
#include "startup/Baslangic.h"
#include "startup/Kripto.h"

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
    for (const auto& t : schema::historyTables())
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
    QString zincirBasi() {
        return satirlar(c(), QStringLiteral("SELECT SONSIRA, COALESCE(SONOZET, '') FROM ANT_DEGISIKLIKZINCIR")).value(0).toString();
    }

    // ADMIN, logged in: from now on the changes are recorded.
    void girisYap() {
        m_dm->KullaniciId = 1;
        m_dm->KullaniciLOGON = QStringLiteral("ADMIN");
        history::GecmisKaydiniBaslat(*m_dm);
    }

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
    void listede(int islem) {
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.close();
        ds.setSql(QStringLiteral("SELECT * FROM ANT_BEYANNAME ORDER BY ANTBEYANNAMEID"));
        ds.open();
        QVERIFY(ds.locate(QStringLiteral("ANTBEYANNAMEID"), islem));
    }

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

    // Start-up creates the history, its indexes and the chain's head; a second start changes
    // nothing. A head lost from a database whose history has rows follows its last row.
    void tablesAtStartUp() {
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK")), 0);
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('ANT_DEGISIKLIK')")),
                 QVariantList{"DEGISIKLIKID,SIRA,ZAMAN,KULLANICIID,KULLANICILOGON,ISTASYON,KOMUT,TABLO,ISLEM,"
                              "ANAHTAR,ANTBEYANNAMEID,KOLON,ESKIDEGER,YENIDEGER,OZET"});
        QCOMPARE(satirlar(c(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                              "'ANT_DEGISIKLIK' ORDER BY name")),
                 (QVariantList{"IX_ANT_DEGISIKLIK_BEYANNAME", "IX_ANT_DEGISIKLIK_ZAMAN"}));
        QCOMPARE(zincirBasi(), QStringLiteral("0|"));
        startup::VeritabaniniHazirla(*m_dm);
        QCOMPARE(zincirBasi(), QStringLiteral("0|"));

        girisYap();
        db::Dataset& ds = m_dm->AQANT_Sabitler;
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("RAPORLINK"), QStringLiteral("http://rapor"));
        ds.post();
        const QString bas = zincirBasi();
        QVERIFY(bas.startsWith(QStringLiteral("1|")));
        c().execute(QStringLiteral("DELETE FROM ANT_DEGISIKLIKZINCIR"));
        startup::VeritabaniniHazirla(*m_dm);
        QCOMPARE(zincirBasi(), bas);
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
        QVERIFY(gecmisTablo.contains(QStringLiteral(",ESKIDEGER            nvarchar(1000)       null,"
                                                    "YENIDEGER            nvarchar(1000)       null,")));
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

    // A row stored by a dataset outside any transaction: its values, one history row each, in a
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
                               QStringLiteral("2|ANT_BEYANNAME|E|%1|%1|DOSYASIRA|NULL|3").arg(id),
                               QStringLiteral("3|ANT_BEYANNAME|E|%1|%1|TESCILNO|NULL|25330100AN000001").arg(id),
                               QStringLiteral("4|ANT_BEYANNAME|E|%1|%1|TESCILTARIHI|NULL|2025-01-02 00:00:00").arg(id),
                               QStringLiteral("5|ANT_BEYANNAME|E|%1|%1|BRUTKG|NULL|1234.50").arg(id),
                               QStringLiteral("6|ANT_BEYANNAME|E|%1|%1|ACIKLAMA|NULL|").arg(id),
                               QStringLiteral("7|ANT_BEYANNAME|E|%1|%1|DEVIR|NULL|0").arg(id)}));
        QCOMPARE(gecmis(c(), QStringLiteral("DISTINCT KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT, ZAMAN")).size(), 1);
        QCOMPARE(gecmis(c(), QStringLiteral("KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT"), QStringLiteral("SIRA = 1")),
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
        QCOMPARE(gecmis(c(), QStringLiteral("SIRA, ISLEM, KOLON, ESKIDEGER, YENIDEGER, KOMUT"), QStringLiteral("SIRA > 7")),
                 (QVariantList{"8|G|BRUTKG|1234.50|1300.75|TarvoAntrepo", "9|G|ACIKLAMA||NULL|TarvoAntrepo"}));
        QVERIFY(zincirBasi().startsWith(QStringLiteral("9|")));
        dogrula();
    }

    // When the history cannot be written, the change is not written either: the store and the
    // record share one transaction, whether the dataset began it or the caller did. The row
    // stays as the user had it, to be stored again.
    void aChangeThatCannotBeRecordedIsNotStored_data() {
        QTest::addColumn<bool>("cagiraninIslemi");
        QTest::newRow("own transaction") << false;
        QTest::newRow("caller's transaction") << true;
    }
    void aChangeThatCannotBeRecordedIsNotStored() {
        QFETCH(bool, cagiraninIslemi);
        girisYap();
        c().execute(QStringLiteral("CREATE TRIGGER ariza BEFORE INSERT ON ANT_DEGISIKLIK WHEN NEW.KOLON = 'FIRMA' "
                                   "BEGIN SELECT RAISE(ABORT, 'geçmiş yazılamadı'); END"));
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("TESCILNO"), QStringLiteral("T1"));
        ds.setValue(QStringLiteral("FIRMA"), QStringLiteral("FİRMA"));
        try {
            std::optional<db::Transaction> t;
            if (cagiraninIslemi) t.emplace(c());
            ds.post();
            QFAIL("stored without its history");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("geçmiş yazılamadı")), qPrintable(e.message()));
        }
        QVERIFY(!c().inTransaction());
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(gecmisSayisi(), 0);
        QCOMPARE(zincirBasi(), QStringLiteral("0|"));
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        QCOMPARE(ds.value(QStringLiteral("FIRMA")).toString(), QStringLiteral("FİRMA"));

        c().execute(QStringLiteral("DROP TRIGGER ariza"));
        ds.post();
        QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
        QCOMPARE(gecmis(c(), QStringLiteral("SIRA, KOLON")), (QVariantList{"1|TESCILNO", "2|FIRMA"}));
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

        // every value back from the history rows of the delete
        testing::TabloMetinleri gecmisten;
        db::Rows r(c(), QStringLiteral("SELECT TABLO, ANAHTAR, KOLON, ESKIDEGER, YENIDEGER, ISLEM, KOMUT, "
                                       "ANTBEYANNAMEID FROM ANT_DEGISIKLIK ORDER BY SIRA"));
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
        const QVariantList sira = satirlar(c(), QStringLiteral("SELECT TABLO FROM ANT_DEGISIKLIK GROUP BY TABLO, "
                                                               "ANAHTAR ORDER BY MIN(SIRA)"));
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
        QCOMPARE(liste.value(QStringLiteral("ISLEMSTR")).toString(), QStringLiteral("Silme"));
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
            QCOMPARE(say(c(), QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK WHERE YENIDEGER = 'T1'")), 0);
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
            QCOMPARE(gecmis(c(), QStringLiteral("SIRA, TABLO, KOLON"), QStringLiteral("SIRA = 2")).size(), 1);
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
        DM1 = nullptr;
        m_dm.reset(); // the program's connection keeps the file's lock
        db::Connection odbc;
        odbc.openOdbc(QStringLiteral("DRIVER=SQLite3;Database=") + m_tmp->path(), db::Backend::Sqlite);
        const history::DogrulamaSonucu d = history::GecmisiDogrula(odbc);
        QVERIFY2(d.tamam, qPrintable(d.hata));
        QCOMPARE(d.satirSayisi, qint64(4 + 1 + 3));
        QCOMPARE(satirlar(odbc, QStringLiteral("SELECT KOLON, YENIDEGER FROM ANT_DEGISIKLIK WHERE SIRA <= 4 ORDER BY SIRA")),
                 (QVariantList{"TESCILNO|ÇĞİÖŞÜ ğ", "BRUTKG|0.10", "ACIKLAMA|", "KAYITZAMANI|2025-02-03 04:05:06.789"}));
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
        QVERIFY(n > 2 * gun * gunde * 10);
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
        QCOMPARE(gecmis(c(), QStringLiteral("KULLANICILOGON || ' ' || KOLON")).size(), 18);
        QCOMPARE(gecmis(c(), QStringLiteral("SIRA || ' ' || KULLANICILOGON || ' ' || KOLON"),
                        QStringLiteral("SIRA IN (1, 4, 7, 18)")),
                 (QVariantList{"1 ADMIN TESCILNO", "4 AHMET TESCILNO", "7 ADMIN TESCILNO", "18 AHMET NETKG"}));
        dogrula();
    }

    // A row changed or deleted outside the program is found: --verify-history names the first
    // row that does not match and ends with 1. A row changed and given a hash of its own
    // breaks the link of the next one.
    void verifyFindsTampering_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("sira");      // the row the statement is about; -1 the last
        QTest::addColumn<QString>("cikti"); // {ID}, {SIRA}: that row's; {SONRAKI}: the next row's id; {N}: rows
        const QString uyusmuyor = QStringLiteral("HATA: Değişiklik geçmişinin {SIRA}. satırı (DEGISIKLIKID {ID}) "
                                                 "özetiyle uyuşmuyor: içeriği ya da bir önceki satırla bağı "
                                                 "değiştirilmiş.\n");
        QTest::newRow("untouched") << QString() << 0 << "OK {N}\n";
        QTest::newRow("a value") << "UPDATE ANT_DEGISIKLIK SET YENIDEGER = '9999.00' WHERE SIRA = :S" << 5 << uyusmuyor;
        QTest::newRow("a null made empty")
            << "UPDATE ANT_DEGISIKLIK SET YENIDEGER = '' WHERE SIRA = :S" << 2 << uyusmuyor;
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
        QTest::newRow("the chain's head changed")
            << "UPDATE ANT_DEGISIKLIKZINCIR SET SONOZET = NULL" << -1
            << "HATA: Değişiklik geçmişinin son satırı ({SIRA}. satır) zincir başıyla uyuşmuyor.\n";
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
        // a few commands' rows: an edit, a delete of an item, settings
        listede(islem);
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.edit();
        ds.setValue(QStringLiteral("BRUTKG"), 1300);
        ds.setValue(QStringLiteral("ACIKLAMA"), QVariant());
        ds.post();
        m_dm->AQANT_Hareket.setParam(QStringLiteral("ANTBEYANNAMEID"), islem);
        m_dm->AQANT_Hareket.open();
        QVERIFY(operations::HareketSil(*m_dm));
        const int n = gecmisSayisi();
        QVERIFY(n > 12);
        if (sira < 0) sira = n;
        const auto id = [&](int s) {
            return testing::scalar(c(), QStringLiteral("SELECT DEGISIKLIKID FROM ANT_DEGISIKLIK WHERE SIRA = :S"), {s})
                .toString();
        };
        cikti.replace(QStringLiteral("{ID}"), id(sira))
            .replace(QStringLiteral("{SIRA}"), QString::number(sira))
            .replace(QStringLiteral("{SONRAKI}"), id(sira + 1))
            .replace(QStringLiteral("{N}"), QString::number(n));
        m_dm.reset(); // the program is not running while someone edits the file
        {
            db::Connection disari;
            disari.openSqliteFile(m_tmp->path());
            if (sql == u"yeniden") {
                // the row changed and hashed again from the row before: only the link of the next breaks
                disari.execute(QStringLiteral("UPDATE ANT_DEGISIKLIK SET YENIDEGER = '1.00' WHERE SIRA = :S"), {sira});
                db::Rows r(disari, QStringLiteral("SELECT SIRA, ZAMAN, KULLANICIID, KULLANICILOGON, ISTASYON, KOMUT, "
                                                  "TABLO, ISLEM, ANAHTAR, ANTBEYANNAMEID, KOLON, ESKIDEGER, YENIDEGER "
                                                  "FROM ANT_DEGISIKLIK WHERE SIRA = :S"),
                           {sira});
                QVERIFY(r.next());
                const auto metin = [&](int i) { return r.value(i).isNull() ? QString() : r.value(i).toString(); };
                history::GecmisSatiri s{r.value(0).toInt(), db::parseDateTimeText(r.value(1).toString()), r.value(2),
                                        metin(3), metin(4), metin(5), metin(6), metin(7), r.value(8), r.value(9),
                                        metin(10), metin(11), metin(12)};
                const QString onceki =
                    disari.scalar(QStringLiteral("SELECT OZET FROM ANT_DEGISIKLIK WHERE SIRA = :S"), {sira - 1}).toString();
                disari.execute(QStringLiteral("UPDATE ANT_DEGISIKLIK SET OZET = :O WHERE SIRA = :S"),
                               {history::SatirOzeti(onceki, s), sira});
            } else if (!sql.isEmpty()) {
                QCOMPARE(disari.execute(sql, sql.contains(u':') ? QVariantList{sira} : QVariantList{}), 1);
            }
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
