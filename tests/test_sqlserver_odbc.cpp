// The SQL Server path of the database layer through Qt's ODBC driver and FreeTDS, against the
// stand-in server: what a login's values become on the wire, typed values read back, typed
// parameters sent, and a driver that does not come back.
#include "support/Program.h"
#include "support/SqlServerStandIn.h"
#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlServerLogin.h"
#include "platform/system/Kerberos.h"

#include <QElapsedTimer>
#include <QSqlRecord>
#include <krb5.h>

using testing::SqlServerStandIn;
using testing::TdsColumn;

namespace {

db::SqlServerLogin loginTo(const SqlServerStandIn& s) {
    db::SqlServerLogin l;
    l.server = s.host() + u',' + QString::number(s.port());
    l.database = QStringLiteral("TarvoDB");
    l.user = QStringLiteral("tarvo");
    l.password = QStringLiteral("gizli");
    // This workstation value is what valuesArriveAsWritten later finds as the login's host name on
    // the wire.
    l.workstation = QStringLiteral("ZOVARUDID");
    return l;
}

// The values the stand-in sends: every type the warehouse tables use, then a row of NULLs.
testing::TdsResult typedRows() {
    testing::TdsResult r;
    // Six columns, one per type the dataset must map; the numeric is declared 18, 2, so the first
    // row's 16 integer digits plus 2 decimals fill it exactly.
    r.columns = {{QStringLiteral("ANTBEYANNAMEID"), TdsColumn::Int},
                 {QStringLiteral("SAYIMTUTANAKNUMARASI"), TdsColumn::BigInt},
                 {QStringLiteral("BRUTAGIRLIK"), TdsColumn::Numeric, 18, 2},
                 {QStringLiteral("ALICIADI"), TdsColumn::VarChar, 18, 2, 60},
                 {QStringLiteral("TESCILTARIHI"), TdsColumn::DateTime},
                 {QStringLiteral("EXTSERVIS1AKTIF"), TdsColumn::Bit}};
    // The first row sits at the edges: 2147483647 is the largest int, and 9007199254740993 is 2^53
    // + 1, the first integer a double cannot hold, so it only survives when read as a 64-bit
    // integer; the date is a leap day with milliseconds.
    r.rows << QVariantList{2147483647, qint64(9007199254740993LL), QStringLiteral("1234567890123456.78"),
                           QStringLiteral("ĞÜŞİÖÇ ğüşıöç"), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 56, 790)), true};
    // The second row covers negatives, an empty string rather than NULL, and a datetime on
    // 1899-12-31, the day before datetime's 1900-01-01 base, so its day count is negative.
    r.rows << QVariantList{-5, qint64(-1), QStringLiteral("-0.05"), QStringLiteral(""),
                           QDateTime(QDate(1899, 12, 31), QTime(23, 59, 59, 997)), false};
    // The third row is all NULL, one invalid QVariant per column.
    r.rows << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    return r;
}

} // namespace

class SqlServerOdbcTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_odbc;

private slots:
    // Runs once before any test, so every connection this class opens finds the driver registered
    // here.
    void initTestCase() {
        // FreeTDS registered as "FreeTDS" for this process, whatever the machine has
        QVERIFY2(!testing::registerFreeTds(m_odbc.path()).isEmpty(), "tdsodbc (FreeTDS) is not installed");
        // ODBCSYSINI makes unixODBC read its driver list from the temporary folder instead of the
        // system one; m_odbc lives as long as the test object, so the folder stays for every test.
        qputenv("ODBCSYSINI", QFile::encodeName(m_odbc.path()));
    }

    // Each value reaches the server exactly as written: the quoting rules of the driver, proved
    // on the wire rather than by reading the string back.
    void valuesArriveAsWritten_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::newRow("plain") << "tarvo" << "gizli" << "TarvoDB";
        // Puts every character the ODBC connection-string syntax treats specially into one value,
        // together with non-ASCII letters.
        QTest::newRow("every separator") << "tarvo" << "p;a}s\"s=w\\o{rd ğşİ x" << "TarvoDB";
        QTest::newRow("closing brace inside") << "tarvo" << "ab}cd" << "TarvoDB";
        QTest::newRow("closing brace last") << "tarvo" << "ab}" << "TarvoDB";
        QTest::newRow("semicolon and closing brace last") << "tarvo" << "a;b}" << "TarvoDB";
        // A value that is already wrapped in braces must not be taken as quoted; the braces belong
        // to the password.
        QTest::newRow("braces around") << "tarvo" << "{ab}" << "TarvoDB";
        QTest::newRow("opening brace first") << "tarvo" << "{ab" << "TarvoDB";
        // Looks like the end of one attribute and the start of another; it must arrive as password
        // text and leave the server unchanged.
        QTest::newRow("a keyword inside") << "tarvo" << "q\";Data Source=x" << "TarvoDB";
        // The blanks at both ends must survive, so nothing on the way may trim the value.
        QTest::newRow("blanks at the ends") << "tarvo" << "  gizli şifre " << "TarvoDB";
        // Five characters repeated twenty times make exactly 100, and each repeat carries a
        // semicolon and a closing brace.
        QTest::newRow("100 characters") << "tarvo" << QStringLiteral("ç1;}x").repeated(20) << "TarvoDB";
        QTest::newRow("Turkish user") << "Şükrü_İğdır" << "gizli" << "TarvoDB";
        QTest::newRow("user with ; and =") << "a;b=c" << "gizli" << "TarvoDB";
        QTest::newRow("database with ; and }") << "tarvo" << "gizli" << "Tarvo;D}B";
        // An empty password must arrive empty rather than be dropped.
        QTest::newRow("empty password") << "tarvo" << "" << "TarvoDB";
    }
    void valuesArriveAsWritten() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        SqlServerStandIn s;
        QVERIFY(s.isListening());
        db::SqlServerLogin l = loginTo(s);
        l.user = user;
        l.password = password;
        l.database = database;
        db::Connection c;
        c.openSqlServer(l);
        QVERIFY(c.isOpen());
        QCOMPARE(c.backend(), db::Backend::SqlServer);
        const auto logins = s.logins();
        // Exactly one login shows the driver neither retried nor made a second attempt.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].userName, user);
        QCOMPARE(logins[0].password, password);
        QCOMPARE(logins[0].database, database);
        QCOMPARE(logins[0].hostName, QStringLiteral("ZOVARUDID"));
        // The client must ask for the version that the TDS 7.4 row of typedValuesThroughDataset
        // also uses.
        QCOMPARE(logins[0].tdsVersion, quint32(0x74000004));
    }

    // What FreeTDS cannot carry is refused before anything is sent.
    void uncarriableValueRefused() {
        SqlServerStandIn s;
        db::SqlServerLogin l = loginTo(s);
        // A closing brace followed by a semicolon is the sequence this test expects to be refused.
        l.password = QStringLiteral("a};b");
        db::Connection c;
        try {
            c.openSqlServer(l);
            QFAIL("a password holding \"};\" was sent");
        } catch (const db::UnusableLoginValue& e) {
            // The exception names the refused field, so a caller can point at the password.
            QCOMPARE(e.field(), db::UnusableLoginValue::Password);
        }
        QVERIFY(!c.isOpen());
        // Zero connections shows the refusal happens before any socket is opened.
        QCOMPARE(s.connections(), 0);
    }

    // The values of every column type, NULLs included, as the dataset layer reads them; once
    // from a server that speaks TDS 7.4 and once from one that answers 7.2 (SQL Server 2005).
    void typedValuesThroughDataset_data() {
        QTest::addColumn<quint32>("serverVersion");
        QTest::newRow("TDS 7.4") << quint32(0x74000004);
        QTest::newRow("TDS 7.2, SQL Server 2005") << quint32(0x72090002);
    }
    void typedValuesThroughDataset() {
        QFETCH(quint32, serverVersion);
        SqlServerStandIn::Options o;
        o.tdsVersion = serverVersion;
        SqlServerStandIn s(o);
        const testing::TdsResult sent = typedRows();
        s.addResult(QStringLiteral("FROM ANT_BEYANNAME"), sent);
        db::Connection c;
        c.openSqlServer(loginTo(s));
        db::Dataset ds(&c);
        ds.setSql(QStringLiteral("SELECT * FROM ANT_BEYANNAME"));
        ds.open();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.fieldCount(), 6);
        // Field types come from the column metadata and are checked before any value.
        QCOMPARE(ds.fields()[0].type, db::FieldType::Integer);
        QCOMPARE(ds.fields()[1].type, db::FieldType::LargeInt);
        QCOMPARE(ds.fields()[2].type, db::FieldType::Decimal);
        QCOMPARE(ds.fields()[3].type, db::FieldType::Text);
        QCOMPARE(ds.fields()[4].type, db::FieldType::DateTime);
        QCOMPARE(ds.fields()[5].type, db::FieldType::Boolean);

        ds.first();
        QCOMPARE(ds.field(0).asInteger(), 2147483647);
        QCOMPARE(ds.field(1).asLargeInt(), qint64(9007199254740993LL)); // not exact as a double
        // QCOMPARE on doubles is fuzzy, so the decimal read as a float only has to agree within a
        // relative tolerance; its 18 digits are more than a double holds.
        QCOMPARE(ds.field(2).asFloat(), 1234567890123456.78);
        QCOMPARE(ds.field(3).asString(), QStringLiteral("ĞÜŞİÖÇ ğüşıöç"));
        QCOMPARE(ds.field(4).asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 56, 790)));
        QCOMPARE(ds.field(5).asBoolean(), true);
        for (int i = 0; i < 6; ++i)
            QVERIFY2(!ds.field(i).isNull(), qPrintable(ds.field(i).name()));

        ds.next();
        QCOMPARE(ds.field(0).asInteger(), -5);
        QCOMPARE(ds.field(1).asLargeInt(), qint64(-1));
        QCOMPARE(ds.field(2).asFloat(), -0.05);
        // QCOMPARE counts a null and an empty QString as equal, which is why NULL-ness is checked
        // separately on the next line.
        QCOMPARE(ds.field(3).asString(), QString());
        QVERIFY(!ds.field(3).isNull()); // empty text is not NULL
        // datetime keeps 1/300 s: .997 is what the server holds of .997
        QCOMPARE(ds.field(4).asDateTime(), QDateTime(QDate(1899, 12, 31), QTime(23, 59, 59, 997)));
        QCOMPARE(ds.field(5).asBoolean(), false);
        // For a bit column, false must stay distinct from NULL.
        QVERIFY(!ds.field(5).isNull());

        ds.next();
        for (int i = 0; i < 6; ++i)
            QVERIFY2(ds.field(i).isNull(), qPrintable(ds.field(i).name()));
    }

    // A statement's parameters reach the server as typed parameters of the prepared call,
    // never spliced into its text.
    void parametersArriveTyped() {
        SqlServerStandIn s;
        s.addResult(QStringLiteral("FROM ANT_HAREKET"), typedRows());
        db::Connection c;
        c.openSqlServer(loginTo(s));
        const QDateTime when(QDate(2025, 3, 14), QTime(10, 30, 15, 250));
        // Seven named placeholders are bound in order to seven values; the last is a null QVariant
        // with no type.
        QSqlQuery q = c.run(QStringLiteral("SELECT * FROM ANT_HAREKET WHERE ANTBEYANNAMEID = :ID AND ALICIADI = :AD "
                                           "AND TESCILTARIHI >= :TARIH AND BRUTAGIRLIK > :AGIRLIK AND SAYIM = :SAYIM "
                                           "AND EXTSERVIS1AKTIF = :AKTIF AND GTIP = :GTIP"),
                            {42, QStringLiteral("ĞÜŞİÖÇ ğüşıöç"), when, 1500.25, qint64(9007199254740993LL), true,
                             QVariant()});
        int rows = 0;
        // Reading every row makes sure the request reached the server before its record is
        // inspected.
        while (q.next())
            ++rows;
        QCOMPARE(rows, 3);

        QList<testing::TdsRequest> calls;
        // Only requests naming ANT_HAREKET are kept, so the driver's own setup statements are not
        // counted.
        for (const auto& r : s.requests())
            if (r.sql.contains(QStringLiteral("ANT_HAREKET"))) calls << r;
        QCOMPARE(calls.size(), 1);
        const testing::TdsRequest& call = calls[0];
        // Either procedure is accepted; both send the statement text and the values separately.
        QVERIFY2(call.procedure == QStringLiteral("sp_prepexec") || call.procedure == QStringLiteral("sp_executesql"),
                 qPrintable(call.procedure));
        // The bound 42 must not appear in the text, and the first placeholder must have become
        // @P1.
        QVERIFY2(!call.sql.contains(QStringLiteral("42")) && call.sql.contains(QStringLiteral("@P1")),
                 qPrintable(call.sql));
        QCOMPARE(call.parameters.size(), 7);
        const auto& p = call.parameters;
        QCOMPARE(p[0].type, QStringLiteral("int"));
        QCOMPARE(p[0].value.toLongLong(), 42);
        // Either text type is accepted, as long as the non-ASCII letters arrive intact.
        QVERIFY2(p[1].type.startsWith(QStringLiteral("varchar(")) || p[1].type.startsWith(QStringLiteral("nvarchar(")),
                 qPrintable(p[1].type));
        QCOMPARE(p[1].value.toString(), QStringLiteral("ĞÜŞİÖÇ ğüşıöç"));
        QVERIFY2(p[2].type.startsWith(QStringLiteral("datetime")), qPrintable(p[2].type));
        QCOMPARE(p[2].value.toDateTime(), when);
        QCOMPARE(p[3].type, QStringLiteral("float"));
        QCOMPARE(p[3].value.toDouble(), 1500.25);
        QCOMPARE(p[4].type, QStringLiteral("bigint"));
        // The 2^53 + 1 value shows the bigint travelled as an integer and not through a double.
        QCOMPARE(p[4].value.toLongLong(), 9007199254740993LL);
        QCOMPARE(p[5].type, QStringLiteral("bit"));
        QCOMPARE(p[5].value, QVariant(true));
        // Only the value is checked for the null parameter; its declared type is printed if the
        // check fails.
        QVERIFY2(p[6].value.isNull(), qPrintable(p[6].type));
    }

    // A server that takes the connection and never answers: the driver's login time-out, one
    // connection, and no second login of the old kind (TDS 5.0, password in the clear).
    void silentServerEndsWithTheLoginTimeout() {
        SqlServerStandIn::Options o;
        // Silent accepts the connection but never replies.
        o.behaviour = SqlServerStandIn::Behaviour::Silent;
        SqlServerStandIn s(o);
        db::Connection c;
        QElapsedTimer t;
        t.start();
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.openSqlServer(loginTo(s), {2, 20000}));
        const qint64 ms = t.elapsed();
        // The upper bound of 6000 ms is far below the 20000 passed in, so whatever ends the
        // attempt must end it much earlier.
        QVERIFY2(ms >= 1500 && ms < 6000, qPrintable(QString::number(ms)));
        QCOMPARE(s.connections(), 1);
        // One pre-login and no TDS 5.0 login mean the driver gave up instead of retrying with the
        // older protocol, which would send the password in the clear.
        QCOMPARE(s.preLogins(), 1);
        QCOMPARE(s.tds50Logins(), 0);
        QVERIFY(s.logins().isEmpty());
    }

    // A server that answers a byte now and then never lets the driver's time-out run out; the
    // attempt is left behind at the limit, and the connection opens again afterwards.
    void driverThatDoesNotComeBackIsLeft() {
        SqlServerStandIn::Options o;
        o.behaviour = SqlServerStandIn::Behaviour::Trickle;
        // A byte every 1000 ms keeps any read time-out from running out, so only a limit on the
        // whole attempt can end it.
        o.trickleMs = 1000;
        SqlServerStandIn slow(o);
        db::Connection c;
        QElapsedTimer t;
        t.start();
        try {
            c.openSqlServer(loginTo(slow), {2, 4000});
            QFAIL("opened");
        } catch (const db::DbError& e) {
            // The message names 4 seconds, and the elapsed time below lands just past 4000 ms,
            // tying the end to the 4000 passed in.
            QVERIFY2(e.message().contains(QStringLiteral("4 saniye")), qPrintable(e.message()));
        }
        const qint64 ms = t.elapsed();
        QVERIFY2(ms >= 3900 && ms < 6000, qPrintable(QString::number(ms)));
        QVERIFY(!c.isOpen());

        SqlServerStandIn ready;
        // One Int column named X and one row holding 1.
        ready.addResult(QStringLiteral("SELECT 1"), {{{QStringLiteral("X"), TdsColumn::Int}}, {{1}}});
        c.openSqlServer(loginTo(ready));
        QCOMPARE(c.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    }

    // Integrated security asks GSSAPI as FreeTDS does: a ticket in the cache is enough, no
    // cache is said so.
    void kerberosTicketLookedFor() {
        QTemporaryDir dir;
        // The FILE: prefix selects a file-based credential cache inside the temporary folder.
        const QByteArray cache = "FILE:" + QFile::encodeName(dir.filePath(QStringLiteral("krb5cc")));
        const QByteArray config = QFile::encodeName(dir.filePath(QStringLiteral("krb5.conf")));
        // A minimal configuration holding only a default realm, so the system's own krb5.conf is
        // not read.
        testing::dosyaYaz(dir.filePath(QStringLiteral("krb5.conf")), "[libdefaults]\n default_realm = ANTREPO.TEST\n");
        qputenv("KRB5_CONFIG", config);
        qputenv("KRB5CCNAME", cache);
        // The keytab names a file that is never created, so no credential can come from a client
        // keytab.
        qputenv("KRB5_CLIENT_KTNAME", "FILE:" + QFile::encodeName(dir.filePath(QStringLiteral("yok.keytab"))));
        // With an empty cache, the lookup must report not ready and give a reason.
        const sys::KerberosCredential none = sys::kerberosCredential();
        QVERIFY(!none.ready);
        QVERIFY2(!none.detail.isEmpty(), "no reason given");

        // a ticket-granting ticket for tarvo@ANTREPO.TEST, as kinit leaves it
        krb5_context ctx = nullptr;
        QCOMPARE(krb5_init_context(&ctx), 0);
        krb5_principal client = nullptr, server = nullptr;
        QCOMPARE(krb5_parse_name(ctx, "tarvo@ANTREPO.TEST", &client), 0);
        QCOMPARE(krb5_parse_name(ctx, "krbtgt/ANTREPO.TEST@ANTREPO.TEST", &server), 0);
        krb5_ccache cc = nullptr;
        QCOMPARE(krb5_cc_resolve(ctx, cache.constData(), &cc), 0);
        // Initializing the cache for the client principal creates the file and makes tarvo its
        // default principal.
        QCOMPARE(krb5_cc_initialize(ctx, cc, client), 0);
        krb5_creds creds{};
        creds.client = client;
        creds.server = server;
        const krb5_timestamp now = krb5_timestamp(QDateTime::currentSecsSinceEpoch());
        // Valid from now for one hour, so the lookup finds an unexpired ticket.
        creds.times.authtime = creds.times.starttime = now;
        creds.times.endtime = now + 3600;
        char key[32] = {};
        creds.keyblock.enctype = ENCTYPE_AES256_CTS_HMAC_SHA1_96;
        // 32 bytes is the key length AES-256 requires.
        creds.keyblock.length = sizeof key;
        creds.keyblock.contents = reinterpret_cast<krb5_octet*>(key);
        char ticket[] = "ticket";
        // sizeof counts the trailing NUL, so the stored ticket is 7 bytes long.
        creds.ticket.length = sizeof ticket;
        creds.ticket.data = ticket;
        // The cache keeps its own copy, so the stack buffers may go out of scope after this call.
        QCOMPARE(krb5_cc_store_cred(ctx, cc, &creds), 0);
        krb5_cc_close(ctx, cc);
        krb5_free_principal(ctx, client);
        krb5_free_principal(ctx, server);
        krb5_free_context(ctx);

        // Same environment, now with a ticket in the cache, so ready must be true.
        const sys::KerberosCredential ticketThere = sys::kerberosCredential();
        QVERIFY2(ticketThere.ready, qPrintable(ticketThere.detail));
        // Clearing the variables keeps later tests from using this folder's Kerberos setup.
        qunsetenv("KRB5_CONFIG");
        qunsetenv("KRB5CCNAME");
        qunsetenv("KRB5_CLIENT_KTNAME");
    }
};

TARVO_TEST_MAIN(SqlServerOdbcTest)
#include "test_sqlserver_odbc.moc"
