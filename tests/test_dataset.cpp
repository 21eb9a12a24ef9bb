/*
 * Tests db::Dataset, a cursor over a query result, against a temporary SQLite file. The file is
 * reached either through Qt's SQLite driver or through ODBC with an SQLite3 driver, and most slots
 * run once per path via addBackendRows. Env creates the file and its ITEM table. configure binds a
 * dataset to it with explicit field definitions, a base table and key for writes, and a
 * calculation that fills CODESTR. The slots cover parameters, navigation flags, append, edit,
 * delete and refresh checked against another workstation's changes, field types and widths, held
 * signals, date storage, and how a dataset follows the commit or rollback of a db::Transaction.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>

using db::FieldDef;

namespace {

// Which driver reaches the file; test rows store it as an int.
enum Via { ViaQsqlite, ViaOdbc };

// ViaOdbc still declares Backend::Sqlite, so the connection treats the server as SQLite whichever
// driver carries the statements.
void openOn(db::Connection& c, const QString& path, int via) {
    if (via == ViaQsqlite)
        c.openSqliteFile(path, true);
    else
        c.openOdbc(QStringLiteral("DRIVER=SQLite3;Database=") + path, db::Backend::Sqlite);
}

void addBackendColumn() {
    QTest::addColumn<int>("via");
}

// Adds the via column and one row per path, so a slot using it runs twice.
void addBackendRows() {
    addBackendColumn();
    QTest::newRow("qsqlite") << int(ViaQsqlite);
    QTest::newRow("odbc") << int(ViaOdbc);
}

// Builds a local date-time from parts. The optional milliseconds let dateTimesCompareAsTime store
// 23:59:59.500.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// A database file with one table of every column kind the warehouse tables use.
struct Env {
    // Declared before path, so it is built first and the initialiser list can take path from it.
    QTemporaryDir dir;
    QString path;
    int via;
    // Declared last, so it is destroyed first: the connection closes before dir removes the folder
    // holding the file.
    db::Connection conn;

    explicit Env(int v) : path(dir.filePath(QStringLiteral("t.db"))), via(v) {
        openOn(conn, path, via);
        // Each column kind the field definitions below map: identity key, text with a width,
        // integer, two-decimal numeric, datetime, bit with DEFAULT 1, text with a DEFAULT, bigint
        // and blob. The two defaults are what the append tests expect for unassigned columns.
        conn.execute(QStringLiteral("CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                                    "CODE varchar(10) null, QTY int null, AMOUNT numeric(18,2) null, "
                                    "TARIH datetime null, FLAG bit null DEFAULT 1, "
                                    "NOTE varchar(20) null DEFAULT 'yok', BIG bigint null, DATA blob null)"));
    }

    // A second workstation on the same file.
    void openOther(db::Connection& other) const { openOn(other, path, via); }

    // Inserts through SQL, not through a dataset, binding NULL for an invalid tarih. It returns
    // max(ID), which is the new row while this connection is the only writer.
    int insert(const QString& code, int qty, const QVariant& amount = {}, const QDateTime& tarih = {}) {
        conn.execute(QStringLiteral("INSERT INTO ITEM (CODE, QTY, AMOUNT, TARIH) VALUES (:C, :Q, :A, :T)"),
                     {code, qty, amount, tarih.isValid() ? QVariant(tarih) : QVariant()});
        return scalar(QStringLiteral("SELECT max(ID) FROM ITEM")).toInt();
    }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        return testing::scalar(conn, sql, params);
    }

    // The field list is explicit, so widths and kinds come from here rather than from the result.
    // setBaseTable names the table and key that post and deleteRow write through.
    void configure(db::Dataset& ds, const QString& sql = QStringLiteral("SELECT * FROM ITEM ORDER BY ID")) {
        ds.setConnection(&conn);
        ds.setObjectName(QStringLiteral("DsItem"));
        ds.setSql(sql);
        // CODE is 10 wide, NOTE 20 and the calculated CODESTR 12, so "<" plus ten letters plus ">"
        // fits exactly.
        ds.setFields(
            {FieldDef::identityField(QStringLiteral("ID")), FieldDef::text(QStringLiteral("CODE"), 10),
             FieldDef::integer(QStringLiteral("QTY")), FieldDef::decimal(QStringLiteral("AMOUNT")),
             FieldDef::dateTime(QStringLiteral("TARIH")), FieldDef::boolean(QStringLiteral("FLAG")),
             FieldDef::text(QStringLiteral("NOTE"), 20), FieldDef::calcText(QStringLiteral("CODESTR"), 12),
             FieldDef::largeInt(QStringLiteral("BIG")), FieldDef::blob(QStringLiteral("DATA"))});
        ds.setBaseTable(QStringLiteral("ITEM"), QStringLiteral("ID"));
        // Sets CODESTR from CODE: "A" gives "<A>". The calculation also fills rows read through
        // valueAt and is run again after a change during edit.
        ds.setOnCalcFields([](db::Dataset& d) {
            d.setCalcValue(QStringLiteral("CODESTR"),
                           u'<' + d.value(QStringLiteral("CODE")).toString() + u'>');
        });
    }
};

// Every row as "ID:CODE:QTY", read without moving the current row.
QStringList shownRows(const db::Dataset& ds) {
    QStringList out;
    const int id = ds.fieldIndex(QStringLiteral("ID"));
    const int code = ds.fieldIndex(QStringLiteral("CODE"));
    const int qty = ds.fieldIndex(QStringLiteral("QTY"));
    // valueAt reads by row and column index, so the list follows the dataset's own row order,
    // which is compared against storedRows.
    for (int r = 0; r < ds.recordCount(); ++r)
        out << QStringLiteral("%1:%2:%3")
                   .arg(ds.valueAt(r, id).toString(), ds.valueAt(r, code).toString(), ds.valueAt(r, qty).toString());
    return out;
}

// Reads the table as stored, in the same ID:CODE:QTY form as shownRows. NULL is turned into an
// empty string so both lists format it alike.
QStringList storedRows(db::Connection& c) {
    QStringList out;
    QSqlQuery q = c.run(QStringLiteral("SELECT ID, CODE, QTY FROM ITEM ORDER BY ID"), {});
    const auto text = [&q](int i) { return q.isNull(i) ? QString() : q.value(i).toString(); };
    while (q.next())
        out << QStringLiteral("%1:%2:%3").arg(text(0), text(1), text(2));
    return out;
}

// Walks from first to eof, so it leaves the dataset on its last row.
QString codes(db::Dataset& ds) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(QStringLiteral("CODE")).toString();
    return out.join(u',');
}

} // namespace

class DatasetTest : public QObject {
    Q_OBJECT
private slots:
    void parametersBindByPosition_data() { addBackendRows(); }
    void parametersBindByPosition() {
        QFETCH(int, via);
        Env env(via);
        env.insert(QStringLiteral("A"), 1);
        env.insert(QStringLiteral("B"), 5);
        env.insert(QStringLiteral("C"), 9);
        // A code that looks like a time; the SQL below excludes it with a quoted literal.
        env.insert(QStringLiteral("10:30:00"), 9);
        // C now matches :K through NOTE, so the one name bound in two places must carry the same
        // value in both.
        env.conn.execute(QStringLiteral("UPDATE ITEM SET NOTE = 'B' WHERE CODE = 'C'"));
        db::Dataset ds;
        // the quoted ":Q" and "10:30:00" are text, not parameters
        env.configure(ds, QStringLiteral("SELECT * FROM ITEM WHERE (CODE = :K OR NOTE = :K) AND QTY >= :Q "
                                         "AND CODE <> '10:30:00' AND CODE <> ':Q' ORDER BY ID"));
        // One entry per occurrence, in text order; the quoted ':Q' adds none.
        QCOMPARE(ds.paramNames(),
                 (QStringList{QStringLiteral("K"), QStringLiteral("K"), QStringLiteral("Q")}));
        ds.setParam(QStringLiteral("K"), QStringLiteral("B"));
        ds.setParam(QStringLiteral("Q"), 2);
        ds.open();
        // With K = B and Q = 2, B (CODE B, QTY 5) and C (NOTE B, QTY 9) pass. A fails both K
        // tests, and "10:30:00" is excluded by its literal.
        QCOMPARE(codes(ds), QStringLiteral("B,C"));
        ds.close();
        // Only Q changes between close and open, while K keeps B: of the two, only C with QTY 9
        // reaches 6.
        ds.setParam(QStringLiteral("Q"), 6);
        ds.open();
        QCOMPARE(codes(ds), QStringLiteral("C"));
    }

    void navigation_data() { addBackendRows(); }
    void navigation() {
        QFETCH(int, via);
        Env env(via);
        for (const char* c : {"A", "B", "C"})
            env.insert(QLatin1String(c), 1);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        QCOMPARE(ds.recordCount(), 3);
        // Right after open the first row is current and bof is set.
        QVERIFY(ds.bof() && !ds.eof());
        ds.next();
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("B"));
        QVERIFY(!ds.bof() && !ds.eof());
        ds.next();
        ds.next(); // past the last row: stays on it
        QVERIFY(ds.eof() && !ds.bof());
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("C"));
        ds.prior();
        QVERIFY(!ds.bof() && !ds.eof());
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("B"));
        ds.prior();
        ds.prior(); // before the first row: stays on it
        QVERIFY(ds.bof() && !ds.eof());
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("A"));
        // last() sets eof on the last row. recNo counts from 1, so three rows give 3.
        ds.last();
        QVERIFY(ds.eof() && !ds.bof());
        QCOMPARE(ds.recNo(), 3);
        ds.first();
        QVERIFY(ds.bof() && !ds.eof());
        QCOMPARE(ds.recNo(), 1);
    }

    // bof and eof together mean "empty"; a one-row dataset must never look empty
    void singleRowNeverLooksEmpty_data() { addBackendRows(); }
    void singleRowNeverLooksEmpty() {
        QFETCH(int, via);
        Env env(via);
        env.insert(QStringLiteral("A"), 1);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        ds.last();
        // prior on the only row cannot move: bof is set and eof cleared, so the pair does not read
        // as empty.
        ds.prior();
        QVERIFY(ds.bof());
        QVERIFY(!ds.eof());
        ds.next();
        QVERIFY(ds.eof());
        QVERIFY(!ds.bof());
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("A"));
    }

    void emptyResultIsNotAnError_data() { addBackendRows(); }
    void emptyResultIsNotAnError() {
        QFETCH(int, via);
        Env env(via);
        env.insert(QStringLiteral("A"), 1);
        db::Dataset ds;
        env.configure(ds, QStringLiteral("SELECT * FROM ITEM WHERE QTY = :Q"));
        ds.setParam(QStringLiteral("Q"), 42);
        ds.open();
        // An empty result still opens: active, zero rows, and bof and eof both set.
        QVERIFY(ds.active());
        QCOMPARE(ds.recordCount(), 0);
        QVERIFY(ds.isEmpty() && ds.bof() && ds.eof());
        ds.first();
        ds.next();
        ds.last();
        ds.prior();
        // Moves on an empty dataset change nothing and throw nothing, and a field reads as null.
        QVERIFY(ds.bof() && ds.eof());
        QVERIFY(ds.value(QStringLiteral("CODE")).isNull());
    }

    void appendReadsIdentityAndLeavesDefaults_data() { addBackendRows(); }
    void appendReadsIdentityAndLeavesDefaults() {
        QFETCH(int, via);
        Env env(via);
        const int before = env.insert(QStringLiteral("A"), 1);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        ds.append();
        // append puts the dataset in Insert state with a new row that is not yet posted.
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("YENİ"));
        ds.setValue(QStringLiteral("AMOUNT"), 12.345);
        // 2^40 + 3, beyond 32 bits, so it survives only as a 64-bit value.
        ds.setValue(QStringLiteral("BIG"), Q_INT64_C(1099511627779));
        // Bytes that include 0x00 and 0xff, given with an explicit length so the zero does not end
        // the literal.
        ds.setValue(QStringLiteral("DATA"), QByteArray("\x00\xff\x01z", 4));
        ds.post();
        QCOMPARE(ds.state(), db::Dataset::State::Browse);
        QCOMPARE(ds.recordCount(), 2);
        const int id = ds.value(QStringLiteral("ID")).toInt();
        // The identity is read back after the insert: one past the row inserted before.
        QCOMPARE(id, before + 1);
        QCOMPARE(env.scalar(QStringLiteral("SELECT CODE FROM ITEM WHERE ID = :I"), {id}).toString(),
                 QStringLiteral("YENİ"));
        // columns not assigned were left to the table's defaults, and the row shows them
        QCOMPARE(env.scalar(QStringLiteral("SELECT NOTE FROM ITEM WHERE ID = :I"), {id}).toString(),
                 QStringLiteral("yok"));
        QCOMPARE(ds.value(QStringLiteral("NOTE")).toString(), QStringLiteral("yok"));
        QCOMPARE(ds.value(QStringLiteral("FLAG")).toBool(), true);
        QVERIFY(ds.value(QStringLiteral("QTY")).isNull());
        // 12.345 was set, but the two-decimal field gives 12.35.
        QCOMPARE(ds.value(QStringLiteral("AMOUNT")).toDouble(), 12.35);
        // The calculation ran on the posted row as well.
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("<YENİ>"));
        // Reopening reads every value from the table, so the 64-bit and blob checks below test
        // storage.
        ds.close();
        ds.open();
        QVERIFY(ds.locate(QStringLiteral("ID"), id));
        QCOMPARE(ds.value(QStringLiteral("BIG")).toLongLong(), Q_INT64_C(1099511627779));
        QCOMPARE(ds.value(QStringLiteral("DATA")).toByteArray(), QByteArray("\x00\xff\x01z", 4));

        ds.append();
        ds.post(); // nothing assigned: every column takes its default
        // Even with nothing assigned, the post inserts a row and takes the next identity.
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), id + 1);
        QCOMPARE(ds.value(QStringLiteral("NOTE")).toString(), QStringLiteral("yok"));
    }

    void editPostAgainstOtherWorkstation_data() {
        addBackendColumn();
        QTest::addColumn<QString>("otherSql");
        QTest::addColumn<bool>("conflict");
        // Each case is one change another workstation makes to the row between edit and post;
        // conflict says whether post must refuse.
        const struct {
            const char* name;
            const char* sql;
            bool conflict;
        } cases[] = {
            {"same text column", "UPDATE ITEM SET CODE = 'X9'", true},
            {"same date column", "UPDATE ITEM SET TARIH = '2024-03-05 10:30:01'", true},
            {"same decimal column", "UPDATE ITEM SET AMOUNT = 12.35", true},
            {"same column, read as null", "UPDATE ITEM SET NOTE = 'x'", true},
            {"row deleted", "DELETE FROM ITEM", true},
            {"other column", "UPDATE ITEM SET QTY = 7", false},
        };
        // Every case for both drivers, named "<driver>, <case>".
        for (int via : {int(ViaQsqlite), int(ViaOdbc)})
            for (const auto& c : cases)
                QTest::addRow("%s, %s", via == ViaQsqlite ? "qsqlite" : "odbc", c.name)
                    << via << QString::fromLatin1(c.sql) << c.conflict;
    }
    void editPostAgainstOtherWorkstation() {
        QFETCH(int, via);
        QFETCH(QString, otherSql);
        QFETCH(bool, conflict);
        Env env(via);
        // AMOUNT 12.34 and TARIH 10:30:00, so the conflicting cases differ from them by one cent
        // and by one second.
        const int id = env.insert(QStringLiteral("A1"), 5, 12.34, at(2024, 3, 5, 10, 30));
        // NOTE is NULL when the dataset reads the row, for the "read as null" case.
        env.conn.execute(QStringLiteral("UPDATE ITEM SET NOTE = NULL"));
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        ds.edit();
        // The edit touches CODE, AMOUNT, TARIH, FLAG and NOTE but leaves QTY alone.
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("B2"));
        ds.setValue(QStringLiteral("AMOUNT"), 99.99);
        ds.setValue(QStringLiteral("TARIH"), at(2024, 4, 1, 8));
        ds.setValue(QStringLiteral("FLAG"), false);
        ds.setValue(QStringLiteral("NOTE"), QStringLiteral("not"));

        db::Connection other;
        // A separate connection on the same file, closed before the post so it holds no lock.
        env.openOther(other);
        other.execute(otherSql);
        other.close();

        const QString selectRow = QStringLiteral("SELECT %1 FROM ITEM WHERE ID = :I");
        if (conflict) {
            QString message;
            try {
                // Expected to throw DbError with a message that names the table and carries the
                // other-user text.
                ds.post();
            } catch (const db::DbError& e) {
                message = e.message();
            }
            QVERIFY2(message.contains(QStringLiteral("ITEM")), qPrintable(message));
            QVERIFY(message.contains(QStringLiteral("başka bir kullanıcı")));
            // The failed post leaves the dataset in Edit with the typed values.
            QCOMPARE(ds.state(), db::Dataset::State::Edit);
            QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("B2"));
            QCOMPARE(ds.value(QStringLiteral("AMOUNT")).toDouble(), 99.99);
            // nothing of the user's edit reached the table
            QVERIFY(env.scalar(selectRow.arg(QStringLiteral("AMOUNT")), {id}).toDouble() != 99.99);
        } else {
            // QTY was changed by the other workstation but not edited here, so this post goes
            // through.
            ds.post();
            QCOMPARE(env.scalar(selectRow.arg(QStringLiteral("CODE")), {id}).toString(),
                     QStringLiteral("B2"));
            QCOMPARE(env.scalar(selectRow.arg(QStringLiteral("AMOUNT")), {id}).toDouble(), 99.99);
            QCOMPARE(env.scalar(selectRow.arg(QStringLiteral("FLAG")), {id}).toInt(), 0);
            QCOMPARE(env.scalar(selectRow.arg(QStringLiteral("NOTE")), {id}).toString(),
                     QStringLiteral("not"));
            QCOMPARE(env.scalar(selectRow.arg(QStringLiteral("QTY")), {id}).toInt(), 7);
            // The other workstation's QTY 7 stays in the table and shows in the dataset after
            // post, so the row is read again after writing.
            QCOMPARE(ds.value(QStringLiteral("QTY")).toInt(), 7);
            // TARIH is read back at exactly the hour that was set.
            QCOMPARE(ds.value(QStringLiteral("TARIH")).toDateTime(), at(2024, 4, 1, 8));
        }
    }

    void cancelDeleteRefresh_data() { addBackendRows(); }
    void cancelDeleteRefresh() {
        QFETCH(int, via);
        Env env(via);
        for (const char* c : {"A", "B", "C"})
            env.insert(QLatin1String(c), 1);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        ds.next();
        ds.edit();
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("Z"));
        // cancel on an edit restores the values that were read.
        ds.cancel();
        QCOMPARE(ds.state(), db::Dataset::State::Browse);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("B"));
        ds.append();
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("Y"));
        // cancel on an append drops the new row and makes B, the row current before it, current
        // again. The table still holds A, B and C.
        ds.cancel();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("B"));
        QCOMPARE(env.scalar(QStringLiteral("SELECT group_concat(CODE) FROM ITEM")).toString(),
                 QStringLiteral("A,B,C"));

        // deleteRow removes B from table and dataset and makes the next row, C, current.
        ds.deleteRow();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("C"));
        QCOMPARE(env.scalar(QStringLiteral("SELECT group_concat(CODE) FROM ITEM")).toString(),
                 QStringLiteral("A,C"));

        db::Connection other;
        env.openOther(other);
        other.execute(QStringLiteral("INSERT INTO ITEM (CODE) VALUES ('D')"));
        other.execute(QStringLiteral("UPDATE ITEM SET QTY = 8 WHERE CODE = 'C'"));
        // refresh reads again: D from the other connection is added, C shows QTY 8, and C stays
        // current.
        ds.refresh();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("C")); // same row stays current
        QCOMPARE(ds.value(QStringLiteral("QTY")).toInt(), 8);

        other.execute(QStringLiteral("DELETE FROM ITEM WHERE CODE = 'C'"));
        // C is gone from the table but still in the dataset, so deleteRow throws DbError and the
        // dataset keeps all three rows.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.deleteRow());
        QCOMPARE(ds.recordCount(), 3);
    }

    void fieldsFromResultColumns_data() { addBackendRows(); }
    void fieldsFromResultColumns() {
        QFETCH(int, via);
        Env env(via);
        env.insert(QStringLiteral("A"), 2);
        // No setFields call, so the fields come from the result's columns.
        db::Dataset ds(&env.conn);
        ds.setSql(QStringLiteral("SELECT ID, CODE, QTY * 2 AS DOUBLED FROM ITEM"));
        ds.setBaseTable(QStringLiteral("ITEM"), QStringLiteral("ID"));
        ds.open();
        QCOMPARE(ds.fieldCount(), 3);
        // Field lookup ignores case: "doubled" finds DOUBLED.
        QCOMPARE(ds.value(QStringLiteral("doubled")).toInt(), 4);
        ds.edit();
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("B"));
        // Post writes CODE through the base table. The computed DOUBLED still reads 4 afterwards,
        // and the field count stays 3.
        ds.post();
        QCOMPARE(ds.fieldCount(), 3);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("B"));
        QCOMPARE(ds.value(QStringLiteral("DOUBLED")).toInt(), 4);
        QCOMPARE(env.scalar(QStringLiteral("SELECT CODE FROM ITEM")).toString(), QStringLiteral("B"));
    }

    // Fields read straight from SQLite take the types Qt's driver gives the same columns: by
    // their declaration, else by the first row's values; every value reads the same.
    void fieldTypesAsTheDriverGivesThem_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("declared") << "SELECT * FROM ITEM ORDER BY ID";
        QTest::newRow("expressions") << "SELECT ID + 1, QTY * 2.5, CODE || 'x', NULL, CAST(DATA AS BLOB), "
                                        "AMOUNT > 1 FROM ITEM ORDER BY ID";
        // With no rows there are no values to go by, so the undeclared expression columns must
        // take whatever type the driver gives them.
        QTest::newRow("no rows") << "SELECT ID + 1, CODE || 'x', QTY FROM ITEM WHERE ID < 0";
    }
    void fieldTypesAsTheDriverGivesThem() {
        QFETCH(QString, sql);
        Env env(ViaQsqlite);
        env.insert(QStringLiteral("A"), 2, 3.5, QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
        env.insert(QStringLiteral("B"), 3);
        db::Dataset ds(&env.conn);
        ds.setSql(sql);
        ds.open();
        QSqlQuery q(env.conn.database());
        // The same SQL run on the connection's raw QSqlDatabase gives the reference record.
        QVERIFY(q.exec(sql));
        const QSqlRecord rec = q.record();
        QCOMPARE(ds.fieldCount(), rec.count());
        for (int c = 0; c < rec.count(); ++c) {
            QCOMPARE(ds.fields().at(c).name, rec.fieldName(c));
            // the driver's own record, as the reading path without the cursor takes it
            const QMetaType t = rec.field(c).metaType();
            // Driver types map to field kinds: Int to Integer, LongLong to LargeInt, Double to
            // Decimal, Bool to Boolean, QByteArray to Blob, and anything else to Text.
            const db::FieldType beklenen = t.id() == QMetaType::Int        ? db::FieldType::Integer
                                           : t.id() == QMetaType::LongLong ? db::FieldType::LargeInt
                                           : t.id() == QMetaType::Double ? db::FieldType::Decimal
                                           : t.id() == QMetaType::Bool   ? db::FieldType::Boolean
                                           : t.id() == QMetaType::QByteArray ? db::FieldType::Blob
                                                                              : db::FieldType::Text;
            QVERIFY2(ds.fields().at(c).type == beklenen, qPrintable(rec.fieldName(c) + u' ' + QString::fromLatin1(t.name())));
        }
        // Values are compared as text, row by row, in the reference query's own order.
        for (int r = 0; q.next(); ++r)
            for (int c = 0; c < rec.count(); ++c)
                QCOMPARE(ds.valueAt(r, c).toString(), q.value(c).toString());
    }

    void textLongerThanWidthIsRefused_data() { addBackendRows(); }
    void textLongerThanWidthIsRefused() {
        QFETCH(int, via);
        Env env(via);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        ds.append();
        QString message;
        try {
            // 11 characters into the 10-wide CODE.
            ds.setValue(QStringLiteral("CODE"), QStringLiteral("ABCDEFGHIJK"));
        } catch (const db::DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("CODE")), qPrintable(message));
        // The refused value is not kept: CODE is still null.
        QVERIFY(ds.value(QStringLiteral("CODE")).isNull());
        // the width counts characters, not bytes, and the text is stored whole
        const QString full = QStringLiteral("ĞÜŞİÖÇğüşı");
        // Ten characters that take more than ten bytes in UTF-8, and they are accepted.
        ds.setValue(QStringLiteral("CODE"), full);
        ds.post();
        const int id = ds.value(QStringLiteral("ID")).toInt();
        QCOMPARE(env.scalar(QStringLiteral("SELECT CODE FROM ITEM WHERE ID = :I"), {id}).toString(), full);
        ds.close();
        ds.open();
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), full);
        ds.edit(); // the value read must match the stored one
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("ABC"));
        // This post passes only if the CODE read back equals the stored text, since the check
        // against other workstations compares the two.
        ds.post();
        QCOMPARE(env.scalar(QStringLiteral("SELECT CODE FROM ITEM WHERE ID = :I"), {id}).toString(),
                 QStringLiteral("ABC"));
    }

    void calculatedFields_data() { addBackendRows(); }
    void calculatedFields() {
        QFETCH(int, via);
        Env env(via);
        env.insert(QStringLiteral("A"), 1);
        env.insert(QStringLiteral("B"), 1);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("<A>"));
        // valueAt on row 1 gives "<B>", so the calculation also applies to rows that are not
        // current.
        QCOMPARE(ds.valueAt(1, ds.fieldIndex(QStringLiteral("CODESTR"))).toString(), QStringLiteral("<B>"));
        ds.edit();
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("Q"));
        // Setting CODE during edit recalculates CODESTR at once.
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("<Q>"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.setValue(QStringLiteral("CODESTR"), QStringLiteral("x")));
        ds.cancel();
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("<A>"));
        // setCalcValue called outside the calculation is refused.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 ds.setCalcValue(QStringLiteral("CODESTR"), QStringLiteral("x")));

        // a calculation may only set calculated fields
        db::Dataset bad;
        env.configure(bad);
        bad.setOnCalcFields(
            [](db::Dataset& d) { d.setCalcValue(QStringLiteral("CODE"), QStringLiteral("X")); });
        // The bad calculation sets CODE, a stored field. The error surfaces from open, which runs
        // the calculation on the rows it reads.
        QVERIFY_THROWS_EXCEPTION(db::DbError, bad.open());
    }

    void disableControlsHoldsSignals_data() { addBackendRows(); }
    void disableControlsHoldsSignals() {
        QFETCH(int, via);
        Env env(via);
        env.insert(QStringLiteral("A"), 1);
        env.insert(QStringLiteral("B"), 1);
        db::Dataset ds;
        env.configure(ds);
        QSignalSpy state(&ds, &db::Dataset::stateChanged);
        QSignalSpy row(&ds, &db::Dataset::rowChanged);
        QSignalSpy field(&ds, &db::Dataset::fieldChanged);
        QSignalSpy reset(&ds, &db::Dataset::dataReset);
        ds.disableControls();
        ds.disableControls(); // nested: only the last enable counts
        ds.open();
        ds.next();
        ds.edit();
        ds.setValue(QStringLiteral("QTY"), 3);
        ds.post();
        ds.append();
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("C"));
        ds.post();
        ds.first();
        // First enable: one disable is still in force, so nothing is emitted yet.
        ds.enableControls();
        QCOMPARE(state.count() + row.count() + field.count() + reset.count(), 0);
        // Last enable: a single dataReset covers all the held changes, and no fieldChanged is
        // sent.
        ds.enableControls();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(field.count(), 0);
        row.clear();
        ds.next();
        // With signals live again, one move emits one rowChanged.
        QCOMPARE(row.count(), 1);
        ds.edit();
        ds.setValue(QStringLiteral("QTY"), 4);
        // One setValue in edit emits one fieldChanged.
        QCOMPARE(field.count(), 1);
    }

    void dateTimesCompareAsTime_data() { addBackendRows(); }
    void dateTimesCompareAsTime() {
        QFETCH(int, via);
        Env env(via);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        // Instants around one day: one second before it, its start, one second before its end,
        // half a second after that, and the next day.
        const QList<QPair<QString, QDateTime>> values = {
            {QStringLiteral("before"), at(2024, 3, 4, 23, 59, 59)},
            {QStringLiteral("start"), at(2024, 3, 5)},
            {QStringLiteral("end"), at(2024, 3, 5, 23, 59, 59)},
            {QStringLiteral("halfpast"), at(2024, 3, 5, 23, 59, 59, 500)},
            {QStringLiteral("next"), at(2024, 3, 6)},
        };
        for (const auto& [code, when] : values) {
            ds.append();
            ds.setValue(QStringLiteral("CODE"), code);
            ds.setValue(QStringLiteral("TARIH"), when);
            ds.post();
        }
        // TARIH || '' reads the column as text, which shows the milliseconds are stored.
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT TARIH || '' FROM ITEM WHERE CODE = 'halfpast'")).toString(),
            QStringLiteral("2024-03-05 23:59:59.500"));
        // All five values are stored as text.
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ITEM WHERE typeof(TARIH) = 'text'")).toInt(),
                 5);

        db::Dataset range;
        // The {ts} escapes bound the day. before and next fall outside, and halfpast lies half a
        // second past the upper bound, leaving start and end in TARIH order.
        env.configure(range,
                      QStringLiteral("SELECT * FROM ITEM WHERE TARIH BETWEEN {ts '2024-03-05 00:00:00'} "
                                     "AND {ts '2024-03-05 23:59:59'} ORDER BY TARIH"));
        range.open();
        QCOMPARE(codes(range), QStringLiteral("start,end"));

        ds.close();
        ds.open();
        // Read back after a fresh open, each value equals what was set, milliseconds included.
        for (const auto& [code, when] : values) {
            QVERIFY(ds.locate(QStringLiteral("CODE"), code));
            QCOMPARE(ds.value(QStringLiteral("TARIH")).toDateTime(), when);
        }
    }

    // a cleared edit hands over an invalid date or an empty text: the column becomes null
    void clearedValuesStoreNull_data() {
        addBackendColumn();
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("cleared");
        for (int via : {int(ViaQsqlite), int(ViaOdbc)}) {
            const char* v = via == ViaQsqlite ? "qsqlite" : "odbc";
            QTest::addRow("%s, invalid date-time", v) << via << "TARIH" << QVariant(QDateTime());
            QTest::addRow("%s, invalid date", v) << via << "TARIH" << QVariant(QDate());
            QTest::addRow("%s, empty text for a date", v) << via << "TARIH" << QVariant(QString());
            // A blank " " for an integer counts as cleared, not as a parse error.
            QTest::addRow("%s, empty text for a number", v) << via << "QTY" << QVariant(QStringLiteral(" "));
            QTest::addRow("%s, empty text for a decimal", v)
                << via << "AMOUNT" << QVariant(QStringLiteral(""));
        }
    }
    void clearedValuesStoreNull() {
        QFETCH(int, via);
        QFETCH(QString, field);
        QFETCH(QVariant, cleared);
        Env env(via);
        // The row starts with every tested column filled, so a null afterwards comes from the
        // edit.
        const int id = env.insert(QStringLiteral("A"), 3, 4.5, at(2024, 3, 5, 10));
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        ds.edit();
        ds.setValue(field, cleared);
        // The dataset shows null even before the post.
        QVERIFY(ds.value(field).isNull());
        ds.post();
        QVERIFY(ds.value(field).isNull());
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT count(*) FROM ITEM WHERE %1 IS NULL AND ID = :I").arg(field),
                       {id})
                .toInt(),
            1);
    }

    void transactionRollsBackOnFault_data() { addBackendRows(); }
    void transactionRollsBackOnFault() {
        QFETCH(int, via);
        Env env(via);
        // Aborts any insert once ITEM holds two rows. A and B go in, and the third post, C, fails
        // with 'boom'.
        env.conn.execute(
            QStringLiteral("CREATE TRIGGER ITEM_FAULT BEFORE INSERT ON ITEM "
                           "WHEN (SELECT count(*) FROM ITEM) >= 2 BEGIN SELECT RAISE(ABORT, 'boom'); END"));
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        QString message;
        try {
            // Declared inside the try, so when post throws, the destructor runs without a commit
            // and rolls back.
            db::Transaction tr(env.conn);
            for (const char* c : {"A", "B", "C"}) {
                ds.append();
                ds.setValue(QStringLiteral("CODE"), QLatin1String(c));
                ds.post();
            }
            tr.commit();
        } catch (const db::DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("boom")), qPrintable(message));
        // After the rollback no transaction stays open and none of the three rows is stored.
        QVERIFY(!env.conn.inTransaction());
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ITEM")).toInt(), 0);
        // the two rows posted before the fault are gone from the dataset too; the row whose
        // post failed is still being inserted, with what was typed
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("C"));

        ds.cancel();
        {
            // Same trigger, but the table is empty again, so both inserts pass. The commit makes
            // them visible to another connection.
            db::Transaction tr(env.conn);
            env.insert(QStringLiteral("A"), 1);
            env.insert(QStringLiteral("B"), 1);
            tr.commit();
        }
        db::Connection other;
        env.openOther(other);
        QSqlQuery q = other.run(QStringLiteral("SELECT count(*) FROM ITEM"), {});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    // Rows A, B, C stored. The steps run in a transaction that is rolled back; "on X" only
    // makes X the current row.
    void rollbackReturnsToStoredRows_data() {
        addBackendColumn();
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("current"); // the current row once the rows are back
        QTest::addColumn<int>("currentAt");
        // Each case gives the steps, the code expected to be current after rollback, and that
        // row's 0-based index.
        const struct {
            const char* name;
            const char* steps;
            const char* current;
            int at;
        } cases[] = {
            {"insert", "insert,on B", "B", 1},
            {"edit", "edit C,on B", "B", 1},
            {"edit twice", "edit C,edit C,on B", "B", 1},
            {"delete", "delete A,on B", "B", 1},
            {"delete the current row", "delete B", "C", 2},
            {"ending on an inserted row", "insert", "C", 2},
            {"all of them", "delete A,edit C,insert,delete C,insert,edit B", "B", 1},
        };
        // Indexes count from 0, so B is at 1 and C at 2. After "delete B", C is current and sits
        // at index 2 again once B is back. In "ending on an inserted row", the rollback removes
        // the row and C becomes current.
        for (int via : {int(ViaQsqlite), int(ViaOdbc)})
            for (const auto& c : cases)
                QTest::addRow("%s, %s", via == ViaQsqlite ? "qsqlite" : "odbc", c.name)
                    << via << QString::fromLatin1(c.steps) << QString::fromLatin1(c.current) << c.at;
    }
    void rollbackReturnsToStoredRows() {
        QFETCH(int, via);
        QFETCH(QString, steps);
        QFETCH(QString, current);
        QFETCH(int, currentAt);
        Env env(via);
        for (const char* c : {"A", "B", "C"})
            env.insert(QLatin1String(c), 1);
        const QStringList stored = storedRows(env.conn);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        {
            db::Transaction tr(env.conn);
            int n = 0;
            for (const QString& step : steps.split(u',')) {
                // section(' ', 1) takes the code after the first blank: "edit C" gives C, while
                // "insert" gives an empty string and moves nothing.
                const QString code = step.section(u' ', 1);
                if (!code.isEmpty())
                    QVERIFY(ds.locate(QStringLiteral("CODE"), code));
                if (step.startsWith(QStringLiteral("insert"))) {
                    ds.append();
                    // Inserted rows are coded N1, N2 and so on, in order.
                    ds.setValue(QStringLiteral("CODE"), QStringLiteral("N%1").arg(++n));
                    ds.post();
                } else if (step.startsWith(QStringLiteral("edit"))) {
                    ds.edit();
                    // Each edit adds 10 to QTY.
                    ds.setValue(QStringLiteral("QTY"), ds.value(QStringLiteral("QTY")).toInt() + 10);
                    ds.post();
                } else if (step.startsWith(QStringLiteral("delete"))) {
                    ds.deleteRow();
                }
            }
            // The table really changed inside the transaction, so the checks after the rollback
            // are not trivially true.
            QVERIFY(storedRows(env.conn) != stored);
        } // rolled back
        // After the rollback the dataset shows exactly the stored rows, in ID order.
        QCOMPARE(shownRows(ds), stored);
        QCOMPARE(storedRows(env.conn), stored);
        QCOMPARE(ds.state(), db::Dataset::State::Browse);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), current);
        QCOMPARE(ds.row(), currentAt);
        // CODESTR is recalculated for the restored current row.
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), u'<' + current + u'>');
        // the rows are the stored ones: a post against them passes the stored-value check
        ds.last();
        ds.edit();
        ds.setValue(QStringLiteral("QTY"), 5);
        ds.post();
        // The post reaches row C in the table.
        QCOMPARE(env.scalar(QStringLiteral("SELECT QTY FROM ITEM WHERE CODE = 'C'")).toInt(), 5);
    }

    // What the user is typing survives a rollback, and a later post stores all of it.
    void rollbackKeepsTheRowBeingEdited_data() { addBackendRows(); }
    void rollbackKeepsTheRowBeingEdited() {
        QFETCH(int, via);
        Env env(via);
        for (const char* c : {"A", "B"})
            env.insert(QLatin1String(c), 1);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        // Connected before the block, so the reset caused by the rollback can be counted after the
        // clear inside it.
        QSignalSpy reset(&ds, &db::Dataset::dataReset);
        {
            // B posted with a new quantity, then edited again and not posted
            db::Transaction tr(env.conn);
            ds.next();
            ds.edit();
            ds.setValue(QStringLiteral("QTY"), 7);
            ds.post();
            ds.edit();
            ds.setValue(QStringLiteral("CODE"), QStringLiteral("Q"));
            reset.clear();
        }
        QCOMPARE(reset.count(), 1); // views show the stored rows again
        QCOMPARE(ds.state(), db::Dataset::State::Edit);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("Q"));
        // QTY 7 was posted inside the rolled-back transaction and is gone from the table. The row
        // being edited still keeps it, together with CODE Q.
        QCOMPARE(ds.value(QStringLiteral("QTY")).toInt(), 7);
        QCOMPARE(ds.valueAt(0, ds.fieldIndex(QStringLiteral("CODE"))).toString(), QStringLiteral("A"));
        ds.post();
        // section(':', 1) drops the ID: the last stored row is now Q with QTY 7.
        QCOMPARE(storedRows(env.conn).last().section(u':', 1), QStringLiteral("Q:7"));
        QCOMPARE(shownRows(ds), storedRows(env.conn));

        {
            // a new row posted and edited again: the rollback takes the row away, so the
            // values become a new row again instead of an edit of a row that is gone
            db::Transaction tr(env.conn);
            ds.append();
            ds.setValue(QStringLiteral("CODE"), QStringLiteral("N"));
            ds.post();
            ds.edit();
            ds.setValue(QStringLiteral("QTY"), 3);
        }
        QCOMPARE(ds.state(), db::Dataset::State::Insert);
        // ID is null again because the identity of the rolled-back insert no longer exists.
        QVERIFY(ds.value(QStringLiteral("ID")).isNull());
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("N"));
        QCOMPARE(ds.value(QStringLiteral("NOTE")).toString(), QStringLiteral("yok")); // as read back
        // The dataset holds only A and B; the pending row is not counted.
        QCOMPARE(ds.recordCount(), 2);
        ds.post();
        // Post now inserts N with QTY 3 as a new row.
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ITEM WHERE CODE = 'N' AND QTY = 3")).toInt(), 1);
        QCOMPARE(shownRows(ds), storedRows(env.conn));
    }

    // A commit keeps the rows; nested begins are refused and leave the outer transaction as it
    // was; a later rollback only undoes its own changes.
    void committedRowsStay_data() { addBackendRows(); }
    void committedRowsStay() {
        QFETCH(int, via);
        Env env(via);
        env.insert(QStringLiteral("A"), 1);
        db::Dataset ds;
        env.configure(ds);
        ds.open();
        {
            db::Transaction tr(env.conn);
            ds.append();
            ds.setValue(QStringLiteral("CODE"), QStringLiteral("N"));
            ds.post();
            // A nested Transaction throws DbError from its constructor, and the outer transaction
            // stays open.
            QVERIFY_THROWS_EXCEPTION(db::DbError, db::Transaction(env.conn));
            QVERIFY(env.conn.inTransaction());
            tr.commit();
        }
        const QStringList committed = storedRows(env.conn);
        // The committed rows are A and N.
        QCOMPARE(committed.size(), 2);
        QCOMPARE(shownRows(ds), committed);
        {
            db::Transaction tr(env.conn);
            ds.edit();
            ds.setValue(QStringLiteral("QTY"), 4);
            ds.post();
            ds.first();
            ds.deleteRow();
            // Rolled back by hand: the edit of N and the delete of A are undone in the dataset as
            // well.
            env.conn.rollbackTrans();
            QVERIFY(!env.conn.inTransaction());
        } // nothing left to roll back
        QCOMPARE(shownRows(ds), committed);
        QCOMPARE(ds.value(QStringLiteral("CODE")).toString(), QStringLiteral("N")); // current when rolled back
    }

    // A dataset reopened for another parameter inside the transaction gets no rows of the
    // result it deleted them from.
    void rollbackAfterReopenForAnotherParameter_data() { addBackendRows(); }
    void rollbackAfterReopenForAnotherParameter() {
        QFETCH(int, via);
        Env env(via);
        env.insert(QStringLiteral("A"), 1);
        env.insert(QStringLiteral("B"), 1);
        env.insert(QStringLiteral("C"), 2);
        db::Dataset ds;
        env.configure(ds, QStringLiteral("SELECT * FROM ITEM WHERE QTY = :Q ORDER BY ID"));
        ds.setParam(QStringLiteral("Q"), 1);
        ds.open();
        {
            db::Transaction tr(env.conn);
            // Deletes A, the current row of the Q = 1 result, then reopens on Q = 2, which holds
            // only C.
            ds.deleteRow();
            ds.close();
            ds.setParam(QStringLiteral("Q"), 2);
            ds.open();
            ds.edit();
            ds.setValue(QStringLiteral("CODE"), QStringLiteral("Cx"));
            ds.post();
        }
        // After the rollback the open Q = 2 result shows C unedited and does not gain A, which was
        // deleted from the earlier result.
        QCOMPARE(codes(ds), QStringLiteral("C"));
        ds.close();
        ds.setParam(QStringLiteral("Q"), 1);
        ds.open();
        // Reopening on Q = 1 reads A and B from the table, with A restored by the rollback.
        QCOMPARE(codes(ds), QStringLiteral("A,B"));
    }

    // The write transaction holds the file's write lock from its start: another connection
    // waits for it and gives up after its own limit; commit and rollback release it. (Only the
    // program's SQLite driver: the ODBC one waits by its own busy limit of 100 s.)
    void writeTransactionLocksFromItsStart() {
        Env env(ViaQsqlite);
        db::Connection other;
        env.openOther(other);
        // This connection takes the named write lock with limit 0.
        env.conn.beginWriteTrans(QStringLiteral("kilit"), 0);
        QVERIFY(env.conn.inTransaction());
        // While the lock is held, the other connection gives up after its limit with LockTimeout
        // and is left without a transaction.
        QVERIFY_THROWS_EXCEPTION(db::LockTimeout, other.beginWriteTrans(QStringLiteral("kilit"), 20));
        QVERIFY(!other.inTransaction());
        env.insert(QStringLiteral("A"), 1);
        env.conn.commitTrans();
        // After the commit the lock is free, and the other connection sees the committed row.
        other.beginWriteTrans(QStringLiteral("kilit"), 0);
        QCOMPARE(testing::scalar(other, QStringLiteral("SELECT count(*) FROM ITEM")).toInt(), 1);
        other.execute(QStringLiteral("DELETE FROM ITEM"));
        // Now the other connection holds the lock, so this side times out.
        QVERIFY_THROWS_EXCEPTION(db::LockTimeout, env.conn.beginWriteTrans(QStringLiteral("kilit"), 0));
        other.rollbackTrans();
        env.conn.beginWriteTrans(QStringLiteral("kilit"), 0);
        env.conn.rollbackTrans();
        // The other connection's DELETE was rolled back, so A remains.
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM ITEM")).toInt(), 1);
        // a failure that is no wait is not reported as one
        env.conn.beginTrans();
        try {
            // Inside a plain beginTrans, a write begin fails as a nested begin: DbError, not
            // LockTimeout.
            env.conn.beginWriteTrans(QStringLiteral("kilit"), 0);
            QFAIL("nested begin accepted");
        } catch (const db::LockTimeout&) {
            QFAIL("nested begin reported as a wait");
        } catch (const db::DbError&) {
        }
        env.conn.rollbackTrans();
    }

    // On SQL Server the lock is an application lock owned by the transaction; the statement
    // reaches the server with its two values bound. (Here the server behind the driver is
    // SQLite, which refuses the batch: the lock is not taken and no transaction stays open.)
    void sqlServerTakesAnApplicationLock() {
        QTemporaryDir dir;
        db::Connection c;
        // An SQLite file behind ODBC, declared as SqlServer, so the connection sends SQL Server
        // statements.
        c.openOdbc(QStringLiteral("DRIVER=SQLite3;Database=") + dir.filePath(QStringLiteral("t.db")),
                   db::Backend::SqlServer);
        QStringList sent;
        // Records the text of every statement the connection sends.
        c.statementObserver = [&](const QString& sql) { sent << sql; };
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.beginWriteTrans(QStringLiteral("TarvoAntrepo.DosyaNo"), 1500));
        QVERIFY(!c.inTransaction());
        // Exactly one statement was sent: sp_getapplock with the resource and the timeout as its
        // two ? parameters, exclusive and owned by the transaction, with its return code selected.
        QCOMPARE(sent,
                 QStringList{QStringLiteral(
                     "SET NOCOUNT ON; DECLARE @r int; EXEC @r = sp_getapplock @Resource = ?, @LockMode = "
                     "'Exclusive', @LockOwner = 'Transaction', @LockTimeout = ?; SET NOCOUNT OFF; SELECT @r")});
    }
};

TARVO_TEST_MAIN(DatasetTest)
#include "test_dataset.moc"
