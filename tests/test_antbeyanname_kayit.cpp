/*
 * Exercises the first save of a row in ANT_BEYANNAME and the later change of its file year, each
 * test on a temporary database built fresh in init. Rows are seeded straight through SQL, a new
 * row is typed into the module's AQANT_Beyanname dataset, and operations::IlkKayit,
 * DosyaYiliniDuzelt and the module's DosyaNoKilidiIle are called on it. Each check then reads the
 * table back and looks at the dataset's state and buffer: a failure must leave no open
 * transaction, no stored row or number, and what was typed in place. Triggers and a deferred
 * foreign key are added per test so that an insert, update or commit fails on demand.
 */
#include "support/TestSupport.h"

#include "operations/AntBeyannameKayit.h"
#include "platform/db/DbError.h"
#include "platform/system/Clock.h"
#include "schema/DataModule1.h"

namespace {

// Stores a row directly, bypassing the datasets, so the number allocation finds a year and number
// already used; GIRISCIKIS is always 0 and the count report number stays null unless one is given,
// as in the duplicate test.
void islemEkle(db::Connection& c, int yil, int sira, const QString& tescil, const QVariant& sayim = {}) {
    c.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, TESCILNO, "
                             "SAYIMTUTANAKNUMARASI) VALUES (:Y, :S, 0, :T, :N)"),
              {yil, sira, tescil, sayim});
}

// Returns the query's single value as an int; with DOSYAYIL*1000000+DOSYASIRA it checks year and
// number in one value, e.g. 2024000008 is year 2024, number 8.
int say(db::Connection& c, const QString& sql) {
    return testing::scalar(c, sql).toInt();
}

} // namespace

class AntBeyannameKayitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;

    // Starts a new row in insert state, as a user would, and returns the module's own dataset so
    // the tests can inspect its state and buffer after the save. DOSYAYIL and DOSYASIRA are preset
    // to 2025/1; the first test shows IlkKayit storing 2024/8 in their place. A null registration
    // date leaves the year to the clock.
    db::Dataset& yeniIslem(const QString& tescil, const QVariant& tescilTarihi) {
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("DOSYAYIL"), 2025);
        ds.setValue(QStringLiteral("DOSYASIRA"), 1);
        ds.setValue(QStringLiteral("GIRISCIKIS"), 0);
        ds.setValue(QStringLiteral("TESCILNO"), tescil);
        ds.setValue(QStringLiteral("TESCILTARIHI"), tescilTarihi);
        return ds;
    }

private slots:
    // DM1 points at this test's module until cleanup, and the clock is fixed at a moment in 2025,
    // so the stored KAYITZAMANI can be compared with now() and a row without a registration date
    // falls in 2025.
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        sys::Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
    }
    void cleanup() {
        // DM1 is cleared before the module it points to is destroyed, and the module goes before
        // the temporary database it was opened on.
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        sys::Clock::setFixed({});
    }

    // A 2024 registration date files the row under 2024 with that year's highest number plus one,
    // 7 + 1 = 8; the 2025 row numbered 3 does not count. An empty result means success, and the
    // dataset is back in browse with KAYITZAMANI taken from the fixed clock.
    void filedUnderTheRegistrationYearWithItsNextNumber() {
        islemEkle(m_dm->TarvoDB, 2024, 7, QStringLiteral("A"));
        islemEkle(m_dm->TarvoDB, 2025, 3, QStringLiteral("B"));
        db::Dataset& ds = yeniIslem(QStringLiteral("C"), QDateTime(QDate(2024, 12, 20), QTime()));
        QCOMPARE(operations::IlkKayit(*m_dm, QStringLiteral("C")), QString());
        QCOMPARE(ds.state(), db::Dataset::State::Browse);
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT DOSYAYIL*1000000+DOSYASIRA FROM ANT_BEYANNAME "
                                                  "WHERE TESCILNO='C'")),
                 2024000008);
        QCOMPARE(ds.value(QStringLiteral("KAYITZAMANI")).toDateTime(), sys::Clock::now());
    }

    // With no registration date the fixed clock's year is used, and the number follows the stored
    // 3: 2025000004.
    void withoutRegistrationDateTheYearOfToday() {
        islemEkle(m_dm->TarvoDB, 2025, 3, QStringLiteral("B"));
        yeniIslem(QStringLiteral("C"), QVariant());
        QCOMPARE(operations::IlkKayit(*m_dm, QStringLiteral("C")), QString());
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT DOSYAYIL*1000000+DOSYASIRA FROM ANT_BEYANNAME "
                                                  "WHERE TESCILNO='C'")),
                 2025000004);
    }

    // The registration number, quote included, is already stored with count report 4711: the save
    // returns the error naming it, the typed row stays in insert, only the seeded row is in the
    // table and no transaction is left open.
    void aUsedNumberIsRefusedAndNothingStored() {
        islemEkle(m_dm->TarvoDB, 2024, 7, QStringLiteral("24'X"), 4711);
        db::Dataset& ds = yeniIslem(QStringLiteral("24'X"), QDateTime(QDate(2024, 12, 20), QTime()));
        QCOMPARE(operations::IlkKayit(*m_dm, QStringLiteral("24'X")),
                 QStringLiteral("HATA: Kaydedilmek istenen antrepo işleme ait 24'X tescil nolu beyanname daha "
                                "önceden 4711 sayım tutanak numarası ile kaydedilmiştir! Yeniden kayıt yapılamaz."));
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
        QVERIFY(!m_dm->TarvoDB.inTransaction());
    }

    // A second connection on the same file holds a write transaction, so the wait given 50 runs
    // out: the callback is never reached and LockTimeout carries the busy message. Nothing is
    // stored, the row stays in insert, and once the other side rolls back the same save goes
    // through.
    void anotherWorkstationHoldingTheLockMakesTheSaveWaitThenFail() {
        db::Connection other;
        other.openSqliteFile(m_tmp->path());
        other.beginWriteTrans(QStringLiteral("x"), 0);
        yeniIslem(QStringLiteral("C"), QVariant());
        try {
            m_dm->DosyaNoKilidiIle([] { QFAIL("must not run without the lock"); }, 50);
            QFAIL("no error");
        } catch (const db::LockTimeout& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("HATA: Veritabanı başka bir iş istasyonunda")),
                     qPrintable(e.message()));
        }
        QVERIFY(!m_dm->TarvoDB.inTransaction());
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(m_dm->AQANT_Beyanname.state(), db::Dataset::State::Insert);
        other.rollbackTrans();
        QCOMPARE(operations::IlkKayit(*m_dm, QStringLiteral("C")), QString());
    }

    void aFailedStoreRollsBackTheAllocation() {
        // The trigger aborts only this row's insert; the thrown DbError must leave no transaction
        // open and no row, so the year and number taken for it are not kept.
        m_dm->TarvoDB.execute(QStringLiteral("CREATE TRIGGER ariza BEFORE INSERT ON ANT_BEYANNAME "
                                             "WHEN NEW.TESCILNO = 'BOZUK' BEGIN SELECT RAISE(ABORT, 'arıza'); END"));
        yeniIslem(QStringLiteral("BOZUK"), QVariant());
        QVERIFY_THROWS_EXCEPTION(db::DbError, operations::IlkKayit(*m_dm, QStringLiteral("BOZUK")));
        QVERIFY(!m_dm->TarvoDB.inTransaction());
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
    }

    // The first save files the row under 2025/1, as no 2025 row exists. Without a date change the
    // year is right and the correction returns 0; a 2024 date moves the row to 2024/8, after the
    // seeded 7, returns the new year and keeps the dataset in edit.
    void aFetchedDeclarationOfAnotherYearMovesTheOperation() {
        islemEkle(m_dm->TarvoDB, 2024, 7, QStringLiteral("A"));
        db::Dataset& ds = yeniIslem(QStringLiteral("C"), QVariant());
        QCOMPARE(operations::IlkKayit(*m_dm, QStringLiteral("C")), QString()); // filed 2025/1
        ds.edit();
        QCOMPARE(operations::DosyaYiliniDuzelt(*m_dm), 0);
        ds.setValue(QStringLiteral("TESCILTARIHI"), QDateTime(QDate(2024, 11, 5), QTime()));
        QCOMPARE(operations::DosyaYiliniDuzelt(*m_dm), 2024);
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT DOSYAYIL*1000000+DOSYASIRA FROM ANT_BEYANNAME "
                                                  "WHERE TESCILNO='C'")),
                 2024000008);
        QCOMPARE(operations::DosyaYiliniDuzelt(*m_dm), 0); // same year: no new number
    }

    // Another failure to begin (here: a transaction already open) says what it is, not "busy".
    void aFailureOtherThanWaitingIsNotReportedAsBusy() {
        yeniIslem(QStringLiteral("C"), QVariant());
        db::Transaction acik(m_dm->TarvoDB);
        try {
            // A busy report is caught first and fails the test, so only a DbError naming the open
            // transaction passes.
            operations::IlkKayit(*m_dm, QStringLiteral("C"));
            QFAIL("no error");
        } catch (const db::LockTimeout&) {
            QFAIL("reported as busy");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("zaten açık")), qPrintable(e.message()));
        }
    }

    // The row is posted but the commit fails: the rollback takes the row out of the dataset
    // and the user's values come back as the unsaved new row, to be saved again.
    void aFailedCommitLeavesTheTypedRowToSaveAgain() {
        db::Connection& c = m_dm->TarvoDB;
        c.execute(QStringLiteral("CREATE TABLE BAGLI (ID INTEGER PRIMARY KEY)"));
        // The key is deferred, so the insert and the trigger's BAGLIID = 99 update both succeed
        // and the missing BAGLI row only shows at commit: the commit fails, not the post.
        c.execute(QStringLiteral("ALTER TABLE ANT_BEYANNAME ADD COLUMN BAGLIID INTEGER "
                                 "REFERENCES BAGLI(ID) DEFERRABLE INITIALLY DEFERRED"));
        c.execute(QStringLiteral("CREATE TRIGGER ariza AFTER INSERT ON ANT_BEYANNAME WHEN NEW.TESCILNO = 'C' "
                                 "BEGIN UPDATE ANT_BEYANNAME SET BAGLIID = 99 "
                                 "WHERE ANTBEYANNAMEID = NEW.ANTBEYANNAMEID; END"));
        db::Dataset& ds = yeniIslem(QStringLiteral("C"), QDateTime(QDate(2024, 12, 20), QTime()));
        ds.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("YAZILAN"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, operations::IlkKayit(*m_dm, QStringLiteral("C")));
        QVERIFY(!c.inTransaction());
        QCOMPARE(say(c, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        QCOMPARE(ds.value(QStringLiteral("TESCILNO")).toString(), QStringLiteral("C"));
        QCOMPARE(ds.value(QStringLiteral("ACIKLAMA")).toString(), QStringLiteral("YAZILAN"));
        QCOMPARE(ds.value(QStringLiteral("TESCILTARIHI")).toDateTime(), QDateTime(QDate(2024, 12, 20), QTime()));

        // With the trigger gone the same buffer saves; no other 2024 row exists, so the number is
        // 1: 2024000001.
        c.execute(QStringLiteral("DROP TRIGGER ariza"));
        QCOMPARE(operations::IlkKayit(*m_dm, QStringLiteral("C")), QString());
        QCOMPARE(say(c, QStringLiteral("SELECT DOSYAYIL*1000000+DOSYASIRA FROM ANT_BEYANNAME WHERE TESCILNO='C' "
                                       "AND ACIKLAMA='YAZILAN'")),
                 2024000001);
        QCOMPARE(ds.recordCount(), 1);
    }

    // A new row is filed under its registration year by its first save, with the duplicate
    // check; moving it before would store it without one.
    void aRowNotStoredYetIsNotMovedBeforeItsFirstSave() {
        // A row still in insert is left alone by DosyaYiliniDuzelt, which returns 0 and stores
        // nothing; the first save then files it under the 2024 registration year.
        db::Dataset& ds = yeniIslem(QStringLiteral("C"), QDateTime(QDate(2024, 11, 5), QTime()));
        QCOMPARE(operations::DosyaYiliniDuzelt(*m_dm), 0);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);
        QCOMPARE(operations::IlkKayit(*m_dm, QStringLiteral("C")), QString());
        QCOMPARE(ds.value(QStringLiteral("DOSYAYIL")).toInt(), 2024);
    }

    // A move that fails leaves the row under the number it is stored with (a number kept in
    // the buffer would later be stored without the lock) and keeps what the user typed.
    void aFailedMoveKeepsTheStoredNumber() {
        db::Dataset& ds = yeniIslem(QStringLiteral("C"), QVariant());
        QCOMPARE(operations::IlkKayit(*m_dm, QStringLiteral("C")), QString()); // filed 2025/1
        m_dm->TarvoDB.execute(QStringLiteral("CREATE TRIGGER ariza BEFORE UPDATE ON ANT_BEYANNAME "
                                             "WHEN NEW.DOSYAYIL = 2024 BEGIN SELECT RAISE(ABORT, 'arıza'); END"));
        ds.edit();
        ds.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("YAZILAN"));
        ds.setValue(QStringLiteral("TESCILTARIHI"), QDateTime(QDate(2024, 11, 5), QTime()));
        // The trigger aborts the move to 2024, so the buffer keeps 2025/1 with the typed note,
        // still in edit, and posting it stores it under that number.
        QVERIFY_THROWS_EXCEPTION(db::DbError, operations::DosyaYiliniDuzelt(*m_dm));
        QVERIFY(!m_dm->TarvoDB.inTransaction());
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
        QCOMPARE(ds.value(QStringLiteral("DOSYAYIL")).toInt(), 2025);
        QCOMPARE(ds.value(QStringLiteral("DOSYASIRA")).toInt(), 1);
        QCOMPARE(ds.value(QStringLiteral("ACIKLAMA")).toString(), QStringLiteral("YAZILAN"));
        ds.post();
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT DOSYAYIL*1000000+DOSYASIRA FROM ANT_BEYANNAME "
                                                  "WHERE ACIKLAMA='YAZILAN'")),
                 2025000001);

        // the post succeeds and the commit fails: the row is back in edit, as stored, with
        // what was typed since
        m_dm->TarvoDB.execute(QStringLiteral("DROP TRIGGER ariza"));
        m_dm->TarvoDB.execute(QStringLiteral("CREATE TABLE BAGLI (ID INTEGER PRIMARY KEY)"));
        // Same deferred-key setup as before, now on update: the move's update runs and its commit
        // fails.
        m_dm->TarvoDB.execute(QStringLiteral("ALTER TABLE ANT_BEYANNAME ADD COLUMN BAGLIID INTEGER "
                                             "REFERENCES BAGLI(ID) DEFERRABLE INITIALLY DEFERRED"));
        m_dm->TarvoDB.execute(QStringLiteral("CREATE TRIGGER ariza AFTER UPDATE ON ANT_BEYANNAME "
                                             "WHEN NEW.DOSYAYIL = 2024 BEGIN UPDATE ANT_BEYANNAME SET BAGLIID = 99 "
                                             "WHERE ANTBEYANNAMEID = NEW.ANTBEYANNAMEID; END"));
        ds.edit();
        ds.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("IKINCI"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, operations::DosyaYiliniDuzelt(*m_dm));
        // The buffer still shows 2025 and the new note IKINCI, while the table keeps the row as
        // stored with YAZILAN.
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
        QCOMPARE(ds.value(QStringLiteral("DOSYAYIL")).toInt(), 2025);
        QCOMPARE(ds.value(QStringLiteral("ACIKLAMA")).toString(), QStringLiteral("IKINCI"));
        QCOMPARE(say(m_dm->TarvoDB, QStringLiteral("SELECT DOSYAYIL*1000000+DOSYASIRA FROM ANT_BEYANNAME "
                                                  "WHERE ACIKLAMA='YAZILAN'")),
                 2025000001);
    }
};

TARVO_TEST_MAIN(AntBeyannameKayitTest)
#include "test_antbeyanname_kayit.moc"
