/*
 * Exercises the data module's datasets on a temporary database from testing::TempDb. Each test
 * writes an ANT_BEYANNAME row straight through SQL with insertOperation, then opens
 * dm->AQANT_Beyanname or its child datasets and reads them. The tests pin the calculated name
 * fields (GIRISCIKISSTR, KULLANICISTR, GUMRUKKODUSTR, CIKISTAKIARACINTIPISTR and the child tables'
 * names). They check that those names cost a bounded number of statements per open, follow later
 * table changes and are recomputed while editing. They also check that the module's searches use
 * their indexes and that TESCILNO holds exactly 24 characters.
 */
#include "support/TestSupport.h"

#include <QSqlQuery>

#include "platform/db/DbError.h"
#include "schema/DataModule1.h"

namespace {

// Writes one row through the module's own connection and returns its rowid. DOSYAYIL, DOSYASIRA
// and, by default, TESCILNO are the same for every call, and the 41 rows of the cost test all
// carry them, so those columns accept repeats. The five values bind in the order the :G, :K, :GU,
// :A and :T markers appear.
int insertOperation(db::Connection& c, const QVariant& giriscikis, const QVariant& kullanici, const QString& gumruk,
                    const QString& arac, const QString& tescil = QStringLiteral("24330100AN000001")) {
    c.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (DOSYAYIL, DOSYASIRA, GIRISCIKIS, KULLANICI, GUMRUKKODU, "
                             "CIKISTAKIARACINTIPININKODU, TESCILNO) VALUES (2024, 1, :G, :K, :GU, :A, :T)"),
              {giriscikis, kullanici, gumruk, arac, tescil});
    // last_insert_rowid() belongs to the connection, so it must run on the same dm->TarvoDB that
    // did the insert.
    return testing::scalar(c, QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

} // namespace

class DataModuleTest : public QObject {
    Q_OBJECT
private slots:
    void calculatedFieldsOfAnOperation_data() {
        QTest::addColumn<QVariant>("giriscikis");
        QTest::addColumn<QVariant>("kullanici");
        QTest::addColumn<QString>("gumruk");
        QTest::addColumn<QString>("arac");
        QTest::addColumn<QString>("yon");
        QTest::addColumn<QString>("kullaniciAdi");
        QTest::addColumn<QString>("gumrukAdi");
        QTest::addColumn<QString>("aracAdi");
        // A null value of int type, which the insert stores as NULL.
        const QVariant nullInt = QVariant(QMetaType(QMetaType::Int));
        // Codes present in the fresh database's code tables resolve to their names. GIRISCIKIS 0
        // gives the entry label and 1 gives the exit label.
        QTest::newRow("entry with known codes") << QVariant(0) << QVariant(2) << "330100" << "1" << "GİRİŞ"
                                                << "Ahmet Yılmaz" << "Mersin Gümrük Müdürlüğü" << "Deniz taşımacılığı";
        QTest::newRow("exit") << QVariant(1) << QVariant(1) << "340100" << "3" << "ÇIKIŞ" << "Sistem Yöneticisi"
                              << "İstanbul Erenköy Gümrük Müdürlüğü" << "Karayolu taşımacılığı";
        // A NULL GIRISCIKIS reads as entry, like 0, while a NULL user and empty codes give empty
        // names.
        QTest::newRow("null direction reads as entry, null user") << nullInt << nullInt << "" << "" << "GİRİŞ" << ""
                                                                  << "" << "";
        // Direction 2 has no label, user 0 gets no name, and codes without a row give empty names
        // rather than an error.
        QTest::newRow("direction 2, user 0, unknown codes") << QVariant(2) << QVariant(0) << "999999" << "9" << ""
                                                            << "" << "" << "";
        // User 77 has no row and gets an empty name, while the direction and code names still
        // resolve.
        QTest::newRow("user without a row") << QVariant(1) << QVariant(77) << "330100" << "" << "ÇIKIŞ" << ""
                                            << "Mersin Gümrük Müdürlüğü" << "";
    }
    void calculatedFieldsOfAnOperation() {
        QFETCH(QVariant, giriscikis);
        QFETCH(QVariant, kullanici);
        QFETCH(QString, gumruk);
        QFETCH(QString, arac);
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        insertOperation(dm->TarvoDB, giriscikis, kullanici, gumruk, arac);
        db::Dataset& ds = dm->AQANT_Beyanname;
        ds.open();
        // Exactly the inserted row, which the field checks below read.
        QCOMPARE(ds.recordCount(), 1);
        QTEST(ds.field(QStringLiteral("GIRISCIKISSTR")).asString(), "yon");
        QTEST(ds.field(QStringLiteral("KULLANICISTR")).asString(), "kullaniciAdi");
        QTEST(ds.field(QStringLiteral("GUMRUKKODUSTR")).asString(), "gumrukAdi");
        QTEST(ds.field(QStringLiteral("CIKISTAKIARACINTIPISTR")).asString(), "aracAdi");
        QCOMPARE(ds.field(QStringLiteral("GUMRUKKODU")).asString(), gumruk); // the code itself stays
    }

    void namesCostOneQueryPerTablePerOpenAndStayCurrent() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        // Forty rows spread over users 1 to 3 and two codes: i = 0 gives direction 0, user 1,
        // 340100; i = 1 gives 1, 2, 330100; i = 2 gives 0, 3, 340100.
        for (int i = 0; i < 40; ++i)
            insertOperation(dm->TarvoDB, i % 2, (i % 3) + 1, i % 2 ? QStringLiteral("330100") : QStringLiteral("340100"),
                            QStringLiteral("1"));
        insertOperation(dm->TarvoDB, 0, 0, QString(), QString()); // user 0: no query for it
        int statements = 0;
        // Counts every statement the connection issues from here on, so only what ds.open() runs
        // is counted.
        dm->TarvoDB.statementObserver = [&](const QString&) { ++statements; };
        db::Dataset& ds = dm->AQANT_Beyanname;
        ds.open();
        QCOMPARE(ds.recordCount(), 41);
        QVERIFY2(statements <= 4, qPrintable(QString::number(statements))); // three code tables and the list itself
        ds.close();

        // The name changes in the table after the dataset was closed. Reopening must show the new
        // name, so names are not kept from one open to the next.
        dm->TarvoDB.execute(QStringLiteral("UPDATE GUMRUKLER SET ADI = 'Mersin Gümrük Müdürlüğü (yeni)' WHERE KODU = '330100'"));
        ds.open();
        // locate makes a row with that code current, and its name field is read next.
        QVERIFY(ds.locate(QStringLiteral("GUMRUKKODU"), QStringLiteral("330100")));
        QCOMPARE(ds.field(QStringLiteral("GUMRUKKODUSTR")).asString(), QStringLiteral("Mersin Gümrük Müdürlüğü (yeni)"));
    }

    void editingRecomputesNames() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        insertOperation(dm->TarvoDB, 0, 1, QStringLiteral("330100"), QStringLiteral("1"));
        db::Dataset& ds = dm->AQANT_Beyanname;
        ds.open();
        // a code added to its table after the open is still found while editing
        dm->TarvoDB.execute(QStringLiteral("INSERT INTO GUMRUKLER (KODU, ADI) VALUES ('160100', 'Bursa Gümrük Müdürlüğü')"));
        ds.edit();
        ds.setValue(QStringLiteral("GUMRUKKODU"), QStringLiteral("160100"));
        // Changing GIRISCIKIS from 0 to 1 switches its name field to the exit label before any
        // post.
        ds.setValue(QStringLiteral("GIRISCIKIS"), 1);
        QCOMPARE(ds.field(QStringLiteral("GUMRUKKODUSTR")).asString(), QStringLiteral("Bursa Gümrük Müdürlüğü"));
        QCOMPARE(ds.field(QStringLiteral("GIRISCIKISSTR")).asString(), QStringLiteral("ÇIKIŞ"));
        // After post the names stay as they were computed during the edit.
        ds.post();
        QCOMPARE(ds.field(QStringLiteral("GUMRUKKODUSTR")).asString(), QStringLiteral("Bursa Gümrük Müdürlüğü"));
        // Name fields are calculated and refuse direct assignment with DbError.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.setValue(QStringLiteral("GIRISCIKISSTR"), QStringLiteral("x")));
    }

    // The searches every save and every list row makes go through an index, not a table scan.
    void searchesUseTheirIndexes_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        QTest::newRow("duplicate check") << "SELECT ANTBEYANNAMEID FROM ANT_BEYANNAME WHERE TESCILNO = 'X'"
                                         << "IX_ANT_BEYANNAME_TESCILNO";
        QTest::newRow("numbering") << "SELECT MAX(DOSYASIRA) FROM ANT_BEYANNAME WHERE DOSYAYIL = 2024"
                                   << "IX_ANT_BEYANNAME_DOSYA";
        QTest::newRow("items") << "SELECT * FROM ANT_HAREKET WHERE ANTBEYANNAMEID = 1" << "IX_ANT_HAREKET_BEYANNAME";
        QTest::newRow("guarantees") << "SELECT * FROM ANT_TEMINAT WHERE ANTBEYANNAMEID = 1"
                                    << "IX_ANT_TEMINAT_BEYANNAME";
        QTest::newRow("openings") << "SELECT * FROM ANT_ACMA WHERE ANTHAREKETID = 1" << "IX_ANT_ACMA_HAREKET";
        QTest::newRow("summary declarations") << "SELECT * FROM ANT_OZETBEYAN WHERE ANTHAREKETID = 1"
                                              << "IX_ANT_OZETBEYAN_HAREKET";
    }
    void searchesUseTheirIndexes() {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        // EXPLAIN QUERY PLAN gives one row per plan step. In SQLite, column 3 holds the step's
        // text, which names any index used.
        QSqlQuery q = dm->TarvoDB.run(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {});
        QString plan;
        while (q.next())
            plan += q.value(3).toString() + u'\n';
        QVERIFY2(plan.contains(index), qPrintable(plan));
        // a second start finds them and changes nothing
        dm->IndeksleriOlustur();
        // Counting the name in sqlite_master shows the index exists exactly once after the
        // repeated call.
        QCOMPARE(testing::scalar(dm->TarvoDB,
                                 QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = :N"),
                                 {index})
                     .toInt(),
                 1);
    }

    void childDatasetsAndLongRegistrationNumber() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        // TESCILNO at its full width of 24 characters; the size check guards the literal itself.
        const QString tescil24 = QStringLiteral("24330100AN00000000000123");
        QCOMPARE(tescil24.size(), 24);
        const int id = insertOperation(dm->TarvoDB, 0, 1, QString(), QString(), tescil24);
        // Filtered by the new row's id, which has no items yet, so the child dataset opens empty
        // with eof set.
        dm->AQANT_Hareket.setParam(QStringLiteral("ANTBEYANNAMEID"), id);
        dm->AQANT_Hareket.open();
        QVERIFY(dm->AQANT_Hareket.isEmpty());
        QVERIFY(dm->AQANT_Hareket.eof());

        dm->AQANT_Hareket.append();
        dm->AQANT_Hareket.setValue(QStringLiteral("ANTBEYANNAMEID"), id);
        dm->AQANT_Hareket.setValue(QStringLiteral("KAPCINSI"), QStringLiteral("CT"));
        dm->AQANT_Hareket.post();
        // After post, the identity ANTHAREKETID is read back as a positive value, and KAPCINSISTR
        // resolves the code CT.
        QVERIFY(dm->AQANT_Hareket.value(QStringLiteral("ANTHAREKETID")).toInt() > 0);
        QCOMPARE(dm->AQANT_Hareket.field(QStringLiteral("KAPCINSISTR")).asString(), QStringLiteral("Karton"));

        dm->AQANT_Teminat.setParam(QStringLiteral("ANTBEYANNAMEID"), id);
        dm->AQANT_Teminat.open();
        dm->AQANT_Teminat.append();
        dm->AQANT_Teminat.setValue(QStringLiteral("ANTBEYANNAMEID"), id);
        dm->AQANT_Teminat.setValue(QStringLiteral("TEMINATTURUKODU"), QStringLiteral("BM"));
        dm->AQANT_Teminat.setValue(QStringLiteral("TEMINATTUTARI"), 1250.456);
        dm->AQANT_Teminat.post();
        QCOMPARE(dm->AQANT_Teminat.field(QStringLiteral("TEMINATTURUSTR")).asString(), QStringLiteral("Banka teminat mektubu"));
        // 1250.456 comes back as 1250.46: the amount keeps two decimals, and the third digit 6
        // rounds up.
        QCOMPARE(dm->AQANT_Teminat.field(QStringLiteral("TEMINATTUTARI")).asFloat(), 1250.46);

        dm->AQANT_Beyanname.open();
        QCOMPARE(dm->AQANT_Beyanname.field(QStringLiteral("TESCILNO")).asString(), tescil24);
        dm->AQANT_BeyannameQRP.setParam(QStringLiteral("ANTBEYANNAMEID"), id);
        dm->AQANT_BeyannameQRP.open();
        QCOMPARE(dm->AQANT_BeyannameQRP.field(QStringLiteral("TESCILNO")).asString(), tescil24);
        // AQANT_BeyannameQRP has no DEVIR and no KULLANICISTR field; fieldIndex gives -1 for a
        // missing name.
        QCOMPARE(dm->AQANT_BeyannameQRP.fieldIndex(QStringLiteral("DEVIR")), -1);
        QCOMPARE(dm->AQANT_BeyannameQRP.fieldIndex(QStringLiteral("KULLANICISTR")), -1);

        // one character more is refused, naming the field
        dm->AQANT_Beyanname.edit();
        try {
            // 25 characters: setValue throws a DbError whose message names TESCILNO. The field
            // keeps its 24-character value, so cancel leaves nothing changed.
            dm->AQANT_Beyanname.setValue(QStringLiteral("TESCILNO"), tescil24 + u'9');
            QFAIL("an over-long registration number was accepted");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("TESCILNO")), qPrintable(e.message()));
        }
        QCOMPARE(dm->AQANT_Beyanname.field(QStringLiteral("TESCILNO")).asString(), tescil24);
        dm->AQANT_Beyanname.cancel();
    }
};

TARVO_TEST_MAIN(DataModuleTest)
#include "test_datamodule.moc"
