/*
 * Checks the generated demo database against the rules the rest of the program relies on.
 * initTestCase builds one template database for the fixed date kToday. Before each test, init
 * copies the template to a new numbered file and opens m_c on it, and cleanup closes and deletes
 * that file, so a test may change its copy freely. The tests query the copy directly: users and
 * their rights, regime codes, declaration kinds, registration numbers, the links between operation
 * tables, repeatability of generation, and bulk inserts. checkFileNumbers is shared by the last
 * two consistency checks.
 */
#include "support/TestSupport.h"

#include "common/Fonksiyonlar.h"
#include "startup/Kripto.h"

#include "fixture/DemoData.h"
#include "platform/db/Connection.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"

#include <QFile>
#include <QSqlQuery>

namespace {

// Fixed date handed to every generation call, so the data and the date windows checked below are
// the same on every run. checkFileNumbers uses its year as the upper bound.
const QDate kToday(2025, 3, 14);

using testing::scalar;

// Reads the single value a COUNT query returns as a 64-bit integer, so it compares directly with
// expected counts such as before + 1000.
qint64 count(db::Connection& c, const QString& sql, const QVariantList& params = {}) {
    return scalar(c, sql, params).toLongLong();
}

} // namespace

// Test slots run in declaration order between init and cleanup. Only initTestCase touches the
// template, and every other test works on m_c.
class DemoDbTest : public QObject {
    Q_OBJECT

    // Made once; every test works on its own copy, so no test sees another's changes.
    QTemporaryDir m_dir;
    // Path of the template database, built once and only ever copied afterwards.
    QString m_template;
    // Path of the current test's copy, set in init and removed in cleanup.
    QString m_path;
    // Open on m_path from init until cleanup. The queries in the tests go through it.
    db::Connection m_c;
    // Counts the copies made so each gets its own file name: the first test uses demo-1.db, the
    // second demo-2.db, and so on.
    int m_copies = 0;

private slots:
    // Runs once before any test. If the temporary directory could not be created, QVERIFY stops
    // the run before generation writes into it.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_template = m_dir.filePath(QStringLiteral("demo-template.db"));
        fixture::createDemoDatabase(m_template, kToday);
    }
    void init() {
        // The pre-increment makes numbering start at 1.
        m_path = m_dir.filePath(QStringLiteral("demo-%1.db").arg(++m_copies));
        QVERIFY(QFile::copy(m_template, m_path));
        // Gives the owner read and write access, whatever permissions the copy came with, so the
        // tests can change it.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_c.openSqliteFile(m_path);
    }
    void cleanup() {
        // The connection is closed before the file is removed, so the removal is not attempted on
        // a database still in use.
        m_c.close();
        QFile::remove(m_path);
    }

    // Runs the startup preparation on an already prepared copy. The table must still exist and
    // ANT_SABITLER must still hold exactly one row, so a second preparation adds no second row
    // there.
    void preparationRunsAgain() {
        TDM1 dm;
        dm.Derleme = QStringLiteral("28");
        // dm opens its own connection to the same copy file, separate from m_c.
        dm.TarvoDB.openSqliteFile(m_path);
        startup::VeritabaniniHazirla(dm);
        QVERIFY(dm.TabloVar(QStringLiteral("ANT_BEYANNAME")));
        QCOMPARE(count(dm.TarvoDB, QStringLiteral("SELECT COUNT(*) FROM ANT_SABITLER")), 1);
    }

    void usersHaveTheirRights() {
        // Each flag records that at least one user of that kind exists. The final QVERIFY requires
        // all three kinds.
        bool super = false, ordinary = false, without = false;
        for (const auto& u : fixture::demoUsers()) {
            QSqlQuery q = m_c.run(QStringLiteral("SELECT SUPERUSER, TARVOANTREPOYETKI, SIFRE, "
                                                 "WINDOWSYETKILENDIRME FROM KULLANICI WHERE LOGONADI = :L"),
                                  {QString::fromUtf8(u.logon)});
            // The logon name is the failure message, so a missing user is named in the test
            // output.
            QVERIFY2(q.next(), u.logon);
            QCOMPARE(q.value(0).toInt(), u.superUser);
            QCOMPARE(q.value(1).toBool(), u.warehouseRight);
            QCOMPARE(q.value(3).toBool(), u.windowsLogon);
            // Only users without Windows logon have their stored password compared. The stored
            // value is passed back through Scrypt with the same key and must equal the upper-cased
            // plain password.
            if (!u.windowsLogon)
                // stored scrambled with the login key, in upper case
                QCOMPARE(Scrypt(q.value(2).toString(), QStringLiteral("517294"), false),
                         TurkceKelimeBuyut(QString::fromUtf8(u.password)));
            // The length is counted in UTF-8 bytes, so a non-ASCII letter uses more than one of
            // the 12 allowed.
            QVERIFY(QByteArray(u.logon).size() <= 12 && QByteArray(u.logon) == QByteArray(u.logon).toUpper());
            // Superuser kind: SUPERUSER equal to 1 together with the warehouse right.
            super |= u.superUser == 1 && u.warehouseRight;
            // Ordinary kind: not a superuser, has the warehouse right, and logs on with a
            // password.
            ordinary |= u.superUser == 0 && u.warehouseRight && !u.windowsLogon;
            without |= !u.warehouseRight;
        }
        QVERIFY(super && ordinary && without);
    }

    // Each code must match exactly one row that is not cancelled (IPTAL null or 0). A missing
    // code, a code present only as cancelled, or a duplicate all fail, and the failure message is
    // the code itself.
    void requiredRegimeCodesExist() {
        for (const char* kodu : {"7100", "7171", "4071", "1000"})
            QVERIFY2(count(m_c,
                           QStringLiteral("SELECT COUNT(*) FROM REJIMKODLARI WHERE KODU = :K AND "
                                          "(IPTAL IS NULL OR IPTAL = 0)"),
                           {QString::fromLatin1(kodu)}) == 1,
                     kodu);
    }

    void declarationKindFollowsRegime() {
        // Maps the first character of the regime code to the expected BEYANTURU. The loop keeps
        // the last prefix that matches, but every prefix is one character, so at most one matches.
        // For example "7171" gives "AN" and "4071" gives "IM". A code starting with a character
        // not listed keeps "?" and fails.
        const QList<QPair<QString, QString>> rules = {{"0", "IM"}, {"4", "IM"}, {"5", "IM"}, {"6", "IM"},
                                                      {"9", "IM"}, {"1", "EX"}, {"2", "EX"}, {"3", "EX"},
                                                      {"7", "AN"}, {"T", "TR"}};
        QSqlQuery q = m_c.run(QStringLiteral("SELECT TESCILNO, REJIMKODU, BEYANTURU FROM DOSYALAR"), {});
        int rows = 0;
        while (q.next()) {
            ++rows;
            QString expected = QStringLiteral("?");
            for (const auto& r : rules)
                if (q.value(1).toString().startsWith(r.first)) expected = r.second;
            // The registration number is the failure message, which identifies the offending row.
            QVERIFY2(q.value(2).toString() == expected, qPrintable(q.value(0).toString()));
        }
        // Requires at least 100 rows, so the loop above cannot pass only because the table is
        // empty.
        QVERIFY(rows >= 100);
    }

    // COUNT(DISTINCT) skips NULLs, so both a repeated TESCILNO and a NULL one make the two counts
    // differ. The lengths must lie between 1 and 24, so empty strings fail as well.
    void registrationNumbersAreUnique() {
        QSqlQuery q =
            m_c.run(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT TESCILNO), MAX(LENGTH(TESCILNO)), "
                                   "MIN(LENGTH(TESCILNO)) FROM DOSYALAR"),
                    {});
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), q.value(0).toInt());
        QVERIFY(q.value(2).toInt() <= 24);
        QVERIFY(q.value(3).toInt() > 0);
    }

    // The window starts at midnight 30 days before kToday, which for 2025-03-14 is 2025-02-12
    // 00:00.
    void operationsAreConsistent() {
        // a list of the last 30 days is not empty
        QVERIFY(count(m_c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE KAYITZAMANI >= :T"),
                      {QDateTime(kToday.addDays(-30), QTime(0, 0))}) > 0);
        // Every query in this list must count zero rows.
        const QStringList none = {
            // children without parent
            QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET h LEFT JOIN ANT_BEYANNAME b "
                           "ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID WHERE b.ANTBEYANNAMEID IS NULL"),
            QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT t LEFT JOIN ANT_BEYANNAME b "
                           "ON b.ANTBEYANNAMEID = t.ANTBEYANNAMEID WHERE b.ANTBEYANNAMEID IS NULL"),
            // codes the lists look up
            QStringLiteral(
                "SELECT COUNT(*) FROM ANT_BEYANNAME WHERE GUMRUKKODU NOT IN (SELECT KODU FROM GUMRUKLER)"),
            QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE CIKISTAKIARACINTIPININKODU NOT IN "
                           "(SELECT KODU FROM TASIMAARACLARI)"),
            QStringLiteral(
                "SELECT COUNT(*) FROM ANT_BEYANNAME WHERE KULLANICI NOT IN (SELECT KULLANICIID FROM "
                "KULLANICI WHERE TARVOANTREPOYETKI = 1)"),
            // direction against regime
            QStringLiteral(
                "SELECT COUNT(*) FROM ANT_BEYANNAME WHERE GIRISCIKIS <> CASE WHEN REJIMKODU LIKE '71%' "
                "THEN 0 ELSE 1 END"),
            // exits open only registered entries (blanks around a number aside), except those
            // carried over from an earlier register
            QStringLiteral(
                "SELECT COUNT(*) FROM ANT_ACMA WHERE LTRIM(RTRIM(ACILACAKBEYANNAMENUMARASI)) NOT IN "
                "(SELECT TESCILNO FROM DOSYALAR WHERE REJIMKODU LIKE '71%') AND ANTHAREKETID NOT IN "
                "(SELECT h.ANTHAREKETID FROM ANT_HAREKET h JOIN ANT_BEYANNAME b "
                "ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID WHERE b.DEVIR = 1)"),
        };
        // The failing SQL text is the message, so the broken rule shows in the output.
        for (const auto& sql : none)
            QVERIFY2(count(m_c, sql) == 0, qPrintable(sql));
        // These tables must hold rows, so the zero counts above do not pass just because a child
        // table is empty.
        const QStringList some = {QStringLiteral("ANT_HAREKET"), QStringLiteral("ANT_OZETBEYAN"),
                                  QStringLiteral("ANT_ACMA"), QStringLiteral("ANT_TEMINAT")};
        for (const auto& t : some)
            QVERIFY2(count(m_c, QStringLiteral("SELECT COUNT(*) FROM ") + t) > 0, qPrintable(t));
        // Both directions must occur. By the direction rule above, 0 belongs to regime codes
        // starting with 71 and 1 to all others.
        QVERIFY(count(m_c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE GIRISCIKIS = 0")) > 0);
        QVERIFY(count(m_c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE GIRISCIKIS = 1")) > 0);
        // The generated file numbers must also run without gaps in each year.
        checkFileNumbers();
    }

    // Builds a second database in its own directory with the same date and compares a fingerprint
    // of ANT_BEYANNAME, ordered by id, with the copy. Equal strings mean the same rows with the
    // same numbers, weights and times in the same order. m_c still matches the template, because
    // this test does not change it.
    void generationIsDeterministic() {
        QTemporaryDir other;
        const QString path = other.filePath(QStringLiteral("demo2.db"));
        fixture::createDemoDatabase(path, kToday);
        db::Connection c2;
        c2.openSqliteFile(path);
        const QString fingerprint = QStringLiteral(
            "SELECT GROUP_CONCAT(TESCILNO || '|' || DOSYAYIL || '/' || DOSYASIRA || '|' || BRUTKG || '|' || "
            "KAYITZAMANI, ';') FROM (SELECT * FROM ANT_BEYANNAME ORDER BY ANTBEYANNAMEID)");
        QCOMPARE(scalar(c2, fingerprint).toString(), scalar(m_c, fingerprint).toString());
    }

    // Adds 1000 operations to the copy. The last argument is passed as is.
    void insertOperationsAddsExactlyTheCount() {
        const qint64 before = count(m_c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME"));
        fixture::insertOperations(m_c, 1000, kToday, 7);
        QCOMPARE(count(m_c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), before + 1000);
        // Counting distinct numbers over the whole table makes the new numbers clash neither with
        // each other nor with the existing rows.
        QCOMPARE(count(m_c, QStringLiteral("SELECT COUNT(DISTINCT TESCILNO) FROM ANT_BEYANNAME")),
                 before + 1000);
        // mostly known codes, so the lists show names
        QVERIFY(count(m_c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE GUMRUKKODU IN "
                                          "(SELECT KODU FROM GUMRUKLER)")) > before + 900);
        // The file numbers must stay gapless per year after the bulk insert as well.
        checkFileNumbers();
    }

private:
    // File numbers run 1, 2, ... without gaps or repeats in every year.
    void checkFileNumbers() {
        // Groups by year and compares the row count with the distinct count, the minimum and the
        // maximum. For example, 1,2,3 passes. 1,2,4 has a maximum of 4 for 3 rows and fails. 1,1,2
        // has 2 distinct values for 3 rows and fails.
        QSqlQuery q =
            m_c.run(QStringLiteral("SELECT DOSYAYIL, COUNT(*), COUNT(DISTINCT DOSYASIRA), MIN(DOSYASIRA), "
                                   "MAX(DOSYASIRA) FROM ANT_BEYANNAME GROUP BY DOSYAYIL"),
                    {});
        int years = 0;
        while (q.next()) {
            ++years;
            // For kToday the year must lie between 2023 and 2025.
            QVERIFY(q.value(0).toInt() >= kToday.year() - 2 && q.value(0).toInt() <= kToday.year());
            QCOMPARE(q.value(2).toInt(), q.value(1).toInt());
            QCOMPARE(q.value(3).toInt(), 1);
            QCOMPARE(q.value(4).toInt(), q.value(1).toInt());
        }
        // At least two years must appear, so the per-year check does not cover only a single year.
        QVERIFY(years >= 2);
    }
};

TARVO_TEST_MAIN(DemoDbTest)
#include "test_demodb.moc"
