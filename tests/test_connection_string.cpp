/*
 * Checks how a login becomes an ODBC connection string and how an ADO-style string is read back
 * into key/value pairs. Each data function feeds rows into its slot through QTest columns. The
 * slots fill a db::SqlServerLogin and compare db::odbcConnectionString with strings written out by
 * hand, or expect db::UnusableLoginValue naming the refused field. Smaller slots pin
 * db::parseServerAddress, db::parseAdoConnectionString, the two value-quoting rules and the
 * file-system check that picks the SQLite journal mode. The journal-mode slot swaps in its own
 * probe with db::setFileSystemTypeProbe and puts the default back before its checks.
 */
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlServerLogin.h"

namespace {

// Trailing ADO keys shared by both builders below. Because they follow Data Source, a parser
// cannot take the rest of the string as the server. It must find where the Data Source value ends,
// which parseValuesHoldingSeparators tests with servers holding ';' and '='.
const char* const kTail =
    ";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;Workstation ID=ZOVARUDID;"
    "Use Encryption for Data=False;Tag with column collation when possible=False";

// Puts the password between double quotes with nothing inside escaped, so a quote or ';' in it
// reaches the parser raw. The parse tests expect exactly 12 pairs, with Password at index 1 and
// Data Source at index 5.
QString sqlLogin(const QString& password, const QString& server) {
    return QStringLiteral("Provider=SQLOLEDB.1;Password=\"") + password +
           QStringLiteral("\";Persist Security Info=True;User ID=sa;Initial Catalog=TarvoDB;Data Source=") +
           server + QLatin1String(kTail);
}

// Password= and User ID= are present but empty, and Integrated Security shifts every later key one
// place. This string therefore parses into 13 pairs, with Password at index 2 and User ID at index
// 4.
QString integrated(const QString& server) {
    return QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Password=;Persist Security Info=True;"
                          "User ID=;Initial Catalog=TarvoDB;Data Source=") +
           server + QLatin1String(kTail);
}

} // namespace

class ConnectionStringTest : public QObject {
    Q_OBJECT
private slots:
    // The ODBC string of a login, written out by hand for each driver.
    void odbcConnectionString_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("integrated");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("odbc");
        // Suffix every FreeTDS row expects after the login keys: workstation, protocol version and
        // client character set. The Driver 18 rows end with WSID alone.
        const QString tds = QStringLiteral(";WSID=ZOVARUDID;TDS_Version=7.4;ClientCharset=UTF-8");
        // An empty driver name yields the FreeTDS form, and the server text is split at the comma
        // into SERVER=host and PORT=1433.
        QTest::newRow("FreeTDS: host,port")
            << "10.0.0.5,1433" << "sa" << "gizli" << false << ""
            << "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;DATABASE=TarvoDB;UID=sa;PWD=gizli" + tds;
        // With neither port nor instance given, the FreeTDS form adds PORT=1433 itself.
        QTest::newRow("FreeTDS: host alone reaches 1433")
            << "sql01.antrepo.local" << "sa" << "gizli" << false << "FreeTDS"
            << "DRIVER={FreeTDS};SERVER=sql01.antrepo.local;PORT=1433;DATABASE=TarvoDB;UID=sa;PWD=gizli" + tds;
        // A named instance without a port gets no PORT key, so the instance's port is left for the
        // driver to look up.
        QTest::newRow("FreeTDS: instance, looked up")
            << "SRV01\\SQLEXPRESS" << "sa" << "gizli" << false << ""
            << "DRIVER={FreeTDS};SERVER=SRV01\\SQLEXPRESS;DATABASE=TarvoDB;UID=sa;PWD=gizli" + tds;
        // Blanks around host, instance and port are trimmed: " SRV01\SQLEXPRESS , 1500 " gives
        // SERVER=SRV01\SQLEXPRESS and PORT=1500.
        QTest::newRow("FreeTDS: instance and port")
            << " SRV01\\SQLEXPRESS , 1500 " << "sa" << "gizli" << false << ""
            << "DRIVER={FreeTDS};SERVER=SRV01\\SQLEXPRESS;PORT=1500;DATABASE=TarvoDB;UID=sa;PWD=gizli" + tds;
        // Integrated security drops UID and PWD and writes Trusted_Connection=Yes in their place.
        QTest::newRow("FreeTDS: integrated security")
            << "SRV01" << "" << "" << true << ""
            << "DRIVER={FreeTDS};SERVER=SRV01;PORT=1433;DATABASE=TarvoDB;Trusted_Connection=Yes" + tds;
        // Under the FreeTDS rule a ';' forces braces, but a '}' inside them is not doubled.
        // Quotes, '=', backslashes and non-ASCII letters pass unchanged.
        QTest::newRow("FreeTDS: ; braced, } left alone")
            << "SRV01,1433" << "sa" << "p;a}s\"s=w\\o{rd ğşİ x" << false << ""
            << "DRIVER={FreeTDS};SERVER=SRV01;PORT=1433;DATABASE=TarvoDB;UID=sa;PWD={p;a}s\"s=w\\o{rd ğşİ x}" + tds;
        // With no ';' and no leading '{', a '}' needs no braces, so the value is written bare.
        QTest::newRow("FreeTDS: } alone stays bare")
            << "SRV01,1433" << "sa" << "ab}cd" << false << ""
            << "DRIVER={FreeTDS};SERVER=SRV01;PORT=1433;DATABASE=TarvoDB;UID=sa;PWD=ab}cd" + tds;
        // A password that spells another keyword stays one braced value, so it cannot add a Data
        // Source key to the string.
        QTest::newRow("FreeTDS: a keyword inside")
            << "SRV01,1433" << "sa" << "q\";Data Source=x" << false << ""
            << "DRIVER={FreeTDS};SERVER=SRV01;PORT=1433;DATABASE=TarvoDB;UID=sa;PWD={q\";Data Source=x}" + tds;
        // UID keeps its backslash bare, and under FreeTDS the blanks around " gizli " stay without
        // braces. The Driver 18 row below braces the same value.
        QTest::newRow("FreeTDS: blanks at the ends kept bare")
            << "SRV01,1433" << "DOMAIN\\ali" << " gizli " << false << ""
            << "DRIVER={FreeTDS};SERVER=SRV01;PORT=1433;DATABASE=TarvoDB;UID=DOMAIN\\ali;PWD= gizli " + tds;
        // A library path as driver still takes the FreeTDS form. A value starting with '{' is
        // braced, giving {{ab}} with the inner '}' left single.
        QTest::newRow("FreeTDS: { first is braced")
            << "SRV01,1433" << "sa" << "{ab}" << false << "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"
            << "DRIVER={/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so};SERVER=SRV01;PORT=1433;DATABASE=TarvoDB;"
               "UID=sa;PWD={{ab}}" + tds;
        const QString ms = QStringLiteral("ODBC Driver 18 for SQL Server");
        // The standard driver gets the server exactly as typed, with instance and port together in
        // SERVER. No PORT key is added, and only WSID follows the login.
        QTest::newRow("Driver 18: server as written")
            << "SRV01\\SQLEXPRESS,1500" << "sa" << "gizli" << false << ms
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01\\SQLEXPRESS,1500;DATABASE=TarvoDB;UID=sa;"
               "PWD=gizli;WSID=ZOVARUDID";
        // The same password as the FreeTDS row above, under the standard rule: braced for the ';',
        // with its '}' doubled to '}}'.
        QTest::newRow("Driver 18: } doubled inside braces")
            << "SRV01" << "sa" << "p;a}s\"s=w\\o{rd ğşİ x" << false << ms
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;DATABASE=TarvoDB;UID=sa;"
               "PWD={p;a}}s\"s=w\\o{rd ğşİ x};WSID=ZOVARUDID";
        // "a};b" is written here as {a}};b}, because doubling lets the standard rule carry it. The
        // FreeTDS form refuses this value (see unusableValues).
        QTest::newRow("Driver 18: }; carried")
            << "SRV01" << "sa" << "a};b" << false << ms
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;DATABASE=TarvoDB;UID=sa;PWD={a}};b};WSID=ZOVARUDID";
        // Under the standard rule, leading or trailing blanks force braces.
        QTest::newRow("Driver 18: blanks braced")
            << "SRV01" << "sa" << " gizli " << false << ms
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;DATABASE=TarvoDB;UID=sa;PWD={ gizli };WSID=ZOVARUDID";
        QTest::newRow("Driver 18: integrated security")
            << "SRV01" << "" << "" << true << ms
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV01;DATABASE=TarvoDB;Trusted_Connection=Yes;"
               "WSID=ZOVARUDID";
    }
    void odbcConnectionString() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, integrated);
        QFETCH(QString, driver);
        QFETCH(QString, odbc);
        // Database and workstation are the same for every row, so the expected strings differ only
        // in the fetched columns.
        db::SqlServerLogin l;
        l.server = server;
        l.database = QStringLiteral("TarvoDB");
        l.user = user;
        l.password = password;
        l.integratedSecurity = integrated;
        l.workstation = QStringLiteral("ZOVARUDID");
        l.odbcDriver = driver;
        QCOMPARE(db::odbcConnectionString(l), odbc);
    }

    // What cannot reach the server as written is refused, naming the value.
    void unusableValues_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("field");
        // All rows but the last port row use the empty driver, so the FreeTDS form applies. A "};"
        // in the password, user, database or server is refused there, and e.field() must name the
        // offending value.
        QTest::newRow("password with };") << "S" << "TarvoDB" << "sa" << "x};y" << "" << int(db::UnusableLoginValue::Password);
        QTest::newRow("user with };") << "S" << "TarvoDB" << "a};b" << "x" << "" << int(db::UnusableLoginValue::User);
        QTest::newRow("database with };") << "S" << "T};DB" << "sa" << "x" << "" << int(db::UnusableLoginValue::Database);
        QTest::newRow("server with };") << "S};x" << "TarvoDB" << "sa" << "x" << "" << int(db::UnusableLoginValue::Server);
        // Bad ports are charged to the server value: the non-numeric "14x3" fails, and so does
        // port 0.
        QTest::newRow("port not a number") << "S,14x3" << "TarvoDB" << "sa" << "x" << "" << int(db::UnusableLoginValue::Server);
        QTest::newRow("port 0") << "S,0" << "TarvoDB" << "sa" << "x" << "" << int(db::UnusableLoginValue::Server);
        // 65536 is one past the largest TCP port. This row uses Driver 18, which writes the server
        // as typed, yet the port is still checked.
        QTest::newRow("port too big") << "S,65536" << "TarvoDB" << "sa" << "x" << "ODBC Driver 18 for SQL Server"
                                      << int(db::UnusableLoginValue::Server);
        // A backslash with nothing before it leaves the host empty, and one with nothing after it
        // leaves the instance empty. Both are refused.
        QTest::newRow("no host") << "\\SQLEXPRESS" << "TarvoDB" << "sa" << "x" << "" << int(db::UnusableLoginValue::Server);
        QTest::newRow("no instance") << "S\\" << "TarvoDB" << "sa" << "x" << "" << int(db::UnusableLoginValue::Server);
        // A '}' in the driver name is refused, because every expected string above places the
        // driver inside DRIVER={...}.
        QTest::newRow("driver with }") << "S" << "TarvoDB" << "sa" << "x" << "My}Driver" << int(db::UnusableLoginValue::Driver);
    }
    void unusableValues() {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, driver);
        QFETCH(int, field);
        // Aggregate initialisation in member order: server, database, user, password, integrated
        // security (off), workstation, driver.
        db::SqlServerLogin l{server, database, user, password, false, QStringLiteral("ZOVARUDID"), driver};
        try {
            db::odbcConnectionString(l);
            // Reached only if no exception was thrown; an exception of another type escapes the
            // catch below.
            QFAIL("accepted");
        } catch (const db::UnusableLoginValue& e) {
            QCOMPARE(int(e.field()), field);
            QVERIFY(!e.message().isEmpty());
        }
    }

    void serverAddress_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<int>("port");
        // A missing port reads as 0, and a missing instance as an empty string.
        QTest::newRow("host") << "sql01" << "sql01" << "" << 0;
        QTest::newRow("host,port") << "10.0.0.5,1433" << "10.0.0.5" << "" << 1433;
        QTest::newRow("host\\instance") << "SRV\\SQL2019" << "SRV" << "SQL2019" << 0;
        // Blanks around each part are trimmed, including those around the backslash.
        QTest::newRow("host\\instance,port with blanks") << " SRV \\ SQL2019 , 1500 " << "SRV" << "SQL2019" << 1500;
    }
    void serverAddress() {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(QString, instance);
        QFETCH(int, port);
        const db::ServerAddress a = db::parseServerAddress(server);
        QCOMPARE(a.host, host);
        QCOMPARE(a.instance, instance);
        QCOMPARE(a.port, port);
    }

    void parseQuotedPassword() {
        const auto kv =
            db::parseAdoConnectionString(sqlLogin(QStringLiteral("p;w\"d=1"), QStringLiteral("S")));
        // Provider, Password, Persist Security Info, User ID, Initial Catalog and Data Source,
        // then the six tail keys: 12 pairs. So the quote and ';' inside the password split nothing
        // off.
        QCOMPARE(kv.size(), 12);
        QCOMPARE(kv.at(0),
                 (QPair<QString, QString>{QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1")}));
        // The value comes back without its surrounding quotes, with its inner quote, ';' and '='
        // intact.
        QCOMPARE(kv.at(1), (QPair<QString, QString>{QStringLiteral("Password"), QStringLiteral("p;w\"d=1")}));
        QCOMPARE(kv.at(2),
                 (QPair<QString, QString>{QStringLiteral("Persist Security Info"), QStringLiteral("True")}));
        QCOMPARE(kv.at(3), (QPair<QString, QString>{QStringLiteral("User ID"), QStringLiteral("sa")}));
        QCOMPARE(kv.at(5), (QPair<QString, QString>{QStringLiteral("Data Source"), QStringLiteral("S")}));
        const auto empty = db::parseAdoConnectionString(integrated(QStringLiteral("S")));
        // A key with nothing after '=' still yields a pair in its place, with an empty value.
        QCOMPARE(empty.at(2), (QPair<QString, QString>{QStringLiteral("Password"), QString()}));
        QCOMPARE(empty.at(4), (QPair<QString, QString>{QStringLiteral("User ID"), QString()}));
    }

    // Values that hold the separators themselves, as the settings file may give them.
    void parseValuesHoldingSeparators_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server");
        // Each row goes through sqlLogin, so the password lands between unescaped quotes and the
        // server lands bare after Data Source.
        QTest::newRow("quote and semicolon") << "a\";b" << "S";
        QTest::newRow("quote, semicolon and a word with =") << "x\";Mode=1" << "S";
        QTest::newRow("quotes around") << "\"q\"" << "S";
        QTest::newRow("ends in a quote and ;") << "p\";" << "S";
        // The server is not quoted, so the ';' and ',' in this file path must stay part of Data
        // Source rather than start a new key.
        QTest::newRow("server with ; and ,") << "p" << "/veri/a;b,1.db";
        // ";b=c.db" looks like a following key=value pair, yet the parser must keep it in the
        // path.
        QTest::newRow("server with ;Word=") << "p" << "/veri/a;b=c.db";
    }
    void parseValuesHoldingSeparators() {
        QFETCH(QString, password);
        QFETCH(QString, server);
        const auto kv = db::parseAdoConnectionString(sqlLogin(password, server));
        // Twelve pairs, with Persist Security Info at index 2 and the last tail key at index 11,
        // show that nothing was split off or merged.
        QCOMPARE(kv.size(), 12);
        QCOMPARE(kv.at(1).second, password);
        QCOMPARE(kv.at(2), (QPair<QString, QString>{QStringLiteral("Persist Security Info"), QStringLiteral("True")}));
        QCOMPARE(kv.at(5).first, QStringLiteral("Data Source"));
        QCOMPARE(kv.at(5).second, server);
        QCOMPARE(kv.at(11).first, QStringLiteral("Tag with column collation when possible"));
    }

    // One value each way, written out by hand: FreeTDS 1.3 reads a braced value up to the
    // first "};" and undoes nothing inside; the standard's rule doubles '}'.
    void valueQuoting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("freeTds");
        QTest::addColumn<bool>("carried");
        QTest::addColumn<QString>("standard");
        // Columns: the input, the FreeTDS text, whether FreeTDS carries the value whole, and the
        // standard ODBC text.
        QTest::newRow("plain") << "gizli" << "gizli" << true << "gizli";
        QTest::newRow("quote, hash, equals") << "a\"#=b" << "a\"#=b" << true << "a\"#=b";
        QTest::newRow("semicolon") << "a;b" << "{a;b}" << true << "{a;b}";
        QTest::newRow("closing brace") << "a}b" << "a}b" << true << "{a}}b}";
        // For "a;b}", FreeTDS braces because of the ';' and leaves the closing '}' single, giving
        // {a;b}}. The standard rule doubles it, giving {a;b}}}.
        QTest::newRow("closing brace last, semicolon") << "a;b}" << "{a;b}}" << true << "{a;b}}}";
        // A leading '{' makes both rules use braces. The value holds no '}', so both give {{ab}.
        QTest::newRow("opening brace first") << "{ab" << "{{ab}" << true << "{{ab}";
        QTest::newRow("blanks at the ends") << " ab " << " ab " << true << "{ ab }";
        // The only row that is not carried: a braced value would end at the first "};". So
        // freeTdsValue reports false, and odbcConnectionString refuses such values for the FreeTDS
        // form.
        QTest::newRow("closing brace and semicolon") << "a};b" << "{a};b}" << false << "{a}};b}";
        // Empty input stays empty in both forms and counts as carried.
        QTest::newRow("empty") << "" << "" << true << "";
    }
    void valueQuoting() {
        QFETCH(QString, value);
        QFETCH(QString, freeTds);
        QFETCH(bool, carried);
        QFETCH(QString, standard);
        // c starts at the opposite of the expected flag, so the row passes only if freeTdsValue
        // writes the flag in both directions.
        bool c = !carried;
        QCOMPARE(db::freeTdsValue(value, &c), freeTds);
        QCOMPARE(c, carried);
        QCOMPARE(db::standardOdbcValue(value), standard);
    }

    // The write-ahead log only where the file system is local.
    void walOnlyOnLocalFileSystems_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("local");
        // Type names as the probe gives them; NTFS counts as local in upper case.
        for (const char* t : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "zfs", "NTFS"})
            QTest::newRow(t) << QByteArray(t) << true;
        // Network and remote file systems are not local, and neither is an empty type that no
        // probe could name.
        for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "ceph", "afs", ""})
            QTest::newRow(*t ? t : "unknown") << QByteArray(t) << false;
    }
    void walOnlyOnLocalFileSystems() {
        QFETCH(QByteArray, type);
        QFETCH(bool, local);
        QCOMPARE(db::localFileSystemType(type), local);
    }

    void journalModeFollowsTheFileSystem_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("mode");
        QTest::newRow("local disk") << QByteArray("ext4") << "wal";
        QTest::newRow("network share") << QByteArray("nfs4") << "delete";
        // fuse.sshfs is in the non-local list above, so it gets delete just like the network
        // share.
        QTest::newRow("unknown") << QByteArray("fuse.sshfs") << "delete";
    }
    void journalModeFollowsTheFileSystem() {
        QFETCH(QByteArray, type);
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("j.db"));
        {
            // a file that was last opened in WAL mode keeps that mode in its header
            db::Connection maker;
            // Built with the real probe before the replacement is installed, then forced to WAL. A
            // "delete" result below therefore shows that open() switched the mode rather than
            // inheriting it.
            maker.openSqliteFile(path, true);
            maker.run(QStringLiteral("PRAGMA journal_mode = WAL"), {});
            maker.execute(QStringLiteral("CREATE TABLE T (X int)"));
        }
        QStringList asked;
        // The replacement probe records each path it is asked about and reports the row's type.
        db::setFileSystemTypeProbe([&](const QString& p) {
            asked << p;
            return type;
        });
        db::Connection c;
        // An ADO SQL-login string whose Data Source is a file path. open() takes it to SQLite and
        // probes that path.
        c.open(sqlLogin(QStringLiteral("x"), path));
        // An empty function puts the default probe back. This happens before the checks, so a
        // failing QCOMPARE cannot leave the replacement in place for later slots.
        db::setFileSystemTypeProbe({});
        // The probe ran exactly once, on the Data Source path.
        QCOMPARE(asked, QStringList{path});
        QCOMPARE(testing::scalar(c, QStringLiteral("PRAGMA journal_mode")).toString(), mode);
        // Writing works in whichever mode was chosen; execute returns the affected row count, 1.
        QCOMPARE(c.execute(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    }

    void realTemporaryFolderIsProbed() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.db"));
        // The real probe must name a type for a QTemporaryDir location. The journal mode chosen on
        // open must agree with localFileSystemType of that name.
        const QByteArray type = db::fileSystemTypeOf(path);
        QVERIFY(!type.isEmpty());
        db::Connection c;
        c.openSqliteFile(path, true);
        QCOMPARE(testing::scalar(c, QStringLiteral("PRAGMA journal_mode")).toString(),
                 db::localFileSystemType(type) ? QStringLiteral("wal") : QStringLiteral("delete"));
    }

    void sqliteOpensTheDataSourceFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        db::Connection c;
        // The file does not exist yet, so open() throws and the connection stays closed.
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.open(QStringLiteral("Data Source=") + path));
        QVERIFY(!c.isOpen());
        {
            db::Connection maker;
            maker.openSqliteFile(path, true);
            maker.execute(QStringLiteral("CREATE TABLE T (X int)"));
        }
        // Provider and Mode play no part here. Data Source leads to the file that now exists,
        // opened with the SQLite backend.
        c.open(QStringLiteral("Provider=x;Data Source=") + path + QStringLiteral(";Mode=1"));
        QVERIFY(c.isOpen());
        QCOMPARE(c.backend(), db::Backend::Sqlite);
        QCOMPARE(c.execute(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    }
};

TARVO_TEST_MAIN(ConnectionStringTest)
#include "test_connection_string.moc"
