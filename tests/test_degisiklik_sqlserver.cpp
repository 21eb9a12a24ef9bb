// The history on SQL Server, against the stand-in server through Qt's ODBC driver and FreeTDS:
// the statements a recorded store sends, in their order, with their typed parameters.
#include "support/SqlServerStandIn.h"
#include "support/TestSupport.h"

#include "history/DegisiklikKaydi.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlServerLogin.h"
#include "schema/DataModule1.h"

using testing::SqlServerStandIn;
using testing::TdsColumn;

class DegisiklikSqlServerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_odbc;

private slots:
    void initTestCase() {
        // FreeTDS registered as "FreeTDS" for this process, whatever the machine has
        QVERIFY2(!testing::registerFreeTds(m_odbc.path()).isEmpty(), "tdsodbc (FreeTDS) is not installed");
        qputenv("ODBCSYSINI", QFile::encodeName(m_odbc.path()));
    }

    // A new operation stored from the editor: the history's application lock before the row's
    // insert, the key, then as the transaction commits the chain's head with the server's clock,
    // the history row of the operation, the head moved on only from where it stood. From a
    // server of TDS 7.4 and from one of 7.2 (SQL Server 2005); a remark long enough that the
    // driver sends the history's text as a long one.
    void aStoreSendsItsHistory_data() {
        QTest::addColumn<quint32>("serverVersion");
        QTest::newRow("TDS 7.4") << quint32(0x74000004);
        QTest::newRow("TDS 7.2, SQL Server 2005") << quint32(0x72090002);
    }
    void aStoreSendsItsHistory() {
        QFETCH(quint32, serverVersion);
        SqlServerStandIn::Options o;
        o.tdsVersion = serverVersion;
        SqlServerStandIn s(o);
        QVERIFY(s.isListening());
        s.addResult(QStringLiteral("sp_getapplock"), {{{QStringLiteral("r"), TdsColumn::Int}}, {{0}}});
        s.addResult(QStringLiteral("@@IDENTITY"), {{{QStringLiteral("id"), TdsColumn::Int}}, {{41}}});
        const QString bas = QString(64, u'a');
        s.addResult(QStringLiteral("FROM ANT_DEGISIKLIKZINCIR"),
                    {{{QStringLiteral("ZINCIRID"), TdsColumn::Int},
                      {QStringLiteral("SONSIRA"), TdsColumn::Int},
                      {QStringLiteral("SONOZET"), TdsColumn::VarChar, 18, 2, 64},
                      {QStringLiteral("ZAMAN"), TdsColumn::DateTime}},
                     {{1, 7, bas, QDateTime(QDate(2025, 3, 14), QTime(10, 20, 30, 997))}}});
        s.addRowCount(QStringLiteral("UPDATE ANT_DEGISIKLIKZINCIR"), 1);

        TDM1 dm;
        db::SqlServerLogin l;
        l.server = s.host() + u',' + QString::number(s.port());
        l.database = QStringLiteral("TarvoDB");
        l.user = QStringLiteral("tarvo");
        l.password = QStringLiteral("gizli");
        l.workstation = QStringLiteral("ZOVARUDID");
        dm.TarvoDB.openSqlServer(l);
        dm.KullaniciId = 1;
        dm.KullaniciLOGON = QStringLiteral("ADMIN");
        history::GecmisKaydiniBaslat(dm);
        db::Dataset& ds = dm.AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("TESCILNO"), QStringLiteral("ÇĞ-1"));
        ds.setValue(QStringLiteral("BRUTKG"), 12.5);
        const QString aciklama = QStringLiteral("Uzun açıklama; ").repeated(17);
        ds.setValue(QStringLiteral("ACIKLAMA"), aciklama);
        const int once = int(s.requests().size());
        {
            const history::Komut komut(QStringLiteral("Antrepo Giriş & Güncelleme"));
            ds.post();
        }
        QVERIFY(!dm.TarvoDB.inTransaction());

        QStringList gonderilen;
        QList<testing::TdsRequest> istekler;
        for (const testing::TdsRequest& r : s.requests().mid(once)) {
            if (r.procedure == QLatin1String("sp_unprepare")) continue;
            gonderilen << r.sql.simplified().section(u' ', 0, 3);
            istekler << r;
        }
        QCOMPARE(gonderilen, (QStringList{"SET NOCOUNT ON; DECLARE", "INSERT INTO ANT_BEYANNAME (TESCILNO,",
                                          "SELECT @@IDENTITY", "SELECT * FROM ANT_BEYANNAME",
                                          "SELECT ZINCIRID, SONSIRA, SONOZET,", "INSERT INTO ANT_DEGISIKLIK (SIRA,",
                                          "UPDATE ANT_DEGISIKLIKZINCIR SET SONSIRA"}));
        QCOMPARE(istekler[0].parameters.value(0).value.toString(), QStringLiteral("TarvoAntrepo.Degisiklik"));
        QVERIFY(istekler[4].sql.contains(QStringLiteral("GETDATE()")));

        // the row as hashed: the time to the second, the chain on from the head's hash
        const QList<testing::TdsParameter>& p = istekler[5].parameters;
        QCOMPARE(p.size(), 9);
        const QString degisiklikler =
            QString::fromLatin1(history::DegisikliklerMetni(
                {{QStringLiteral("ANT_BEYANNAME"),
                  41,
                  history::kEkleme,
                  {{QStringLiteral("TESCILNO"), QString(), QStringLiteral("ÇĞ-1")},
                   {QStringLiteral("BRUTKG"), QString(), QStringLiteral("12.50")},
                   {QStringLiteral("ACIKLAMA"), QString(), aciklama}}}}));
        QVERIFY(degisiklikler.size() > 400);
        const history::GecmisSatiri satir{8, QDateTime(QDate(2025, 3, 14), QTime(10, 20, 30)), 1,
                                          QStringLiteral("ADMIN"), p[4].value.toString(),
                                          QStringLiteral("Antrepo Giriş & Güncelleme"), 41, degisiklikler};
        QCOMPARE(p[0].value.toInt(), satir.sira);
        QCOMPARE(p[1].value.toDateTime(), satir.zaman);
        QCOMPARE(p[3].value.toString(), QStringLiteral("ADMIN"));
        QCOMPARE(p[5].value.toString(), satir.komut);
        QCOMPARE(p[6].value.toInt(), 41);
        QCOMPARE(p[7].value.toString(), degisiklikler);
        const QString ozet = history::SatirOzeti(bas, satir);
        QCOMPARE(p[8].value.toString(), ozet);
        const QList<testing::TdsParameter>& bp = istekler[6].parameters;
        QCOMPARE(bp.value(0).value.toInt(), 8);
        QCOMPARE(bp.value(1).value.toString(), ozet);
        QCOMPARE(bp.value(3).value.toInt(), 7); // only where it stood
    }
};

TARVO_TEST_MAIN(DegisiklikSqlServerTest)
#include "test_degisiklik_sqlserver.moc"
