/*
 * Tests the database dialect layer in three ways. It compares the exact SQL Server statement text
 * from the db::sqlserver builders, and the order in which the SQL Server schema routines send
 * their look-ups, using catalogue tables made in an SQLite file opened through ODBC. It checks
 * named-parameter parsing, ODBC date escapes and the SQLite dialect's expressions, table check,
 * column adding and column widening, through both the Qt SQLite driver and ODBC. Env gives each
 * test a temporary file with the connection, dataset and command the routines take. Widening is
 * checked for keeping rows, numbering, keys, indexes and triggers, and for undoing everything when
 * a statement fails, which statementObserver forces by throwing.
 */
#include "support/TestSupport.h"

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"
#include "schema/WarehouseTables.h"

namespace sql = db::sqlserver;

namespace {

// Chooses how Env opens the file. Test rows carry it as an int column.
enum Via { ViaQsqlite, ViaOdbc };

// Gives a data-driven test one row per way of opening the file, so each case runs through both
// drivers.
void addBackendRows() {
    QTest::addColumn<int>("via");
    QTest::newRow("qsqlite") << int(ViaQsqlite);
    QTest::newRow("odbc") << int(ViaOdbc);
}

// Finds a table of the warehouse schema by exact name. qFatal ends the whole run for an unknown
// name, so a caller always gets a real definition.
const db::TableDef& warehouseTable(const QString& name) {
    for (const auto& t : schema::warehouseTables())
        if (t.name == name) return t;
    qFatal("no table %s", qPrintable(name));
}

// A database file with the scratch query and command the schema routines work with.
struct Env {
    // Members are initialised in declaration order. path needs dir first, and query and cmd hold
    // &conn, so conn must come before them. dir deletes the file when Env is destroyed.
    QTemporaryDir dir;
    QString path;
    db::Connection conn;
    db::Dataset query{&conn, QStringLiteral("IMQuery")};
    db::Command cmd{&conn};

    // The Qt path ignores dialect. The ODBC path sends the file through the SQLite3 ODBC driver
    // but takes the dialect separately, so an SQLite file can be spoken to with SQL Server
    // statements.
    explicit Env(int via, db::Backend dialect = db::Backend::Sqlite)
        : path(dir.filePath(QStringLiteral("t.db"))) {
        if (via == ViaQsqlite)
            conn.openSqliteFile(path, true);
        else
            conn.openOdbc(QStringLiteral("DRIVER=SQLite3;Database=") + path, dialect);
    }
    // The dialect is the one the connection was opened with.
    const db::Dialect& dialect() const { return conn.dialect(); }

    // The warehouse tables as an older build created them: some columns narrower or missing.
    void createOldTables(const QMap<QString, QString>& narrower, const QStringList& missing = {}) {
        // Each TableDef and ColumnDef is taken by value, so the shared schema list stays
        // unchanged. A narrower type is looked up as "TABLE.COLUMN", for example
        // "ANT_BEYANNAME.TESCILNO", and falls back to the column's own type. A missing name drops
        // that column from every table that has it.
        for (db::TableDef t : schema::warehouseTables()) {
            QList<db::ColumnDef> cols;
            for (db::ColumnDef c : t.columns) {
                if (missing.contains(c.name)) continue;
                c.type = narrower.value(t.name + u'.' + c.name, c.type);
                cols << c;
            }
            t.columns = cols;
            // Uses the dialect's own createTable, so the old tables come from the same statement
            // path the program uses.
            dialect().createTable(cmd, t);
        }
    }

    QVariant scalar(const QString& s, const QVariantList& params = {}) {
        return testing::scalar(conn, s, params);
    }
    // Returns the declared type text as written, for example "varchar(24)". A missing column gives
    // an empty string.
    QString columnType(const QString& table, const QString& column) {
        return scalar(QStringLiteral("SELECT type FROM pragma_table_info(:T) WHERE name = :C"),
                      {table, column})
            .toString();
    }
    // Column names in table order, comma-separated. Comparing this before and after a rebuild
    // shows that the order was kept.
    QString columnNames(const QString& table) {
        return scalar(QStringLiteral("SELECT group_concat(name) FROM pragma_table_info(:T)"), {table})
            .toString();
    }
    // All schema statements in one string. An equal string before and after a call means the call
    // changed no table, index or trigger.
    QString schemaText() {
        return scalar(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).toString();
    }
};

} // namespace

class DialectTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a builder's output with the exact expected text, doubled spaces included. N
    // is the object id given as text, and it appears unquoted in the statements.
    void sqlServerStatements_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const QString B = QStringLiteral("ANT_BEYANNAME");
        const QString N = QStringLiteral("1205579333");
        QTest::newRow("table exists") << sql::tableExistsSql(B)
                                      << QStringLiteral("select 1 from  sysobjects where  id = "
                                                        "object_id('ANT_BEYANNAME') and   type = 'U'");
        QTest::newRow("table id") << sql::tableIdSql(B)
                                  << QStringLiteral("SELECT id FROM SYSOBJECTS WHERE name = 'ANT_BEYANNAME'");
        QTest::newRow("add column")
            << sql::addColumnSql(B, N, QStringLiteral("GUMRUKTUTANAKNO"), QStringLiteral("varchar(20)"),
                                 QStringLiteral("null"))
            << QStringLiteral(
                   "if not exists (select 1 from syscolumns where name = 'GUMRUKTUTANAKNO' AND id = "
                   "1205579333) ALTER TABLE ANT_BEYANNAME ADD GUMRUKTUTANAKNO varchar(20) null");
        QTest::newRow("add column with values")
            << sql::addColumnWithValuesSql(B, N, QStringLiteral("DEVIR"), QStringLiteral("bit"),
                                           QStringLiteral("null"), QStringLiteral("0"))
            << QStringLiteral(
                   "if not exists (select 1 from syscolumns where name = 'DEVIR' AND id = 1205579333) "
                   "ALTER TABLE ANT_BEYANNAME ADD DEVIR bit null DEFAULT 0 WITH VALUES");
        QTest::newRow("width test")
            << sql::columnWidthTestSql(QStringLiteral("TESCILNO"), N, 20)
            << QStringLiteral(
                   "select 1 from  syscolumns where  name = 'TESCILNO' AND id = 1205579333 and length = 20");
        QTest::newRow("widen")
            << sql::widenColumnSql(B, N, QStringLiteral("TESCILNO"), 20, 24, QStringLiteral("null"))
            << QStringLiteral(
                   "if exists (select 1 from  syscolumns where  name = 'TESCILNO' AND id = 1205579333 "
                   "and length = 20) ALTER TABLE ANT_BEYANNAME ALTER COLUMN TESCILNO varchar(24) null");
        QTest::newRow("index") << sql::createIndexSql(B, QStringLiteral("IX_ANT_BEYANNAME_DOSYA"),
                                                     {QStringLiteral("DOSYAYIL"), QStringLiteral("DOSYASIRA")})
                               << QStringLiteral("if not exists (select 1 from sysindexes where name = "
                                                 "'IX_ANT_BEYANNAME_DOSYA' AND id = object_id('ANT_BEYANNAME')) "
                                                 "create index IX_ANT_BEYANNAME_DOSYA on ANT_BEYANNAME "
                                                 "(DOSYAYIL,DOSYASIRA)");
        // For each child table the schema must declare exactly one foreign key, and the text built
        // from it must match the statement listed.
        const struct {
            const char* table;
            const char* statement;
        } fks[] = {
            {"ANT_HAREKET",
             "alter table ANT_HAREKET add constraint FK_ANT_HARE_REFERENCE_ANT_BEYA foreign key "
             "(ANTBEYANNAMEID) references ANT_BEYANNAME (ANTBEYANNAMEID)"},
            {"ANT_OZETBEYAN",
             "alter table ANT_OZETBEYAN add constraint FK_ANT_OZET_REFERENCE_ANT_HARE foreign key "
             "(ANTHAREKETID) references ANT_HAREKET (ANTHAREKETID)"},
            {"ANT_ACMA", "alter table ANT_ACMA add constraint FK_ANT_ACMA_REFERENCE_ANT_HARE foreign key "
                         "(ANTHAREKETID) references ANT_HAREKET (ANTHAREKETID)"},
        };
        for (const auto& fk : fks) {
            const db::TableDef& t = warehouseTable(QLatin1String(fk.table));
            QCOMPARE(t.foreignKeys.size(), 1);
            QTest::addRow("foreign key of %s", fk.table)
                << sql::foreignKeySql(t.name, t.foreignKeys.first()) << QString::fromLatin1(fk.statement);
        }
    }
    void sqlServerStatements() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Column names and types are padded to 21 characters: "ANTTEMINATID" (12 characters) is
    // followed by 9 spaces. The identity column comes first and the primary key constraint last.
    void sqlServerCreateTable() {
        const QString text = sql::createTableSql(warehouseTable(QStringLiteral("ANT_TEMINAT")));
        QVERIFY2(text.startsWith(
                     QStringLiteral("create table ANT_TEMINAT (ANTTEMINATID         int                  "
                                    "identity,ANTBEYANNAMEID       int                  null,")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("TEMINATTUTARI        numeric(18,2)        null,constraint "
                                              "PK_ANT_TEMINAT primary key (ANTTEMINATID))")),
                 qPrintable(text));
        // long names and types stay whole
        const QString beyanname = sql::createTableSql(warehouseTable(QStringLiteral("ANT_BEYANNAME")));
        // CIKISTAKIARACINTIPININKODU has 26 characters, longer than the padding. It is followed by
        // a single space and is not cut.
        QVERIFY(beyanname.contains(QStringLiteral(",CIKISTAKIARACINTIPININKODU varchar(1)")));
    }

    // The routines' order of look-ups, seen on a stand-in catalogue: the statements that
    // fail here are the ones only SQL Server understands, and they must come last.
    void sqlServerRoutineSequence_data() {
        // Each row names a routine, a table, the width stored for TESCILNO in the catalogue and
        // the statements expected, in order. At the old width 20, widening looks up the id, tests
        // the width, looks up the id again and widens. At 22 it stops after the test. Without the
        // table, both routines stop after the first look-up.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("storedWidth");
        QTest::addColumn<QStringList>("expected");
        const QString id = sql::tableIdSql(QStringLiteral("ANT_BEYANNAME"));
        // "77" is the id the test row in SYSOBJECTS is given, so the width test matches that
        // catalogue row.
        const QString test = sql::columnWidthTestSql(QStringLiteral("TESCILNO"), QStringLiteral("77"), 20);
        const QString widen = sql::widenColumnSql(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("77"),
                                                  QStringLiteral("TESCILNO"), 20, 24, QStringLiteral("null"));
        const QString add = sql::addColumnWithValuesSql(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("77"),
                                                        QStringLiteral("DEVIR"), QStringLiteral("bit"),
                                                        QStringLiteral("null"), QStringLiteral("0"));
        QTest::newRow("widen at old width") << "widen"
                                            << "ANT_BEYANNAME" << 20 << QStringList{id, test, id, widen};
        QTest::newRow("widen at other width") << "widen"
                                              << "ANT_BEYANNAME" << 22 << QStringList{id, test};
        QTest::newRow("widen, no table")
            << "widen"
            << "ANT_YOK" << 20 << QStringList{sql::tableIdSql(QStringLiteral("ANT_YOK"))};
        QTest::newRow("add with values") << "add"
                                         << "ANT_BEYANNAME" << 20 << QStringList{id, add};
        QTest::newRow("add, no table")
            << "add"
            << "ANT_YOK" << 20 << QStringList{sql::tableIdSql(QStringLiteral("ANT_YOK"))};
    }
    void sqlServerRoutineSequence() {
        QFETCH(QString, routine);
        QFETCH(QString, table);
        QFETCH(int, storedWidth);
        QFETCH(QStringList, expected);
        // Opens an SQLite file through ODBC with the SQL Server dialect and creates SYSOBJECTS and
        // SYSCOLUMNS, so the catalogue look-ups get answers. SQLite cannot run the conditional
        // ALTER statements, so a routine that reaches one throws DbError.
        Env env(ViaOdbc, db::Backend::SqlServer);
        env.conn.execute(QStringLiteral("CREATE TABLE SYSOBJECTS (id int, name varchar(128), type char(2))"));
        env.conn.execute(QStringLiteral("CREATE TABLE SYSCOLUMNS (id int, name varchar(128), length int)"));
        env.conn.execute(QStringLiteral("INSERT INTO SYSOBJECTS VALUES (77, 'ANT_BEYANNAME', 'U')"));
        env.conn.execute(QStringLiteral("INSERT INTO SYSCOLUMNS VALUES (77, 'TESCILNO', :W)"), {storedWidth});
        QStringList sent;
        // Records each statement sent from here on, so the setup statements above are not in the
        // list.
        env.conn.statementObserver = [&](const QString& s) { sent << s; };
        try {
            if (routine == QLatin1String("widen"))
                env.dialect().widenTextColumn(env.query, env.cmd, table, QStringLiteral("TESCILNO"), 20, 24,
                                              QStringLiteral("null"));
            else
                env.dialect().addColumnWithValues(env.query, env.cmd, table, QStringLiteral("DEVIR"),
                                                  QStringLiteral("bit"), QStringLiteral("null"),
                                                  QStringLiteral("0"));
        } catch (const db::DbError& e) {
            // When a routine throws, the failing statement must be the last one expected, so
            // nothing is sent after the change.
            QCOMPARE(e.statement(), expected.last()); // the stand-in cannot run the change itself
        }
        QCOMPARE(sent, expected);
        // The dataset must be closed afterwards, also when the routine threw.
        QVERIFY(!env.query.active());
    }

    // Named markers become "?" and the names are listed in order of appearance, repeats included,
    // so a name used twice is bound at both positions. Colons inside single-quoted text (doubled
    // quotes too), double-quoted names and bracketed names are left alone, for example '10:30:00'
    // and [c:d].
    void parameterMarkers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("repeated name") << "A = :X OR B = :X AND C = :Y"
                                       << "A = ? OR B = ? AND C = ?" << QStringList{"X", "X", "Y"};
        QTest::newRow("quoted text") << "T = '10:30:00' AND U = 'a:B' AND V = :P"
                                     << "T = '10:30:00' AND U = 'a:B' AND V = ?" << QStringList{"P"};
        QTest::newRow("doubled quote") << "N = 'it''s :X' AND M = :M"
                                       << "N = 'it''s :X' AND M = ?" << QStringList{"M"};
        QTest::newRow("quoted names") << "SELECT \"a:b\", [c:d] FROM T WHERE K=:KEY"
                                      << "SELECT \"a:b\", [c:d] FROM T WHERE K=?" << QStringList{"KEY"};
    }
    void parameterMarkers() {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QFETCH(QStringList, params);
        const db::ParsedStatement p = db::parseParameters(text);
        QCOMPARE(p.text, sent);
        QCOMPARE(p.params, params);
    }

    // Under SQLite, {ts '...'} in either case and {d '...'} with spaces around it become plain
    // quoted literals. Under SQL Server the text is sent unchanged.
    void odbcDateEscapes() {
        const QString text =
            QStringLiteral("K BETWEEN {ts '2024-03-05 00:00:00'} AND {TS '2024-04-04 23:59:59'} "
                           "OR D = { d '2024-03-05' }");
        QCOMPARE(
            db::Dialect::create(db::Backend::Sqlite)->translate(text),
            QStringLiteral("K BETWEEN '2024-03-05 00:00:00' AND '2024-04-04 23:59:59' OR D = '2024-03-05'"));
        QCOMPARE(db::Dialect::create(db::Backend::SqlServer)->translate(text), text);
    }

    void sqliteTableExists_data() { addBackendRows(); }
    // Table names are matched without regard to case, a table that was never created is reported
    // missing, and the look-up leaves the dataset closed.
    void sqliteTableExists() {
        QFETCH(int, via);
        Env env(via);
        env.dialect().createTable(env.cmd, warehouseTable(QStringLiteral("ANT_BEYANNAME")));
        QVERIFY(env.dialect().tableExists(env.query, QStringLiteral("ANT_BEYANNAME")));
        QVERIFY(env.dialect().tableExists(env.query, QStringLiteral("ant_beyanname")));
        QVERIFY(!env.dialect().tableExists(env.query, QStringLiteral("ANT_HAREKET")));
        QVERIFY(!env.query.active());
    }

    void sqliteAddColumns_data() { addBackendRows(); }
    // Creates the old tables without DEVIR and GUMRUKTUTANAKNO and adds two rows.
    void sqliteAddColumns() {
        QFETCH(int, via);
        Env env(via);
        env.createOldTables({}, {QStringLiteral("DEVIR"), QStringLiteral("GUMRUKTUTANAKNO")});
        env.conn.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (TESCILNO) VALUES ('A'), ('B')"));
        const QString B = QStringLiteral("ANT_BEYANNAME");
        // The first run adds both columns. The second must notice they exist and send nothing,
        // because SQLite rejects a column added twice.
        for (int run = 0; run < 2; ++run) { // a second run changes nothing
            env.dialect().addColumnWithValues(env.query, env.cmd, B, QStringLiteral("DEVIR"),
                                              QStringLiteral("bit"), QStringLiteral("null"),
                                              QStringLiteral("0"));
            env.dialect().addColumn(env.query, env.cmd, B, QStringLiteral("GUMRUKTUTANAKNO"),
                                    QStringLiteral("varchar(20)"), QStringLiteral("null"));
        }
        QVERIFY(!env.query.active());
        QCOMPARE(env.columnType(B, QStringLiteral("DEVIR")), QStringLiteral("bit"));
        QCOMPARE(env.columnType(B, QStringLiteral("GUMRUKTUTANAKNO")), QStringLiteral("varchar(20)"));
        env.conn.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (TESCILNO) VALUES ('C')"));
        // Rows A and B got 0 from the "with values" add, and the later row C gets the default 0,
        // giving "0,0,0". The plain add leaves all 3 rows NULL.
        QCOMPARE(env.scalar(QStringLiteral("SELECT group_concat(DEVIR) FROM ANT_BEYANNAME")).toString(),
                 QStringLiteral("0,0,0"));
        QCOMPARE(
            env.scalar(QStringLiteral("SELECT count(*) FROM ANT_BEYANNAME WHERE GUMRUKTUTANAKNO IS NULL"))
                .toInt(),
            3);

        // For a table that does not exist, both routines must neither throw nor change the schema.
        const QString before = env.schemaText();
        env.dialect().addColumn(env.query, env.cmd, QStringLiteral("ANT_YOK"), QStringLiteral("X"),
                                QStringLiteral("int"), QStringLiteral("null"));
        env.dialect().addColumnWithValues(env.query, env.cmd, QStringLiteral("ANT_YOK"), QStringLiteral("X"),
                                          QStringLiteral("int"), QStringLiteral("null"), QStringLiteral("0"));
        QCOMPARE(env.schemaText(), before);
    }

    // Widening from 20 to 24 only happens when the stored type is exactly varchar(20). Stored 22
    // stays 22 and 24 stays 24, so a column already widened, or of another width, is never changed
    // again and never narrowed.
    void sqliteWidenOnlyFromOldWidth_data() {
        QTest::addColumn<int>("via");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        for (int via : {int(ViaQsqlite), int(ViaOdbc)}) {
            const char* v = via == ViaQsqlite ? "qsqlite" : "odbc";
            QTest::addRow("%s, 20", v) << via << "varchar(20)"
                                       << "varchar(24)";
            QTest::addRow("%s, 22", v) << via << "varchar(22)"
                                       << "varchar(22)";
            QTest::addRow("%s, 24", v) << via << "varchar(24)"
                                       << "varchar(24)";
        }
    }
    void sqliteWidenOnlyFromOldWidth() {
        QFETCH(int, via);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        Env env(via);
        env.createOldTables({{QStringLiteral("ANT_BEYANNAME.TESCILNO"), stored}});
        env.dialect().widenTextColumn(env.query, env.cmd, QStringLiteral("ANT_BEYANNAME"),
                                      QStringLiteral("TESCILNO"), 20, 24, QStringLiteral("null"));
        QCOMPARE(env.columnType(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("TESCILNO")), after);
        QVERIFY(!env.query.active());
    }

    void sqliteWidenKeepsRowsKeysAndIdentity_data() { addBackendRows(); }
    // Setup for a rebuild that must keep everything. Ids 1 to 3 are given and 3 is deleted, so the
    // highest number ever given (3) is above the highest stored id (2). An index, a child chain
    // ANT_HAREKET to ANT_OZETBEYAN, and a trigger on ANT_HAREKET that reads ANT_BEYANNAME are
    // added.
    void sqliteWidenKeepsRowsKeysAndIdentity() {
        QFETCH(int, via);
        Env env(via);
        env.createOldTables({{QStringLiteral("ANT_BEYANNAME.TESCILNO"), QStringLiteral("varchar(20)")},
                             {QStringLiteral("ANT_OZETBEYAN.OZETBEYANNO"), QStringLiteral("varchar(16)")}});
        env.conn.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (TESCILNO, FIRMA) VALUES "
                                        "('T1', 'F1'), ('T2', 'F2'), ('T3', 'F3')"));
        env.conn.execute(QStringLiteral("DELETE FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = 3"));
        env.conn.execute(QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, GTIP) VALUES (1, 'G1')"));
        env.conn.execute(
            QStringLiteral("INSERT INTO ANT_OZETBEYAN (ANTHAREKETID, OZETBEYANNO) VALUES (1, 'O1')"));
        env.conn.execute(QStringLiteral("CREATE INDEX IX_TESCILNO ON ANT_BEYANNAME (TESCILNO)"));
        // another table's trigger that names the rebuilt table
        env.conn.execute(
            QStringLiteral("CREATE TRIGGER HAREKET_GTIP AFTER INSERT ON ANT_HAREKET BEGIN "
                           "UPDATE ANT_HAREKET SET ACIKLAMA = (SELECT TESCILNO FROM ANT_BEYANNAME "
                           "WHERE ANTBEYANNAMEID = new.ANTBEYANNAMEID) WHERE ANTHAREKETID = "
                           "new.ANTHAREKETID; END"));
        // Taken before widening to compare the column order afterwards.
        const QString columns = env.columnNames(QStringLiteral("ANT_BEYANNAME"));

        env.dialect().widenTextColumn(env.query, env.cmd, QStringLiteral("ANT_BEYANNAME"),
                                      QStringLiteral("TESCILNO"), 20, 24, QStringLiteral("null"));
        // Widens a child table as well, which has its own parent key.
        env.dialect().widenTextColumn(env.query, env.cmd, QStringLiteral("ANT_OZETBEYAN"),
                                      QStringLiteral("OZETBEYANNO"), 16, 20, QStringLiteral("null"));

        QCOMPARE(env.columnType(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("TESCILNO")),
                 QStringLiteral("varchar(24)"));
        QCOMPARE(env.columnType(QStringLiteral("ANT_OZETBEYAN"), QStringLiteral("OZETBEYANNO")),
                 QStringLiteral("varchar(20)"));
        QCOMPARE(env.columnNames(QStringLiteral("ANT_BEYANNAME")), columns);
        // Rows keep their ids and values: "1T1F1,2T2F2".
        QCOMPARE(env.scalar(QStringLiteral("SELECT group_concat(ANTBEYANNAMEID || TESCILNO || FIRMA) FROM "
                                           "(SELECT * FROM ANT_BEYANNAME ORDER BY 1)"))
                     .toString(),
                 QStringLiteral("1T1F1,2T2F2"));
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'IX_TESCILNO'"))
                     .toInt(),
                 1);

        // numbering goes on after the highest number ever given, as before
        env.conn.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (TESCILNO) VALUES ('T4')"));
        // T4 gets id 4, not 3, so the numbering record survived the rebuild.
        QCOMPARE(env.scalar(QStringLiteral("SELECT max(ANTBEYANNAMEID) FROM ANT_BEYANNAME")).toInt(), 4);

        // the children still reference their rows and the keys are still enforced
        QCOMPARE(env.scalar(QStringLiteral("SELECT b.TESCILNO || o.OZETBEYANNO FROM ANT_OZETBEYAN o "
                                           "JOIN ANT_HAREKET h ON h.ANTHAREKETID = o.ANTHAREKETID "
                                           "JOIN ANT_BEYANNAME b ON b.ANTBEYANNAMEID = h.ANTBEYANNAMEID"))
                     .toString(),
                 QStringLiteral("T1O1"));
        // Deleting a parent that still has a child, and inserting children of missing parents
        // (99), must all be refused.
        QVERIFY_THROWS_EXCEPTION(db::DbError, env.conn.execute(QStringLiteral(
                                                  "DELETE FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = 1")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, env.conn.execute(QStringLiteral(
                                                  "INSERT INTO ANT_HAREKET (ANTBEYANNAMEID) VALUES (99)")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, env.conn.execute(QStringLiteral(
                                                  "INSERT INTO ANT_OZETBEYAN (ANTHAREKETID) VALUES (99)")));
        // The other table's trigger still reads the rebuilt table: the new row for parent 2 gets
        // ACIKLAMA "T2".
        env.conn.execute(QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID) VALUES (2)"));
        QCOMPARE(env.scalar(QStringLiteral("SELECT ACIKLAMA FROM ANT_HAREKET WHERE ANTBEYANNAMEID = 2"))
                     .toString(),
                 QStringLiteral("T2"));
    }

    // A fault anywhere in the rebuild leaves the table as it was: definition, rows, numbering,
    // indexes and triggers, and the connection's key checks back on.
    void sqliteWidenRollsBackOnFault_data() {
        // Each row names a statement prefix that will be made to fail. The rebuild's temporary
        // table TARVO_REBUILD_ANT_BEYANNAME shows up in the copy and rename steps. The last row
        // has an empty prefix and relies on an orphan row instead.
        QTest::addColumn<int>("via");
        QTest::addColumn<QString>("fault"); // the statement that fails
        QTest::addColumn<bool>("orphan");   // a child row without its parent: the final key check fails
        for (int via : {int(ViaQsqlite), int(ViaOdbc)}) {
            const char* v = via == ViaQsqlite ? "qsqlite" : "odbc";
            QTest::addRow("%s, copy", v) << via << "INSERT INTO TARVO_REBUILD_ANT_BEYANNAME" << false;
            QTest::addRow("%s, after the drop", v) << via << "ALTER TABLE TARVO_REBUILD_ANT_BEYANNAME" << false;
            QTest::addRow("%s, numbering", v) << via << "INSERT INTO sqlite_sequence" << false;
            QTest::addRow("%s, index", v) << via << "CREATE INDEX IX_TESCILNO" << false;
            QTest::addRow("%s, trigger", v) << via << "CREATE TRIGGER BEYANNAME_DAMGA" << false;
            QTest::addRow("%s, foreign key check", v) << via << "" << true;
        }
    }
    // Same setup as the keep test, but with a trigger on ANT_BEYANNAME itself that marks a row
    // when FIRMA changes.
    void sqliteWidenRollsBackOnFault() {
        QFETCH(int, via);
        QFETCH(QString, fault);
        QFETCH(bool, orphan);
        Env env(via);
        env.createOldTables({{QStringLiteral("ANT_BEYANNAME.TESCILNO"), QStringLiteral("varchar(20)")}});
        env.conn.execute(QStringLiteral("INSERT INTO ANT_BEYANNAME (TESCILNO, FIRMA) VALUES "
                                        "('T1', 'F1'), ('T2', 'F2'), ('T3', 'F3')"));
        env.conn.execute(QStringLiteral("DELETE FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = 3"));
        env.conn.execute(QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, GTIP) VALUES (1, 'G1')"));
        env.conn.execute(QStringLiteral("CREATE INDEX IX_TESCILNO ON ANT_BEYANNAME (TESCILNO)"));
        env.conn.execute(QStringLiteral("CREATE TRIGGER BEYANNAME_DAMGA AFTER UPDATE OF FIRMA ON ANT_BEYANNAME "
                                        "BEGIN UPDATE ANT_BEYANNAME SET ACIKLAMA = 'degisti' WHERE "
                                        "ANTBEYANNAMEID = new.ANTBEYANNAMEID; END"));
        // Foreign keys are turned off only to store the orphan and then turned on again. Only the
        // final key check of the rebuild finds it.
        if (orphan) {
            env.conn.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
            env.conn.execute(QStringLiteral("INSERT INTO ANT_HAREKET (ANTBEYANNAMEID, GTIP) VALUES (99, 'YETİM')"));
            env.conn.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
        // Snapshot of the full schema (sorted), the rows, the numbering records and the child row
        // count. After a failed rebuild it must equal the snapshot taken before.
        const auto durum = [&env] {
            return QStringList{
                env.scalar(QStringLiteral("SELECT group_concat(type || ' ' || name || ' ' || tbl_name || ' ' || "
                                          "IFNULL(sql, ''), char(10)) FROM (SELECT * FROM sqlite_master "
                                          "ORDER BY type, name)"))
                    .toString(),
                env.scalar(QStringLiteral("SELECT group_concat(ANTBEYANNAMEID || '|' || TESCILNO || '|' || FIRMA, "
                                          "';') FROM (SELECT * FROM ANT_BEYANNAME ORDER BY 1)"))
                    .toString(),
                env.scalar(QStringLiteral("SELECT group_concat(name || '=' || seq, ';') FROM "
                                          "(SELECT * FROM sqlite_sequence ORDER BY name)"))
                    .toString(),
                env.scalar(QStringLiteral("SELECT count(*) FROM ANT_HAREKET")).toString(),
            };
        };
        const QStringList once = durum();

        int hit = 0;
        // Throws for the first statement starting with the given prefix. hit proves the failure
        // really happened. An empty prefix never throws.
        env.conn.statementObserver = [&](const QString& st) {
            if (!fault.isEmpty() && st.startsWith(fault)) {
                ++hit;
                throw db::DbError(QStringLiteral("araya giren hata"), st);
            }
        };
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 env.dialect().widenTextColumn(env.query, env.cmd, QStringLiteral("ANT_BEYANNAME"),
                                                               QStringLiteral("TESCILNO"), 20, 24,
                                                               QStringLiteral("null")));
        // Cleared before the checks, so their own statements are not intercepted.
        env.conn.statementObserver = nullptr;
        QCOMPARE(hit, fault.isEmpty() ? 0 : 1);

        // No transaction is left open, key checks are back on, legacy_alter_table is off, and no
        // TARVO_REBUILD table remains.
        QVERIFY(!env.conn.inTransaction());
        QCOMPARE(durum(), once);
        QCOMPARE(env.columnType(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("TESCILNO")),
                 QStringLiteral("varchar(20)"));
        QCOMPARE(env.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QCOMPARE(env.scalar(QStringLiteral("PRAGMA legacy_alter_table")).toInt(), 0);
        QCOMPARE(env.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'TARVO_REBUILD%'"))
                     .toInt(),
                 0);
        // the trigger still fires and the keys are still enforced
        env.conn.execute(QStringLiteral("UPDATE ANT_BEYANNAME SET FIRMA = 'F9' WHERE ANTBEYANNAMEID = 2"));
        // The trigger fired on the update above, so it was restored working.
        QCOMPARE(env.scalar(QStringLiteral("SELECT ACIKLAMA FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = 2")).toString(),
                 QStringLiteral("degisti"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, env.conn.execute(QStringLiteral(
                                                  "DELETE FROM ANT_BEYANNAME WHERE ANTBEYANNAMEID = 1")));

        // once the fault is gone the same rebuild goes through
        if (orphan)
            env.conn.execute(QStringLiteral("DELETE FROM ANT_HAREKET WHERE ANTBEYANNAMEID = 99"));
        // With the observer gone and the orphan deleted, the same widening succeeds from the
        // restored state.
        env.dialect().widenTextColumn(env.query, env.cmd, QStringLiteral("ANT_BEYANNAME"), QStringLiteral("TESCILNO"),
                                      20, 24, QStringLiteral("null"));
        QCOMPARE(env.columnType(QStringLiteral("ANT_BEYANNAME"), QStringLiteral("TESCILNO")),
                 QStringLiteral("varchar(24)"));
    }

    void sqliteWidenMissingDoesNothing_data() { addBackendRows(); }
    // A missing table or a missing column must leave the schema untouched without throwing.
    void sqliteWidenMissingDoesNothing() {
        QFETCH(int, via);
        Env env(via);
        env.createOldTables({{QStringLiteral("ANT_BEYANNAME.TESCILNO"), QStringLiteral("varchar(20)")}});
        const QString before = env.schemaText();
        env.dialect().widenTextColumn(env.query, env.cmd, QStringLiteral("ANT_YOK"),
                                      QStringLiteral("TESCILNO"), 20, 24, QStringLiteral("null"));
        env.dialect().widenTextColumn(env.query, env.cmd, QStringLiteral("ANT_BEYANNAME"),
                                      QStringLiteral("YOKKOLON"), 20, 24, QStringLiteral("null"));
        QCOMPARE(env.schemaText(), before);
        QVERIFY(!env.query.active());
    }

    // Expressions the lists build with: what SQLite makes of them, and SQL Server's text.
    void expressions_data() {
        // Each row holds the SQLite text a dialect expression builder made, the values bound to :A
        // and :B, and the value expected.
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QVariant>("beklenen");
        const auto d = db::Dialect::create(db::Backend::Sqlite);
        const QDateTime t0(QDate(2024, 1, 10), QTime(13, 0));
        const QDateTime t1(QDate(2024, 4, 4), QTime(0, 0));
        // Whole calendar days count, not elapsed time: from 2024-01-10 13:00 to 2024-04-04 00:00
        // is 84 days and 11 hours, yet 85 is expected (21 + 29 + 31 + 4).
        QTest::newRow("days") << d->daysBetween(QStringLiteral(":A"), QStringLiteral(":B"))
                              << QVariantList{t0, t1} << QVariant(85);
        // over the change to summer time and back, and from late on one day to early the next
        QTest::newRow("days over a clock change")
            << d->daysBetween(QStringLiteral(":A"), QStringLiteral(":B"))
            << QVariantList{QDateTime(QDate(2016, 3, 26), QTime(23, 0)),
                            QDateTime(QDate(2016, 3, 28), QTime(1, 0))}
            << QVariant(2);
        // Swapping the dates gives the negative count.
        QTest::newRow("days backwards") << d->daysBetween(QStringLiteral(":A"), QStringLiteral(":B"))
                                        << QVariantList{t1, t0} << QVariant(-85);
        QTest::newRow("trimmed") << d->trimmed(QStringLiteral(":A"))
                                 << QVariantList{QStringLiteral("  24 AN  ")}
                                 << QVariant(QStringLiteral("24 AN"));
        // Numbers are left-padded with zeros to the width (57 becomes "000057"). Longer numbers
        // are kept whole, and NULL stays NULL.
        QTest::newRow("digits padded")
            << d->digits(QStringLiteral(":A"), 6) << QVariantList{57} << QVariant(QStringLiteral("000057"));
        QTest::newRow("digits longer") << d->digits(QStringLiteral(":A"), 6) << QVariantList{1234567}
                                       << QVariant(QStringLiteral("1234567"));
        QTest::newRow("digits of null")
            << d->digits(QStringLiteral(":A"), 6) << QVariantList{QVariant()} << QVariant();
        QTest::newRow("concat") << d->concat({d->digits(QStringLiteral(":A")), QStringLiteral("'/'"),
                                              d->digits(QStringLiteral(":B"), 6)})
                                << QVariantList{2024, 57} << QVariant(QStringLiteral("2024/000057"));
        // A NULL part makes the whole concatenation NULL.
        QTest::newRow("concat with null")
            << d->concat({d->digits(QStringLiteral(":A")), QStringLiteral("'/'"),
                          d->digits(QStringLiteral(":B"), 6)})
            << QVariantList{2024, QVariant()} << QVariant();
        // A quote and non-ASCII letters in the literal must come back unchanged.
        QTest::newRow("literal") << d->textLiteral(QStringLiteral("Fazla Açma, O'Neil")) << QVariantList{}
                                 << QVariant(QStringLiteral("Fazla Açma, O'Neil"));
    }
    // Binds by name, so a parameter used twice in the expression gets one value. Results are
    // compared as text, and NULLs only by being NULL, so integer types returned by SQLite do not
    // matter.
    void expressions() {
        QFETCH(QString, sqlite);
        QFETCH(QVariantList, params);
        QFETCH(QVariant, beklenen);
        Env env(ViaQsqlite);
        // by name: a parameter may stand in the expression more than once
        db::Dataset q(&env.conn);
        q.setSql(QStringLiteral("SELECT ") + sqlite + QStringLiteral(" AS V"));
        const QStringList names = {QStringLiteral("A"), QStringLiteral("B")};
        for (int i = 0; i < params.size(); ++i)
            q.setParam(names[i], params[i]);
        q.open();
        const QVariant v = q.value(0);
        QCOMPARE(v.isNull(), beklenen.isNull());
        if (!beklenen.isNull()) QCOMPARE(v.toString(), beklenen.toString());
    }

    // The SQL Server text for the same builders. For padding, a value whose text already has at
    // least n characters is used as is. Otherwise n zeros are put in front and the last n
    // characters are kept, so 57 gives "00000057" and then "000057". A literal gets the N prefix
    // and a doubled quote.
    void sqlServerExpressions() {
        const auto d = db::Dialect::create(db::Backend::SqlServer);
        QCOMPARE(d->daysBetween(QStringLiteral("x.A"), QStringLiteral(":B")),
                 QStringLiteral("DATEDIFF(day, x.A, :B)"));
        QCOMPARE(d->trimmed(QStringLiteral("x.A")), QStringLiteral("LTRIM(RTRIM(x.A))"));
        QCOMPARE(d->concat({QStringLiteral("a"), QStringLiteral("'/'"), QStringLiteral("b")}),
                 QStringLiteral("a + '/' + b"));
        QCOMPARE(d->digits(QStringLiteral("x.N")), QStringLiteral("CAST(x.N AS varchar(20))"));
        QCOMPARE(d->digits(QStringLiteral("x.N"), 6),
                 QStringLiteral("CASE WHEN LEN(CAST(x.N AS varchar(20))) >= 6 THEN CAST(x.N AS varchar(20)) "
                                "ELSE RIGHT(REPLICATE('0', 6) + CAST(x.N AS varchar(20)), 6) END"));
        QCOMPARE(d->textLiteral(QStringLiteral("Açık O'Neil")), QStringLiteral("N'Açık O''Neil'"));
    }
};

TARVO_TEST_MAIN(DialectTest)
#include "test_dialect.moc"
