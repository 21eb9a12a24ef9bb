/*
 * Tests how a db::Dataset reads, converts, posts and looks up values over a SQLite file, opened
 * either through the Qt SQLite driver or through ODBC. Each test builds a fresh database in a
 * QTemporaryDir and writes rows with a db::Connection. It then opens a Dataset with explicit field
 * definitions. What the dataset exposes is checked three ways: against the driver's own value run
 * through db::toFieldType, against values spelled out in the test, or against the table after a
 * post. The helpers in the anonymous namespace pick the connection path and compare variants
 * strictly enough to tell a null string from an empty one, or an int from a double.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteCursor.h"

#include <QSqlRecord>

using db::FieldDef;
using db::FieldType;

namespace {

// Chooses the path openOn takes to the file; the tests carry it as a plain int so it fits in a
// QTest data column.
enum Via { ViaQsqlite, ViaOdbc };

// Opens the same file by either path; the ODBC string names the SQLite3 driver and tells the
// connection to treat the server as the Sqlite backend.
void openOn(db::Connection& c, const QString& path, int via) {
    if (via == ViaQsqlite)
        c.openSqliteFile(path, true);
    else
        c.openOdbc(QStringLiteral("DRIVER=SQLite3;Database=") + path, db::Backend::Sqlite);
}

// Used only to label failure messages.
const char* viaName(int via) {
    return via == ViaQsqlite ? "qsqlite" : "odbc";
}

// Equal in type, value and null-ness, down to a null string or array inside the variant.
bool same(const QVariant& a, const QVariant& b) {
    // Null-ness and type are checked first, so an invalid QVariant matches only another invalid
    // one, and an int 12 never matches a double 12.0.
    if (a.isNull() != b.isNull() || a.typeId() != b.typeId()) return false;
    // Two nulls of the same type are equal without looking at their contents.
    if (a.isNull()) return true;
    switch (a.typeId()) {
    case QMetaType::QString:
        // QString's == treats a null string and an empty one as equal, so null-ness is compared on
        // its own as well.
        return a.toString().isNull() == b.toString().isNull() && a.toString() == b.toString();
    case QMetaType::QByteArray:
        // As with strings, == on QByteArray does not tell null from empty, hence the extra check.
        return a.toByteArray().isNull() == b.toByteArray().isNull() && a.toByteArray() == b.toByteArray();
    case QMetaType::QDateTime:
        // QDateTime's == compares instants, so two values naming the same moment in different time
        // specs would pass; the spec and the clock time are compared too.
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec() &&
               a.toDateTime().time() == b.toDateTime().time();
    default:
        // Every other type falls back to QVariant's own equality.
        return a == b;
    }
}

// Renders a variant the way qDebug prints it, type name included, so a failure shows whether a
// value came back as, say, int or double.
QString shown(const QVariant& v) {
    QString text;
    QDebug(&text) << v;
    return text;
}

// Every field type a value is read as; the inner loop of valuesReadAsTheDriverGivesThem runs once
// per entry.
const QList<FieldType> kAllTypes = {FieldType::Integer, FieldType::LargeInt, FieldType::Decimal,
                                    FieldType::Boolean, FieldType::DateTime, FieldType::Text,
                                    FieldType::Blob};

// A one-field definition named V, matching the value column of table T.
FieldDef fieldOf(FieldType type) {
    FieldDef f;
    f.name = QStringLiteral("V");
    f.type = type;
    return f;
}

} // namespace

// Each slot is a QtTest case; a slot ending in _data supplies the rows for the slot of the same
// name without the suffix.
class DatasetStoreTest : public QObject {
    Q_OBJECT
private slots:
    // Every value form SQLite can hold, in a column without a declared type so that each
    // keeps its form, read as every field type: through the dataset it is the value the
    // driver gives, converted to the field's type; also after the row went back into the
    // store (an edit posted without changes).
    void valuesReadAsTheDriverGivesThem_data() {
        // Each literal is pasted into the SQL text as it stands, so text carries its own quotes
        // and blobs use SQLite's x'..' form.
        QTest::addColumn<QString>("literal");
        const struct {
            const char* name;
            const char* literal;
        } cases[] = {
            {"null", "NULL"},
            {"integer", "42"},
            {"negative", "-7"},
            {"beyond 32 bits", "8589934597"},
            {"beyond a double's integers", "9007199254740993"},
            {"zero", "0"},
            {"one", "1"},
            {"two", "2"},
            {"decimal", "12.35"},
            {"whole decimal", "12.0"},
            {"half", "2.5"},
            {"huge", "1e300"},
            {"Turkish text", "'ĞÜŞİÖÇ ğüşıöç çalışkan'"},
            {"empty text", "''"},
            {"number as text", "'12'"},
            {"padded number", "' 12 '"},
            {"word", "'abc'"},
            {"true as text", "'true'"},
            {"false as text", "'FALSE'"},
            {"date-time", "'2024-03-05 10:30:00'"},
            {"date-time with milliseconds", "'2024-03-05 23:59:59.500'"},
            {"zero milliseconds written", "'2024-03-05 10:30:00.000'"},
            {"date-time with T", "'2024-03-05T10:30:00'"},
            {"without seconds", "'2024-03-05 10:30'"},
            {"date only", "'2024-03-05'"},
            {"no such day", "'2024-02-30 10:00:00'"},
            {"no such hour", "'2024-03-05 24:00:00'"},
            {"leading blank", "' 2024-03-05 10:30:00'"},
            {"hour the clocks skipped", "'2015-03-29 03:30:00'"},
            {"hour the clocks repeated", "'2015-11-08 03:30:00'"},
            {"blob", "x'00FF01'"},
            {"empty blob", "x''"},
            {"invalid UTF-8", "CAST(x'C328' AS TEXT)"},
            {"lone continuation byte", "CAST(x'80' AS TEXT)"},
            {"byte-order mark", "CAST(x'EFBBBF41' AS TEXT)"},
            {"U+FFFF", "CAST(x'EFBFBF' AS TEXT)"},
            {"surrogate in UTF-8", "CAST(x'EDA080' AS TEXT)"},
            {"embedded NUL", "'a' || char(0) || 'b'"},
            {"outside the BMP", "'😀 ok'"},
        };
        // Each case becomes one data row, named after its name member.
        for (const auto& c : cases)
            QTest::newRow(c.name) << QString::fromUtf8(c.literal);
    }
    // Runs once per literal and, inside, once per connection path and field type, so each literal
    // is checked in fourteen combinations.
    void valuesReadAsTheDriverGivesThem() {
        QFETCH(QString, literal);
        // The directory and the database file in it are removed when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v.db"));
        {
            // The writing connection is scoped to this block and is gone before the readers open
            // the file.
            db::Connection w;
            w.openSqliteFile(path, true);
            // V has no declared type, so SQLite stores each literal in its own storage class
            // instead of converting it by column affinity.
            w.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, V)"));
            // Exactly one row is written, so the readers below need only the first row.
            w.execute(QStringLiteral("INSERT INTO T (V) VALUES (%1)").arg(literal));
        }
#ifdef Q_OS_LINUX
        // the program's SQLite is the driver's: the rows are read the direct way
        QVERIFY(db::SqliteCursor::sharesDriverLibrary());
#endif
        // The expected value is taken from each path's own driver, so the two paths may expect
        // different values for the same literal.
        for (int via : {int(ViaQsqlite), int(ViaOdbc)}) {
            db::Connection c;
            openOn(c, path, via);
            // Reads the raw value once, outside any dataset, with no bound parameters.
            QSqlQuery q = c.run(QStringLiteral("SELECT ID, V FROM T"), {});
            QVERIFY(q.next());
            const QVariant driver = q.value(1);
            // Releases the query before the datasets below read the same table through this
            // connection.
            q = QSqlQuery();
            for (FieldType type : kAllTypes) {
                const FieldDef f = fieldOf(type);
                // The reference: the driver's value converted by db::toFieldType for this field
                // definition.
                const QVariant expected = db::toFieldType(f, driver);
                // A new dataset for each field type, so no value cached by an earlier type can
                // leak in.
                db::Dataset ds(&c, QStringLiteral("DsT"));
                ds.setSql(QStringLiteral("SELECT * FROM T"));
                ds.setFields({FieldDef::identityField(QStringLiteral("ID")), f});
                // A base table and key column make the dataset able to edit and post, which the
                // check after the post needs.
                ds.setBaseTable(QStringLiteral("T"), QStringLiteral("ID"));
                ds.open();
                const QString where = QStringLiteral("%1, field type %2, driver value %3")
                                          .arg(QLatin1String(viaName(via)))
                                          .arg(int(type))
                                          .arg(shown(driver));
                QVERIFY2(same(ds.value(1), expected),
                         qPrintable(where + QStringLiteral(": read ") + shown(ds.value(1)) +
                                    QStringLiteral(", expected ") + shown(expected)));
                // The field accessor must agree with value() on null-ness.
                QCOMPARE(ds.field(QStringLiteral("V")).isNull(), expected.isNull());
                // An edit posted without changes writes the row back; valueAt then reads row 0 by
                // position and must still give the expected value.
                ds.edit();
                ds.post();
                QVERIFY2(same(ds.valueAt(0, 1), expected),
                         qPrintable(where + QStringLiteral(" after a post")));
            }
        }
    }

    // The headline cases spelled out, so that the comparison above cannot agree with a
    // wrong conversion on both sides.
    void knownValues() {
        // Unlike table T, every column here has a declared type, so SQLite applies its usual
        // column affinities.
        QTemporaryDir dir;
        db::Connection c;
        c.openSqliteFile(dir.filePath(QStringLiteral("k.db")), true);
        c.execute(
            QStringLiteral("CREATE TABLE K (ID INTEGER PRIMARY KEY, ADI varchar(40), SAYI int, BUYUK bigint, "
                           "TUTAR numeric(18,2), TARIH datetime, AKTIF bit, VERI blob)"));
        // The second row is NULL in every column but ID.
        c.execute(
            QStringLiteral("INSERT INTO K (ADI, SAYI, BUYUK, TUTAR, TARIH, AKTIF, VERI) VALUES "
                           "('Şükrü Öğüt İçel', -12, 1099511627779, 1234.5, '2024-03-05 23:59:59.500', 1, "
                           "x'00FF'), (NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
        db::Dataset ds(&c, QStringLiteral("DsK"));
        ds.setSql(QStringLiteral("SELECT * FROM K ORDER BY ID"));
        // The field definitions follow the column order, so value(i) below means the i-th column.
        ds.setFields({FieldDef::identityField(QStringLiteral("ID")),
                      FieldDef::text(QStringLiteral("ADI"), 40), FieldDef::integer(QStringLiteral("SAYI")),
                      FieldDef::largeInt(QStringLiteral("BUYUK")), FieldDef::decimal(QStringLiteral("TUTAR")),
                      FieldDef::dateTime(QStringLiteral("TARIH")), FieldDef::boolean(QStringLiteral("AKTIF")),
                      FieldDef::blob(QStringLiteral("VERI"))});
        ds.open();
        QVERIFY(same(ds.value(1), QString::fromUtf8("Şükrü Öğüt İçel")));
        QVERIFY(same(ds.value(2), -12));
        // The number needs more than 32 bits and must arrive as qlonglong; since same() compares
        // types, an int or a double would fail.
        QVERIFY(same(ds.value(3), qlonglong(1099511627779)));
        // A numeric(18,2) column read as a decimal field is expected as a double.
        QVERIFY(same(ds.value(4), 1234.5));
        // The half second in the stored text must survive the read.
        QVERIFY(same(ds.value(5), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 500))));
        // A bit column holding 1 reads as bool true.
        QVERIFY(same(ds.value(6), true));
        // The length 2 is passed so that the leading zero byte is kept rather than ending the
        // array.
        QVERIFY(same(ds.value(7), QByteArray("\x00\xff", 2)));
        // Moves to the all-NULL row.
        ds.next();
        // Starts at 1 to skip ID; each NULL column must come back as an invalid QVariant, not as a
        // typed null value.
        for (int i = 1; i < ds.fieldCount(); ++i)
            QVERIFY2(ds.value(i).isNull() && !ds.value(i).isValid(), qPrintable(ds.fields().at(i).name));
    }

    // A post compares the columns it changes against the values read; a value the table
    // holds in another form than the program writes still passes, and is replaced.
    void storedFormsPassTheCheck_data() {
        // The column to fill, its stored SQL literal, the value the dataset should show, and the
        // value then posted.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QVariant>("newValue");
        // The moment that all three date-time spellings below name.
        const QDateTime at(QDate(2024, 3, 5), QTime(10, 30));
        const QVariant later = QDateTime(QDate(2024, 4, 1), QTime(8, 0));
        QTest::newRow("date-time with T") << "TARIH"
                                          << "'2024-03-05T10:30:00'" << QVariant(at) << later;
        QTest::newRow("date-time without seconds") << "TARIH"
                                                   << "'2024-03-05 10:30'" << QVariant(at) << later;
        QTest::newRow("zero milliseconds written") << "TARIH"
                                                   << "'2024-03-05 10:30:00.000'" << QVariant(at) << later;
        // A bit column holding 2 reads as true, and posting false must still pass the check.
        QTest::newRow("flag other than 0 and 1") << "FLAG"
                                                 << "2" << QVariant(true) << QVariant(false);
        // A whole number in the decimal column reads as the double 12.0.
        QTest::newRow("decimal kept as a whole number") << "AMOUNT"
                                                        << "12" << QVariant(12.0) << QVariant(13.5);
        // 3.7 in QTY read through an integer field shows as 4.
        QTest::newRow("decimal in an integer column") << "QTY"
                                                      << "3.7" << QVariant(4) << QVariant(5);
        // '12abc' in QTY read through an integer field shows as 0.
        QTest::newRow("text in an integer column") << "QTY"
                                                   << "'12abc'" << QVariant(0) << QVariant(5);
    }
    // Reads the stored form, posts a new value over it, checks the table, then shows that a change
    // made outside the dataset is still caught.
    void storedFormsPassTheCheck() {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QVariant, typed);
        QFETCH(QVariant, newValue);
        QTemporaryDir dir;
        db::Connection c;
        c.openSqliteFile(dir.filePath(QStringLiteral("s.db")), true);
        // Only the column named by the case is filled by the insert below; the others stay NULL.
        c.execute(QStringLiteral("CREATE TABLE ITEM (ID INTEGER PRIMARY KEY AUTOINCREMENT, QTY int, "
                                 "AMOUNT numeric(18,2), TARIH datetime, FLAG bit)"));
        c.execute(QStringLiteral("INSERT INTO ITEM (%1) VALUES (%2)").arg(column, stored));
        db::Dataset ds(&c, QStringLiteral("DsItem"));
        ds.setSql(QStringLiteral("SELECT * FROM ITEM"));
        ds.setFields({FieldDef::identityField(QStringLiteral("ID")), FieldDef::integer(QStringLiteral("QTY")),
                      FieldDef::decimal(QStringLiteral("AMOUNT")),
                      FieldDef::dateTime(QStringLiteral("TARIH")),
                      FieldDef::boolean(QStringLiteral("FLAG"))});
        ds.setBaseTable(QStringLiteral("ITEM"), QStringLiteral("ID"));
        ds.open();
        // The stored form must already read as the typed value before any edit.
        QCOMPARE(ds.value(column), typed);
        ds.edit();
        ds.setValue(column, newValue);
        // The post compares QTY, AMOUNT, TARIH or FLAG against the value read; the stored form
        // differs from what the program writes, yet the post must not throw.
        ds.post();
        QCOMPARE(ds.value(column), newValue);
        // Exactly one row must equal the new value in the form the dialect's toServer gives it,
        // showing that the stored form was replaced.
        QCOMPARE(testing::scalar(c, QStringLiteral("SELECT count(*) FROM ITEM WHERE %1 = :V").arg(column),
                                 {c.dialect().toServer(newValue)})
                     .toInt(),
                 1);
        // a change by another workstation is still seen
        c.execute(QStringLiteral("UPDATE ITEM SET %1 = NULL").arg(column));
        // The UPDATE above went around the dataset, so the column now differs from what the
        // dataset last read.
        ds.edit();
        ds.setValue(column, typed);
        // With the column NULL in the table but not in the dataset, the post must throw DbError.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.post());
    }

    // A calculated field looked up from a key: one look-up per distinct key and open, the
    // answers of the open until the next one, the edited row's own key at once.
    void lookupFields_data() {
        // The same test runs once for each connection path.
        QTest::addColumn<int>("via");
        QTest::newRow("qsqlite") << int(ViaQsqlite);
        QTest::newRow("odbc") << int(ViaOdbc);
    }
    void lookupFields() {
        QFETCH(int, via);
        QTemporaryDir dir;
        db::Connection c;
        openOn(c, dir.filePath(QStringLiteral("l.db")), via);
        // The look-up table maps a code to a name; it has no key column.
        c.execute(QStringLiteral("CREATE TABLE KOD (KODU varchar(5), ADI varchar(20))"));
        // Parameters bind in order to :K and :A.
        for (const auto& [kod, ad] : {std::pair{"A", "Elma"}, std::pair{"B", "Şeftali"}})
            c.execute(QStringLiteral("INSERT INTO KOD VALUES (:K, :A)"),
                      {QString::fromUtf8(kod), QString::fromUtf8(ad)});
        c.execute(
            QStringLiteral("CREATE TABLE ITEM (ID INTEGER PRIMARY KEY AUTOINCREMENT, CODE varchar(5))"));
        // Six rows with keys A, B, A, NULL, Z and B: four distinct keys, counting NULL, and Z has
        // no match in KOD.
        c.execute(QStringLiteral("INSERT INTO ITEM (CODE) VALUES ('A'), ('B'), ('A'), (NULL), ('Z'), ('B')"));
        // Records every key the look-up is called with, so the number of calls can be counted.
        QStringList asked;
        db::Dataset ds(&c, QStringLiteral("DsItem"));
        ds.setSql(QStringLiteral("SELECT * FROM ITEM ORDER BY ID"));
        ds.setFields({FieldDef::identityField(QStringLiteral("ID")),
                      FieldDef::text(QStringLiteral("CODE"), 5),
                      FieldDef::calcText(QStringLiteral("CODESTR"), 20)});
        ds.setBaseTable(QStringLiteral("ITEM"), QStringLiteral("ID"));
        // CODESTR is computed from CODE by the lambda, which is called with the key value.
        ds.setLookupField(
            QStringLiteral("CODESTR"), QStringLiteral("CODE"), [&](const QVariant& code) -> QVariant {
                asked << (code.isNull() ? QStringLiteral("<null>") : code.toString());
                // A NULL key is answered without a query.
                if (code.isNull()) return QStringLiteral("-");
                // For a key KOD lacks, such as Z, this answer reads as an empty string in names().
                return testing::scalar(c, QStringLiteral("SELECT ADI FROM KOD WHERE KODU = :K"), {code});
            });
        ds.open();
        const int name = ds.fieldIndex(QStringLiteral("CODESTR"));
        // Joins the CODESTR of every row with commas, in row order.
        const auto names = [&] {
            QStringList out;
            for (int r = 0; r < ds.recordCount(); ++r)
                out << ds.valueAt(r, name).toString();
            return out.join(u',');
        };
        // Z shows empty and NULL shows a dash.
        QCOMPARE(names(), QStringLiteral("Elma,Şeftali,Elma,-,,Şeftali"));
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("Elma"));
        // Sorted because only the set of calls is asserted; four calls for six rows means one per
        // distinct key, NULL included.
        asked.sort();
        QCOMPARE(asked, (QStringList{QStringLiteral("<null>"), QStringLiteral("A"), QStringLiteral("B"),
                                     QStringLiteral("Z")}));
        // locate works on a calculated field; the first row whose name matches is the second one,
        // key B.
        QVERIFY(ds.locate(QStringLiteral("CODESTR"), QStringLiteral("Şeftali")));
        QCOMPARE(ds.row(), 1);

        // the names stay those of the open; the next open reads them again
        c.execute(QStringLiteral("UPDATE KOD SET ADI = 'Armut' WHERE KODU = 'A'"));
        asked.clear();
        // The rename in KOD is not seen, and no look-up runs while reading the names again.
        QCOMPARE(names(), QStringLiteral("Elma,Şeftali,Elma,-,,Şeftali"));
        QVERIFY(asked.isEmpty());
        // A calculated field cannot be written directly.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ds.setValue(QStringLiteral("CODESTR"), QStringLiteral("x")));

        // the row being edited shows the name of its own key, posted or not
        ds.first();
        ds.edit();
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("B"));
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("Şeftali"));
        ds.setValue(QStringLiteral("CODE"), QVariant());
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("-"));
        // After cancel the row shows the name read at open again.
        ds.cancel();
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("Elma"));
        // An appended row with key A shows Elma, the answer this open already holds for A, not the
        // renamed Armut, both before and after the post.
        ds.append();
        ds.setValue(QStringLiteral("CODE"), QStringLiteral("A"));
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("Elma"));
        ds.post();
        QCOMPARE(ds.value(QStringLiteral("CODESTR")).toString(), QStringLiteral("Elma"));

        // A fresh open runs the look-ups again: the A rows, including the new seventh row, now
        // show Armut.
        ds.close();
        ds.open();
        QCOMPARE(names(), QStringLiteral("Armut,Şeftali,Armut,-,,Şeftali,Armut"));

        // rows that a rollback puts back show their own names again
        {
            // The block ends without a commit, so the updates made inside it are rolled back when
            // tr goes out of scope.
            db::Transaction tr(c);
            ds.first();
            ds.edit();
            ds.setValue(QStringLiteral("CODE"), QStringLiteral("B"));
            ds.post();
            ds.next();
            ds.deleteRow();
            // Row 0 now shows B's name and row 1 is gone, leaving six names.
            QCOMPARE(names(), QStringLiteral("Şeftali,Armut,-,,Şeftali,Armut"));
        }
        // After the rollback both rows are back with their A names.
        QCOMPARE(names(), QStringLiteral("Armut,Şeftali,Armut,-,,Şeftali,Armut"));

        // a look-up must name a calculated field
        db::Dataset bad(&c, QStringLiteral("DsBad"));
        bad.setSql(QStringLiteral("SELECT * FROM ITEM"));
        bad.setFields(
            {FieldDef::identityField(QStringLiteral("ID")), FieldDef::text(QStringLiteral("CODE"), 5)});
        bad.setLookupField(QStringLiteral("CODE"), QStringLiteral("ID"),
                           [](const QVariant&) { return QVariant(); });
        QVERIFY_THROWS_EXCEPTION(db::DbError, bad.open());
        QVERIFY(!bad.active());
    }

    // A result that breaks off part way is an error, not a shorter list.
    void fetchThatBreaksOffFails_data() {
        // The same test runs once for each connection path.
        QTest::addColumn<int>("via");
        QTest::newRow("qsqlite") << int(ViaQsqlite);
        QTest::newRow("odbc") << int(ViaOdbc);
    }
    void fetchThatBreaksOffFails() {
        QFETCH(int, via);
        QTemporaryDir dir;
        db::Connection c;
        // Four rows, with ID taking 1 to 4.
        openOn(c, dir.filePath(QStringLiteral("b.db")), via);
        c.execute(QStringLiteral("CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, CODE varchar(5))"));
        c.execute(QStringLiteral("INSERT INTO ITEM (CODE) VALUES ('A'), ('B'), ('C'), ('D')"));
        db::Dataset ds(&c, QStringLiteral("DsItem"));
        // the third row's value overflows while the rows are read
        ds.setSql(
            QStringLiteral("SELECT ID, CODE, CASE WHEN ID = 3 THEN abs(-9223372036854775807 - 1) END AS X "
                           "FROM ITEM ORDER BY ID"));
        // Only ID 3 evaluates the abs; the other rows give NULL for X, so rows 1 and 2 are read
        // before the error.
        ds.setFields({FieldDef::identityField(QStringLiteral("ID")),
                      FieldDef::text(QStringLiteral("CODE"), 5), FieldDef::largeInt(QStringLiteral("X"))});
        // Stays empty if open does not throw, which makes the check below fail.
        QString message;
        try {
            ds.open();
        } catch (const db::DbError& e) {
            message = e.message();
        }
        // The message printed on failure shows what was thrown, if anything.
        QVERIFY2(message.contains(QStringLiteral("overflow"), Qt::CaseInsensitive), qPrintable(message));
        // The rows read before the failure must not be kept.
        QVERIFY(!ds.active());
        QCOMPARE(ds.recordCount(), 0);
    }
};

TARVO_TEST_MAIN(DatasetStoreTest)
#include "test_dataset_store.moc"
