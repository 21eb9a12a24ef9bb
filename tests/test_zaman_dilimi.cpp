#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/system/LocalZone.h"

#include <QFile>
#include <QTimeZone>
#include <ctime>

// The local zone is resolved once, as the machine gives it, and date-times stored as wall
// clock times read back with that zone's offsets, over its clock changes and its history.

namespace {

// Sets TZ for a scope (unset for a null value) and puts it back.
class ZamanDilimi {
public:
    explicit ZamanDilimi(const QByteArray& tz) : m_vardi(qEnvironmentVariableIsSet("TZ")), m_eski(qgetenv("TZ")) {
        if (tz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", tz);
        tzset();
    }
    ~ZamanDilimi() {
        if (m_vardi)
            qputenv("TZ", m_eski);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZamanDilimi(const ZamanDilimi&) = delete;
    ZamanDilimi& operator=(const ZamanDilimi&) = delete;

private:
    bool m_vardi;
    QByteArray m_eski;
};

QString bolgeDosyasi(const QString& ad) {
    return QStringLiteral("/usr/share/zoneinfo/") + ad;
}

} // namespace

class ZamanDilimiTest : public QObject {
    Q_OBJECT
private slots:
    void settingNamesTheLocalTimeFile() {
        QTemporaryDir dir;
        const QString mutlak = dir.filePath(QStringLiteral("mutlak"));
        QVERIFY(QFile::link(bolgeDosyasi(QStringLiteral("Europe/Berlin")), mutlak));
        QCOMPARE(sys::localZoneSetting(mutlak), QByteArray("Europe/Berlin"));
        QVERIFY(QFile::link(bolgeDosyasi(QStringLiteral("posix/Europe/Istanbul")), dir.filePath(QStringLiteral("posix"))));
        QCOMPARE(sys::localZoneSetting(dir.filePath(QStringLiteral("posix"))), QByteArray("Europe/Istanbul"));
        // a link to a link, as Debian keeps old names
        QVERIFY(QFile::link(mutlak, dir.filePath(QStringLiteral("zincir"))));
        QCOMPARE(sys::localZoneSetting(dir.filePath(QStringLiteral("zincir"))), QByteArray("Europe/Berlin"));
        // a copy, or a link that leads nowhere: the file itself
        const QString kopya = dir.filePath(QStringLiteral("kopya"));
        QVERIFY(QFile::copy(bolgeDosyasi(QStringLiteral("Europe/Berlin")), kopya));
        QCOMPARE(sys::localZoneSetting(kopya), ':' + kopya.toLocal8Bit());
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("yok")), dir.filePath(QStringLiteral("bos"))));
        QCOMPARE(sys::localZoneSetting(dir.filePath(QStringLiteral("bos"))),
                 ':' + dir.filePath(QStringLiteral("bos")).toLocal8Bit());
    }

    // Resolving the zone at start changes no offset the process sees, nor the zone Qt names.
    void resolvingKeepsTheMachinesZone() {
        ZamanDilimi yok{QByteArray()};
        QList<int> once;
        const QByteArray kimlik = QTimeZone::systemTimeZoneId();
        const qint64 ilk = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        const qint64 son = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        for (qint64 t = ilk; t < son; t += 86400 * 13 + 3600 * 7)
            once << QDateTime::fromSecsSinceEpoch(t).offsetFromUtc();
        sys::resolveLocalZone();
        QVERIFY(qEnvironmentVariableIsSet("TZ"));
        QCOMPARE(qgetenv("TZ"), sys::localZoneSetting(QStringLiteral("/etc/localtime")));
        QList<int> sonra;
        for (qint64 t = ilk; t < son; t += 86400 * 13 + 3600 * 7)
            sonra << QDateTime::fromSecsSinceEpoch(t).offsetFromUtc();
        QCOMPARE(sonra, once);
        QCOMPARE(QTimeZone::systemTimeZoneId(), kimlik);

        // and a zone set by the user stays
        ZamanDilimi berlin("Europe/Berlin");
        sys::resolveLocalZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    }

    // Wall clock times stored as text read back with the offset the zone had then: summer
    // and winter, the hour skipped in spring (no time at all), the hour met twice in autumn,
    // Turkey's postponed change of 2011 and its summer time kept since 2016, Germany's
    // double summer time of 1945 and its years without summer time.
    void wallClockTimesOverTheZonesHistory_data() {
        QTest::addColumn<QString>("bolge");
        QTest::addColumn<bool>("kopya"); // the zone as a copied file rather than a link
        QTest::addColumn<QString>("zaman");
        QTest::addColumn<int>("fark"); // seconds east of UTC; 0: a time the clocks skipped
        const struct {
            const char* bolge;
            const char* zaman;
            int fark;
        } durumlar[] = {
            {"Europe/Istanbul", "1978-06-01 12:00:00", 10800}, {"Europe/Istanbul", "1985-01-15 12:00:00", 7200},
            {"Europe/Istanbul", "2011-03-27 03:30:00", 7200},  {"Europe/Istanbul", "2011-03-28 03:30:00", 0},
            {"Europe/Istanbul", "2011-03-28 04:30:00", 10800}, {"Europe/Istanbul", "2015-12-01 12:00:00", 7200},
            {"Europe/Istanbul", "2016-03-27 03:30:00", 0},     {"Europe/Istanbul", "2016-07-01 12:00:00", 10800},
            {"Europe/Istanbul", "2016-12-01 12:00:00", 10800}, {"Europe/Istanbul", "2024-01-15 09:00:00.250", 10800},
            {"Europe/Berlin", "1945-07-01 12:00:00", 10800},   {"Europe/Berlin", "1979-06-01 12:00:00", 3600},
            {"Europe/Berlin", "1980-06-01 12:00:00", 7200},    {"Europe/Berlin", "2024-03-31 01:59:59", 3600},
            {"Europe/Berlin", "2024-03-31 02:30:00", 0},       {"Europe/Berlin", "2024-03-31 03:00:00", 7200},
            {"Europe/Berlin", "2024-10-27 02:30:00", 7200},    {"Europe/Berlin", "2024-10-27 03:00:00", 3600},
            {"Europe/Berlin", "2024-12-31 23:59:59", 3600},
        };
        for (const bool kopya : {false, true})
            for (const auto& d : durumlar)
                QTest::addRow("%s %s%s", d.bolge, d.zaman, kopya ? ", copied file" : "")
                    << QString::fromLatin1(d.bolge) << kopya << QString::fromLatin1(d.zaman) << d.fark;
    }
    void wallClockTimesOverTheZonesHistory() {
        QFETCH(QString, bolge);
        QFETCH(bool, kopya);
        QFETCH(QString, zaman);
        QFETCH(int, fark);
        QTemporaryDir dir;
        const QString dosya = dir.filePath(QStringLiteral("localtime"));
        QVERIFY(kopya ? QFile::copy(bolgeDosyasi(bolge), dosya) : QFile::link(bolgeDosyasi(bolge), dosya));
        ZamanDilimi dilim(sys::localZoneSetting(dosya));

        db::Connection c;
        c.openSqliteFile(dir.filePath(QStringLiteral("t.db")), true);
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Z datetime)"));
        c.execute(QStringLiteral("INSERT INTO T (Z) VALUES (:Z)"), {zaman});
        db::Dataset ds(&c);
        ds.setSql(QStringLiteral("SELECT * FROM T"));
        ds.setFields({db::FieldDef::identityField(QStringLiteral("ID")), db::FieldDef::dateTime(QStringLiteral("Z"))});
        ds.setBaseTable(QStringLiteral("T"), QStringLiteral("ID"));
        ds.open();
        const QVariant v = ds.value(QStringLiteral("Z"));
        if (fark == 0) {
            QVERIFY2(v.isNull(), qPrintable(v.toString()));
            return;
        }
        const QDateTime dt = v.toDateTime();
        QVERIFY(dt.isValid());
        QCOMPARE(dt.toString(zaman.size() > 19 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                               : QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 zaman);
        QCOMPARE(dt.offsetFromUtc(), fark);
        // and a changed time goes back as its wall clock time
        ds.edit();
        ds.setValue(QStringLiteral("Z"), dt.addYears(-1));
        ds.post();
        QCOMPARE(testing::scalar(c, QStringLiteral("SELECT Z FROM T")).toString(),
                 db::sqliteDateTimeText(dt.addYears(-1)));
        QCOMPARE(testing::scalar(c, QStringLiteral("SELECT Z FROM T")).toString().mid(11), zaman.mid(11));
    }
};

TARVO_TEST_MAIN(ZamanDilimiTest)
#include "test_zaman_dilimi.moc"
