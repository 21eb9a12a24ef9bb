#include "support/TestSupport.h"

#include "common/Fonksiyonlar.h"
#include "operations/AntBeyannameKayit.h"
#include "platform/db/DbError.h"
#include "platform/system/Clock.h"
#include "schema/DataModule1.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

// Each workstation is a child process: this same executable started with kCocuk. The children
// open their own data module on one database file, wait for each other at a start line, and
// save one new operation each. Just before its row is stored, a workstation waits (a limited
// time) for the others to reach that point too: without a guard they all check and number
// before any of them stores, which is the race two workstations can run into.

namespace {

const char* const kCocuk = "--eszamanli-kayit";
const int kIstasyon = 6;

void isaretle(const QString& klasor, const QString& ad, int sira) {
    QFile f(QStringLiteral("%1/%2-%3").arg(klasor, ad).arg(sira));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

// Announces `ad` for workstation `sira` and waits until all have, at most enFazlaMs.
bool bulus(const QString& klasor, const QString& ad, int sira, int enFazlaMs) {
    isaretle(klasor, ad, sira);
    QElapsedTimer t;
    t.start();
    const QStringList desen{ad + QStringLiteral("-*")};
    while (QDir(klasor).entryList(desen, QDir::Files).size() < kIstasyon) {
        if (t.elapsed() >= enFazlaMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The first save's steps as they are without the guard: check, number and store, each
// statement on its own.
QString korumasizKayit(TDM1& dm, const QString& tescilNo) {
    db::Dataset& ds = dm.AQANT_Beyanname;
    const QString mesaj = operations::MukerrerTescilNo(dm, tescilNo);
    if (!mesaj.isEmpty())
        return mesaj;
    const QDateTime tarih = ds.value(QStringLiteral("TESCILTARIHI")).toDateTime();
    ds.setValue(QStringLiteral("DOSYAYIL"), tarih.date().year());
    ds.setValue(QStringLiteral("DOSYASIRA"), int(AntDosyaNoVer(tarih)));
    ds.setValue(QStringLiteral("KAYITZAMANI"), sys::Clock::now());
    ds.post();
    return {};
}

// argv: kCocuk, database, meeting folder, number, registration number, "korumali"/"korumasiz",
// how long to wait for the others before storing (ms). Prints what the user would read.
int istasyon(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString klasor = QString::fromUtf8(argv[3]);
    const int sira = QString::fromUtf8(argv[4]).toInt();
    const QString tescilNo = QString::fromUtf8(argv[5]);
    const bool korumali = qstrcmp(argv[6], "korumali") == 0;
    const int bekleMs = QString::fromUtf8(argv[7]).toInt();
    QString sonuc;
    try {
        TDM1 dm;
        dm.TarvoDB.openSqliteFile(QString::fromUtf8(argv[2]));
        DM1 = &dm;
        db::Dataset& ds = dm.AQANT_Beyanname;
        ds.open();
        // the new operation as the editor opens it, provisional number included
        ds.append();
        ds.setValue(QStringLiteral("DOSYAYIL"), sys::Clock::now().date().year());
        ds.setValue(QStringLiteral("DOSYASIRA"), int(AntDosyaNoVer(sys::Clock::now())));
        ds.setValue(QStringLiteral("GIRISCIKIS"), 0);
        ds.setValue(QStringLiteral("BEYANTURU"), QStringLiteral("AN"));
        ds.setValue(QStringLiteral("TESCILNO"), tescilNo);
        ds.setValue(QStringLiteral("TESCILTARIHI"), QDateTime(QDate(2025, 3, 10), QTime()));
        dm.TarvoDB.statementObserver = [&](const QString& sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO ANT_BEYANNAME")))
                bulus(klasor, QStringLiteral("yaziyor"), sira, bekleMs);
        };
        if (!bulus(klasor, QStringLiteral("hazir"), sira, 30000))
            sonuc = QStringLiteral("başlangıçta buluşulamadı");
        else
            sonuc = korumali ? operations::IlkKayit(dm, tescilNo) : korumasizKayit(dm, tescilNo);
        isaretle(klasor, QStringLiteral("yaziyor"), sira); // a refused one does not keep the others waiting
        if (sonuc.isEmpty())
            sonuc = QStringLiteral("kaydedildi");
        DM1 = nullptr;
    } catch (const db::DbError& e) {
        sonuc = e.message();
    }
    std::fputs(sonuc.toUtf8().constData(), stdout);
    return 0;
}

int say(db::Connection& c, const QString& sql) {
    return testing::scalar(c, sql).toInt();
}

} // namespace

class DosyaNoEszamanliTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;

    // Starts the workstations together; returns what each printed, in order.
    QStringList kaydet(const QString& mod, const QStringList& tescilNolari, int bekleMs) {
        QTemporaryDir bulusma;
        std::vector<std::unique_ptr<QProcess>> p;
        for (int i = 0; i < tescilNolari.size(); ++i) {
            p.push_back(std::make_unique<QProcess>());
            p.back()->start(QCoreApplication::applicationFilePath(),
                            {QString::fromLatin1(kCocuk), m_tmp->path(), bulusma.path(), QString::number(i),
                             tescilNolari[i], mod, QString::number(bekleMs)});
        }
        QStringList out;
        for (auto& c : p) {
            if (!c->waitForFinished(60000) || c->exitStatus() != QProcess::NormalExit || c->exitCode() != 0)
                out << QStringLiteral("<çocuk süreç bitmedi: %1>").arg(QString::fromUtf8(c->readAllStandardError()));
            else
                out << QString::fromUtf8(c->readAllStandardOutput());
        }
        return out;
    }

    // Every breach of the rules: two operations under one number, one registration number
    // on two operations.
    QStringList ihlaller() {
        QStringList out;
        QSqlQuery q = m_dm->TarvoDB.run(
            QStringLiteral("SELECT 'dosya no ' || DOSYAYIL || '/' || DOSYASIRA FROM ANT_BEYANNAME "
                           "GROUP BY DOSYAYIL, DOSYASIRA HAVING count(*) > 1 "
                           "UNION ALL SELECT 'tescil no ' || TESCILNO FROM ANT_BEYANNAME "
                           "GROUP BY TESCILNO HAVING count(*) > 1"),
            {});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Three operations of the year stored already, one of them with registration number 25X.
    static QStringList tescilNolari() {
        return {QStringLiteral("25A"), QStringLiteral("25A"), QStringLiteral("25B"),
                QStringLiteral("25B"), QStringLiteral("25C"), QStringLiteral("25X")};
    }

private slots:
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        for (int sira = 1; sira <= 3; ++sira)
            m_dm->TarvoDB.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, "
                                                 "TESCILNO, SAYIMTUTANAKNUMARASI) VALUES (2025, :S, 0, :T, :N)"),
                                  {sira, QStringLiteral("25%1").arg(QChar(u'V' + sira)), 100 + sira});
    }
    void cleanup() {
        m_dm.reset();
        m_tmp.reset();
    }

    void workstationsSavingAtOnceGetOneNumberEach() {
        const QStringList sonuc = kaydet(QStringLiteral("korumali"), tescilNolari(), 300);
        QCOMPARE(ihlaller(), QStringList());
        // one of each pair and the new number store; the rest are refused, naming the earlier one
        QCOMPARE(sonuc.count(QStringLiteral("kaydedildi")), 3);
        const QString onceki = QStringLiteral("HATA: Kaydedilmek istenen antrepo işleme ait %1 tescil nolu beyanname "
                                              "daha önceden %2 sayım tutanak numarası ile kaydedilmiştir! Yeniden "
                                              "kayıt yapılamaz.");
        QCOMPARE(sonuc.last(), onceki.arg(QStringLiteral("25X")).arg(102));
        QCOMPARE(sonuc.count(onceki.arg(QStringLiteral("25A"), QString())), 1);
        QCOMPARE(sonuc.count(onceki.arg(QStringLiteral("25B"), QString())), 1);
        QCOMPARE(testing::scalar(m_dm->TarvoDB, QStringLiteral("SELECT group_concat(DOSYASIRA) FROM (SELECT "
                                                              "DOSYASIRA FROM ANT_BEYANNAME ORDER BY 1)"))
                     .toString(),
                 QStringLiteral("1,2,3,4,5,6"));
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT count(*) FROM ANT_BEYANNAME WHERE DOSYAYIL = 2025")), 6);
    }

    // The same workstations without the guard: the check and the numbering of each see the
    // rows as they were before any of the others stored.
    void withoutTheGuardNumbersAreFiledTwice() {
        const QStringList sonuc = kaydet(QStringLiteral("korumasiz"), tescilNolari(), 20000);
        QCOMPARE(sonuc.count(QStringLiteral("kaydedildi")), 5);
        const QStringList ihlal = ihlaller();
        qInfo("%s", qPrintable(ihlal.join(QStringLiteral("; "))));
        QVERIFY(ihlal.contains(QStringLiteral("dosya no 2025/4")));
        QVERIFY(ihlal.contains(QStringLiteral("tescil no 25A")));
        QVERIFY(ihlal.contains(QStringLiteral("tescil no 25B")));
    }
};

int main(int argc, char** argv) {
    if (argc == 8 && qstrcmp(argv[1], kCocuk) == 0)
        return istasyon(argc, argv);
    testing::initTestEnvironment();
    QApplication app(argc, argv);
    ui::setUpApplication();
    DosyaNoEszamanliTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_dosyano_eszamanli.moc"
