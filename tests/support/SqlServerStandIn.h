#pragma once

// A stand-in SQL Server for the tests, written from the open MS-TDS and MC-SQLR specifications:
// it speaks PRELOGIN and LOGIN7 on TCP, decodes the login's fields (the password unscrambled),
// and can accept the login, refuse it or stay silent. An accepted session answers SQL batches and
// RPC requests (sp_executesql, sp_prepexec, sp_execute, sp_prepare...) with the typed result set
// registered for the statement, and records every request with its typed parameters. With an
// instance name it also answers the SQL Server Browser protocol on UDP port 1434.
//
// It runs on a thread of its own, so that a test whose thread blocks in the ODBC driver is still
// answered. Each stand-in binds an address of its own in 127.0.0.0/8, so that stand-ins of tests
// running at the same time (also on the fixed ports 1433 and 1434) do not meet.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <memory>

namespace testing {

// A column of a result set the stand-in sends, with the SQL Server type it says it has.
struct TdsColumn {
    enum Type { Int, BigInt, Numeric, VarChar, DateTime, Bit };
    QString name;
    Type type = Int;
    int precision = 18; // Numeric
    int scale = 2;      // Numeric
    int length = 50;    // VarChar: bytes
};

// Rows are lists of values in column order; an invalid QVariant is NULL. Numeric values are
// given as decimal text ("12345.67"), VarChar as text sent in code page 1254 (Turkish_CI_AS),
// DateTime as QDateTime (rounded by the server's 1/300 s), Bit as bool.
struct TdsResult {
    QList<TdsColumn> columns;
    QList<QVariantList> rows;
};

// One LOGIN7 as it arrived.
struct TdsLogin {
    quint32 tdsVersion = 0; // as the client asked, e.g. 0x74000004 for 7.4
    quint32 packetSize = 0;
    bool integratedSecurity = false;
    QString hostName;   // the workstation id
    QString userName;
    QString password;   // unscrambled
    QString appName;
    QString serverName;
    QString library;    // the client interface name
    QString language;
    QString database;
    QByteArray sspi;       // what the login carried for integrated security
    // a domain login (DOMAIN\user) through NTLM: what its AUTHENTICATE message gave
    QString ntlmDomain;
    QString ntlmUser;
    QString ntlmWorkstation;
    QByteArray ntlmChallenge; // the stand-in's challenge
    QByteArray ntlmResponse;  // the client's NT response
};

// Whether an NTLMv2 response of the login was computed from this password (MS-NLMP 3.3.2).
bool ntlmv2Proves(const TdsLogin& login, const QString& password);

// A parameter of an RPC request: its name, its type as SQL Server writes it ("int",
// "nvarchar(4000)", "decimal(18,2)", "datetime2(3)"...) and its value decoded (null: invalid).
struct TdsParameter {
    QString name;
    QString type;
    QVariant value;
    bool output = false;
};

// A request of an accepted session: a SQL batch (procedure empty) or an RPC call.
struct TdsRequest {
    QString procedure; // "sp_executesql", "sp_prepexec"... or the procedure's name
    QString sql;       // the batch text or the statement of the call
    QList<TdsParameter> parameters;
};

class SqlServerStandIn {
public:
    enum class Behaviour {
        Accept,  // answers the login and the statements
        Refuse,  // answers the login with error 18456
        Silent,  // takes the connection and reads, never answers
        Trickle, // answers the pre-login one byte at a time, one every trickleMs
    };
    struct Options {
        Behaviour behaviour = Behaviour::Accept;
        quint16 port = 0;      // 0: any free port
        QString instance;      // answered on UDP 1434 when not empty
        int trickleMs = 2000;
        quint32 tdsVersion = 0x74000004; // what the server answers it speaks (7.2: SQL Server 2005)
    };

    explicit SqlServerStandIn(const Options& options);
    SqlServerStandIn() : SqlServerStandIn(Options{}) {}
    ~SqlServerStandIn();
    SqlServerStandIn(const SqlServerStandIn&) = delete;
    SqlServerStandIn& operator=(const SqlServerStandIn&) = delete;

    bool isListening() const { return m_port != 0; }
    QString host() const { return m_host; } // "127.x.y.z"
    quint16 port() const { return m_port; }

    // The result sent for a statement (batch text or an RPC call's statement) that contains sql;
    // other statements are answered with an empty DONE.
    void addResult(const QString& sql, const TdsResult& result);

    int connections() const;
    QList<TdsLogin> logins() const;
    int preLogins() const;
    int tds50Logins() const; // logins of the TDS 4.2 / 5.0 kind (packet type 2)
    QStringList browserRequests() const; // instance names asked on UDP
    QList<TdsRequest> requests() const;

private:
    struct Shared;
    class Worker;
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    Worker* m_worker = nullptr;
    QString m_host;
    quint16 m_port = 0;
};

// Writes dir/odbcinst.ini registering FreeTDS under the name "FreeTDS" with the library of the
// tdsodbc package, so that a test does not depend on the machine's registration (point
// ODBCSYSINI at dir). Returns the library's path, empty when it is not installed.
QString registerFreeTds(const QString& dir);

// The bytes of text in code page 1254 and back (Turkish letters and Latin-1; others '?').
QByteArray toCp1254(const QString& text);
QString fromCp1254(const QByteArray& bytes);

} // namespace testing
