/*
 * Checks db::Statement on a fresh SQLite file. A statement is built once from SQL with named
 * parameters, then run several times, and each run binds a list of values to those parameters in
 * order. The connection's statementObserver receives each run's text with the names turned into
 * question marks. A failed run throws db::DbError carrying that same text, and the statement stays
 * usable afterwards.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

// A statement prepared once and run again with other values.
class StatementTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    db::Connection m_c;

private slots:
    void init() {
        // m_c outlives the test functions, so closing it and deleting the file before reopening
        // gives each test an empty table T.
        m_c.close();
        QFile::remove(m_dir.filePath(QStringLiteral("s.db")));
        m_c.openSqliteFile(m_dir.filePath(QStringLiteral("s.db")), true);
        m_c.execute(
            QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, AD varchar(10), ZAMAN datetime)"));
    }

    void runsAgainWithNewValuesAndReadsTheRows() {
        QStringList gorulen;
        m_c.statementObserver = [&](const QString& s) { gorulen << s; };
        db::Statement ekle(m_c, QStringLiteral("INSERT INTO T (AD, ZAMAN) VALUES (:AD, :ZAMAN)"));
        db::Statement oku(m_c,
                          QStringLiteral("SELECT AD, ZAMAN FROM T WHERE AD = :AD OR AD = :AD2 ORDER BY ID"));
        ekle.run({QStringLiteral("İLK'"), QDateTime(QDate(2024, 3, 5), QTime(10, 15))});
        ekle.run({QStringLiteral("İKİNCİ"), QVariant()});
        // Given one value for two parameters, the row is stored with ZAMAN null, as the check on
        // ÜÇ below shows.
        ekle.run({QStringLiteral("ÜÇ")});
        QSqlQuery& q = oku.run({QStringLiteral("İLK'"), QStringLiteral("ÜÇ")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("İLK'"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-03-05 10:15:00")); // the dialect's form
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ÜÇ"));
        QVERIFY(q.value(1).isNull());
        QVERIFY(!q.next());
        QSqlQuery& q2 = oku.run({QStringLiteral("İKİNCİ")});
        QVERIFY(q2.next());
        QCOMPARE(q2.value(0).toString(), QStringLiteral("İKİNCİ"));
        // Five texts means three inserts and two selects. The observer fires once per run, not
        // when a statement is built.
        QCOMPARE(gorulen.size(), 5);
        QCOMPARE(gorulen.first(), QStringLiteral("INSERT INTO T (AD, ZAMAN) VALUES (?, ?)"));
        // The observer captures the local list by reference, so it is cleared before that list
        // goes out of scope.
        m_c.statementObserver = {};
    }

    void aFailedRunThrowsWithTheStatement() {
        db::Statement ekle(m_c, QStringLiteral("INSERT INTO T (ID, AD) VALUES (:ID, :AD)"));
        ekle.run({1, QStringLiteral("A")});
        try {
            ekle.run({1, QStringLiteral("B")});
            QFAIL("no error");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("UNIQUE")), qPrintable(e.message()));
            QCOMPARE(e.statement(), QStringLiteral("INSERT INTO T (ID, AD) VALUES (?, ?)"));
        }
        ekle.run({2, QStringLiteral("C")}); // still usable
        QCOMPARE(testing::scalar(m_c, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
        // Building a statement on a missing table does not throw; the error comes only from run.
        db::Statement yanlis(m_c, QStringLiteral("SELECT * FROM YOK"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, yanlis.run());
    }
};

TARVO_TEST_MAIN(StatementTest)
#include "test_statement.moc"
