// The bulk import of declarations from the customs database against raw transactional inserts
// of the same rows, both measured in this run on copies of one database.
// bench_toplu [DECLARATIONS=1000] [RUNS=3] [FOLDER=temp] [OPERATIONS ALREADY STORED=0]
// The raw baseline commits once per declaration, as the import must; its rate with one
// transaction for all is printed beside it.
#include "acquisition/TopluBeyanname.h"
#include "fixture/CustomsTables.h"
#include "fixture/DemoData.h"
#include "platform/db/Connection.h"
#include "platform/system/LocalZone.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kKalem = 5;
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
    db::Transaction t(c);
    c.execute(QStringLiteral(
        "INSERT INTO ADRES (ADI, VERGINO, ADRESSAHIBICINSI, IPTAL) VALUES ('ALICI A.Ş.', '1', 0, 0)"));
    c.execute(QStringLiteral(
        "INSERT INTO ADRES (ADI, VERGINO, ADRESSAHIBICINSI, IPTAL) VALUES ('TAŞIYICI', '2', 6, 0)"));
    for (int d = 1; d <= adet; ++d) {
        const QDateTime tarih(QDate(2025, 1, 1).addDays(d % 300), QTime(9, 0).addSecs(d));
        c.execute(
            QStringLiteral(
                "INSERT INTO DOSYALAR (DOSYAID, DOSYAYIL, DOSYANO, TESCILNO, TESCILTARIHI, BEYANTURU, "
                "REJIMKODU, GONDERILENGUMRUKKODU, ANTREPOKODU, KAPADEDI, KALEMSAYISI, GONDERICIADRESID, "
                "ALICIADRESID, CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTAGIRLIK, "
                "NETAGIRLIK, FATURATUTARI, FATURADK, ESYANINBULUNDUGUYER) VALUES (:I, 2025, :N, :T, "
                ":TT, 'AN', '7100', '330100', 'A001', 50, 5, 1, 1, '3', '33 ABC 123', 1234.5, 1100.25, "
                "5000, 'USD', 'MERSİN')"),
            {d, d, QStringLiteral("25330100AN%1").arg(d, 6, 10, QLatin1Char('0')), tarih});
        c.execute(QStringLiteral("INSERT INTO FAALIYETRAPOREK (DOSYAID, TASIYICIFIRMAID) VALUES (:D, 2)"),
                  {d});
        for (int k = 1; k <= kKalem; ++k) {
            const int kalemId = d * 10 + k;
            c.execute(
                QStringLiteral(
                    "INSERT INTO KALEMLER (KALEMID, DOSYAID, KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, "
                    "KAPADEDI, KAPKONTEYNERMARKASI, KAPKONTEYNERNUMARASI, BRUTAGIRLIK, NETAGIRLIK, "
                    "MIKTAR31, OLCUBIRIMI31) VALUES (:K, :D, :S, '847130000000', 'DİZÜSTÜ BİLGİSAYAR', "
                    "'PK', 10, 'MARKA', 'KONT1', 100.5, 90.25, 3, 'KGM')"),
                {kalemId, d, k});
            c.execute(QStringLiteral(
                          "INSERT INTO TCGBACMA (KALEMID, ACILACAKBEYANNAMENUMARASI, ACILACAKKALEMSIRANO, "
                          "ACMAMIKTARI, BILGININTANIMI) VALUES (:K, '24330100AN000001', :S, 1.5, 'AÇMA')"),
                      {kalemId, k});
        }
        for (int o = 1; o <= kOzet; ++o)
            c.execute(
                QStringLiteral(
                    "INSERT INTO OZETBEYAN (DOSYAID, OZETBEYANNO, OZETBEYANTARIHI) VALUES (:D, :N, :T)"),
                {d, QStringLiteral("OB-%1").arg(o), QDateTime(QDate(2024, 12, 1), QTime(0, 0))});
        c.execute(QStringLiteral("INSERT INTO TEMINAT (DOSYAID, TEMINATTURUKODU, TOPLAMTEMINATTUTARI) "
                                 "VALUES (:D, 'NK', 1000)"),
                  {d});
    }
    t.commit();
}

// The rows of one declaration as the import writes them, read beforehand.
struct HamBeyanname {
    QVariantList baslik;
    QList<QVariantList> kalemler;
    QList<QVariantList> acmalar; // one per item
    QList<QVariantList> ozetler;
    QVariantList teminat;
};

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
        q.next();
        for (int c = 0; c < 11; ++c)
            b.baslik << q.value(c);
        q.exec(QStringLiteral(
                   "SELECT KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, KAPADEDI, KAPKONTEYNERMARKASI, "
                   "KAPKONTEYNERNUMARASI, BRUTAGIRLIK, NETAGIRLIK, MIKTAR31, OLCUBIRIMI31, KALEMID FROM "
                   "KALEMLER WHERE DOSYAID = %1 ORDER BY KALEMSIRANO")
                   .arg(i));
        QList<int> kalemIdleri;
        while (q.next()) {
            QVariantList k;
            for (int c = 0; c < 11; ++c)
                k << q.value(c);
            b.kalemler << k;
            kalemIdleri << q.value(11).toInt();
        }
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

// Prepared inserts of the same rows, one transaction per declaration (or one for all).
double hamEkle(const QString& yol, const QList<HamBeyanname>& veriler, bool tekIslem) {
    double ms = 0;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ham"));
        d.setDatabaseName(yol);
        d.open();
        // the warehouse tables' text columns and their indexes compare by the program's collation
        db::addSqliteCollations(d);
        QSqlQuery pragma(d);
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        QSqlQuery b(d), h(d), a(d), o(d), t(d);
        b.prepare(QStringLiteral(
            "INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, KAYITZAMANI, KULLANICI, "
            "BEYANTURU, DEVIR, SAYIMTUTANAKKG, TESCILNO, TESCILTARIHI, GUMRUKKODU, ANTREPOKODU, "
            "KAPADEDI, REJIMKODU, CIKISTAKIARACINTIPININKODU, CIKISTAKIARACINKIMLIGI, BRUTKG, NETKG, "
            "FIRMA, TASIYICIFIRMA) VALUES (?, ?, 0, ?, 1, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "'ALICI A.Ş.', 'TAŞIYICI')"));
        h.prepare(QStringLiteral(
            "INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, KALEMSIRANO, GTIP, TICARITANIMI, KAPCINSI, "
            "KAPADEDI, MARKA, KONTEYNERNO, BRUTKG, NETKG, MIKTAR31, OLCUBIRIMI31) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        a.prepare(QStringLiteral(
            "INSERT INTO ANT_ACMA (ANTHAREKETID, ACILACAKBEYANNAMENUMARASI, ACILACAKKALEMSIRANO, "
            "ACMAMIKTARI, BILGININTANIMI) VALUES (?, ?, ?, ?, ?)"));
        o.prepare(QStringLiteral(
            "INSERT INTO ANT_OZETBEYAN (ANTHAREKETID, OZETBEYANNO, OZETBEYANTARIHI) VALUES (?, ?, ?)"));
        t.prepare(QStringLiteral("INSERT INTO ANT_TEMINAT (ANTBEYANNAMEID, TEMINATTURUKODU, TEMINATTUTARI) "
                                 "VALUES (?, ?, ?)"));
        const auto calistir = [](QSqlQuery& q, const QVariantList& v) {
            for (int i = 0; i < v.size(); ++i)
                q.bindValue(i, v[i]);
            if (!q.exec()) std::fprintf(stderr, "raw insert failed\n");
        };
        QElapsedTimer z;
        z.start();
        if (tekIslem) d.transaction();
        int sira = 0;
        for (const HamBeyanname& v : veriler) {
            if (!tekIslem) d.transaction();
            QVariantList bd{2025, ++sira, QDateTime::currentDateTime(), v.baslik[5]};
            bd << v.baslik[0] << v.baslik[1] << v.baslik[2] << v.baslik[3] << v.baslik[4] << v.baslik[6]
               << v.baslik[7] << v.baslik[8] << v.baslik[9] << v.baslik[10];
            calistir(b, bd);
            const QVariant islemId = b.lastInsertId();
            for (int k = 0; k < v.kalemler.size(); ++k) {
                calistir(h, QVariantList{islemId} + v.kalemler[k]);
                const QVariant kalemId = h.lastInsertId();
                calistir(a, QVariantList{kalemId} + v.acmalar[k]);
                for (const QVariantList& oz : v.ozetler)
                    calistir(o, QVariantList{kalemId} + oz);
            }
            calistir(t, QVariantList{islemId} + v.teminat);
            if (!tekIslem) d.commit();
        }
        if (tekIslem) d.commit();
        ms = double(z.nsecsElapsed()) / 1e6;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ham"));
    return ms;
}

struct AktarimSuresi {
    double listeMs = 0;
    double calismaMs = 0;
    int islenen = 0;
};

AktarimSuresi aktar(const QString& yol) {
    AktarimSuresi s;
    TDM1 dm;
    dm.TarvoDB.openSqliteFile(yol);
    dm.KullaniciId = 1;
    DM1 = &dm;
    {
        db::Dataset liste;
        acquisition::TopluFiltre f;
        f.baslangic = QDate(2025, 1, 1);
        f.bitis = QDate(2025, 12, 31);
        QElapsedTimer z;
        z.start();
        acquisition::TopluListeyiAc(dm, liste, f);
        s.listeMs = double(z.nsecsElapsed()) / 1e6;
        auto islem = acquisition::IslemVeriKumesi(dm);
        acquisition::TopluAktarim aktarim(dm, *islem);
        z.restart();
        for (int r = 0; r < liste.recordCount(); ++r) {
            liste.moveTo(r);
            if (aktarim.isle(acquisition::TopluSatiri(liste)).durum == acquisition::TopluSonuc::Islendi)
                ++s.islenen;
        }
        s.calismaMs = double(z.nsecsElapsed()) / 1e6;
    }
    DM1 = nullptr;
    return s;
}

} // namespace

int main(int argc, char** argv) {
    sys::resolveLocalZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int adet = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int tur = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    const int kayitli = argc > 4 ? QByteArray(argv[4]).toInt() : 0;
    QTemporaryDir dir(argc > 3 && argv[3][0]
                          ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_toplu-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/bench_toplu-XXXXXX"));
    const QString kaynak = dir.filePath(QStringLiteral("kaynak.db"));
    {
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
    QList<HamBeyanname> ham;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("oku"));
        d.setDatabaseName(kaynak);
        d.open();
        ham = hamSatirlar(d, adet);
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("oku"));

    std::printf(
        "bulk import: %d declarations, %d items each (1 opening per item), %d summary declarations, "
        "1 guarantee; %d rows written per declaration; %d operations in the register before; folder %s\n",
        adet, kKalem, kOzet, 1 + kKalem * (2 + kOzet) + 1, kayitli, qPrintable(dir.path()));
    std::vector<double> oranlar;
    for (int i = 1; i <= tur; ++i) {
        const QString a = dir.filePath(QStringLiteral("aktar%1.db").arg(i));
        const QString h = dir.filePath(QStringLiteral("ham%1.db").arg(i));
        const QString h1 = dir.filePath(QStringLiteral("hamtek%1.db").arg(i));
        QFile::copy(kaynak, a);
        QFile::copy(kaynak, h);
        QFile::copy(kaynak, h1);
        const double hamMs = hamEkle(h, ham, false);
        const AktarimSuresi s = aktar(a);
        const double hamTekMs = hamEkle(h1, ham, true);
        const double aktarimHizi = adet / (s.calismaMs / 1000.0);
        const double hamHiz = adet / (hamMs / 1000.0);
        oranlar.push_back(aktarimHizi / hamHiz);
        std::printf(
            "run %d: import %.0f decl/s (%d taken over, run %.0f ms, list %.0f ms); raw, one transaction per "
            "declaration %.0f decl/s; ratio %.2f; raw, one transaction for all %.0f decl/s\n",
            i, aktarimHizi, s.islenen, s.calismaMs, s.listeMs, hamHiz, aktarimHizi / hamHiz,
            adet / (hamTekMs / 1000.0));
        QFile::remove(a);
        QFile::remove(h);
        QFile::remove(h1);
    }
    std::sort(oranlar.begin(), oranlar.end());
    std::printf("median ratio import / raw inserts (one transaction per declaration): %.2f (goal >= 0.50)\n",
                oranlar[oranlar.size() / 2]);
    return 0;
}
