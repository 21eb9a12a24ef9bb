// The bulk import of declarations from the customs database, its change history kept as the
// program keeps it, against raw transactional inserts of the same rows (no history), both
// measured in this run on copies of one database, taking turns fifty declarations at a time.
// bench_toplu [DECLARATIONS=1000] [RUNS=3] [FOLDER=temp] [OPERATIONS ALREADY STORED=0]
// The raw baseline commits once per declaration, as the import must; its rate with one
// transaction for all is printed beside it.
#include "Olcum.h"
#include "acquisition/TopluBeyanname.h"
#include "fixture/CustomsTables.h"
#include "fixture/DemoData.h"
#include "history/DegisiklikKaydi.h"
#include "platform/db/DbError.h"
#include "platform/db/Connection.h"
#include "platform/system/LocalZone.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <cstdio>
#include <vector>

namespace {

// Items per customs file. The seeding loop, the printed rows-per-declaration count and the item
// ids below all depend on it.
const int kKalem = 5;
// Summary declarations per file. The raw inserter writes every one of them under each item, so
// together they add kKalem times kOzet rows per declaration.
const int kOzet = 2;

// The customs files: each with 5 items (one opening each), 2 summary declarations, one
// guarantee, a consignee and a carrier.
void dosyalariEkle(db::Connection& c, int adet) {
    // the customs product keeps its files indexed by their keys and registration number
    for (const char* ddl : {"CREATE INDEX IX_DOSYALAR_TESCILNO ON DOSYALAR (TESCILNO)",
                            "CREATE INDEX IX_KALEMLER_DOSYAID ON KALEMLER (DOSYAID)",
                            "CREATE INDEX IX_TCGBACMA_KALEMID ON TCGBACMA (KALEMID)",
                            "CREATE INDEX IX_OZETBEYAN_DOSYAID ON OZETBEYAN (DOSYAID)",
                            "CREATE INDEX IX_TEMINAT_DOSYAID ON TEMINAT (DOSYAID)",
                            "CREATE INDEX IX_FAALIYETRAPOREK_DOSYAID ON FAALIYETRAPOREK (DOSYAID)"})
        c.execute(QString::fromLatin1(ddl));
    // The indexes above are created outside this transaction. All seed rows then go in under a
    // single commit rather than one per insert.
    db::Transaction t(c);
    // The files below point at addresses by id: sender and consignee at 1, carrier at 2. The owner
    // kinds here are 0 and 6.
    c.execute(QStringLiteral(
        "INSERT INTO ADRES (ADI, VERGINO, ADRESSAHIBICINSI, IPTAL) VALUES ('ALICI A.Ş.', '1', 0, 0)"));
    c.execute(QStringLiteral(
        "INSERT INTO ADRES (ADI, VERGINO, ADRESSAHIBICINSI, IPTAL) VALUES ('TAŞIYICI', '2', 6, 0)"));
    // Files are numbered 1..adet. hamSatirlar reads them back by exactly these DOSYAID values.
    for (int d = 1; d <= adet; ++d) {
        // Dates cycle through the first 300 days of 2025, so every file falls inside the import's
        // 2025 filter. The time starts at 09:00 plus d seconds; for example, d=301 gives
        // 2025-01-02 09:05:01.
        const QDateTime tarih(QDate(2025, 1, 1).addDays(d % 300), QTime(9, 0).addSecs(d));
        // The registration number is the fixed prefix plus d padded to six digits; for example,
        // d=42 gives 25330100AN000042.
        c.execute(
            QStringLiteral(
                "INSERT INTO DOSYALAR (DOSYAID, DOSYAYIL, DOSYANO, TESCILNO, TESCILTARIHI, BEYANTURU, "
                "REJIMKODU, GONDERILENGUMRUKKODU, ANTREPOKODU, KAPADEDI, KALEMSAYISI, GONDERICIADRESID, "
                "ALICIADRESID, CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTAGIRLIK, "
                "NETAGIRLIK, FATURATUTARI, FATURADK, ESYANINBULUNDUGUYER) VALUES (:I, 2025, :N, :T, "
                ":TT, 'AN', '7100', '330100', 'A001', 50, 5, 1, 1, '3', '33 ABC 123', 1234.5, 1100.25, "
                "5000, 'USD', 'MERSİN')"),
            {d, d, QStringLiteral("25330100AN%1").arg(d, 6, 10, QLatin1Char('0')), tarih});
        // An activity-report row links each file to the carrier, address 2.
        c.execute(QStringLiteral("INSERT INTO FAALIYETRAPOREK (DOSYAID, TASIYICIFIRMAID) VALUES (:D, 2)"),
                  {d});
        for (int k = 1; k <= kKalem; ++k) {
            // Item ids stay unique only while kKalem is below 10. For example, d=3, k=5 gives 35;
            // with 11 items, d=1, k=11 would collide with d=2, k=1.
            const int kalemId = d * 10 + k;
            c.execute(
                QStringLiteral(
                    "INSERT INTO KALEMLER (KALEMID, DOSYAID, KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, "
                    "KAPADEDI, KAPKONTEYNERMARKASI, KAPKONTEYNERNUMARASI, BRUTAGIRLIK, NETAGIRLIK, "
                    "MIKTAR31, OLCUBIRIMI31) VALUES (:K, :D, :S, '847130000000', 'DİZÜSTÜ BİLGİSAYAR', "
                    "'PK', 10, 'MARKA', 'KONT1', 100.5, 90.25, 3, 'KGM')"),
                {kalemId, d, k});
            // Each item gets exactly one opening, and its opened item number equals the item's own
            // order k.
            c.execute(QStringLiteral(
                          "INSERT INTO TCGBACMA (KALEMID, ACILACAKBEYANNAMENUMARASI, ACILACAKKALEMSIRANO, "
                          "ACMAMIKTARI, BILGININTANIMI) VALUES (:K, '24330100AN000001', :S, 1.5, 'AÇMA')"),
                      {kalemId, k});
        }
        // Summary declarations are numbered OB-1..OB-kOzet within each file, all with the same
        // date.
        for (int o = 1; o <= kOzet; ++o)
            c.execute(
                QStringLiteral(
                    "INSERT INTO OZETBEYAN (DOSYAID, OZETBEYANNO, OZETBEYANTARIHI) VALUES (:D, :N, :T)"),
                {d, QStringLiteral("OB-%1").arg(o), QDateTime(QDate(2024, 12, 1), QTime(0, 0))});
        // Each file gets one guarantee.
        c.execute(QStringLiteral("INSERT INTO TEMINAT (DOSYAID, TEMINATTURUKODU, TOPLAMTEMINATTUTARI) "
                                 "VALUES (:D, 'NK', 1000)"),
                  {d});
    }
    t.commit();
}

// The rows of one declaration as the import writes them, read beforehand.
struct HamBeyanname {
    // Header values are stored in SELECT order: registration no (0), date (1), customs office (2),
    // warehouse (3), package count (4), declaration type (5), regime (6), vehicle type (7),
    // vehicle id (8), gross (9), net (10). ekle picks from it by these indexes.
    QVariantList baslik;
    // Each item holds 11 values, in item-order sequence, without its id.
    QList<QVariantList> kalemler;
    // Parallel to kalemler by index; ekle pairs entry k with item k.
    QList<QVariantList> acmalar; // one per item
    // Summary pairs of the file. ekle repeats them under every item.
    QList<QVariantList> ozetler;
    // Guarantee type code and total amount.
    QVariantList teminat;
};

// A single QSqlQuery is reused for every lookup. Each statement has the file or item id formatted
// into its text.
QList<HamBeyanname> hamSatirlar(QSqlDatabase& d, int adet) {
    QList<HamBeyanname> out;
    QSqlQuery q(d);
    for (int i = 1; i <= adet; ++i) {
        HamBeyanname b;
        q.exec(QStringLiteral(
                   "SELECT TESCILNO, TESCILTARIHI, GONDERILENGUMRUKKODU, ANTREPOKODU, KAPADEDI, BEYANTURU, "
                   "REJIMKODU, CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTAGIRLIK, NETAGIRLIK "
                   "FROM DOSYALAR WHERE DOSYAID = %1")
                   .arg(i));
        // Moves onto the file's single row so the values below read from it.
        q.next();
        for (int c = 0; c < 11; ++c)
            b.baslik << q.value(c);
        q.exec(QStringLiteral(
                   "SELECT KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, KAPADEDI, KAPKONTEYNERMARKASI, "
                   "KAPKONTEYNERNUMARASI, BRUTAGIRLIK, NETAGIRLIK, MIKTAR31, OLCUBIRIMI31, KALEMID FROM "
                   "KALEMLER WHERE DOSYAID = %1 ORDER BY KALEMSIRANO")
                   .arg(i));
        // Item ids are collected first because running the opening lookups on the same query q
        // would discard the item result set mid-loop.
        QList<int> kalemIdleri;
        while (q.next()) {
            QVariantList k;
            for (int c = 0; c < 11; ++c)
                k << q.value(c);
            b.kalemler << k;
            // Column 11, KALEMID, is kept out of the row and serves only to find the item's
            // opening.
            kalemIdleri << q.value(11).toInt();
        }
        // The ids were gathered in item order, so acmalar ends up indexed like kalemler.
        for (int id : kalemIdleri) {
            q.exec(QStringLiteral(
                       "SELECT ACILACAKBEYANNAMENUMARASI, ACILACAKKALEMSIRANO, ACMAMIKTARI, BILGININTANIMI "
                       "FROM TCGBACMA WHERE KALEMID = %1")
                       .arg(id));
            q.next();
            b.acmalar << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
        }
        q.exec(
            QStringLiteral("SELECT OZETBEYANNO, OZETBEYANTARIHI FROM OZETBEYAN WHERE DOSYAID = %1").arg(i));
        while (q.next())
            b.ozetler << QVariantList{q.value(0), q.value(1)};
        q.exec(QStringLiteral("SELECT TEMINATTURUKODU, TOPLAMTEMINATTUTARI FROM TEMINAT WHERE DOSYAID = %1")
                   .arg(i));
        q.next();
        b.teminat = {q.value(0), q.value(1)};
        out << b;
    }
    return out;
}

// Prepared inserts of the same rows into one database, one transaction per declaration (or
// one for all), a stretch of the declarations at a time.
class HamEkleyici {
public:
    // The connection is registered under the name ad. Two live instances must use different names,
    // which is why main uses "ham" and "hamtek".
    HamEkleyici(const QString& yol, const QString& ad) : m_ad(ad) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ad);
        d.setDatabaseName(yol);
        d.open();
        // the warehouse tables' text columns and their indexes compare by the program's collation
        db::addSqliteCollations(d);
        QSqlQuery pragma(d);
        // foreign_keys ON makes each insert check any parent rows the tables declare.
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // The queries are held in optionals so the destructor can drop them before closing and
        // removing the connection they use.
        m_b.emplace(d), m_h.emplace(d), m_a.emplace(d), m_o.emplace(d), m_t.emplace(d);
        // 14 placeholders, matching the 4 + 10 values ekle binds. Direction, user, carry-over,
        // count weight and both company names are fixed literals.
        m_b->prepare(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, KAYITZAMANI, KULLANICI, "
            "BEYANTURU, DEVIR, SAYIMTUTANAKKG, TESCILNO, TESCILTARIHI, GUMRUKKODU, ANTREPOKODU, "
            "KAPADEDI, REJIMKODU, CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTKG, NETKG, "
            "FIRMA, TASIYICIFIRMA) VALUES (?, ?, 0, ?, 1, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "'ALICI A.Ş.', 'TAŞIYICI')"));
        // The declaration id followed by the 11 item values.
        m_h->prepare(QStringLiteral(
            "INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, "
            "KAPADEDI, MARKA, KONTEYNERNO, BRUTKG, NETKG, MIKTAR31, OLCUBIRIMI31) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The item id followed by the 4 opening values.
        m_a->prepare(QStringLiteral(
            "INSERT INTO ANT_ACMA (ANTHAREKETID, ACILACAKBEYANNAMENUMARASI, ACILACAKKALEMSIRANO, "
            "ACMAMIKTARI, BILGININTANIMI) VALUES (?, ?, ?, ?, ?)"));
        // Summary rows hang off the item (movement), not the declaration.
        m_o->prepare(QStringLiteral(
            "INSERT INTO ANT_OZETBEYAN (ANTHAREKETID, OZETBEYANNO, OZETBEYANTARIHI) VALUES (?, ?, ?)"));
        // The declaration id followed by the guarantee type and amount.
        m_t->prepare(QStringLiteral("INSERT INTO ANT_TEMINAT (ANTBEYANNAMEID, TEMINATTURUKODU, TEMINATTUTARI) "
                                    "VALUES (?, ?, ?)"));
    }
    // Queries are destroyed first, because Qt's removeDatabase warns while queries still use the
    // connection.
    ~HamEkleyici() {
        m_b.reset(), m_h.reset(), m_a.reset(), m_o.reset(), m_t.reset();
        QSqlDatabase::database(m_ad, false).close();
        QSqlDatabase::removeDatabase(m_ad);
    }

    // Milliseconds for declarations [bas, son).
    double ekle(const QList<HamBeyanname>& veriler, qsizetype bas, qsizetype son, bool tekIslem) {
        // Fetches the already open connection without reopening it.
        QSqlDatabase d = QSqlDatabase::database(m_ad, false);
        // Binds positionally from 0. A failed insert is only reported, so the timing keeps
        // running.
        const auto calistir = [](QSqlQuery& q, const QVariantList& v) {
            for (int i = 0; i < v.size(); ++i)
                q.bindValue(i, v[i]);
            if (!q.exec()) std::fprintf(stderr, "raw insert failed\n");
        };
        QElapsedTimer z;
        z.start();
        // With tekIslem, one transaction spans the whole range; otherwise each declaration commits
        // on its own.
        if (tekIslem) d.transaction();
        for (qsizetype i = bas; i < son; ++i) {
            const HamBeyanname& v = veriler[i];
            if (!tekIslem) d.transaction();
            // DOSYASIRA continues across calls through m_sira, so stretches never reuse a number;
            // for example, the first stretch writes 1..50 and the next 51..100. The declaration
            // type, baslik[5], comes fourth to match the column list.
            QVariantList bd{2025, ++m_sira, QDateTime::currentDateTime(), v.baslik[5]};
            // The remaining header values are appended in placeholder order, skipping index 5,
            // which was already placed.
            bd << v.baslik[0] << v.baslik[1] << v.baslik[2] << v.baslik[3] << v.baslik[4] << v.baslik[6]
               << v.baslik[7] << v.baslik[8] << v.baslik[9] << v.baslik[10];
            calistir(*m_b, bd);
            // The new declaration row's id is the parent of its items and of its guarantee.
            const QVariant islemId = m_b->lastInsertId();
            for (int k = 0; k < v.kalemler.size(); ++k) {
                // Per item: one movement, its opening, then every summary. With 5 items and 2
                // summaries, that plus the declaration and guarantee makes 1 + 5·4 + 1 = 22 rows.
                calistir(*m_h, QVariantList{islemId} + v.kalemler[k]);
                const QVariant kalemId = m_h->lastInsertId();
                calistir(*m_a, QVariantList{kalemId} + v.acmalar[k]);
                for (const QVariantList& oz : v.ozetler)
                    calistir(*m_o, QVariantList{kalemId} + oz);
            }
            calistir(*m_t, QVariantList{islemId} + v.teminat);
            if (!tekIslem) d.commit();
        }
        if (tekIslem) d.commit();
        // Nanoseconds converted to fractional milliseconds. The figure includes the commits.
        return double(z.nsecsElapsed()) / 1e6;
    }

private:
    QString m_ad;
    // The last DOSYASIRA written by this inserter.
    int m_sira = 0;
    std::optional<QSqlQuery> m_b, m_h, m_a, m_o, m_t;
};

// The bulk import into one database, as the window runs it, a stretch of its list at a time.
class Aktarici {
public:
    // Opens the copy, sets user 1 as ADMIN, and starts the change history only when gecmisle is
    // true.
    Aktarici(const QString& yol, bool gecmisle) {
        m_dm.TarvoDB.openSqliteFile(yol);
        m_dm.KullaniciId = 1;
        m_dm.KullaniciLOGON = QStringLiteral("ADMIN");
        if (gecmisle) history::GecmisKaydiniBaslat(m_dm);
        // The global DM1 points at this module only while the import code runs. Two importers live
        // at once, so each sets and clears it around its own work.
        DM1 = &m_dm;
        acquisition::TopluFiltre f;
        f.baslangic = QDate(2025, 1, 1);
        f.bitis = QDate(2025, 12, 31);
        // The filter spans all of 2025, which covers every seeded registration date.
        acquisition::TopluListeyiAc(m_dm, m_liste, f);
        m_islem = acquisition::IslemVeriKumesi(m_dm);
        m_aktarim.emplace(m_dm, *m_islem);
        DM1 = nullptr;
    }
    // Releases the import first, then the operation dataset, then the list.
    ~Aktarici() {
        m_aktarim.reset();
        m_islem.reset();
        m_liste.close();
    }
    int satirSayisi() const { return m_liste.recordCount(); }
    int islenen() const { return m_islenen; }

    // Milliseconds for the list's rows [bas, son).
    double aktar(int bas, int son) {
        DM1 = &m_dm;
        QElapsedTimer z;
        z.start();
        for (int r = bas; r < son; ++r) {
            m_liste.moveTo(r);
            if (m_aktarim->isle(acquisition::TopluSatiri(m_liste)).durum == acquisition::TopluSonuc::Islendi)
                ++m_islenen;
        }
        const double ms = double(z.nsecsElapsed()) / 1e6;
        DM1 = nullptr;
        return ms;
    }

    // History rows written, and the history's pages with its indexes (-1 without dbstat).
    QPair<int, qint64> gecmis() {
        // Counts the history rows written so far.
        const int satir = m_dm.TarvoDB.scalar(QStringLiteral("SELECT COUNT(*) FROM ANT_DEGISIKLIK")).toInt();
        qint64 bayt = -1;
        try {
            // Sums the page sizes of the history table and its two indexes from SQLite's dbstat
            // table.
            bayt = m_dm.TarvoDB
                       .scalar(QStringLiteral("SELECT SUM(pgsize) FROM dbstat WHERE name IN ('ANT_DEGISIKLIK', "
                                              "'IX_ANT_DEGISIKLIK_BEYANNAME', 'IX_ANT_DEGISIKLIK_ZAMAN')"))
                       .toLongLong();
        } catch (const db::DbError&) {
            // SQLite built without the dbstat table
        }
        return {satir, bayt};
    }

private:
    TDM1 m_dm;
    db::Dataset m_liste;
    std::unique_ptr<db::Dataset> m_islem;
    std::optional<acquisition::TopluAktarim> m_aktarim;
    int m_islenen = 0;
};

} // namespace

int main(int argc, char** argv) {
    sys::resolveLocalZone();
    // Defaults to the offscreen platform so QApplication can start without a display. A value the
    // caller already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An unreadable count parses to 0.
    const int adet = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int tur = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    const int kayitli = argc > 4 ? QByteArray(argv[4]).toInt() : 0;
    // An empty folder argument falls back to the system temp path. QTemporaryDir removes the
    // folder when main returns.
    QTemporaryDir dir(argc > 3 && argv[3][0]
                          ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_toplu-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/bench_toplu-XXXXXX"));
    // The source database is built once and copied afresh for every run.
    const QString kaynak = dir.filePath(QStringLiteral("kaynak.db"));
    {
        // Scoped so the module closes the source file before it is read and copied.
        TDM1 dm;
        dm.TarvoDB.openSqliteFile(kaynak, true);
        fixture::createCustomsTables(dm.TarvoDB);
        fixture::seedBasics(dm.TarvoDB);
        dm.Derleme = QStringLiteral("28");
        DM1 = &dm;
        startup::VeritabaniniHazirla(dm);
        dosyalariEkle(dm.TarvoDB, adet);
        // a register that already holds many operations (of another year, so numbering starts anew)
        if (kayitli > 0) fixture::insertOperations(dm.TarvoDB, kayitli, QDate(2023, 6, 1), 7);
        DM1 = nullptr;
    }
    QList<HamBeyanname> veriler;
    {
        // A separate connection named "oku" reads the rows. removeDatabase runs after the braces,
        // once the local handle d is gone.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("oku"));
        d.setDatabaseName(kaynak);
        d.open();
        veriler = hamSatirlar(d, adet);
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("oku"));

    // Rows per declaration: 1 + 5 × (2 + 2) + 1 = 22.
    std::printf(
        "bulk import: %d declarations, %d items each (1 opening per item), %d summary declarations, "
        "1 guarantee; %d rows written per declaration; %d operations in the register before; folder %s\n",
        adet, kKalem, kOzet, 1 + kKalem * (2 + kOzet) + 1, kayitli, qPrintable(dir.path()));
    std::vector<double> oranlar;
    for (int i = 1; i <= tur; ++i) {
        const QString a = dir.filePath(QStringLiteral("aktar%1.db").arg(i));
        const QString h = dir.filePath(QStringLiteral("ham%1.db").arg(i));
        const QString h1 = dir.filePath(QStringLiteral("hamtek%1.db").arg(i));
        const QString g = dir.filePath(QStringLiteral("gecmissiz%1.db").arg(i));
        // Each of the four measurements starts from an identical copy of the source.
        for (const QString& kopya : {a, h, h1, g})
            QFile::copy(kaynak, kopya);
        double hamMs = 0, aktarimMs = 0, gecmissizMs = 0, hamTekMs = 0;
        QPair<int, qint64> gecmis;
        int islenen = 0;
        {
            // The three take turns a stretch at a time, each stretch in another order, so that
            // the disk's good and bad moments fall on all of them alike.
            HamEkleyici ham(h, QStringLiteral("ham"));
            Aktarici aktarici(a, true);
            Aktarici gecmissiz(g, false);
            // Stretch length in declarations.
            const int parca = 50;
            for (int bas = 0, n = 0; bas < adet; bas += parca, ++n) {
                // The last stretch may be short; for example, adet=1020 ends with 1000..1020.
                const int son = qMin(adet, bas + parca);
                for (int k = 0; k < 3; ++k) {
                    // The order rotates by stretch: n=0 runs raw, import, no history; n=1 runs
                    // import, no history, raw; n=2 runs no history, raw, import.
                    switch ((n + k) % 3) {
                    case 0: hamMs += ham.ekle(veriler, bas, son, false); break;
                    case 1: aktarimMs += aktarici.aktar(bas, son); break;
                    default: gecmissizMs += gecmissiz.aktar(bas, son); break;
                    }
                }
            }
            // Read inside the scope, before the importers are destroyed.
            islenen = aktarici.islenen();
            gecmis = aktarici.gecmis();
        }
        {
            // The one-transaction baseline runs alone, over the whole list, after the other three
            // have closed.
            HamEkleyici hamTek(h1, QStringLiteral("hamtek"));
            hamTekMs = hamTek.ekle(veriler, 0, veriler.size(), true);
        }
        // Declarations per second; for example, 1000 in 2500 ms gives 400/s. Against a raw rate of
        // 800/s, the ratio is 0.50.
        const double aktarimHizi = adet / (aktarimMs / 1000.0);
        const double hamHiz = adet / (hamMs / 1000.0);
        oranlar.push_back(aktarimHizi / hamHiz);
        std::printf(
            "run %d: import %.0f decl/s (%d taken over); raw, one transaction per declaration %.0f decl/s; ratio "
            "%.2f; raw, one transaction for all %.0f decl/s; history %.1f rows, %.0f bytes per declaration; the "
            "import without history %.0f decl/s\n",
            i, aktarimHizi, islenen, hamHiz, aktarimHizi / hamHiz, adet / (hamTekMs / 1000.0),
            double(gecmis.first) / qMax(1, islenen), gecmis.second < 0 ? -1.0 : double(gecmis.second) / qMax(1, islenen),
            adet / (gecmissizMs / 1000.0));
        std::fflush(stdout);
        // Copies are deleted after each run so runs don't accumulate files.
        for (const QString& kopya : {a, h, h1, g})
            QFile::remove(kopya);
    }
    // The median is the middle of the sorted ratios; with three runs it is index 1. With an even
    // count, the upper of the two middle values is taken.
    std::sort(oranlar.begin(), oranlar.end());
    std::printf("median ratio import / raw inserts (one transaction per declaration): %.2f (goal >= 0.50); "
                "load average %s\n",
                oranlar[oranlar.size() / 2], bench::loadAverage().constData());
    return 0;
}
