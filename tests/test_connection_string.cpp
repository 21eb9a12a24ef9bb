#include "support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace {

const char* const kTail =
    ";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;Workstation ID=ZOVARUDID;"
    "Use Encryption for Data=False;Tag with column collation when possible=False";

QString sqlLogin(const QString& password, const QString& server) {
    return QStringLiteral("Provider=SQLOLEDB.1;Password=\"") + password +
           QStringLiteral("\";Persist Security Info=True;User ID=sa;Initial Catalog=TarvoDB;Data Source=") +
           server + QLatin1String(kTail);
}

QString integrated(const QString& server) {
    return QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Password=;Persist Security Info=True;"
                          "User ID=;Initial Catalog=TarvoDB;Data Source=") +
           server + QLatin1String(kTail);
}

} // namespace

class ConnectionStringTest : public QObject {
    Q_OBJECT
private slots:
    void adoToOdbc_data() {
        QTest::addColumn<QString>("ado");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("odbc");
        QTest::newRow("sql login")
            << sqlLogin(QStringLiteral("gizli"), QStringLiteral("SRV01\\SQLEXPRESS")) << ""
            << "DRIVER={FreeTDS};SERVER=SRV01\\SQLEXPRESS;DATABASE=TarvoDB;UID=sa;PWD=gizli;"
               "WSID=ZOVARUDID;ClientCharset=UTF-8";
        QTest::newRow("integrated security")
            << integrated(QStringLiteral("SRV01")) << "FreeTDS"
            << "DRIVER={FreeTDS};SERVER=SRV01;DATABASE=TarvoDB;Trusted_Connection=Yes;WSID=ZOVARUDID;"
               "ClientCharset=UTF-8";
        QTest::newRow("password with ; and }")
            << sqlLogin(QStringLiteral("a;b}c"), QStringLiteral("SRV01")) << ""
            << "DRIVER={FreeTDS};SERVER=SRV01;DATABASE=TarvoDB;UID=sa;PWD={a;b}}c};WSID=ZOVARUDID;"
               "ClientCharset=UTF-8";
        QTest::newRow("host and port")
            << sqlLogin(QStringLiteral("x"), QStringLiteral("10.0.0.5,1433")) << ""
            << "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;DATABASE=TarvoDB;UID=sa;PWD=x;"
               "WSID=ZOVARUDID;ClientCharset=UTF-8";
        QTest::newRow("port kept for other drivers")
            << sqlLogin(QStringLiteral("x"), QStringLiteral("10.0.0.5,1433"))
            << "ODBC Driver 18 for SQL Server"
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=10.0.0.5,1433;DATABASE=TarvoDB;UID=sa;PWD=x;"
               "WSID=ZOVARUDID";
    }
    void adoToOdbc() {
        QFETCH(QString, ado);
        QFETCH(QString, driver);
        QFETCH(QString, odbc);
        QCOMPARE(db::adoToOdbcConnectionString(ado, driver), odbc);
    }

    void parseQuotedPassword() {
        const auto kv =
            db::parseAdoConnectionString(sqlLogin(QStringLiteral("p;w\"d=1"), QStringLiteral("S")));
        QCOMPARE(kv.size(), 12);
        QCOMPARE(kv.at(0),
                 (QPair<QString, QString>{QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1")}));
        QCOMPARE(kv.at(1), (QPair<QString, QString>{QStringLiteral("Password"), QStringLiteral("p;w\"d=1")}));
        QCOMPARE(kv.at(2),
                 (QPair<QString, QString>{QStringLiteral("Persist Security Info"), QStringLiteral("True")}));
        QCOMPARE(kv.at(3), (QPair<QString, QString>{QStringLiteral("User ID"), QStringLiteral("sa")}));
        QCOMPARE(kv.at(5), (QPair<QString, QString>{QStringLiteral("Data Source"), QStringLiteral("S")}));
        const auto empty = db::parseAdoConnectionString(integrated(QStringLiteral("S")));
        QCOMPARE(empty.at(2), (QPair<QString, QString>{QStringLiteral("Password"), QString()}));
        QCOMPARE(empty.at(4), (QPair<QString, QString>{QStringLiteral("User ID"), QString()}));
    }

    // Values that hold the separators themselves, as the settings file may give them.
    void parseValuesHoldingSeparators_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server");
        QTest::newRow("quote and semicolon") << "a\";b" << "S";
        QTest::newRow("quote, semicolon and a word with =") << "x\";Mode=1" << "S";
        QTest::newRow("quotes around") << "\"q\"" << "S";
        QTest::newRow("ends in a quote and ;") << "p\";" << "S";
        QTest::newRow("server with ; and ,") << "p" << "/veri/a;b,1.db";
        QTest::newRow("server with ;Word=") << "p" << "/veri/a;b=c.db";
    }
    void parseValuesHoldingSeparators() {
        QFETCH(QString, password);
        QFETCH(QString, server);
        const auto kv = db::parseAdoConnectionString(sqlLogin(password, server));
        QCOMPARE(kv.size(), 12);
        QCOMPARE(kv.at(1).second, password);
        QCOMPARE(kv.at(2), (QPair<QString, QString>{QStringLiteral("Persist Security Info"), QStringLiteral("True")}));
        QCOMPARE(kv.at(5).first, QStringLiteral("Data Source"));
        QCOMPARE(kv.at(5).second, server);
        QCOMPARE(kv.at(11).first, QStringLiteral("Tag with column collation when possible"));
    }

    void odbcValueBracesWhatADriverWouldCut_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("odbc");
        QTest::newRow("plain") << "gizli" << "gizli";
        QTest::newRow("quote, hash, equals") << "a\"#=b" << "a\"#=b";
        QTest::newRow("semicolon") << "a;b" << "{a;b}";
        QTest::newRow("closing brace") << "a}b" << "{a}}b}";
        QTest::newRow("opening brace first") << "{ab" << "{{ab}";
        QTest::newRow("blanks at the ends") << " ab " << "{ ab }";
        QTest::newRow("empty") << "" << "";
    }
    void odbcValueBracesWhatADriverWouldCut() {
        QFETCH(QString, value);
        QFETCH(QString, odbc);
        QCOMPARE(db::odbcValue(value), odbc);
    }

    // The write-ahead log only where the file system is local.
    void walOnlyOnLocalFileSystems_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("local");
        for (const char* t : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "zfs", "NTFS"})
            QTest::newRow(t) << QByteArray(t) << true;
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
            maker.openSqliteFile(path, true);
            maker.run(QStringLiteral("PRAGMA journal_mode = WAL"), {});
            maker.execute(QStringLiteral("CREATE TABLE T (X int)"));
        }
        QStringList asked;
        db::setFileSystemTypeProbe([&](const QString& p) {
            asked << p;
            return type;
        });
        db::Connection c;
        c.open(db::Backend::Sqlite, sqlLogin(QStringLiteral("x"), path));
        db::setFileSystemTypeProbe({});
        QCOMPARE(asked, QStringList{path});
        QCOMPARE(testing::scalar(c, QStringLiteral("PRAGMA journal_mode")).toString(), mode);
        QCOMPARE(c.execute(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    }

    void realTemporaryFolderIsProbed() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.db"));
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
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 c.open(db::Backend::Sqlite, QStringLiteral("Data Source=") + path));
        QVERIFY(!c.isOpen());
        {
            db::Connection maker;
            maker.openSqliteFile(path, true);
            maker.execute(QStringLiteral("CREATE TABLE T (X int)"));
        }
        c.open(db::Backend::Sqlite,
               QStringLiteral("Provider=x;Data Source=") + path + QStringLiteral(";Mode=1"));
        QVERIFY(c.isOpen());
        QCOMPARE(c.backend(), db::Backend::Sqlite);
        QCOMPARE(c.execute(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    }
};

TARVO_TEST_MAIN(ConnectionStringTest)
#include "test_connection_string.moc"
