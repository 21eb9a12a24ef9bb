/*
 * Tests db::Connection and db::Rows against a SQLite file. The same statement texts run again and
 * again with new bound values, and rows are read by index and by name and compared with a plain
 * QSqlQuery. init recreates s.db and table T before each test, so every test starts on a freshly
 * opened connection with an empty table. Other checks cover statementObserver, which reports each
 * run with its :names turned into "?"; a Rows left mid-read, which must not block ALTER TABLE; a
 * change of file under the same texts; and a failed run, which throws DbError carrying the sent
 * text.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Rows.h"

#include <QSqlQuery>

// Statements run again and again on one connection: written and read through the statements
// the connection keeps prepared, with the values the driver would give.
class RowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by every test. The first init calls close on a connection that was never opened, so
    // close must accept that.
    db::Connection m_c;

    QString yol(const QString& ad) const { return m_dir.filePath(ad); }

private slots:
    void init() {
        m_c.close();
        // CREATE TABLE has no IF NOT EXISTS, so the file left by the previous test must go first.
        QFile::remove(yol(QStringLiteral("s.db")));
        m_c.openSqliteFile(yol(QStringLiteral("s.db")), true);
        m_c.execute(QStringLiteral(
            "CREATE TABLE T (ID INTEGER PRIMARY KEY, AD varchar(10), ZAMAN datetime, TUTAR float)"));
    }

    void runsAgainWithNewValuesAndReadsWhatTheDriverReads() {
        QStringList gorulen;
        // The lambda captures gorulen by reference, so the observer is cleared at the end of the
        // test before that list goes out of scope.
        m_c.statementObserver = [&](const QString& s) { gorulen << s; };
        const QString ekle = QStringLiteral("INSERT INTO T (AD, ZAMAN, TUTAR) VALUES (:AD, :ZAMAN, :TUTAR)");
        // The apostrophe in the bound text checks that values are bound rather than spliced into
        // the SQL.
        QCOMPARE(
            m_c.execute(ekle, {QStringLiteral("İLK'"), QDateTime(QDate(2024, 3, 5), QTime(10, 15)), 1.25}),
            1);
        // In a fresh table the first row gets ID 1, and after the third insert the identity query
        // gives 3.
        QCOMPARE(m_c.scalar(m_c.dialect().identityQuery()).toInt(), 1);
        // A null QVariant binds NULL to ZAMAN, and the integer 7 goes into the float column TUTAR.
        m_c.execute(ekle, {QStringLiteral("İKİNCİ"), QVariant(), 7});
        // Only one value is given for three placeholders. The row later reads back with a null
        // ZAMAN, so missing trailing values bind as NULL.
        m_c.execute(ekle, {QStringLiteral("ÜÇ")});
        QCOMPARE(m_c.scalar(m_c.dialect().identityQuery()).toInt(), 3);
        const QString oku = QStringLiteral("SELECT * FROM T WHERE AD = :AD OR AD = :AD2 ORDER BY ID");
        {
            // The braces end q before q2 runs the same text, so the kept statement is free again.
            db::Rows q(m_c, oku, {QStringLiteral("İLK'"), QStringLiteral("ÜÇ")});
            // The lookup ignores case: "zaman" finds ZAMAN at index 2, and an unknown name gives
            // -1.
            QCOMPARE(q.indexOf(QStringLiteral("zaman")), 2);
            QCOMPARE(q.indexOf(QStringLiteral("YOK")), -1);
            QVERIFY(q.next());
            QCOMPARE(q.value(1).toString(), QStringLiteral("İLK'"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("2024-03-05 10:15:00")); // the dialect's form
            QVERIFY(q.next());
            QCOMPARE(q.value(1).toString(), QStringLiteral("ÜÇ"));
            QVERIFY(q.value(2).isNull());
            QVERIFY(!q.next());
        }
        // With one value, :AD2 binds NULL. AD = NULL is never true, so only the İKİNCİ row comes
        // back.
        db::Rows q2(m_c, oku, {QStringLiteral("İKİNCİ")});
        QVERIFY(q2.next());
        QCOMPARE(q2.value(1).toString(), QStringLiteral("İKİNCİ"));
        // the same values, of the same types, as the driver's own query gives
        QSqlQuery s(m_c.database());
        // A QSqlQuery on the same database handle serves as the reference for values and their
        // metatypes.
        QVERIFY(s.exec(QStringLiteral("SELECT * FROM T WHERE ID = 2")) && s.next());
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(q2.value(c), s.value(c));
            QCOMPARE(q2.value(c).typeId(), s.value(c).typeId());
        }
        QVERIFY(!q2.next());
        // every run is seen, as sent
        QCOMPARE(gorulen.count(QStringLiteral("INSERT INTO T (AD, ZAMAN, TUTAR) VALUES (?, ?, ?)")), 3);
        // The INSERT text ran three times and the SELECT twice (q and q2), and each run is
        // reported once.
        QCOMPARE(gorulen.count(QStringLiteral("SELECT * FROM T WHERE AD = ? OR AD = ? ORDER BY ID")), 2);
        // Clearing the observer keeps it from being called after gorulen is gone.
        m_c.statementObserver = {};
    }

    // A kept statement must neither hold a read open nor outlive what it was prepared on.
    void keptStatementsHoldNothingAndFollowTheSchemaAndTheFile() {
        // These two inserts give rows with IDs 1 and 2.
        m_c.execute(QStringLiteral("INSERT INTO T (AD) VALUES (:AD)"), {QStringLiteral("A")});
        m_c.execute(QStringLiteral("INSERT INTO T (AD) VALUES (:AD)"), {QStringLiteral("B")});
        const QString oku = QStringLiteral("SELECT * FROM T WHERE ID >= :ID");
        {
            db::Rows q(m_c, oku, {1});
            // q is destroyed with a row still unread, which is the case the ALTER below depends
            // on.
            QVERIFY(q.next()); // left before its last row
        }
        // a statement still stepping would lock the table
        m_c.execute(QStringLiteral("ALTER TABLE T ADD COLUMN NOT1 varchar(5)"));
        // The kept SELECT * must now report the new column, which comes fifth, at index 4.
        m_c.execute(QStringLiteral("UPDATE T SET NOT1 = :N"), {QStringLiteral("x")});
        {
            // ID >= 2 matches only row B.
            db::Rows q(m_c, oku, {2});
            QVERIFY(q.next());
            QCOMPARE(q.indexOf(QStringLiteral("NOT1")), 4);
            QCOMPARE(q.value(4).toString(), QStringLiteral("x"));
        }
        // another file under the same texts
        m_c.close();
        QFile::remove(yol(QStringLiteral("b.db")));
        // A new file whose T has only two columns. The same SELECT text must be prepared against
        // this file, not reused from s.db.
        m_c.openSqliteFile(yol(QStringLiteral("b.db")), true);
        m_c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, AD varchar(10))"));
        m_c.execute(QStringLiteral("INSERT INTO T (AD) VALUES (:AD)"), {QStringLiteral("YENİ")});
        db::Rows q(m_c, oku, {1});
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("YENİ"));
        QVERIFY(!q.next());
        // A count of 1 shows that the insert reached b.db. init closes this connection before the
        // next test.
        QCOMPARE(testing::scalar(m_c, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }

    void aFailedRunThrowsWithTheStatementAndTheNextRunWorks() {
        const QString ekle = QStringLiteral("INSERT INTO T (ID, AD) VALUES (:ID, :AD)");
        m_c.execute(ekle, {1, QStringLiteral("A")});
        try {
            // A second row with ID 1 breaks the primary key, and SQLite's message names the UNIQUE
            // constraint.
            m_c.execute(ekle, {1, QStringLiteral("B")});
            QFAIL("no error");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("UNIQUE")), qPrintable(e.message()));
            // The error carries the text as it was sent, with ? in place of :ID and :AD.
            QCOMPARE(e.statement(), QStringLiteral("INSERT INTO T (ID, AD) VALUES (?, ?)"));
        }
        // The failed run must leave the statement usable: ID 2 goes in, making two rows.
        m_c.execute(ekle, {2, QStringLiteral("C")});
        QCOMPARE(testing::scalar(m_c, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
        // The error for a missing table comes from the Rows constructor itself, before any next().
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 db::Rows(m_c, QStringLiteral("SELECT * FROM YOK WHERE A = :A"), {1}));
    }
};

TARVO_TEST_MAIN(RowsTest)
#include "test_rows.moc"
